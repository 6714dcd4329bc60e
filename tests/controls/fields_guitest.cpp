/*
 * Checks the text, integer and spin fields as a user meets them: focus order, highlight, size,
 * range handling and the events that reach the parent. Each test builds its controls on the panel
 * of the fixture's Host, drives them with synthetic events or the real keyboard and pointer, then
 * compares values, shown text, recorded events or pixels. Events gather in the Host's list, so a
 * test clears it before the action it wants to count. Tests that need keyboard focus are skipped
 * when the display does not grant it.
 */
#include "controls/colour_picker_dialog.h"
#include "controls/font_dialog.h"
#include "controls/font_panels.h"
#include "controls/hex_colour_field.h"
#include "controls/spin_ctrl.h"
#include "controls/text_ctrl.h"
#include "controls/theme.h"
#include "controls/theme_sample_dialog.h"

#include <functional>

#include <gtest/gtest.h>

#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "controls_gui_support.h"
#include "gui_support.h"

using ctest::Host;

namespace {

// GoogleTest builds a new fixture for every test, so each one starts with its own frame and an
// empty event list. The theme is reset and the pointer parked away from the controls, since
// leftover hover or theme colours would change the colour checks. Controls made on the host's
// panel are its children and go away with the frame.
class FieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetThemeState();
        ctest::PointerAway();
    }
    // Waits up to a second and reports whether the focus arrived. Tests use the first call to
    // decide on skipping, and assert on later calls because focus has been shown to work by then.
    bool FocusOn(wxWindow* w) {
        host.frame()->Raise();
        w->SetFocus();
        return ctest::PumpUntil([&] { return w->HasFocus(); }, 1000);
    }
    Host host;
};

TEST_F(FieldTest, TabChain) {
    auto* a = new MyTextCtrl(host.panel(), wxID_ANY, "a", wxPoint(10, 10), wxSize(60, 14));
    auto* b = new MyTextCtrl(host.panel(), wxID_ANY, "b", wxPoint(10, 30), wxSize(60, 14));
    auto* c = new MyTextCtrl(host.panel(), wxID_ANY, "c", wxPoint(10, 50), wxSize(60, 14));
    // The chain is a, b, c in both directions, except that a has no previous field and c has no
    // next one. Those two ends are the special cases in the table below.
    a->SetNext(b);
    b->SetNext(c);
    b->SetPrevious(a);
    c->SetPrevious(b);
    a->SetNext(a);  // a self-link is ignored
    EXPECT_EQ(b, a->GetNext());
    if (!FocusOn(a)) GTEST_SKIP() << "the display gives no keyboard focus";
    struct Step {
        MyTextCtrl* from;
        bool shift;
        MyTextCtrl* to;
    } steps[] = {
        {a, false, b}, {b, false, c},
        {c, false, c},  // no next: Tab does nothing and the focus stays
        {c, true, b},   {b, true, a},
        {a, true, b},   // Shift+Tab without a previous field uses next
    };
    // Each step sets the focus afresh, so a step does not depend on where the one before it ended.
    for (const Step& s : steps) {
        ASSERT_TRUE(FocusOn(s.from));
        EXPECT_TRUE(ctest::Key(s.from, wxEVT_KEY_DOWN, WXK_TAB, s.shift));  // never passed on
        ctest::PumpUntil([&] { return s.to->HasFocus(); }, 500);
        EXPECT_TRUE(s.to->HasFocus());
    }
    // An ordinary character has to be left unconsumed, or the native entry would not receive it as
    // typing.
    EXPECT_FALSE(ctest::Key(a, wxEVT_KEY_DOWN, 'x'));

    // The real Tab key from the keyboard follows the chain too (GTK's own focus chain would go
    // from c to nothing or elsewhere): c has no next, so the focus stays.
    wxUIActionSimulator sim;
    ASSERT_TRUE(FocusOn(a));
    sim.Char(WXK_TAB);
    ctest::PumpUntil([&] { return b->HasFocus(); }, 1000);
    EXPECT_TRUE(b->HasFocus());
    ASSERT_TRUE(FocusOn(c));
    sim.Char(WXK_TAB);
    // The focus is expected not to move, and there is no condition to wait for in that case, so
    // the loop runs for a fixed time before the check.
    ctest::Pump(150);
    EXPECT_TRUE(c->HasFocus());
    sim.Char(WXK_TAB, wxMOD_SHIFT);
    ctest::PumpUntil([&] { return b->HasFocus(); }, 1000);
    EXPECT_TRUE(b->HasFocus());
}

