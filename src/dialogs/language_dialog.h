// The dialog in which the user picks one of the eight interface languages. It preselects the
// language that the language file names and, on OK, writes the chosen code into that file; the
// new language takes effect when the program starts again.
#pragma once

#include "dialogs/dialog_frame.h"

class MyRadioButton;
class MyTextButton;

class LanguageDialog : public wxDialog {
public:
    static constexpr int kChoiceId = 5102;

    LanguageDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                   const wxSize& size);

    // Valid until the dialog is destroyed; read them after ShowModal.
    MyRadioButton* languageChoice = nullptr;
    int initialLanguage = kDefaultIndex;
    MyTextButton* okButton = nullptr;
    MyTextButton* cancelButton = nullptr;
    wxString languageFilePath;

    int GetSelection() const;
    // True when OK was pressed and the file now holds a language other than the preselected one:
    // the only case in which the caller restarts the program.
    bool LanguageChanged() const { return changed_; }

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnChoice(wxCommandEvent& event);

private:
    static constexpr int kDefaultIndex = 1;
    DialogFrame frame_;
    bool changed_ = false;

    wxDECLARE_EVENT_TABLE();
};
