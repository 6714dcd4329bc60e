// The colour picker's swatch: a panel that shows its own background colour as a rectangle with
// slightly rounded corners on its parent's background. It has no mouse handling of its own.
#pragma once

#include <wx/panel.h>

class myColorPickerRoundedPanel : public wxPanel {
public:
    myColorPickerRoundedPanel(wxWindow* parent, const wxSize& size);
    ~myColorPickerRoundedPanel() override;

    // The colour shown, repainted at once.
    void ShowColour(const wxColour& colour);

private:
    void OnPaint(wxPaintEvent& event);
};
