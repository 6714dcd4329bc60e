/*
 * Gathers the tables filled elsewhere into one array indexed by map number, and reads colours
 * through it with the map number clamped to the valid range. The array holds only addresses, so it
 * can be read before the tables are filled; ColormapsReady tells whether their static
 * initialisation has run.
 */
#include "colormaps/colormaps.h"

const cv::Vec3b* const COLORMAPS[COLORMAP_COUNT] = {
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

const cv::Vec3b* ColormapTable(int map) {
    if (map < 0) map = 0;
    if (map > COLORMAP_COUNT - 1) map = COLORMAP_COUNT - 1;
    return COLORMAPS[map];
}

cv::Vec3b ColormapColour(int map, unsigned char grey) { return ColormapTable(map)[grey]; }

// Static tables start as zeros, so a table that is black throughout counts as not filled. One
// non-zero channel is enough, so a partly filled table passes.
bool ColormapsReady() {
    for (const cv::Vec3b* table : COLORMAPS) {
        bool filled = false;
        for (int e = 0; e < COLORMAP_ENTRIES && !filled; ++e)
            filled = table[e][0] != 0 || table[e][1] != 0 || table[e][2] != 0;
        if (!filled) return false;
    }
    return true;
}
