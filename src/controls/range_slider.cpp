/*
 * Keeps two ordered values inside a fixed range and shows them as thumbs on one track. ThumbX and
 * ValueFromPosition use the same inset of 9 pixels at each end, so painting and pointer handling
 * agree. A press chooses the active thumb, which later drags move; the wheel instead picks a thumb
 * by the pointer's position, but only after a first press. Each handler leaves low at or below
 * high.
 */
#include "controls/range_slider.h"

#include "controls/kit_helpers.h"
#include "controls/theme.h"

#include <wx/dcbuffer.h>

#include <algorithm>

namespace {
constexpr int kTextRow = 15;
}  // namespace

wxBEGIN_EVENT_TABLE(MyRangeSlider, MySliderBase)
    EVT_PAINT(MyRangeSlider::OnPaint)
wxEND_EVENT_TABLE()

MyRangeSlider::MyRangeSlider(wxWindow* parent, wxWindowID id, const wxString& label, int a, int b, int c, int d,
                             const wxPoint& pos, const wxSize& size)
    : MySliderBase(parent, id, pos, size, label.BeforeFirst('_'), kTextRow, MotionFocus::OnEnterOnly),
      min_(std::min(c, d)),
      max_(std::max(c, d)) {
    // Both pairs may come in either order: 80, 20, 100, 0 gives low 20 and high 80 in [0, 100].
    // The values are set in the body because they are declared before min_ and max_, which would
    // still be unset in the initialiser list.
    low_ = kit::ClampInt(std::min(a, b), min_, max_);
    high_ = kit::ClampInt(std::max(a, b), min_, max_);
}

MyRangeSlider::~MyRangeSlider() {}

// A width of 218 leaves a track of 200 pixels, so a ratio of 0.5 puts the thumb's centre at 109.
int MyRangeSlider::ThumbX(int value, int min, int max, int width) {
    return static_cast<int>(static_cast<float>(width - 18) * AxisRatio(value, min, max) + 9.0f);
}

int MyRangeSlider::ValueFromPosition(int x, int min, int max, int width) {
    return AxisValue(x - 9, width - 18, min, max);
}

// The outer tests come first, so thumbs lying on one value can still be parted: with both at 30, a
// press at 31 takes the high one. Between 20 and 40, 29 takes low (9 < 11) and 30 takes high. The
// distances are 64-bit because the difference of two ints can overflow an int.
MyRangeSlider::Thumb MyRangeSlider::ThumbForPress(int v, int low, int high) {
    if (v <= low) return Thumb::Low;
    if (v >= high) return Thumb::High;
    long long toLow = static_cast<long long>(v) - low;
    long long toHigh = static_cast<long long>(high) - v;
    return toLow < toHigh ? Thumb::Low : Thumb::High;
}

void MyRangeSlider::SetLow(int v) {
    v = kit::ClampInt(v, min_, high_);
    if (v == low_) return;
    low_ = v;
    Repaint();
}

void MyRangeSlider::SetHigh(int v) {
    v = kit::ClampInt(v, low_, max_);
    if (v == high_) return;
    high_ = v;
    Repaint();
}

void MyRangeSlider::SetLowText(const wxString& text) {
    lowText_ = text;
    Repaint();
}

void MyRangeSlider::SetHighText(const wxString& text) {
    highText_ = text;
    Repaint();
}

wxString MyRangeSlider::ValueText() const {
    return NumberText(low_, lowText_) + " - " + NumberText(high_, highText_);
}

