// Helpers for the layer panels' tests: a recording host, a sample store with keys and
// interpolations, and a shown frame holding a layer manager over it.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <wx/frame.h>

#include "core/command_dispatcher.h"
#include "core/layer_buffers.h"
#include "layers/layer_store.h"
#include "panels/panel_commands.h"

class LayerManager;

namespace paneltest {

// One command as the host saw it.
struct Command {
    int id;
    bool hasData;
    CommandData data;
    wxObject* sender;
};

// Records every command; optionally answers some of them (as the program's window would).
class RecordingHost : public LayerPanelsHost {
public:
    void Dispatch(int id, const CommandData* data, wxObject* sender) override;
    bool IsPlaying() const override { return playing; }
    int GetEditorMode() const override { return editorMode; }
    int Count(int id) const;
    const Command* Last(int id) const;
    std::vector<int> Ids() const;
    void Clear() { commands.clear(); }

    std::vector<Command> commands;
    bool playing = false;
    int editorMode = 1;
    // Called for every command after it was recorded.
    std::function<void(int id, const CommandData* data)> answer;
};

// A layer store of `frames` frames with layers 1..n; the store owns the layers, the bundle the
// rasters.
class SampleStore {
public:
    SampleStore(int frames, int layers);
    ~SampleStore();
    LayerStore* store() const { return store_.get(); }
    LayerBuffers* buffers() const { return buffers_.get(); }
    Layer* Add(int id);
    void Key(int layerId, int frame, float x = 20.0f);
    // Keys at first and last with an interpolation between them.
    void Run(int layerId, int first, int last);

private:
    std::unique_ptr<LayerBuffers> buffers_;
    std::unique_ptr<LayerStore> store_;
};

// A shown frame with a layer manager over a store; the rows are those of the store, layer 1 at
// the top, and the manager is enabled with the store's frame count.
class ManagerFrame {
public:
    ManagerFrame(RecordingHost* host, LayerStore* store, const wxSize& size = wxSize(1000, 220));
    ~ManagerFrame();
    LayerManager* manager() const { return manager_; }
    wxFrame* frame() const { return frame_; }

private:
    wxFrame* frame_;
    LayerManager* manager_;
};

// Installs the embedded pictures once.
void InitResources();
// Sends a click (press, release) of a button window as the kit's own buttons do.
void ClickButton(wxWindow* button);
// A mouse event of `type` at client point p of `window`, processed by it.
void Mouse(wxWindow* window, wxEventType type, const wxPoint& p, bool shift = false);
// A key-down event processed by the window.
void Key(wxWindow* window, int keyCode);
// Colour of one client pixel of a window as drawn into a bitmap by `draw`.
wxColour PixelAt(const wxImage& image, int x, int y);

}  // namespace paneltest
