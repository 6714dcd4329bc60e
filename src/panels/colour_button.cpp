#include "panels/colour_button.h"

#include <wx/colordlg.h>
#include <wx/dcclient.h>

#include "controls/theme.h"

namespace {
LayerColourButton::Chooser& TheChooser() {
    static LayerColourButton::Chooser chooser;
    return chooser;
}
}  // namespace

LayerColourButton::LayerColourButton(wxWindow* parent, wxWindowID id, const wxColour& colour, const wxPoint& pos,
                                     const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE, "colourButton"), colour_(colour) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &LayerColourButton::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &LayerColourButton::OnLeftDown, this);
}

LayerColourButton::~LayerColourButton() = default;

void LayerColourButton::SetChooser(Chooser chooser) { TheChooser() = std::move(chooser); }

void LayerColourButton::SetColour(const wxColour& colour) {
    colour_ = colour;
    Refresh(false);
}

void LayerColourButton::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetPen(wxPen(GetThemeColor(DARK_BACKGROUND_COLOR)));
    dc.SetBrush(wxBrush(colour_));
    dc.DrawRectangle(0, 0, size.x, size.y);
}

void LayerColourButton::OnLeftDown(wxMouseEvent&) {
    wxColour chosen = colour_;
    bool ok;
    if (TheChooser()) {
        ok = TheChooser()(chosen);
    } else {
        wxColourData data;
        data.SetColour(colour_);
        wxColourDialog dialog(wxGetTopLevelParent(this), &data);
        ok = dialog.ShowModal() == wxID_OK;
        if (ok) chosen = dialog.GetColourData().GetColour();
    }
    if (!ok) return;
    colour_ = wxColour(chosen.Red(), chosen.Green(), chosen.Blue(), 255);
    Refresh(false);
    wxColourPickerEvent event(this, GetId(), colour_);
    GetParent()->GetEventHandler()->ProcessEvent(event);
}
