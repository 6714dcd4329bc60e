// The dialog frame, the About box, the language dialog and the tool-settings dialog, shown
// modally under a display.
#include "controls/dialog_title_bar.h"
#include "controls/radio_button.h"
#include "controls/slider.h"
#include "controls/text_button.h"
#include "dialog_test_support.h"
#include "dialogs/about_dialog.h"
#include "dialogs/dialog_base.h"
#include "dialogs/language_dialog.h"
#include "dialogs/language_table.h"
#include "dialogs/settings_dialog_tools.h"
#include "gui_support.h"
#include "test_support.h"

#include "resources/application_resources.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <fstream>
#include <regex>
#include <sys/stat.h>

namespace {

// Each test gets a configuration folder of its own, so the language file is never the user's.
// Members are destroyed in reverse order, so env_ goes before the folder it points to; keep them
// declared in this order.
class DialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        wxXmlResource::Get()->InitAllHandlers();
        InitXmlResource();
    }
    void SetUp() override { env_ = std::make_unique<vptest::ScopedEnv>("XDG_CONFIG_HOME", temp_.path().c_str()); }
    std::string LanguageFile() const { return temp_.path() + "/veilpix/language.txt"; }
    // The result of mkdir is not looked at, because the folder already exists from the second call
    // on. The content is written byte for byte, line ends included.
    void WriteLanguage(const std::string& content) {
        ::mkdir((temp_.path() + "/veilpix").c_str(), 0700);
        std::ofstream(LanguageFile(), std::ios::binary) << content;
    }
    // A missing file reads as an empty string, just as an empty file does.
    std::string ReadLanguage() const {
        std::ifstream in(LanguageFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    vptest::TempDir temp_;
    std::unique_ptr<vptest::ScopedEnv> env_;
};

// Searches column by column from the right edge for the first point that CloseBoxHit accepts, so
// the tests need not know where the box is drawn. The result is (-1, -1) if no point is accepted.
wxPoint CloseBoxPoint(myDialogTitleBar* bar) {
    wxSize size = bar->GetClientSize();
    const wxBitmap& close = myDialogTitleBar::GetCloseBitmap();
    for (int x = size.x - 1; x >= 0; --x)
        for (int y = 0; y < size.y; ++y)
            if (myDialogTitleBar::CloseBoxHit(size.x, size.y, close.GetWidth(), close.GetHeight(), x, y))
                return wxPoint(x, y);
    return wxPoint(-1, -1);
}

TEST_F(DialogsTest, ReturnEndsTheAboutBoxWithOkWhereverTheFocusIs) {
    auto* dialog = new AboutDialog(nullptr, 77, "About", wxDefaultPosition, wxSize(-1, 200));
    // The id given to the constructor is not kept by the dialog.
    EXPECT_NE(dialog->GetId(), 77);
    EXPECT_EQ(dialog->GetName(), "dialog");
    EXPECT_TRUE(dialog->HasFlag(wxFRAME_NO_TASKBAR));
    EXPECT_TRUE(dialog->HasFlag(wxFRAME_FLOAT_ON_PARENT));
    EXPECT_FALSE(dialog->HasFlag(wxCAPTION));
    int result = dtest::RunModal(dialog, {[&] {
        // The focus is put on a child first, while the key event goes to the dialog, where Return
        // must work whatever has the focus.
        dialog->GetTitleText()->SetFocus();
        dtest::CharHook(dialog, WXK_RETURN);
    }});
    EXPECT_EQ(result, wxID_OK);
    dialog->Destroy();
}

TEST_F(DialogsTest, OtherKeysDoNotEndTheAboutBox) {
    auto* dialog = new AboutDialog(nullptr, wxID_ANY, "About", wxDefaultPosition, wxSize(-1, 200));
    // The second action only runs if the dialog is still modal after the first, and 1234 is no
    // code of the dialog's own. The result therefore shows that the key did not end it.
    int result = dtest::RunModal(dialog, {[&] { dtest::CharHook(dialog, 'A'); }, [&] {
        EXPECT_TRUE(dialog->IsModal());
        dialog->EndModal(1234);
    }});
    EXPECT_EQ(result, 1234);
    dialog->Destroy();
}

TEST_F(DialogsTest, TheCloseBoxEndsAModalDialogWithCancel) {
    auto* dialog = new AboutDialog(nullptr, wxID_ANY, "About", wxDefaultPosition, wxSize(-1, 200));
    int result = dtest::RunModal(dialog, {[&] {
        // A failed ASSERT leaves only this lambda. The dialog would then be ended by the timeout
        // with -1, and the check of the result would fail as well.
        ASSERT_TRUE(myDialogTitleBar::GetCloseBitmap().IsOk());
        wxPoint p = CloseBoxPoint(dialog->GetTitleBar());
        dtest::Click(dialog->GetTitleBar(), p.x, p.y);
    }});
    EXPECT_EQ(result, wxID_CANCEL);
    dialog->Destroy();
}

TEST_F(DialogsTest, AboutBoxIsAsWideAsItsWidestTextPlus60WithOkCentred) {
    auto* dialog = new AboutDialog(nullptr, wxID_ANY, "About", wxDefaultPosition, wxSize(-1, 200));
    // The date and time are matched by their shape and not their value: month spelled out, day
    // without a leading zero, year from 2000 to 2099.
    std::regex line(R"(Veilpix 1\.0\.0\.beta6 - (January|February|March|April|May|June|July|August|September|October|November|December) [1-9][0-9]?, 20[0-9]{2} - [0-2][0-9]:[0-5][0-9]:[0-5][0-9])");
    EXPECT_TRUE(std::regex_match(dialog->GetTitleText()->GetLabel().ToStdString(), line))
        << dialog->GetTitleText()->GetLabel();
    // The wider of the two texts sets the width: texts of 240 and 180 pixels ask for a client
    // width of 300. A button 80 wide is then centred at (300 - 80) / 2 = 110.
    int widest = std::max(dialog->GetTitleText()->GetSize().x, dialog->GetDescriptionText()->GetSize().x);
    EXPECT_EQ(dialog->GetClientSize().x, widest + 60);
    MyTextButton* ok = dialog->GetOkButton();
    EXPECT_EQ(ok->GetPosition().x, (dialog->GetClientSize().x - ok->GetSize().x) / 2);
    EXPECT_EQ(dialog->GetLink()->GetLabel(), kMakerWebSite);
    EXPECT_EQ(dialog->GetLink()->GetURL(), wxString("https://") + kMakerWebSite);
    dialog->Destroy();
}

TEST_F(DialogsTest, LanguageFileContentsPreselectTheirLanguage) {
    struct Case { const char* content; bool present; int index; };
    // Index 1, English, is the answer to a missing, empty or unknown content. Capital letters do
    // not match ("DE" gives 1) and one letter is too few ("d" gives 1). A longer word counts by
    // its start ("deutsch" gives 0), and white space around the code is skipped. The two rows with
    // empty content differ: the first has no file, the second an empty one.
    const Case cases[] = {
        {"", false, 1},       {"fr", true, 3},       {"english", true, 1}, {"DE", true, 1},
        {"d", true, 1},       {"", true, 1},         {"  de\n", true, 0},  {"ru", true, 6},
        {"deutsch", true, 0}, {"zh\r\n", true, 7},   {"xx", true, 1},
    };
    for (const Case& c : cases) {
        ::unlink(LanguageFile().c_str());
        if (c.present) WriteLanguage(c.content);
        LanguageDialog dialog(nullptr, wxID_ANY, "Language", wxDefaultPosition, wxSize(450, 500));
        EXPECT_EQ(dialog.initialLanguage, c.index) << "content '" << c.content << "'";
        EXPECT_EQ(dialog.languageChoice->GetSelection(), c.index);
        // OK is off at the start because the selected language is still the one the dialog began
        // with.
        EXPECT_FALSE(dialog.okButton->IsEnabled());
        EXPECT_EQ(dialog.languageChoice->GetCount(), 8);
    }
}

TEST_F(DialogsTest, LanguageNamesAreShownAsWritten) {
    // The order of both arrays is the index order that the other tests use, such as 0 for German
    // and 6 for Russian. The loop runs to kLanguageCount, so a new language needs an entry in each
    // array.
    const char* names[] = {"Deutsch", "English", "Español", "Français", "Italiano", "Português", "Русский", "Chinese"};
    const char* codes[] = {"de", "en", "es", "fr", "it", "pt", "ru", "zh"};
    for (int i = 0; i < kLanguageCount; ++i) {
        EXPECT_EQ(LanguageDisplayName(i), wxString::FromUTF8(names[i]));
        EXPECT_STREQ(GetInterfaceLanguage(i).code, codes[i]);
    }
}

// Selects the row and then sends the event by hand, so that the dialog's handler runs as it would
// after a click.
void Choose(LanguageDialog& dialog, int index) {
    dialog.languageChoice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHECKBOX, LanguageDialog::kChoiceId);
    dialog.GetEventHandler()->ProcessEvent(event);
}

