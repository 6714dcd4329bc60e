/*
 * Turns raw mouse, wheel and key events into value changes that derived sliders carry out. Each
 * handler first checks whether input is allowed, then calls a virtual such as PressAt or DragTo,
 * repaints, and posts last, so the new value is stored and drawn before the event goes out. Mouse
 * capture marks a drag: while it is held, hover changes, the wheel and the base's key handling are
 * suspended. The static helpers do the number conversions for the derived classes.
 */
#include "controls/slider_base.h"

#include "controls/parent_event.h"
#include "controls/theme.h"

#include <wx/dc.h>
#include <wx/toplevel.h>

// OnCharHook is virtual, so its entry also reaches an override in a derived slider.
wxBEGIN_EVENT_TABLE(MySliderBase, wxControl)
    EVT_ENTER_WINDOW(MySliderBase::OnEnterWindow)
    EVT_LEAVE_WINDOW(MySliderBase::OnLeaveWindow)
    EVT_LEFT_UP(MySliderBase::OnLeftUp)
    EVT_LEFT_DOWN(MySliderBase::OnLeftDown)
    EVT_MOTION(MySliderBase::OnMotion)
    EVT_MOUSEWHEEL(MySliderBase::OnMouseWheel)
    EVT_MOUSE_CAPTURE_LOST(MySliderBase::OnCaptureLost)
    EVT_SIZE(MySliderBase::OnSize)
    EVT_CHAR_HOOK(MySliderBase::OnCharHook)
wxEND_EVENT_TABLE()

