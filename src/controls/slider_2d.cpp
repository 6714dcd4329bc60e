/*
 * Converts between a pair of integers and a knob position in a rectangle, and paints the result.
 * MySliderBase drives the press, drag, wheel and key overrides, which update x_ and y_ and leave
 * repainting and posting to the base. Input code may compute both axes freely, since
 * PinSwitchedOffAxes then restores an axis that is off from its saved value. The pixel margins are
 * shared by KnobPosition, ValuesFromPosition and OnPaint and must change together.
 */
#include "controls/slider_2d.h"

#include "controls/kit_helpers.h"
#include "controls/theme.h"

#include <wx/dcbuffer.h>
#include <wx/intl.h>

#include <algorithm>

namespace {
// The base ignores presses above this height. The literal 15 in the geometry and paint code is the
// same row, so change them together.
constexpr int kTextRow = 15;
}  // namespace

wxBEGIN_EVENT_TABLE(MySlider2d, MySliderBase)
    EVT_PAINT(MySlider2d::OnPaint)
    EVT_ERASE_BACKGROUND(MySlider2d::OnEraseBackground)
wxEND_EVENT_TABLE()

MySlider2d::MySlider2d(wxWindow* parent, wxWindowID id, const wxString& label, int x, int a, int b, int y, int c,
                       int d, const wxPoint& pos, const wxSize& size)
    : MySliderBase(parent, id, pos, size, label.BeforeFirst('_'), kTextRow, MotionFocus::WhileEnabled),
      xMin_(std::min(a, b)),
      xMax_(std::max(a, b)),
      yMin_(std::min(c, d)),
      yMax_(std::max(c, d)) {
    x_ = kit::ClampInt(x, xMin_, xMax_);
    y_ = kit::ClampInt(y, yMin_, yMax_);
    savedX_ = x_;
    savedY_ = y_;
    SetToolTip(_("Press Shift key for accuracy, Control key to keep aspect ratio"));
}

MySlider2d::~MySlider2d() {}

// The area is inset by 10 pixels left, right and below and 15 above, hence 20 and 25. For a 120 by
// 125 client and ranges 0 to 100, the values (25, 25) give the knob (35, 90).
wxPoint MySlider2d::KnobPosition(int x, int xMin, int xMax, int y, int yMin, int yMax, const wxSize& client) {
    int px = static_cast<int>(static_cast<float>(client.x - 20) * AxisRatio(x, xMin, xMax) + 10.0f);
    int py = static_cast<int>(static_cast<float>(client.y - 25) * (1.0f - AxisRatio(y, yMin, yMax)) + 15.0f);
    return wxPoint(px, py);
}

// The reverse mapping: in a 120 by 125 client with ranges 0 to 100, the point (35, 90) gives x =
// 25 and y = 100 - 75 = 25.
void MySlider2d::ValuesFromPosition(const wxPoint& p, const wxSize& client, int xMin, int xMax, int yMin, int yMax,
                                    int& x, int& y) {
    int tx = client.x - 20, ty = client.y - 25;
    x = AxisValue(p.x - 10, tx, xMin, xMax);
    // Without the height check, the clamp would get an upper bound below its lower one.
    y = ty <= 0 ? yMin : AxisValue(ty - kit::ClampInt(p.y - 15, 0, ty), ty, yMin, yMax);
}

int MySlider2d::FineX(int px, int anchorX, int anchorValue, int min, int max) {
    return LimitFineValue(static_cast<float>(px - anchorX) * 0.5f + static_cast<float>(anchorValue), min, max);
}

// Pixels grow downwards, so the distance is subtracted: anchor value 50 at pixel 80 and a pointer
// at 70 give 55.
int MySlider2d::FineY(int py, int anchorY, int anchorValue, int min, int max) {
    return LimitFineValue(static_cast<float>(anchorValue) - static_cast<float>(py - anchorY) * 0.5f, min, max);
}

// Both modifiers are tested first, or the Shift case would catch them. Rolling towards the user
// (step 1) raises x alone, and with Control lowers y alone.
wxPoint MySlider2d::WheelDelta(int step, bool shift, bool control) {
    if (shift && control) return wxPoint(-step, -step);
    if (shift) return wxPoint(step, -step);
    if (control) return wxPoint(0, -step);
    return wxPoint(step, 0);
}

// Runs after input has written the values and again before each paint, so a value given to SetX
// while x is off is put back when the slider paints.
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

void MySlider2d::SetXText(const wxString& text) {
    xText_ = text;
    Repaint();
}

void MySlider2d::SetYText(const wxString& text) {
    yText_ = text;
    Repaint();
}

wxString MySlider2d::ValueText() const {
    return NumberText(x_, xText_) + ", " + NumberText(y_, yText_);
}

