// MySliderBase: the pointer and keyboard handling the kit's owner-drawn sliders share (MySlider,
// MyRangeSlider, MySlider2d). A slider has an optional text row at its top that takes no presses;
// the pointer over the rest lights the slider up and borrows the keyboard focus until it leaves.
// A press takes the focus for good and captures the mouse, a drag moves the value (half a unit
// per pixel from where Shift went down: the fine drag), the release hands the focus to the
// top-level window. The vertical wheel and the arrow keys step the value. Every user change
// repaints and posts wxEVT_SLIDER with the slider's id to the parent.
//
// Derived sliders say what a press, a drag, a wheel step and an arrow key do to their values;
// the base owns the hover, focus, capture and fine-drag state. GUI thread only.
#pragma once

#include "controls/kit_helpers.h"
#include "controls/mixins.h"

#include <wx/control.h>

class wxDC;

class MySliderBase : public wxControl, public MyNumberBase {
public:
    // False when the control's own flag already equals `enable`; otherwise repaints at once.
    bool Enable(bool enable = true) override;
    bool Disable();

    // The label drawn at the start of the text row; repaints.
    void SetSliderLabel(const wxString& label);

protected:
    // Who takes the keyboard focus when the pointer moves over the slider (it is always borrowed
    // when the pointer enters an enabled slider).
    enum class MotionFocus { OnEnterOnly, WhileEnabled, Always };

    // textRow: the height of the text row (0 for none).
    MySliderBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, const wxString& label,
                 int textRow, MotionFocus motionFocus);

    const wxString& GetSliderLabel() const { return label_; }
    bool IsHovered() const { return hovered_; }
    bool InTextRow(int y) const { return textRow_ > 0 && y < textRow_; }
    void Repaint();
    void PostSliderEvent();

    // The colours of a paint in the current state; the thumb is lit while dragged or hovered.
    struct Colours {
        wxColour label, value, bar, thumb;
    };
    Colours PaintColours() const;
    // Fills the whole client area with the parent's background colour.
    void ClearToParentBackground(wxDC& dc) const;

    // Where the current fine drag started: the pointer and the values then (see CurrentValues).
    const wxPoint& FineAnchorAt() const { return fineAnchorAt_; }
    const wxPoint& FineAnchorValues() const { return fineAnchorValues_; }

    // A value as the text row shows it: the replacement text, or the number when there is none.
    static wxString NumberText(int value, const wxString& replacement);
    // The arrow keys as steps: left (-1, 0), right (1, 0), up (0, 1), down (0, -1); any other
    // key (0, 0).
    static wxPoint ArrowStep(int keyCode);
    // The value at `offset` pixels along an axis of `length` pixels, always within [min, max]
    // (the minimum for an axis without length).
    static int AxisValue(int offset, int length, int min, int max);
    // Where value v lies in [min, max], 0 to 1 (0 for an empty range).
    static float AxisRatio(int value, int min, int max);
    // A fine-drag value limited to [min, max].
    static int LimitFineValue(float value, int min, int max);

    // The press at the event's position without Shift (a press with Shift only starts a drag).
    virtual void PressAt(const wxMouseEvent& event) = 0;
    // The slider's values (x, and y where it has two) as a fine drag anchors them.
    virtual wxPoint CurrentValues() const = 0;
    // A drag to the event's position; true when a value changed.
    virtual bool DragTo(const wxMouseEvent& event, bool fine) = 0;
    // One wheel step (+1 for a rotation towards the user); true when the change is to be shown
    // and posted.
    virtual bool StepByWheel(int step, const wxMouseEvent& event) = 0;
    // An arrow key's step (see ArrowStep); true when the change is to be shown and posted.
    virtual bool StepByKey(const wxPoint& step) = 0;
    // Keys while the slider is disabled or dragged are passed on; a slider may take them.
    virtual void OnCharHook(wxKeyEvent& event);

private:
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);

    wxString label_;
    const int textRow_;
    const MotionFocus motionFocus_;
    bool hovered_ = false;
    kit::BorrowedFocus borrowedFocus_;
    bool shiftWasDown_ = false;
    wxPoint fineAnchorAt_, fineAnchorValues_;

    wxDECLARE_EVENT_TABLE();
};