void MyRangeSlider::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    wxSize client = GetClientSize();
    int w = client.x;
    const Colours colours = PaintColours();
    ClearToParentBackground(dc);
    if (w <= 0) return;
    dc.SetFont(kit::KitFont(8));
    dc.SetTextForeground(colours.label);
    dc.DrawText(GetSliderLabel(), 9, 1);
    wxString text = ValueText();
    dc.SetTextForeground(colours.value);
    dc.DrawText(text, w - 9 - dc.GetTextExtent(text).x, 1);

    int lowX = ThumbX(low_, min_, max_, w);
    int highX = ThumbX(high_, min_, max_, w);
    dc.SetPen(wxPen(colours.bar, 1));
    dc.SetBrush(wxBrush(colours.bar));
    if (w - 18 > 0) dc.DrawRoundedRectangle(9, 18, w - 18, 1, 1);
    dc.SetPen(wxPen(colours.thumb, 1));
    dc.SetBrush(wxBrush(colours.thumb));
    if (highX - lowX > 0) dc.DrawRoundedRectangle(lowX, 18, highX - lowX, 1, 1);
    // Nine pixels wide from x - 4, each thumb is centred on its value. The high thumb is drawn
    // last and lies on top where they meet.
    dc.DrawRoundedRectangle(lowX - 4, 15, 9, 7, 2);
    dc.DrawRoundedRectangle(highX - 4, 15, 9, 7, 2);
}

// The chosen thumb jumps to the pointer. No swap is needed: the value lies beyond that thumb on
// its outer side or between the two.
void MyRangeSlider::PressAt(const wxMouseEvent& event) {
    int v = ValueFromPosition(event.GetX(), min_, max_, GetClientSize().x);
    activeThumb_ = ThumbForPress(v, low_, high_);
    if (activeThumb_ == Thumb::Low)
        low_ = v;
    else
        high_ = v;
}

// The value travels in x alone, where DragTo reads it back from the fine anchor.
wxPoint MyRangeSlider::CurrentValues() const {
    return wxPoint(activeThumb_ == Thumb::Low ? low_ : (activeThumb_ == Thumb::High ? high_ : 0), 0);
}

bool MyRangeSlider::DragTo(const wxMouseEvent& event, bool fine) {
    int* active = activeThumb_ == Thumb::Low ? &low_ : (activeThumb_ == Thumb::High ? &high_ : nullptr);
    if (!active) return false;
    // A fine drag moves half a unit per pixel, whatever the track's width: from value 40, ten
    // pixels to the right ask for 45.
    int v = fine ? LimitFineValue(static_cast<float>(event.GetX() - FineAnchorAt().x) * 0.5f +
                                      static_cast<float>(FineAnchorValues().x),
                                  min_, max_)
                 : ValueFromPosition(event.GetX(), min_, max_, GetClientSize().x);
    if (v == *active) return false;
    *active = v;
    if (low_ > high_) {
        // The dragged thumb passes through the other one: the values swap.
        std::swap(low_, high_);
        // The pointer now holds the other end: low 20 dragged to 60 past high 50 gives 50 and 60
        // with the high thumb active. Without this change the next move would drag the 50.
        activeThumb_ = activeThumb_ == Thumb::Low ? Thumb::High : Thumb::Low;
    }
    return true;
}

bool MyRangeSlider::StepByWheel(int step, const wxMouseEvent& event) {
    if (activeThumb_ == Thumb::None) return false;
    int v = ValueFromPosition(event.GetX(), min_, max_, GetClientSize().x);
    if (v <= low_) {
        low_ = kit::ClampInt(low_ + step, min_, high_);
    } else if (v >= high_) {
        high_ = kit::ClampInt(high_ + step, low_, max_);
    } else if (ThumbForPress(v, low_, high_) == Thumb::Low) {
        // Between the thumbs the limit is the whole range, so a step may cross the other thumb and
        // the swap below restores the order: low 46 and high 50 with a step of 5 become 50 and 51.
        low_ = kit::ClampInt(low_ + step, min_, max_);
    } else {
        high_ = kit::ClampInt(high_ + step, min_, max_);
    }
    if (low_ > high_) std::swap(low_, high_);
    return true;
}

bool MyRangeSlider::StepByKey(const wxPoint& step) {
    const int oldLow = low_, oldHigh = high_;
    if (step.x != 0) low_ = kit::ClampInt(low_ + step.x, min_, high_);
    // Limited by the low value just set, so the order holds when both move in one step.
    if (step.y != 0) high_ = kit::ClampInt(high_ + step.y, low_, max_);
    return low_ != oldLow || high_ != oldHigh;
}
