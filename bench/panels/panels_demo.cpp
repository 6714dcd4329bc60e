// A window with the layer panels over a sample layer store, for a person to try them: the demo's
// window answers the panels' commands the way the program's main window would (new, duplicate,
// delete and move layers, rename, recolour, lock, hide, go to a frame). It speaks the language of
// the program's own setting (language.txt of the per-user folder), as the program does.
//
//   panels_demo [--quit-after MS]   (the run then ends by printing the new-layer button's tooltip)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include "app/language_setup.h"
#include "core/layer_buffers.h"
#include "core/vertex_list.h"
#include "layers/layer.h"
#include "layers/layer_store.h"
#include "panels/layer_panels.h"
#include "resources/application_resources.h"

namespace {

// 750 frames at the 25 frames per second set below make a timeline of 30 seconds.
constexpr int kWidth = 320, kHeight = 240, kFrames = 750;

// The frame is both the parent window of the panels and the host they report to. A command arrives
// in Dispatch, which changes the store or its layer and then, where needed, tells the manager to
// update the row. The constructor fills the store first, because the rows are built from the
// layers already in it.
class DemoFrame : public wxFrame, public LayerPanelsHost {
public:
    DemoFrame() : wxFrame(nullptr, wxID_ANY, "Veilpix layer panels", wxDefaultPosition, wxSize(1280, 260)) {
        VertexList::SetFrameSize(kWidth, kHeight);
        buffers_ = std::make_unique<LayerBuffers>(kWidth, kHeight);
        store_ = std::make_unique<LayerStore>(kFrames, 25.0f, kWidth, kHeight, buffers_.get());
        for (int id = 1; id <= 5; ++id) NewLayer(id, id - 1);
        // Run and Key give the rows different patterns: layer 1 gets a segment from 10 to 80 and
        // then 40 single key shapes, at frames 120 to 159.
        Run(1, 10, 80);
        for (int f = 120; f < 160; ++f) Key(1, f, 30);
        Run(2, 0, 40);
        // This run starts on the frame where the previous one ended, so Run keeps the key at 40 (x
        // = 120) and both ends of 40 to 90 have the same shape.
        Run(2, 40, 90);
        for (int f = 60; f < 75; ++f) Key(3, f, 50);
        Run(4, 200, 400);
        Key(5, 300, 10);
        manager_ = new LayerManager(this, this, store_.get(), wxDefaultPosition, GetClientSize());
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(manager_, 1, wxEXPAND);
        SetSizer(sizer);
        manager_->SetFrameRate(25.0f);
        manager_->SetFps(25);
        manager_->SetFrameCount(kFrames);
        manager_->AllocateBookmarks();
        manager_->EnableControls();
        for (int i = 0; i < store_->GetLayerCount(); ++i) manager_->AddRow(store_->layers[i], store_->layers[i]->GetId(), i);
        manager_->SetLayerUnlocked(3, false);
        manager_->SelectRow(0);
        // The new-layer button's click reaches the window that holds the panel.
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddLayer(manager_->GetCurrentRowIndex() + 1); },
             LayerManager::ID_NEW_LAYER);
    }

    void Dispatch(int id, const CommandData* data, wxObject*) override {
        // The layer's id travels in the field kind. Without data it becomes -1, which no layer
        // here uses, since ids start at 1; the cases that test layer therefore also know that data
        // is set.
        const int layerId = data ? data->kind : -1;
        Layer* layer = store_->FindLayer(layerId);
        switch (id) {
        case LAYER_CMD_GO_TO_FRAME:
            // Clamped to 0 to 749: a request for frame 900 shows 749, and one for -3 shows 0.
            if (data) manager_->SetCurrentFrame(std::max(0, std::min(data->frame, kFrames - 1)));
            break;
        case LAYER_CMD_DUPLICATE_LAYER:
        case LAYER_CMD_BACKGROUND_LAYER:
            // Both commands get a new layer without shapes, placed after the current row; nothing
            // is copied from the current layer.
            AddLayer(manager_->GetCurrentRowIndex() + 1);
            break;
        case LAYER_CMD_DELETE_LAYER:
            manager_->RemoveRow(manager_->GetCurrentRowIndex());
            break;
        case LAYER_CMD_MOVE_LAYER:
            // An otherLayerId of -1 means there is no layer to swap with, so the command is
            // ignored.
            if (data && data->otherLayerId != -1)
                manager_->SwapRows(manager_->IndexOfLayer(data->kind), manager_->IndexOfLayer(data->otherLayerId));
            break;
        case LAYER_CMD_RENAME_LAYER:
            if (layer) layer->SetCaption(data->texts[0]);
            break;
        case LAYER_CMD_LAYER_COLOUR:
            RecolourCurrentLayer();
            break;
        case LAYER_CMD_LOCK_LAYER:
        case LAYER_CMD_UNLOCK_LAYER:
            if (layer) {
                layer->unlocked = id == LAYER_CMD_UNLOCK_LAYER;
                manager_->SetLayerUnlocked(layerId, layer->unlocked);
            }
            break;
        case LAYER_CMD_HIDE_LAYER:
        case LAYER_CMD_SHOW_LAYER:
            if (layer) {
                // Hiding also locks the layer and showing also unlocks it, so a layer locked
                // before it was hidden comes back unlocked.
                layer->visible = layer->unlocked = id == LAYER_CMD_SHOW_LAYER;
                manager_->SetLayerFlags(layerId, layer->visible, layer->unlocked);
            }
            break;
        case LAYER_CMD_RESET_LAYER:
            if (layer) {
                store_->RemoveAllSegments(layerId, kFrames);
                manager_->RefreshLayerRow(layerId);
            }
            break;
        default:
            break;
        }
    }
    bool IsPlaying() const override { return false; }
    wxString NewLayerTip() const {
        wxWindow* button = manager_->GetButton(LayerManager::ID_NEW_LAYER);
        return button ? button->GetToolTipText() : wxString();
    }

