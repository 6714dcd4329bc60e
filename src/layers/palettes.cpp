/*
 * Defines five short colour lists and a table that pairs each with its length, so a palette can be
 * picked by index.
 */
#include "layers/palettes.h"

const cv::Vec3b PALETTE_1[3] = {{0, 0, 255}, {255, 255, 255}, {255, 0, 0}};
const cv::Vec3b PALETTE_2[5] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 255}};
const cv::Vec3b PALETTE_3[9] = {{3, 0, 0},      {98, 0, 164},   {146, 0, 166},
                                {186, 47, 138}, {216, 91, 105}, {238, 137, 73},
                                {246, 189, 39}, {228, 250, 21}, {252, 254, 255}};
const cv::Vec3b PALETTE_4[3] = {{0, 0, 0}, {128, 128, 128}, {255, 255, 255}};
const cv::Vec3b PALETTE_5[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// Each count must match its array, since the pointer alone does not carry the length.
const CyclicPalette CYCLIC_PALETTES[CYCLIC_PALETTE_COUNT] = {
    {PALETTE_1, 3}, {PALETTE_2, 5}, {PALETTE_3, 9}, {PALETTE_4, 3}, {PALETTE_5, 3},
};
