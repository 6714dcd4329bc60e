#include "controls/slider.h"

#include "controls/kit_helpers.h"
#include "controls/theme.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

namespace {
// The fine-drag anchor, shared by all sliders (only one window holds the capture at a time).
struct FineDrag {
    bool shiftWasDown = false;
    int anchorValue = 0;
    int anchorX = 0;
} g_fineDrag;

void EmptyErase(wxEraseEvent&) {}
}  // namespace

wxBEGIN_EVENT_TABLE(MySlider, wxControl)
    EVT_PAINT(MySlider::OnPaint)
    EVT_ENTER_WINDOW(MySlider::OnEnterWindow)
    EVT_LEAVE_WINDOW(MySlider::OnLeaveWindow)
    EVT_LEFT_UP(MySlider::OnLeftUp)
    EVT_LEFT_DOWN(MySlider::OnLeftDown)
    EVT_MOTION(MySlider::OnMotion)
    EVT_MOUSEWHEEL(MySlider::OnMouseWheel)
    EVT_MOUSE_CAPTURE_LOST(MySlider::OnCaptureLost)
    EVT_SIZE(MySlider::OnSize)
    EVT_CHAR_HOOK(MySlider::OnCharHook)
wxEND_EVENT_TABLE()

MySlider::MySlider(wxWindow* parent, wxWindowID id, const wxString& label, int value, int a, int b,
                   const wxPoint& pos, const wxSize& size, int textAlignment, bool showText)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, wxDefaultValidator, "control"),
      min_(std::min(a, b)),
      max_(std::max(a, b)),
      label_(label),
      textAlignment_(textAlignment),
      showText_(showText) {
    value_ = kit::ClampInt(value, min_, max_);
    if (parent) SetBackgroundColour(parent->GetBackgroundColour());
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

MySlider::~MySlider() {}

int MySlider::ThumbX(int value, int min, int max, int width) {
    // An empty range (min == max) puts the thumb at the start instead of dividing by zero.
    float ratio = max > min ? static_cast<float>(static_cast<long long>(value) - min) /
                                  static_cast<float>(static_cast<long long>(max) - min)
                            : 0.0f;
    return static_cast<int>(9.0f + static_cast<float>(width - 19) * ratio);
}

int MySlider::ValueFromPosition(int x, int min, int max, int width) {
    int track = width - 18;
    // A slider too narrow for a track gives its minimum (never a value outside the range).
    if (track <= 0) return min;
    int offset = kit::ClampInt(x - 9, 0, track);
    float v = static_cast<float>(offset) / static_cast<float>(track) *
                  static_cast<float>(static_cast<long long>(max) - min) +
              0.5f;
    long long result = static_cast<long long>(min) + static_cast<long long>(v);
    return result > max ? max : (result < min ? min : static_cast<int>(result));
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

int MySlider::FineDragValue(int x, int anchorX, int anchorValue, int min, int max) {
    float v = static_cast<float>(x - anchorX) * 0.5f + static_cast<float>(anchorValue);
    if (v <= static_cast<float>(min)) return min;
    if (v >= static_cast<float>(max)) return max;
    return kit::ClampInt(static_cast<int>(v), min, max);
}

wxString MySlider::ShownValueText() const {
    return valueText_.empty() ? wxString::Format("%i", value_) : valueText_;
}

wxRect MySlider::LabelRectIn(wxDC& dc) const {
    if (!showText_) return wxRect();
    dc.SetFont(kit::KitFont(8));
    return wxRect(wxPoint(9, 1), dc.GetTextExtent(label_));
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

void MySlider::SetRange(int a, int b) {
    min_ = std::min(a, b);
    max_ = std::max(a, b);
    value_ = kit::ClampInt(value_, min_, max_);
    Refresh();
    Update();
}

void MySlider::SetSliderLabel(const wxString& label) {
    label_ = label;
    Refresh();
    Update();
}

void MySlider::SetValueText(const wxString& text) {
    valueText_ = text;
    Refresh();
    Update();
}

bool MySlider::Enable(bool enable) {
    if (IsThisEnabled() == enable) return false;
    wxControl::Enable(enable);
    Refresh();
    Update();
    return true;
}

bool MySlider::Disable() {
    if (IsEnabled()) {
        Refresh();
        Update();
    }
    return Enable(false);
}

void MySlider::PostSliderEvent() {
    if (!GetParent()) return;
    wxCommandEvent event(wxEVT_SLIDER, GetId());
    event.SetInt(0);
    wxPostEvent(GetParent(), event);
}

void MySlider::TakeFocusOnHover() {
    borrowedFocus_.Take(this);
}

void MySlider::OnPaint(wxPaintEvent&) {
    if (bindEraseOnPaint_) {
        Bind(wxEVT_ERASE_BACKGROUND, &EmptyErase);
        bindEraseOnPaint_ = false;
    }
    wxAutoBufferedPaintDC dc(this);
    wxSize client = GetClientSize();
    int w = client.x, h = client.y;
    if (w <= 0 || h <= 0) return;
    int r = showText_ ? 13 : (h - 7) / 2;
    int thumbX = ThumbX(value_, min_, max_, w);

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

    if (showText_) {
        dc.SetFont(kit::KitFont(8));
        dc.SetTextForeground(labelColour);
        dc.DrawText(label_, LabelRectIn(dc).GetPosition());
        if (textAlignment_ >= 0 && textAlignment_ <= 2) {
            dc.SetTextForeground(valueColour);
            dc.DrawText(ShownValueText(), ValueTextRectIn(dc).GetPosition());
        }
    }
    dc.SetPen(wxPen(barColour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(barColour));
    if (w - thumbX - 10 > 0) dc.DrawRoundedRectangle(thumbX, r + 5, w - thumbX - 10, 1, 1);
    dc.SetPen(wxPen(thumbColour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(thumbColour));
    if (thumbX - 9 > 0) dc.DrawRoundedRectangle(9, r + 5, thumbX - 9, 1, 1);
    dc.DrawRoundedRectangle(thumbX - 4, r + 2, 9, 7, 2);
}

void MySlider::OnEnterWindow(wxMouseEvent& event) {
    if (!IsEnabled()) return;
    TakeFocusOnHover();
    hovered_ = !InTextRow(event.GetY());
    Refresh();
    Update();
}

void MySlider::OnLeaveWindow(wxMouseEvent&) {
    if (!IsEnabled() || HasCapture()) return;
    borrowedFocus_.GiveBack();
    hovered_ = false;
    Refresh();
    Update();
}

void MySlider::OnLeftDown(wxMouseEvent& event) {
    if (!IsEnabled() || InTextRow(event.GetY())) return;
    if (!HasFocus()) SetFocus();
    if (!HasCapture()) CaptureMouse();
    bool shift = event.ShiftDown();
    if (!shift) value_ = ValueFromPosition(event.GetX(), min_, max_, GetClientSize().x);
    borrowedFocus_.Forget();
    Refresh();
    Update();
    if (!shift) PostSliderEvent();
}

void MySlider::OnMotion(wxMouseEvent& event) {
    if (!HasFocus()) TakeFocusOnHover();
    if (!IsEnabled()) return;
    if (HasCapture() && event.LeftIsDown()) {
        bool shift = event.ShiftDown();
        if (!g_fineDrag.shiftWasDown && shift) {
            g_fineDrag.anchorValue = value_;
            g_fineDrag.anchorX = event.GetX();
        }
        g_fineDrag.shiftWasDown = shift;
        int v = shift ? FineDragValue(event.GetX(), g_fineDrag.anchorX, g_fineDrag.anchorValue, min_, max_)
                      : ValueFromPosition(event.GetX(), min_, max_, GetClientSize().x);
        if (v == value_) return;
        value_ = v;
        Refresh();
        Update();
        PostSliderEvent();
        return;
    }
    bool hovered = !InTextRow(event.GetY());
    if (hovered != hovered_) {
        hovered_ = hovered;
        Refresh();
        Update();
    }
}

void MySlider::OnLeftUp(wxMouseEvent& event) {
    if (!IsEnabled() || !HasCapture()) return;
    ReleaseMouse();
    g_fineDrag.shiftWasDown = false;
    if (!showText_)
        hovered_ = true;
    else
        hovered_ = GetClientRect().Contains(event.GetPosition()) && event.GetY() >= 13;
    Refresh();
    Update();
    if (wxWindow* top = wxGetTopLevelParent(this)) top->SetFocus();
}

void MySlider::OnCaptureLost(wxMouseCaptureLostEvent&) {
    if (HasCapture()) ReleaseMouse();
    g_fineDrag.shiftWasDown = false;
}

void MySlider::OnMouseWheel(wxMouseEvent& event) {
    if (!IsEnabled() || InTextRow(event.GetY()) || !HasFocus() || HasCapture()) return;
    // GTK also sends horizontal (smooth) scrolling here: only the vertical wheel steps.
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
    int step = event.GetWheelRotation() < 0 ? 1 : -1;
    value_ = kit::ClampInt(value_ + step, min_, max_);
    Refresh();
    Update();
    PostSliderEvent();
}

void MySlider::OnSize(wxSizeEvent&) { Refresh(); }

void MySlider::OnCharHook(wxKeyEvent& event) {
    if (!IsEnabled()) return;
    int step = 0;
    switch (event.GetKeyCode()) {
        case WXK_LEFT:
        case WXK_DOWN: step = -1; break;
        case WXK_UP:
        case WXK_RIGHT: step = 1; break;
        default: event.Skip(); return;
    }
    value_ = kit::ClampInt(value_ + step, min_, max_);
    Refresh();
    Update();
    PostSliderEvent();
}
