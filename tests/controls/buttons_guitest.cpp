/*
 * Drives the owner-drawn buttons with sent mouse events and with the real pointer, then checks the
 * button's own state, the command events recorded by the host and the pixels the button painted. A
 * typical test creates a control on the host's panel, sends input through ctest::Mouse or
 * ctest::Click, pumps the event loop and counts the events by window id. That order matters:
 * commands are queued, so a count taken before the Pump misses them, and host.Clear() keeps the
 * events of one step out of the next. The image operations for pale, darkened and flat grey looks
 * are tested directly, without a control.
 */
#include "controls/bitmap_buttons.h"
#include "controls/bitmap_toggle_buttons.h"
#include "controls/button_base.h"
#include "controls/text_button.h"
#include "controls/theme.h"

#include <cstring>

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/uiaction.h>

#include "controls_gui_support.h"
#include "gui_support.h"

using ctest::Host;

namespace {

// An RGBA bitmap: an opaque red square in the middle, transparent around it.
wxBitmap MakeTestBitmap(int size = 16) {
    // For the default size of 16 the opaque square covers pixels 4 to 11 in both directions, so
    // (8, 8) is red and (0, 0) is transparent. Centred in a 24 by 24 button the bitmap starts at 4
    // and the square covers 8 to 15. The tests therefore probe (12, 12) for the bitmap and (3, 3)
    // for the background beside it.
    wxImage image(size, size);
    image.InitAlpha();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            bool inside = x >= size / 4 && x < size * 3 / 4 && y >= size / 4 && y < size * 3 / 4;
            // The transparent pixels are red too, so alpha alone carries the shape. An operation
            // that lost the alpha channel would turn the whole square red.
            image.SetRGB(x, y, 255, 0, 0);
            image.SetAlpha(x, y, inside ? 255 : 0);
        }
    return wxBitmap(image);
}

// GoogleTest builds a new fixture for each test, and host is constructed before SetUp runs. Theme
// state and pointer position live outside the fixture and could carry over from the test before: a
// pointer left over a button would give it its hover look. Controls are made with plain new and
// not deleted here because their wxWidgets parent owns and destroys them.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetThemeState();
        ctest::PointerAway();
    }
    Host host;
};

TEST_F(ButtonTest, TextButtonClickNeedsPressAndReleaseOnIt) {
    auto* button = new MyTextButton(host.panel(), 777, "OK", wxPoint(10, 10), wxSize(50, 29));
    ctest::Pump(50);
    // Positions are in the button's client coordinates. The button is 50 pixels wide, so x runs
    // from 0 to 49 and a release at x = 50 is the first one outside. The second case follows a
    // complete click, so it also shows that a release ends the pressed state.
    struct Case {
        const char* what;
        bool press;
        wxPoint release;
        bool enabled;
        int expected;
    } cases[] = {
        {"press and release on the button", true, {20, 10}, true, 1},
        {"release without a press on it", false, {20, 10}, true, 0},
        {"press on it, release outside", true, {80, 10}, true, 0},
        {"press on it, release just past the edge", true, {50, 10}, true, 0},
        {"disabled", true, {20, 10}, false, 0},
    };
    for (const Case& c : cases) {
        host.Clear();
        button->Enable(c.enabled);
        if (c.press) ctest::Mouse(button, wxEVT_LEFT_DOWN, 20, 10);
        ctest::Mouse(button, wxEVT_LEFT_UP, c.release.x, c.release.y);
        // Nothing arrives synchronously: the command is queued on the parent.
        EXPECT_EQ(0, host.Count(wxEVT_BUTTON)) << c.what;
        ctest::Pump(30);
        EXPECT_EQ(c.expected, host.Count(wxEVT_BUTTON, 777)) << c.what;
    }
    // A release after an earlier click does not fire again.
    button->Enable(true);
    ctest::Click(button, 5, 5);
    ctest::Mouse(button, wxEVT_LEFT_UP, 5, 5);
    // The click's command is still queued here, so clearing drops only what has already been
    // delivered. The Pump below then brings exactly that one command; a second one from the extra
    // release would make the count 2.
    host.Clear();
    ctest::Pump(30);
    EXPECT_EQ(1, host.Count(wxEVT_BUTTON, 777));
}

