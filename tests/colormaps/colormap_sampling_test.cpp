/*
 * Holds the sampling functions to exact bytes, including the places where floating-point rounding
 * decides the result. The first tests fix the grid of 256 points and the cut from value to byte;
 * those for formulas, control points, key colours, blocks and lists then build whole tables on
 * these two rules. The last ones reverse a finished table and show that this can differ from
 * sampling reversed data. Expected values are compared exactly because a result a hair below a
 * whole number loses a full byte step.
 */
#include "colormaps/colormap_sampling.h"

#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "colormap_test_support.h"

namespace {

// Entries e for which 255 * (e * (1 / 255)) comes out slightly below e in double arithmetic.
// Cutting such a product gives e - 1, so the grid test and the formula test share this set.
const std::set<int> GRID_BELOW = {33,  37,  41,  45,  49,  53,  57,  61,  66,  74,  82,  90,
                                  98,  106, 114, 122, 132, 148, 164, 180, 196, 212, 228, 244};

double Identity(double x) { return x; }
double Half(double) { return 0.5; }
// Runs from -1 at x = 0 to 2 at x = 1, so both ends need clipping and only the middle third lies
// within range.
double Outside(double x) { return 3.0 * x - 1.0; }

TEST(ColormapGrid, PointsAreEntryTimesOneOver255AndExactlyOneAtTheEnd) {
    const double s = 1.0 / 255.0;
    for (int e = 0; e < 255; ++e) EXPECT_EQ(e * s, ColormapGridPoint(e)) << e;
    // The end is compared with 1.0 itself, not with 255 * s, so it may not depend on how that
    // product rounds.
    EXPECT_EQ(1.0, ColormapGridPoint(255));
    EXPECT_EQ(0.13333333333333333, ColormapGridPoint(34));
}

TEST(ColormapGrid, ScaledBackFallsJustBelowTheEntryAtTwentyFourEntries) {
    std::set<int> below;
    for (int e = 0; e < 256; ++e) {
        const double scaled = 255.0 * ColormapGridPoint(e);
        if (scaled < e) below.insert(e);
        // The loss stays below one whole step, so cutting gives e - 1 at worst.
        EXPECT_GT(scaled, e - 1.0) << e;
    }
    EXPECT_EQ(GRID_BELOW, below);
    EXPECT_EQ(32.99999999999999, 255.0 * ColormapGridPoint(33));
}

TEST(ColormapByteRule, CutsTowardZeroAndNeverRounds) {
    struct Case {
        double value;
        int byte;
    };
    // 0.5 scales to 127.5 and gives 127; 0.999999 scales to 254.99975 and gives 254. The double
    // just below 0.4 gives 101, although 0.4 * 255 is 102.
    const Case cases[] = {{0.0, 0},       {1.0, 255},          {0.5, 127},
                          {ByteValue(88), 88},                 {0.39999999999999997, 101},
                          {65.99999999999999 / 255.0, 65},     {0.999999, 254}};
    for (const Case& c : cases) EXPECT_EQ(c.byte, ColormapByte(c.value)) << c.value;
    // Every byte must survive the trip to a value and back; the colours given as bytes in the
    // tests below depend on this.
    for (int n = 0; n < 256; ++n) EXPECT_EQ(n, ColormapByte(ByteValue(n))) << n;
}

TEST(ColormapFormula, TheGridPointItselfGivesEMinusOneAtTheTwentyFourEntries) {
    cv::Vec3b table[256];
    SampleFormula(Identity, Half, Outside, table);
    for (int e = 0; e < 256; ++e) {
        const int expected = GRID_BELOW.count(e) ? e - 1 : e;
        EXPECT_EQ(expected, table[e][0]) << e;
        EXPECT_EQ(127, table[e][1]) << e;
    }
    // Values outside [0, 1] are clipped before the byte rule.
    EXPECT_EQ(0, table[0][2]);
    // Entry 85 lies at x = 1/3, where the formula reaches 0. Entry 170 would land on 1 itself,
    // where rounding could decide the byte, so 171 is read for the upper side.
    EXPECT_EQ(0, table[85][2]);
    EXPECT_EQ(255, table[255][2]);
    EXPECT_EQ(255, table[171][2]);
}

TEST(ColormapControlPoints, EndsTakeTheOuterSidesAndJumpsKeepTheirTwoValues) {
    // Red jumps at x = 0.5 from 0.4 to 0.8; its outer sides differ from the inner ones.
    const ControlPoint red[] = {{0, 0.9, 0.2}, {0.5, 0.4, 0.8}, {1, 1.0, 0.1}};
    // Green runs outside [0, 1] and is clipped.
    const ControlPoint green[] = {{0, -0.5, -0.5}, {1, 1.5, 1.5}};
    // Blue falls in a straight line from 1 to 0, so its ends show both extremes without a jump or
    // a clip.
    const ControlPoint blue[] = {{0, 1, 1}, {1, 0, 0}};
    cv::Vec3b table[256];
    SampleControlPoints({red, 3}, {green, 2}, {blue, 2}, table);
    // Of the three numbers of a point, the second is where the line from the left arrives and the
    // third is where the next line starts. Entry 0 therefore takes 0.2 and entry 255 takes 1.0;
    // 0.9 and 0.1 appear in no expected byte.
    EXPECT_EQ(ColormapByte(0.2), table[0][0]);
    EXPECT_EQ(255, table[255][0]);
    // The jump sits at 0.5 * 255 = 127.5, between two entries. Entry 127 is still on the first
    // line, at about 0.3992, byte 101; entry 128 is already on the second, at about 0.8008, byte
    // 204.
    EXPECT_EQ(ColormapByte((127.0 / 127.5) * (0.4 - 0.2) + 0.2), table[127][0]);
    EXPECT_EQ(ColormapByte(((128.0 - 127.5) / 127.5) * (1.0 - 0.8) + 0.8), table[128][0]);
    EXPECT_EQ(0, table[0][1]);
    // Green is 2x - 0.5, which crosses 0 at 63.75 and 1 at 191.25, so 63 and 192 are the nearest
    // entries that need clipping.
    EXPECT_EQ(0, table[63][1]);
    EXPECT_EQ(255, table[192][1]);
    EXPECT_EQ(255, table[0][2]);
    EXPECT_EQ(0, table[255][2]);
}

TEST(ColormapKeyColours, WorkedExampleGivesOneBelowTheExactByte) {
    // Key colours 1 and 2 of an eleven-colour map, at X = 25.5 and 51, enclose entry 34.
    std::vector<ColourValues> colours(11, ColourFromBytes(0, 0, 0));
    colours[1] = ColourFromBytes(179, 88, 6);
    colours[2] = ColourFromBytes(224, 130, 20);
    cv::Vec3b table[256];
    SampleKeyColours(colours.data(), 11, table);
    // Entry 34 lies 8.5 of 25.5 past key 1, a third of the way. Red is 179 + 45 / 3 = 194 and blue
    // is 6 + 14 / 3 = 10.67, cut to 10. Green is 88 + 42 / 3 = 102 on paper, but the double falls
    // just below it and gives 101.
    EXPECT_EQ(cv::Vec3b(194, 101, 10), table[34]);
    // Key colours given as bytes come back unchanged at the ends.
    EXPECT_EQ(cv::Vec3b(0, 0, 0), table[0]);
    // The last key was black until now, so the table is sampled again with a colour that can be
    // recognised at entry 255.
    colours[10] = ColourFromBytes(45, 0, 75);
    SampleKeyColours(colours.data(), 11, table);
    EXPECT_EQ(cv::Vec3b(45, 0, 75), table[255]);
}

// Colour i of the list is (i, 0, 0) as bytes, so the red byte names the block of each entry.
std::vector<int> BlockOfEachEntry(int count) {
    // The index has to fit in the red byte, so count may be at most 256.
    std::vector<ColourValues> colours;
    for (int i = 0; i < count; ++i) colours.push_back(ColourFromBytes(i, 0, 0));
    cv::Vec3b table[256];
    SampleColourBlocks(colours.data(), count, table);
    std::vector<int> blocks;
    for (int e = 0; e < 256; ++e) blocks.push_back(table[e][0]);
    return blocks;
}

TEST(ColormapColourBlocks, EntriesOnABlockEdgeBeginTheNextColour) {
    struct Case {
        int count;
        std::vector<std::pair<int, int>> starts;  // (entry, colour) of edges that fall on an entry
    };
    // An edge falls on an entry when e * count divides by 255 without remainder. With 9 colours,
    // entry 85 gives 765 / 255 = 3 and begins colour 3, while entry 84 gives 756 / 255, cut to 2.
    const Case cases[] = {{9, {{85, 3}, {170, 6}}},
                          {10, {{51, 2}, {102, 4}, {153, 6}, {204, 8}}},
                          {12, {{85, 4}, {170, 8}}},
                          {20, {{51, 4}, {102, 8}, {153, 12}, {204, 16}}}};
    for (const Case& c : cases) {
        const std::vector<int> blocks = BlockOfEachEntry(c.count);
        for (auto [entry, colour] : c.starts) {
            EXPECT_EQ(colour, blocks[entry]) << c.count << " colours, entry " << entry;
            EXPECT_EQ(colour - 1, blocks[entry - 1]) << c.count << " colours, entry " << entry;
        }
        // The quotient at entry 255 would be count, one past the last colour, so this entry has to
        // stay in the last block and is left out of the loop below.
        EXPECT_EQ(c.count - 1, blocks[255]) << c.count;
        // Otherwise the block is the integer quotient of e * m by 255.
        for (int e = 0; e < 255; ++e) EXPECT_EQ(e * c.count / 255, blocks[e]) << c.count << " " << e;
    }
    // Eight colours: 32 entries each, no edge on an entry.
    const std::vector<int> eight = BlockOfEachEntry(8);
    // Dividing by 32 agrees with the quotient rule here: entry 31 gives 248 / 255 = 0 and entry 32
    // gives 256 / 255 = 1.
    for (int e = 0; e < 256; ++e) EXPECT_EQ(e / 32, eight[e]) << e;
}

TEST(ColormapColourList, EntryETakesColourEAsTheBlocksRuleWithTwoHundredFiftySixColours) {
    std::vector<ColourValues> colours;
    for (int i = 0; i < 256; ++i)
        colours.push_back({i / 256.0, (255 - i) / 255.0 * 0.999, 0.5 + (i % 7) * 0.01});
    cv::Vec3b list[256];
    SampleColourList(colours.data(), list);
    // With 256 colours the block rule reduces to the entry itself: entry 254 gives 254 * 256 / 255
    // = 254.996, cut to 254, and entry 255 is held at the last colour.
    for (int e = 0; e < 256; ++e) {
        EXPECT_EQ(ColormapByte(colours[e].red), list[e][0]);
        EXPECT_EQ(ColormapByte(colours[e].green), list[e][1]);
        EXPECT_EQ(ColormapByte(colours[e].blue), list[e][2]);
    }
}

TEST(ColormapReversedTable, ReadsTheForwardTableBackwards) {
    cv::Vec3b forward[256], table[256];
    // The first byte differs in every entry, so an entry copied from the wrong place cannot match
    // by chance.
    for (int e = 0; e < 256; ++e) forward[e] = cv::Vec3b(e, 255 - e, e / 2);
    ReverseTable(forward, table);
    for (int e = 0; e < 256; ++e) EXPECT_EQ(forward[255 - e], table[e]) << e;
}

// Reading the built table backwards is not the same as sampling the mirrored data.
TEST(ColormapReversedTable, DiffersFromSamplingTheKeyColoursInReverseOrder) {
    struct Case {
        const char* name;
        std::vector<ColourValues> colours;
        std::vector<std::pair<int, cv::Vec3b>> mirrored;  // entries where mirroring differs
    };
    // At entry 180 of the mirrored Oranges, green is 174 + 34 * 11 / 17 = 196 on paper, but
    // sampling yields 195 because the double falls just short. The reversed table holds a
    // different colour there. For Wistia the list is empty: both ways must agree at every entry.
    const std::vector<Case> cases = {
        {"Oranges",
         {ColourFromBytes(255, 245, 235), ColourFromBytes(254, 230, 206), ColourFromBytes(253, 208, 162),
          ColourFromBytes(253, 174, 107), ColourFromBytes(253, 141, 60), ColourFromBytes(241, 105, 19),
          ColourFromBytes(217, 72, 1), ColourFromBytes(166, 54, 3), ColourFromBytes(127, 39, 4)},
         {{180, cv::Vec3b(253, 195, 142)}}},
        {"YlGn",
         {ColourFromBytes(255, 255, 229), ColourFromBytes(247, 252, 185), ColourFromBytes(217, 240, 163),
          ColourFromBytes(173, 221, 142), ColourFromBytes(120, 198, 121), ColourFromBytes(65, 171, 93),
          ColourFromBytes(35, 132, 67), ColourFromBytes(0, 104, 55), ColourFromBytes(0, 69, 41)},
         {{85, cv::Vec3b(54, 158, 84)}, {102, cv::Vec3b(76, 176, 98)}}},
        {"Wistia",
         {ColourFromBytes(228, 255, 122), ColourFromBytes(255, 232, 26), ColourFromBytes(255, 189, 0),
          ColourFromBytes(255, 160, 0), ColourFromBytes(252, 127, 0)},
         {}},
    };
    for (const Case& c : cases) {
        const int m = static_cast<int>(c.colours.size());
        cv::Vec3b forward[256], reversed[256], mirrored[256];
        SampleKeyColours(c.colours.data(), m, forward);
        ReverseTable(forward, reversed);
        const std::vector<ColourValues> backwards(c.colours.rbegin(), c.colours.rend());
        SampleKeyColours(backwards.data(), m, mirrored);
        // Gathered in rising entry order, as the expected lists are written, so one comparison
        // catches a missing, an extra and a wrongly coloured entry.
        std::vector<std::pair<int, cv::Vec3b>> differences;
        for (int e = 0; e < 256; ++e)
            if (reversed[e] != mirrored[e]) differences.push_back({e, mirrored[e]});
        EXPECT_EQ(c.mirrored, differences) << c.name;
    }
}

}  // namespace
