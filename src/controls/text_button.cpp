/*
 * Draws a button that consists of a centred text label, coloured by enabled and hover state, and
 * reports the width such a label needs.
 */
#include "controls/text_button.h"

#include "controls/kit_helpers.h"
#include "controls/theme.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

wxBEGIN_EVENT_TABLE(MyTextButton, MyButtonBase)
    EVT_PAINT(MyTextButton::OnPaint)
wxEND_EVENT_TABLE()

MyTextButton::MyTextButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                           const wxSize& size, int fontSize)
    : MyButtonBase(parent, id, pos, size), fontSize_(fontSize), label_(label) {
    SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
}

MyTextButton::~MyTextButton() {}

void MyTextButton::SetLabel(const wxString& label) {
    if (&label == &label_) return;
    label_ = label;
}

// Selects the font the same way as OnPaint, so the measured size matches what is drawn. A negative
// fontSize_ keeps the window's own font.
wxSize MyTextButton::GetLabelExtent() const {
    // A scratch bitmap: a second device context on the window is not allowed while it paints.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(GetFont());
    if (fontSize_ >= 0) SetFontSize(dc, fontSize_);
    return dc.GetTextExtent(label_);
}

// The 6 extra pixels leave 3 on each side of the centred label: a 50-pixel label needs 56, but a
// minimum of 80 still gives 80.
int MyTextButton::WidthForLabel(int minimum) const { return std::max(minimum, GetLabelExtent().x + 6); }

void MyTextButton::OnPaint(wxPaintEvent& event) {
    {
        wxPaintDC dc(this);
        // The background is cleared here: on GTK3 the toolkit's erase does not always reach
        // owner-drawn controls.
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
        dc.SetFont(GetFont());
        if (IsEnabled())
            dc.SetTextForeground(kit::IsPointerOver(this) ? GetThemeColor(SPECIAL_COLOR)
                                                          : GetThemeColor(TEXT_ENABLED_COLOR));
        else
            dc.SetTextForeground(GetThemeColor(TEXT_DISABLED_COLOR));
        // The size must be set before the label is measured, or the centring would be off.
        if (fontSize_ >= 0) SetFontSize(dc, fontSize_);
        wxSize text = dc.GetTextExtent(label_);
        wxSize client = GetClientSize();
        // A label wider than the button gets a negative x and is cut equally at both ends.
        dc.DrawText(label_, (client.x - text.x) / 2, (client.y - text.y) / 2);
        DrawBackground(dc);
    }
    // Marks the paint event as handled, after the inner block has destroyed the paint DC.
    event.Skip(false);
}
