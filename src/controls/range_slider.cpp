#include "controls/range_slider.h"

#include "controls/kit_helpers.h"
#include "controls/theme.h"

#include <wx/dcbuffer.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace {
// The fine-drag anchor of the range sliders (one window holds the capture at a time).
struct FineDrag {
    bool shiftWasDown = false;
    int anchorX = 0;
    int anchorValue = 0;
} g_fineDrag;

constexpr int kTextRow = 15;
}  // namespace

wxBEGIN_EVENT_TABLE(MyRangeSlider, wxControl)
    EVT_PAINT(MyRangeSlider::OnPaint)
    EVT_ENTER_WINDOW(MyRangeSlider::OnEnterWindow)
    EVT_LEAVE_WINDOW(MyRangeSlider::OnLeaveWindow)
    EVT_LEFT_UP(MyRangeSlider::OnLeftUp)
    EVT_LEFT_DOWN(MyRangeSlider::OnLeftDown)
    EVT_MOTION(MyRangeSlider::OnMotion)
    EVT_MOUSEWHEEL(MyRangeSlider::OnMouseWheel)
    EVT_MOUSE_CAPTURE_LOST(MyRangeSlider::OnCaptureLost)
    EVT_SIZE(MyRangeSlider::OnSize)
    EVT_CHAR_HOOK(MyRangeSlider::OnCharHook)
wxEND_EVENT_TABLE()

