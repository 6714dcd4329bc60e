// The colour picker's hue and saturation wheel: hue runs counter-clockwise round the disc from
// the right (0 and 360), saturation grows from the centre (0) to the rim (100). The control draws
// no disc of its own: its owner paints the picture through a callback (the dialog blits the disc
// built once by BuildWheelBitmap), then the control draws its thumb over it.
//
// A press or drag, or the mouse wheel over the focused control, changes hue and saturation and
// posts wxEVT_SLIDER with the control's id to the parent; SetHueSaturation posts nothing.
#pragma once

#include "controls/colour_picker_control.h"

#include <functional>

#include <wx/bitmap.h>

class myColorPickerCircleCtrl : public myColorPickerControl {
public:
    using DrawFunction = std::function<void(wxDC&)>;
    static constexpr int kWindowId = 12;

    myColorPickerCircleCtrl(wxWindow* parent, int hue, int saturation, DrawFunction draw, const wxSize& size);
    ~myColorPickerCircleCtrl() override;

    int GetHue() const { return hue_; }
    int GetSaturation() const { return saturation_; }
    // Clamps hue into 0..360 and saturation into 0..100; repaints at once when either changed.
    void SetHueSaturation(int hue, int saturation);

    // The hue and saturation of the point (x, y) of a control of that size: the centre gives
    // hue 180 and saturation 0, the rim and beyond saturation 100.
    static void PointToHueSaturation(const wxSize& size, int x, int y, int* hue, int* saturation);
    // The 11 x 11 thumb of that hue and saturation (its centre 5 pixels inside the rim at 100).
    static wxRect ThumbRect(const wxSize& size, int hue, int saturation);

private:
    void PressAt(const wxMouseEvent& event) override;
    bool DragTo(const wxMouseEvent& event) override;
    // Control or Shift turn the hue, else the saturation changes.
    void StepByWheel(bool towardsUser, const wxMouseEvent& event) override;
    void OnPaint(wxPaintEvent& event);

    int hue_ = 0;
    int saturation_ = 0;
    const int min_ = 0;
    const int max_ = 100;
    DrawFunction draw_;

    wxDECLARE_EVENT_TABLE();
};

// The disc for a wheel of that size, n x n with n the smaller side: HSV colours at value 100 on
// WINDOW_BACKGROUND_COLOR of the current theme, the last 3 % of the radius blended into it.
wxImage BuildWheelImage(const wxSize& size);
// The same as a new bitmap owned by the caller.
wxBitmap* BuildWheelBitmap(const wxSize& size);
