/*
 * Checks the list of colour tables as a whole: which table sits in which slot, how map numbers
 * outside the list are handled, how a grey level reaches its entry, and how the bytes lie in
 * memory. ColormapTable and ColormapColour are compared with direct reads of COLORMAPS, so the
 * accessors and the list have to agree.
 */
#include "colormaps/colormaps.h"

#include <climits>
#include <cstring>

#include <gtest/gtest.h>

#include "colormap_test_support.h"

namespace {

// Written out by hand in number order, so that a swapped or repeated slot in COLORMAPS shows up as
// a different address.
const cv::Vec3b* const TABLES[COLORMAP_COUNT] = {
    COLORMAP_000, COLORMAP_001, COLORMAP_002, COLORMAP_003,
    COLORMAP_004, COLORMAP_005, COLORMAP_006, COLORMAP_007,
    COLORMAP_008, COLORMAP_009, COLORMAP_010, COLORMAP_011,
    COLORMAP_012, COLORMAP_013, COLORMAP_014, COLORMAP_015,
    COLORMAP_016, COLORMAP_017, COLORMAP_018, COLORMAP_019,
    COLORMAP_020, COLORMAP_021, COLORMAP_022, COLORMAP_023,
    COLORMAP_024, COLORMAP_025, COLORMAP_026, COLORMAP_027,
    COLORMAP_028, COLORMAP_029, COLORMAP_030, COLORMAP_031,
    COLORMAP_032, COLORMAP_033, COLORMAP_034, COLORMAP_035,
    COLORMAP_036, COLORMAP_037, COLORMAP_038, COLORMAP_039,
    COLORMAP_040, COLORMAP_041, COLORMAP_042, COLORMAP_043,
    COLORMAP_044, COLORMAP_045, COLORMAP_046, COLORMAP_047,
    COLORMAP_048, COLORMAP_049, COLORMAP_050, COLORMAP_051,
};

TEST(ColormapList, SlotKHoldsColourMapK) {
    for (int k = 0; k < COLORMAP_COUNT; ++k) EXPECT_EQ(TABLES[k], COLORMAPS[k]) << "slot " << k;
}

TEST(ColormapList, MapNumbersAreClampedIntoTheList) {
    struct Case {
        int map;
        int slot;
    };
    // Numbers past the end fall to slot 51 and negative ones to slot 0. INT_MAX and INT_MIN would
    // expose a clamp whose arithmetic overflows.
    const Case cases[] = {{0, 0},   {1, 1},          {27, 27},      {50, 50},  {51, 51},
                          {52, 51}, {60, 51},        {1000, 51},    {INT_MAX, 51},
                          {-1, 0},  {-52, 0},        {INT_MIN, 0}};
    for (const Case& c : cases) EXPECT_EQ(COLORMAPS[c.slot], ColormapTable(c.map)) << "map " << c.map;
}

TEST(ColormapList, AGreyLevelLooksUpItsEntryThroughTheSlot) {
    for (int k : {-3, 0, 24, 51, 99}) {
        const cv::Vec3b* table = ColormapTable(k);
        // 127 and 128 lie on either side of the signed char limit, so an index that went negative
        // would be noticed.
        for (int g : {0, 1, 127, 128, 254, 255})
            EXPECT_EQ(table[g], ColormapColour(k, static_cast<unsigned char>(g))) << k << " " << g;
    }
    // Grey 0 reads entry 0 and grey 255 entry 255 (jet: dark blue to dark red).
    EXPECT_EQ(cv::Vec3b(0, 0, 127), ColormapColour(24, 0));
    // Byte 0 is red and byte 2 is blue, so dark red is (127, 0, 0).
    EXPECT_EQ(cv::Vec3b(127, 0, 0), ColormapColour(24, 255));
    EXPECT_EQ(ColormapColour(51, 200), ColormapColour(52, 200));
}

TEST(ColormapList, TablesAreGaplessRunsOf768Bytes) {
    static_assert(sizeof(cv::Vec3b) == 3, "an entry is three bytes");
    for (int k = 0; k < COLORMAP_COUNT; ++k) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(COLORMAPS[k]);
        // Entry 100 must start at byte 300; the last entry, 255, fills bytes 765 to 767.
        for (int e : {0, 1, 100, 255}) {
            EXPECT_EQ(COLORMAPS[k][e][0], bytes[3 * e]);
            EXPECT_EQ(COLORMAPS[k][e][1], bytes[3 * e + 1]);
            EXPECT_EQ(COLORMAPS[k][e][2], bytes[3 * e + 2]);
        }
    }
}

TEST(ColormapList, EveryTableIsFilledBeforeTheMainEntryAndDiffersFromTheOthers) {
    EXPECT_TRUE(ColormapsReady());
    // Starting b at a + 1 compares each pair of tables once and no table with itself.
    for (int a = 0; a < COLORMAP_COUNT; ++a)
        for (int b = a + 1; b < COLORMAP_COUNT; ++b)
            EXPECT_NE(0, std::memcmp(COLORMAPS[a], COLORMAPS[b], 768)) << a << " and " << b;
}

}  // namespace
