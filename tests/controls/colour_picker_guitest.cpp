// The colour picker family: wheel, gradient bars and channel rows, hexadecimal field, swatches,
// eye-dropper, the dialog and the colour button, on the display (real pointer through XTest
// where it matters), and screenshots of the dialog in the Dark and Light themes.
#include "controls/colour_button.h"
#include "controls/colour_channel.h"
#include "controls/colour_picker_dialog.h"
#include "controls/colour_swatch.h"
#include "controls/colour_wheel.h"
#include "controls/dialog_title_bar.h"
#include "controls/eye_dropper.h"
#include "controls/hex_colour_field.h"
#include "controls/kit_helpers.h"
#include "controls/spin_ctrl.h"
#include "controls/text_button.h"
#include "controls/text_ctrl.h"
#include "controls/theme.h"
#include "platform/screen_capture.h"

#include <gtest/gtest.h>

#include <tuple>

#include <wx/clrpicker.h>
#include <wx/display.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include "colour_test_helpers.h"
#include "controls_gui_support.h"
#include "gui_support.h"
#include "test_support.h"

namespace {

// ---- pure geometry -------------------------------------------------------------------------

TEST(ColourWheelGeometry, PointsGiveHueAndSaturation) {
    // Positions run from 0 to 230 on a disc with its centre at 115. Saturation is the distance
    // from the centre as a percentage of the radius, so (115, 60) is 55 of 115 away, which rounds
    // to 48. Beyond the rim it stops at 100. Hue runs anticlockwise on the screen, with 90 at the
    // top although y grows downwards. Pointing right gives 360 and not 0, and the centre, which
    // has no direction, gives 180.
    struct Case {
        int x, y, hue, saturation;
    } cases[] = {
        {115, 115, 180, 0},    // centre
        {230, 115, 360, 100},  // right of the centre on the horizontal line
        {0, 115, 180, 100},    // left rim
        {115, 0, 90, 100},     // top rim
        {115, 230, 270, 100},  // bottom rim
        {0, 0, 135, 100},      // a corner outside the disc
        {115, 60, 90, 48},     // halfway up
    };
    for (const Case& e : cases) {
        int hue, saturation;
        // Hue and saturation are compared as one pair, so a failure prints both numbers next to
        // the point that produced them.
        myColorPickerCircleCtrl::PointToHueSaturation(wxSize(230, 230), e.x, e.y, &hue, &saturation);
        EXPECT_EQ(std::make_tuple(hue, saturation), std::make_tuple(e.hue, e.saturation)) << e.x << "," << e.y;
    }
    // Starting from -1 shows that the function writes both results even for an empty control,
    // where there is no radius to divide by.
    int hue = -1, saturation = -1;
    myColorPickerCircleCtrl::PointToHueSaturation(wxSize(0, 0), 3, 3, &hue, &saturation);
    EXPECT_EQ(std::make_tuple(hue, saturation), std::make_tuple(0, 0));
}

// The thumb is an 11 by 11 square around the point it marks: 110 + 5 = 115 is the centre of the
// wheel. Hues 0 and 360 must give the same place, and at saturation 0 the hue has no influence,
// which is why 33 lands in the middle.
TEST(ColourWheelGeometry, ThumbPlaces) {
    EXPECT_EQ(myColorPickerCircleCtrl::ThumbRect(wxSize(230, 230), 0, 100), wxRect(220, 110, 11, 11));
    EXPECT_EQ(myColorPickerCircleCtrl::ThumbRect(wxSize(230, 230), 360, 100), wxRect(220, 110, 11, 11));
    EXPECT_EQ(myColorPickerCircleCtrl::ThumbRect(wxSize(230, 230), 90, 100), wxRect(110, 1, 11, 11));
    EXPECT_EQ(myColorPickerCircleCtrl::ThumbRect(wxSize(230, 230), 33, 0), wxRect(110, 110, 11, 11));
}

TEST(ColourBarGeometry, PositionsValuesStripAndThumb) {
    EXPECT_EQ(myColorPickerSlider::ValueFromPosition(0, 255, 200, 200), 255);
    EXPECT_EQ(myColorPickerSlider::ValueFromPosition(0, 255, 200, 250), 255);
    EXPECT_EQ(myColorPickerSlider::ValueFromPosition(0, 255, 200, -30), 0);
    EXPECT_EQ(myColorPickerSlider::ValueFromPosition(0, 100, 200, 100), 50);
    EXPECT_EQ(myColorPickerSlider::ValueFromPosition(0, 100, 0, 5), 0);
    // The strip leaves 5 pixels free on both long sides, so its thickness is the bar's minus 10:
    // 14 gives 4 and 13 gives 3. A vertical bar swaps the axes.
    EXPECT_EQ(myColorPickerSlider::StripRect(wxSize(300, 14), true), wxRect(0, 5, 300, 4));
    EXPECT_EQ(myColorPickerSlider::StripRect(wxSize(300, 13), true), wxRect(0, 5, 300, 3));
    EXPECT_EQ(myColorPickerSlider::StripRect(wxSize(14, 230), false), wxRect(5, 0, 4, 230));
    // The 11 pixel thumb must stay within the bar, so the maximum on a length of 230 is at 230 -
    // 11 = 219. On a vertical bar the maximum is therefore at the bottom. Across a thickness of 14
    // the thumb starts at 1.
    EXPECT_EQ(myColorPickerSlider::ThumbPosition(wxSize(14, 230), false, 0, 100, 100), wxPoint(1, 219));
    EXPECT_EQ(myColorPickerSlider::ThumbPosition(wxSize(300, 14), true, 0, 255, 0), wxPoint(0, 1));
    EXPECT_EQ(myColorPickerSlider::ThumbPosition(wxSize(300, 14), true, 7, 7, 7), wxPoint(0, 1));  // empty range
}

// One digit is repeated six times, two digits three times, and each of three digits is doubled.
// Four or five digits are filled up with zeros on the right, and six stay as they are, letter case
// included. Empty text counts as valid black. The two kinds of refusal differ: seven digits leave
// "000000" in the text, while a character that is no hexadecimal digit leaves the text untouched.
TEST(HexCompletion, ShortEntriesAreCompleted) {
    struct Case {
        const char* in;
        const char* out;
        bool ok;
    } cases[] = {
        {"f", "ffffff", true},      {"a0", "a0a0a0", true},    {"f0a", "ff00aa", true},
        {"f0a1", "f0a100", true},   {"f0a12", "f0a120", true}, {"FF00aa", "FF00aa", true},
        {"", "000000", true},       {"ff00aa0", "000000", false}, {"fg", "fg", false},
        {"12 45", "12 45", false},
    };
    for (const Case& e : cases) {
        // NormalizeHex rewrites its argument in place, so each case works on its own copy and
        // checks the text even when the answer is false.
        wxString text = e.in;
        EXPECT_EQ(myColorPickerHexCtrl::NormalizeHex(text), e.ok) << e.in;
        EXPECT_EQ(text, e.out) << e.in;
    }
}

// The sampled square is 11 by 11 pixels and starts 5 before the pointer, unless the display's edge
// pushes it back. At x = 1919 it would start at 1914, but 1920 - 11 = 1909 is the last start that
// fits, so the pointer sits in cell 10 instead of the middle cell 5. The cell is always the
// pointer minus the top left corner.
TEST(EyeDropperGeometry, SampledSquareStaysOnThePointersDisplay) {
    const wxRect primary(0, 0, 1920, 1200), second(1920, 0, 1280, 1024);
    struct Case {
        wxPoint p;
        wxRect display;
        wxPoint topLeft, cell;
    } cases[] = {
        {{0, 0}, primary, {0, 0}, {0, 0}},
        {{3, 700}, primary, {0, 695}, {3, 5}},
        {{1919, 600}, primary, {1909, 595}, {10, 5}},
        {{1919, 1199}, primary, {1909, 1189}, {10, 10}},
        {{800, 600}, primary, {795, 595}, {5, 5}},
        // On a second display to the right, its own edges count, not the primary one's.
        {{1922, 1020}, second, {1920, 1013}, {2, 7}},
        {{3199, 10}, second, {3189, 5}, {10, 5}},
    };
    for (const Case& e : cases) {
        // The two results belong together: topLeft says what is read from the screen, and cell
        // says which of the cells read is the one under the pointer.
        auto s = MyScreenButton::SampleSquare(e.p, e.display);
        EXPECT_EQ(s.topLeft, e.topLeft) << e.p.x << "," << e.p.y;
        EXPECT_EQ(s.cell, e.cell) << e.p.x << "," << e.p.y;
    }
}

// The magnifier is 209 pixels square and normally starts 50 to the right of and below the pointer.
// Where that does not fit, it moves to the other side, 50 + 209 = 259 before the pointer: 1900
// becomes 1641 and 1190 becomes 931. Each axis decides for itself. If the other side does not fit
// either, as on the 300 by 280 display, the position is held at the display's corner.
TEST(EyeDropperGeometry, MagnifierStaysOnTheDisplayNearEveryEdge) {
    const wxRect primary(0, 0, 1920, 1200), second(1920, 0, 1280, 1024);
    struct Case {
        wxPoint p;
        wxRect display;
        wxPoint at;
    } cases[] = {
        {{100, 100}, primary, {150, 150}},       // below and to the right
        {{1900, 1190}, primary, {1641, 931}},    // near the bottom-right corner: up and to the left
        {{1900, 100}, primary, {1641, 150}},     // right edge
        {{100, 1190}, primary, {150, 931}},      // bottom edge
        {{0, 0}, primary, {50, 50}},             // top-left corner
        {{2000, 1000}, second, {2050, 741}},     // the second display's own bottom edge
        {{3190, 20}, second, {2931, 70}},        // the second display's right edge
        {{100, 100}, wxRect(0, 0, 300, 280), {0, 0}},  // a display smaller than the reach
    };
    for (const Case& e : cases) EXPECT_EQ(MyScreenButton::ZoomWindowPosition(e.p, e.display), e.at) << e.p.x;
}

// The corner is limited so that the far edges stay inside: 1024 - 600 = 424 and 768 - 520 = 248. A
// window larger than the display goes to the top left corner, which keeps its title bar reachable.
TEST(ColourDialogGeometry, WindowIsKeptOnTheDisplay) {
    const wxRect display(0, 0, 1024, 768);
    struct Case {
        wxRect in;
        wxPoint out;
    } cases[] = {
        {{100, 100, 600, 520}, {100, 100}}, {{-50, -20, 600, 520}, {0, 0}},   {{900, 700, 600, 520}, {424, 248}},
        {{900, -30, 600, 520}, {424, 0}},   {{-80, 600, 600, 520}, {0, 248}}, {{10, 10, 1200, 900}, {0, 0}},
    };
    for (const Case& e : cases)
        EXPECT_EQ(myColorPickerDialog::KeepOnDisplay(e.in, display).GetPosition(), e.out) << e.in.x << "," << e.in.y;
}

// ---- controls on the display ---------------------------------------------------------------

class ColourControls : public ::testing::Test {
protected:
    // Theme state outlives a single test, so it is reset before and after each one. Expected
    // colours taken from GetThemeColor then do not depend on which test ran earlier.
    void SetUp() override { ResetThemeState(); }
    // The pointer moves away first, so that it does not hover over the next test's windows. The
    // shared dialog also outlives a test and keeps its custom swatches, so it is destroyed here,
    // and the pump gives the deletion time to run before the theme is reset.
    void TearDown() override {
        ctest::PointerAway();
        DestroyColorPickerDialog();
        ctest::Pump(30);
        ResetThemeState();
    }
    // As a member, the host exists before SetUp and is destroyed after TearDown. The controls that
    // tests create with new have its panel as their parent, which deletes them, so no test does so
    // itself.
    ctest::Host host{wxSize(500, 300)};
};

TEST_F(ColourControls, WheelDiscIsWhiteAtTheCentreAndFullColourNearTheRim) {
    wxImage disc = BuildWheelImage(wxSize(230, 230));
    ASSERT_EQ(disc.GetSize(), wxSize(230, 230));
    // The tolerances allow for points that are not quite at full saturation. At x = 220 the
    // distance is 105 of 115, about 91 %, so green and blue are near 22 instead of 0.
    EXPECT_TRUE(ctest::Near(ctest::PixelAt(disc, 115, 115), *wxWHITE, 3));
    EXPECT_TRUE(ctest::Near(ctest::PixelAt(disc, 220, 115), wxColour(255, 20, 20), 25));   // red at the right
    EXPECT_TRUE(ctest::Near(ctest::PixelAt(disc, 115, 10), wxColour(128, 255, 20), 30));   // 90: yellow-green above
    // Outside the disc and at its very rim: the window background.
    EXPECT_EQ(ctest::PixelAt(disc, 2, 2), GetThemeColor(WINDOW_BACKGROUND_COLOR));
    // The last 3 % of the radius blend the rim colour into the background.
    const wxColour rim = ctest::PixelAt(disc, 229, 115), bg = GetThemeColor(WINDOW_BACKGROUND_COLOR);
    // x = 229 is 114 of 115 away from the centre, about 99 %, and so inside the blended zone. Its
    // red must be clearly above the background's and clearly below the full 255. The first bound
    // relies on the default theme having a dark background.
    EXPECT_GT(rim.Red(), bg.Red() + 20);
    EXPECT_LT(rim.Red(), 240);
}

TEST_F(ColourControls, WheelPressDragAndMouseWheel) {
    auto* wheel = new myColorPickerCircleCtrl(host.panel(), 0, 0, nullptr, wxSize(230, 230));
    ctest::Pump(40);
    // x = 230 is one past the last pixel column and still counts as the rim. Press and release
    // together must give a single slider event.
    ctest::Mouse(wheel, wxEVT_LEFT_DOWN, 230, 115);
    ctest::Mouse(wheel, wxEVT_LEFT_UP, 230, 115);
    ctest::Pump(30);
    EXPECT_EQ(std::make_tuple(wheel->GetHue(), wheel->GetSaturation()), std::make_tuple(360, 100));
    EXPECT_EQ(host.Count(wxEVT_SLIDER, myColorPickerCircleCtrl::kWindowId), 1);
    // A drag that stays on the same hue and saturation posts nothing.
    host.Clear();
    // x = 231 is farther out, but the saturation is already held at 100 and the hue stays 360, so
    // there is no change to report.
    ctest::Mouse(wheel, wxEVT_MOTION, 231, 115, false, true);
    ctest::Pump(30);
    EXPECT_EQ(host.Count(wxEVT_SLIDER), 0);
    // Shift + wheel turns the hue: up at 360 gives 1, down at 0 gives 359; only with the focus.
    wheel->SetFocus();
    // The focus has to have arrived before the wheel events are sent, because the wheel ignores
    // them without it. The assertion keeps a refused focus from looking like a wrong hue.
    ctest::Pump(30);
    ASSERT_TRUE(wheel->HasFocus());
    wxMouseEvent up(wxEVT_MOUSEWHEEL);
    up.m_wheelRotation = 120;
    up.m_shiftDown = true;
    wheel->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(wheel->GetHue(), 1);
    // This gives both checks below their start: hue 0 for the step down, and saturation 50 for the
    // step without a modifier.
    wheel->SetHueSaturation(0, 50);
    wxMouseEvent down(wxEVT_MOUSEWHEEL);
    down.m_wheelRotation = -1;  // a smooth-scroll delta: only its sign counts
    down.m_shiftDown = true;
    wheel->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(wheel->GetHue(), 359);
    // Without a modifier the saturation moves; the horizontal axis is ignored.
    wxMouseEvent plain(wxEVT_MOUSEWHEEL);
    // 240 is two notches of a usual mouse wheel, yet the saturation moves by one, from 50 to 51.
    // The size of the rotation does not matter here either.
    plain.m_wheelRotation = 240;
    wheel->GetEventHandler()->ProcessEvent(plain);
    EXPECT_EQ(wheel->GetSaturation(), 51);
    wxMouseEvent sideways(wxEVT_MOUSEWHEEL);
    sideways.m_wheelRotation = 120;
    sideways.m_wheelAxis = wxMOUSE_WHEEL_HORIZONTAL;
    wheel->GetEventHandler()->ProcessEvent(sideways);
    EXPECT_EQ(wheel->GetSaturation(), 51);
}

TEST_F(ColourControls, ChannelRowKeepsBarAndNumberInStep) {
    int calls = 0;
    // The arguments after the parent are the row's id 5, the value 40 and the maximum 255. The
    // callback turns a position from 0 to 1 along the bar into a colour, here black to full red.
    auto* row = new myColorPickerChannel(
        host.panel(), 5, 40, 255,
        [&](float t, int* r, int* g, int* b) {
            ++calls;
            *r = static_cast<int>(t * 255.0f + 0.5f), *g = 0, *b = 0;
        },
        "R", wxSize(400, 14));
    // Without a sizer above it the row gets its size by hand. Layout then has to run so that the
    // bar has its real width before positions on it are used.
    row->SetSize(400, 14);
    row->Layout();
    ctest::Pump(40);
    EXPECT_EQ(row->GetValue(), 40);
    EXPECT_EQ(row->GetBar()->GetValue(), 40);
    // SetValue posts nothing.
    row->SetValue(300);
    // The pump gives any posted event the time to reach the host, so the count of 0 below means
    // that none was sent. The value 300 is held at the row's maximum of 255.
    ctest::Pump(30);
    EXPECT_EQ(row->GetValue(), 255);
    EXPECT_EQ(row->GetBar()->GetValue(), 255);
    EXPECT_EQ(host.Count(wxEVT_SLIDER), 0);
    // A press at the bar's left end: the number follows and the row posts with its own id.
    myColorPickerSlider* bar = row->GetBar();
    ctest::Mouse(bar, wxEVT_LEFT_DOWN, 0, 7);
    ctest::Mouse(bar, wxEVT_LEFT_UP, 0, 7);
    ctest::PumpUntil([&] { return host.Count(wxEVT_SLIDER, 5) > 0; }, 500);
    EXPECT_EQ(row->GetValue(), 0);
    EXPECT_EQ(host.Count(wxEVT_SLIDER, 5), 1);
    // The number field's own spin event must not get past the row. A parent hears of a change
    // once, as a slider event with the row's id, whichever part was used.
    EXPECT_EQ(host.Count(wxEVT_SPIN), 0);
    // The number typed: the bar follows.
    host.Clear();
    // ApplyValue takes the path of a number entered by the user and so posts, unlike the row's
    // SetValue above.
    static_cast<MyIntegerCtrl*>(row->GetField())->ApplyValue(128);
    ctest::PumpUntil([&] { return host.Count(wxEVT_SLIDER, 5) > 0; }, 500);
    EXPECT_EQ(bar->GetValue(), 128);
    EXPECT_EQ(host.Count(wxEVT_SLIDER, 5), 1);
    // The wheel over the focused bar: up lowers the value by one; it stays at the minimum and posts.
    bar->SetFocus();
    ctest::Pump(20);
    wxMouseEvent up(wxEVT_MOUSEWHEEL);
    up.m_wheelRotation = 120;
    bar->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(bar->GetValue(), 127);
    // The gradient is asked once per pixel of the bar's width.
    calls = 0;
    // The count is reset just before, since painting may already have asked for colours. It is
    // compared without pumping, so RefreshBar has to build the gradient at once.
    row->RefreshBar();
    EXPECT_EQ(calls, bar->GetSize().x);
    wxImage shot = ctest::Grab(bar);
    // Near the right end the position is almost 1, so red is almost 255. The thumb is at 127,
    // about the middle, and does not cover this pixel, and y = 6 lies within the thin strip.
    EXPECT_TRUE(ctest::Near(ctest::PixelAt(shot, bar->GetSize().x - 2, 6), wxColour(254, 0, 0), 8));
}

TEST_F(ColourControls, HexFieldCompletesOnEnterAndKeepsTheLastColour) {
    auto* field = new myColorPickerHexCtrl(host.panel(), "ff00ff", wxSize(80, 14));
    ctest::Pump(30);
    EXPECT_EQ(field->GetHexValue(), "ff00ff");
    // Typing: the value is completed, the screen keeps the text; Enter (of the keypad too) shows it.
    field->wxTextCtrl::SetValue("f");
    ctest::Pump(20);
    EXPECT_EQ(field->GetHexValue(), "ffffff");
    EXPECT_EQ(field->wxTextCtrl::GetValue(), "f");
    // At least one event is asked for, not exactly one, as the exact number of text events is not
    // what matters here.
    EXPECT_GE(host.Count(wxEVT_TEXT, myColorPickerHexCtrl::kWindowId), 1);
    EXPECT_TRUE(ctest::Key(field, wxEVT_KEY_DOWN, WXK_NUMPAD_ENTER));
    EXPECT_EQ(field->wxTextCtrl::GetValue(), "ffffff");
    // Cleared: black, shown when completed.
    field->wxTextCtrl::SetValue("");
    EXPECT_EQ(field->GetHexValue(), "000000");
    EXPECT_TRUE(ctest::Key(field, wxEVT_KEY_DOWN, WXK_RETURN));
    EXPECT_EQ(field->wxTextCtrl::GetValue(), "000000");
    // Pasted text that is no colour keeps the colour, and completing shows that colour again.
    field->ChangeValue("12ab34");
    field->wxTextCtrl::SetValue("zz#1");
    EXPECT_EQ(field->GetHexValue(), "12ab34");
    // The field's own SetValue completes at once. The refused text is therefore replaced on the
    // screen too, whereas the raw call above leaves it standing.
    field->SetValue("zz#1");
    EXPECT_EQ(field->GetHexValue(), "12ab34");
    EXPECT_EQ(field->wxTextCtrl::GetValue(), "12ab34");
    // ChangeValue with the value held changes nothing, even with another text on the screen.
    field->wxTextCtrl::ChangeValue("12a");
    field->ChangeValue("12ab34");
    EXPECT_EQ(field->wxTextCtrl::GetValue(), "12a");
}

TEST_F(ColourControls, SwatchCornersShowTheParentsColour) {
    host.panel()->SetBackgroundColour(wxColour(10, 20, 30));
    auto* swatch = new myColorPickerRoundedPanel(host.panel(), wxSize(60, 30));
    swatch->SetPosition(wxPoint(20, 20));
    swatch->ShowColour(wxColour(200, 40, 90));
    wxImage shot = ctest::Grab(swatch);
    // The middle must match almost exactly, while the corner has a wide tolerance because the
    // rounded edge may blend into it. The two colours are 190 apart in red, so 60 still tells them
    // apart.
    EXPECT_TRUE(ctest::Near(ctest::PixelAt(shot, 30, 15), wxColour(200, 40, 90), 2));
    EXPECT_TRUE(ctest::Near(ctest::PixelAt(shot, 0, 0), wxColour(10, 20, 30), 60));
}

// ---- the dialog -------------------------------------------------------------------------------

struct Expected {
    wxColour opened;
    // The order is that of the channel rows: R, G, B, then C, M, Y, K, then H, S, V. Indexes 7 and
    // 8 are also compared with the wheel.
    int values[10];
    const char* hex;
    // The value slider runs the other way round from V and holds 100 - V: 81 gives 19, and black
    // gives 100.
    int sliderValue;
};

TEST_F(ColourControls, DialogShowsTheColourInEveryNotation) {
    // For 207, 61, 74 the largest part is 207, which gives V = 207 / 255 = 81 % and K = 19. M and
    // S are both (207 - 61) / 207 = 71 %, and Y is (207 - 74) / 207 = 64 %. The hue is 60 * (61 -
    // 74) / 146 = -5.3, which wraps round to 355. Black has no hue or saturation, and its C, M and
    // Y are 0 with K at 100.
    const Expected cases[] = {
        {wxColour(255, 0, 255), {255, 0, 255, 0, 100, 0, 0, 300, 100, 100}, "ff00ff", 0},
        {wxColour(0, 0, 0), {0, 0, 0, 0, 0, 0, 100, 0, 0, 0}, "000000", 100},
        {wxColour(207, 61, 74), {207, 61, 74, 0, 71, 64, 19, 355, 71, 81}, "cf3d4a", 19},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.hex);
        // The dialog is never shown, so the constructor alone must have filled in all the
        // notations. Created directly like this it is expanded; opened for the first time by the
        // colour button it is collapsed.
        myColorPickerDialog dialog(nullptr, wxID_ANY, e.opened);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(dialog.GetChannel(i)->GetValue(), e.values[i]) << i;
        EXPECT_EQ(dialog.GetWheel()->GetHue(), e.values[7]);
        EXPECT_EQ(dialog.GetWheel()->GetSaturation(), e.values[8]);
        EXPECT_EQ(dialog.GetValueSlider()->GetValue(), e.sliderValue);
        EXPECT_EQ(dialog.GetHexField()->GetHexValue(), e.hex);
        EXPECT_EQ(dialog.GetColour(), e.opened);
        EXPECT_EQ(dialog.GetClientSize(), myColorPickerDialog::kExpandedSize);
        EXPECT_EQ(dialog.GetName(), "dialog");
    }
}

