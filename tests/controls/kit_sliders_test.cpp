// The range slider and the two-dimensional slider under real pointer and key input.
#include "controls/range_slider.h"
#include "controls/slider_2d.h"
#include "controls/theme.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include "controls_gui_support.h"
#include "kit_small_support.h"

namespace {

class Sliders : public ::testing::Test {
protected:
    // Starts each test with a fresh theme and the pointer off the controls, since hover and theme
    // colours both affect the sampled pixels.
    void SetUp() override {
        ResetThemeState();
        ctest::PointerAway();
    }
};

// Client width 218: the track spans 200 pixels from x = 9, so value v of 0..100 sits at 9 + 2v.
constexpr int kWidth = 218;
// Valid only for a slider of width kWidth with limits 0 and 100: value 50 gives x = 109 and value
// 100 gives x = 209. Another range or width needs its own mapping.
int XFor(int v) { return 9 + 2 * v; }

TEST_F(Sliders, RangePressMovesTheNearerThumbAndDragsPassThrough) {
    ctest::Host host;
    // Both pairs are passed in reverse, 70 before 30 and 100 before 0, and the slider must order
    // them. The label loses the part of the name from the underscore on.
    auto* range = new MyRangeSlider(host.panel(), 800, "Size_x", 70, 30, 100, 0, wxPoint(10, 10), wxSize(kWidth, 26));
    EXPECT_EQ("Size", range->GetSliderLabel());
    EXPECT_EQ(30, range->GetLow());
    EXPECT_EQ(70, range->GetHigh());
    ctest::Pump(50);

    // 50 is 20 away from both 30 and 70, so this click fixes the tie rule.
    kittest::RealClick(range, XFor(50), 18);  // exactly between: high moves
    ctest::PumpUntil([&] { return host.Count(wxEVT_SLIDER, 800) >= 1; }, 1000);
    EXPECT_EQ(30, range->GetLow());
    EXPECT_EQ(50, range->GetHigh());
    EXPECT_EQ(1, host.Count(wxEVT_SLIDER, 800));

    kittest::RealClick(range, 2, 10);  // the text row ignores the mouse
    ctest::Pump(60);
    EXPECT_EQ(30, range->GetLow());

    // Drag the low thumb past the high one: the values swap and the same visual thumb goes on.
    host.Clear();
    // Presses exactly on the low thumb, so the press selects it without changing its value; the
    // moves that follow do the work.
    kittest::RealMove(range, XFor(30), 18);
    kittest::RealPress();
    kittest::RealMove(range, XFor(45), 18);
    EXPECT_EQ(45, range->GetLow());
    // Low would become 60 while high is 50. The pair is stored in order as 50 and 60, and the held
    // thumb becomes High, so the next move to 80 leaves 50 alone.
    kittest::RealMove(range, XFor(60), 18);
    EXPECT_EQ(50, range->GetLow());
    EXPECT_EQ(60, range->GetHigh());
    EXPECT_EQ(MyRangeSlider::Thumb::High, range->GetActiveThumb());
    kittest::RealMove(range, XFor(80), 18);
    EXPECT_EQ(50, range->GetLow());
    EXPECT_EQ(80, range->GetHigh());
    // Has to be grabbed before the release, because the thumb is highlighted only while held.
    wxImage dragging = ctest::Grab(range);
    kittest::RealRelease();
    EXPECT_GE(host.Count(wxEVT_SLIDER, 800), 3);
    EXPECT_TRUE(ctest::Near(GetThemeColor(SPECIAL_COLOR), ctest::PixelAt(dragging, XFor(80), 18)))
        << "the thumb is highlighted while held";
    EXPECT_TRUE(ctest::Near(GetThemeColor(SPECIAL_COLOR), ctest::PixelAt(dragging, XFor(65), 18)))
        << "the selected span";
    EXPECT_TRUE(ctest::Near(GetThemeColor(SLIDER_BAR_COLOR), ctest::PixelAt(dragging, XFor(90), 18)))
        << "the bar outside the span";
    EXPECT_EQ("50 - 80", range->ValueText());
}

TEST_F(Sliders, RangeArrowKeysNeverCross) {
    ctest::Host host;
    auto* range = new MyRangeSlider(host.panel(), 801, "Frames", 5, 6, 0, 10, wxPoint(10, 10), wxSize(kWidth, 26));
    range->SetFocus();
    ctest::Pump(50);
    // Left and right move the low value, up and down the high one. Each entry holds the state
    // after its key and builds on the one before, so the steps cannot be reordered.
    struct Step {
        int key, low, high;
        bool posted;
    } steps[] = {
        {WXK_RIGHT, 6, 6, true},   {WXK_RIGHT, 6, 6, false},  // low cannot pass high
        {WXK_DOWN, 6, 6, false},                              // nor high pass low
        {WXK_UP, 6, 7, true},      {WXK_LEFT, 5, 7, true},
        {WXK_UP, 5, 8, true},      {WXK_UP, 5, 9, true},   {WXK_UP, 5, 10, true},
        {WXK_UP, 5, 10, false},                               // at the limit: nothing posted
    };
    for (const Step& s : steps) {
        host.Clear();
        kittest::RealKey(s.key);
        ctest::Pump(40);
        EXPECT_EQ(s.low, range->GetLow()) << s.key;
        EXPECT_EQ(s.high, range->GetHigh()) << s.key;
        EXPECT_EQ(s.posted ? 1 : 0, host.Count(wxEVT_SLIDER, 801)) << s.key;
    }
    // Setters keep the order too and post nothing.
    host.Clear();
    range->SetLow(9);
    EXPECT_EQ(9, range->GetLow());
    // The setters clamp against the other thumb and not only the limits: 20 stops at high, which
    // is 10. SetHigh(3) then stops at low, now also 10.
    range->SetLow(20);
    EXPECT_EQ(10, range->GetLow());
    range->SetHigh(3);
    EXPECT_EQ(10, range->GetHigh());
    ctest::Pump(30);
    EXPECT_EQ(0, host.Count(wxEVT_SLIDER));
    // The text replaces only the shown low number; the high value is still printed as 10.
    range->SetLowText("start");
    EXPECT_EQ("start - 10", range->ValueText());
}

// With equal limits the span is zero, so turning a position into a value, or a value into a
// position, must not divide by it. The click exercises the first and the paint the second.
TEST_F(Sliders, RangeWithAnEmptyRangeStaysPut) {
    ctest::Host host;
    auto* range = new MyRangeSlider(host.panel(), 802, "Empty", 4, 4, 4, 4, wxPoint(10, 10), wxSize(kWidth, 26));
    kittest::RealClick(range, 150, 18);
    ctest::Pump(60);
    EXPECT_EQ(4, range->GetLow());
    EXPECT_EQ(4, range->GetHigh());
    // The image is not needed; grabbing it forces a paint with the empty range.
    ctest::Grab(range);
}

// Client 120 x 125: the area is 100 x 100 from (10, 15); x = px - 10, y = 115 - py for 0..100.
wxPoint AreaPoint(int x, int y) { return wxPoint(10 + x, 115 - y); }

TEST_F(Sliders, TwoDimensionalDragFollowsThePointerAndItsModifiers) {
    ctest::Host host;
    // Each axis takes its value first and then its limits. The y limits are passed as 100, 0 and
    // must be put in order, or the drag below would read y upside down.
    auto* s2d = new MySlider2d(host.panel(), 810, "Scale_x", 20, 0, 100, 30, 100, 0, wxPoint(20, 20), wxSize(120, 125));
    EXPECT_EQ("Scale", s2d->GetSliderLabel());
    EXPECT_EQ(_("Press Shift key for accuracy, Control key to keep aspect ratio"), s2d->GetToolTipText());
    ctest::Pump(50);

    // Area value (40, 60) is client point (50, 55), as y grows upwards while pixels grow
    // downwards.
    wxPoint p = AreaPoint(40, 60);
    kittest::RealMove(s2d, p.x, p.y);
    kittest::RealPress();
    EXPECT_EQ(40, s2d->GetX());
    EXPECT_EQ(60, s2d->GetY());
    p = AreaPoint(70, 10);
    kittest::RealMove(s2d, p.x, p.y);
    EXPECT_EQ(70, s2d->GetX());
    EXPECT_EQ(10, s2d->GetY());

    // Control ties y to x.
    kittest::RealModifier(WXK_CONTROL, true);
    p = AreaPoint(55, 90);
    // The pointer is at y = 90, but with Control held y copies x, so both become 55.
    kittest::RealMove(s2d, p.x, p.y);
    EXPECT_EQ(55, s2d->GetX());
    EXPECT_EQ(55, s2d->GetY());
    kittest::RealModifier(WXK_CONTROL, false);
    kittest::RealRelease();
    EXPECT_GE(host.Count(wxEVT_SLIDER, 810), 3);

    // Shift: half a unit per pixel from where Shift was first seen, upwards increasing y.
    p = AreaPoint(50, 50);
    kittest::RealMove(s2d, p.x, p.y);
    kittest::RealPress();
    kittest::RealModifier(WXK_SHIFT, true);
    // The first move with Shift down sets the reference point. The values are read there and later
    // moves are measured from it: 20 pixels right add 10, and 10 pixels up add 5.
    kittest::RealMove(s2d, p.x + 1, p.y);  // the anchor
    int ax = s2d->GetX(), ay = s2d->GetY();
    kittest::RealMove(s2d, p.x + 21, p.y - 10);
    EXPECT_EQ(ax + 10, s2d->GetX());
    EXPECT_EQ(ay + 5, s2d->GetY());
    // Real key state outlives the test, so a modifier left down would change how later drags
    // behave.
    kittest::RealModifier(WXK_SHIFT, false);
    kittest::RealRelease();
}

TEST_F(Sliders, TwoDimensionalAxisSwitchedOffStaysPinned) {
    ctest::Host host;
    auto* s2d = new MySlider2d(host.panel(), 811, "Offset", 20, 0, 100, 30, 0, 100, wxPoint(20, 20), wxSize(120, 125));
    ctest::Pump(50);
    s2d->EnableX(false);
    EXPECT_TRUE(s2d->IsEnabled()) << "one axis still follows the user";
    wxPoint p = AreaPoint(80, 70);
    kittest::RealMove(s2d, p.x, p.y);
    kittest::RealPress();
    p = AreaPoint(90, 40);
    kittest::RealMove(s2d, p.x, p.y);
    kittest::RealRelease();
    EXPECT_EQ(20, s2d->GetX());
    EXPECT_EQ(40, s2d->GetY());
    wxImage image = ctest::Grab(s2d);
    // The knob is at x = 10 + 20 = 30 and y = 115 - 40 = 75. Sampling at x = 100 on the same row
    // hits the line well clear of the knob.
    wxPoint knob = MySlider2d::KnobPosition(20, 0, 100, 40, 0, 100, s2d->GetClientSize());
    EXPECT_TRUE(ctest::Near(GetThemeColor(DISABLED_WIDGET_COLOR), ctest::PixelAt(image, 100, knob.y)))
        << "the switched-off axis's line";
    // The enabled state of the whole control follows its axes: it is off only when both are off,
    // and switching either one on brings it back.
    s2d->EnableY(false);
    EXPECT_FALSE(s2d->IsEnabled()) << "both axes off: the control is disabled";
    s2d->EnableX(true);
    EXPECT_TRUE(s2d->IsEnabled());

    // The y range setter orders its ends and clamps like SetY.
    s2d->EnableY(true);
    // The value comes first: 500 is clamped to 50 after the reversed ends are sorted into -50 and
    // 50. In the next call -80 is raised to the new minimum, -10.
    s2d->SetYRange(500, 50, -50);
    EXPECT_EQ(-50, s2d->GetYMin());
    EXPECT_EQ(50, s2d->GetYMax());
    EXPECT_EQ(50, s2d->GetY());
    s2d->SetYRange(-80, -10, 10);
    EXPECT_EQ(-10, s2d->GetY());
}

TEST_F(Sliders, TwoDimensionalKeysAndWheel) {
    ctest::Host host;
    // Starts at x = 0 and y = 3, both at a limit, so the first left and up keys have no room to
    // move and must post nothing.
    auto* s2d = new MySlider2d(host.panel(), 812, "Pos", 0, 0, 3, 3, 0, 3, wxPoint(20, 20), wxSize(120, 125));
    s2d->SetFocus();
    ctest::Pump(50);
    struct Step {
        int key, x, y;
        bool posted;
    } steps[] = {{WXK_LEFT, 0, 3, false}, {WXK_RIGHT, 1, 3, true}, {WXK_UP, 1, 3, false}, {WXK_DOWN, 1, 2, true}};
    for (const Step& s : steps) {
        host.Clear();
        kittest::RealKey(s.key);
        ctest::Pump(40);
        EXPECT_EQ(s.x, s2d->GetX()) << s.key;
        EXPECT_EQ(s.y, s2d->GetY()) << s.key;
        EXPECT_EQ(s.posted ? 1 : 0, host.Count(wxEVT_SLIDER, 812)) << s.key;
    }
    host.Clear();
    // One notch of the wheel moves x from 1, where the keys left it, to 2; y stays at 2 and a
    // single event is posted.
    ctest::Wheel(s2d, 50, 50, -120);  // step +1, no modifiers: x
    EXPECT_EQ(2, s2d->GetX());
    EXPECT_EQ(2, s2d->GetY());
    ctest::Pump(30);
    EXPECT_EQ(1, host.Count(wxEVT_SLIDER, 812));
}

TEST_F(Sliders, TwoDimensionalPaintsThemeColours) {
    ctest::Host host;
    auto* s2d = new MySlider2d(host.panel(), 813, "Pos", 50, 0, 100, 50, 0, 100, wxPoint(20, 20), wxSize(120, 125));
    wxImage image = ctest::Grab(s2d);
    EXPECT_TRUE(ctest::Near(GetThemeColor(SLIDER_BAR_COLOR), ctest::PixelAt(image, 30, 30)));
    // Value (50, 50) puts the knob at (60, 65). The other sample, (30, 30), lies off the knob and
    // off both lines through it, so it shows the area itself.
    EXPECT_TRUE(ctest::Near(GetThemeColor(SLIDER_THUMB_COLOR), ctest::PixelAt(image, 60, 65)));
    s2d->Disable();
    image = ctest::Grab(s2d);
    EXPECT_TRUE(ctest::Near(GetThemeColor(DISABLED_WIDGET_COLOR), ctest::PixelAt(image, 60, 65)));
    // The disabled area is 20 darker than the disabled widget colour. The mask makes a dark theme
    // value wrap instead of going negative: a red of 10 gives 246.
    unsigned char grey = static_cast<unsigned char>((GetThemeColor(DISABLED_WIDGET_COLOR).Red() - 20) & 0xff);
    EXPECT_TRUE(ctest::Near(wxColour(grey, grey, grey), ctest::PixelAt(image, 30, 30)));
}

}  // namespace
