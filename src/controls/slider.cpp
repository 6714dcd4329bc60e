/*
 * Maps an integer range onto a horizontal track and draws it with an optional text row.
 * MySliderBase receives the mouse, wheel and key events, then calls the overrides here, which
 * change only value_; the base repaints and posts afterwards. Drawing and the public text
 * rectangles share the same geometry helpers, so the reported places match what is painted. value_
 * stays within min_ and max_ because each path that stores it clamps it.
 */
#include "controls/slider.h"

#include "controls/kit_helpers.h"
#include "controls/theme.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/utils.h>

namespace {
// Leaving out Skip() ends the erase event here, so the background is not cleared separately before
// the paint, which would flicker.
void EmptyErase(wxEraseEvent&) {}
}  // namespace

wxBEGIN_EVENT_TABLE(MySlider, MySliderBase)
    EVT_PAINT(MySlider::OnPaint)
wxEND_EVENT_TABLE()

MySlider::MySlider(wxWindow* parent, wxWindowID id, const wxString& label, int value, int a, int b,
                   const wxPoint& pos, const wxSize& size, int textAlignment, bool showText)
    : MySliderBase(parent, id, pos, size, label, showText ? 13 : 0, MotionFocus::Always),
      min_(std::min(a, b)),
      max_(std::max(a, b)),
      textAlignment_(textAlignment),
      showText_(showText) {
    // Set in the body because value_ is declared before min_ and max_: a member initialiser would
    // run first and clamp against unset ends.
    value_ = kit::ClampInt(value, min_, max_);
}

MySlider::~MySlider() {}

// The track keeps 9 pixels free on the left and 10 on the right for the thumb. With width 119 and
// range 0 to 100, value 50 gives 9 + 100 * 0.5 = 59.
int MySlider::ThumbX(int value, int min, int max, int width) {
    return static_cast<int>(9.0f + static_cast<float>(width - 19) * AxisRatio(value, min, max));
}

// Pointer positions beyond the track are limited by AxisValue. With width 119 and range 0 to 100,
// x = 59 gives offset 50 of 101 and value 50.
int MySlider::ValueFromPosition(int x, int min, int max, int width) {
    return AxisValue(x - 9, width - 18, min, max);
}

int MySlider::ValueTextX(int alignment, int width, int textWidth, int thumbX) {
    switch (alignment) {
        case 0: return (width - textWidth) / 2;  // centred
        case 1: return width - textWidth - 10;
        // Over the thumb, but never past either end: the text of the first or last value stays
        // whole.
        case 2: return std::max(0, std::min(thumbX - textWidth / 2, width - textWidth));
        default: return 0;
    }
}

// An anchor value of 40 at x = 100 and a pointer at 107 give 43.5, which is cut to 43.
int MySlider::FineDragValue(int x, int anchorX, int anchorValue, int min, int max) {
    return LimitFineValue(static_cast<float>(x - anchorX) * 0.5f + static_cast<float>(anchorValue), min, max);
}

wxString MySlider::ShownValueText() const {
    return NumberText(value_, valueText_);
}

wxRect MySlider::LabelRectIn(wxDC& dc) const {
    if (!showText_) return wxRect();
    // The font must be set before measuring, as the extent depends on it.
    dc.SetFont(kit::KitFont(8));
    return wxRect(wxPoint(9, 1), dc.GetTextExtent(GetSliderLabel()));
}

wxRect MySlider::ValueTextRectIn(wxDC& dc) const {
    if (!showText_ || textAlignment_ < 0 || textAlignment_ > 2) return wxRect();
    dc.SetFont(kit::KitFont(8));
    const wxSize extent = dc.GetTextExtent(ShownValueText());
    const int w = GetClientSize().x;
    return wxRect(wxPoint(ValueTextX(textAlignment_, w, extent.x, ThumbX(value_, min_, max_, w)), 1), extent);
}

// Measured on a scratch bitmap: a second device context on the window itself is not allowed
// while it paints.
wxRect MySlider::GetLabelRect() const {
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    return LabelRectIn(dc);
}

wxRect MySlider::GetValueTextRect() const {
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    return ValueTextRectIn(dc);
}

