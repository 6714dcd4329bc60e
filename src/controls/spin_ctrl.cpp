/*
 * Implements a number field with two arrows beside it. A press on an arrow goes through OnLeftDown
 * to Step, which announces the change, stores it and sends wxEVT_SPIN; a one-shot timer repeats
 * this while the button is held. The composite control catches that event, copies the number into
 * its text field and posts its own event to its parent. Typing runs the other way, from the text
 * field into the arrows. The arrow button holds the value and range that the composite's getters
 * report.
 */
#include "controls/spin_ctrl.h"

#include "controls/kit_helpers.h"
#include "controls/text_ctrl.h"
#include "controls/theme.h"

#include <wx/dcbuffer.h>
#include <wx/sizer.h>

wxBEGIN_EVENT_TABLE(MySpinButton, wxControl)
    EVT_PAINT(MySpinButton::OnPaint)
    EVT_LEFT_DOWN(MySpinButton::OnLeftDown)
    EVT_LEFT_DCLICK(MySpinButton::OnLeftDown)
    EVT_LEFT_UP(MySpinButton::OnLeftUp)
    EVT_MOTION(MySpinButton::OnMotion)
    EVT_ENTER_WINDOW(MySpinButton::OnEnterWindow)
    EVT_LEAVE_WINDOW(MySpinButton::OnLeaveWindow)
    EVT_ERASE_BACKGROUND(MySpinButton::OnEraseBackground)
    EVT_MOUSE_CAPTURE_LOST(MySpinButton::OnCaptureLost)
wxEND_EVENT_TABLE()

MySpinButton::MySpinButton(wxWindow* parent, int value, int a, int b, const wxSize& size)
    : wxControl(parent, 1, wxDefaultPosition, size, wxBORDER_NONE, wxDefaultValidator, "wxSpinButton"),
      repeat_(this) {
    // The bounds may come in either order and must be set before the value is clamped to them.
    min_ = std::min(a, b);
    max_ = std::max(a, b);
    value_ = kit::ClampInt(value, min_, max_);
    // wxAutoBufferedPaintDC in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(size);
    Bind(wxEVT_TIMER, &MySpinButton::OnRepeat, this);
}

// A pending tick must not reach a button that is being destroyed.
MySpinButton::~MySpinButton() { repeat_.Stop(); }

// Sends no event, so MySpinCtrl::OnText can call it without setting off OnSpin in turn.
void MySpinButton::SetValue(int value) {
    value_ = kit::ClampInt(value, min_, max_);
    Refresh();
}

// The stored value is clamped again to the new bounds, without an event: with a value of 25,
// SetRange(10, 0) gives the range 0 to 10 and the value 10.
void MySpinButton::SetRange(int a, int b) {
    min_ = std::min(a, b);
    max_ = std::max(a, b);
    value_ = kit::ClampInt(value_, min_, max_);
    Refresh();
}

void MySpinButton::Step(int direction) {
    // The INT_MAX and INT_MIN tests avoid signed overflow before the clamp. At 10 in a range of 0
    // to 10, a step up gives 11, is clamped back to 10, and the method returns without an event.
    int next = kit::ClampInt(direction > 0 ? (value_ == INT_MAX ? value_ : value_ + 1)
                                           : (value_ == INT_MIN ? value_ : value_ - 1),
                             min_, max_);
    if (next == value_) return;
    wxSpinEvent step(direction > 0 ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, GetId());
    step.SetEventObject(this);
    step.SetPosition(next);
    // The up or down event goes out while value_ still holds the old number, so a handler can veto
    // the step and nothing has to be undone.
    if (GetEventHandler()->ProcessEvent(step) && !step.IsAllowed()) return;
    value_ = next;
    wxSpinEvent changed(wxEVT_SPIN, GetId());
    changed.SetEventObject(this);
    changed.SetPosition(value_);
    GetEventHandler()->ProcessEvent(changed);
}

void MySpinButton::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    wxSize size = GetSize();
    int w = size.x, h = size.y;
    dc.SetBrush(wxBrush(GetThemeColor(WINDOW_BACKGROUND_COLOR)));
    dc.SetPen(wxPen(GetThemeColor(DARK_BACKGROUND_COLOR), 1, wxPENSTYLE_SOLID));
    dc.DrawRectangle(0, 0, w, h);
    dc.SetPen(*wxTRANSPARENT_PEN);
    int half = h / 2;
    // For the default 19 x 16 button, half is 8, d is 6, e is 2 and base is 7. Each arrow is thus
    // four one-pixel rows 7, 5, 3 and 1 wide, the upper one rising from y = 6 to 3 and the lower
    // one falling from y = 10 to 13.
    int d = static_cast<int>(static_cast<float>(w) * 0.33f);
    int e = static_cast<int>(static_cast<float>(half) * 0.33f);
    int base = w - 2 * d;
    bool inside = kit::IsPointerOver(this);
    const wxColour& lit = GetThemeColor(SPECIAL_COLOR);
    dc.SetBrush(wxBrush(inside && upperHovered_ ? lit : *wxWHITE));
    for (int row = 0, x = d, y = half - e, width = base; width > 0; ++row, ++x, --y, width -= 2)
        dc.DrawRectangle(x, y, width, 1);
    dc.SetBrush(wxBrush(inside && !upperHovered_ ? lit : *wxWHITE));
    for (int row = 0, x = d, y = half + e, width = base; width > 0; ++row, ++x, ++y, width -= 2)
        dc.DrawRectangle(x, y, width, 1);
}