// Covers what sent events cannot: the pointer really moves and the display delivers the input. The
// pump after each step gives that input time to arrive before the next one is sent.
TEST_F(ButtonTest, RealMouseClicksOnTheDisplay) {
    auto* button = new MyTextButton(host.panel(), 778, "Yes", wxPoint(100, 100), wxSize(50, 29));
    ctest::Pump(50);
    wxUIActionSimulator sim;
    // Clears the host first, so the returned count belongs to this one gesture. Both points are
    // relative to the button and may lie outside it: x = -40 is 40 pixels left of its edge, which
    // is x = 60 on the panel.
    auto pressAt = [&](wxPoint client, wxPoint releaseClient) {
        host.Clear();
        sim.MouseMove(button->ClientToScreen(client));
        ctest::Pump(60);
        sim.MouseDown();
        ctest::Pump(60);
        sim.MouseMove(button->ClientToScreen(releaseClient));
        ctest::Pump(60);
        sim.MouseUp();
        ctest::Pump(120);
        return host.Count(wxEVT_BUTTON, 778);
    };
    EXPECT_EQ(1, pressAt(wxPoint(25, 14), wxPoint(25, 14)));
    EXPECT_EQ(1, pressAt(wxPoint(25, 14), wxPoint(5, 5)));     // moved within the button
    EXPECT_EQ(0, pressAt(wxPoint(25, 14), wxPoint(120, 14)));  // released outside
    EXPECT_EQ(0, pressAt(wxPoint(-40, 14), wxPoint(25, 14)));  // pressed outside, released on it
    ctest::PointerAway();
}

TEST_F(ButtonTest, StateFrameFollowsEnabledAndPointer) {
    auto* button = new MyTextButton(host.panel(), wxID_ANY, "Frame", wxPoint(20, 20), wxSize(60, 29));
    ctest::Pump(50);
    wxImage normal = ctest::Grab(button);
    EXPECT_TRUE(ctest::Near(GetThemeColor(DARK_BACKGROUND_COLOR), ctest::PixelAt(normal, 0, 0)));
    EXPECT_TRUE(ctest::Near(GetThemeColor(DARK_BACKGROUND_COLOR), ctest::PixelAt(normal, 30, 3)));

    ctest::PointerTo(button, 30, 14);
    wxImage hover = ctest::Grab(button);
    // The corners (0, 0) and (59, 28) are the two ends of the 60 by 29 button, so the hover frame
    // spans the full size. Pixel (2, 2) keeps the normal background, which limits the frame to at
    // most two pixels in thickness.
    EXPECT_TRUE(ctest::Near(GetThemeColor(SPECIAL_COLOR), ctest::PixelAt(hover, 0, 0)));
    EXPECT_TRUE(ctest::Near(GetThemeColor(SPECIAL_COLOR), ctest::PixelAt(hover, 59, 28)));
    EXPECT_TRUE(ctest::Near(GetThemeColor(DARK_BACKGROUND_COLOR), ctest::PixelAt(hover, 2, 2)));

    // The pointer is still over the button, so the grab below also shows that the disabled frame
    // wins over the hover frame.
    EXPECT_TRUE(button->Enable(false));
    wxImage disabled = ctest::Grab(button);
    EXPECT_TRUE(ctest::Near(GetThemeColor(DISABLED_WIDGET_COLOR), ctest::PixelAt(disabled, 0, 0)));
    // Enable and Disable report whether the state changed, not whether the button is enabled.
    // Repeating the current state therefore returns false in either direction.
    EXPECT_FALSE(button->Enable(false));
    EXPECT_FALSE(button->Disable());
    EXPECT_TRUE(button->Enable(true));
    EXPECT_FALSE(button->Enable(true));

    // A disabled parent makes the button count as disabled.
    host.panel()->Enable(false);
    // The button's own flag was set back to enabled above, so the disabled colour can come only
    // from the parent. The click that follows must post nothing for the same reason.
    wxImage parentOff = ctest::Grab(button);
    EXPECT_TRUE(ctest::Near(GetThemeColor(DISABLED_WIDGET_COLOR), ctest::PixelAt(parentOff, 0, 0)));
    ctest::Click(button, 5, 5);
    ctest::Pump(30);
    EXPECT_EQ(0, host.Count(wxEVT_BUTTON));
    host.panel()->Enable(true);
}

