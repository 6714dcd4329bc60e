// The theme chooser (choice, accent colour, the bytes of the theme file and the next start) and
// the theme sample dialog in every built-in theme.
#include "controls/check_box.h"
#include "controls/colour_button.h"
#include "controls/font_list_box.h"
#include "controls/theme.h"
#include "controls/theme_dialog.h"
#include "controls/theme_sample_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>
#include <vector>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/statbmp.h>

#include "controls_gui_support.h"
#include "kit_small_support.h"

namespace {

std::string ReadFile(const wxString& path) {
    std::ifstream in(path.utf8_string(), std::ios::binary);
    // The marker keeps an absent file apart from an empty one in a failed comparison.
    if (!in) return "<missing>";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const wxString& path, const std::string& text) {
    std::ofstream out(path.utf8_string(), std::ios::binary);
    out << text;
}

// Each test gets a reset theme state and its own empty folder, with path_ naming a theme file that
// does not exist until the test or the chooser writes it. Tests must call SetThemeFile themselves,
// since some write the file first.
class KitThemes : public ::testing::Test {
protected:
    void SetUp() override {
        ResetThemeState();
        ctest::PointerAway();
        folder_ = wxFileName::CreateTempFileName("veilpix-theme");
        // CreateTempFileName creates a file to reserve the name; it is removed so that a folder
        // can take its place.
        wxRemoveFile(folder_);
        wxFileName::Mkdir(folder_);
        path_ = folder_ + "/theme.txt";
    }
    void TearDown() override {
        // The chooser is a shared instance. Destroying it drops the SetConfirm and SetReport
        // callbacks, which capture locals of the finished test.
        MyAppThemeDialog::DestroyInstance();
        ResetThemeState();
        wxRemoveFile(path_);
        wxFileName::Rmdir(folder_, wxPATH_RMDIR_RECURSIVE);
    }
    // Runs the chooser modally; the driver acts on it once it is shown.
    int RunChooser(std::function<void(MyAppThemeDialog*)> drive) {
        MyAppThemeDialog* dialog = MyAppThemeDialog::GetInstance();
        // Queued before ShowModal blocks, the driver runs inside the modal loop. Blocking also
        // keeps the test's locals alive while the driver uses them by reference.
        wxTheApp->CallAfter([dialog, drive] {
            ctest::Pump(100);
            drive(dialog);
            // Queued after the driver has acted, this gives its last click 600 ms to close the
            // dialog. The result -1 equals neither wxID_OK nor wxID_CANCEL, so the caller's
            // expectation fails instead of the run hanging.
            wxTheApp->CallAfter([dialog] {
                ctest::Pump(600);
                if (dialog->IsModal()) dialog->EndModal(-1);  // no input arrived: never hang
            });
        });
        return dialog->ShowModal();
    }
    // The pump after the click lets the selection reach the colour control and the preview before
    // the driver reads them.
    static void ClickRow(MyAppThemeDialog* dialog, int row) {
        kittest::RealClick(dialog->GetThemeList()->GetRow(row), 30, 13);
        ctest::Pump(100);
    }
    static void ClickOk(MyAppThemeDialog* dialog) { kittest::RealClick(dialog->FindWindow(wxID_OK), 20, 20); }
    static void ClickCancel(MyAppThemeDialog* dialog) {
        kittest::RealClick(dialog->FindWindow(wxID_CANCEL), 20, 20);
    }

