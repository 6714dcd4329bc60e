// The colour picker's gradient bar (myColorPickerSlider) and channel row (myColorPickerChannel).
//
// The bar shows the colours its owner gives for every position t in 0..1 along its length (a
// callback asked once per pixel at each paint) with an 11 x 11 thumb at its value; a press, a
// drag or the mouse wheel over the focused bar changes the value and posts wxEVT_SLIDER with the
// bar's id to the parent. SetValue posts nothing and does not repaint.
//
// The row is a one-letter label, a bar and a spin control kept in step; a user change of either
// posts wxEVT_SLIDER with the row's id to the row's parent. SetValue posts nothing.
#pragma once

#include "controls/colour_picker_control.h"
#include "controls/mixins.h"

#include <functional>

#include <wx/control.h>

class MySpinCtrl;
class MyTextCtrl;

class myColorPickerSlider : public myColorPickerControl {
public:
    // Writes the red, green and blue (0..255) of the colour at t.
    using ColourFunction = std::function<void(float t, int* r, int* g, int* b)>;

    myColorPickerSlider(wxWindow* parent, wxWindowID id, int value, int a, int b, ColourFunction colourAt,
                        const wxSize& size, bool horizontal);
    ~myColorPickerSlider() override;

    int GetValue() const { return value_; }
    int GetMin() const { return min_; }
    int GetMax() const { return max_; }
    bool IsHorizontal() const { return horizontal_; }
    // Clamps; no repaint, no event.
    void SetValue(int value);
    void RefreshNow();

    // The value of pointer coordinate p along a bar of that length (0 for an empty bar).
    static int ValueFromPosition(int min, int max, int length, int p);
    // The colour strip of a bar of that size: 3 or 4 pixels across, centred.
    static wxRect StripRect(const wxSize& size, bool horizontal);
    // The top-left corner of the 11 x 11 thumb (an empty range puts it at the start).
    static wxPoint ThumbPosition(const wxSize& size, bool horizontal, int min, int max, int value);

private:
    int ValueAt(const wxMouseEvent& event) const;
    void PressAt(const wxMouseEvent& event) override;
    bool DragTo(const wxMouseEvent& event) override;
    void StepByWheel(bool towardsUser, const wxMouseEvent& event) override;
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    int min_, max_, value_;
    bool horizontal_;
    ColourFunction colourAt_;

    wxDECLARE_EVENT_TABLE();
};

class myColorPickerChannel : public wxControl, public MyTextBase {
public:
    myColorPickerChannel(wxWindow* parent, wxWindowID id, int value, int maximum,
                         myColorPickerSlider::ColourFunction colourAt, const wxString& label, const wxSize& size);
    ~myColorPickerChannel() override;

    // The row's value: the spin control's.
    int GetValue() const;
    // The spin control and the bar take the value (clamped), without events and without
    // repainting the bar.
    void SetValue(int value);
    void RefreshBar();
    void PostSliderEvent();

    myColorPickerSlider* GetBar() const { return bar_; }
    MySpinCtrl* GetSpin() const { return spin_; }
    // The number field of the spin control (for the dialog's Tab chain).
    MyTextCtrl* GetField() const;

private:
    void OnBar(wxCommandEvent& event);
    void OnSpin(wxSpinEvent& event);

    myColorPickerSlider* bar_ = nullptr;
    MySpinCtrl* spin_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
