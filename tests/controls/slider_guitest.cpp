/*
 * Drives real MySlider, MyRadioButton and MyStaticText controls on a host window and checks their
 * values, posted events and painted pixels. The interaction tests send synthetic mouse, key or
 * wheel input, pump the event loop so that queued events are handled, then compare the control's
 * state with the event counts kept by Host. Those counts add up over a whole test, so a step
 * expects a running total. Painting is checked by grabbing a control into an image and probing
 * pixels against theme colours.
 */
#include "controls/kit_helpers.h"
#include "controls/radio_button.h"
#include "controls/slider.h"
#include "controls/static_text.h"
#include "controls/theme.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/textctrl.h>

#include "controls_gui_support.h"
#include "gui_support.h"

using ctest::Host;

namespace {

class SliderTest : public ::testing::Test {
protected:
    // Theme and pointer are put into a known state before the slider exists, so that no hover left
    // by an earlier test colours the first paint. The limits are passed high first, 200 then 100,
    // and come out ordered as 100..200.
    void SetUp() override {
        ResetThemeState();
        ctest::PointerAway();
        slider = new MySlider(host.panel(), 501, "Strength", 150, 200, 100, wxPoint(10, 10), wxSize(118, 30), 1, true);
        ctest::Pump(50);
    }
    // The pointer x for a value of the 100..200 slider 118 pixels wide (track of 100 pixels).
    static int XFor(int value) { return 9 + (value - 100); }
    Host host;
    // Child of the host's panel, which destroys it as its wxWidgets parent, so no test deletes it.
    MySlider* slider = nullptr;
};

// Setters keep min <= value <= max by moving whatever no longer fits, and they post no event.
// SetRange(120, 110) swaps its limits and lifts the value from 100 to 110.
TEST_F(SliderTest, ReversedRangeAndClampingSetters) {
    EXPECT_EQ(100, slider->GetMin());
    EXPECT_EQ(200, slider->GetMax());
    EXPECT_EQ(150, slider->GetValue());
    auto* low = new MySlider(host.panel(), wxID_ANY, "", -50, 10, 0, wxPoint(10, 50), wxSize(100, 30));
    EXPECT_EQ(0, low->GetValue());
    slider->SetValue(1000);
    EXPECT_EQ(200, slider->GetValue());
    slider->SetValue(-1000);
    EXPECT_EQ(100, slider->GetValue());
    slider->SetRange(120, 110);
    EXPECT_EQ(110, slider->GetMin());
    EXPECT_EQ(120, slider->GetMax());
    EXPECT_EQ(110, slider->GetValue());
    // The seek bar: 1..1 before a video, then the frame count as its maximum.
    auto* seek = new MySlider(host.panel(), wxID_ANY, "", 1, 1, 1, wxPoint(10, 90), wxSize(100, 20), 2, false);
    seek->SetMax(250);
    EXPECT_EQ(1, seek->GetMin());
    EXPECT_EQ(250, seek->GetMax());
    seek->SetValue(300);
    EXPECT_EQ(250, seek->GetValue());
    seek->SetMax(100);
    EXPECT_EQ(100, seek->GetValue());
    // A minimum above the maximum is not refused: it pushes both the maximum and the value up from
    // 100 to 200.
    seek->SetMin(200);
    EXPECT_EQ(200, seek->GetMin());
    EXPECT_EQ(200, seek->GetMax());
    EXPECT_EQ(200, seek->GetValue());
    ctest::Pump(30);
    EXPECT_EQ(0u, host.events().size());
}

// Runs one drag from press to release as a table, where each row builds on the state left by the
// rows before. The press moves the thumb to the pointer at once. With Shift held the value follows
// from an anchor instead: at x 39 with value 130, 4 pixels right give 130 + 4 / 2 = 132, 5 pixels
// give 132.5, cut to 132, and 1000 pixels give 630, held at 200.
TEST_F(SliderTest, DragPostsOnePerChangeAndNoneOnRelease) {
    struct Step {
        wxEventType type;
        int x;
        bool shift;
        int value;
        int events;  // total so far
    } steps[] = {
        {wxEVT_LEFT_DOWN, XFor(120), false, 120, 1},
        {wxEVT_MOTION, XFor(120), false, 120, 1},   // no change: nothing
        {wxEVT_MOTION, XFor(130), false, 130, 2},
        {wxEVT_MOTION, XFor(130), true, 130, 2},    // Shift first seen: the anchor
        {wxEVT_MOTION, XFor(130) + 4, true, 132, 3},  // half a unit per pixel
        {wxEVT_MOTION, XFor(130) + 5, true, 132, 3},
        {wxEVT_MOTION, XFor(130) + 1000, true, 200, 4},  // never leaves the range
        {wxEVT_MOTION, XFor(160), false, 160, 5},   // Shift released: back under the pointer
        {wxEVT_MOTION, -100, false, 100, 6},
        {wxEVT_LEFT_UP, XFor(170), false, 100, 6},  // release posts nothing
        {wxEVT_MOTION, XFor(190), false, 100, 6},   // no drag any more
    };
    for (const Step& s : steps) {
        ctest::Mouse(slider, s.type, s.x, 20, s.shift, s.type == wxEVT_MOTION);
        ctest::Pump(20);
        EXPECT_EQ(s.value, slider->GetValue()) << "step at x " << s.x;
        EXPECT_EQ(s.events, host.Count(wxEVT_SLIDER, 501)) << "step at x " << s.x;
    }
    EXPECT_FALSE(slider->HasCapture());
}

// A fine drag moves relative to its anchor, so a Shift press at the x of 190 leaves 150 alone,
// where a plain press would jump to 190. The second press has no Shift but lands in the text row,
// where no drag may start.
TEST_F(SliderTest, ShiftPressChangesNothingAndTextRowIgnoresTheMouse) {
    ctest::Mouse(slider, wxEVT_LEFT_DOWN, XFor(190), 20, true);
    ctest::Pump(20);
    EXPECT_EQ(150, slider->GetValue());
    EXPECT_EQ(0u, host.events().size());
    ctest::Mouse(slider, wxEVT_LEFT_UP, XFor(190), 20);
    ctest::Mouse(slider, wxEVT_LEFT_DOWN, XFor(190), 12);  // the text row
    ctest::Pump(20);
    EXPECT_EQ(150, slider->GetValue());
    EXPECT_FALSE(slider->HasCapture());
    EXPECT_EQ(0u, host.events().size());
}

// Right and Up add one, Left and Down take one off, and each posts an event even if a limit holds
// the value. Other keys must come back unconsumed so that the rest of the program can use them; a
// disabled slider swallows both kinds without acting.
TEST_F(SliderTest, KeysStepAndPostAlsoAtALimit) {
    struct Step {
        int key;
        int value;
        bool consumed;
    } steps[] = {
        {WXK_RIGHT, 151, true}, {WXK_UP, 152, true}, {WXK_LEFT, 151, true}, {WXK_DOWN, 150, true},
        {'a', 150, false},      {WXK_F5, 150, false},
    };
    int posted = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(s.consumed, ctest::Key(slider, wxEVT_CHAR_HOOK, s.key)) << s.key;
        if (s.consumed) ++posted;
        ctest::Pump(20);
        EXPECT_EQ(s.value, slider->GetValue()) << s.key;
        EXPECT_EQ(posted, host.Count(wxEVT_SLIDER, 501)) << s.key;
    }
    slider->SetValue(200);
    ctest::Key(slider, wxEVT_CHAR_HOOK, WXK_RIGHT);
    ctest::Pump(20);
    EXPECT_EQ(200, slider->GetValue());
    EXPECT_EQ(posted + 1, host.Count(wxEVT_SLIDER, 501));
    // Disabled: keys are dropped.
    slider->Enable(false);
    EXPECT_TRUE(ctest::Key(slider, wxEVT_CHAR_HOOK, WXK_LEFT));
    EXPECT_TRUE(ctest::Key(slider, wxEVT_CHAR_HOOK, 'a'));
    ctest::Pump(20);
    EXPECT_EQ(200, slider->GetValue());
    EXPECT_EQ(posted + 1, host.Count(wxEVT_SLIDER, 501));
}