TEST_F(FieldTest, HighlightFollowsPointerAndFocus) {
    auto* field = new MyTextCtrl(host.panel(), wxID_ANY, "text", wxPoint(10, 10), wxSize(80, 14));
    auto* other = new MyTextCtrl(host.panel(), wxID_ANY, "other", wxPoint(10, 60), wxSize(80, 14));
    ctest::Pump(30);
    EXPECT_EQ(GetThemeColor(TEXT_ENABLED_COLOR), field->GetForegroundColour());
    EXPECT_EQ(GetThemeColor(DARK_BACKGROUND_COLOR), field->GetBackgroundColour());
    // The focus is put on the other field first, so that hovering is the only thing that can light
    // this one.
    if (!FocusOn(other)) GTEST_SKIP() << "the display gives no keyboard focus";
    ctest::Mouse(field, wxEVT_ENTER_WINDOW, 5, 5);
    EXPECT_EQ(GetThemeColor(SPECIAL_COLOR), field->GetForegroundColour());
    ctest::Mouse(field, wxEVT_LEAVE_WINDOW, 100, 100);
    EXPECT_EQ(GetThemeColor(TEXT_ENABLED_COLOR), field->GetForegroundColour());
    ASSERT_TRUE(FocusOn(field));
    EXPECT_EQ(GetThemeColor(SPECIAL_COLOR), field->GetForegroundColour());
    ctest::Mouse(field, wxEVT_LEAVE_WINDOW, 100, 100);  // focused: stays lit
    EXPECT_EQ(GetThemeColor(SPECIAL_COLOR), field->GetForegroundColour());
    // The earlier leave event was ignored because of the focus; losing the focus now has to put
    // the normal colour back without another pointer event.
    ASSERT_TRUE(FocusOn(other));
    EXPECT_EQ(GetThemeColor(TEXT_ENABLED_COLOR), field->GetForegroundColour());
}

TEST_F(FieldTest, FieldKeepsItsSmallHeightAndThemeBackground) {
    auto* field = new MyTextCtrl(host.panel(), wxID_ANY, "", wxPoint(10, 10), wxSize(60, 14), 8);
    ctest::Pump(50);
    EXPECT_EQ(wxSize(60, 14), field->GetSize());
    // A native entry is read back through its frame, once the theme's colour transitions are over
    // (GTK fades entry colours in for about 200 ms).
    ctest::Pump(400);
    // The picture is of the whole frame, so the field's origin of (10, 10) is added to each
    // position: (40, 17) is the middle of the 60 by 14 field, and (11, 11) lies just inside its
    // corner, where a native border would show.
    wxImage image = ctest::Grab(host.frame());
    EXPECT_TRUE(ctest::Near(GetThemeColor(DARK_BACKGROUND_COLOR), ctest::PixelAt(image, 10 + 30, 10 + 7)))
        << ctest::PixelAt(image, 40, 17).GetAsString().utf8_string();
    EXPECT_TRUE(ctest::Near(GetThemeColor(DARK_BACKGROUND_COLOR), ctest::PixelAt(image, 10 + 1, 10 + 1)));
}

TEST_F(FieldTest, FieldKeepsItsWidthInASizer) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* field = new MyTextCtrl(host.panel(), wxID_ANY, "", wxDefaultPosition, wxSize(200, 14), 8);
    // Proportion 0 without wxEXPAND makes the sizer use the field's minimum size. The test
    // therefore fails if the native entry's own best size replaces the requested 200 by 14.
    sizer->Add(field, 0);
    host.panel()->SetSizer(sizer);
    host.panel()->Layout();
    EXPECT_EQ(wxSize(200, 14), field->GetSize());
    EXPECT_EQ(wxSize(200, 14), field->GetEffectiveMinSize());
}