TEST_F(ButtonTest, TextButtonLabelColours) {
    auto* button = new MyTextButton(host.panel(), wxID_ANY, "WWWWWWWW", wxPoint(20, 20), wxSize(70, 29), 10);
    ctest::Pump(50);
    // The darkest-to-brightest text pixel of the label row tells its colour.
    auto textColourSeen = [&](const wxImage& image, const wxColour& wanted) {
        // The scan stays 4 pixels or more inside the 70 by 29 button, so the hover frame, which is
        // also SPECIAL_COLOR, cannot be mistaken for label text. One matching pixel is enough,
        // because smoothed glyph edges blend into the background and only the solid parts of the
        // strokes reach the full colour.
        for (int y = 4; y < 25; ++y)
            for (int x = 4; x < 66; ++x)
                if (ctest::Near(ctest::PixelAt(image, x, y), wanted, 10)) return true;
        return false;
    };
    EXPECT_TRUE(textColourSeen(ctest::Grab(button), GetThemeColor(TEXT_ENABLED_COLOR)));
    ctest::PointerTo(button, 35, 14);
    EXPECT_TRUE(textColourSeen(ctest::Grab(button), GetThemeColor(SPECIAL_COLOR)));
    ctest::PointerAway();
    button->Enable(false);
    wxImage disabled = ctest::Grab(button);
    EXPECT_TRUE(textColourSeen(disabled, GetThemeColor(TEXT_DISABLED_COLOR)));
    // Finding the disabled colour alone would not rule out a label drawn partly in the enabled
    // one, so its absence is checked as well.
    EXPECT_FALSE(textColourSeen(disabled, GetThemeColor(TEXT_ENABLED_COLOR)));
    button->SetLabel("x");
    EXPECT_EQ("x", button->GetLabel());
}

// The expected pale colours equal the average of each channel with the largest channel, truncated:
// for pure red, green becomes (0 + 255) / 2 = 127 and red stays 255. Where the channels are equal,
// as in grey and black, nothing changes.
TEST(ImageOperations, PaleColourDarkenGreyDesaturate) {
    struct Case {
        wxColour in, out;
    } pale[] = {
        {wxColour(100, 100, 100), wxColour(100, 100, 100)},
        {wxColour(255, 0, 0), wxColour(255, 127, 127)},
        {wxColour(0, 0, 0), wxColour(0, 0, 0)},
        {wxColour(0, 0, 255), wxColour(127, 127, 255)},
    };
    for (const Case& c : pale) {
        wxColour got = PaleColour(c.in);
        EXPECT_EQ(c.out.GetRGB(), got.GetRGB()) << c.in.GetAsString().utf8_string();
    }

    MyBitmap bitmap(MakeTestBitmap().ConvertToImage());
    // The fill replaces the colour and keeps the alpha: the corner stays fully transparent while
    // the opaque centre turns from red to its pale form.
    bitmap.FillWithPaleColour(wxColour(255, 0, 0));
    wxImage filled = bitmap.ConvertToImage();
    ASSERT_TRUE(filled.HasAlpha());
    EXPECT_EQ(0, filled.GetAlpha(0, 0));
    EXPECT_EQ(255, filled.GetAlpha(8, 8));
    EXPECT_EQ(255, filled.GetRed(8, 8));
    EXPECT_EQ(127, filled.GetGreen(8, 8));

    MyImage image(4, 4);
    image.SetRGB(wxRect(0, 0, 4, 4), 255, 3, 100);
    // Darkening leaves a quarter of each channel, truncated: 255 gives 63, 3 gives 0 and 100 gives
    // 25. The rectangle covers pixels 1 and 2 in both directions, so (0, 0) and (3, 3) keep their
    // 255.
    image.DarkenRect(wxRect(1, 1, 2, 2));
    EXPECT_EQ(63, image.GetRed(1, 1));
    EXPECT_EQ(0, image.GetGreen(2, 2));
    EXPECT_EQ(25, image.GetBlue(2, 1));
    EXPECT_EQ(255, image.GetRed(0, 0));
    EXPECT_EQ(255, image.GetRed(3, 3));
    image.DarkenRect(wxRect(2, 2, 10, 10));  // clipped to the image
    // Pixel (2, 2) lies in both rectangles and is darkened twice, 255 to 63 to 15. Pixel (3, 3) is
    // reached only by the second and stops at 63.
    EXPECT_EQ(15, image.GetRed(2, 2));
    EXPECT_EQ(63, image.GetRed(3, 3));
    image.DarkenRect(wxRect(0, 0, 0, 4));  // empty: nothing
    EXPECT_EQ(255, image.GetRed(0, 0));

    image.Desaturate();
    EXPECT_EQ(119, image.GetRed(0, 0));  // (255 + 3 + 100) / 3 + 0.5, truncated
    EXPECT_EQ(image.GetRed(0, 0), image.GetBlue(0, 0));
    image.FillWithGrey(77);
    EXPECT_EQ(77, image.GetGreen(3, 3));
}

