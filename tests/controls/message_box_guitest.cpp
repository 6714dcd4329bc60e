/*
 * Checks the message box and the message dialog, mostly while they are modal. ShowModal and
 * ShowMessage block the test, so input and measurements are queued first with WhileModal and run
 * inside the modal loop. They leave their findings in captured locals, which the test compares
 * once the loop has ended. Tests of pure geometry or of construction need no loop and call the
 * classes directly.
 */
#include "controls/kit_helpers.h"
#include "controls/message_box.h"
#include "controls/text_button.h"
#include "controls/theme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <wx/app.h>
#include <wx/uiaction.h>

#include "controls_gui_support.h"
#include "gui_support.h"

namespace {

// Runs `drive` from inside the modal loop of the next ShowModal.
void WhileModal(std::function<void()> drive) {
    // Must be queued before the blocking call, since the modal loop is what runs it. The function
    // is captured by copy because the parameter is gone by then. The locals it refers to survive,
    // as the test is still waiting in ShowModal. The short pump lets the box appear before it is
    // driven.
    wxTheApp->CallAfter([drive] {
        ctest::Pump(50);
        drive();
    });
}

// Returns the first top-level window whose dynamic type matches, or null. ShowMessage hands out no
// pointer, so this is how a driver reaches its box.
template <class T>
T* FindTopLevel() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<T*>(w)) return t;
    return nullptr;
}

// Each test starts from the reset theme, so the colours it compares do not depend on a theme
// chosen by an earlier test.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { ResetThemeState(); }
};

TEST_F(MessageBoxTest, OneLineBoxGeometryAndEnter) {
    const wxString text = "Cannot open the file.";
    wxSize t = MeasureMessageText(text);
    MyMessageBox* box = new MyMessageBox(text);
    wxSize client;
    wxRect ok;
    // Starts as true so that the test fails if the driver never gets to the check.
    bool escapeEnded = true;
    wxColour background, frame;
    WhileModal([&] {
        client = box->GetClientSize();
        ok = box->GetOkButton()->GetRect();
        wxImage image = ctest::Grab(box);
        // Both points avoid the text: (20, 20) lies in the margin and (0, 0) on the outermost
        // frame pixel.
        background = ctest::PixelAt(image, 20, 20);
        frame = ctest::PixelAt(image, 0, 0);
        // Escape and other keys are consumed and do not end the box.
        ctest::Key(box, wxEVT_CHAR_HOOK, WXK_ESCAPE);
        ctest::Key(box, wxEVT_CHAR_HOOK, 'a');
        ctest::Pump(50);
        escapeEnded = !box->IsModal();
        ctest::Key(box, wxEVT_CHAR_HOOK, WXK_RETURN);
    });
    EXPECT_EQ(1, box->ShowModal());
    EXPECT_FALSE(escapeEnded);
    EXPECT_EQ(wxSize(t.x + 100, t.y + 149), client);
    EXPECT_EQ(wxSize(50, 29), ok.GetSize());
    EXPECT_EQ((client.x - 50) / 2, ok.x);
    // For a text 13 pixels high the client height is 162, so the button starts at (162 - 29) / 2 +
    // 13 + 20 = 99 and ends well inside.
    EXPECT_EQ((client.y - 29) / 2 + t.y + 20, ok.y);  // short texts keep the centred place
    EXPECT_TRUE(ctest::Near(GetThemeColor(MY_MESSAGE_BOX_BACKGROUND_COLOR), background));
    EXPECT_TRUE(ctest::Near(GetThemeColor(SPECIAL_COLOR), frame));
    box->Destroy();
}

