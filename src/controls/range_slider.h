// MyRangeSlider: a horizontal slider with two thumbs that select [low, high] inside [min, max],
// in the look of MySlider (a text row with the label and "low - high", a one-pixel bar, 9 x 7
// thumbs). User changes post wxEVT_SLIDER with the control's id to the parent; setters post
// nothing. Low never passes high.
#pragma once

#include "controls/slider_base.h"

class MyRangeSlider : public MySliderBase {
public:
    enum class Thumb { None, Low, High };

    MyRangeSlider(wxWindow* parent, wxWindowID id, const wxString& label, int a, int b, int c, int d,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~MyRangeSlider() override;

    // Clamped into [min, high] (SetLow) or [low, max] (SetHigh); repaint when changed.
    void SetLow(int v);
    void SetHigh(int v);
    int GetLow() const { return low_; }
    int GetHigh() const { return high_; }
    int GetMin() const { return min_; }
    int GetMax() const { return max_; }
    Thumb GetActiveThumb() const { return activeThumb_; }
    using MySliderBase::GetSliderLabel;
    using MySliderBase::IsHovered;

    void SetLowText(const wxString& text);
    void SetHighText(const wxString& text);
    // The value text as painted: "low - high" with the replacement texts where set.
    wxString ValueText() const;

    // Geometry for a client width w.
    // A thumb's x for a value; an empty range (min == max) puts both thumbs at the track's start.
    static int ThumbX(int value, int min, int max, int width);
    // The value under pointer x, always inside [min, max].
    static int ValueFromPosition(int x, int min, int max, int width);
    // The thumb that a press at value v moves: low at or below low, high at or above high, and
    // between them the nearer one (high on a tie).
    static Thumb ThumbForPress(int v, int low, int high);

private:
    void PressAt(const wxMouseEvent& event) override;
    // The anchor of a fine drag is the value of the thumb being dragged.
    wxPoint CurrentValues() const override;
    bool DragTo(const wxMouseEvent& event, bool fine) override;
    bool StepByWheel(int step, const wxMouseEvent& event) override;
    // Left and right move the low thumb, up and down the high one.
    bool StepByKey(const wxPoint& step) override;
    void OnPaint(wxPaintEvent& event);

    wxString lowText_, highText_;
    int low_, high_;
    int min_, max_;
    Thumb activeThumb_ = Thumb::None;

    wxDECLARE_EVENT_TABLE();
};