TEST_F(DialogsTest, OkFollowsTheChoiceAndWritesExactlyTheTwoBytesOfTheCode) {
    auto* dialog = new LanguageDialog(nullptr, wxID_ANY, "Language", wxDefaultPosition, wxSize(450, 500));
    // There is no language file, so the dialog starts at index 1. Choosing 3 turns OK on, and
    // going back to 1 turns it off again, since nothing would change.
    Choose(*dialog, 3);
    EXPECT_TRUE(dialog->okButton->IsEnabled());
    Choose(*dialog, 1);
    EXPECT_FALSE(dialog->okButton->IsEnabled());
    Choose(*dialog, 6);
    int result = dtest::RunModal(dialog, {[&] {
        // The event loop runs for a while so that the dialog is fully painted before the
        // screenshot.
        vptest::Pump(300);
        vptest::SaveScreenshot(dialog, "dialogs-language");
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(dialog->okButton);
        dialog->okButton->GetEventHandler()->ProcessEvent(ok);
    }});
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(dialog->LanguageChanged());
    EXPECT_EQ(dialog->GetSelection(), 6);
    // The whole content is compared, so even a line end after the code would fail.
    EXPECT_EQ(ReadLanguage(), "ru");
    dialog->Destroy();
}

TEST_F(DialogsTest, CancelAndTheCloseBoxLeaveTheFileUnchanged) {
    WriteLanguage("fr");
    // Way 0 presses the Cancel button and way 1 clicks the close box. The file says "fr", index 3,
    // and the choice is 0, so there is a real change to be thrown away.
    for (int way = 0; way < 2; ++way) {
        auto* dialog = new LanguageDialog(nullptr, wxID_ANY, "Language", wxDefaultPosition, wxSize(450, 500));
        Choose(*dialog, 0);
        int result = dtest::RunModal(dialog, {[&] {
            if (way == 0) {
                wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
                cancel.SetEventObject(dialog->cancelButton);
                dialog->cancelButton->GetEventHandler()->ProcessEvent(cancel);
            } else {
                // The title bar is expected to be the first child of the dialog; if the cast
                // fails, the timeout ends the dialog.
                auto* bar = dynamic_cast<myDialogTitleBar*>(dialog->GetChildren().GetFirst()->GetData());
                ASSERT_NE(bar, nullptr);
                wxPoint p = CloseBoxPoint(bar);
                dtest::Click(bar, p.x, p.y);
            }
        }});
        EXPECT_EQ(result, wxID_CANCEL) << way;
        EXPECT_FALSE(dialog->LanguageChanged());
        EXPECT_EQ(ReadLanguage(), "fr");
        dialog->Destroy();
    }
}

