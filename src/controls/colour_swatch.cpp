/*
 * The window's own background colour is the only store for the swatch's colour: ShowColour sets it
 * and OnPaint reads it back, so there is no second copy to keep in step.
 */
#include "controls/colour_swatch.h"

#include <wx/dcclient.h>

myColorPickerRoundedPanel::myColorPickerRoundedPanel(wxWindow* parent, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, "panel") {
    // Leaves all drawing to OnPaint; a system erase could otherwise show the swatch's colour in
    // the corners.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &myColorPickerRoundedPanel::OnPaint, this);
}

myColorPickerRoundedPanel::~myColorPickerRoundedPanel() {}

void myColorPickerRoundedPanel::ShowColour(const wxColour& colour) {
    SetBackgroundColour(colour);
    Refresh();
    Update();
}

void myColorPickerRoundedPanel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    wxColour around = GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
    dc.SetBackground(wxBrush(around));
    dc.Clear();
    const wxColour colour = GetBackgroundColour();
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(colour));
    dc.DrawRoundedRectangle(wxPoint(0, 0), GetClientSize(), 2.0);
}