TEST_F(ButtonTest, FillBitmapKeepsTheShape) {
    wxBitmap bitmap = MakeTestBitmap();
    // The same grey level goes into all three channels and the alpha is left alone, so the result
    // is a flat silhouette of the original shape.
    FillBitmap(bitmap, 73);
    wxImage flat = bitmap.ConvertToImage();
    ASSERT_TRUE(flat.HasAlpha());
    EXPECT_EQ(0, flat.GetAlpha(0, 0));
    EXPECT_EQ(255, flat.GetAlpha(8, 8));
    EXPECT_EQ(73, flat.GetRed(8, 8));
    EXPECT_EQ(73, flat.GetGreen(8, 8));
    EXPECT_EQ(73, flat.GetBlue(8, 8));
    wxBitmap invalid;
    // A bitmap without data must be accepted and stay invalid; no image may be created in its
    // place.
    FillBitmap(invalid, 10);
    EXPECT_FALSE(invalid.IsOk());
}

TEST_F(ButtonTest, BitmapButton1FiresOnPressAndDoubleClick) {
    auto* button = new MyBitmapButton1(host.panel(), 301, MakeTestBitmap(), wxPoint(10, 10), wxSize(24, 24),
                                       wxColour(0, 255, 0));
    ctest::Pump(50);
    ctest::Mouse(button, wxEVT_LEFT_DOWN, 5, 5);
    EXPECT_TRUE(button->IsPressed());
    // In a fast double click wxWidgets reports the second press as a double-click event instead of
    // another button-down. Handling it as a press keeps quick repeated clicks from being lost,
    // hence two commands before any release.
    ctest::Mouse(button, wxEVT_LEFT_DCLICK, 5, 5);
    ctest::Pump(30);
    EXPECT_EQ(2, host.Count(wxEVT_BUTTON, 301));
    ctest::Mouse(button, wxEVT_LEFT_UP, 5, 5);
    EXPECT_FALSE(button->IsPressed());
    ctest::Pump(30);
    // The count is still 2: the release only ends the pressed state and posts nothing.
    EXPECT_EQ(2, host.Count(wxEVT_BUTTON, 301));

    // Hover frame in the owner's colour; the bitmap centred inside.
    ctest::PointerTo(button, 12, 12);
    // The enter event is also sent directly, so the hover state does not depend on the pointer
    // move having produced one.
    ctest::Mouse(button, wxEVT_ENTER_WINDOW, 12, 12);
    wxImage hover = ctest::Grab(button);
    EXPECT_TRUE(ctest::Near(wxColour(0, 255, 0), ctest::PixelAt(hover, 0, 0)));
    EXPECT_TRUE(ctest::Near(wxColour(255, 0, 0), ctest::PixelAt(hover, 12, 12)));
    ctest::Mouse(button, wxEVT_LEAVE_WINDOW, 40, 40);
    ctest::PointerAway();

    host.Clear();
    button->Enable(false);
    ctest::Mouse(button, wxEVT_LEFT_DOWN, 5, 5);
    // A disabled button must ignore the press completely, with neither a pressed state nor a
    // queued command.
    EXPECT_FALSE(button->IsPressed());
    ctest::Pump(30);
    EXPECT_EQ(0, host.Count(wxEVT_BUTTON));
    // Disabled: the flat silhouette in the red component of DISABLED_BACKGROUND_COLOR.
    wxImage disabled = ctest::Grab(button);
    int level = GetThemeColor(DISABLED_BACKGROUND_COLOR).Red();
    EXPECT_TRUE(ctest::Near(wxColour(level, level, level), ctest::PixelAt(disabled, 12, 12)));
}

