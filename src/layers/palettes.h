// The small colour lists of the cyclic colour map, components in red, green, blue order, and the
// table through which the cyclic colour map reaches them.
#pragma once

#include <opencv2/core.hpp>

extern const cv::Vec3b PALETTE_1[3];
extern const cv::Vec3b PALETTE_2[5];
extern const cv::Vec3b PALETTE_3[9];
extern const cv::Vec3b PALETTE_4[3];
extern const cv::Vec3b PALETTE_5[3];

struct CyclicPalette {
    const cv::Vec3b* colours;
    int count;
};

constexpr int CYCLIC_PALETTE_COUNT = 5;
extern const CyclicPalette CYCLIC_PALETTES[CYCLIC_PALETTE_COUNT];
