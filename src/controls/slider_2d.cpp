#include "controls/slider_2d.h"

#include "controls/kit_helpers.h"
#include "controls/theme.h"

#include <wx/dcbuffer.h>
#include <wx/intl.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace {
// The fine-drag anchor of the two-dimensional sliders.
struct FineDrag {
    bool shiftWasDown = false;
    bool controlDown = false;
    int anchorX = 0, anchorY = 0;
    int anchorValueX = 0, anchorValueY = 0;
} g_fineDrag;

constexpr int kTextRow = 15;

int AxisValue(int offset, int length, int min, int max) {
    if (length <= 0) return min;  // no area: the minimum, never a value outside the range
    offset = kit::ClampInt(offset, 0, length);
    float v = static_cast<float>(offset) / static_cast<float>(length) *
                  static_cast<float>(static_cast<long long>(max) - min) +
              0.5f;
    long long result = static_cast<long long>(min) + static_cast<long long>(v);
    return result > max ? max : (result < min ? min : static_cast<int>(result));
}

float AxisRatio(int v, int min, int max) {
    if (max <= min) return 0.0f;
    return static_cast<float>(static_cast<long long>(v) - min) / static_cast<float>(static_cast<long long>(max) - min);
}

int LimitFloat(float f, int min, int max) {
    if (f <= static_cast<float>(min)) return min;
    if (f >= static_cast<float>(max)) return max;
    return kit::ClampInt(static_cast<int>(f), min, max);
}
}  // namespace

wxBEGIN_EVENT_TABLE(MySlider2d, wxControl)
    EVT_PAINT(MySlider2d::OnPaint)
    EVT_ENTER_WINDOW(MySlider2d::OnEnterWindow)
    EVT_LEAVE_WINDOW(MySlider2d::OnLeaveWindow)
    EVT_LEFT_UP(MySlider2d::OnLeftUp)
    EVT_LEFT_DOWN(MySlider2d::OnLeftDown)
    EVT_MOTION(MySlider2d::OnMotion)
    EVT_MOUSEWHEEL(MySlider2d::OnMouseWheel)
    EVT_MOUSE_CAPTURE_LOST(MySlider2d::OnCaptureLost)
    EVT_ERASE_BACKGROUND(MySlider2d::OnEraseBackground)
    EVT_SIZE(MySlider2d::OnSize)
    EVT_CHAR_HOOK(MySlider2d::OnCharHook)
wxEND_EVENT_TABLE()

MySlider2d::MySlider2d(wxWindow* parent, wxWindowID id, const wxString& label, int x, int a, int b, int y, int c,
                       int d, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, wxDefaultValidator, "control"),
      label_(label.BeforeFirst('_')),
      xMin_(std::min(a, b)),
      xMax_(std::max(a, b)),
      yMin_(std::min(c, d)),
      yMax_(std::max(c, d)) {
    x_ = kit::ClampInt(x, xMin_, xMax_);
    y_ = kit::ClampInt(y, yMin_, yMax_);
    savedX_ = x_;
    savedY_ = y_;
    if (parent) SetBackgroundColour(parent->GetBackgroundColour());
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetToolTip(_("Press Shift key for accuracy, Control key to keep aspect ratio"));
}

MySlider2d::~MySlider2d() {}

wxPoint MySlider2d::KnobPosition(int x, int xMin, int xMax, int y, int yMin, int yMax, const wxSize& client) {
    int px = static_cast<int>(static_cast<float>(client.x - 20) * AxisRatio(x, xMin, xMax) + 10.0f);
    int py = static_cast<int>(static_cast<float>(client.y - 25) * (1.0f - AxisRatio(y, yMin, yMax)) + 15.0f);
    return wxPoint(px, py);
}

void MySlider2d::ValuesFromPosition(const wxPoint& p, const wxSize& client, int xMin, int xMax, int yMin, int yMax,
                                    int& x, int& y) {
    int tx = client.x - 20, ty = client.y - 25;
    x = AxisValue(p.x - 10, tx, xMin, xMax);
    y = ty <= 0 ? yMin : AxisValue(ty - kit::ClampInt(p.y - 15, 0, ty), ty, yMin, yMax);
}

int MySlider2d::FineX(int px, int anchorX, int anchorValue, int min, int max) {
    return LimitFloat(static_cast<float>(px - anchorX) * 0.5f + static_cast<float>(anchorValue), min, max);
}

int MySlider2d::FineY(int py, int anchorY, int anchorValue, int min, int max) {
    return LimitFloat(static_cast<float>(anchorValue) - static_cast<float>(py - anchorY) * 0.5f, min, max);
}

wxPoint MySlider2d::WheelDelta(int step, bool shift, bool control) {
    if (shift && control) return wxPoint(-step, -step);
    if (shift) return wxPoint(step, -step);
    if (control) return wxPoint(0, -step);
    return wxPoint(step, 0);
}

