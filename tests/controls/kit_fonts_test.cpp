// The font list box, the face and size panels, the font dialog and the font control, driven
// through real pointer and key input under Xvfb with the installed fonts.
#include "controls/bitmap_toggle_buttons.h"
#include "controls/font_ctrl.h"
#include "controls/font_dialog.h"
#include "controls/font_list_box.h"
#include "controls/font_panels.h"
#include "controls/spin_ctrl.h"
#include "controls/text_button.h"
#include "controls/text_ctrl.h"
#include "controls/theme.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <wx/timer.h>
#include <wx/app.h>
#include <wx/fontenum.h>
#include <wx/fontpicker.h>
#include <wx/sizer.h>

#include "controls_gui_support.h"
#include "kit_small_support.h"

namespace {

// Tests the font list, the size panel, the font dialog and the font control, from single calls up
// to whole sessions with clicks and keys. A dialog that the test opens itself is driven through
// WhileModal; one that a control opens in answer to a click is awaited with WhenModal. Drivers
// finish with EndIfStillModal, so lost input ends in a failed check. FontLog counts the
// notifications, and most steps wait for the count to rise before the next click, which ties each
// notification to one action. Tests that depend on a certain face are skipped where it is not
// installed.
class KitFonts : public ::testing::Test {
protected:
    void SetUp() override {
        ResetThemeState();
        ctest::PointerAway();
    }
    // The control's dialog is reached through static functions and does not belong to one control.
    // Without this it would live on into the next test with the state this one left.
    void TearDown() override { MyFontCtrl::DestroyFontDialog(); }
};

// For a dialog that the test opens itself: call it just before the dialog is shown, so that the
// queued work runs inside the modal loop.
void WhileModal(std::function<void()> drive) {
    wxTheApp->CallAfter([drive] {
        ctest::Pump(80);
        drive();
    });
}

// Ends a modal dialog that real input did not end, so that no test can hang.
void EndIfStillModal(wxDialog* dialog) {
    // Queued after the driver's last input, which gets 600 milliseconds to take effect. The result
    // -1 is neither wxID_OK nor wxID_CANCEL, so the check on the modal result fails when the input
    // was lost.
    wxTheApp->CallAfter([dialog] {
        ctest::Pump(600);
        if (dialog->IsModal()) dialog->EndModal(-1);
    });
}

// Runs the driver once the dialog that the caller is about to open runs modally (polled by a
// timer, for at most five seconds).
void WhenModal(std::function<wxDialog*()> dialog, std::function<void()> drive) {
    // A timer is needed because the dialog may not exist yet when this is called, and the click
    // that opens it blocks its caller. The timer keeps running inside the modal loop and is
    // deleted by the callback below.
    auto* timer = new wxTimer();
    // The handler is a lambda with constant captures, so the counter is held through a pointer,
    // which also keeps it alive after this function returns.
    auto tries = std::make_shared<int>(0);
    timer->Bind(wxEVT_TIMER, [timer, tries, dialog, drive](wxTimerEvent&) {
        wxDialog* d = dialog();
        // The counter rises only on ticks that find no modal dialog. At 20 milliseconds a tick,
        // the 250th ends the wait after five seconds with ready false, and the driver is not run.
        if ((!d || !d->IsModal()) && ++*tries < 250) return;
        timer->Stop();
        const bool ready = d && d->IsModal();
        // Driven from outside the timer's own handler, which must not run while it is deleted.
        wxTheApp->CallAfter([timer, ready, drive] {
            delete timer;
            if (!ready) return;
            ctest::Pump(80);
            drive();
        });
    });
    timer->Start(20);
}

// Counts the font notifications a handler receives and keeps the last font they carried.
struct FontLog {
    // The handler keeps a pointer to this object, so a log must stay where it was created for as
    // long as events can arrive. It does not skip the event, so handlers bound earlier to the same
    // object do not see it.
    explicit FontLog(wxEvtHandler* handler) {
        handler->Bind(wxEVT_FONTPICKER_CHANGED, [this](wxFontPickerEvent& e) {
            ++count;
            last = e.GetFont();
        });
    }
    int count = 0;
    wxFont last;
};

// A face the tests can rely on: DejaVu comes with the toolkit's default fonts.
wxString PickInstalledFace(const wxString& wanted) {
    // An empty result means the face is missing. Callers then skip the test, as the toolkit would
    // otherwise put another face in its place.
    return wxFontEnumerator::IsValidFacename(wanted) ? wanted : wxString();
}

void ClickRow(myFontDialogListBox* list, int index) {
    // Only brings the row into view. The change itself has to come from the click, because
    // clicking a row that is already selected posts nothing.
    list->SetStringSelection(list->GetRow(index)->GetLabel(), false);  // scroll it to the top
    ctest::Pump(40);
    kittest::RealClick(list->GetRow(index), 20, 13);
}

struct SearchCase {
    const char* text;
    bool found;
    int selected;  // row selected afterwards
};

TEST_F(KitFonts, ListSearchIsCaseBlindDropsTrailingBlanksOnly) {
    ctest::Host host(wxSize(300, 300));
    // At 130 pixels the list is too low for all seven rows, so finding the last one has to scroll.
    auto* list = new myFontDialogListBox(host.panel(), 50, wxSize(200, 130));
    for (const char* label : {"Sans", "Alpha Sans", "beta serif", "Gamma Mono", "Delta", "Epsilon", "Zeta"})
        list->Append(label);
    // The order counts, because each search starts from the selection the one before it left:
    // "zzz" expects row 0 since the empty text has just selected it. " sans" passes over "Sans",
    // which has no blank in front, and matches inside "Alpha Sans".
    const SearchCase cases[] = {
        {"SANS  ", true, 0},  // upper case, trailing blanks dropped
        {" sans", true, 1},   // a leading blank counts
        {"ta ser", true, 2},  // anywhere in the label
        {"", true, 0},        // empty text: the first row
        {"zzz", false, 0},    // no match: the selection stays
    };
    for (const SearchCase& c : cases) {
        EXPECT_EQ(c.found, list->SetStringSelection(c.text, true)) << c.text;
        EXPECT_EQ(c.selected, list->GetSelection()) << c.text;
    }
    list->SetStringSelection("zeta", true);
    const int top = list->GetTopRow();
    EXPECT_GT(top, 0) << "the match scrolls towards the top";
    // A failed search leaves the scroll position alone as well as the selection.
    EXPECT_FALSE(list->SetStringSelection("nothing like it", true));
    EXPECT_EQ(top, list->GetTopRow());
    EXPECT_EQ("Zeta", list->GetStringSelection());
    kittest::EventLog log(host.panel(), {wxEVT_LISTBOX});
    // Gives any event still waiting in the queue the chance to reach the log before the count is
    // read.
    ctest::Pump(60);
    EXPECT_EQ(0, log.Count(wxEVT_LISTBOX)) << "searching posts nothing";
}

TEST_F(KitFonts, ListClicksAndKeysPostOnlyRealChanges) {
    ctest::Host host(wxSize(300, 300));
    auto* list = new myFontDialogListBox(host.panel(), 51, wxSize(200, 200));
    for (const char* label : {"one", "two", "three"}) list->Append(label);
    kittest::EventLog log(host.panel(), {wxEVT_LISTBOX});
    ctest::Pump(60);
    ClickRow(list, 1);
    // The later counts build on this first event, so the test stops here if it is missing.
    ASSERT_TRUE(ctest::PumpUntil([&] { return log.Count(wxEVT_LISTBOX) == 1; }, 1000));
    EXPECT_EQ("two", list->GetStringSelection());
    EXPECT_EQ(GetThemeColor(SPECIAL_COLOR), list->GetRow(1)->GetBackgroundColour());
    kittest::RealClick(list->GetRow(1), 20, 13);  // the selected row again
    ctest::Pump(80);
    EXPECT_EQ(1, log.Count(wxEVT_LISTBOX));

    kittest::RealKey(WXK_DOWN);
    kittest::RealKey(WXK_DOWN);  // already the last row: kept, and still posted
    // One event from the click plus one for each of the two Down keys makes three, although the
    // second key could not move the selection.
    ASSERT_TRUE(ctest::PumpUntil([&] { return log.Count(wxEVT_LISTBOX) == 3; }, 1000));
    EXPECT_EQ("three", list->GetStringSelection());
    // The row that lost the selection must get its normal background back, or two rows would look
    // selected.
    EXPECT_EQ(GetThemeColor(DARK_BACKGROUND_COLOR), list->GetRow(1)->GetBackgroundColour());
    // None of these keys may move the selection or post an event. The casts give the list a single
    // element type.
    for (int key : {int(WXK_TAB), int(WXK_ESCAPE), int('A')}) kittest::RealKey(key);
    ctest::Pump(80);
    EXPECT_EQ(3, log.Count(wxEVT_LISTBOX));
    EXPECT_EQ("three", list->GetStringSelection());
}

TEST_F(KitFonts, SizePanelSpinAndRows) {
    // With its own, empty list of faces the dialog does not depend on the installed fonts. The
    // list is passed by pointer, so it is declared first and outlives the dialog.
    const wxArrayString faces;
    myFontDialog dialog(wxID_ANY, wxDefaultPosition, &faces);
    myFontDialogFontSize* sizes = dialog.GetSizePanel();
    myFontDialogListBox* list = sizes->GetList();
    ASSERT_EQ(16, list->GetCount());
    EXPECT_EQ("72", list->GetRow(15)->GetLabel());
    EXPECT_EQ(1, sizes->GetSpinCtrl()->GetMin()) << "a 0-point font would draw nothing";

    sizes->SetValue(36);
    EXPECT_EQ(36, sizes->GetValue());
    EXPECT_EQ("36", list->GetStringSelection());
    // The value and the list may differ: any size can be set, and a size without a row leaves the
    // last selected row as it is.
    sizes->SetValue(13);  // no row holds 13
    EXPECT_EQ(13, sizes->GetValue());
    EXPECT_EQ("36", list->GetStringSelection());
}

TEST_F(KitFonts, WeightSurvivesTheRoundTrip) {
    const wxString face = PickInstalledFace("DejaVu Sans");
    if (face.empty()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    myFontDialog dialog(wxID_ANY, wxDefaultPosition);
    struct Case {
        int weight;
        bool pressed;
        int after;
    };
    // The Bold button has only two states, but the exact weight must survive. 500 shows as not
    // bold and 600 as bold, yet each comes back unchanged, not rounded to 400 or 700.
    const Case cases[] = {{100, false, 100}, {300, false, 300}, {449, false, 449}, {450, false, 450},
                          {500, false, 500}, {600, true, 600},  {700, true, 700},  {900, true, 900}};
    for (const Case& c : cases) {
        wxFont font(wxFontInfo(12).FaceName(face));
        font.SetNumericWeight(c.weight);
        dialog.ShowFont(font, false);
        EXPECT_EQ(c.pressed, dialog.GetBoldButton()->GetValue()) << c.weight;
        dialog.BuildFont();
        EXPECT_EQ(c.after, dialog.GetSelectedFont().GetNumericWeight()) << c.weight;
        EXPECT_EQ(12, dialog.GetSelectedFont().GetPointSize());
    }
    wxFont light(wxFontInfo(12).FaceName(face));
    light.SetNumericWeight(300);
    dialog.ShowFont(light, false);
    // The weight changes only when the button no longer matches the font shown: 300 leaves it up,
    // and pressing it gives 700.
    dialog.GetBoldButton()->SetValue(true);  // the user asks for bold
    dialog.BuildFont();
    EXPECT_EQ(700, dialog.GetSelectedFont().GetNumericWeight());

    // Italic is not kept as exactly as the weight: a slanted font presses the button and comes
    // back as italic.
    wxFont slanted(wxFontInfo(12).FaceName(face).Style(wxFONTSTYLE_SLANT));
    dialog.ShowFont(slanted, false);
    EXPECT_TRUE(dialog.GetItalicButton()->GetValue());
    dialog.BuildFont();
    EXPECT_EQ(wxFONTSTYLE_ITALIC, dialog.GetSelectedFont().GetStyle());
}

TEST_F(KitFonts, UnknownOrEmptyFaceKeepsTheFontValid) {
    const wxString face = PickInstalledFace("DejaVu Sans");
    if (face.empty()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    wxFont font(wxFontInfo(11).FaceName(face));
    // A refused face returns false and leaves the font as it was, which the checks below confirm.
    EXPECT_FALSE(SetFontFaceSafely(font, ""));
    EXPECT_FALSE(SetFontFaceSafely(font, "No Such Face 123"));
    ASSERT_TRUE(font.IsOk());
    EXPECT_EQ(face, font.GetFaceName());

    // Covers a dialog with no faces to choose from and one whose only face does not exist. In
    // both, BuildFont has to fall back on the face of the font that was shown.
    for (const wxArrayString& rows : {wxArrayString(), wxArrayString(1, "No Such Face 123")}) {
        myFontDialog dialog(wxID_ANY, wxDefaultPosition, &rows);
        dialog.ShowFont(font, false);
        dialog.BuildFont();
        ASSERT_TRUE(dialog.GetSelectedFont().IsOk());
        EXPECT_EQ(face, dialog.GetSelectedFont().GetFaceName());
        EXPECT_EQ(11, dialog.GetSelectedFont().GetPointSize());
    }
}

TEST_F(KitFonts, FaceOnlyHidesTheSizeColumn) {
    const wxArrayString faces(1, "DejaVu Sans");
    myFontDialog dialog(wxID_ANY, wxDefaultPosition, &faces);
    EXPECT_EQ(wxSize(491, 409), dialog.GetClientSize());
    // The flag asks for the face alone. The window then shrinks from 491 to 386 pixels, so the
    // size column takes up 105; the call with false has to undo this completely.
    dialog.ShowFont(wxNullFont, true);
    EXPECT_EQ(wxSize(386, 409), dialog.GetClientSize());
    EXPECT_FALSE(dialog.GetSizePanel()->IsShown());
    // The panel is disabled as well as hidden.
    EXPECT_FALSE(dialog.GetSizePanel()->IsEnabled());
    dialog.ShowFont(wxNullFont, false);
    EXPECT_EQ(wxSize(491, 409), dialog.GetClientSize());
    EXPECT_TRUE(dialog.GetSizePanel()->IsShown());
}

TEST_F(KitFonts, ChoosingAFaceAndSizeReturnsThatFont) {
    const wxString serif = PickInstalledFace("DejaVu Serif");
    const wxString sans = PickInstalledFace("DejaVu Sans");
    if (serif.empty() || sans.empty()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    myFontDialog dialog(wxID_ANY, wxDefaultPosition);
    wxEvtHandler target;
    FontLog log(&target);
    // The target is set before anything is shown, so a notification sent while the dialog is being
    // filled would be counted too.
    dialog.SetTarget(&target);
    ctest::Pump(60);
    EXPECT_EQ(0, log.count) << "building posts nothing";

    WhileModal([&] {
        EXPECT_EQ(sans, dialog.GetFacePanel()->GetValue()) << "opened on the given face";
        EXPECT_EQ(0, log.count) << "showing a font posts nothing";
        myFontDialogListBox* faces = dialog.GetFacePanel()->GetList();
        // Compares whole labels, because the list's own search also matches parts: a name can be
        // contained in a longer one.
        int serifRow = -1;
        for (int i = 0; i < faces->GetCount(); ++i)
            if (faces->GetRow(i)->GetLabel() == serif) serifRow = i;
        ASSERT_GE(serifRow, 0);
        ClickRow(faces, serifRow);
        // Waiting for the count after each action keeps the notifications apart: the face makes
        // one, the size the second and the italic button the third.
        ctest::PumpUntil([&] { return log.count == 1; }, 1000);
        EXPECT_EQ(serif, dialog.GetFacePanel()->GetTextCtrl()->GetValue());
        ClickRow(dialog.GetSizePanel()->GetList(), 13);  // "36"
        ctest::PumpUntil([&] { return log.count == 2; }, 1000);
        EXPECT_EQ(36, dialog.GetSizePanel()->GetSpinCtrl()->GetValue());
        kittest::RealClick(dialog.GetItalicButton(), 10, 14);
        ctest::PumpUntil([&] { return log.count == 3; }, 1000);
        kittest::SaveWindowShot(&dialog, "kit-font-dialog");
        kittest::RealKey(WXK_RETURN);
        EndIfStillModal(&dialog);
    });
    // Opens with the sans face at 12 points, so the serif face, the 36 and the italic style
    // checked below must all come from the driver's clicks. The weight was not touched and stays
    // normal.
    EXPECT_EQ(wxID_OK, dialog.ShowModalWithFont(wxFont(wxFontInfo(12).FaceName(sans)), false));
    const wxFont chosen = dialog.GetSelectedFont();
    EXPECT_EQ(serif, chosen.GetFaceName());
    EXPECT_EQ(36, chosen.GetPointSize());
    EXPECT_EQ(wxFONTSTYLE_ITALIC, chosen.GetStyle());
    EXPECT_EQ(wxFONTWEIGHT_NORMAL, chosen.GetWeight());
    EXPECT_EQ(3, log.count) << "one notification per change";
    EXPECT_TRUE(log.last.IsOk());
    EXPECT_EQ(nullptr, dialog.GetTarget()) << "Enter drops the target";
}

TEST_F(KitFonts, CancelRestoresTheOpeningFont) {
    const wxString sans = PickInstalledFace("DejaVu Sans");
    if (sans.empty()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    myFontDialog dialog(wxID_ANY, wxDefaultPosition);
    wxEvtHandler target;
    FontLog log(&target);
    dialog.SetTarget(&target);
    const wxFont opening(wxFontInfo(14).FaceName(sans));
    WhileModal([&] {
        // Two real changes come first, so that Cancel has something to take back. Both
        // notifications are awaited before the click on Cancel.
        kittest::RealClick(dialog.GetBoldButton(), 10, 14);
        kittest::RealClick(dialog.GetItalicButton(), 10, 14);
        ctest::PumpUntil([&] { return log.count == 2; }, 1000);
        wxWindow* cancel = dialog.FindWindow(wxID_CANCEL);
        kittest::RealClick(cancel, 10, 10);
        EndIfStillModal(&dialog);
    });
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModalWithFont(opening, false));
    // Lets a late notification arrive, so that the unchanged count really shows the restore was
    // silent.
    ctest::Pump(60);
    EXPECT_EQ(2, log.count) << "the restore posts nothing";
    EXPECT_EQ(opening, dialog.GetSelectedFont());
}

TEST_F(KitFonts, FontControlAdoptsLiveChangesAndRestoresOnCancel) {
    const wxString sans = PickInstalledFace("DejaVu Sans");
    if (sans.empty()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    ctest::Host host(wxSize(400, 200));
    const wxFont start(wxFontInfo(12).FaceName(sans));
    auto* control = new MyFontCtrl(host.panel(), 77, start, wxPoint(20, 20), wxSize(240, 30), 10);
    FontLog log(host.panel());
    std::vector<int> ids;
    // Handlers bound later run first, so this one sees each event before the log does. Skip passes
    // the event on; without it the log would count nothing.
    host.panel()->Bind(wxEVT_FONTPICKER_CHANGED, [&](wxFontPickerEvent& e) {
        ids.push_back(e.GetId());
        e.Skip();
    });
    EXPECT_EQ(" | 12", control->GetSizeText());
    ctest::Pump(60);

    // Asks whether the dialog exists before fetching it, since the polling starts before the click
    // has opened it.
    WhenModal([] { return MyFontCtrl::HasFontDialog() ? MyFontCtrl::GetFontDialog() : nullptr; }, [&] {
        myFontDialog* dialog = MyFontCtrl::GetFontDialog();
        EXPECT_TRUE(control->IsDialogShown());
        EXPECT_TRUE(wxRect(wxPoint(0, 0), wxGetDisplaySize()).Contains(dialog->GetScreenRect()))
            << "the dialog stays on the screen";
        kittest::RealClick(dialog->GetBoldButton(), 10, 14);
        ctest::PumpUntil([&] { return log.count == 1; }, 1000);
        // The control takes over the bold font while the dialog is still open, without waiting for
        // OK.
        EXPECT_EQ(700, control->GetSelectedFont().GetNumericWeight()) << "live change adopted";
        kittest::RealClick(dialog->FindWindow(wxID_CANCEL), 10, 10);
        EndIfStillModal(dialog);
    });
    // The wait must be set up before this call, because the whole dialog session runs inside it.
    kittest::RealClick(control, 30, 15);  // opens the dialog; returns when it has closed
    // The first event was the live change to bold, the second tells listeners that Cancel brought
    // the old font back. Without the second, a listener that follows the events would stay bold.
    ASSERT_TRUE(ctest::PumpUntil([&] { return log.count == 2; }, 3000));
    EXPECT_FALSE(control->IsDialogShown());
    EXPECT_EQ(start, control->GetSelectedFont());
    EXPECT_EQ(start, log.last) << "the last event carries the restored font";
    // Both events carry the control's id, so a listener can tell which control has changed.
    EXPECT_EQ((std::vector<int>{77, 77}), ids);

    control->Disable();
    kittest::RealClick(control, 30, 15);
    ctest::Pump(100);
    EXPECT_EQ(2, log.count) << "a disabled control opens nothing";
}

TEST_F(KitFonts, FontControlDialogPositionStaysOnTheScreen) {
    const wxRect area = wxRect(wxPoint(0, 0), wxGetDisplaySize());
    const wxSize dialog(491, 430);
    // Away from the edges the dialog opens 350 pixels to the left of the given point and 20 below
    // it: 500 - 350 = 150 and 100 + 20 = 120.
    EXPECT_EQ(wxPoint(150, 120), MyFontCtrl::DialogPositionFor(wxPoint(500, 100), dialog));
    // Here 10 - 350 would be -340, so the position is held at 0.
    const wxPoint left = MyFontCtrl::DialogPositionFor(wxPoint(10, 100), dialog);
    EXPECT_EQ(0, left.x) << "near the left edge";
    // Two pixels from the corner, the plain offset gives x = width - 352, but a dialog 491 pixels
    // wide must start at width - 491 or further left to fit. The height is limited in the same
    // way.
    const wxPoint corner = MyFontCtrl::DialogPositionFor(wxPoint(area.width - 2, area.height - 2), dialog);
    EXPECT_EQ(area.width - dialog.x, corner.x);
    EXPECT_EQ(area.height - dialog.y, corner.y);
}

// Adds the language code to the font fixture, so the shared dialog is also destroyed after each
// language.
class KitFontLanguages : public KitFonts, public ::testing::WithParamInterface<const char*> {};

TEST_P(KitFontLanguages, FontDialogScreenshot) {
    kittest::ScopedLanguage language(GetParam());
    if (!language.ok()) GTEST_SKIP() << "the catalog of " << GetParam() << " could not be compiled (msgfmt)";
    // Built after the language has been set, so that its texts appear in that language in the
    // screenshot.
    myFontDialog dialog(wxID_ANY, wxDefaultPosition);
    WhileModal([&] {
        kittest::SaveWindowShot(&dialog, std::string("kit-font-dialog-") + GetParam());
        // The title bar in the dark background; below the buttons a 10-pixel strip of the
        // dialog's own WINDOW_BACKGROUND_COLOR.
        const wxImage shot = ctest::Grab(&dialog);
        EXPECT_TRUE(ctest::Near(GetThemeColor(DARK_BACKGROUND_COLOR), ctest::TitleBarPixel(shot)));
        // Four pixels above the lower edge is well inside the strip of 10, and x = 5 keeps to its
        // left end. The colour found is printed if the check fails.
        EXPECT_TRUE(ctest::Near(GetThemeColor(WINDOW_BACKGROUND_COLOR), ctest::PixelAt(shot, 5, shot.GetHeight() - 4)))
            << ctest::PixelAt(shot, 5, shot.GetHeight() - 4).GetAsString().utf8_string();
        kittest::RealClick(dialog.FindWindow(wxID_CANCEL), 10, 10);
        EndIfStillModal(&dialog);
    });
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModalWithFont(wxFont(wxFontInfo(12).FaceName("DejaVu Sans")), false));
}

// Each language runs as a test of its own, so one missing catalog skips only that language.
INSTANTIATE_TEST_SUITE_P(Languages, KitFontLanguages, ::testing::Values("en", "de", "ru"));

}  // namespace