TEST_F(ButtonTest, BitmapButton1SmallerThanItsBitmapCentresWithNegativeOffsets) {
    auto* button = new MyBitmapButton1(host.panel(), wxID_ANY, MakeTestBitmap(32), wxPoint(10, 10),
                                       wxSize(16, 16), *wxBLACK);
    // The offset is half the difference of the sizes: (16 - 32) / 2 = -8. It is not limited to
    // zero, so an oversized bitmap is cropped equally on both sides.
    EXPECT_EQ(wxPoint(-8, -8), button->GetBitmapPosition());
    auto* invalid = new MyBitmapButton1(host.panel(), wxID_ANY, wxNullBitmap, wxPoint(40, 10), wxSize(16, 16),
                                        *wxBLACK);
    // An invalid bitmap counts as having no size, which puts its position at the middle of the
    // button: (16 - 0) / 2 = 8.
    EXPECT_EQ(wxPoint(8, 8), invalid->GetBitmapPosition());
    ctest::Grab(invalid);  // paints without a bitmap
}

TEST_F(ButtonTest, BitmapButton2FiresOnReleaseOnly) {
    auto* button = new MyBitmapButton2(host.panel(), 302, MakeTestBitmap(), wxPoint(10, 10), wxSize(24, 24));
    ctest::Pump(50);
    ctest::Mouse(button, wxEVT_LEFT_DOWN, 5, 5);
    EXPECT_TRUE(button->IsPressed());
    ctest::Pump(30);
    // The press was pumped through before this check, so a command posted on press would already
    // have arrived.
    EXPECT_EQ(0, host.Count(wxEVT_BUTTON));
    ctest::Mouse(button, wxEVT_LEFT_UP, 5, 5);
    EXPECT_FALSE(button->IsPressed());
    ctest::Pump(30);
    EXPECT_EQ(1, host.Count(wxEVT_BUTTON, 302));
    wxImage image = ctest::Grab(button);
    EXPECT_TRUE(ctest::Near(GetThemeColor(WINDOW_BACKGROUND_COLOR), ctest::PixelAt(image, 3, 3)));
    EXPECT_TRUE(ctest::Near(wxColour(255, 0, 0), ctest::PixelAt(image, 12, 12)));
    EXPECT_TRUE(ctest::Near(GetThemeColor(WINDOW_BACKGROUND_COLOR), ctest::PixelAt(image, 0, 0)));

    host.Clear();
    button->Enable(false);
    ctest::Click(button, 5, 5);
    ctest::Pump(30);
    EXPECT_EQ(0, host.Count(wxEVT_BUTTON));
    auto* empty = new MyBitmapButton2(host.panel(), wxID_ANY, wxNullBitmap, wxPoint(50, 10), wxSize(24, 24));
    // With no bitmap the centre shows the plain window background, so painting must cope with an
    // invalid bitmap.
    wxImage plain = ctest::Grab(empty);
    EXPECT_TRUE(ctest::Near(GetThemeColor(WINDOW_BACKGROUND_COLOR), ctest::PixelAt(plain, 12, 12)));
}

TEST_F(ButtonTest, ToggleButton1GroupReleasesTheOthersSilently) {
    MyBitmapToggleButton1Group group;
    MyBitmapToggleButton1* buttons[3];
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new MyBitmapToggleButton1(host.panel(), 400 + i, MakeTestBitmap(), MakeTestBitmap(),
                                               wxPoint(10 + 30 * i, 10), wxSize(24, 24), false);
        buttons[i]->SetGroup(&group);
        // A new button of this two-bitmap form is on, so each one is switched off to begin with a
        // group in which none is on.
        buttons[i]->SetValue(false);
    }
    ctest::Pump(50);
    buttons[0]->SetValue(true);
    ctest::Pump(30);
    EXPECT_EQ(0u, host.events().size());
    ctest::Mouse(buttons[1], wxEVT_LEFT_DOWN, 5, 5);
    ctest::Pump(30);
    EXPECT_FALSE(buttons[0]->GetValue());
    EXPECT_TRUE(buttons[1]->GetValue());
    // The total covers events of any kind and id, so 1 proves that button 400 was released without
    // an event of its own.
    EXPECT_EQ(1u, host.events().size());
    EXPECT_EQ(1, host.Count(wxEVT_TOGGLEBUTTON, 401));
    // A click on the member that is on does nothing.
    ctest::Mouse(buttons[1], wxEVT_LEFT_DOWN, 5, 5);
    ctest::Pump(30);
    EXPECT_TRUE(buttons[1]->GetValue());
    EXPECT_EQ(1u, host.events().size());
    // SetValue(true) releases the others and posts nothing.
    buttons[2]->SetValue(true);
    ctest::Pump(30);
    EXPECT_FALSE(buttons[1]->GetValue());
    EXPECT_EQ(1u, host.events().size());
}

