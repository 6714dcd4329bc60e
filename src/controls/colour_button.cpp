#include "controls/colour_button.h"

#include "controls/colour_picker_dialog.h"
#include "controls/theme.h"

#include <wx/clrpicker.h>
#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(MyColorCtrl, MyButtonBase)
    EVT_PAINT(MyColorCtrl::OnPaint)
    EVT_LEFT_UP(MyColorCtrl::OnLeftUp)
wxEND_EVENT_TABLE()

MyColorCtrl::MyColorCtrl(wxWindow* parent, wxWindowID id, const wxColour& colour, const wxPoint& pos,
                         const wxSize& size)
    : MyButtonBase(parent, id, pos, size), colour_(colour) {}

MyColorCtrl::~MyColorCtrl() {}

void MyColorCtrl::SetColour(const wxColour& colour) {
    colour_ = colour;
    Refresh();
    Update();
}

void MyColorCtrl::OnPaint(wxPaintEvent&) {
    // One paint DC for the colour and the base's state frame (GTK allows one per paint event).
    wxPaintDC dc(this);
    if (IsEnabled()) {
        dc.SetBrush(wxBrush(colour_));
        dc.SetPen(wxPen(GetThemeColor(WINDOW_BACKGROUND_COLOR), 1, wxPENSTYLE_SOLID));
    } else {
        dc.SetBrush(wxBrush(GetThemeColor(DISABLED_WIDGET_COLOR)));
        dc.SetPen(wxPen(GetThemeColor(DISABLED_WIDGET_COLOR), 1, wxPENSTYLE_SOLID));
    }
    dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
    DrawBackground(dc);
}

void MyColorCtrl::OnLeftUp(wxMouseEvent& event) {
    // GTK gives the release to the pressed control wherever it happens: only a click on it counts.
    if (!TakeClick(event) || !IsEnabled()) return;
    myColorPickerDialog* dialog = GetColorPickerDialog();
    if (dialog->ShowModalWithColour(colour_) == wxID_OK) {
        colour_ = dialog->GetColour();
        if (GetParent()) {
            wxColourPickerEvent changed(this, GetId(), colour_);
            wxPostEvent(GetParent(), changed);
        }
        PostButtonEvent();
    }
    Refresh();
    Update();
}
