/*
 * Puts controls under test into a shown frame, feeds them input and reads back what they post and
 * paint. Host owns the frame and the event list, and its RecorderPanel writes into that list
 * through a pointer, so a test acts on a control and then asks Host for counts. Mouse, Click,
 * Wheel and Key hand built events straight to a window's handlers, while PointerTo and PointerAway
 * move the real pointer and need the event loop to run before the move is seen.
 */
#include "controls_gui_support.h"

#include "gui_support.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/spinbutt.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

namespace ctest {

namespace {
// The controls' parent: records every command event it processes (posted or propagated).
class RecorderPanel : public wxPanel {
public:
    RecorderPanel(wxWindow* parent, const wxSize& size, std::vector<std::pair<wxEventType, int>>* events)
        : wxPanel(parent, wxID_ANY, wxPoint(0, 0), size), events_(events) {}

protected:
    // wx calls this ahead of the panel's own handlers, also for command events that propagate up
    // from child controls. Returning true ends the processing, so a handler bound on the panel for
    // one of the listed types does not run.
    bool TryBefore(wxEvent& event) override {
        const wxEventType types[] = {wxEVT_BUTTON, wxEVT_SLIDER, wxEVT_CHECKBOX, wxEVT_TOGGLEBUTTON,
                                     wxEVT_SPIN, wxEVT_TEXT, wxEVT_SCROLLWIN_THUMBTRACK};
        for (wxEventType type : types) {
            if (event.GetEventType() != type) continue;
            int id = event.GetId();
            // Thumb tracking stores the scroll position in place of the id, so Count's id argument
            // filters by position for this type.
            if (type == wxEVT_SCROLLWIN_THUMBTRACK) id = static_cast<wxScrollWinEvent&>(event).GetPosition();
            events_->emplace_back(type, id);
            return true;  // recorded here; goes no further
        }
        return wxPanel::TryBefore(event);
    }

private:
    std::vector<std::pair<wxEventType, int>>* events_;
};
}  // namespace

Host::Host(const wxSize& clientSize) {
    frame_ = new wxFrame(nullptr, wxID_ANY, "controls test", wxPoint(50, 50), wxDefaultSize);
    frame_->SetClientSize(clientSize);
    panel_ = new RecorderPanel(frame_, clientSize, &events_);
    frame_->Show();
    frame_->Raise();
    ctest::PumpUntil([this] { return frame_->IsShownOnScreen(); }, 1000);
    ctest::Pump(40);
}

Host::~Host() {
    // Destroy only schedules the frame's deletion. Pumping here lets it happen while events_ still
    // exists for the panel to write to.
    frame_->Destroy();
    ctest::Pump(20);
}

int Host::Count(wxEventType type, int id) const {
    int n = 0;
    for (const auto& e : events_)
        if (e.first == type && (id == wxID_ANY || e.second == id)) ++n;
    return n;
}

void Mouse(wxWindow* window, wxEventType type, int x, int y, bool shift, bool leftDown) {
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.m_x = x;
    event.m_y = y;
    event.m_shiftDown = shift;
    // A press implies that the button is down; for a drag, the caller passes leftDown with
    // wxEVT_MOTION.
    event.m_leftDown = leftDown || type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
    window->GetEventHandler()->ProcessEvent(event);
}

void Click(wxWindow* window, int x, int y) {
    Mouse(window, wxEVT_LEFT_DOWN, x, y);
    Mouse(window, wxEVT_LEFT_UP, x, y);
}

void Wheel(wxWindow* window, int x, int y, int rotation) {
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.m_x = x;
    event.m_y = y;
    event.m_wheelRotation = rotation;
    // With a delta of 120, a rotation of 120 is one notch and -240 is two notches the other way.
    event.m_wheelDelta = 120;
    event.m_linesPerAction = 3;
    window->GetEventHandler()->ProcessEvent(event);
}

bool Key(wxWindow* window, wxEventType type, int keyCode, bool shift) {
    wxKeyEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.m_keyCode = keyCode;
    event.m_shiftDown = shift;
    // A handler that ran but called Skip counts as not consuming the key.
    return window->GetEventHandler()->ProcessEvent(event) && !event.GetSkipped();
}

void PointerTo(wxWindow* window, int x, int y) {
    wxPoint screen = window->ClientToScreen(wxPoint(x, y));
    wxUIActionSimulator sim;
    sim.MouseMove(screen);
    ctest::PumpUntil([&] { return wxGetMousePosition() == screen; }, 1000);
    ctest::Pump(30);
}

void PointerAway() {
    wxUIActionSimulator sim;
    wxPoint far(wxGetDisplaySize().x - 2, wxGetDisplaySize().y - 2);
    if (wxGetMousePosition() == far) return;
    sim.MouseMove(far);
    ctest::PumpUntil([&] { return wxGetMousePosition() == far; }, 1000);
    ctest::Pump(30);
}

wxImage Grab(wxWindow* window) {
    window->Refresh();
    window->Update();
    ctest::Pump(30);
    return vptest::Capture(window);
}

wxColour PixelAt(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// A dialog 300 pixels wide is read at (260, 7), the middle row of the 15-pixel bar.
wxColour TitleBarPixel(const wxImage& dialog) { return PixelAt(dialog, dialog.GetWidth() - 40, 7); }

bool Near(const wxColour& a, const wxColour& b, int tolerance) {
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

}  // namespace ctest
