// The program's 52 colour maps. A colour map turns a grey level (0 to 255) into a colour of
// three bytes: red, green, blue. Each is a table of 256 entries, entry e the colour for grey
// level e, the entries without a gap (entry e at byte 3e, a table readable as 768 bytes).
//
// Every table has its own initializer among the program's static initializers: it fills the
// table once, before the main entry, and nothing writes the tables afterwards, so any thread
// may read them without a lock. Until its initializer has run a table holds zeros.
//
// Tables are read through the list COLORMAPS, slot k holding colour map k; ColormapTable bounds
// the slot number for callers that take it from outside.
#pragma once

#include <opencv2/core/matx.hpp>

constexpr int COLORMAP_COUNT = 52;
constexpr int COLORMAP_ENTRIES = 256;

extern cv::Vec3b COLORMAP_000[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_001[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_002[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_003[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_004[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_005[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_006[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_007[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_008[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_009[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_010[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_011[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_012[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_013[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_014[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_015[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_016[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_017[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_018[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_019[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_020[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_021[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_022[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_023[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_024[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_025[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_026[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_027[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_028[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_029[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_030[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_031[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_032[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_033[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_034[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_035[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_036[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_037[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_038[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_039[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_040[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_041[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_042[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_043[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_044[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_045[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_046[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_047[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_048[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_049[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_050[COLORMAP_ENTRIES];
extern cv::Vec3b COLORMAP_051[COLORMAP_ENTRIES];

// Slot k holds the address of entry 0 of colour map k. Fixed when the program is loaded; no
// entry closes the list, so a reader bounds its index (see ColormapTable).
extern const cv::Vec3b* const COLORMAPS[COLORMAP_COUNT];

// The table of colour map `map`, the number clamped into 0..51: any number above 51 reads
// colour map 51 and any number below 0 reads colour map 0.
const cv::Vec3b* ColormapTable(int map);

// The colour of grey level `grey` in colour map `map` (the number clamped as by ColormapTable).
cv::Vec3b ColormapColour(int map, unsigned char grey);

// True when every table holds its colours (no table is all zeros). The tables fill themselves
// before the main entry; start-up calls this once to check them, which also keeps the tables
// in the program when nothing else refers to them yet.
bool ColormapsReady();