MySliderBase::MySliderBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           const wxString& label, int textRow, MotionFocus motionFocus)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, wxDefaultValidator, "control"),
      label_(label),
      textRow_(textRow),
      motionFocus_(motionFocus) {
    if (parent) SetBackgroundColour(parent->GetBackgroundColour());
    // wxAutoBufferedPaintDC, used by the derived paint handlers, requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

bool MySliderBase::Enable(bool enable) {
    // Looks at the control's own flag, because IsEnabled() is also false while a parent is
    // disabled.
    if (IsThisEnabled() == enable) return false;
    bool result = wxControl::Enable(enable);
    Repaint();
    return result;
}

bool MySliderBase::Disable() {
    if (!IsThisEnabled()) return false;
    bool result = Enable(false);
    Repaint();
    return result;
}

void MySliderBase::SetSliderLabel(const wxString& label) {
    label_ = label;
    Repaint();
}

void MySliderBase::Repaint() {
    Refresh();
    Update();
}

void MySliderBase::PostSliderEvent() { kit::PostToParent(this, wxEVT_SLIDER, GetId()); }

MySliderBase::Colours MySliderBase::PaintColours() const {
    Colours colours;
    if (IsEnabled()) {
        colours.label = GetThemeColor(ACTIVE_WIDGET_COLOR);
        colours.value = GetThemeColor(SPECIAL_COLOR);
        colours.bar = GetThemeColor(SLIDER_BAR_COLOR);
        // Capture is tested too, so the thumb stays lit when a drag leaves the slider.
        colours.thumb = (HasCapture() || hovered_) ? GetThemeColor(SPECIAL_COLOR) : GetThemeColor(SLIDER_THUMB_COLOR);
    } else {
        colours.label = colours.value = colours.bar = colours.thumb = GetThemeColor(DISABLED_WIDGET_COLOR);
    }
    return colours;
}

void MySliderBase::ClearToParentBackground(wxDC& dc) const {
    wxColour background = GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
    dc.SetBackground(wxBrush(background));
    dc.Clear();
}

wxString MySliderBase::NumberText(int value, const wxString& replacement) {
    return replacement.empty() ? wxString::Format("%i", value) : replacement;
}

wxPoint MySliderBase::ArrowStep(int keyCode) {
    switch (keyCode) {
        case WXK_LEFT: return wxPoint(-1, 0);
        case WXK_RIGHT: return wxPoint(1, 0);
        case WXK_UP: return wxPoint(0, 1);
        case WXK_DOWN: return wxPoint(0, -1);
        default: return wxPoint(0, 0);
    }
}

// Rounds to the nearest value: offset 37 of 100 in the range 0 to 10 gives 3.7 + 0.5, cut to 4.
// The offset is counted from min, so cutting also rounds correctly for negative ranges.
int MySliderBase::AxisValue(int offset, int length, int min, int max) {
    if (length <= 0) return min;  // no track: the minimum, never a value outside the range
    offset = kit::ClampInt(offset, 0, length);
    float v = static_cast<float>(offset) / static_cast<float>(length) *
                  static_cast<float>(static_cast<long long>(max) - min) +
              0.5f;
    // The sum is made in long long and limited afterwards, since float rounding in a very wide
    // range can pass the maximum.
    long long result = static_cast<long long>(min) + static_cast<long long>(v);
    return result > max ? max : (result < min ? min : static_cast<int>(result));
}

// The value is not clamped here; the result lies within 0 to 1 only if the caller keeps the value
// in range. The widening avoids int overflow in the subtraction.
float MySliderBase::AxisRatio(int value, int min, int max) {
    // An empty range (min == max) gives the start instead of dividing by zero.
    if (max <= min) return 0.0f;
    return static_cast<float>(static_cast<long long>(value) - min) /
           static_cast<float>(static_cast<long long>(max) - min);
}

// The limits are checked as floats first because converting a float outside the int range is
// undefined. The cast cuts towards zero: 43.5 becomes 43.
int MySliderBase::LimitFineValue(float value, int min, int max) {
    if (value <= static_cast<float>(min)) return min;
    if (value >= static_cast<float>(max)) return max;
    return kit::ClampInt(static_cast<int>(value), min, max);
}

void MySliderBase::OnEnterWindow(wxMouseEvent& event) {
    if (!IsEnabled()) return;
    borrowedFocus_.Take(this);
    hovered_ = !InTextRow(event.GetY());
    Repaint();
}

void MySliderBase::OnLeaveWindow(wxMouseEvent&) {
    // Leaving during a drag changes nothing; OnLeftUp settles the hover state later.
    if (!IsEnabled() || HasCapture()) return;
    borrowedFocus_.GiveBack();
    hovered_ = false;
    Repaint();
}

void MySliderBase::OnLeftDown(wxMouseEvent& event) {
    if (!IsEnabled() || InTextRow(event.GetY())) return;
    if (!HasFocus()) SetFocus();
    // Capture keeps the motion and release events coming when the pointer leaves the slider.
    if (!HasCapture()) CaptureMouse();
    const bool shift = event.ShiftDown();
    if (!shift) PressAt(event);
    // Drops the borrowed focus, so that leaving the slider later does not hand it back.
    borrowedFocus_.Forget();
    Repaint();
    if (!shift) PostSliderEvent();
}

void MySliderBase::OnMotion(wxMouseEvent& event) {
    // Before the enabled check on purpose of the mode: Always borrows the focus even for a
    // disabled slider, WhileEnabled does not.
    if (motionFocus_ == MotionFocus::Always) borrowedFocus_.Take(this);
    if (!IsEnabled()) return;
    if (motionFocus_ == MotionFocus::WhileEnabled) borrowedFocus_.Take(this);
    if (HasCapture() && event.LeftIsDown()) {
        const bool shift = event.ShiftDown();
        // Only the change to Shift sets an anchor, so pressing it in mid-drag continues from the
        // current values without a jump. A press made with Shift anchors at its first motion.
        if (!shiftWasDown_ && shift) {
            fineAnchorAt_ = event.GetPosition();
            fineAnchorValues_ = CurrentValues();
        }
        // Must precede the DragTo return, or an unchanged value would make the next motion anchor
        // again.
        shiftWasDown_ = shift;
        if (!DragTo(event, shift)) return;
        Repaint();
        PostSliderEvent();
        return;
    }
    const bool hovered = !InTextRow(event.GetY());
    // Repaints only when the hover state flips, not on every motion.
    if (hovered != hovered_) {
        hovered_ = hovered;
        Repaint();
    }
}

void MySliderBase::OnLeftUp(wxMouseEvent& event) {
    if (!IsEnabled() || !HasCapture()) return;
    ReleaseMouse();
    // Cleared so that the next drag with Shift sets a new anchor.
    shiftWasDown_ = false;
    // A slider without a text row stays lit after a release, wherever the pointer is.
    hovered_ = textRow_ <= 0 || (GetClientRect().Contains(event.GetPosition()) && !InTextRow(event.GetY()));
    Repaint();
    if (wxWindow* top = wxGetTopLevelParent(this)) top->SetFocus();
}

// wxWidgets requires a window that captures the mouse to handle this event. The drag ends with the
// values reached so far.
void MySliderBase::OnCaptureLost(wxMouseCaptureLostEvent&) {
    if (HasCapture()) ReleaseMouse();
    shiftWasDown_ = false;
}

void MySliderBase::OnMouseWheel(wxMouseEvent& event) {
    if (!IsEnabled() || InTextRow(event.GetY()) || !HasFocus() || HasCapture()) return;
    // GTK also sends horizontal (smooth) scrolling here: only the vertical wheel steps.
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
    // Only the sign counts: a rotation of -120 or -240 is one step of +1.
    if (!StepByWheel(event.GetWheelRotation() < 0 ? 1 : -1, event)) return;
    Repaint();
    PostSliderEvent();
}

void MySliderBase::OnSize(wxSizeEvent&) { Refresh(); }

// Skipped keys travel on, so Tab and shortcuts keep working. An arrow key that changes nothing is
// consumed without an event.
void MySliderBase::OnCharHook(wxKeyEvent& event) {
    if (!IsEnabled() || HasCapture()) {
        event.Skip();
        return;
    }
    const wxPoint step = ArrowStep(event.GetKeyCode());
    if (step == wxPoint(0, 0)) {
        event.Skip();
        return;
    }
    if (!StepByKey(step)) return;
    Repaint();
    PostSliderEvent();
}
