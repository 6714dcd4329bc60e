// The kit's colour button: a MyButtonBase painted as a rectangle of its colour. A click opens
// the shared colour picker dialog on that colour; when the user confirms with Ok the button takes
// the colour chosen and queues, on its parent, a wxEVT_COLOURPICKER_CHANGED event carrying it
// and then its wxEVT_BUTTON. Cancel or the close box leave the colour and post nothing.
#pragma once

#include "controls/button_base.h"

class MyColorCtrl : public MyButtonBase {
public:
    MyColorCtrl(wxWindow* parent, wxWindowID id, const wxColour& colour, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);
    ~MyColorCtrl() override;

    wxColour GetColour() const { return colour_; }
    // Sets the colour shown (no event) and repaints at once.
    void SetColour(const wxColour& colour);

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    wxColour colour_;

    wxDECLARE_EVENT_TABLE();
};
