/*
 * Draws a one-line label, which OnPaint shortens with the paint context's own text measurements to
 * the width given to the constructor.
 */
#include "controls/static_text.h"

#include "controls/kit_helpers.h"
#include "controls/theme.h"

#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(MyStaticText, wxPanel)
    EVT_ERASE_BACKGROUND(MyStaticText::OnEraseBackground)
    EVT_PAINT(MyStaticText::OnPaint)
wxEND_EVENT_TABLE()

MyStaticText::MyStaticText(wxWindow* parent, const wxString& text, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, wxID_ANY, pos, size, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      text_(text),
      maxWidth_(size.x) {}

MyStaticText::~MyStaticText() {}

void MyStaticText::SetText(const wxString& text) {
    text_ = text;
    Refresh(true);
}

// Measuring is left to the caller, so no device context is needed here. With 10 pixels per
// character and a width of 60, "Temperature" is cut to "Temper", then three characters make way
// for the dots: "Tem...". Fewer than three remaining characters are all kept.
wxString MyStaticText::Shorten(const wxString& text, int maxWidth,
                               const std::function<int(const wxString&)>& measure) {
    wxString copy = text;
    bool dropped = false;
    // Ends at the latest when the copy is empty (also for a negative width).
    while (!copy.empty() && measure(copy) > maxWidth) {
        copy.RemoveLast();
        dropped = true;
    }
    if (!dropped) return copy;
    if (copy.length() >= 3) copy.RemoveLast(3);
    return copy + "...";
}

// Skipping lets the default erase run, which OnPaint relies on to remove the previous text.
void MyStaticText::OnEraseBackground(wxEraseEvent& event) { event.Skip(); }

void MyStaticText::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetFont(kit::KitFont(8));
    wxString shown = Shorten(text_, maxWidth_, [&](const wxString& s) { return dc.GetTextExtent(s).x; });
    dc.SetTextForeground(IsEnabled() ? GetThemeColor(TEXT_ENABLED_COLOR) : GetThemeColor(TEXT_DISABLED_COLOR));
    dc.DrawText(shown, 0, 0);
}
