/*
 * Builds the rows that dialogs share and computes widths that keep translated texts from being cut
 * or overlapping. The row functions create their windows on the panel, put them in a sizer row and
 * append that to the caller's column, so the order of calls is the order on screen. The Tab cycle
 * is bound separately, once its fields exist.
 */
#include "dialogs/dialog_rows.h"

#include "controls/kit_helpers.h"
#include "controls/spin_ctrl.h"
#include "controls/text_button.h"
#include "controls/text_ctrl.h"
#include "controls/theme.h"

#include <algorithm>

#include <wx/event.h>
#include <wx/dcscreen.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxFont DialogSmallFont() { return wxFont(7, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL); }

MySpinCtrl* AddNumberRow(wxWindow* panel, wxSizer* column, const wxString& text, wxWindowID id, int value, int min,
                         int max, wxStaticText** label) {
    auto* caption = new wxStaticText(panel, wxID_ANY, text);
    caption->SetFont(DialogSmallFont());
    // Reversed bounds are put in order: a min of 100 and a max of 40 give the range 40 to 100.
    auto* field = new MySpinCtrl(panel, id, value, std::min(min, max), std::max(min, max), wxSize(60, 14), 8);
    field->SetFont(DialogSmallFont());
    field->SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(caption, 0, wxALIGN_CENTER_VERTICAL);
    row->AddSpacer(6);
    row->Add(field, 0, wxALIGN_CENTER_VERTICAL);
    row->AddSpacer(50);
    // Right alignment lines up the number fields of successive rows, however long their labels
    // are.
    column->Add(row, 0, wxALL | wxALIGN_RIGHT, 2);
    if (label) *label = caption;
    return field;
}

int SliderWidthForTexts(const wxString& label, const wxString& widestValue, int alignment, int minimum) {
    // A screen DC allows measuring before the slider exists, so the result can be passed to its
    // constructor.
    wxScreenDC dc;
    dc.SetFont(kit::KitFont(8));
    const int lw = dc.GetTextExtent(label).x, vw = dc.GetTextExtent(widestValue).x;
    // The label starts 9 pixels in; a right-aligned value ends 10 pixels before the end.
    const int needed = alignment == 0 ? 2 * (9 + lw + 6) + vw : 9 + lw + 6 + vw + 10;
    return std::max(minimum, needed);
}

int ButtonWidthForText(wxWindow* button, const wxString& label, int minimum) {
    // The text is measured in the button's current font, so set the font first. A 60-pixel label
    // gives 72; a 30-pixel one gives 42 and falls back to a minimum of 50.
    return std::max(minimum, button->GetTextExtent(label).x + 12);
}

OkCancelRow AddOkCancelRow(wxWindow* panel, wxSizer* column, wxWindowID okId, wxWindowID cancelId) {
    OkCancelRow row;
    row.ok = new MyTextButton(panel, okId, _("OK"), wxDefaultPosition, wxSize(50, 29));
    row.cancel = new MyTextButton(panel, cancelId, _("Cancel"), wxDefaultPosition, wxSize(50, 29));
    // Both buttons get the width of the wider label (at least 50 pixels).
    const int width = std::max(ButtonWidthForText(row.ok, row.ok->GetLabel(), 50),
                               ButtonWidthForText(row.cancel, row.cancel->GetLabel(), 50));
    row.ok->SetMinSize(wxSize(width, 29));
    row.ok->SetSize(wxSize(width, 29));
    row.cancel->SetMinSize(wxSize(width, 29));
    row.cancel->SetSize(wxSize(width, 29));
    row.ok->SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    row.cancel->SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(row.ok, 0);
    buttons->AddSpacer(30);
    buttons->Add(row.cancel, 0);
    column->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 20);
    column->AddSpacer(20);
    return row;
}

void BindTabCycle(wxWindow* dialog, const std::vector<MySpinCtrl*>& fields) {
    const size_t n = fields.size();
    if (n < 2) return;
    for (size_t i = 0; i < n; ++i) {
        fields[i]->GetTextCtrl()->SetNext(fields[(i + 1) % n]->GetTextCtrl());
        // Adding n before subtracting keeps the unsigned index from wrapping below zero: with
        // three fields, field 0 gets (0 + 3 - 1) % 3 = 2 as its previous one.
        fields[i]->GetTextCtrl()->SetPrevious(fields[(i + n - 1) % n]->GetTextCtrl());
    }
    // The handler keeps its own copy of the list, but the fields themselves must live as long as
    // the dialog can receive keys.
    dialog->Bind(wxEVT_CHAR_HOOK, [fields](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_TAB) {
            event.Skip();
            return;
        }
        const wxWindow* focus = wxWindow::FindFocus();
        const size_t n = fields.size();
        for (size_t i = 0; i < n; ++i) {
            // The focus is normally on the text part inside a field, so the search climbs the
            // parents until it meets the field itself.
            for (const wxWindow* p = focus; p; p = p->GetParent()) {
                if (p != fields[i]) continue;
                const size_t next = event.ShiftDown() ? (i + n - 1) % n : (i + 1) % n;
                fields[next]->GetTextCtrl()->SetFocus();
                fields[next]->GetTextCtrl()->SelectAll();
                // Returning without Skip consumes the key; otherwise the toolkit would move the
                // focus a second time.
                return;
            }
        }
        // The focus is outside these fields, so Tab is left to other handlers and the normal
        // navigation.
        event.Skip();
    });
}
