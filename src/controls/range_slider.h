// MyRangeSlider: a horizontal slider with two thumbs that select [low, high] inside [min, max],
// in the look of MySlider (a text row with the label and "low - high", a one-pixel bar, 9 x 7
// thumbs). User changes post wxEVT_SLIDER with the control's id to the parent; setters post
// nothing. Low never passes high.
#pragma once

#include "controls/kit_helpers.h"

#include "controls/mixins.h"

#include <wx/control.h>

class MyRangeSlider : public wxControl, public MyNumberBase {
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
    const wxString& GetSliderLabel() const { return label_; }
    bool IsHovered() const { return hovered_; }

    void SetSliderLabel(const wxString& label);
    void SetLowText(const wxString& text);
    void SetHighText(const wxString& text);
    // The value text as painted: "low - high" with the replacement texts where set.
    wxString ValueText() const;

    bool Enable(bool enable = true) override;
    bool Disable();

    // Geometry for a client width w.
    // A thumb's x for a value; an empty range (min == max) puts both thumbs at the track's start.
    static int ThumbX(int value, int min, int max, int width);
    // The value under pointer x, always inside [min, max].
    static int ValueFromPosition(int x, int min, int max, int width);
    // The thumb that a press at value v moves: low at or below low, high at or above high, and
    // between them the nearer one (high on a tie).
    static Thumb ThumbForPress(int v, int low, int high);

private:
    void PostSliderEvent();
    void Repaint();
    void OnPaint(wxPaintEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnCharHook(wxKeyEvent& event);

    wxString label_;
    wxString lowText_, highText_;
    int low_, high_;
    int min_, max_;
    Thumb activeThumb_ = Thumb::None;
    bool hovered_ = false;
    kit::BorrowedFocus borrowedFocus_;

    wxDECLARE_EVENT_TABLE();
};