TEST_F(ButtonTest, ToggleButton1UngroupedTogglesOnPressAndDoubleClick) {
    auto* button = new MyBitmapToggleButton1(host.panel(), 410, MakeTestBitmap(), MakeTestBitmap(),
                                             wxPoint(10, 10), wxSize(24, 24), false);
    EXPECT_TRUE(button->GetValue());  // a new button is on
    button->SetValue(false);
    ctest::Pump(30);
    ctest::Mouse(button, wxEVT_LEFT_DOWN, 5, 5);
    ctest::Mouse(button, wxEVT_LEFT_DCLICK, 5, 5);
    ctest::Pump(30);
    // Two toggles, off to on by the press and back to off by the double click, leave the value
    // where it began. Only the event count shows that both took effect.
    EXPECT_FALSE(button->GetValue());
    EXPECT_EQ(2, host.Count(wxEVT_TOGGLEBUTTON, 410));
    // On: the selected background in DARK_BACKGROUND_COLOR behind the bitmap.
    button->SetValue(true);
    wxImage on = ctest::Grab(button);
    EXPECT_TRUE(ctest::Near(GetThemeColor(DARK_BACKGROUND_COLOR), ctest::PixelAt(on, 3, 3), 12));
    button->Enable(false);
    host.Clear();
    ctest::Mouse(button, wxEVT_LEFT_DOWN, 5, 5);
    ctest::Pump(30);
    EXPECT_TRUE(button->GetValue());
    EXPECT_EQ(0u, host.events().size());
}

TEST_F(ButtonTest, ToggleButton1WithOneBitmapStartsOffInItsGroupWithStyleBitTwo) {
    MyBitmapToggleButton1Group group;
    auto* two = new MyBitmapToggleButton1(host.panel(), 411, MakeTestBitmap(), MakeTestBitmap(), wxPoint(10, 10),
                                          wxSize(24, 24), false);
    auto* one = new MyBitmapToggleButton1(host.panel(), 412, MakeTestBitmap(), wxPoint(40, 10), wxSize(24, 24),
                                          false, &group);
    // Style bit 2 marks the one-bitmap form and is clear on the other. The border is compared
    // through wxBORDER_MASK so that this extra bit does not disturb the check.
    EXPECT_EQ(2L, one->GetWindowStyleFlag() & 2L);
    EXPECT_EQ(static_cast<long>(wxBORDER_NONE), one->GetWindowStyleFlag() & wxBORDER_MASK);
    EXPECT_EQ(0L, two->GetWindowStyleFlag() & 2L);
    EXPECT_FALSE(one->GetValue());
    EXPECT_TRUE(one->IsGrouped());
    EXPECT_FALSE(two->IsGrouped());
}

TEST_F(ButtonTest, ToggleButton2TogglesOnReleaseOverIt) {
    MyBitmapToggleButton2Group group;
    auto* a = new MyBitmapToggleButton2(host.panel(), 420, MakeTestBitmap(), wxNullBitmap, wxPoint(10, 10),
                                        wxSize(24, 24), &group);
    auto* b = new MyBitmapToggleButton2(host.panel(), 421, MakeTestBitmap(), wxNullBitmap, wxPoint(40, 10),
                                        wxSize(24, 24), &group);
    ctest::Pump(50);
    ctest::Mouse(a, wxEVT_LEFT_DOWN, 5, 5);
    EXPECT_FALSE(a->GetValue());
    // The button is 24 pixels wide, so x = 60 is well outside. Such a release must cancel the
    // press: no change of value and no event.
    ctest::Mouse(a, wxEVT_LEFT_UP, 60, 5);  // released elsewhere
    ctest::Pump(30);
    EXPECT_FALSE(a->GetValue());
    EXPECT_EQ(0u, host.events().size());
    ctest::Click(a, 5, 5);
    ctest::Pump(30);
    EXPECT_TRUE(a->GetValue());
    EXPECT_EQ(1, host.Count(wxEVT_TOGGLEBUTTON, 420));
    EXPECT_EQ(0, host.Count(wxEVT_BUTTON));
    ctest::Click(b, 5, 5);
    ctest::Pump(30);
    EXPECT_FALSE(a->GetValue());
    EXPECT_TRUE(b->GetValue());
    EXPECT_EQ(1, host.Count(wxEVT_TOGGLEBUTTON, 421));
    wxImage on = ctest::Grab(b);
    EXPECT_TRUE(ctest::Near(GetThemeColor(DARK_BACKGROUND_COLOR), ctest::PixelAt(on, 3, 3)));
    ctest::Click(b, 5, 5);  // grouped and on: nothing
    ctest::Pump(30);
    EXPECT_TRUE(b->GetValue());
    // Two events in total, one for each button's own click. Releasing a when b went on, and the
    // last click on b, added none.
    EXPECT_EQ(2u, host.events().size());
}

}  // namespace