// A negative rotation raises the value and a positive one lowers it, by one for 120. The wheel
// counts only with the focus, over the bar and outside a drag; a turn at a limit still posts.
TEST_F(SliderTest, WheelOnlyWithFocusAndNoDrag) {
    host.frame()->Raise();
    slider->SetFocus();
    // Focus changes can arrive late, so the test waits up to a second, and skips instead of
    // failing where the display refuses the focus.
    ctest::PumpUntil([&] { return slider->HasFocus(); }, 1000);
    if (!slider->HasFocus()) GTEST_SKIP() << "the display gives no keyboard focus";
    ctest::Wheel(slider, XFor(150), 20, -120);
    ctest::Pump(20);
    EXPECT_EQ(151, slider->GetValue());
    ctest::Wheel(slider, XFor(150), 20, 120);
    ctest::Wheel(slider, XFor(150), 5, 120);  // text row: ignored
    ctest::Pump(20);
    EXPECT_EQ(150, slider->GetValue());
    EXPECT_EQ(2, host.Count(wxEVT_SLIDER, 501));
    slider->SetValue(100);
    ctest::Wheel(slider, XFor(150), 20, 120);
    ctest::Pump(20);
    EXPECT_EQ(100, slider->GetValue());
    EXPECT_EQ(3, host.Count(wxEVT_SLIDER, 501));  // posted at the limit
    // While the thumb is dragged the wheel does nothing.
    ctest::Mouse(slider, wxEVT_LEFT_DOWN, XFor(100), 20);
    ASSERT_TRUE(slider->HasCapture());
    ctest::Pump(20);  // the press posts its own event
    const int dragged = slider->GetValue(), postedBefore = host.Count(wxEVT_SLIDER, 501);
    // This direction would lift 100 to 101, so the lower limit cannot hide a turn that got
    // through.
    ctest::Wheel(slider, XFor(150), 20, -120);
    ctest::Pump(20);
    EXPECT_EQ(dragged, slider->GetValue());
    EXPECT_EQ(postedBefore, host.Count(wxEVT_SLIDER, 501));
    ctest::Mouse(slider, wxEVT_LEFT_UP, XFor(100), 20);
    slider->SetValue(100);
    // Without the focus nothing happens.
    auto* other = new wxTextCtrl(host.panel(), wxID_ANY, "", wxPoint(10, 100), wxSize(80, 30));
    other->SetFocus();
    ctest::PumpUntil([&] { return !slider->HasFocus(); }, 1000);
    ctest::Wheel(slider, XFor(150), 20, -120);
    ctest::Pump(20);
    EXPECT_EQ(100, slider->GetValue());
}