void MySlider2d::Repaint() {
    Refresh();
    Update();
}

void MySlider2d::PinSwitchedOffAxes() {
    if (!xEnabled_) x_ = savedX_;
    if (!yEnabled_) y_ = savedY_;
}

void MySlider2d::SetX(int v) {
    v = kit::ClampInt(v, xMin_, xMax_);
    if (v == x_) return;
    x_ = v;
    Repaint();
}

void MySlider2d::SetY(int v) {
    v = kit::ClampInt(v, yMin_, yMax_);
    if (v == y_) return;
    y_ = v;
    Repaint();
}

void MySlider2d::SetYRange(int value, int min, int max) {
    yMin_ = std::min(min, max);
    yMax_ = std::max(min, max);
    y_ = kit::ClampInt(value, yMin_, yMax_);
    Repaint();
}

void MySlider2d::SetSliderLabel(const wxString& label) {
    label_ = label;
    Repaint();
}

void MySlider2d::SetXText(const wxString& text) {
    xText_ = text;
    Repaint();
}

void MySlider2d::SetYText(const wxString& text) {
    yText_ = text;
    Repaint();
}

wxString MySlider2d::ValueText() const {
    wxString x = xText_.empty() ? wxString::Format("%i", x_) : xText_;
    wxString y = yText_.empty() ? wxString::Format("%i", y_) : yText_;
    return x + ", " + y;
}

void MySlider2d::EnableX(bool on) {
    xEnabled_ = on;
    if (!on) savedX_ = x_;
    wxControl::Enable(on || yEnabled_);
    Repaint();
}

void MySlider2d::EnableY(bool on) {
    yEnabled_ = on;
    if (!on) savedY_ = y_;
    wxControl::Enable(xEnabled_ || on);
    Repaint();
}

bool MySlider2d::Enable(bool enable) {
    if (IsThisEnabled() == enable) return false;
    bool result = wxControl::Enable(enable);
    Repaint();
    return result;
}

bool MySlider2d::Disable() {
    if (!IsThisEnabled()) return false;
    bool result = Enable(false);
    Repaint();
    return result;
}

void MySlider2d::PostSliderEvent() {
    if (!GetParent()) return;
    wxCommandEvent event(wxEVT_SLIDER, GetId());
    wxPostEvent(GetParent(), event);
}

void MySlider2d::OnPaint(wxPaintEvent&) {
    PinSwitchedOffAxes();
    wxAutoBufferedPaintDC dc(this);
    wxSize client = GetClientSize();
    int w = client.x, h = client.y;
    wxColour labelColour, valueColour, areaColour, knobColour;
    const wxColour& disabled = GetThemeColor(DISABLED_WIDGET_COLOR);
    if (IsEnabled()) {
        labelColour = GetThemeColor(ACTIVE_WIDGET_COLOR);
        valueColour = GetThemeColor(SPECIAL_COLOR);
        areaColour = GetThemeColor(SLIDER_BAR_COLOR);
        knobColour = (HasCapture() || hovered_) ? GetThemeColor(SPECIAL_COLOR) : GetThemeColor(SLIDER_THUMB_COLOR);
    } else {
        labelColour = valueColour = knobColour = disabled;
        unsigned char grey = static_cast<unsigned char>((disabled.Red() - 20) & 0xff);
        areaColour = wxColour(grey, grey, grey);
    }
    wxColour background = GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    if (w <= 0 || h <= 0) return;
    dc.SetFont(kit::KitFont(8));
    dc.SetTextForeground(labelColour);
    dc.DrawText(label_, 10, 0);
    wxString text = ValueText();
    dc.SetTextForeground(valueColour);
    dc.DrawText(text, w - 12 - dc.GetTextExtent(text).x, 0);

    dc.SetPen(wxPen(areaColour, 1));
    dc.SetBrush(wxBrush(areaColour));
    if (w > 20 && h > 25) dc.DrawRoundedRectangle(10, 15, w - 20, h - 25, 1);
    wxPoint knob = KnobPosition(x_, xMin_, xMax_, y_, yMin_, yMax_, client);
    dc.SetPen(wxPen(yEnabled_ ? knobColour : disabled, 1));
    dc.DrawLine(knob.x, 15, knob.x, h - 10);
    dc.SetPen(wxPen(xEnabled_ ? knobColour : disabled, 1));
    dc.DrawLine(10, knob.y, w - 10, knob.y);
    wxColour knobFill = (xEnabled_ || yEnabled_) ? knobColour : disabled;
    dc.SetPen(wxPen(knobFill, 1));
    dc.SetBrush(wxBrush(knobFill));
    dc.DrawRoundedRectangle(knob.x - 4, knob.y - 3, 9, 7, 2);
}

