// Colour maps 0 to 31.
#include <cmath>

#include "colormaps/colormap_data.h"
#include "colormaps/colormap_sampling.h"
#include "colormaps/colormaps.h"

namespace {

// A forward table from published bytes, stored read backwards.
void ReversedBytes(const unsigned char* bytes, cv::Vec3b* table) {
    // The forward table needs an array of its own, because ReverseTable cannot work in place.
    cv::Vec3b forward[COLORMAP_ENTRIES];
    CopyByteTable(bytes, forward);
    ReverseTable(forward, table);
}

// Colour map 0, afmhot: red 2x, green 2x - 0.5, blue 2x - 1.
double AfmhotRed(double x) { return 2.0 * x; }
// Runs from -0.5 to 1.5 and relies on the clipping in SampleFormula: the byte is 0 up to entry 64
// (255 * 0.00196 = 0.5, cut to 0) and 255 from entry 192 on.
double AfmhotGreen(double x) { return 2.0 * x - 0.5; }
// Negative up to entry 127, where clipping holds it at 0; it reaches 1 only at entry 255.
double AfmhotBlue(double x) { return 2.0 * x - 1.0; }

// Colour map 24, jet.
const ControlPoint JET_RED[] = {{0, 0, 0}, {0.35, 0, 0}, {0.66, 1, 1}, {0.89, 1, 1}, {1, 0.5, 0.5}};
// Six points, where red and blue have five. Entry 64 lies between X = 31.875 and 95.625, so t =
// 32.125 / 63.75 = 0.504 and the byte is 128.
const ControlPoint JET_GREEN[] = {{0, 0, 0},     {0.125, 0, 0}, {0.375, 1, 1},
                                  {0.64, 1, 1},  {0.91, 0, 0},  {1, 0, 0}};
// Entry 0 takes the first point's right value, 0.5, which the byte rule cuts from 127.5 to 127. On
// the falling stretch, entry 100 has t = 13.3 / 79.05 = 0.168, so the value is 0.832 and the byte
// 212.
const ControlPoint JET_BLUE[] = {{0, 0.5, 0.5}, {0.11, 1, 1}, {0.34, 1, 1}, {0.65, 0, 0}, {1, 0, 0}};

// Colour map 26, nipy_spectral: 21 points per channel at x = n / 20, one double division.
constexpr double NIPY[21][3] = {
    {0, 0, 0},           {0.4667, 0, 0.5333}, {0.5333, 0, 0.6},      {0, 0, 0.6667},
    {0, 0, 0.8667},      {0, 0.4667, 0.8667}, {0, 0.6, 0.8667},      {0, 0.6667, 0.6667},
    {0, 0.6667, 0.5333}, {0, 0.6, 0},         {0, 0.7333, 0},        {0, 0.8667, 0},
    {0, 1, 0},           {0.7333, 1, 0},      {0.9333, 0.9333, 0},   {1, 0.8, 0},
    {1, 0.6, 0},         {1, 0, 0},           {0.8667, 0, 0},        {0.8, 0, 0},
    {0.8, 0.8, 0.8},
};

void FillNipySpectral(cv::Vec3b* table) {
    ControlPoint channels[3][21];
    // The divisor must be a double: n / 20 in integers would put the first 20 points at 0. Left
    // and right values are equal, so the channels have no jumps.
    for (int n = 0; n < 21; ++n)
        for (int c = 0; c < 3; ++c) channels[c][n] = {n / 20.0, NIPY[n][c], NIPY[n][c]};
    // The channel structures only point at the local arrays, which is enough because the table is
    // complete when this call returns.
    SampleControlPoints({channels[0], 21}, {channels[1], 21}, {channels[2], 21}, table);
}

// Colour map 27, ocean: red 3x - 2, green |(3x - 1) / 2|, blue x.
double OceanRed(double x) { return 3.0 * x - 2.0; }
// Falls from 0.5 at x = 0 to about 0 at entry 85 (x = 1/3), then rises to 1. Without the absolute
// value, clipping would leave the first third at 0.
double OceanGreen(double x) { return std::fabs((3.0 * x - 1.0) / 2.0); }
// The byte rule cuts, so an entry whose product 255 * x comes out just below e gets the byte e -
// 1.
double OceanBlue(double x) { return x; }

// Colour map 28, Oranges (nine ColorBrewer colours), read backwards.
const ColourValues ORANGES[] = {
    ColourFromBytes(255, 245, 235), ColourFromBytes(254, 230, 206),
    ColourFromBytes(253, 208, 162), ColourFromBytes(253, 174, 107),
    ColourFromBytes(253, 141, 60),  ColourFromBytes(241, 105, 19),
    ColourFromBytes(217, 72, 1),    ColourFromBytes(166, 54, 3),
    ColourFromBytes(127, 39, 4),
};

// Colour map 29, PiYG (eleven ColorBrewer colours).
const ColourValues PIYG[] = {
    ColourFromBytes(142, 1, 82),    ColourFromBytes(197, 27, 125),
    ColourFromBytes(222, 119, 174), ColourFromBytes(241, 182, 218),
    ColourFromBytes(253, 224, 239), ColourFromBytes(247, 247, 247),
    ColourFromBytes(230, 245, 208), ColourFromBytes(184, 225, 134),
    ColourFromBytes(127, 188, 65),  ColourFromBytes(77, 146, 33),
    ColourFromBytes(39, 100, 25),
};

// Colour map 31, prism: one sine curve per channel, evaluated as x * 20.9, plus or minus 0.25,
// times pi, the sine, times the factor, plus the offset.
double PrismRed(double x) { return 0.75 * std::sin((x * 20.9 + 0.25) * M_PI) + 0.67; }
// Swings between -0.42 and 1.08, so clipping flattens both ends of the wave. At x = 0 the value is
// -0.2, which becomes 0, while red starts at 1.2 and becomes 255.
double PrismGreen(double x) { return 0.75 * std::sin((x * 20.9 - 0.25) * M_PI) + 0.33; }
// The negative factor keeps the first half wave below 0: blue stays 0 up to entry 12 and first
// rises at entry 13, with a value of about 0.22 and the byte 57.
double PrismBlue(double x) { return -1.1 * std::sin((x * 20.9) * M_PI); }

}  // namespace