private:
    // The colour command carries nothing: the header that sent it made its layer the current one
    // and holds the new colour.
    void RecolourCurrentLayer() {
        const int layerId = manager_->GetCurrentLayerId();
        LayerRow* row = manager_->FindRow(layerId);
        Layer* layer = store_->FindLayer(layerId);
        if (!row || !layer) return;
        unsigned char rgb[3];
        row->GetColour(rgb);
        layer->SetColour(rgb);
    }
    // Makes the buffer and the layer under one id. Key looks the buffer up by that id, so a layer
    // needs both before it gets shapes.
    Layer* NewLayer(int id, int position) {
        AddLayerBuffer(buffers_.get(), id, kWidth, kHeight);
        return store_->NewLayer(id, position);
    }
    // Ids come from a counter that only rises, so the id of a deleted layer is not used again; the
    // first layer added by hand gets 6. Store and panel are given the same position.
    void AddLayer(int position) {
        const int id = ++lastId_;
        Layer* layer = NewLayer(id, position);
        manager_->AddRow(layer, id, position);
    }
    // Adds a 60 x 60 square whose left edge is x. The largest x used here, 120, puts its right
    // edge at 180, inside the 320 x 240 frame.
    void Key(int id, int frame, float x) {
        const cv::Point2f points[4] = {{x, 40}, {x + 60, 40}, {x + 60, 100}, {x, 100}};
        VertexList* list = VertexList::FromPoints(FindLayerBuffer(buffers_.get(), id), points, 4);
        list->SetLayerId(id);
        store_->AddKeyShape(id, frame, list);
    }
    // Makes a segment between two keys, with the square going from x = 20 to x = 120. A shape
    // already at the first frame is kept, which lets runs be chained.
    void Run(int id, int first, int last) {
        if (!store_->GetShape(id, first)) Key(id, first, 20);
        Key(id, last, 120);
        store_->CreateSegment(id, first, last);
    }

    std::unique_ptr<LayerBuffers> buffers_;
    std::unique_ptr<LayerStore> store_;
    LayerManager* manager_ = nullptr;
    // Must equal the number of layers the constructor makes, or AddLayer would hand out an id
    // already in use.
    int lastId_ = 5;
};

class DemoApp : public wxApp {
public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        wxXmlResource::Get()->InitAllHandlers();
        InitXmlResource();
        // Runs before the frame is built, so that the texts the panels create in their
        // constructors are already translated.
        SetUpInterfaceLanguage();
        auto* frame = new DemoFrame;
        frame->Show();
        // The bound leaves room for the value: an option given last, without its milliseconds, is
        // ignored.
        for (int i = 1; i + 1 < argc; ++i)
            if (std::strcmp(argv[i].utf8_str(), "--quit-after") == 0) {
                const int ms = std::atoi(argv[i + 1].utf8_str());
                // The frame owns the timer's events, which is why the handler is bound to the
                // frame.
                auto* timer = new wxTimer(frame);
                frame->Bind(wxEVT_TIMER, [frame](wxTimerEvent&) {
                    std::printf("panels demo: shown and closed; new layer: \"%s\"\n",
                                frame->NewLayerTip().utf8_str().data());
                    // Forced, so the close cannot be vetoed; with its last top-level window gone,
                    // the application leaves the main loop.
                    frame->Close(true);
                });
                timer->StartOnce(ms);
            }
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(DemoApp);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
