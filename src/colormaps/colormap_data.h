// Colour-map data that the program carries as constants: published maps and the program's own
// designs, written by tools/colormaps/generate_colormap_data.py into colormap_data.cpp.
#pragma once

#include "colormaps/colormap_sampling.h"

// Published maps as byte tables, forward (768 bytes: red, green, blue of entry 0 first).
extern const unsigned char AUTUMN_BYTES[768];
extern const unsigned char BLUES_BYTES[768];
extern const unsigned char BRBG_BYTES[768];
extern const unsigned char BRG_BYTES[768];
extern const unsigned char CMRMAP_BYTES[768];
extern const unsigned char COOL_BYTES[768];
extern const unsigned char COPPER_BYTES[768];
extern const unsigned char CUBEHELIX_BYTES[768];
extern const unsigned char FLAG_BYTES[768];
extern const unsigned char GIST_EARTH_BYTES[768];
extern const unsigned char GIST_NCAR_BYTES[768];
extern const unsigned char GIST_RAINBOW_BYTES[768];
extern const unsigned char GIST_STERN_BYTES[768];
extern const unsigned char GNBU_BYTES[768];
extern const unsigned char GNUPLOT_BYTES[768];
extern const unsigned char GNUPLOT2_BYTES[768];
extern const unsigned char GREENS_BYTES[768];
extern const unsigned char HOT_BYTES[768];

// Published lists of 256 colours, as their values.
extern const ColourValues CIVIDIS_LIST[256];
extern const ColourValues INFERNO_LIST[256];
extern const ColourValues MAGMA_LIST[256];
extern const ColourValues PLASMA_LIST[256];
extern const ColourValues VIRIDIS_LIST[256];

// The program's own maps 4, 9 and 13, as byte tables.
extern const unsigned char COLORMAP_004_BYTES[768];
extern const unsigned char COLORMAP_009_BYTES[768];
extern const unsigned char COLORMAP_013_BYTES[768];