// The centred formula of the one-line test moves the button down by 1.5 pixels per pixel of text,
// but the box grows by only one. At height 81 the client is 230 high and the button, at y 201,
// ends exactly on the last row, 229. At height 200 it would start at 380 in a client 349 high, so
// tall texts need another place.
TEST_F(MessageBoxTest, OkButtonStaysInsideForTallTexts) {
    wxString lines;
    for (int i = 0; i < 30; ++i) lines += wxString::Format("line %d of a long report\n", i);
    wxSize t = MeasureMessageText(lines);
    EXPECT_GT(t.y, 200);
    // The widest line decides the width. Subtracting 1 makes the strict comparison accept an equal
    // width too.
    EXPECT_GT(t.x, MeasureMessageText("line 10 of a long report").x - 1);
    for (int h : {10, 13, 40, 41, 80, 81, 200, 1000}) {
        wxSize extent(100, h);
        wxSize client = MyMessageBox::ClientSizeFor(extent);
        wxRect ok = MyMessageBox::OkButtonRectFor(extent);
        EXPECT_LE(ok.GetBottom(), client.y - 1) << h;
        EXPECT_GE(ok.y, 50 + h) << "the button must not cover the text, height " << h;
    }
}

TEST_F(MessageBoxTest, ShowMessageEndsWithTheOkButton) {
    bool sawBox = false;
    WhileModal([&] {
        MyMessageBox* box = FindTopLevel<MyMessageBox>();
        ASSERT_NE(nullptr, box);
        sawBox = box->IsModal();
        MyTextButton* ok = box->GetOkButton();
        ctest::Click(ok, 10, 10);
    });
    ShowMessage("A notice for the user.\nWith a second line.");
    EXPECT_TRUE(sawBox);
    // A destroyed top-level window stays in wxTopLevelWindows until its deferred deletion runs, so
    // events are pumped before the search.
    ctest::Pump(30);
    EXPECT_EQ(nullptr, FindTopLevel<MyMessageBox>());
}

TEST_F(MessageBoxTest, ShowMessageEndsWithTheRealEnterKey) {
    bool escapeIgnored = false;
    bool forced = false;
    WhileModal([&] {
        MyMessageBox* box = FindTopLevel<MyMessageBox>();
        ASSERT_NE(nullptr, box);
        box->Raise();
        // Simulated keys go to whichever window has the keyboard focus, so the box has to be
        // active before any are sent.
        ctest::PumpUntil([&] { return box->IsActive(); }, 1000);
        wxUIActionSimulator sim;
        sim.Char(WXK_ESCAPE);
        ctest::Pump(100);
        escapeIgnored = box->IsModal();
        sim.Char(WXK_RETURN);
        // Should the display deliver no key, end the box so that the test cannot hang.
        wxTheApp->CallAfter([box, &forced] {
            ctest::Pump(500);
            // The search comes first: if the box has already been deleted, the pointer is only
            // compared and IsModal() is not called on it.
            if (FindTopLevel<MyMessageBox>() == box && box->IsModal()) {
                forced = true;
                box->EndModal(0);
            }
        });
    });
    ShowMessage("Press Enter.");
    EXPECT_TRUE(escapeIgnored);
    EXPECT_FALSE(forced);
}