void MySlider2d::OnEnterWindow(wxMouseEvent& event) {
    if (!IsEnabled()) return;
    borrowedFocus_.Take(this);
    hovered_ = event.GetY() >= kTextRow;
    Repaint();
}

void MySlider2d::OnLeaveWindow(wxMouseEvent&) {
    if (!IsEnabled() || HasCapture()) return;
    borrowedFocus_.GiveBack();
    hovered_ = false;
    Repaint();
}

void MySlider2d::OnLeftDown(wxMouseEvent& event) {
    if (!IsEnabled() || event.GetY() < kTextRow) return;
    if (!HasFocus()) SetFocus();
    if (!HasCapture()) CaptureMouse();
    bool shift = event.ShiftDown();
    if (!shift) {
        int x, y;
        ValuesFromPosition(event.GetPosition(), GetClientSize(), xMin_, xMax_, yMin_, yMax_, x, y);
        if (xEnabled_) x_ = x;
        if (yEnabled_) y_ = y;
    }
    borrowedFocus_.Forget();
    Repaint();
    if (!shift) PostSliderEvent();
}

void MySlider2d::OnMotion(wxMouseEvent& event) {
    if (!IsEnabled()) return;
    borrowedFocus_.Take(this);
    if (HasCapture() && event.LeftIsDown()) {
        bool shift = event.ShiftDown();
        if (!g_fineDrag.shiftWasDown && shift) {
            g_fineDrag.anchorX = event.GetX();
            g_fineDrag.anchorY = event.GetY();
            g_fineDrag.anchorValueX = x_;
            g_fineDrag.anchorValueY = y_;
        }
        g_fineDrag.controlDown = event.ControlDown();
        g_fineDrag.shiftWasDown = shift;
        int x, y;
        if (shift) {
            x = FineX(event.GetX(), g_fineDrag.anchorX, g_fineDrag.anchorValueX, xMin_, xMax_);
            y = FineY(event.GetY(), g_fineDrag.anchorY, g_fineDrag.anchorValueY, yMin_, yMax_);
        } else {
            ValuesFromPosition(event.GetPosition(), GetClientSize(), xMin_, xMax_, yMin_, yMax_, x, y);
        }
        // Control keeps the aspect: y follows x (limited to its own range).
        if (g_fineDrag.controlDown) y = kit::ClampInt(x, yMin_, yMax_);
        if (x == x_ && y == y_) return;
        x_ = x;
        y_ = y;
        PinSwitchedOffAxes();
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

void MySlider2d::OnLeftUp(wxMouseEvent& event) {
    if (!IsEnabled() || !HasCapture()) return;
    ReleaseMouse();
    g_fineDrag.shiftWasDown = false;
    hovered_ = GetClientRect().Contains(event.GetPosition()) && event.GetY() >= kTextRow;
    Repaint();
    if (wxWindow* top = wxGetTopLevelParent(this)) top->SetFocus();
}

void MySlider2d::OnCaptureLost(wxMouseCaptureLostEvent&) {
    if (HasCapture()) ReleaseMouse();
    g_fineDrag.shiftWasDown = false;
    g_fineDrag.controlDown = false;
}

void MySlider2d::OnMouseWheel(wxMouseEvent& event) {
    if (!IsEnabled() || event.GetY() < kTextRow || !HasFocus() || HasCapture()) return;
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
    int step = event.GetWheelRotation() < 0 ? 1 : -1;
    wxPoint delta = WheelDelta(step, event.ShiftDown(), event.ControlDown());
    x_ = kit::ClampInt(x_ + delta.x, xMin_, xMax_);
    y_ = kit::ClampInt(y_ + delta.y, yMin_, yMax_);
    PinSwitchedOffAxes();
    Repaint();
    PostSliderEvent();
}

void MySlider2d::OnEraseBackground(wxEraseEvent&) {}

void MySlider2d::OnSize(wxSizeEvent&) { Refresh(); }

void MySlider2d::OnCharHook(wxKeyEvent& event) {
    if (!IsEnabled() || HasCapture()) {
        event.Skip();
        return;
    }
    int oldX = x_, oldY = y_;
    switch (event.GetKeyCode()) {
        case WXK_LEFT: x_ = kit::ClampInt(x_ - 1, xMin_, xMax_); break;
        case WXK_RIGHT: x_ = kit::ClampInt(x_ + 1, xMin_, xMax_); break;
        case WXK_UP: y_ = kit::ClampInt(y_ + 1, yMin_, yMax_); break;
        case WXK_DOWN: y_ = kit::ClampInt(y_ - 1, yMin_, yMax_); break;
        default: event.Skip(); return;
    }
    PinSwitchedOffAxes();
    if (x_ == oldX && y_ == oldY) return;
    Repaint();
    PostSliderEvent();
}