// The fields of the kit's dialogs come out at the sizes the dialogs make them with.
TEST_F(FieldTest, DialogFieldsKeepTheirSizes) {
    const wxArrayString faces = [] {
        wxArrayString f;
        f.Add("DejaVu Sans");
        return f;
    }();
    // Each case pairs a way to make a dialog with a way to find the field in it, so that one loop
    // can measure unrelated dialog classes. The first maker hands the dialog a pointer to faces,
    // which stays alive for the whole test.
    struct Case {
        const char* name;
        std::function<wxDialog*()> make;
        std::function<MyTextCtrl*(wxDialog*)> field;
        wxSize size;
    } cases[] = {
        {"font search", [&] { return new myFontDialog(wxID_ANY, wxDefaultPosition, &faces); },
         [](wxDialog* d) { return static_cast<myFontDialog*>(d)->GetFacePanel()->GetTextCtrl(); }, wxSize(350, 21)},
        {"colour hex", [] { return new myColorPickerDialog(nullptr, wxID_ANY, wxColour(0, 0, 255)); },
         [](wxDialog* d) -> MyTextCtrl* { return static_cast<myColorPickerDialog*>(d)->GetHexField(); },
         wxSize(80, 14)},
        {"theme sample text", [] { return new MyAppThemeModel(nullptr); },
         [](wxDialog* d) -> MyTextCtrl* {
             // The field is found by its type: the first MyTextCtrl among the content's children
             // is taken. Another text field placed ahead of it in that dialog would be measured
             // instead.
             for (wxWindow* child : static_cast<MyAppThemeModel*>(d)->GetContent()->GetChildren())
                 if (auto* text = dynamic_cast<MyTextCtrl*>(child)) return text;
             return nullptr;
         },
         wxSize(110, 19)},
    };
    for (const Case& c : cases) {
        wxDialog* dialog = c.make();
        MyTextCtrl* field = c.field(dialog);
        ASSERT_NE(nullptr, field) << c.name;
        // Layout gives the dialog's sizers their chance to resize the field before it is measured.
        dialog->Layout();
        EXPECT_EQ(c.size, field->GetSize()) << c.name;
        dialog->Destroy();
    }
    // Destroy defers the deletion of the dialogs, so the loop runs once more to carry it out.
    ctest::Pump(30);
}

TEST_F(FieldTest, IntegerFieldClampsAndParsesSafely) {
    // The limits are passed as 100 and then 1, and the field is expected to sort them into 1 to
    // 100.
    auto* field = new MyIntegerCtrl(host.panel(), 50, 100, 1, wxSize(60, 14));
    ctest::Pump(30);
    EXPECT_EQ(0, field->GetId());
    EXPECT_EQ(1, field->GetMin());
    EXPECT_EQ(100, field->GetMax());
    EXPECT_EQ(50, field->GetIntValue());
    // The cases share one field and run in order, each starting from the value the last one left.
    // The value goes 50, 100, 1, 1, 2, 2, 41, 100, 1. The lone minus gives 2 only because the
    // value before it was 1, while "42" with Down gives 41 because the typed text is taken over
    // before the step. Reordering the rows changes the expected results.
    struct Case {
        const char* typed;
        int key;  // 0: focus loss
        int value;
        const char* shown;
    } cases[] = {
        {"250", WXK_RETURN, 100, "100"},  // typed out of range: applied clamped
        {"-7", 0, 1, "1"},
        {"", WXK_RETURN, 1, "1"},         // empty: keeps the value
        {"-", WXK_UP, 2, "2"},            // a lone minus: the value, plus one
        {"99999999999999999999", WXK_RETURN, 2, "2"},  // beyond the long range: the value is kept
        {"42", WXK_DOWN, 41, "41"},
        {"100", WXK_UP, 100, "100"},      // at the maximum: stays, text rewritten
        {"1", WXK_DOWN, 1, "1"},
    };
    for (const Case& c : cases) {
        // ChangeValue sends no wxEVT_TEXT, so the field does not take the text over until the key
        // or the focus loss that follows.
        field->ChangeValue(c.typed);
        if (c.key) {
            EXPECT_TRUE(ctest::Key(field, wxEVT_KEY_DOWN, c.key)) << c.typed;
        } else {
            // The focus loss is sent as an event, so this test works on displays that give no
            // keyboard focus.
            wxFocusEvent lost(wxEVT_KILL_FOCUS, field->GetId());
            lost.SetEventObject(field);
            field->GetEventHandler()->ProcessEvent(lost);
        }
        EXPECT_EQ(c.value, field->GetIntValue()) << c.typed;
        // The qualified call reads the text as the entry shows it, which can differ from the
        // stored integer.
        EXPECT_EQ(c.shown, field->wxTextCtrl::GetValue()) << c.typed;
    }
}