// What the one-bitmap form shows, beside a two-bitmap button on a parent of another colour: its one
// bitmap in both states; while on, a selected background that reaches the right and bottom edges
// and is cleared to the window colour around its rounded corners (the two-bitmap form's stops a
// pixel short and is cleared to the parent's colour); while disabled, one flat copy in both states.
TEST_F(ButtonTest, ToggleButton1WithOneBitmapShowsItInBothStatesOverItsOwnSelectedBackground) {
    const wxColour parentColour(0, 90, 200);
    host.panel()->SetBackgroundColour(parentColour);
    const wxColour window = GetThemeColor(WINDOW_BACKGROUND_COLOR);
    const wxColour dark = GetThemeColor(DARK_BACKGROUND_COLOR);
    // The expected corners differ only in these two colours. If the theme's window colour came
    // within the tolerance of 12, the cases below could not tell which one was painted.
    ASSERT_FALSE(ctest::Near(window, parentColour, 12));
    MyBitmapToggleButton1Group group;
    auto* two = new MyBitmapToggleButton1(host.panel(), 413, MakeTestBitmap(), MakeTestBitmap(), wxPoint(10, 10),
                                          wxSize(24, 24), false);
    auto* one = new MyBitmapToggleButton1(host.panel(), 414, MakeTestBitmap(), wxPoint(40, 10), wxSize(24, 24),
                                          false, &group);
    ctest::Pump(50);
    const wxColour red(255, 0, 0);
    struct Look {
        wxColour corner, rightEdge, centre;
    };
    // Samples the top left corner, the last column at half height (x = 23 of 24) and the centre,
    // which lies in the opaque part of the bitmap.
    auto look = [&](MyBitmapToggleButton1* button, bool value) {
        button->SetValue(value);
        ctest::Pump(30);
        const wxImage image = ctest::Grab(button);
        return Look{ctest::PixelAt(image, 0, 0), ctest::PixelAt(image, 23, 12), ctest::PixelAt(image, 12, 12)};
    };
    struct Case {
        const char* name;
        MyBitmapToggleButton1* button;
        bool value;
        wxColour corner, rightEdge;
    };
    const Case cases[] = {
        {"one bitmap, off", one, false, parentColour, parentColour},
        {"one bitmap, on", one, true, window, dark},
        {"two bitmaps, off", two, false, parentColour, parentColour},
        {"two bitmaps, on", two, true, parentColour, parentColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Look seen = look(c.button, c.value);
        EXPECT_TRUE(ctest::Near(red, seen.centre, 12)) << seen.centre.GetAsString();
        EXPECT_TRUE(ctest::Near(c.corner, seen.corner, 12)) << seen.corner.GetAsString();
        EXPECT_TRUE(ctest::Near(c.rightEdge, seen.rightEdge, 12)) << seen.rightEdge.GetAsString();
    }
    one->Enable(false);
    one->SetValue(false);
    ctest::Pump(30);
    const wxImage off = ctest::Grab(one);
    one->SetValue(true);
    ctest::Pump(30);
    const wxImage on = ctest::Grab(one);
    // The 16 by 16 bitmap sits at (24 - 16) / 2 = 4. The comparison takes in its transparent
    // margin, so it also fails if the selected background shows there while the button is
    // disabled. GetData holds three bytes per pixel without alpha, hence the length of 16 * 16 *
    // 3.
    const wxRect bitmapArea(4, 4, 16, 16);
    EXPECT_EQ(0, memcmp(off.GetSubImage(bitmapArea).GetData(), on.GetSubImage(bitmapArea).GetData(), 16 * 16 * 3));
    EXPECT_FALSE(ctest::Near(red, ctest::PixelAt(on, 12, 12), 12)) << "the disabled button shows the flat copy";
}