TEST_F(MessageBoxTest, DialogStylesLayoutAndResults) {
    struct Case {
        int style;
        int pressed;  // button id to click, or 0 for Enter
        int expected;
        int minWidth;  // with a short text the width is exactly this (0: the text's width + 100)
        int buttons;
        const char* text;
    } cases[] = {
        {wxOK, wxID_OK, wxID_OK, 0, 1, "Continue?"},
        {wxOK, 0, wxID_OK, 0, 1, "Ok."},
        {wxYES_NO, wxID_YES, wxID_YES, 240, 2, "Continue?"},
        {wxYES_NO, wxID_NO, wxID_NO, 240, 2, "Continue?"},
        {wxYES_NO | wxCANCEL, wxID_CANCEL, wxID_CANCEL, 300, 3, "Continue?"},
        {wxYES_NO | wxCANCEL, wxID_YES, wxID_YES, 300, 3, "Continue?"},
    };
    for (const Case& c : cases) {
        MyMessageDialog dialog(nullptr, c.text, c.style);
        std::vector<MyTextButton*> buttons;
        // The order is the expected one from left to right, which the spacing check below relies
        // on. A getter returns null for a button the style does not ask for.
        for (MyTextButton* b : {dialog.GetYesButton(), dialog.GetNoButton(), dialog.GetCancelButton(),
                                dialog.GetOkButton()})
            if (b) buttons.push_back(b);
        ASSERT_EQ(static_cast<size_t>(c.buttons), buttons.size()) << c.style;
        wxSize t = MeasureMessageText(c.text);
        wxSize client = dialog.GetClientSize();
        // In English the labels fit the 50-pixel buttons: the box is as wide as its style says.
        EXPECT_EQ(c.minWidth ? std::max(c.minWidth, t.x + 100) : t.x + 100, client.x) << c.style << " " << c.text;
        // The height adds up from 30 above the text, the text, 30 to the buttons, 29 for the
        // buttons and 30 below them.
        EXPECT_EQ(t.y + 119, client.y);
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(t.y + 60, buttons[i]->GetPosition().y);
            EXPECT_EQ(wxSize(50, 29), buttons[i]->GetSize());
            if (i > 0) {
                EXPECT_EQ(80, buttons[i]->GetPosition().x - buttons[i - 1]->GetPosition().x);
            }
        }
        // The group is centred.
        int left = buttons.front()->GetPosition().x, right = buttons.back()->GetRect().GetRight() + 1;
        // Three buttons 80 apart span 2 * 80 + 50 = 210 pixels, which leaves 45 on either side of
        // a 300-pixel box. The tolerance of 1 covers an odd remainder.
        EXPECT_NEAR(client.x - right, left, 1) << c.style;
        EXPECT_EQ(30, dialog.GetTextPosition().y);
        int buttonEvents = 0;
        // Skip() passes the event on to the remaining handlers, so counting does not swallow the
        // press. Enter must also arrive as exactly one button event.
        dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
            ++buttonEvents;
            e.Skip();
        });
        WhileModal([&] {
            if (c.pressed == 0) {
                ctest::Key(&dialog, wxEVT_CHAR_HOOK, WXK_RETURN);
            } else {
                wxWindow* b = dialog.FindWindow(c.pressed);
                ASSERT_NE(nullptr, b);
                ctest::Click(b, 10, 10);
            }
        });
        EXPECT_EQ(c.expected, dialog.ShowModal()) << c.style;
        EXPECT_EQ(1, buttonEvents) << c.style;
    }
}

// Enter must leave a Yes/No dialog open. The click on No then ends it, and the result wxID_NO
// confirms which input did so.
TEST_F(MessageBoxTest, EnterOnlyPressesOkInTheOkDialog) {
    MyMessageDialog dialog(nullptr, "Yes or no?", wxYES_NO);
    bool endedByEnter = true;
    WhileModal([&] {
        ctest::Key(&dialog, wxEVT_CHAR_HOOK, WXK_RETURN);
        ctest::Pump(50);
        endedByEnter = !dialog.IsModal();
        ctest::Click(dialog.GetNoButton(), 10, 10);
    });
    EXPECT_EQ(wxID_NO, dialog.ShowModal());
    EXPECT_FALSE(endedByEnter);
}

TEST_F(MessageBoxTest, DialogWithoutKnownStyleHasNoButtons) {
    MyMessageDialog dialog(nullptr, "Odd", 0);
    EXPECT_EQ(nullptr, dialog.GetOkButton());
    EXPECT_EQ(nullptr, dialog.GetYesButton());
    wxSize t = MeasureMessageText("Odd");
    // With no buttons the text is centred in a width of 300. Adding 0.5 before the cast rounds
    // halves up: a text 25 wide gives 137.5 and so x = 138.
    EXPECT_EQ(static_cast<int>((300 - t.x) * 0.5f + 0.5f), dialog.GetTextPosition().x);
    MyMessageDialog withoutParent("Saved.", wxOK);
    EXPECT_NE(nullptr, withoutParent.GetOkButton());
    EXPECT_EQ(nullptr, withoutParent.GetParent());
}

}  // namespace