TEST_F(FieldTest, IntegerFieldEvents) {
    auto* field = new MyIntegerCtrl(host.panel(), 5, 1, 100, wxSize(60, 14));
    ctest::Pump(30);
    host.Clear();
    field->SetValue(7);
    // Values set from code are clamped like typed ones, here from 7000 to 100, but without any
    // text event reaching the panel.
    field->SetValue(7000);
    EXPECT_EQ(100, field->GetIntValue());
    ctest::Pump(20);
    EXPECT_EQ(0, host.Count(wxEVT_TEXT));
    // SetValue to the current value does nothing, even when the text differs.
    field->ChangeValue("3");
    field->SetValue(100);
    EXPECT_EQ("3", field->wxTextCtrl::GetValue());
    EXPECT_EQ(100, field->GetIntValue());
    // Typed text out of range stays as typed, the value unchanged; in range it is applied.
    host.Clear();
    field->wxTextCtrl::SetValue("250");  // as if typed: one wxEVT_TEXT
    EXPECT_EQ(100, field->GetIntValue());
    EXPECT_EQ("250", field->wxTextCtrl::GetValue());
    EXPECT_EQ(1, host.Count(wxEVT_TEXT));
    host.Clear();
    // 25 lies within 1 to 100, so unlike 250 it becomes the value during the text event itself,
    // with no Return or focus loss.
    field->wxTextCtrl::SetValue("25");
    EXPECT_EQ(25, field->GetIntValue());
    EXPECT_EQ(2, host.Count(wxEVT_TEXT));  // the change and its normalisation
}

TEST_F(FieldTest, TypingThroughTheKeyboard) {
    auto* field = new MyIntegerCtrl(host.panel(), 5, 1, 100, wxSize(60, 16));
    if (!FocusOn(field)) GTEST_SKIP() << "the display gives no keyboard focus";
    // With the initial "5" selected, the first digit replaces it. Otherwise the typed digits would
    // join the old text.
    field->SelectAll();
    wxUIActionSimulator sim;
    sim.Text("7x3");  // the validator refuses the letter
    // Simulated keys come back through the event loop, so the text cannot be checked until it has
    // run.
    ctest::Pump(100);
    EXPECT_EQ("73", field->wxTextCtrl::GetValue());
    EXPECT_EQ(73, field->GetIntValue());
    sim.Char(WXK_UP);
    ctest::Pump(100);
    EXPECT_EQ(74, field->GetIntValue());
}

// ---------------------------------------------------------------------------------------------

TEST_F(FieldTest, SpinControlReversedRangeAndSilentSetValue) {
    // The value 500 and the reversed limits 255 and 0 are expected to become a range of 0 to 255
    // with the value clamped to 255, and the inner text field has to agree on all three.
    auto* spin = new MySpinCtrl(host.panel(), 321, 500, 255, 0, wxSize(60, 16));
    ctest::Pump(30);
    EXPECT_EQ(0, spin->GetMin());
    EXPECT_EQ(255, spin->GetMax());
    EXPECT_EQ(255, spin->GetValue());
    EXPECT_EQ(255, spin->GetTextCtrl()->GetIntValue());
    EXPECT_EQ(0, spin->GetTextCtrl()->GetMin());
    EXPECT_EQ(255, spin->GetTextCtrl()->GetMax());
    EXPECT_EQ("255", spin->GetTextCtrl()->wxTextCtrl::GetValue());
    EXPECT_EQ(wxSize(19, 16), spin->GetSpinButton()->GetSize());
    EXPECT_EQ(1, spin->GetSpinButton()->GetId());
    host.Clear();
    spin->SetValue(10);
    spin->SetValue(-10);
    ctest::Pump(30);
    EXPECT_EQ(0, spin->GetValue());
    EXPECT_EQ(0, spin->GetTextCtrl()->GetIntValue());
    // The whole list is checked and not just wxEVT_SPIN, so a stray text event from the inner
    // field would fail the test too.
    EXPECT_EQ(0u, host.events().size());
    // The position argument of the dialogs' form is not used; the range can change later.
    auto* placed = new MySpinCtrl(host.panel(), 324, 3, 1, 9, wxPoint(200, 200), wxSize(60, 14), 8, wxTE_CENTRE);
    // The value 3 falls below the new minimum, so it moves up to 5 in both the control and its
    // text field.
    placed->SetRange(5, 20);
    EXPECT_EQ(5, placed->GetValue());
    EXPECT_EQ(5, placed->GetTextCtrl()->GetIntValue());
    EXPECT_EQ(20, placed->GetTextCtrl()->GetMax());
    // Changing the maximum on the arrows alone must leave the minimum at 5.
    placed->GetSpinButton()->SetMax(30);
    EXPECT_EQ(5, placed->GetSpinButton()->GetMin());
    EXPECT_EQ(30, placed->GetSpinButton()->GetMax());
    ctest::Pump(30);
    EXPECT_EQ(0u, host.events().size());
}