TEST_F(DialogsTest, AFailedWriteIsReportedOnceAndAsksForNoRestart) {
    // Root may write anywhere, so the file is made impossible to write by being a folder.
    ::mkdir((temp_.path() + "/veilpix").c_str(), 0700);
    ::mkdir(LanguageFile().c_str(), 0700);
    auto* dialog = new LanguageDialog(nullptr, wxID_ANY, "Language", wxDefaultPosition, wxSize(450, 500));
    Choose(*dialog, 2);
    // The counter runs on through all tests, so only the difference counts. RunModal closes the
    // error message while ShowModal is running.
    int before = dtest::ClosedMessageBoxes();
    int result = dtest::RunModal(dialog, {[&] {
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dialog->GetEventHandler()->ProcessEvent(ok);
    }});
    EXPECT_EQ(dtest::ClosedMessageBoxes() - before, 1);
    // Although OK was sent, a failed write ends the dialog as cancelled, so the caller sees no new
    // language.
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_FALSE(dialog->LanguageChanged());
    dialog->Destroy();
}

TEST_F(DialogsTest, ToolSettingsAreClampedIntoTheSliderRanges) {
    SettingsDialogTools dialog(nullptr, wxID_ANY, "Tool settings");
    ToolSettings in;
    // Values outside a range move to its nearest end: 500 becomes 200, 0 becomes 2, 101 becomes
    // 100 and -3 becomes 1. The erosion of 7 lies inside and stays. A grid spacing of 0 is allowed
    // and must not be raised; its upper end is tested below, where 250 becomes 100.
    in.brushSize = 500;
    in.penRange = 0;
    in.gridSpacing = 0;
    in.wandSensitivity = 101;
    in.dilation = -3;
    in.erosion = 7;
    in.aiRefinement = true;
    FillToolSettingsDialog(dialog, in);
    ToolSettings out = ReadToolSettingsDialog(dialog);
    EXPECT_EQ(out.brushSize, 200);
    EXPECT_EQ(out.penRange, 2);
    EXPECT_EQ(out.gridSpacing, 0);
    EXPECT_EQ(out.wandSensitivity, 100);
    EXPECT_EQ(out.dilation, 1);
    EXPECT_EQ(out.erosion, 7);
    EXPECT_TRUE(out.aiRefinement);
    in.gridSpacing = 250;
    FillToolSettingsDialog(dialog, in);
    EXPECT_EQ(ReadToolSettingsDialog(dialog).gridSpacing, 100);
}

