// The settings file as the main window reads and writes it, the update check, and the menu
// commands: the exports with the check-mode question, the language, about and tool-settings
// dialogs.
#include "app/main_frame.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "app/application.h"
#include "app/editor_panel.h"
#include "app/player.h"
#include "app/settings_file.h"
#include "app/update_check.h"
#include "app/version_info.h"
#include "app/version_numbers.h"
#include "controls/menu_file_history.h"
#include "controls/message_box.h"
#include "controls/slider.h"
#include "dialogs/about_dialog.h"
#include "dialogs/language_dialog.h"
#include "dialogs/settings_dialog_tools.h"
#include "platform/folders.h"
#include "platform/whole_file_write.h"

namespace {

// Tests install questionHook, and then no dialog is built at all. The callers compare the result
// with wxID_YES, so any other id, such as wxID_NO, counts as a refusal.
int Ask(const wxString& text) {
    if (MyFrame::questionHook) return MyFrame::questionHook(text);
    MyMessageDialog dialog(text, wxYES_NO);
    return dialog.ShowModal();
}

}  // namespace

// --- Settings file ------------------------------------------------------------------------------

bool MyFrame::LoadSettingsFile() {
    // Cleared before the read, so that without a settings file no earlier value remains; with one,
    // the stored value replaces it further down.
    lastVersionProposed.clear();
    if (player) player->ResetDrawingHint();
    SettingsValues values;
    // Without values from the file only the three effect sliders get defaults; the folders and the
    // recent lists stay as they are.
    if (!ReadSettingsFile(SettingsFilePath(), &values)) {
        if (playerContainer) {
            playerContainer->SetStrength(4);
            playerContainer->SetFeather(4);
            playerContainer->SetPadding(4);
        }
        return true;
    }
    if (player) {
        player->SetDefaultOpenFolder(values.defaultOpenFolder);
        player->SetLastSavePath(values.defaultSaveFolder);
    }
    lastVersionProposed = values.lastVersionProposed;
    if (playerContainer) {
        // The sliders limit the values to their ranges (1-10, 0-20, 0-20).
        playerContainer->SetStrength(ClampSetting(values.strength, 1, 10));
        playerContainer->SetFeather(ClampSetting(values.feather, 0, 20));
        playerContainer->SetPadding(ClampSetting(values.padding, 0, 20));
    }
    // The lists are newest first; adding oldest first to the top restores their order.
    if (recentVideos)
        for (auto it = values.recentVideos.rbegin(); it != values.recentVideos.rend(); ++it)
            recentVideos->AddFileToHistory(*it);
    // For a stored list A, B, C with A newest, the reversed loop adds C, then B, then A, and A
    // ends on top.
    if (recentImages)
        for (auto it = values.recentImages.rbegin(); it != values.recentImages.rend(); ++it)
            recentImages->AddFileToHistory(*it);
    return false;
}

// Collects the state of the frame, the player and the panel into one SettingsValues and writes it
// in a single call. A failure is shown as a message but not returned, so callers such as
// LanguageCommand go on either way.
void MyFrame::SaveSettingsFile() {
    if (GetUserDataFolder().empty()) {
        ShowText(_("Veilpix configuration file cannot be saved. Cannot access the folder"));
        return;
    }
    // normalSize starts as 0 x 0. Each side is replaced on its own and in the member itself: 0 x
    // 600 becomes 1280 x 600, and later readers of the field see that too.
    if (normalSize.x <= 0) normalSize.x = 1280;
    if (normalSize.y <= 0) normalSize.y = 780;
    SettingsValues values;
    values.mainFrameX = windowPos.x;
    values.mainFrameY = windowPos.y;
    // The size comes from normalSize, not from the window's present size; whether the window is
    // maximized is stored separately.
    values.mainFrameWidth = normalSize.x;
    values.mainFrameHeight = normalSize.y;
    values.mainFrameMaximized = IsMaximized();
    if (player) {
        values.defaultOpenFolder = player->exportSettings.defaultOpenFolder;
        values.defaultSaveFolder = player->exportSettings.defaultSaveFolder;
    }
    values.lastVersionProposed = lastVersionProposed;
    if (playerContainer) {
        values.strength = playerContainer->GetStrength();
        values.feather = playerContainer->GetFeather();
        values.padding = playerContainer->GetPadding();
    }
    // Written from index 0 upwards, the order LoadSettingsFile relies on when it adds the entries
    // back in reverse.
    if (recentVideos)
        for (uint64_t i = 0; i < recentVideos->GetCount(); ++i) values.recentVideos.push_back(recentVideos->GetHistoryFile(i));
    if (recentImages)
        for (uint64_t i = 0; i < recentImages->GetCount(); ++i) values.recentImages.push_back(recentImages->GetHistoryFile(i));
    if (!WriteSettingsFile(SettingsFilePath(), values))
        ShowText(_("Veilpix configuration file cannot be saved. It may be used by another application"));
}

// --- Update check -------------------------------------------------------------------------------