// Probes fixed points of the grabbed image: row 18 crosses the bar, x 20 lies left of the thumb at
// 150 and x 100 right of it. The left part shares the thumb's colour, and a disabled slider uses
// one colour for thumb and bar.
TEST_F(SliderTest, PaintsThemeColoursAndEmptyRange) {
    host.panel()->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    wxImage image = ctest::Grab(slider);
    int thumb = MySlider::ThumbX(150, 100, 200, 118);
    EXPECT_TRUE(ctest::Near(GetThemeColor(WINDOW_BACKGROUND_COLOR), ctest::PixelAt(image, 2, 25)));
    EXPECT_TRUE(ctest::Near(GetThemeColor(SLIDER_THUMB_COLOR), ctest::PixelAt(image, thumb, 13 + 5)));
    EXPECT_TRUE(ctest::Near(GetThemeColor(SLIDER_BAR_COLOR), ctest::PixelAt(image, 100, 13 + 5)));
    EXPECT_TRUE(ctest::Near(GetThemeColor(SLIDER_THUMB_COLOR), ctest::PixelAt(image, 20, 13 + 5)));
    // Hovered (pointer over the bar): thumb and left part of the bar in SPECIAL_COLOR.
    ctest::Mouse(slider, wxEVT_MOTION, 20, 20);
    EXPECT_TRUE(slider->IsHovered());
    image = ctest::Grab(slider);
    EXPECT_TRUE(ctest::Near(GetThemeColor(SPECIAL_COLOR), ctest::PixelAt(image, thumb, 13 + 5)));
    EXPECT_TRUE(ctest::Near(GetThemeColor(SPECIAL_COLOR), ctest::PixelAt(image, 20, 13 + 5)));
    slider->Enable(false);
    image = ctest::Grab(slider);
    EXPECT_TRUE(ctest::Near(GetThemeColor(DISABLED_WIDGET_COLOR), ctest::PixelAt(image, thumb, 13 + 5)));
    EXPECT_TRUE(ctest::Near(GetThemeColor(DISABLED_WIDGET_COLOR), ctest::PixelAt(image, 100, 13 + 5)));
    ctest::Mouse(slider, wxEVT_LEFT_DOWN, 50, 20);
    ctest::Pump(20);
    EXPECT_EQ(0u, host.events().size());

    // The seek bar before a video: range 1..1, and a slider too narrow for a track.
    auto* seek = new MySlider(host.panel(), 502, "", 1, 1, 1, wxPoint(10, 60), wxSize(200, 20), 2, false);
    ctest::Grab(seek);
    ctest::Mouse(seek, wxEVT_LEFT_DOWN, 150, 10);
    ctest::Mouse(seek, wxEVT_LEFT_UP, 150, 10);
    EXPECT_EQ(1, seek->GetValue());
    // A width of 16 leaves no room between the 9 pixel margins at either end, so a press yields
    // the minimum: the value goes from 5 to 3 instead of being worked out on a track of negative
    // length.
    auto* narrow = new MySlider(host.panel(), 503, "", 5, 3, 9, wxPoint(10, 90), wxSize(16, 20), 0, false);
    ctest::Grab(narrow);
    ctest::Mouse(narrow, wxEVT_LEFT_DOWN, 8, 10);
    ctest::Mouse(narrow, wxEVT_LEFT_UP, 8, 10);
    EXPECT_EQ(3, narrow->GetValue());
}

