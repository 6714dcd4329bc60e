// MySlider2d: picks a pair of integers (x, y) by dragging a knob over a rectangular area, y
// growing upwards, with a text row above showing the label and "x, y". Each axis can be switched
// off, which pins its value. Shift gives a fine drag, Control ties y to x. User changes post
// wxEVT_SLIDER with the control's id to the parent; setters post nothing.
#pragma once

#include "controls/slider_base.h"

class MySlider2d : public MySliderBase {
public:
    MySlider2d(wxWindow* parent, wxWindowID id, const wxString& label, int x, int a, int b, int y, int c, int d,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~MySlider2d() override;

    // Clamp into the axis range; repaint when the value changed.
    void SetX(int v);
    void SetY(int v);
    // New y range ends in either order; the value is clamped into it, like SetY. Repaints.
    void SetYRange(int value, int min, int max);
    int GetX() const { return x_; }
    int GetY() const { return y_; }
    int GetXMin() const { return xMin_; }
    int GetXMax() const { return xMax_; }
    int GetYMin() const { return yMin_; }
    int GetYMax() const { return yMax_; }
    using MySliderBase::GetSliderLabel;

    void SetXText(const wxString& text);
    void SetYText(const wxString& text);
    wxString ValueText() const;

    // Switch an axis on or off; an axis that is off keeps the value it had when switched off.
    void EnableX(bool on);
    void EnableY(bool on);
    bool IsXEnabled() const { return xEnabled_; }
    bool IsYEnabled() const { return yEnabled_; }

    // Geometry for a client size (w, h). The knob centre for the values; an empty axis range
    // puts the knob at that axis's start (left, bottom).
    static wxPoint KnobPosition(int x, int xMin, int xMax, int y, int yMin, int yMax, const wxSize& client);
    // The values under a pointer position, each inside its range.
    static void ValuesFromPosition(const wxPoint& p, const wxSize& client, int xMin, int xMax, int yMin, int yMax,
                                   int& x, int& y);
    // The fine-drag values: half a unit per pixel from the anchor, upwards increasing y.
    static int FineX(int px, int anchorX, int anchorValue, int min, int max);
    static int FineY(int py, int anchorY, int anchorValue, int min, int max);
    // The wheel's change of (x, y) for a step (+1 for a negative rotation) and the modifiers.
    static wxPoint WheelDelta(int step, bool shift, bool control);

private:
    void PinSwitchedOffAxes();
    void PressAt(const wxMouseEvent& event) override;
    wxPoint CurrentValues() const override { return wxPoint(x_, y_); }
    bool DragTo(const wxMouseEvent& event, bool fine) override;
    bool StepByWheel(int step, const wxMouseEvent& event) override;
    bool StepByKey(const wxPoint& step) override;
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    wxString xText_, yText_;
    int x_, y_;
    int xMin_, xMax_, yMin_, yMax_;
    bool xEnabled_ = true, yEnabled_ = true;
    int savedX_, savedY_;

    wxDECLARE_EVENT_TABLE();
};