    wxString folder_, path_;
};

TEST_F(KitThemes, ChoiceAndColourAreWrittenAndReadAtTheNextStart) {
    SetThemeFile(path_);
    MyAppThemeDialog* dialog = MyAppThemeDialog::GetInstance();
    int asked = 0;
    // The callback answers the chooser's question in place of a real message box, and the count
    // proves it was asked once.
    dialog->SetConfirm([&] {
        ++asked;
        return int(wxID_YES);
    });
    const wxColour accent(10, 200, 30);
    // Selecting a row first loads that theme's built-in colour; the accent is set afterwards,
    // because a later row click would replace it.
    EXPECT_EQ(wxID_OK, RunChooser([&](MyAppThemeDialog* d) {
        ClickRow(d, 2);  // "Red"
        EXPECT_EQ(2, d->GetSelected());
        EXPECT_EQ(GetBuiltInSpecialColor(2), d->GetColourControl()->GetColour());
        d->GetColourControl()->SetColour(accent);  // what the colour dialog hands back
        ClickOk(d);
    }));
    EXPECT_EQ(1, asked);
    // The comparison is byte for byte: one line per setting and no newline after the last.
    EXPECT_EQ("THEME Red\nSPECIAL_COLOR 10 200 30", ReadFile(path_));
    EXPECT_EQ(0, GetCurrentThemeIndex()) << "the running theme does not change";
    // No file with the suffix .new may be left beside the theme file after a successful save.
    EXPECT_FALSE(wxFileExists(path_ + ".new"));

    ResetThemeState();  // the next start
    SetThemeFile(path_);
    EXPECT_EQ(2, GetCurrentThemeIndex());
    EXPECT_EQ(accent, GetThemeColor(SPECIAL_COLOR));
}

// The colour is left as the row click set it, so it equals the theme's own and no SPECIAL_COLOR
// line is written. Compare the test above, where a changed accent adds that line.
TEST_F(KitThemes, AThemesOwnColourWritesOnlyTheThemeLine) {
    SetThemeFile(path_);
    MyAppThemeDialog::GetInstance()->SetConfirm([] { return int(wxID_YES); });
    EXPECT_EQ(wxID_OK, RunChooser([&](MyAppThemeDialog* d) {
        ClickRow(d, 1);  // "Light"
        EXPECT_EQ(wxColour(98, 40, 12), d->GetColourControl()->GetColour());
        EXPECT_TRUE(d->GetPreview()->GetBitmap().IsSameAs(d->GetPreviewBitmap(1)));
        ClickOk(d);
    }));
    EXPECT_EQ("THEME Light", ReadFile(path_));
}

// The file has to be in place before SetThemeFile, and both before GetInstance, because the
// chooser takes its initial row and colour from the current theme. Pressing OK untouched must give
// back the same two lines, custom colour included.
TEST_F(KitThemes, OpensOnTheCustomThemeAndItsColour) {
    WriteFile(path_, "THEME Red\nSPECIAL_COLOR 1 2 3");
    SetThemeFile(path_);
    MyAppThemeDialog* dialog = MyAppThemeDialog::GetInstance();
    EXPECT_EQ(2, dialog->GetSelected());
    EXPECT_EQ("Red", dialog->GetThemeList()->GetStringSelection());
    EXPECT_EQ(wxColour(1, 2, 3), dialog->GetColourControl()->GetColour());
    dialog->SetConfirm([] { return int(wxID_YES); });
    EXPECT_EQ(wxID_OK, RunChooser([&](MyAppThemeDialog* d) { ClickOk(d); }));
    EXPECT_EQ("THEME Red\nSPECIAL_COLOR 1 2 3", ReadFile(path_));
}

// Two ways out are tried in one run: OK answered with No, which must not close the chooser, then
// Cancel, which does. The file holds a different theme from the clicked row, so an unwanted write
// would show.
TEST_F(KitThemes, NoAndCancelLeaveTheFileAlone) {
    WriteFile(path_, "THEME Cocoa");
    SetThemeFile(path_);
    MyAppThemeDialog* dialog = MyAppThemeDialog::GetInstance();
    dialog->SetConfirm([] { return int(wxID_NO); });
    // Starting from false makes the test fail if the driver never gets this far.
    bool stillOpen = false;
    EXPECT_EQ(wxID_CANCEL, RunChooser([&](MyAppThemeDialog* d) {
        ClickRow(d, 1);
        ClickOk(d);
        ctest::Pump(100);
        stillOpen = d->IsModal();
        ClickCancel(d);
    }));
    EXPECT_TRUE(stillOpen) << "No keeps the chooser open";
    EXPECT_EQ("THEME Cocoa", ReadFile(path_));
}

// Saving fails because the target folder is missing. The chooser must report it once with the
// path, stay open, and leave the current theme and the earlier file as they were.
TEST_F(KitThemes, AFileThatCannotBeWrittenIsReported) {
    WriteFile(path_, "THEME Cocoa");
    SetThemeFile(path_);
    SetThemeFile(folder_ + "/missing/theme.txt");  // a folder that does not exist
    const int before = GetCurrentThemeIndex();
    MyAppThemeDialog* dialog = MyAppThemeDialog::GetInstance();
    dialog->SetConfirm([] { return int(wxID_YES); });
    // The callback collects the messages, so no error box opens that would wait for an answer.
    std::vector<wxString> reports;
    dialog->SetReport([&](const wxString& text) { reports.push_back(text); });
    bool stillOpen = false;
    EXPECT_EQ(wxID_CANCEL, RunChooser([&](MyAppThemeDialog* d) {
        ClickRow(d, 0);
        ClickOk(d);
        ctest::Pump(100);
        stillOpen = d->IsModal();
        ClickCancel(d);
    }));
    // ASSERT stops here on a wrong count, as the next line reads the first element.
    ASSERT_EQ(1u, reports.size());
    EXPECT_NE(wxNOT_FOUND, reports[0].Find("missing/theme.txt")) << reports[0];
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(before, GetCurrentThemeIndex()) << "the current theme stays";
    EXPECT_EQ("THEME Cocoa", ReadFile(path_));
}

// Joins the chooser fixture with a language code as parameter, so the setup and the click helpers
// are shared.
class KitThemeLanguages : public KitThemes, public ::testing::WithParamInterface<const char*> {};

TEST_P(KitThemeLanguages, ChooserScreenshot) {
    // The catalog has to be active before RunChooser creates the dialog, so that its texts are
    // looked up in that language.
    kittest::ScopedLanguage language(GetParam());
    // A machine without msgfmt skips the translated runs; "en" needs no catalog and is not
    // skipped.
    if (!language.ok()) GTEST_SKIP() << "the catalog of " << GetParam() << " could not be compiled (msgfmt)";
    EXPECT_EQ(wxID_CANCEL, RunChooser([&](MyAppThemeDialog* d) {
        ClickRow(d, 3);
        kittest::SaveWindowShot(d, std::string("kit-theme-chooser-") + GetParam());
        // The kit's title bar across the top, in the theme's dark background.
        const wxImage shot = ctest::Grab(d);
        EXPECT_TRUE(ctest::Near(GetThemeColor(DARK_BACKGROUND_COLOR), ctest::TitleBarPixel(shot)))
            << ctest::TitleBarPixel(shot).GetAsString().utf8_string();
        ClickCancel(d);
    }));
}

INSTANTIATE_TEST_SUITE_P(Languages, KitThemeLanguages, ::testing::Values("en", "de", "ru"));

class KitThemeSamples : public KitThemes, public ::testing::WithParamInterface<const char*> {};

// Opens the sample dialog once for each theme name and checks its size, its check boxes, the
// pictures it loads and the layout of its children.
TEST_P(KitThemeSamples, SampleDialogInEveryTheme) {
    // The theme is chosen before the dialog is built, and a name that is not known ends the test
    // at once.
    ASSERT_TRUE(SelectTheme(GetParam()));
    // Installed ahead of the dialog, so that messages logged during its construction are counted
    // too.
    kittest::ErrorCounter errors;
    MyAppThemeModel dialog(nullptr);
    EXPECT_EQ(wxSize(400, 400), dialog.GetClientSize());
    EXPECT_EQ("Theme Model", dialog.GetTitle());
    // The check boxes: ticked, not ticked, and disabled without a tick.
    std::vector<std::tuple<wxString, bool, bool>> checks;
    // Children come in creation order, so the list also fixes the order of the boxes; other
    // controls fail the cast and are passed over.
    for (wxWindow* child : dialog.GetContent()->GetChildren())
        if (auto* check = dynamic_cast<MyCheckBox*>(child))
            checks.emplace_back(check->GetCheckLabel(), check->GetValue(), check->IsEnabled());
    const std::vector<std::tuple<wxString, bool, bool>> expected = {
        {"CheckBox 1", true, true}, {"CheckBox 2", false, true}, {"CheckBox 3", false, false}};
    EXPECT_EQ(expected, checks);
    dialog.Show();
    ctest::PumpUntil([&] { return dialog.IsShownOnScreen(); }, 1000);
    ctest::Pump(150);
    kittest::SaveWindowShot(&dialog, std::string("kit-theme-sample-") + GetParam());
    EXPECT_EQ(0, errors.errors()) << "every picture the samples ask for exists";
    // Every sample lies inside the content panel, none is clipped away.
    const wxRect content(wxPoint(0, 0), dialog.GetContent()->GetClientSize());
    for (wxWindow* child : dialog.GetContent()->GetChildren()) {
        const wxRect r = child->GetRect();
        // Children without an area draw nothing, so their position is not checked.
        if (r.width > 0 && r.height > 0) {
            EXPECT_TRUE(content.Contains(r)) << child->GetName();
        }
    }
    dialog.Hide();
}

INSTANTIATE_TEST_SUITE_P(Themes, KitThemeSamples, ::testing::Values("Dark", "Light", "Red", "Cocoa"));

}  // namespace