// Finds the leftmost and rightmost text-coloured columns in the rows above the bar and checks that
// their midpoint lies within 4 pixels of 100, the middle of the 200 pixel slider. The loose colour
// tolerance of 40 also accepts blended glyph edges.
TEST_F(SliderTest, CentredValueTextIsCentred) {
    auto* centred = new MySlider(host.panel(), wxID_ANY, "", 5, 0, 10, wxPoint(10, 100), wxSize(200, 30), 0, true);
    centred->SetValueText("MMMM");
    host.panel()->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    wxImage image = ctest::Grab(centred);
    int left = -1, right = -1;
    for (int x = 0; x < 200; ++x)
        for (int y = 1; y < 12; ++y)
            if (ctest::Near(ctest::PixelAt(image, x, y), GetThemeColor(SPECIAL_COLOR), 40)) {
                if (left < 0) left = x;
                right = x;
            }
    ASSERT_GE(left, 0);
    EXPECT_NEAR(100, (left + right) / 2, 4);
}

// ---------------------------------------------------------------------------------------------

class RadioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetThemeState();
        ctest::PointerAway();
    }
    Host host;
};

// Rows are 19 pixels high, so two make 38 and the border falls between y 18 and 19. A press posts
// even on the selected row, while SetSelection does not: the first press finds row 0 already
// selected and brings the count to 1.
TEST_F(RadioTest, SizeSelectionAndEvents) {
    const wxString items[] = {"Fit", "1:1"};
    auto* radio = new MyRadioButton(host.panel(), 206, 2, items, wxPoint(10, 10));
    radio->SetSelection(0);
    ctest::Grab(radio);
    wxSize size = radio->GetSize();
    EXPECT_EQ(38, size.y);
    EXPECT_EQ(radio->GetBestLayoutSize(), size);
    EXPECT_GT(size.x, 17);
    struct Case {
        int y, selection, events;
    } cases[] = {{18, 0, 1}, {19, 1, 2}, {19, 1, 3} /* already selected: posts again */, {0, 0, 4}};
    for (const Case& c : cases) {
        ctest::Mouse(radio, wxEVT_LEFT_DOWN, 5, c.y);
        ctest::Pump(20);
        EXPECT_EQ(c.selection, radio->GetSelection()) << c.y;
        EXPECT_EQ(c.events, host.Count(wxEVT_CHECKBOX, 206)) << c.y;
    }
}

// Row 1 starts at y 19, so its dot is looked for at 1 + 19 + 6 = 26 and that of row 0 at 7.
// Enable(false) sets only the control's own state: the window stays enabled for wxWidgets, so the
// control has to ignore the press itself.
TEST_F(RadioTest, PaintedStatesAndDisabledFlag) {
    host.panel()->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    const wxString items[] = {"Check", "Blur", "Pixelate"};
    auto* radio = new MyRadioButton(host.panel(), 113, 3, items, wxPoint(10, 10));
    radio->SetSelection(1);
    wxImage image = ctest::Grab(radio);
    const int top1 = 1 + 19;
    EXPECT_TRUE(ctest::Near(GetThemeColor(WINDOW_BACKGROUND_COLOR), ctest::PixelAt(image, 14, 3)));
    EXPECT_TRUE(ctest::Near(GetThemeColor(SPECIAL_COLOR), ctest::PixelAt(image, 6, top1 + 6), 40));  // the dot
    EXPECT_TRUE(ctest::Near(GetThemeColor(WINDOW_BACKGROUND_COLOR), ctest::PixelAt(image, 6, 1 + 6)));  // no dot
    EXPECT_TRUE(radio->Enable(false));
    EXPECT_TRUE(radio->Enable(false));  // always true
    EXPECT_TRUE(radio->IsEnabled());    // the window itself stays enabled
    image = ctest::Grab(radio);
    EXPECT_TRUE(ctest::Near(GetThemeColor(DISABLED_WIDGET_COLOR), ctest::PixelAt(image, 6, top1 + 6), 40));
    ctest::Mouse(radio, wxEVT_LEFT_DOWN, 5, 45);
    ctest::Pump(20);
    EXPECT_EQ(1, radio->GetSelection());
    EXPECT_EQ(0u, host.events().size());
    radio->Enable(true);
    radio->SetSelection(-1);
    image = ctest::Grab(radio);
    EXPECT_TRUE(ctest::Near(GetThemeColor(WINDOW_BACKGROUND_COLOR), ctest::PixelAt(image, 6, top1 + 6)));
}

