/*
 * Lists the languages of the language table as radio rows and saves the picked one. A row's number
 * is the index that the table's functions take, so selections pass between the two without
 * conversion. The language found at construction stays in initialLanguage, which decides both
 * whether OK is enabled and whether a change is reported. OK writes the file before it ends the
 * modal loop, so the caller can ask LanguageChanged() as soon as ShowModal returns.
 */
#include "dialogs/language_dialog.h"

#include "controls/message_box.h"
#include "controls/radio_button.h"
#include "controls/text_button.h"
#include "controls/theme.h"
#include "dialogs/dialog_rows.h"
#include "dialogs/language_table.h"

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(LanguageDialog, wxDialog)
    EVT_BUTTON(wxID_OK, LanguageDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, LanguageDialog::OnCancel)
    EVT_CHECKBOX(LanguageDialog::kChoiceId, LanguageDialog::OnChoice)
wxEND_EVENT_TABLE()

LanguageDialog::LanguageDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                               const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, title, pos, size, kDialogStyle, "dialog") {
    frame_ = BuildDialogFrame(this);
    wxPanel* panel = frame_.panel;

    languageFilePath = LanguageFilePath();
    // A missing file or an unknown code yields -1 below and leaves English (1) preselected.
    initialLanguage = kDefaultLanguageIndex;
    int found = ReadLanguageFile(languageFilePath);
    if (found >= 0) initialLanguage = found;

    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    row1->Add(new wxStaticText(panel, wxID_ANY, _("Select the language of the application")), 0, wxALL, 5);
    column->Add(row1, 0, wxALL, 2);

    wxString names[kLanguageCount];
    for (int i = 0; i < kLanguageCount; ++i) names[i] = LanguageDisplayName(i);
    languageChoice = new MyRadioButton(panel, kChoiceId, kLanguageCount, names);
    languageChoice->SetSelection(initialLanguage);
    languageChoice->Enable(true);
    // The choice paints its rows itself; the sizer reserves the room they take.
    languageChoice->SetMinSize(languageChoice->GetBestLayoutSize());
    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    row2->Add(languageChoice, 0, wxALL, 10);
    column->Add(row2, 0, wxALL, 2);

    auto* row3 = new wxBoxSizer(wxHORIZONTAL);
    row3->Add(new wxStaticText(panel, wxID_ANY,
                               _("If you click OK, Veilpix will restart to change the language")),
              0, wxALL, 10);
    column->Add(row3, 0, wxALL, 2);

    const OkCancelRow buttons = AddOkCancelRow(panel, column, wxID_OK, wxID_CANCEL);
    okButton = buttons.ok;
    cancelButton = buttons.cancel;

    // The initial row is still selected, so there is nothing to change yet; OnChoice enables the
    // button.
    okButton->Enable(false);
    FitDialogFrame(this, frame_, column);
}

int LanguageDialog::GetSelection() const { return languageChoice->GetSelection(); }

void LanguageDialog::OnChoice(wxCommandEvent&) {
    // Going back to the initial row disables OK again: with 1 preselected, picking 3 enables it
    // and picking 1 disables it.
    okButton->Enable(languageChoice->GetSelection() != initialLanguage);
    okButton->Refresh();
}

void LanguageDialog::OnOK(wxCommandEvent&) {
    int selection = languageChoice->GetSelection();
    if (!WriteLanguageFile(languageFilePath, GetInterfaceLanguage(selection).code)) {
        // The file keeps its old language, so a restart would change nothing: end as Cancel.
        ShowMessage(_("Cannot write the language file"));
        changed_ = false;
        EndModal(wxID_CANCEL);
        return;
    }
    changed_ = selection != initialLanguage;
    EndModal(wxID_OK);
}

// The file is left untouched and changed_ keeps its initial false.
void LanguageDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }
