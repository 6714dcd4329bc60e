// The program's owner-drawn horizontal slider for an integer value: a thin bar with a small
// rounded thumb and an optional text row (label and value) above it. User changes post
// wxEVT_SLIDER with the slider's id to the parent; setters post nothing.
#pragma once

#include "controls/slider_base.h"

class wxDC;

class MySlider : public MySliderBase {
public:
    // textAlignment: 0 centred, 1 right-aligned, 2 centred over the thumb (kept inside the slider),
    // other values no value text.
    MySlider(wxWindow* parent, wxWindowID id, const wxString& label, int value, int a, int b,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, int textAlignment = 1,
             bool showText = true);
    ~MySlider() override;

    void SetValue(int value);
    // Stores the value and asks for a repaint without painting at once: the window's next paint
    // shows it together with whatever else changed before it (SetValue paints at once).
    void SetValueForNextPaint(int value);
    int GetValue() const { return value_; }
    int GetMin() const { return min_; }
    int GetMax() const { return max_; }
    // New range ends in either order; the value is clamped into it. Repaints, posts nothing.
    void SetRange(int a, int b);
    void SetMax(int max) { SetRange(min_ <= max ? min_ : max, max); }
    void SetMin(int min) { SetRange(min, max_ >= min ? max_ : min); }

    void SetValueText(const wxString& text);

    // Geometry, in client pixels for a client width w.
    // The thumb's centre for the value (9 at the minimum; also for an empty range).
    static int ThumbX(int value, int min, int max, int width);
    // The value under pointer x, always within [min, max].
    static int ValueFromPosition(int x, int min, int max, int width);
    // Where the value text of width tw starts.
    static int ValueTextX(int alignment, int width, int textWidth, int thumbX);
    // The fine-drag value: half a unit per pixel from the anchor, limited to [min, max].
    static int FineDragValue(int x, int anchorX, int anchorValue, int min, int max);

    using MySliderBase::IsHovered;

    // Where the label and the value text are drawn now, in client pixels (empty rectangles
    // when the slider shows no texts).
    wxRect GetLabelRect() const;
    wxRect GetValueTextRect() const;

private:
    wxString ShownValueText() const;
    wxRect LabelRectIn(wxDC& dc) const;
    wxRect ValueTextRectIn(wxDC& dc) const;

    void PressAt(const wxMouseEvent& event) override;
    wxPoint CurrentValues() const override { return wxPoint(value_, 0); }
    bool DragTo(const wxMouseEvent& event, bool fine) override;
    bool StepByWheel(int step, const wxMouseEvent& event) override;
    bool StepByKey(const wxPoint& step) override;
    // Arrow keys step the value even while it is dragged; a disabled slider swallows keys.
    void OnCharHook(wxKeyEvent& event) override;
    void OnPaint(wxPaintEvent& event);

    int value_;
    int min_, max_;
    wxString valueText_;
    int textAlignment_;
    bool showText_;
    bool bindEraseOnPaint_ = true;

    wxDECLARE_EVENT_TABLE();
};
