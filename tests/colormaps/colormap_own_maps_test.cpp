// Colour maps 4, 9 and 13 are the program's own designs: these tests hold them to their stated
// bounds and directions (their stated rows are among the rows of colormap_rows_test.cpp).
#include "colormaps/colormaps.h"

#include <cmath>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "colormap_test_support.h"

namespace {

// +1: the channel never decreases over the entries; -1: never increases; 0: holds one value.
void ExpectDirection(int map, int channel, int first, int last, int direction) {
    // Each step compares an entry with its right neighbour, so the loop stops before last; with
    // last = 255 it never reads past the table. Equal neighbours satisfy all three directions.
    for (int e = first; e < last; ++e) {
        const int here = COLORMAPS[map][e][channel], next = COLORMAPS[map][e + 1][channel];
        const bool kept = direction > 0 ? here <= next : (direction < 0 ? here >= next : here == next);
        EXPECT_TRUE(kept) << map << "/" << channel << " at " << e << ": " << here << " then " << next;
    }
}

// Both ends of the entry range and of the value range are included; passing low equal to high
// demands one exact value.
void ExpectValues(int map, int channel, int first, int last, int low, int high) {
    for (int e = first; e <= last; ++e) {
        EXPECT_GE(COLORMAPS[map][e][channel], low) << map << "/" << channel << " at " << e;
        EXPECT_LE(COLORMAPS[map][e][channel], high) << map << "/" << channel << " at " << e;
    }
}

TEST(ColormapOwnMaps, NavyToYellowHolds128ColoursInPairs) {
    const cv::Vec3b* map = COLORMAPS[4];
    std::set<std::tuple<int, int, int>> colours;
    // Entries 0 and 1 share a colour, then 2 and 3, up to 254 and 255. A set drops duplicates, so
    // a size of 128 means that no two pairs share a colour.
    for (int k = 0; k < 128; ++k) {
        EXPECT_EQ(map[2 * k], map[2 * k + 1]) << k;
        colours.insert({map[2 * k][0], map[2 * k][1], map[2 * k][2]});
    }
    EXPECT_EQ(128u, colours.size());
}

TEST(ColormapOwnMaps, NavyToYellowStaysNearTheLinesBetweenItsTellingRows) {
    const cv::Vec3b* map = COLORMAPS[4];
    const int telling[] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
    for (int i = 0; i + 1 < 9; ++i) {
        const int a = telling[i], b = telling[i + 1];
        // Steps of two visit one entry of each pair, since its partner has the same colour. The
        // last span is 31 wide, so there the loop ends at 254.
        for (int e = a; e <= b; e += 2)
            for (int c = 0; c < 3; ++c) {
                // The bytes widen to int before the subtraction, so falling channels work too.
                // Between rows 32 and 64, entry 48 is compared with the halfway value.
                const double line = map[a][c] + (map[b][c] - map[a][c]) * double(e - a) / (b - a);
                EXPECT_LT(std::fabs(map[e][c] - line), 3.0) << "entry " << e << " channel " << c;
            }
    }
}

TEST(ColormapOwnMaps, NavyToYellowChannelsTakeTheirStatedCourses) {
    ExpectDirection(4, 1, 0, 255, +1);
    // Red rises to 29 at entry 36, stays within 27..30 up to entry 97 (27 at 64 and 65), then rises.
    ExpectDirection(4, 0, 0, 36, +1);
    // The direction check fixes only the order of the values; this pins the level at which the
    // rise ends.
    EXPECT_EQ(29, COLORMAPS[4][36][0]);
    ExpectValues(4, 0, 36, 97, 27, 30);
    EXPECT_EQ(27, COLORMAPS[4][64][0]);
    EXPECT_EQ(27, COLORMAPS[4][65][0]);
    ExpectDirection(4, 0, 97, 255, +1);
    // Blue rises to 183 (entries 124 to 129), stays within 162..182 up to entry 223 (162 at 218 to
    // 223), then rises to 208.
    ExpectDirection(4, 2, 0, 129, +1);
    // The peak lasts six entries, and the next check caps the following ones at 182, so the fall
    // has to start at entry 130.
    ExpectValues(4, 2, 124, 129, 183, 183);
    ExpectValues(4, 2, 130, 223, 162, 182);
    ExpectValues(4, 2, 218, 223, 162, 162);
    ExpectDirection(4, 2, 223, 255, +1);
    EXPECT_EQ(208, COLORMAPS[4][255][2]);
}

TEST(ColormapOwnMaps, CoolToWarmLiesOnOrJustBelowCoolwarm) {
    const auto coolwarm = ReferenceBytes("coolwarm");
    // At these entries green must lie exactly two below the published map, not merely at most two.
    const std::set<int> greenTwoBelow = {240, 242, 244, 247, 248, 249, 250, 251, 252, 253};
    std::set<int> equal;
    for (int e = 0; e < 256; ++e) {
        const cv::Vec3b own = COLORMAPS[9][e], published = coolwarm[e];
        if (own == published) equal.insert(e);
        for (int c = 0; c < 3; ++c) {
            // Positive when the own map is darker. The default limits of 0 and 1 let a channel
            // match or lie one below, but never above, the published value.
            const int drop = published[c] - own[c];
            int allowedLow = 0, allowedHigh = 1;
            if (c == 1 && greenTwoBelow.count(e)) allowedLow = allowedHigh = 2;
            if (c == 1 && e == 254) allowedLow = allowedHigh = 3;
            EXPECT_GE(drop, allowedLow) << "entry " << e << " channel " << c;
            EXPECT_LE(drop, allowedHigh) << "entry " << e << " channel " << c;
        }
    }
    // Equal means all three channels match. The count keeps the map from drifting onto or away
    // from the published one unnoticed, even where every drop stays within its limits.
    EXPECT_EQ(22u, equal.size());
    EXPECT_TRUE(equal.count(0) && equal.count(64) && equal.count(255));
    EXPECT_EQ(COLORMAPS[9][0], COLORMAPS[9][1]);
}

TEST(ColormapOwnMaps, CoolToWarmRisesToEachPeakHoldsItAndFalls) {
    struct Peak {
        int channel, value, first, last;
    };
    const Peak peaks[] = {{0, 247, 172, 177}, {1, 220, 125, 128}, {2, 254, 66, 81}};
    for (const Peak& p : peaks) {
        // The rising and falling ranges overlap on first to last, so together they force a
        // constant value across the peak.
        ExpectDirection(9, p.channel, 0, p.last, +1);
        ExpectDirection(9, p.channel, p.first, 255, -1);
        for (int e = 0; e < 256; ++e)
            EXPECT_EQ(e >= p.first && e <= p.last, COLORMAPS[9][e][p.channel] == p.value)
                << "channel " << p.channel << " entry " << e;
    }
    for (int e = 0; e < 256; ++e) {
        const cv::Vec3b c = COLORMAPS[9][e];
        // Works the same way: entry 127 has to be grey, and no other entry may be.
        EXPECT_EQ(e == 127, c[0] == c[1] && c[1] == c[2]) << "grey at entry " << e;
    }
}

TEST(ColormapOwnMaps, BlueToMagentaRunsThroughItsSevenStretches) {
    struct Stretch {
        int first, last;
        int course[3];  // per byte: a held value, or kRise / kFall
        int from[3], to[3];
    };
    // Both codes lie outside 0 to 255, so they cannot be mistaken for a held byte value.
    constexpr int kRise = 1000, kFall = -1000;
    // The stretches join without a gap from entry 0 to 255. For a held channel the from and to
    // values are not read and stay 0. In the second stretch byte 0 holds 0, byte 1 goes from 254
    // to 255 and byte 2 falls from 240 to 2.
    const Stretch stretches[] = {
        {0, 40, {0, kRise, 255}, {0, 0, 0}, {0, 253, 0}},
        {41, 74, {0, kRise, kFall}, {0, 254, 240}, {0, 255, 2}},
        {75, 118, {kRise, 255, 0}, {7, 0, 0}, {252, 0, 0}},
        {119, 195, {255, kFall, 0}, {0, 251, 0}, {0, 0, 0}},
        {196, 214, {255, 0, kRise}, {0, 0, 3}, {0, 0, 93}},
        {215, 234, {255, kRise, kRise}, {0, 1, 103}, {0, 94, 249}},
        {235, 255, {255, kRise, 255}, {0, 98, 0}, {0, 193, 0}},
    };
    for (const Stretch& s : stretches)
        for (int c = 0; c < 3; ++c) {
            if (s.course[c] == kRise || s.course[c] == kFall) {
                ExpectDirection(13, c, s.first, s.last, s.course[c] == kRise ? +1 : -1);
                EXPECT_EQ(s.from[c], COLORMAPS[13][s.first][c]) << s.first << "/" << c;
                EXPECT_EQ(s.to[c], COLORMAPS[13][s.last][c]) << s.last << "/" << c;
            } else {
                ExpectValues(13, c, s.first, s.last, s.course[c], s.course[c]);
            }
        }
    // Byte 1 of the second stretch is 254 at its first entry and 255 from the next one on.
    ExpectValues(13, 1, 42, 74, 255, 255);
    // The steps here are 3, 9, 5, 8, 9, 17, 12 and 18, so neither the direction check nor a
    // straight line would pin these entries.
    const int uneven[] = {0, 3, 12, 17, 25, 34, 51, 63, 81};
    for (int e = 0; e <= 8; ++e) EXPECT_EQ(uneven[e], COLORMAPS[13][e][1]) << e;
}

}  // namespace