// Hover is tracked by row: y 2, 10 and 15 are all in the first row (0 to 18), y 25 is in the
// second.
TEST_F(RadioTest, MotionRepaintsOnlyWhenTheRowChanges) {
    const wxString items[] = {"a", "b", "c"};
    auto* radio = new MyRadioButton(host.panel(), wxID_ANY, 3, items, wxPoint(10, 10));
    ctest::Grab(radio);
    ctest::Mouse(radio, wxEVT_MOTION, 5, 2);
    // The paint for entering the first row must be done before the count is read, or it would be
    // charged to the next moves.
    ctest::Pump(40);
    int before = radio->GetPaintCount();
    ctest::Mouse(radio, wxEVT_MOTION, 5, 10);
    ctest::Mouse(radio, wxEVT_MOTION, 5, 15);
    ctest::Pump(40);
    EXPECT_EQ(before, radio->GetPaintCount());
    ctest::Mouse(radio, wxEVT_MOTION, 5, 25);
    ctest::Pump(40);
    EXPECT_EQ(before + 1, radio->GetPaintCount());
}

// Searches an area for text pixels instead of probing fixed points, because glyph shapes depend on
// the installed font.
TEST(StaticTextGui, DrawsInThemeColoursAndShortens) {
    ResetThemeState();
    Host host;
    host.panel()->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    auto* label = new MyStaticText(host.panel(), "Frame 1 of 100", wxPoint(10, 10), wxSize(200, 14));
    wxImage image = ctest::Grab(label);
    bool sawText = false;
    for (int x = 0; x < 100 && !sawText; ++x)
        for (int y = 0; y < 14 && !sawText; ++y)
            sawText = ctest::Near(ctest::PixelAt(image, x, y), GetThemeColor(TEXT_ENABLED_COLOR), 30);
    EXPECT_TRUE(sawText);
    label->SetText("changed");
    EXPECT_EQ("changed", label->GetText());
    label->Enable(false);
    image = ctest::Grab(label);
    bool sawDisabled = false, sawEnabled = false;
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 14; ++y) {
            wxColour c = ctest::PixelAt(image, x, y);
            sawDisabled = sawDisabled || ctest::Near(c, GetThemeColor(TEXT_DISABLED_COLOR), 12);
            sawEnabled = sawEnabled || ctest::Near(c, GetThemeColor(TEXT_ENABLED_COLOR), 12);
        }
    EXPECT_TRUE(sawDisabled);
    EXPECT_FALSE(sawEnabled);

    // A text wider than the label is drawn shortened: exactly as a label showing the shortened text.
    const wxString longText = "Frame 12345 of 67890, a long video";
    wxMemoryDC measuring;
    // Shortening depends on measured widths, so this font has to match the one the label draws
    // with, or the expected text would be cut elsewhere.
    measuring.SetFont(kit::KitFont(8));
    const wxString shortened =
        MyStaticText::Shorten(longText, 60, [&](const wxString& s) { return measuring.GetTextExtent(s).x; });
    ASSERT_TRUE(shortened.EndsWith("...")) << shortened.utf8_string();
    auto* tooLong = new MyStaticText(host.panel(), longText, wxPoint(10, 40), wxSize(60, 14));
    auto* asShortened = new MyStaticText(host.panel(), shortened, wxPoint(10, 70), wxSize(60, 14));
    const wxImage drawn = ctest::Grab(tooLong), expected = ctest::Grab(asShortened);
    int differing = 0;
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 14; ++y)
            if (ctest::PixelAt(drawn, x, y) != ctest::PixelAt(expected, x, y)) ++differing;
    EXPECT_EQ(0, differing) << "the label draws its text shortened with \"...\"";
}

}  // namespace
