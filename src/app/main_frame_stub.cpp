/*
 * Builds a plain wxWidgets main window in code: a menu bar, a dark panel with a centred caption,
 * and handlers for language, About, exit and close. Menu events arrive through the bindings made
 * in the constructor. Exit goes through the close event, so both ways of leaving run the same
 * shutdown steps, while a language change ends the main loop after setting a restart flag.
 */
#include "app/main_frame_stub.h"

#include "app/application.h"
#include "dialogs/about_dialog.h"
#include "dialogs/language_dialog.h"
#include "dialogs/language_table.h"
#include "platform/folders.h"

#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

namespace {
// The menu item and its binding share this id; if they differ, the command does nothing.
constexpr int kLanguageCommand = 152;
}

MainFrameStub::MainFrameStub(const wxString& title, int x, int y, int width, int height, wxLocale*,
                             const wxString& applicationFolder, const wxString& dataFolder, int)
    : wxFrame(nullptr, wxID_ANY, title, wxPoint(x, y), wxSize(width, height)),
      applicationFolder_(applicationFolder),
      dataFolder_(dataFolder) {
    // No delete is needed: the bar owns its menus and the frame owns the bar after SetMenuBar.
    auto* menus = new wxMenuBar;
    auto* file = new wxMenu;
    file->Append(wxID_EXIT, _("Exit"));
    menus->Append(file, _("File"));
    auto* settings = new wxMenu;
    settings->Append(kLanguageCommand, _("Language..."));
    menus->Append(settings, _("Settings"));
    auto* help = new wxMenu;
    help->Append(wxID_ABOUT, _("About"));
    menus->Append(help, _("Help"));
    SetMenuBar(menus);

    player_ = new wxPanel(this, wxID_ANY);
    player_->SetBackgroundColour(wxColour(40, 40, 44));
    auto* text = new wxStaticText(player_, wxID_ANY, _("Automatic Face Blurring Using AI"));
    text->SetForegroundColour(wxColour(230, 230, 230));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Equal spacers above and below centre the caption vertically; wxALIGN_CENTER does it
    // horizontally.
    sizer->AddStretchSpacer();
    sizer->Add(text, 0, wxALIGN_CENTER);
    sizer->AddStretchSpacer();
    player_->SetSizer(sizer);

    Bind(wxEVT_MENU, &MainFrameStub::OnLanguage, this, kLanguageCommand);
    Bind(wxEVT_MENU, &MainFrameStub::OnAbout, this, wxID_ABOUT);
    Bind(wxEVT_MENU, &MainFrameStub::OnExit, this, wxID_EXIT);
    Bind(wxEVT_CLOSE_WINDOW, &MainFrameStub::OnClose, this);
}

void MainFrameStub::Start(const wxString& path) { startPath_ = path; }

void MainFrameStub::OnLanguage(wxCommandEvent&) {
    wxString file = LanguageFilePath();
    // The last argument lets the copy replace an earlier language2.txt.
    if (!file.empty() && wxFileExists(file)) wxCopyFile(file, UserDataFile("language2.txt"), true);
    auto* dialog = new LanguageDialog(this, wxID_ANY, _("Language"), wxGetMousePosition(), wxSize(450, 500));
    if (dialog->ShowModal() == wxID_OK && dialog->LanguageChanged()) {
        SaveSettings();
        wxGetApp().SetRestartRequested(true);
        wxGetApp().ExitMainLoop();
    }
    dialog->Destroy();
}

void MainFrameStub::OnAbout(wxCommandEvent&) {
    AboutDialog dialog(this, wxID_ANY, _("About"), wxDefaultPosition, wxSize(-1, 200));
    dialog.Centre(wxBOTH);
    dialog.ShowModal();
}

void MainFrameStub::RepaintPlayer() {
    ++repaints_;
    // Refresh only marks the panel as dirty, without erasing its background; Update then paints it
    // before returning.
    player_->Refresh(false);
    player_->Update();
}

// Close sends the close event, so OnClose does the actual work.
void MainFrameStub::OnExit(wxCommandEvent&) { Close(); }

void MainFrameStub::OnClose(wxCloseEvent&) {
    SaveSettings();
    wxGetApp().ReleaseUsageStatistics();
    wxGetApp().ExitMainLoop();
    Destroy();
}