// Each table must stand before its fill object. Dynamic initialisation within a file follows the
// order of definition, and a table constructed after its fill would be set back to zeros.
cv::Vec3b COLORMAP_000[COLORMAP_ENTRIES];
// The lambda captures nothing, as it must to convert to the plain function pointer
// ColormapInitializer takes. The order between files is not fixed, so static initialisers
// elsewhere cannot count on finding this table filled.
static const ColormapInitializer fill000([] { SampleFormula(AfmhotRed, AfmhotGreen, AfmhotBlue, COLORMAP_000); });
cv::Vec3b COLORMAP_001[COLORMAP_ENTRIES];
static const ColormapInitializer fill001([] { CopyByteTable(AUTUMN_BYTES, COLORMAP_001); });
cv::Vec3b COLORMAP_002[COLORMAP_ENTRIES];
static const ColormapInitializer fill002([] { ReversedBytes(BLUES_BYTES, COLORMAP_002); });
cv::Vec3b COLORMAP_003[COLORMAP_ENTRIES];
static const ColormapInitializer fill003([] { CopyByteTable(BRBG_BYTES, COLORMAP_003); });
cv::Vec3b COLORMAP_004[COLORMAP_ENTRIES];
static const ColormapInitializer fill004([] { CopyByteTable(COLORMAP_004_BYTES, COLORMAP_004); });
cv::Vec3b COLORMAP_005[COLORMAP_ENTRIES];
static const ColormapInitializer fill005([] { CopyByteTable(BRG_BYTES, COLORMAP_005); });
cv::Vec3b COLORMAP_006[COLORMAP_ENTRIES];
// The list is defined in another file, so it has to be constant-initialised to be certain to hold
// its values when this fill runs.
static const ColormapInitializer fill006([] { SampleColourList(CIVIDIS_LIST, COLORMAP_006); });
cv::Vec3b COLORMAP_007[COLORMAP_ENTRIES];
static const ColormapInitializer fill007([] { CopyByteTable(CMRMAP_BYTES, COLORMAP_007); });
cv::Vec3b COLORMAP_008[COLORMAP_ENTRIES];
static const ColormapInitializer fill008([] { CopyByteTable(COOL_BYTES, COLORMAP_008); });
cv::Vec3b COLORMAP_009[COLORMAP_ENTRIES];
static const ColormapInitializer fill009([] { CopyByteTable(COLORMAP_009_BYTES, COLORMAP_009); });
cv::Vec3b COLORMAP_010[COLORMAP_ENTRIES];
static const ColormapInitializer fill010([] { CopyByteTable(COPPER_BYTES, COLORMAP_010); });
cv::Vec3b COLORMAP_011[COLORMAP_ENTRIES];
static const ColormapInitializer fill011([] { CopyByteTable(CUBEHELIX_BYTES, COLORMAP_011); });
cv::Vec3b COLORMAP_012[COLORMAP_ENTRIES];
static const ColormapInitializer fill012([] { CopyByteTable(FLAG_BYTES, COLORMAP_012); });
cv::Vec3b COLORMAP_013[COLORMAP_ENTRIES];
static const ColormapInitializer fill013([] { CopyByteTable(COLORMAP_013_BYTES, COLORMAP_013); });
cv::Vec3b COLORMAP_014[COLORMAP_ENTRIES];
static const ColormapInitializer fill014([] { CopyByteTable(GIST_EARTH_BYTES, COLORMAP_014); });
cv::Vec3b COLORMAP_015[COLORMAP_ENTRIES];
static const ColormapInitializer fill015([] { CopyByteTable(GIST_NCAR_BYTES, COLORMAP_015); });
cv::Vec3b COLORMAP_016[COLORMAP_ENTRIES];
static const ColormapInitializer fill016([] { CopyByteTable(GIST_RAINBOW_BYTES, COLORMAP_016); });
cv::Vec3b COLORMAP_017[COLORMAP_ENTRIES];
static const ColormapInitializer fill017([] { CopyByteTable(GIST_STERN_BYTES, COLORMAP_017); });
cv::Vec3b COLORMAP_018[COLORMAP_ENTRIES];
// Stored backwards: entry 0 here is the last colour of GNBU_BYTES.
static const ColormapInitializer fill018([] { ReversedBytes(GNBU_BYTES, COLORMAP_018); });
cv::Vec3b COLORMAP_019[COLORMAP_ENTRIES];
static const ColormapInitializer fill019([] { CopyByteTable(GNUPLOT_BYTES, COLORMAP_019); });
cv::Vec3b COLORMAP_020[COLORMAP_ENTRIES];
static const ColormapInitializer fill020([] { CopyByteTable(GNUPLOT2_BYTES, COLORMAP_020); });
cv::Vec3b COLORMAP_021[COLORMAP_ENTRIES];
static const ColormapInitializer fill021([] { ReversedBytes(GREENS_BYTES, COLORMAP_021); });
cv::Vec3b COLORMAP_022[COLORMAP_ENTRIES];
static const ColormapInitializer fill022([] { CopyByteTable(HOT_BYTES, COLORMAP_022); });
cv::Vec3b COLORMAP_023[COLORMAP_ENTRIES];
static const ColormapInitializer fill023([] { SampleColourList(INFERNO_LIST, COLORMAP_023); });
cv::Vec3b COLORMAP_024[COLORMAP_ENTRIES];
// The counts are written by hand and must match the arrays: too large a count reads past the end,
// and too small a one makes entry 255 take an earlier point.
static const ColormapInitializer fill024([] {
    SampleControlPoints({JET_RED, 5}, {JET_GREEN, 6}, {JET_BLUE, 5}, COLORMAP_024);
});
cv::Vec3b COLORMAP_025[COLORMAP_ENTRIES];
static const ColormapInitializer fill025([] { SampleColourList(MAGMA_LIST, COLORMAP_025); });
cv::Vec3b COLORMAP_026[COLORMAP_ENTRIES];
static const ColormapInitializer fill026([] { FillNipySpectral(COLORMAP_026); });
cv::Vec3b COLORMAP_027[COLORMAP_ENTRIES];
static const ColormapInitializer fill027([] { SampleFormula(OceanRed, OceanGreen, OceanBlue, COLORMAP_027); });
cv::Vec3b COLORMAP_028[COLORMAP_ENTRIES];
// The nine colours lie 31.875 entries apart in the forward table. After the reversal the first of
// them, the palest, is at entry 255 and the darkest at entry 0.
static const ColormapInitializer fill028([] {
    cv::Vec3b forward[COLORMAP_ENTRIES];
    SampleKeyColours(ORANGES, 9, forward);
    ReverseTable(forward, COLORMAP_028);
});
cv::Vec3b COLORMAP_029[COLORMAP_ENTRIES];
// The middle colour, with red 247, sits at 127.5, between two entries: red is 247.1 at entry 127
// and 246.7 at entry 128, giving the bytes 247 and 246.
static const ColormapInitializer fill029([] { SampleKeyColours(PIYG, 11, COLORMAP_029); });
cv::Vec3b COLORMAP_030[COLORMAP_ENTRIES];
static const ColormapInitializer fill030([] { SampleColourList(PLASMA_LIST, COLORMAP_030); });
cv::Vec3b COLORMAP_031[COLORMAP_ENTRIES];
// The sines go through about ten and a half periods over the table, so neighbouring entries can
// differ strongly.
static const ColormapInitializer fill031([] { SampleFormula(PrismRed, PrismGreen, PrismBlue, COLORMAP_031); });
