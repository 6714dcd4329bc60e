/*
 * Builds a dialog's frame and OK button, then turns the Return key into a press of that button.
 * The constructor needs the frame first, since the button sits on its panel.
 */
#include "dialogs/dialog_base.h"

#include "controls/text_button.h"
#include "controls/theme.h"

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>

MyDialogBase::MyDialogBase(wxWindow* parent, wxWindowID, const wxString& title, wxPoint pos,
                           wxSize size)
    : wxDialog(parent, wxID_ANY, title, pos, size, kDialogStyle, "dialog") {
    DialogFrame frame = BuildDialogFrame(this);
    titleBar = frame.titleBar;
    panel = frame.panel;
    // The cast holds because BuildDialogFrame has just installed a vertical wxBoxSizer on the
    // dialog.
    topSizer = static_cast<wxBoxSizer*>(GetSizer());
    Bind(wxEVT_CHAR_HOOK, &MyDialogBase::OnCharHook, this);
    wxSize client = GetClientSize();
    okButton = new MyTextButton(panel, wxID_OK, _("OK"), wxPoint((client.x - 50) / 2, client.y - 73),
                                wxSize(50, 29));
    // 50 pixels, or wider where the translated label needs it, centred as before.
    const int okWidth = okButton->WidthForLabel(50);
    // For a 300-pixel client area and a 70-pixel button, x becomes (300 - 70) / 2 = 115.
    okButton->SetSize((client.x - okWidth) / 2, client.y - 73, okWidth, 29);
    okButton->SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
}

void MyDialogBase::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_RETURN) {
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(this);
        okButton->GetEventHandler()->ProcessEvent(ok);
    }
    // Skipping lets keys other than Return still reach the focused control.
    event.Skip();
}