TEST_F(DialogsTest, ToolSettingsOkAndCancelEndWithTheirCodes) {
    // The event goes to the dialog with the id of the button, and ShowModal must return that same
    // id. One screenshot is enough, so it is taken in the OK round.
    for (int id : {wxID_OK, wxID_CANCEL}) {
        auto* dialog = new SettingsDialogTools(nullptr, wxID_ANY, "Tool settings");
        int result = dtest::RunModal(dialog, {[&] {
            if (id == wxID_OK) {
                vptest::Pump(300);
                vptest::SaveScreenshot(dialog, "dialogs-tool-settings");
            }
            wxCommandEvent event(wxEVT_BUTTON, id);
            dialog->GetEventHandler()->ProcessEvent(event);
        }});
        EXPECT_EQ(result, id);
        dialog->Destroy();
    }
}

TEST_F(DialogsTest, TheFrameKeepsThePanelBelowTheTitleBar) {
    SettingsDialogTools dialog(nullptr, wxID_ANY, "Tool settings");
    auto* bar = dynamic_cast<myDialogTitleBar*>(dialog.GetChildren().GetFirst()->GetData());
    ASSERT_NE(bar, nullptr);
    // The order of the children matters here: title bar first, panel second.
    wxWindow* panel = dialog.GetChildren().GetFirst()->GetNext()->GetData();
    EXPECT_EQ(panel->GetName(), "panel");
    EXPECT_EQ(bar->GetSize().x, dialog.GetClientSize().x);
    EXPECT_GE(panel->GetPosition().y, bar->GetSize().y);
    // A panel smaller than the minimum of its sizer would cut off controls.
    EXPECT_GE(panel->GetSize().y, panel->GetSizer()->GetMinSize().y);
    EXPECT_EQ(panel->GetBackgroundColour(), dialog.GetBackgroundColour());
}

}  // namespace