class ShownDialog : public ColourControls {
protected:
    void SetUp() override {
        ColourControls::SetUp();
        // The opening colour is plain blue, hue 240. The changes made in the tests lead to other
        // values, so waiting for one of them cannot succeed too early.
        dialog = new myColorPickerDialog(nullptr, wxID_ANY, wxColour(0, 0, 255));
        dialog->Show();
        ctest::PumpUntil([&] { return dialog->IsShownOnScreen(); }, 1500);
        ctest::Pump(80);
    }
    void TearDown() override {
        // A top-level window is destroyed through Destroy, which deletes it later from the event
        // loop. The pump lets that happen before the base class takes down the rest.
        dialog->Destroy();
        ctest::Pump(30);
        ColourControls::TearDown();
    }
    // Waits until the queued events have been handled.
    void Settle() { ctest::Pump(80); }
    myColorPickerDialog* dialog = nullptr;
};

TEST_F(ShownDialog, RealClickOnTheWheelSetsHueAndSaturation) {
    myColorPickerCircleCtrl* wheel = dialog->GetWheel();
    wxUIActionSimulator sim;
    // Halfway up from the centre: hue 90, saturation 48; the value stays 100.
    sim.MouseMove(wheel->ClientToScreen(wxPoint(115, 60)));
    // The simulated move has to be handled before the click, so that the press arrives with the
    // pointer already over the wheel.
    ctest::Pump(60);
    sim.MouseClick();
    // Waiting for the hue row shows that the wheel's event has reached the dialog. Settle then
    // lets the remaining updates finish before the other rows are read.
    ASSERT_TRUE(ctest::PumpUntil([&] { return dialog->GetChannel(7)->GetValue() == 90; }, 2000));
    Settle();
    EXPECT_EQ(dialog->GetChannel(8)->GetValue(), 48);
    EXPECT_EQ(dialog->GetChannel(9)->GetValue(), 100);
    int r, g, b;
    std::tie(r, g, b) = std::make_tuple(dialog->GetChannel(0)->GetValue(), dialog->GetChannel(1)->GetValue(),
                                        dialog->GetChannel(2)->GetValue());
    // With V = 100 and S = 48 the smallest part is 255 * 0.52 = 133. Hue 90 is halfway between
    // yellow and green, so red is 255 * 0.76 = 194 and green stays at 255. In hexadecimal that is
    // c2, ff, 85.
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(194, 255, 133));
    EXPECT_EQ(dialog->GetHexField()->GetHexValue(), "c2ff85");
    EXPECT_EQ(dialog->GetNewColour(), wxColour(194, 255, 133));
    EXPECT_EQ(dialog->GetColour(), wxColour(0, 0, 255));  // the old colour until Ok
}

