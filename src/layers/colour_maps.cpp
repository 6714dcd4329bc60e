// The colour-map tables of the "Color map" effect as the effect routines see them.
#include "layers/effect_image_helpers.h"

#if defined(VEILPIX_HAVE_COLOUR_MAP_TABLES)
#include "colormaps/colormaps.h"

// The position in this list is the map number, so reordering entries changes which colours a
// number selects. More entries than COLOUR_MAP_COUNT do not compile, while fewer would leave null
// pointers at the end.
const cv::Vec3b* const COLOUR_MAPS[COLOUR_MAP_COUNT] = {
    COLORMAP_000, COLORMAP_001, COLORMAP_002, COLORMAP_003, COLORMAP_004, COLORMAP_005,
    COLORMAP_006, COLORMAP_007, COLORMAP_008, COLORMAP_009, COLORMAP_010, COLORMAP_011,
    COLORMAP_012, COLORMAP_013, COLORMAP_014, COLORMAP_015, COLORMAP_016, COLORMAP_017,
    COLORMAP_018, COLORMAP_019, COLORMAP_020, COLORMAP_021, COLORMAP_022, COLORMAP_023,
    COLORMAP_024, COLORMAP_025, COLORMAP_026, COLORMAP_027, COLORMAP_028, COLORMAP_029,
    COLORMAP_030, COLORMAP_031, COLORMAP_032, COLORMAP_033, COLORMAP_034, COLORMAP_035,
    COLORMAP_036, COLORMAP_037, COLORMAP_038, COLORMAP_039, COLORMAP_040, COLORMAP_041,
    COLORMAP_042, COLORMAP_043, COLORMAP_044, COLORMAP_045, COLORMAP_046, COLORMAP_047,
    COLORMAP_048, COLORMAP_049, COLORMAP_050, COLORMAP_051,
};
#else
namespace {
// Stands in for every map while the colour-map tables are not part of the build: a grey ramp.
struct GreyRamp {
    // One entry per possible grey byte, so a lookup with a uint8_t index stays in range.
    cv::Vec3b entries[256];
    GreyRamp() {
        // Entry i has i in all three channels: a grey of 200 maps to (200, 200, 200), which reads
        // the same in RGB and BGR order.
        for (int i = 0; i < 256; ++i)
            entries[i] = cv::Vec3b(static_cast<uchar>(i), static_cast<uchar>(i), static_cast<uchar>(i));
    }
};
// Must outlive the list below, which keeps bare pointers into it. The constructor fills the
// entries during start-up, so initialisers of globals in other source files must not rely on them.
const GreyRamp g_greyRamp;
}  // namespace

// Every slot points at the same ramp, so the choice of map number makes no difference in this
// build.
const cv::Vec3b* const COLOUR_MAPS[COLOUR_MAP_COUNT] = {
    g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries,
    g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries,
    g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries,
    g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries,
    g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries,
    g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries,
    g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries,
    g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries,
    g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries,
    g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries,
    g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries,
    g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries,
    g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries, g_greyRamp.entries,
};
#endif
