// The colour picker's conversions: known colours in every notation, round trips, out-of-range
// inputs and the hexadecimal text.
#include "controls/colour_conversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace {

using colour::CMYKToRGB;
using colour::HSLToRGB;
using colour::HSVToRGB;
using colour::RGBToCMYK;
using colour::RGBToHSL;
using colour::RGBToHSV;

// One colour in each notation: r, g, b from 0 to 255, h in degrees, the other parts in whole per
// cents. For cf3d4a the largest channel is 207, so v = 207 / 255 = 81 and k = 19. Both s and m are
// (207 - 61) / 207 = 71, and y is (207 - 74) / 207 = 64. The hue is 60 * (61 - 74) / 146 = -5.3,
// which becomes 355.
struct Known {
    int r, g, b;
    int c, m, y, k;
    int h, s, v;
    const char* hex;
};

// Edge colours in all four notations. Hues are rounded to the nearest degree after a negative
// angle has been brought into range: magenta is 300, and a red slightly towards blue is 359.
const Known kKnown[] = {
    {0, 0, 0, 0, 0, 0, 100, 0, 0, 0, "000000"},
    {255, 255, 255, 0, 0, 0, 0, 0, 0, 100, "ffffff"},
    {255, 0, 0, 0, 100, 100, 0, 0, 100, 100, "ff0000"},
    {0, 255, 0, 100, 0, 100, 0, 120, 100, 100, "00ff00"},
    {0, 0, 255, 100, 100, 0, 0, 240, 100, 100, "0000ff"},
    {255, 255, 0, 0, 0, 100, 0, 60, 100, 100, "ffff00"},
    {0, 255, 255, 100, 0, 0, 0, 180, 100, 100, "00ffff"},
    {255, 0, 255, 0, 100, 0, 0, 300, 100, 100, "ff00ff"},
    {255, 15, 18, 0, 94, 93, 0, 359, 94, 100, "ff0f12"},
    {255, 0, 7, 0, 100, 97, 0, 358, 100, 100, "ff0007"},
    {207, 61, 74, 0, 71, 64, 19, 355, 71, 81, "cf3d4a"},
    {128, 128, 128, 0, 0, 0, 50, 0, 0, 50, "808080"},
    {255, 128, 0, 0, 50, 100, 0, 30, 100, 100, "ff8000"},
};

TEST(ColourConversions, KnownColoursInEveryNotation) {
    for (const Known& e : kKnown) {
        SCOPED_TRACE(e.hex);
        int c, m, y, k, h, s, v;
        RGBToCMYK(e.r, e.g, e.b, &c, &m, &y, &k);
        EXPECT_EQ(std::make_tuple(c, m, y, k), std::make_tuple(e.c, e.m, e.y, e.k));
        RGBToHSV(e.r, e.g, e.b, &h, &s, &v);
        EXPECT_EQ(std::make_tuple(h, s, v), std::make_tuple(e.h, e.s, e.v));
        EXPECT_EQ(colour::RGBToHex(e.r, e.g, e.b), wxString(e.hex));
        // The start values lie outside the channel range, so a channel left unwritten would show
        // up. Parsing gets upper-case digits although RGBToHex writes lower case, so both forms
        // must be accepted.
        int r = -1, g = -1, b = -1;
        ASSERT_TRUE(colour::HexToRGB(wxString(e.hex).Upper(), &r, &g, &b));
        EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(e.r, e.g, e.b));
    }
}

// Hue 60 is a boundary between bands, and one degree further red begins to fall: 255 * 59 / 60 =
// 250.75, rounded to 251. Hue 360 equals 0. For (240, 50, 50) blue is 127.5, rounded to 128, and
// the other two are 63.75, rounded to 64.
TEST(ColourConversions, HueBandsAndLimits) {
    struct Case {
        int h, s, v, r, g, b;
    } cases[] = {
        {60, 100, 100, 255, 255, 0},  {61, 100, 100, 251, 255, 0}, {360, 100, 100, 255, 0, 0},
        {0, 100, 100, 255, 0, 0},     {300, 100, 100, 255, 0, 255}, {0, 0, 100, 255, 255, 255},
        {123, 100, 0, 0, 0, 0},       {240, 50, 50, 64, 64, 128},
    };
    for (const Case& e : cases) {
        SCOPED_TRACE(::testing::Message() << e.h << "," << e.s << "," << e.v);
        int r, g, b;
        HSVToRGB(e.h, e.s, e.v, &r, &g, &b);
        EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(e.r, e.g, e.b));
    }
    int r, g, b;
    CMYKToRGB(0, 0, 0, 0, &r, &g, &b);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(255, 255, 255));
    // Full black ink gives black whatever the other three inks are.
    CMYKToRGB(30, 60, 90, 100, &r, &g, &b);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(0, 0, 0));
}

// These colours survive both directions exactly in spite of the rounding. Green 128 has a
// lightness of 25.1, stored as 25, and comes back as 2 * 0.25 * 255 = 127.5, rounded to 128.
TEST(ColourConversions, HslKnownValues) {
    struct Case {
        int r, g, b, h, s, l;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},         {255, 255, 255, 0, 0, 100}, {255, 0, 0, 0, 100, 50},
        {128, 128, 128, 0, 0, 50},  {0, 128, 0, 120, 100, 25},  {255, 0, 255, 300, 100, 50},
    };
    for (const Case& e : cases) {
        SCOPED_TRACE(::testing::Message() << e.r << "," << e.g << "," << e.b);
        int h, s, l, r, g, b;
        RGBToHSL(e.r, e.g, e.b, &h, &s, &l);
        EXPECT_EQ(std::make_tuple(h, s, l), std::make_tuple(e.h, e.s, e.l));
        HSLToRGB(e.h, e.s, e.l, &r, &g, &b);
        EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(e.r, e.g, e.b));
    }
}