TEST_F(ShownDialog, DraggingTheRedBarUpdatesHexAndWheel) {
    myColorPickerSlider* bar = dialog->GetChannel(0)->GetBar();
    const wxSize size = bar->GetSize();
    // The test needs a bar that has been laid out, as it presses at half its width and then moves
    // 40 pixels beyond its end.
    ASSERT_GT(size.x, 100);
    wxUIActionSimulator sim;
    sim.MouseMove(bar->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
    ctest::Pump(60);
    sim.MouseDown();
    ctest::Pump(60);
    // Past the right end: the bar holds the mouse, so the value is the maximum.
    sim.MouseMove(bar->ClientToScreen(wxPoint(size.x + 40, size.y / 2)));
    ctest::Pump(60);
    sim.MouseUp();
    // Only red changes, so the opening 0000ff becomes ff00ff: hue 300, full saturation and M at
    // 100.
    ASSERT_TRUE(ctest::PumpUntil([&] { return dialog->GetHexField()->GetHexValue() == "ff00ff"; }, 2000));
    Settle();
    EXPECT_EQ(dialog->GetChannel(0)->GetValue(), 255);
    EXPECT_EQ(dialog->GetWheel()->GetHue(), 300);
    EXPECT_EQ(dialog->GetWheel()->GetSaturation(), 100);
    EXPECT_EQ(dialog->GetChannel(7)->GetValue(), 300);
    EXPECT_EQ(dialog->GetChannel(4)->GetValue(), 100);  // M
    EXPECT_EQ(dialog->GetHexField()->wxTextCtrl::GetValue(), "ff00ff");
}

TEST_F(ShownDialog, EditingOneNotationUpdatesTheOthersWithoutEcho) {
    // The H number set to 0 keeps S and V as they were.
    dialog->SetHSV(200, 37, 64);
    static_cast<MyIntegerCtrl*>(dialog->GetChannel(7)->GetField())->ApplyValue(0);
    ASSERT_TRUE(ctest::PumpUntil([&] { return dialog->GetWheel()->GetHue() == 0; }, 1500));
    Settle();
    EXPECT_EQ(dialog->GetChannel(8)->GetValue(), 37);
    EXPECT_EQ(dialog->GetChannel(9)->GetValue(), 64);
    // The slider mirrors the V that was kept: 100 - 64 = 36.
    EXPECT_EQ(dialog->GetValueSlider()->GetValue(), 36);
    // Typing f0 into the hexadecimal field: 240, 240, 240, the field still shows f0.
    dialog->GetHexField()->wxTextCtrl::SetValue("f0");
    Settle();
    // The completed f0f0f0 is 240 in all three parts, and K is 1 - 240 / 255, rounded to 6. That
    // the screen still shows f0 means the dialog's own update did not write back into the field
    // being typed in.
    EXPECT_EQ(dialog->GetNewColour(), wxColour(240, 240, 240));
    EXPECT_EQ(dialog->GetHexField()->wxTextCtrl::GetValue(), "f0");
    EXPECT_EQ(dialog->GetChannel(6)->GetValue(), 6);  // K
    // Text that is no colour keeps the colour.
    dialog->GetHexField()->wxTextCtrl::SetValue("f0zz");
    Settle();
    EXPECT_EQ(dialog->GetNewColour(), wxColour(240, 240, 240));
    // SetHex does not complete short text the way the field does. Five digits would become 123450
    // there, but here they leave the colour alone.
    dialog->SetHex("12345");
    EXPECT_EQ(dialog->GetNewColour(), wxColour(240, 240, 240));
    // A CMYK number: the rows C, M, Y, K keep the given values.
    static_cast<MyIntegerCtrl*>(dialog->GetChannel(3)->GetField())->ApplyValue(50);
    Settle();
    EXPECT_EQ(dialog->GetChannel(3)->GetValue(), 50);
    // K is still 6 from the grey before, so the unreduced parts are 255 * 0.94 = 240. C = 50
    // halves red to 120, which is 78 in hexadecimal.
    EXPECT_EQ(dialog->GetNewColour(), wxColour(120, 240, 240));
    EXPECT_EQ(dialog->GetHexField()->GetHexValue(), "78f0f0");
    // Nothing is still moving: one more pump changes nothing.
    const wxColour now = dialog->GetNewColour();
    Settle();
    EXPECT_EQ(dialog->GetNewColour(), now);
}

TEST_F(ShownDialog, SwatchesAddResetAndShowLess) {
    // A basic swatch selects its colour.
    myColorPickerRoundedPanel* red = dialog->GetBasicSwatch(2);
    // The swatch acts on the release, so no press is needed.
    ctest::Mouse(red, wxEVT_LEFT_UP, 3, 3);
    Settle();
    EXPECT_EQ(dialog->GetNewColour(), wxColour(207, 61, 74));
    // Add 21 times: the first colour added is gone, the last one is in the first cell.
    for (int i = 0; i < 21; ++i) {
        // Each round adds its own shade of red, so the red value in a cell tells in which round it
        // was added. Settle is needed every time: the click is queued, and the next SetRGB must
        // not change the colour before it has been added.
        dialog->SetRGB(i, 0, 0);
        ctest::Click(dialog->FindWindow(kColourIdAdd), 10, 10);
        Settle();
    }
    // There are 20 cells, and each new colour enters at cell 0 and moves the others along. After
    // rounds 0 to 20, cell n holds red 20 - n: cell 0 has 20, cell 19 has 1 and cell 5 has 15.
    // Round 0 has dropped out at the end.
    EXPECT_EQ(dialog->GetCustomSwatch(0)->GetBackgroundColour(), wxColour(20, 0, 0));
    EXPECT_EQ(dialog->GetCustomSwatch(19)->GetBackgroundColour(), wxColour(1, 0, 0));
    // A custom swatch selects its colour; Reset returns to the old one.
    ctest::Mouse(dialog->GetCustomSwatch(5), wxEVT_LEFT_UP, 3, 3);
    Settle();
    EXPECT_EQ(dialog->GetNewColour(), wxColour(15, 0, 0));
    ctest::Click(dialog->FindWindow(kColourIdReset), 10, 10);
    Settle();
    // Reset goes back to the colour the dialog was opened with, past the swatch choice and all the
    // additions made since.
    EXPECT_EQ(dialog->GetNewColour(), wxColour(0, 0, 255));
    EXPECT_EQ(dialog->GetHexField()->GetHexValue(), "0000ff");
    // Show less and Show more.
    ctest::Click(dialog->GetMoreButton(), 10, 10);
    Settle();
    EXPECT_FALSE(dialog->IsMore());
    EXPECT_EQ(dialog->GetClientSize(), myColorPickerDialog::kCollapsedSize);
    // Collapsing must hide the rows as well as shrink the window, and expanding must bring both
    // back.
    EXPECT_FALSE(dialog->GetChannel(0)->IsShown());
    EXPECT_EQ(dialog->GetMoreButton()->GetLabel(), "Show more >");
    ctest::Click(dialog->GetMoreButton(), 10, 10);
    Settle();
    EXPECT_EQ(dialog->GetClientSize(), myColorPickerDialog::kExpandedSize);
    EXPECT_TRUE(dialog->GetChannel(0)->IsShown());
    EXPECT_EQ(dialog->GetMoreButton()->GetLabel(), "< Show less");
}

TEST_F(ShownDialog, TypedHexDigitsOnlyAndAtMostSix) {
    ctest::PointerAway();
    myColorPickerHexCtrl* field = dialog->GetHexField();
    dialog->Raise();
    field->SetFocus();
    // Keys from the simulator go to whichever window has the focus. Without it they would end up
    // elsewhere, so the test is skipped rather than failed.
    if (!ctest::PumpUntil([&] { return field->HasFocus(); }, 1000)) GTEST_SKIP() << "the display gives no keyboard focus";
    // With everything selected, the first accepted key replaces the old digits. Otherwise the
    // field would already hold its six digits and take no more.
    field->SelectAll();
    wxUIActionSimulator sim;
    // The z is refused, f0a1b2 fills the field, and c9 comes after the sixth digit and is dropped.
    // The result is 240, 161, 178.
    sim.Text("zf0a1b2c9");
    ASSERT_TRUE(ctest::PumpUntil([&] { return field->wxTextCtrl::GetValue() == "f0a1b2"; }, 2000))
        << field->wxTextCtrl::GetValue();
    Settle();
    EXPECT_EQ(dialog->GetNewColour(), wxColour(240, 161, 178));
    EXPECT_EQ(dialog->GetChannel(1)->GetValue(), 161);
}

TEST_F(ShownDialog, StaysOnTheDisplayNearItsEdges) {
    // The client area leaves out panels and task bars, so the check is stricter than one against
    // the whole display.
    const wxRect area = wxDisplay(0u).GetClientArea();
    // The first position lets the dialog hang over the right and bottom edges, the second over the
    // left and top ones.
    for (const wxPoint& at : {wxPoint(area.GetRight() - 100, area.GetBottom() - 50), wxPoint(area.x - 300, area.y - 200)}) {
        dialog->SetPosition(at);
        dialog->ShowMore(false);
        dialog->ShowMore(true);  // a resize brings it back onto the display
        ctest::Pump(60);
        EXPECT_TRUE(area.Contains(dialog->GetScreenRect())) << at.x << "," << at.y;
    }
}

TEST_F(ShownDialog, TabRunsRoundTheNumberFieldsAndTheHexField) {
    // The fields form a ring: the ten numbers in channel order, then the hexadecimal field, then
    // red again. Checking both ends and the step back from red shows that it is closed.
    MyTextCtrl* red = dialog->GetChannel(0)->GetField();
    EXPECT_EQ(red->GetNext(), dialog->GetChannel(1)->GetField());
    EXPECT_EQ(red->GetPrevious(), dialog->GetHexField());
    EXPECT_EQ(dialog->GetChannel(9)->GetField()->GetNext(), dialog->GetHexField());
    EXPECT_EQ(dialog->GetHexField()->GetNext(), red);
}

// ---- the eye-dropper ------------------------------------------------------------------------

TEST_F(ShownDialog, EyeDropperPicksTheColourOfAnotherWindow) {
    ASSERT_TRUE(platform::ScreenCaptureAvailable());
    const wxColour known(12, 200, 99);
    const wxRect display = wxDisplay(0u).GetGeometry();
    // The target is close to the bottom right corner on purpose. From its centre there are about
    // 200 pixels to the right edge and 175 to the bottom one, less than the 259 the magnifier
    // needs, so it has to flip to the other side to stay on the display.
    colourtest::ColourWindow target(known, wxPoint(display.GetRight() - 300, display.GetBottom() - 250),
                                    wxSize(200, 150));
    MyScreenButton* dropper = dialog->GetPickButton();
    ASSERT_TRUE(dropper->IsEnabled());
    wxUIActionSimulator sim;
    sim.MouseMove(dropper->ClientToScreen(wxPoint(40, 14)));
    ctest::Pump(80);
    sim.MouseDown();
    ASSERT_TRUE(ctest::PumpUntil([&] { return dropper->IsPicking(); }, 1500));
    EXPECT_TRUE(dropper->GetZoomWindow()->IsShown());
    // Across the screen to the coloured window: the magnifier follows the pointer.
    const wxPoint over = target.Centre();
    for (int step = 1; step <= 4; ++step) {
        wxPoint from = dropper->ClientToScreen(wxPoint(40, 14));
        // Multiplying before dividing keeps the integer steps exact, so step 4 ends precisely on
        // the target's centre.
        sim.MouseMove(from + (over - from) * step / 4);
        ctest::Pump(50);
    }
    ASSERT_TRUE(ctest::PumpUntil([&] { return dropper->GetColour() == known; }, 2000));
    const wxRect zoom = dropper->GetZoomWindow()->GetScreenRect();
    EXPECT_TRUE(display.Contains(zoom));
    // 209 is 11 cells of 19 pixels each, one cell for every pixel in the sampled square.
    EXPECT_EQ(zoom.GetSize(), wxSize(209, 209));
    // The magnified picture shows the colour in its cells, framed cell included.
    wxImage picture = dropper->GetZoomBitmap().ConvertToImage();
    picture.SaveFile(wxString::FromUTF8(vptest::ArtifactDir() + "/eye-dropper-magnifier.png"), wxBITMAP_TYPE_PNG);
    // Column or row * 19 + 9 is the middle pixel of a cell, away from any frame round it. Cell 5,
    // 5 is the pixel under the pointer, and column 1, row 8 is 4 to the left and 3 below, still
    // well inside the target window.
    EXPECT_EQ(ctest::PixelAt(picture, 5 * 19 + 9, 5 * 19 + 9), known);
    EXPECT_EQ(ctest::PixelAt(picture, 1 * 19 + 9, 8 * 19 + 9), known);
    sim.MouseUp();
    // The colour was already being followed during the drag, but the dialog takes it over on the
    // release.
    ASSERT_TRUE(ctest::PumpUntil([&] { return dialog->GetNewColour() == known; }, 2000));
    EXPECT_FALSE(dropper->IsPicking());
    EXPECT_FALSE(dropper->GetZoomWindow()->IsShown());
    EXPECT_EQ(dialog->GetHexField()->GetHexValue(), "0cc863");
}

TEST_F(ColourControls, EyeDropperPressAndReleaseWithoutMotionTakesThePixelUnderThePointer) {
    auto* dropper = new MyScreenButton(host.panel(), wxSize(79, 29));
    dropper->SetPosition(wxPoint(30, 30));
    host.panel()->SetBackgroundColour(wxColour(90, 30, 160));
    host.panel()->Refresh();
    ctest::Pump(60);
    ctest::Grab(dropper);
    wxUIActionSimulator sim;
    // The button's frame pixel at its left edge is the kit's state frame: read the pixel beside it.
    const wxPoint at = dropper->ClientToScreen(wxPoint(-3, 14));
    sim.MouseMove(dropper->ClientToScreen(wxPoint(2, 14)));
    ctest::Pump(60);
    sim.MouseDown();
    ASSERT_TRUE(ctest::PumpUntil([&] { return dropper->IsPicking(); }, 1500));
    sim.MouseMove(at);
    ctest::Pump(80);
    // Clearing here means that the count below belongs to the release alone.
    host.Clear();
    sim.MouseUp();
    ASSERT_TRUE(ctest::PumpUntil([&] { return host.Count(wxEVT_BUTTON, MyScreenButton::kWindowId) == 1; }, 1500));
    EXPECT_EQ(dropper->GetColour(), wxColour(90, 30, 160));
    ctest::Pump(60);
    // After a further pump there must still be just one button event, this time counted for any
    // id, so a late second one would show up.
    EXPECT_EQ(host.Count(wxEVT_BUTTON), 1);
}

TEST_F(ColourControls, EyeDropperCaptureLossEndsThePickWithoutAnEvent) {
    auto* dropper = new MyScreenButton(host.panel(), wxSize(79, 29));
    dropper->SetPosition(wxPoint(30, 30));
    ctest::Pump(60);
    wxUIActionSimulator sim;
    sim.MouseMove(dropper->ClientToScreen(wxPoint(40, 14)));
    ctest::Pump(60);
    sim.MouseDown();
    ASSERT_TRUE(ctest::PumpUntil([&] { return dropper->IsPicking(); }, 1500));
    // The loss of the mouse is reported by sending the event directly. Picking has to end and the
    // magnifier has to hide during that call, as the checks follow without a pump.
    wxMouseCaptureLostEvent lost(dropper->GetId());
    dropper->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(dropper->IsPicking());
    EXPECT_FALSE(dropper->GetZoomWindow()->IsShown());
    host.Clear();
    // The button is still held down in the simulator, so it is released here. That release comes
    // after the pick has ended and must not count as a choice.
    sim.MouseUp();
    ctest::Pump(120);
    EXPECT_EQ(host.Count(wxEVT_BUTTON), 0);
}

TEST_F(ColourControls, EyeDropperWithoutAReadableScreenIsDisabledAndSaysWhy) {
    // The last argument says whether the screen can be read. Passing false tests this state on a
    // display that can be read as well.
    auto* dropper = new MyScreenButton(host.panel(), wxSize(79, 29), false);
    dropper->SetPosition(wxPoint(30, 30));
    ctest::Pump(40);
    EXPECT_FALSE(dropper->IsEnabled());
    ASSERT_TRUE(dropper->GetToolTip());
    EXPECT_TRUE(dropper->GetToolTip()->GetTip().Contains("X11"));
    // Mouse events are sent to the window although it is disabled, and they must neither start a
    // pick nor show the magnifier.
    ctest::Mouse(dropper, wxEVT_LEFT_DOWN, 10, 10);
    ctest::Mouse(dropper, wxEVT_LEFT_UP, 10, 10);
    ctest::Pump(40);
    EXPECT_FALSE(dropper->IsPicking());
    EXPECT_FALSE(dropper->GetZoomWindow()->IsShown());
    EXPECT_EQ(host.Count(wxEVT_BUTTON), 0);
    auto* readable = new MyScreenButton(host.panel(), wxSize(79, 29), true);
    ASSERT_TRUE(readable->GetToolTip());
    EXPECT_EQ(readable->GetToolTip()->GetTip(), "Keep pressed then release on the desired color");
}

TEST_F(ColourControls, ScreenReadOfAKnownWindow) {
    colourtest::ColourWindow target(wxColour(250, 5, 128), wxPoint(300, 400), wxSize(40, 30));
    std::vector<unsigned char> rgb;
    // The 2 by 2 square lies 10 pixels inside the target window, clear of its edges. The result
    // has three bytes for each pixel, row by row: 2 * 2 * 3 = 12.
    ASSERT_TRUE(platform::CaptureScreenRGB(310, 410, 2, 2, rgb));
    ASSERT_EQ(rgb.size(), 12u);
    EXPECT_EQ(std::make_tuple(rgb[0], rgb[1], rgb[2]), std::make_tuple(250, 5, 128));
    // Off the screen: black, and the part on it is read.
    ASSERT_TRUE(platform::CaptureScreenRGB(-2, -2, 3, 3, rgb));
    EXPECT_EQ(rgb.size(), 27u);
    EXPECT_EQ(rgb[0], 0);
    // An area without width is refused with false instead of giving an empty picture.
    EXPECT_FALSE(platform::CaptureScreenRGB(0, 0, 0, 5, rgb));
}

// ---- the colour button and the modal dialog -------------------------------------------------

class ColourButton : public ColourControls {
protected:
    void SetUp() override {
        ColourControls::SetUp();
        button = new MyColorCtrl(host.panel(), 321, wxColour(30, 60, 90), wxPoint(20, 20), wxSize(100, 40));
        // Next to each colour the handler notes how many button events had arrived by then. That
        // is how the order of the two events can be checked afterwards.
        host.panel()->Bind(wxEVT_COLOURPICKER_CHANGED, [this](wxColourPickerEvent& event) {
            picked.push_back(event.GetColour());
            buttonEventsBeforeColour.push_back(host.Count(wxEVT_BUTTON));
        });
        ctest::Pump(40);
    }
    // A click on the button; `inDialog` runs inside the modal loop and must end it.
    void ClickWith(std::function<void(myColorPickerDialog*)> inDialog) {
        // The driver has to be in place before the click, because the modal loop does not return
        // until something ends the dialog. A failed ASSERT leaves just this lambda, and inDialog
        // is then not run.
        colourtest::ModalDriver driver([&] {
            myColorPickerDialog* dialog = FindColorPickerDialog();
            ASSERT_TRUE(dialog && dialog->IsModal());
            inDialog(dialog);
        });
        ctest::Click(button, 10, 10);
        ctest::Pump(80);
    }
    MyColorCtrl* button = nullptr;
    std::vector<wxColour> picked;
    std::vector<int> buttonEventsBeforeColour;
};

TEST_F(ColourButton, OkReturnsTheColourAndCancelTheOriginal) {
    // -1 stands for a callback that never ran, which the comparison with 1 below would reveal.
    int firstOpenWasCollapsed = -1;
    ClickWith([&](myColorPickerDialog* dialog) {
        firstOpenWasCollapsed = dialog->IsMore() ? 0 : 1;
        EXPECT_EQ(dialog->GetNewColour(), wxColour(30, 60, 90));
        EXPECT_EQ(dialog->GetHexField()->GetHexValue(), "1e3c5a");
        dialog->SetRGB(200, 100, 0);
        ctest::Click(dialog->FindWindow(kColourIdAdd), 10, 10);  // queued: handled before Ok
        ctest::Click(dialog->FindWindow(kColourIdOk), 10, 10);
    });
    EXPECT_EQ(firstOpenWasCollapsed, 1);
    EXPECT_EQ(button->GetColour(), wxColour(200, 100, 0));
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], wxColour(200, 100, 0));
    EXPECT_EQ(buttonEventsBeforeColour[0], 0);  // the colour event comes first
    EXPECT_EQ(host.Count(wxEVT_BUTTON, 321), 1);

    // Cancel after editing: the original colour stays, nothing is posted.
    host.Clear();
    picked.clear();
    myColorPickerDialog* reused = nullptr;
    ClickWith([&](myColorPickerDialog* dialog) {
        // The pointer is kept to show that the same dialog object serves every opening. That is
        // also why the swatch added before is still there.
        reused = dialog;
        EXPECT_EQ(dialog->GetCustomSwatch(0)->GetBackgroundColour(), wxColour(200, 100, 0));  // kept
        dialog->SetRGB(1, 2, 3);
        ctest::Click(dialog->FindWindow(kColourIdCancel), 10, 10);
    });
    EXPECT_EQ(reused, FindColorPickerDialog());
    EXPECT_EQ(button->GetColour(), wxColour(200, 100, 0));
    // Editing changes the new colour alone. GetColour of the dialog must still give the one it was
    // opened with after Cancel.
    EXPECT_EQ(reused->GetColour(), wxColour(200, 100, 0));
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(host.Count(wxEVT_BUTTON), 0);

    // The title bar's close box counts as Cancel; Ok without a change posts both events.
    ClickWith([&](myColorPickerDialog* dialog) { dialog->EndModal(wxID_CANCEL); });
    EXPECT_TRUE(picked.empty());
    ClickWith([&](myColorPickerDialog* dialog) {
        // The cancelled edit to 1, 2, 3 must not survive in the reused dialog, so each opening has
        // to load the button's colour again.
        EXPECT_EQ(dialog->GetNewColour(), wxColour(200, 100, 0));  // set again on opening
        ctest::Click(dialog->FindWindow(kColourIdOk), 10, 10);
    });
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], wxColour(200, 100, 0));
    // The counts were cleared before the two cancelled rounds, so this single event comes from the
    // last Ok.
    EXPECT_EQ(host.Count(wxEVT_BUTTON, 321), 1);
}