void MySlider::SetValue(int value) {
    value_ = kit::ClampInt(value, min_, max_);
    Refresh();
    Update();
}

void MySlider::SetValueForNextPaint(int value) {
    value_ = kit::ClampInt(value, min_, max_);
    Refresh();
}

// The value is clamped after both ends are known: value 80 with SetRange(50, 10) becomes 50 in the
// range 10 to 50.
void MySlider::SetRange(int a, int b) {
    min_ = std::min(a, b);
    max_ = std::max(a, b);
    value_ = kit::ClampInt(value_, min_, max_);
    Refresh();
    Update();
}

void MySlider::SetValueText(const wxString& text) {
    valueText_ = text;
    Refresh();
    Update();
}

void MySlider::OnPaint(wxPaintEvent&) {
    // Bound at the first paint only; without the flag every paint would add another handler.
    if (bindEraseOnPaint_) {
        Bind(wxEVT_ERASE_BACKGROUND, &EmptyErase);
        bindEraseOnPaint_ = false;
    }
    // Created before the early return because wxWidgets expects a paint handler to create a paint
    // DC even when it draws nothing.
    wxAutoBufferedPaintDC dc(this);
    wxSize client = GetClientSize();
    int w = client.x, h = client.y;
    if (w <= 0 || h <= 0) return;
    int r = showText_ ? 13 : (h - 7) / 2;
    int thumbX = ThumbX(value_, min_, max_, w);

    const Colours colours = PaintColours();
    ClearToParentBackground(dc);

    if (showText_) {
        dc.SetFont(kit::KitFont(8));
        dc.SetTextForeground(colours.label);
        dc.DrawText(GetSliderLabel(), LabelRectIn(dc).GetPosition());
        if (textAlignment_ >= 0 && textAlignment_ <= 2) {
            dc.SetTextForeground(colours.value);
            dc.DrawText(ShownValueText(), ValueTextRectIn(dc).GetPosition());
        }
    }
    dc.SetPen(wxPen(colours.bar, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(colours.bar));
    // At the maximum the thumb is at w - 10, so this piece has no width and is skipped; the same
    // happens to the left piece at the minimum.
    if (w - thumbX - 10 > 0) dc.DrawRoundedRectangle(thumbX, r + 5, w - thumbX - 10, 1, 1);
    dc.SetPen(wxPen(colours.thumb, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(colours.thumb));
    if (thumbX - 9 > 0) dc.DrawRoundedRectangle(9, r + 5, thumbX - 9, 1, 1);
    dc.DrawRoundedRectangle(thumbX - 4, r + 2, 9, 7, 2);
}

void MySlider::PressAt(const wxMouseEvent& event) {
    value_ = ValueFromPosition(event.GetX(), min_, max_, GetClientSize().x);
}

// Returning false for an unchanged value keeps the base from repainting and posting for pointer
// moves within one unit.
bool MySlider::DragTo(const wxMouseEvent& event, bool fine) {
    int v = fine ? FineDragValue(event.GetX(), FineAnchorAt().x, FineAnchorValues().x, min_, max_)
                 : ValueFromPosition(event.GetX(), min_, max_, GetClientSize().x);
    if (v == value_) return false;
    value_ = v;
    return true;
}

// Reports true at the end of the range as well, so the event is posted even when clamping kept the
// value.
bool MySlider::StepByWheel(int step, const wxMouseEvent&) {
    value_ = kit::ClampInt(value_ + step, min_, max_);
    return true;
}

// ArrowStep sets at most one part, so the sum is +1 for right or up and -1 for left or down.
bool MySlider::StepByKey(const wxPoint& step) {
    value_ = kit::ClampInt(value_ + step.x + step.y, min_, max_);
    return true;
}

void MySlider::OnCharHook(wxKeyEvent& event) {
    if (!IsEnabled()) return;
    const wxPoint step = ArrowStep(event.GetKeyCode());
    if (step == wxPoint(0, 0)) {
        event.Skip();
        return;
    }
    StepByKey(step);
    Repaint();
    PostSliderEvent();
}
