// The base of the program's simple dialogs (the About box): the shared dialog frame with a
// centred OK button, and Return as a shortcut for OK.
#pragma once

#include "dialogs/dialog_frame.h"

class MyTextButton;

class MyDialogBase : public wxDialog {
public:
    // The id is not used: the window always gets its own id.
    MyDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, wxPoint pos, wxSize size);

    wxPanel* GetPanel() const { return panel; }
    MyTextButton* GetOkButton() const { return okButton; }
    myDialogTitleBar* GetTitleBar() const { return titleBar; }

    void OnCharHook(wxKeyEvent& event);

protected:
    wxPanel* panel = nullptr;
    MyTextButton* okButton = nullptr;
    wxBoxSizer* topSizer = nullptr;
    myDialogTitleBar* titleBar = nullptr;
};
