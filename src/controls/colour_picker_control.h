// myColorPickerControl: the pointer handling the colour picker's gradient bar and its hue and
// saturation wheel share. The pointer over the control takes the keyboard focus and hands it
// back when it leaves (unless a press kept it); a press captures the mouse and, like a drag with
// the button down, sets the value at the pointer; the wheel over the focused control steps it.
// Every user change posts wxEVT_SLIDER with the control's id to the parent. GUI thread only.
#pragma once

#include "controls/mixins.h"

#include <wx/control.h>
#include <wx/weakref.h>

class myColorPickerControl : public wxControl, public MyNumberBase {
public:
    // Releases the mouse if the control still holds it.
    ~myColorPickerControl() override;

    void PostSliderEvent();

protected:
    myColorPickerControl(wxWindow* parent, wxWindowID id, const wxSize& size);

    // Sets the value at the pointer of a press and repaints.
    virtual void PressAt(const wxMouseEvent& event) = 0;
    // Sets the value at the pointer of a drag; true when it changed (the control repaints then).
    virtual bool DragTo(const wxMouseEvent& event) = 0;
    // One step of the vertical wheel, turned towards the user or away (the control repaints then).
    virtual void StepByWheel(bool towardsUser, const wxMouseEvent& event) = 0;

private:
    void OnEnterOrLeave(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    wxWeakRef<wxWindow> previousFocus_;

    wxDECLARE_EVENT_TABLE();
};