void MySpinButton::OnLeftDown(wxMouseEvent& event) {
    if (!HasFocus()) SetFocus();
    if (!IsEnabled()) return;
    // The middle row counts as the upper arrow, here and in OnMotion; the two tests must agree or
    // OnRepeat would compare different halves.
    heldDirection_ = event.GetY() <= GetSize().y / 2 ? 1 : -1;
    upperHovered_ = heldDirection_ > 0;
    // With the mouse captured, the release and the moves still arrive when the pointer has left
    // the button.
    if (!HasCapture()) CaptureMouse();
    Step(heldDirection_);
    // The timer fires once and OnRepeat starts it again, which allows a first wait longer than the
    // later ones.
    repeat_.StartOnce(kRepeatDelay);
    Refresh();
    Update();
}

void MySpinButton::StopRepeat() {
    heldDirection_ = 0;
    repeat_.Stop();
}

void MySpinButton::OnRepeat(wxTimerEvent&) {
    if (heldDirection_ == 0) return;
    // Repeats only while the pointer stays over the arrow that was pressed.
    if (kit::IsPointerOver(this) && upperHovered_ == (heldDirection_ > 0)) Step(heldDirection_);
    // Rearmed even when no step was made, so repeating resumes once the pointer returns to the
    // pressed arrow.
    repeat_.StartOnce(kRepeatInterval);
}

void MySpinButton::OnLeftUp(wxMouseEvent&) {
    StopRepeat();
    if (HasCapture()) ReleaseMouse();
    Refresh();
    Update();
}

// The capture is already gone here, so there is nothing to release; only the repeat has to end.
void MySpinButton::OnCaptureLost(wxMouseCaptureLostEvent&) { StopRepeat(); }

void MySpinButton::OnMotion(wxMouseEvent& event) {
    upperHovered_ = event.GetY() <= GetSize().y / 2;
    Refresh();
    Update();
}

void MySpinButton::OnEnterWindow(wxMouseEvent&) {
    Refresh();
    Update();
}

void MySpinButton::OnLeaveWindow(wxMouseEvent&) {
    Refresh();
    Update();
}

// Left empty because OnPaint fills the whole area; erasing first would only cause flicker.
void MySpinButton::OnEraseBackground(wxEraseEvent&) {}

// ---------------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(MySpinCtrl, wxControl)
    EVT_TEXT(0, MySpinCtrl::OnText)
    EVT_SPIN(1, MySpinCtrl::OnSpin)
    EVT_SPIN_UP(1, MySpinCtrl::OnSpinStep)
    EVT_SPIN_DOWN(1, MySpinCtrl::OnSpinStep)
wxEND_EVENT_TABLE()

MySpinCtrl::MySpinCtrl(wxWindow* parent, wxWindowID id, int value, int a, int b, const wxSize& size, int fontSize,
                       long style)
    : wxControl(parent, id, wxDefaultPosition, size, wxBORDER_NONE, wxDefaultValidator, "control") {
    int height = GetSize().y;
    // The button comes first because it sorts the bounds and clamps the value, and the text field
    // is built from its results: value 50 with bounds 10 and 0 gives 10, 0 and 10.
    spin_ = new MySpinButton(this, value, a, b, wxSize(19, height));
    text_ = new MyIntegerCtrl(this, spin_->GetValue(), spin_->GetMin(), spin_->GetMax(), wxSize(-1, height),
                              fontSize, style);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // The text field takes up all spare width, while the button keeps its own.
    sizer->Add(text_, 1, wxEXPAND);
    sizer->Add(spin_, 0);
    SetSizer(sizer);
    Layout();
}

MySpinCtrl::~MySpinCtrl() {}

void MySpinCtrl::SetValue(int value) {
    spin_->SetValue(value);
    text_->SetValue(value);
}

int MySpinCtrl::GetValue() const { return spin_->GetValue(); }
int MySpinCtrl::GetMin() const { return spin_->GetMin(); }
int MySpinCtrl::GetMax() const { return spin_->GetMax(); }

void MySpinCtrl::SetRange(int a, int b) {
    spin_->SetRange(a, b);
    text_->SetRange(a, b);
}

// The event is queued, so the parent handles it after the current handler has returned. Its
// position is 0; the number is to be read with GetValue.
void MySpinCtrl::PostSpinEvent() {
    if (!GetParent()) return;
    wxSpinEvent event(wxEVT_SPIN, GetId());
    event.SetPosition(0);
    wxPostEvent(GetParent(), event);
}

void MySpinCtrl::OnText(wxCommandEvent&) {
    spin_->SetValue(text_->GetIntValue());
    PostSpinEvent();
}

// The event is not skipped, so the button's own wxEVT_SPIN stops here and the parent gets the one
// posted under this control's id.
void MySpinCtrl::OnSpin(wxSpinEvent&) {
    text_->SetValue(spin_->GetValue());
    PostSpinEvent();
}

// Handling the event without a veto lets the step go ahead and keeps it from propagating to the
// parents.
void MySpinCtrl::OnSpinStep(wxSpinEvent&) {}