// The whole control is disabled only when both axes are off. Repaint is called here because the
// axis colours change even if the control's enabled state does not.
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

void MySlider2d::OnPaint(wxPaintEvent&) {
    PinSwitchedOffAxes();
    wxAutoBufferedPaintDC dc(this);
    wxSize client = GetClientSize();
    int w = client.x, h = client.y;
    const Colours colours = PaintColours();
    const wxColour& knobColour = colours.thumb;
    const wxColour& disabled = GetThemeColor(DISABLED_WIDGET_COLOR);
    wxColour areaColour = colours.bar;
    if (!IsEnabled()) {
        // The area gets a grey taken from the red channel, 100 becoming 80, so that it differs
        // from the lines and knob drawn in the disabled colour.
        unsigned char grey = static_cast<unsigned char>((disabled.Red() - 20) & 0xff);
        areaColour = wxColour(grey, grey, grey);
    }
    ClearToParentBackground(dc);
    if (w <= 0 || h <= 0) return;
    dc.SetFont(kit::KitFont(8));
    dc.SetTextForeground(colours.label);
    dc.DrawText(GetSliderLabel(), 10, 0);
    wxString text = ValueText();
    dc.SetTextForeground(colours.value);
    dc.DrawText(text, w - 12 - dc.GetTextExtent(text).x, 0);

    dc.SetPen(wxPen(areaColour, 1));
    dc.SetBrush(wxBrush(areaColour));
    if (w > 20 && h > 25) dc.DrawRoundedRectangle(10, 15, w - 20, h - 25, 1);
    wxPoint knob = KnobPosition(x_, xMin_, xMax_, y_, yMin_, yMax_, client);
    // The vertical line is the path of y and takes its colour from that axis; the horizontal one
    // follows x. The knob turns grey only when both are off.
    dc.SetPen(wxPen(yEnabled_ ? knobColour : disabled, 1));
    dc.DrawLine(knob.x, 15, knob.x, h - 10);
    dc.SetPen(wxPen(xEnabled_ ? knobColour : disabled, 1));
    dc.DrawLine(10, knob.y, w - 10, knob.y);
    wxColour knobFill = (xEnabled_ || yEnabled_) ? knobColour : disabled;
    dc.SetPen(wxPen(knobFill, 1));
    dc.SetBrush(wxBrush(knobFill));
    dc.DrawRoundedRectangle(knob.x - 4, knob.y - 3, 9, 7, 2);
}

void MySlider2d::PressAt(const wxMouseEvent& event) {
    int x, y;
    ValuesFromPosition(event.GetPosition(), GetClientSize(), xMin_, xMax_, yMin_, yMax_, x, y);
    if (xEnabled_) x_ = x;
    if (yEnabled_) y_ = y;
}

// With Control the number itself is carried over, not its share of the range: x = 70 with a y
// range of 0 to 50 gives y = 50.
bool MySlider2d::DragTo(const wxMouseEvent& event, bool fine) {
    int x, y;
    if (fine) {
        // The base stores the anchor before it calls DragTo with fine set.
        x = FineX(event.GetX(), FineAnchorAt().x, FineAnchorValues().x, xMin_, xMax_);
        y = FineY(event.GetY(), FineAnchorAt().y, FineAnchorValues().y, yMin_, yMax_);
    } else {
        ValuesFromPosition(event.GetPosition(), GetClientSize(), xMin_, xMax_, yMin_, yMax_, x, y);
    }
    // Control keeps the aspect: y follows x (limited to its own range).
    if (event.ControlDown()) y = kit::ClampInt(x, yMin_, yMax_);
    if (x == x_ && y == y_) return false;
    x_ = x;
    y_ = y;
    PinSwitchedOffAxes();
    return true;
}

bool MySlider2d::StepByWheel(int step, const wxMouseEvent& event) {
    wxPoint delta = WheelDelta(step, event.ShiftDown(), event.ControlDown());
    x_ = kit::ClampInt(x_ + delta.x, xMin_, xMax_);
    y_ = kit::ClampInt(y_ + delta.y, yMin_, yMax_);
    PinSwitchedOffAxes();
    return true;
}

// Compares after pinning, so a key for a switched-off axis or one at its end reports no change and
// nothing is posted.
bool MySlider2d::StepByKey(const wxPoint& step) {
    const int oldX = x_, oldY = y_;
    if (step.x != 0) x_ = kit::ClampInt(x_ + step.x, xMin_, xMax_);
    if (step.y != 0) y_ = kit::ClampInt(y_ + step.y, yMin_, yMax_);
    PinSwitchedOffAxes();
    return x_ != oldX || y_ != oldY;
}

// Nothing to erase, since OnPaint fills the whole client area itself.
void MySlider2d::OnEraseBackground(wxEraseEvent&) {}