TEST_F(ColourButton, DisabledButtonIgnoresTheClickAndIsGrey) {
    button->Enable(false);
    ctest::Click(button, 10, 10);
    ctest::Pump(40);
    // This also relies on TearDown destroying the shared dialog, as one left over from an earlier
    // test would be found here.
    EXPECT_EQ(FindColorPickerDialog(), nullptr);
    wxImage shot = ctest::Grab(button);
    // 50, 20 is the middle of the 100 by 40 button, away from its border. After enabling, the same
    // pixel must show the chosen colour again, so being disabled changes the drawing and not the
    // colour.
    EXPECT_EQ(ctest::PixelAt(shot, 50, 20), GetThemeColor(DISABLED_WIDGET_COLOR));
    button->Enable(true);
    shot = ctest::Grab(button);
    EXPECT_EQ(ctest::PixelAt(shot, 50, 20), wxColour(30, 60, 90));
}

// ---- screenshots ----------------------------------------------------------------------------

class ColourScreenshot : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(ColourScreenshot, DialogInTheme) {
    const char* theme = std::get<0>(GetParam());
    const char* language = std::get<1>(GetParam());
    // The folder receives the compiled catalogue and the rendered pictures, and it exists until
    // the test ends.
    vptest::TempDir folder;
    ResetThemeState();
    // Theme, language and pictures must be in place before the dialog is built, since it takes its
    // colours, labels and bitmaps from them.
    ASSERT_TRUE(SelectTheme(theme));
    if (std::string(language) != "en" && !colourtest::UseLanguage(folder.path(), language))
        GTEST_SKIP() << "the " << language << " catalogue could not be compiled (msgfmt)";
    // A failure here is recorded without stopping the test, so the screenshots are still saved and
    // can be looked at.
    if (!colourtest::LoadPickerPictures(folder.path())) ADD_FAILURE() << "the pictures could not be rendered";
    myDialogTitleBar::SetCloseBitmap(kit::LoadResourceBitmap("bitmapIconClose"));
    {
        // The inner block destroys the dialog before the translations and the theme are taken away
        // below.
        myColorPickerDialog dialog(nullptr, wxID_ANY, wxColour(207, 61, 74));
        // Basic colours 5 to 8 are added so that the custom row is not empty in the picture. The
        // pump after each click lets it be handled before the next colour is set, and the last one
        // added stands first.
        for (int i = 0; i < 4; ++i) {
            dialog.SetRGB(myColorPickerDialog::BASIC_COLOURS[i + 5].Red(),
                          myColorPickerDialog::BASIC_COLOURS[i + 5].Green(),
                          myColorPickerDialog::BASIC_COLOURS[i + 5].Blue());
            ctest::Click(dialog.FindWindow(kColourIdAdd), 10, 10);
            ctest::Pump(20);
        }
        // This differs from the opening colour, so the old and the new colour can be told apart in
        // the screenshot.
        dialog.SetRGB(56, 218, 201);
        dialog.Show();
        ctest::PumpUntil([&] { return dialog.IsShownOnScreen(); }, 1500);
        ctest::Pump(150);
        std::string name = std::string("colour-picker-") + theme + "-" + language;
        std::string path = vptest::SaveScreenshot(&dialog, name);
        EXPECT_TRUE(vptest::FileExists(path)) << path;
        // The kit's title bar across the top, in the theme's dark background.
        const wxImage shot = ctest::Grab(&dialog);
        EXPECT_TRUE(ctest::Near(GetThemeColor(DARK_BACKGROUND_COLOR), ctest::TitleBarPixel(shot)))
            << theme << ": " << ctest::TitleBarPixel(shot).GetAsString().utf8_string();
        // The same dialog is saved a second time in its collapsed form, under the same name with
        // "-less" added.
        dialog.ShowMore(false);
        ctest::Pump(150);
        vptest::SaveScreenshot(&dialog, name + "-less");
        dialog.Hide();
    }
    // Translations are global to the program, so they are removed for the sake of the tests that
    // follow and expect English labels.
    wxTranslations::Set(nullptr);
    ResetThemeState();
    ctest::Pump(30);
}

// These are four chosen pairs, not every combination: both themes in English, and one further
// language for each theme.
INSTANTIATE_TEST_SUITE_P(Themes, ColourScreenshot,
                         ::testing::Values(std::make_tuple("Dark", "en"), std::make_tuple("Light", "en"),
                                           std::make_tuple("Dark", "de"), std::make_tuple("Light", "ru")));

}  // namespace
