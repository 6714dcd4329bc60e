// A small owner-drawn colour swatch: a click asks for a colour (the toolkit's colour dialog unless
// a chooser is set) and posts wxEVT_COLOURPICKER_CHANGED with the window's id to its parent.
#pragma once

#include <functional>

#include <wx/clrpicker.h>
#include <wx/window.h>

class LayerColourButton : public wxWindow {
public:
    // Asks for a colour starting from the given one; false when the user cancelled.
    using Chooser = std::function<bool(wxColour& colour)>;

    LayerColourButton(wxWindow* parent, wxWindowID id, const wxColour& colour, const wxPoint& pos, const wxSize& size);
    ~LayerColourButton() override;
    void SetColour(const wxColour& colour);
    const wxColour& GetColour() const { return colour_; }
    static void SetChooser(Chooser chooser);

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    wxColour colour_;
};
