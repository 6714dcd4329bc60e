/*
 * Turns mouse events into value changes, leaving to the derived class what a position or wheel
 * step means. A press takes focus and capture, calls PressAt and posts; a drag posts only if
 * DragTo reports a change. Focus borrowed on entry is returned on leaving unless a press came
 * between.
 */
#include "controls/colour_picker_control.h"

#include "controls/parent_event.h"

wxBEGIN_EVENT_TABLE(myColorPickerControl, wxControl)
    EVT_ENTER_WINDOW(myColorPickerControl::OnEnterOrLeave)
    EVT_LEAVE_WINDOW(myColorPickerControl::OnEnterOrLeave)
    EVT_LEFT_UP(myColorPickerControl::OnLeftUp)
    EVT_LEFT_DOWN(myColorPickerControl::OnLeftDown)
    EVT_MOTION(myColorPickerControl::OnMotion)
    EVT_MOUSEWHEEL(myColorPickerControl::OnMouseWheel)
    EVT_MOUSE_CAPTURE_LOST(myColorPickerControl::OnCaptureLost)
    EVT_ERASE_BACKGROUND(myColorPickerControl::OnEraseBackground)
wxEND_EVENT_TABLE()

myColorPickerControl::myColorPickerControl(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxControl(parent, id, wxDefaultPosition, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, wxDefaultValidator,
                "control") {
    // The paint handler of the derived class must cover the whole area, since nothing erases it
    // beforehand.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

myColorPickerControl::~myColorPickerControl() {
    // wxWidgets does not allow a window to be destroyed while it holds the capture.
    if (HasCapture()) ReleaseMouse();
}

void myColorPickerControl::PostSliderEvent() { kit::PostToParent(this, wxEVT_SLIDER, GetId()); }

void myColorPickerControl::OnEnterOrLeave(wxMouseEvent& event) {
    if (!event.Entering()) {
        // The window that had the focus before the pointer came gets it back.
        if (previousFocus_) previousFocus_->SetFocus();
    } else if (!HasFocus()) {
        // The weak reference turns null if that window is destroyed meanwhile.
        previousFocus_ = FindFocus();
        SetFocus();
    }
    Refresh();
}

void myColorPickerControl::OnLeftDown(wxMouseEvent& event) {
    if (!HasFocus()) SetFocus();
    // Captured before PressAt, whose repaint shows the thumb as held.
    if (!HasCapture()) CaptureMouse();
    PressAt(event);
    // Forgetting the earlier window makes the later leave keep the focus here.
    previousFocus_ = nullptr;
    PostSliderEvent();
}

void myColorPickerControl::OnMotion(wxMouseEvent& event) {
    if (!event.LeftIsDown() || !DragTo(event)) return;
    Refresh();
    Update();
    PostSliderEvent();
}

void myColorPickerControl::OnLeftUp(wxMouseEvent&) {
    if (HasCapture()) ReleaseMouse();
    Refresh();
}

void myColorPickerControl::OnMouseWheel(wxMouseEvent& event) {
    // GTK sends smooth-scroll deltas and sideways scrolling: one step by the sign, vertical only.
    if (!HasFocus() || event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || event.GetWheelRotation() == 0) return;
    StepByWheel(event.GetWheelRotation() < 0, event);
    Refresh();
    Update();
    PostSliderEvent();
}

void myColorPickerControl::OnCaptureLost(wxMouseCaptureLostEvent&) {
    if (HasCapture()) ReleaseMouse();
}

void myColorPickerControl::OnEraseBackground(wxEraseEvent&) {}
