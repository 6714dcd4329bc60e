#include "dialogs/dialog_frame.h"

#include "controls/dialog_title_bar.h"
#include "controls/kit_helpers.h"
#include "controls/theme.h"

#include <wx/panel.h>
#include <wx/sizer.h>

DialogFrame BuildDialogFrame(wxDialog* dialog) {
    DialogFrame frame;
    dialog->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    dialog->SetSizer(sizer);
    frame.titleBar = new myDialogTitleBar(dialog, kit::LoadResourceBitmap("bitmapPlovexTitleBar"),
                                          dialog->GetTitle(), wxSize(-1, kDialogTitleBarHeight));
    // Proportion 0: the bar keeps its own height whatever the dialog's height is.
    sizer->Add(frame.titleBar, 0, wxEXPAND);
    frame.panel = new wxPanel(dialog, wxID_ANY, wxDefaultPosition, dialog->GetClientSize(),
                              wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    frame.panel->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    frame.panel->SetForegroundColour(GetThemeColor(TEXT_ENABLED_COLOR));
    sizer->Add(frame.panel, 1, wxALL | wxEXPAND, 1);
    // Once on the screen the dialog is raised and takes the keyboard focus: without a window
    // manager nothing else gives it the focus.
    dialog->Bind(wxEVT_SHOW, [dialog](wxShowEvent& event) {
        if (event.IsShown())
            dialog->CallAfter([dialog] {
                if (dialog->IsShown()) dialog->Raise();
            });
        event.Skip();
    });
    return frame;
}

void FitDialogFrame(wxDialog* dialog, const DialogFrame& frame, wxSizer* content) {
    // The content's windows are children of the panel, so the column belongs to the panel.
    frame.panel->SetSizer(content);
    wxSize panelSize = content->GetMinSize();
    frame.panel->SetMinSize(panelSize);
    int barHeight = frame.titleBar->GetBestSize().y;
    if (barHeight <= 0) barHeight = kDialogTitleBarHeight;
    frame.titleBar->SetMinSize(wxSize(panelSize.x + 2, barHeight));
    dialog->GetSizer()->SetSizeHints(dialog);
    dialog->Layout();
    wxSize client = dialog->GetClientSize();
    frame.titleBar->SetSize(0, 0, client.x, barHeight);
    frame.panel->SetSize(1, barHeight + 1, client.x - 2, client.y - barHeight - 2);
    frame.panel->Layout();
}