// Whole per cents and degrees lose a little: a round trip comes back within a few steps of 255.
TEST(ColourConversions, RoundTripsStayClose) {
    int worstHsv = 0, worstHsl = 0, worstCmyk = 0;
    // The steps 15, 17 and 51 all divide 255, so both ends of each channel are included. The grid
    // has 18 * 16 * 6 = 1728 colours.
    for (int r = 0; r <= 255; r += 15)
        for (int g = 0; g <= 255; g += 17)
            for (int b = 0; b <= 255; b += 51) {
                int x, y, z, w, r2, g2, b2;
                // The error of a colour is its largest difference in a single channel, not a sum
                // over the three.
                auto err = [&](int a, int bb, int c) {
                    return std::max({std::abs(a - r), std::abs(bb - g), std::abs(c - b)});
                };
                RGBToHSV(r, g, b, &x, &y, &z);
                HSVToRGB(x, y, z, &r2, &g2, &b2);
                worstHsv = std::max(worstHsv, err(r2, g2, b2));
                RGBToHSL(r, g, b, &x, &y, &z);
                HSLToRGB(x, y, z, &r2, &g2, &b2);
                worstHsl = std::max(worstHsl, err(r2, g2, b2));
                RGBToCMYK(r, g, b, &x, &y, &z, &w);
                CMYKToRGB(x, y, z, w, &r2, &g2, &b2);
                worstCmyk = std::max(worstCmyk, err(r2, g2, b2));
            }
    EXPECT_LE(worstHsv, 4);
    EXPECT_LE(worstHsl, 5);
    EXPECT_LE(worstCmyk, 4);
    // The primaries and secondaries come back exactly.
    const int exact[][3] = {{255, 0, 255}, {255, 0, 0}, {0, 255, 255}, {255, 255, 0}, {0, 0, 0}, {255, 255, 255}};
    for (const auto& e : exact) {
        int h, s, v, r, g, b;
        RGBToHSV(e[0], e[1], e[2], &h, &s, &v);
        HSVToRGB(h, s, v, &r, &g, &b);
        EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(e[0], e[1], e[2]));
    }
}

TEST(ColourConversions, OutOfRangeInputsAreClampedOrWrapped) {
    int a[4], b[4];
    // Channels are clamped to 0 and 255, so (300, -5, 0) must convert exactly like pure red.
    RGBToHSV(300, -5, 0, &a[0], &a[1], &a[2]);
    RGBToHSV(255, 0, 0, &b[0], &b[1], &b[2]);
    EXPECT_EQ(std::make_tuple(a[0], a[1], a[2]), std::make_tuple(b[0], b[1], b[2]));
    RGBToCMYK(-1, 999, 128, &a[0], &a[1], &a[2], &a[3]);
    RGBToCMYK(0, 255, 128, &b[0], &b[1], &b[2], &b[3]);
    EXPECT_EQ(std::make_tuple(a[0], a[1], a[2], a[3]), std::make_tuple(b[0], b[1], b[2], b[3]));
    // Hue wraps around the circle while the per cents are clamped to 0 and 100: -60 becomes 300,
    // 420 becomes 60 and 720 becomes 0. The same rows serve HSL, whose last two parts are per
    // cents as well.
    struct Case {
        int h, s, v, sameH, sameS, sameV;
    } hsv[] = {{-60, 150, 120, 300, 100, 100}, {420, 100, 100, 60, 100, 100}, {720, -3, 50, 0, 0, 50}};
    for (const Case& e : hsv) {
        HSVToRGB(e.h, e.s, e.v, &a[0], &a[1], &a[2]);
        HSVToRGB(e.sameH, e.sameS, e.sameV, &b[0], &b[1], &b[2]);
        EXPECT_EQ(std::make_tuple(a[0], a[1], a[2]), std::make_tuple(b[0], b[1], b[2])) << e.h;
        HSLToRGB(e.h, e.s, e.v, &a[0], &a[1], &a[2]);
        HSLToRGB(e.sameH, e.sameS, e.sameV, &b[0], &b[1], &b[2]);
        EXPECT_EQ(std::make_tuple(a[0], a[1], a[2]), std::make_tuple(b[0], b[1], b[2])) << e.h;
    }
    CMYKToRGB(-10, 200, 50, 0, &a[0], &a[1], &a[2]);
    // The inks clamp to 0, 100 and 50, giving 255, 0 and 127.5, which rounds to 128.
    EXPECT_EQ(std::make_tuple(a[0], a[1], a[2]), std::make_tuple(255, 0, 128));
    EXPECT_EQ(colour::RGBToHex(300, -1, 16), "ff0010");
}

TEST(ColourConversions, TextThatIsNotAColourChangesNothing) {
    // The first four have the wrong length. The others have six characters, and a sign, a leading
    // space or an 0x prefix is something general number parsers accept, so each character must be
    // checked as a digit.
    for (const char* text : {"", "fff", "ff00a", "ff00aa0", "ff00zz", "+f00aa", " ff00a", "0x00ff"}) {
        int r = 1, g = 2, b = 3;
        EXPECT_FALSE(colour::HexToRGB(text, &r, &g, &b)) << text;
        // A failed parse must not write part of its result: ff00zz begins with two valid pairs,
        // yet r and g keep their old values.
        EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(1, 2, 3)) << text;
    }
}

}  // namespace