int MyFrame::RunUpdateCheckNow() {
    // The check itself opens no dialog or browser directly from here; it gets both as callbacks,
    // so its question also passes through Ask and can be answered by the tests' hook.
    UpdateCheckHooks hooks;
    hooks.askUser = [](const wxString& text) { return Ask(text) == wxID_YES; };
    hooks.openBrowser = [](const std::string& url) { wxLaunchDefaultBrowser(wxString::FromUTF8(url)); };
    wxBusyCursor busy;
    // lastVersionProposed is passed by pointer so that the check can change it. Nothing here saves
    // it; a change reaches the disk with the next SaveSettingsFile.
    return RunUpdateCheck(DefaultUpdateCheckConfig(), NumericVersion(kVeilpixVersion), &lastVersionProposed, hooks);
}

// An empty text stands for an outcome that needs no message. RunUpdateCheckNow alone returns the
// code without reporting it.
void MyFrame::ShowUpdateCheckOutcome() {
    const wxString text = UpdateCheckMessage(RunUpdateCheckNow());
    if (!text.empty()) ShowText(text);
}

// --- Menu commands ------------------------------------------------------------------------------

void MyFrame::ExportCommand(bool imageOnly) {
    // After a failed open nothing is loaded: the export flows need media.
    if (player && IsMediaLoaded() && !IsPlaying()) {
        bool go = true;
        // Effect index 0 is the check mode the question speaks of; only an explicit yes lets the
        // export go on.
        if (GetEffectIndex() == 0) go = Ask(_("Do you really want to export in check mode?")) == wxID_YES;
        if (go) {
            // An open picture goes to the image export even when imageOnly is false, while
            // imageOnly picks the image export for a video as well.
            if (imageOnly || mediaKind == 1)
                player->ExportImageDialog();
            else
                player->ExportVideoDialog();
        }
    }
    // Runs even when nothing was exported or the question was declined.
    if (playerContainer) playerContainer->Refresh(true);
}

void MyFrame::OnExportGif(wxCommandEvent&) {
    // An animated GIF is made of a video's frames.
    if (player && IsMediaLoaded() && !IsPlaying() && mediaKind != 1) player->ExportGifDialog();
    if (playerContainer) playerContainer->Refresh(true);
}

void MyFrame::LanguageCommand() {
    const wxString language = UserDataFile("language.txt");
    const wxString previous = UserDataFile("language2.txt");
    // Copied before the dialog opens, so language2.txt holds what language.txt contained before
    // any choice made there. The copy is skipped when either path is empty.
    if (!language.empty() && !previous.empty()) CopyWholeFile(language.utf8_string(), previous.utf8_string());
    LanguageDialog dialog(this, wxID_ANY, _("Language"), wxGetMousePosition(), wxSize(450, 500));
    const int result = dialog.ShowModal();
    // Confirming the language already in use changes nothing and causes no restart.
    if (result == wxID_OK && dialog.GetSelection() != dialog.initialLanguage) {
        SaveSettingsFile();
        // The restarted program opens the media shown now, at the frame shown, with the effect chosen.
        if (MyApp* app = dynamic_cast<MyApp*>(wxTheApp)) {
            // The arguments are built from this frame, so they must be taken while it still exists
            // and its media is open, before the main loop ends.
            app->KeepForRestart(RestartArgumentsFor(*this));
            app->SetRestartRequested(true);
        }
        if (wxTheApp) wxTheApp->ExitMainLoop();
    }
}

void MyFrame::AboutCommand() {
    // A width of -1 leaves the width to the toolkit's default; only the height is fixed.
    AboutDialog dialog(this, wxID_ANY, _("About"), wxDefaultPosition, wxSize(-1, 200));
    dialog.Centre(wxBOTH);
    dialog.ShowModal();
}

// The dialog works on copies: the player's values go into its controls and come back only on OK,
// so cancelling leaves the player untouched.
void MyFrame::ToolSettingsCommand() {
    if (!player) return;
    SettingsDialogTools dialog(this, wxID_ANY, _("Tool settings"), wxGetMousePosition(), wxDefaultSize);
    // The sliders limit the values to their ranges.
    dialog.gridSpacingSlider->SetValue(player->gridSpacing);
    dialog.brushSizeSlider->SetValue(player->brushSize);
    dialog.refinementCheckBox->SetValue(player->aiRefinement);
    dialog.wandSensitivitySlider->SetValue(player->wandSensitivity);
    dialog.penRangeSlider->SetValue(player->penRange);
    dialog.dilationSlider->SetValue(player->dilationIntensity);
    dialog.erosionSlider->SetValue(player->erosionIntensity);
    if (dialog.ShowModal() != wxID_OK) return;
    player->SetGridSpacing(dialog.gridSpacingSlider->GetValue());
    player->Refresh(false);
    player->SetBrushSize(dialog.brushSizeSlider->GetValue(), true);
    player->SetAiRefinement(dialog.refinementCheckBox->GetValue());
    player->SetWandSensitivity(dialog.wandSensitivitySlider->GetValue());
    player->SetPenRange(dialog.penRangeSlider->GetValue());
    player->SetDilationIntensity(dialog.dilationSlider->GetValue());
    player->SetErosionIntensity(dialog.erosionSlider->GetValue());
}

// Needs open media only; unlike the exports, it is not refused while the playback worker runs.
void MyFrame::CopyToClipboardCommand() {
    if (player && IsMediaLoaded()) player->CopyToClipboard();
}