MyRangeSlider::MyRangeSlider(wxWindow* parent, wxWindowID id, const wxString& label, int a, int b, int c, int d,
                             const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, wxDefaultValidator, "control"),
      label_(label.BeforeFirst('_')),
      min_(std::min(c, d)),
      max_(std::max(c, d)) {
    low_ = kit::ClampInt(std::min(a, b), min_, max_);
    high_ = kit::ClampInt(std::max(a, b), min_, max_);
    if (parent) SetBackgroundColour(parent->GetBackgroundColour());
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

MyRangeSlider::~MyRangeSlider() {}

int MyRangeSlider::ThumbX(int value, int min, int max, int width) {
    float ratio = max > min ? static_cast<float>(static_cast<long long>(value) - min) /
                                  static_cast<float>(static_cast<long long>(max) - min)
                            : 0.0f;
    return static_cast<int>(static_cast<float>(width - 18) * ratio + 9.0f);
}

int MyRangeSlider::ValueFromPosition(int x, int min, int max, int width) {
    int track = width - 18;
    if (track <= 0) return min;  // no track: the minimum, never a value outside the range
    int offset = kit::ClampInt(x - 9, 0, track);
    float v = static_cast<float>(offset) / static_cast<float>(track) *
                  static_cast<float>(static_cast<long long>(max) - min) +
              0.5f;
    long long result = static_cast<long long>(min) + static_cast<long long>(v);
    return result > max ? max : (result < min ? min : static_cast<int>(result));
}

MyRangeSlider::Thumb MyRangeSlider::ThumbForPress(int v, int low, int high) {
    if (v <= low) return Thumb::Low;
    if (v >= high) return Thumb::High;
    long long toLow = static_cast<long long>(v) - low;
    long long toHigh = static_cast<long long>(high) - v;
    return toLow < toHigh ? Thumb::Low : Thumb::High;
}

void MyRangeSlider::Repaint() {
    Refresh();
    Update();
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

void MyRangeSlider::SetSliderLabel(const wxString& label) {
    label_ = label;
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
    wxString low = lowText_.empty() ? wxString::Format("%i", low_) : lowText_;
    wxString high = highText_.empty() ? wxString::Format("%i", high_) : highText_;
    return low + " - " + high;
}

bool MyRangeSlider::Enable(bool enable) {
    if (IsThisEnabled() == enable) return false;
    bool result = wxControl::Enable(enable);
    Repaint();
    return result;
}

bool MyRangeSlider::Disable() {
    if (!IsThisEnabled()) return false;
    bool result = Enable(false);
    Repaint();
    return result;
}

void MyRangeSlider::PostSliderEvent() {
    if (!GetParent()) return;
    wxCommandEvent event(wxEVT_SLIDER, GetId());
    wxPostEvent(GetParent(), event);
}

void MyRangeSlider::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    wxSize client = GetClientSize();
    int w = client.x;
    wxColour labelColour, valueColour, barColour, thumbColour;
    if (IsEnabled()) {
        labelColour = GetThemeColor(ACTIVE_WIDGET_COLOR);
        valueColour = GetThemeColor(SPECIAL_COLOR);
        barColour = GetThemeColor(SLIDER_BAR_COLOR);
        thumbColour = (HasCapture() || hovered_) ? GetThemeColor(SPECIAL_COLOR) : GetThemeColor(SLIDER_THUMB_COLOR);
    } else {
        labelColour = valueColour = barColour = thumbColour = GetThemeColor(DISABLED_WIDGET_COLOR);
    }
    wxColour background = GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    if (w <= 0) return;
    dc.SetFont(kit::KitFont(8));
    dc.SetTextForeground(labelColour);
    dc.DrawText(label_, 9, 1);
    wxString text = ValueText();
    dc.SetTextForeground(valueColour);
    dc.DrawText(text, w - 9 - dc.GetTextExtent(text).x, 1);

    int lowX = ThumbX(low_, min_, max_, w);
    int highX = ThumbX(high_, min_, max_, w);
    dc.SetPen(wxPen(barColour, 1));
    dc.SetBrush(wxBrush(barColour));
    if (w - 18 > 0) dc.DrawRoundedRectangle(9, 18, w - 18, 1, 1);
    dc.SetPen(wxPen(thumbColour, 1));
    dc.SetBrush(wxBrush(thumbColour));
    if (highX - lowX > 0) dc.DrawRoundedRectangle(lowX, 18, highX - lowX, 1, 1);
    dc.DrawRoundedRectangle(lowX - 4, 15, 9, 7, 2);
    dc.DrawRoundedRectangle(highX - 4, 15, 9, 7, 2);
}

void MyRangeSlider::OnEnterWindow(wxMouseEvent& event) {
    if (!IsEnabled()) return;
    borrowedFocus_.Take(this);
    hovered_ = event.GetY() >= kTextRow;
    Repaint();
}

void MyRangeSlider::OnLeaveWindow(wxMouseEvent&) {
    if (!IsEnabled() || HasCapture()) return;
    borrowedFocus_.GiveBack();
    hovered_ = false;
    Repaint();
}

void MyRangeSlider::OnLeftDown(wxMouseEvent& event) {
    if (!IsEnabled() || event.GetY() < kTextRow) return;
    if (!HasFocus()) SetFocus();
    if (!HasCapture()) CaptureMouse();
    if (event.ShiftDown()) {
        borrowedFocus_.Forget();
        Repaint();
        return;
    }
    int v = ValueFromPosition(event.GetX(), min_, max_, GetClientSize().x);
    activeThumb_ = ThumbForPress(v, low_, high_);
    if (activeThumb_ == Thumb::Low)
        low_ = v;
    else
        high_ = v;
    borrowedFocus_.Forget();
    Repaint();
    PostSliderEvent();
}

void MyRangeSlider::OnMotion(wxMouseEvent& event) {
    if (!IsEnabled()) return;
    if (HasCapture() && event.LeftIsDown()) {
        bool shift = event.ShiftDown();
        int* active = activeThumb_ == Thumb::Low ? &low_ : (activeThumb_ == Thumb::High ? &high_ : nullptr);
        if (!g_fineDrag.shiftWasDown && shift && active) {
            g_fineDrag.anchorX = event.GetX();
            g_fineDrag.anchorValue = *active;
        }
        g_fineDrag.shiftWasDown = shift;
        if (!active) return;
        int v;
        if (shift) {
            float f = static_cast<float>(event.GetX() - g_fineDrag.anchorX) * 0.5f +
                      static_cast<float>(g_fineDrag.anchorValue);
            v = f <= min_ ? min_ : (f >= max_ ? max_ : kit::ClampInt(static_cast<int>(f), min_, max_));
        } else {
            v = ValueFromPosition(event.GetX(), min_, max_, GetClientSize().x);
        }
        if (v == *active) return;
        *active = v;
        if (low_ > high_) {
            // The dragged thumb passes through the other one: the values swap.
            std::swap(low_, high_);
            activeThumb_ = activeThumb_ == Thumb::Low ? Thumb::High : Thumb::Low;
        }
        Repaint();
        PostSliderEvent();
        return;
    }
    bool hovered = event.GetY() >= kTextRow;
    if (hovered != hovered_) {
        hovered_ = hovered;
        Repaint();
    }
}

void MyRangeSlider::OnLeftUp(wxMouseEvent& event) {
    if (!IsEnabled() || !HasCapture()) return;
    ReleaseMouse();
    g_fineDrag.shiftWasDown = false;
    hovered_ = GetClientRect().Contains(event.GetPosition()) && event.GetY() >= kTextRow;
    Repaint();
    if (wxWindow* top = wxGetTopLevelParent(this)) top->SetFocus();
}

void MyRangeSlider::OnCaptureLost(wxMouseCaptureLostEvent&) {
    if (HasCapture()) ReleaseMouse();
    g_fineDrag.shiftWasDown = false;
}

void MyRangeSlider::OnMouseWheel(wxMouseEvent& event) {
    if (!IsEnabled() || event.GetY() < kTextRow || !HasFocus() || HasCapture() || activeThumb_ == Thumb::None)
        return;
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
    int step = event.GetWheelRotation() < 0 ? 1 : -1;
    int v = ValueFromPosition(event.GetX(), min_, max_, GetClientSize().x);
    if (v <= low_) {
        low_ = kit::ClampInt(low_ + step, min_, high_);
    } else if (v >= high_) {
        high_ = kit::ClampInt(high_ + step, low_, max_);
    } else if (ThumbForPress(v, low_, high_) == Thumb::Low) {
        low_ = kit::ClampInt(low_ + step, min_, max_);
    } else {
        high_ = kit::ClampInt(high_ + step, min_, max_);
    }
    if (low_ > high_) std::swap(low_, high_);
    Repaint();
    PostSliderEvent();
}

void MyRangeSlider::OnSize(wxSizeEvent&) { Refresh(); }

void MyRangeSlider::OnCharHook(wxKeyEvent& event) {
    if (!IsEnabled() || HasCapture()) {
        event.Skip();
        return;
    }
    int oldLow = low_, oldHigh = high_;
    switch (event.GetKeyCode()) {
        case WXK_LEFT: low_ = kit::ClampInt(low_ - 1, min_, high_); break;
        case WXK_RIGHT: low_ = kit::ClampInt(low_ + 1, min_, high_); break;
        case WXK_UP: high_ = kit::ClampInt(high_ + 1, low_, max_); break;
        case WXK_DOWN: high_ = kit::ClampInt(high_ - 1, low_, max_); break;
        default: event.Skip(); return;
    }
    if (low_ == oldLow && high_ == oldHigh) return;
    Repaint();
    PostSliderEvent();
}
