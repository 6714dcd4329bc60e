// MyHoverPanel: the base of the kit's owner-drawn choice controls (MyCheckBox, MyRadioButton). It
// knows whether the pointer is over it (entering and leaving repaint it, erasing, and pass the
// event on), posts the controls' wxEVT_CHECKBOX to the parent and stops erasing its background
// from the first paint on (the paint covers it). GUI thread only.
#pragma once

#include <wx/panel.h>

class MyHoverPanel : public wxPanel {
protected:
    MyHoverPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    bool IsHovered() const { return hovered_; }
    // Posts wxEVT_CHECKBOX with that id to the parent, when there is one.
    void PostCheckEvent(int id);
    // True at the first paint only; from then on the background is not erased.
    bool TakeFirstPaint();

private:
    void OnEnterOrLeave(wxMouseEvent& event);

    bool hovered_ = false;
    bool firstPaint_ = true;

    wxDECLARE_EVENT_TABLE();
};