TEST_F(FieldTest, SpinArrowsStepWithinTheRangeAndPost) {
    auto* spin = new MySpinCtrl(host.panel(), 322, 9, 0, 10, wxSize(60, 16));
    ctest::Pump(30);
    MySpinButton* arrows = spin->GetSpinButton();
    host.Clear();
    // The arrows are 16 pixels high, so y = 3 falls in the upper half and y = 13 in the lower one.
    ctest::Click(arrows, 9, 3);  // up
    ctest::Pump(30);
    EXPECT_EQ(10, spin->GetValue());
    EXPECT_EQ("10", spin->GetTextCtrl()->wxTextCtrl::GetValue());
    EXPECT_EQ(1, host.Count(wxEVT_SPIN, 322));
    ctest::Click(arrows, 9, 3);  // at the maximum: stays
    ctest::Pump(30);
    EXPECT_EQ(10, spin->GetValue());
    // A click that cannot change the value posts nothing, so the count stays at 1.
    EXPECT_EQ(1, host.Count(wxEVT_SPIN, 322));
    ctest::Click(arrows, 9, 13);  // down
    ctest::Pump(30);
    EXPECT_EQ(9, spin->GetValue());
    EXPECT_EQ(2, host.Count(wxEVT_SPIN, 322));
    EXPECT_EQ(0, host.Count(wxEVT_SPIN, 1));  // the arrows' own events stay inside
    // Typing: one event per keystroke even out of range; two for an in-range change.
    host.Clear();
    spin->GetTextCtrl()->wxTextCtrl::SetValue("99");
    ctest::Pump(30);
    // The out-of-range text posts an event although the value stays at 9, so a listener cannot
    // take the event as proof of a change.
    EXPECT_EQ(9, spin->GetValue());
    EXPECT_EQ(1, host.Count(wxEVT_SPIN, 322));
    host.Clear();
    spin->GetTextCtrl()->wxTextCtrl::SetValue("4");
    ctest::Pump(30);
    EXPECT_EQ(4, spin->GetValue());
    EXPECT_EQ(2, host.Count(wxEVT_SPIN, 322));
}

TEST_F(FieldTest, SpinArrowRepeatsWhileHeldAndLightsTheHoveredHalf) {
    auto* spin = new MySpinCtrl(host.panel(), 323, 0, 0, 1000, wxSize(60, 20));
    ctest::Pump(50);
    MySpinButton* arrows = spin->GetSpinButton();
    // The real pointer is moved there as well as the motion event being sent, so that the hover
    // still holds when the picture is taken.
    ctest::PointerTo(arrows, 9, 4);
    ctest::Mouse(arrows, wxEVT_MOTION, 9, 4);
    EXPECT_TRUE(arrows->IsUpperHovered());
    wxImage upper = ctest::Grab(arrows);
    // The up arrow's first row is at y = half - e = 10 - 3.
    EXPECT_TRUE(ctest::Near(GetThemeColor(SPECIAL_COLOR), ctest::PixelAt(upper, 9, 7)));
    // The down arrow is the mirror image, with its last row at 10 + 3 = 13. It stays white while
    // the upper half is hovered.
    EXPECT_TRUE(ctest::Near(*wxWHITE, ctest::PixelAt(upper, 9, 13)));
    EXPECT_TRUE(ctest::Near(GetThemeColor(WINDOW_BACKGROUND_COLOR), ctest::PixelAt(upper, 2, 2)));
    ctest::Mouse(arrows, wxEVT_LEFT_DOWN, 9, 4);
    // The press itself steps once, before any repeat timer has fired.
    EXPECT_EQ(1, spin->GetValue());
    ctest::Pump(MySpinButton::kRepeatDelay + 5 * MySpinButton::kRepeatInterval);
    ctest::Mouse(arrows, wxEVT_LEFT_UP, 9, 4);
    int held = spin->GetValue();
    // About five repeats fit into the wait, but timers may run late on a busy machine, so only two
    // beyond the first step are required.
    EXPECT_GE(held, 3);
    ctest::Pump(200);
    EXPECT_EQ(held, spin->GetValue());  // stops at the release
    ctest::PointerTo(arrows, 9, 16);
    ctest::Mouse(arrows, wxEVT_MOTION, 9, 16);
    wxImage lower = ctest::Grab(arrows);
    EXPECT_TRUE(ctest::Near(*wxWHITE, ctest::PixelAt(lower, 9, 7)));
    EXPECT_TRUE(ctest::Near(GetThemeColor(SPECIAL_COLOR), ctest::PixelAt(lower, 9, 13)));
    // No leave event is sent by hand here; the highlight has to go out because the real pointer
    // has left.
    ctest::PointerAway();
    wxImage away = ctest::Grab(arrows);
    EXPECT_TRUE(ctest::Near(*wxWHITE, ctest::PixelAt(away, 9, 13)));
    EXPECT_TRUE(ctest::Near(*wxWHITE, ctest::PixelAt(away, 9, 7)));
}

}  // namespace
