/*
 * Builds the surroundings that the panel tests run in and sends them input without a user. A
 * SampleStore supplies layers and shapes, a ManagerFrame shows a manager over that store, and the
 * RecordingHost keeps the commands the manager sends. The input helpers pass events directly to a
 * window's handler, so they need neither the pointer nor the keyboard focus. The store has to
 * outlive the frame, which only borrows it.
 */
#include "panels_test_support.h"

#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "core/vertex_list.h"
#include "gui_support.h"
#include "layers/layer.h"
#include "panels/layer_manager.h"
#include "resources/application_resources.h"

namespace paneltest {

void RecordingHost::Dispatch(int id, const CommandData* data, wxObject* sender) {
    // The data is copied because the record is read after the caller's data may be gone; hasData
    // tells a null pointer from default values. Recording comes first, so a command sent from
    // within answer lands after this one.
    commands.push_back({id, data != nullptr, data ? *data : CommandData{}, sender});
    if (answer) answer(id, data);
}

int RecordingHost::Count(int id) const {
    int n = 0;
    for (const Command& c : commands) n += c.id == id;
    return n;
}

// The pointer leads into the vector, so use it before another command is recorded. It is null if
// the id never came.
const Command* RecordingHost::Last(int id) const {
    for (auto it = commands.rbegin(); it != commands.rend(); ++it)
        if (it->id == id) return &*it;
    return nullptr;
}

std::vector<int> RecordingHost::Ids() const {
    std::vector<int> ids;
    for (const Command& c : commands) ids.push_back(c.id);
    return ids;
}

namespace {
constexpr int W = 160, H = 120;
}

SampleStore::SampleStore(int frames, int layers) {
    VertexList::SetFrameSize(W, H);
    // The store takes a raw pointer to the buffers, so they are made first, and the destructor
    // frees them last.
    buffers_ = std::make_unique<LayerBuffers>(W, H);
    store_ = std::make_unique<LayerStore>(frames, 25.0f, W, H, buffers_.get());
    for (int id = 1; id <= layers; ++id) Add(id);
}

SampleStore::~SampleStore() {
    store_.reset();
    buffers_.reset();
}

Layer* SampleStore::Add(int id) {
    AddLayerBuffer(buffers_.get(), id, W, H);
    // The current layer count as the position appends the layer at the end.
    return store_->NewLayer(id, store_->GetLayerCount());
}

// The shape is a square of 40 by 40 pixels with its left edge at x.
void SampleStore::Key(int layerId, int frame, float x) {
    const cv::Point2f points[4] = {{x, 20}, {x + 40, 20}, {x + 40, 60}, {x, 60}};
    VertexList* list = VertexList::FromPoints(FindLayerBuffer(buffers_.get(), layerId), points, 4);
    list->SetLayerId(layerId);
    store_->AddKeyShape(layerId, frame, list);
}

void SampleStore::Run(int layerId, int first, int last) {
    Key(layerId, first, 20);
    Key(layerId, last, 60);
    store_->CreateSegment(layerId, first, last);
}

ManagerFrame::ManagerFrame(RecordingHost* host, LayerStore* store, const wxSize& size) {
    InitResources();
    frame_ = new wxFrame(nullptr, wxID_ANY, "layers", wxPoint(0, 0), size);
    manager_ = new LayerManager(frame_, host, store, wxDefaultPosition, frame_->GetClientSize());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(manager_, 1, wxEXPAND);
    frame_->SetSizer(sizer);
    frame_->Show();
    vptest::Pump(80);
    manager_->SetFrameRate(store ? store->frameRate : 25.0f);
    manager_->SetFps(25);
    // A null store gives zero frames and no rows. The rows are added last, once the controls are
    // enabled.
    manager_->SetFrameCount(store ? store->GetFrameCount() : 0);
    manager_->AllocateBookmarks();
    manager_->EnableControls();
    if (store)
        for (int i = 0; i < store->GetLayerCount(); ++i) {
            Layer* layer = store->layers[i];
            manager_->AddRow(layer, layer->GetId(), i);
        }
    frame_->Layout();
    vptest::Pump(80);
}

ManagerFrame::~ManagerFrame() {
    // A top-level window is deleted later by the event loop, hence the pump.
    frame_->Destroy();
    vptest::Pump(30);
}

void InitResources() {
    // The handlers and resources are shared by the whole process, so later calls return at once.
    static bool done = false;
    if (done) return;
    done = true;
    wxXmlResource::Get()->InitAllHandlers();
    InitXmlResource();
}

void ClickButton(wxWindow* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetParent()->GetEventHandler()->ProcessEvent(event);
}

void Mouse(wxWindow* window, wxEventType type, const wxPoint& p, bool shift) {
    wxMouseEvent event(type);
    event.SetPosition(p);
    event.SetEventObject(window);
    event.SetShiftDown(shift);
    // Motion counts as a drag with the left button held.
    event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION;
    if (type == wxEVT_MOUSEWHEEL) {
        event.m_leftDown = false;
        event.m_wheelDelta = 120;
    }
    window->GetEventHandler()->ProcessEvent(event);
}

void Key(wxWindow* window, int keyCode) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = keyCode;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

wxColour PixelAt(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

}  // namespace paneltest
