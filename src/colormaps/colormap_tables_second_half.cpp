// Colour maps 32 to 51.
#include <cmath>

#include "colormaps/colormap_data.h"
#include "colormaps/colormap_sampling.h"
#include "colormaps/colormaps.h"

namespace {

// Short name for ColourFromBytes, so that the key tables below read as plain colour lists. A
// header that defines a function-like macro RGB, as the Windows GDI header does, would take over
// the calls in those tables.
constexpr ColourValues (*const RGB)(int, int, int) = ColourFromBytes;

// A forward table from key colours, stored read backwards.
void ReversedKeyColours(const ColourValues* colours, int count, cv::Vec3b* table) {
    // Keeps the source of the reversal apart from its destination: copying back to front within a
    // single array would overwrite samples still to be read.
    cv::Vec3b forward[COLORMAP_ENTRIES];
    SampleKeyColours(colours, count, forward);
    // Swaps the ends: Purples lists its palest colour (252, 251, 253) first, so the finished table
    // has that end at grey level 255 and the dark (63, 0, 125) end at 0.
    ReverseTable(forward, table);
}

// Colour map 32, PuOr (eleven ColorBrewer colours).
const ColourValues PUOR[] = {
    RGB(127, 59, 8),    RGB(179, 88, 6),    RGB(224, 130, 20),  RGB(253, 184, 99),
    RGB(254, 224, 182), RGB(247, 247, 247), RGB(216, 218, 235), RGB(178, 171, 210),
    RGB(128, 115, 172), RGB(84, 39, 136),   RGB(45, 0, 75),
};

// Colour map 33, Purples (nine ColorBrewer colours), read backwards.
const ColourValues PURPLES[] = {
    RGB(252, 251, 253), RGB(239, 237, 245), RGB(218, 218, 235), RGB(188, 189, 220),
    RGB(158, 154, 200), RGB(128, 125, 186), RGB(106, 81, 163),  RGB(84, 39, 143),
    RGB(63, 0, 125),
};

// Colour map 34, rainbow: red |2x - 0.5|, green sin(x * pi), blue cos(x * pi / 2).
double RainbowRed(double x) { return std::fabs(2.0 * x - 0.5); }
// Rises from 0 at x = 0 to 1 at x = 0.5 and falls back to about 0 at x = 1, so green peaks in the
// middle of the map.
double RainbowGreen(double x) { return std::sin(x * M_PI); }
// Falls from 1 at x = 0 through about 0.71 at x = 0.5 to about 0 at x = 1. None of the three
// formulas clamps its result: red passes 1 above x = 0.75 and gives 1.5 at x = 1.
double RainbowBlue(double x) { return std::cos(x * M_PI / 2.0); }

// Colour map 35, RdYlGn (eleven ColorBrewer colours).
const ColourValues RDYLGN[] = {
    RGB(165, 0, 38),    RGB(215, 48, 39),   RGB(244, 109, 67),  RGB(253, 174, 97),
    RGB(254, 224, 139), RGB(255, 255, 191), RGB(217, 239, 139), RGB(166, 217, 106),
    RGB(102, 189, 99),  RGB(26, 152, 80),   RGB(0, 104, 55),
};

// Colour map 36, Reds (nine ColorBrewer colours), read backwards. The blue of the darkest
// colour is the published value, one unit in the last place below 13/255.
const ColourValues REDS[] = {
    RGB(255, 245, 240), RGB(254, 224, 210), RGB(252, 187, 161), RGB(252, 146, 114),
    RGB(251, 106, 74),  RGB(239, 59, 44),   RGB(203, 24, 29),   RGB(165, 15, 21),
    {ByteValue(103), ByteValue(0), 0x1.a1a1a1a1a1a19p-5},
};

// Colour map 37, Set1 (nine colours in blocks).
const ColourValues SET1[] = {
    RGB(228, 26, 28),  RGB(55, 126, 184), RGB(77, 175, 74),  RGB(152, 78, 163),
    RGB(255, 127, 0),  RGB(255, 255, 51), RGB(166, 86, 40),  RGB(247, 129, 191),
    RGB(153, 153, 153),
};

// Colour map 38, Set2 (eight colours in blocks).
const ColourValues SET2[] = {
    RGB(102, 194, 165), RGB(252, 141, 98),  RGB(141, 160, 203), RGB(231, 138, 195),
    RGB(166, 216, 84),  RGB(255, 217, 47),  RGB(229, 196, 148), RGB(179, 179, 179),
};

// Colour map 39, Set3 (twelve colours in blocks).
const ColourValues SET3[] = {
    RGB(141, 211, 199), RGB(255, 255, 179), RGB(190, 186, 218), RGB(251, 128, 114),
    RGB(128, 177, 211), RGB(253, 180, 98),  RGB(179, 222, 105), RGB(252, 205, 229),
    RGB(217, 217, 217), RGB(188, 128, 189), RGB(204, 235, 197), RGB(255, 237, 111),
};

// Colour map 40, Spectral (eleven ColorBrewer colours).
const ColourValues SPECTRAL[] = {
    RGB(158, 1, 66),    RGB(213, 62, 79),   RGB(244, 109, 67),  RGB(253, 174, 97),
    RGB(254, 224, 139), RGB(255, 255, 191), RGB(230, 245, 152), RGB(171, 221, 164),
    RGB(102, 194, 165), RGB(50, 136, 189),  RGB(94, 79, 162),
};

// Colour map 41, spring.
const ControlPoint SPRING_RED[] = {{0, 1, 1}, {1, 1, 1}};
// Read the three channels together: at position 0 they give (1, 0, 1), magenta, and at position 1
// (1, 1, 0), yellow. In every control point of this file the last two numbers are equal.
const ControlPoint SPRING_GREEN[] = {{0, 0, 0}, {1, 1, 1}};
const ControlPoint SPRING_BLUE[] = {{0, 1, 1}, {1, 0, 0}};

// Colour map 42, summer.
const ControlPoint SUMMER_RED[] = {{0, 0, 0}, {1, 1, 1}};
// Green starts at a half, so the map runs from (0, 0.5, 0.4), a mid green, to (1, 1, 0.4), yellow.
const ControlPoint SUMMER_GREEN[] = {{0, 0.5, 0.5}, {1, 1, 1}};
const ControlPoint SUMMER_BLUE[] = {{0, 0.4, 0.4}, {1, 0.4, 0.4}};

// Colour map 43, tab10 (ten colours in blocks).
const ColourValues TAB10[] = {
    RGB(31, 119, 180), RGB(255, 127, 14),  RGB(44, 160, 44),   RGB(214, 39, 40),
    RGB(148, 103, 189), RGB(140, 86, 75),  RGB(227, 119, 194), RGB(127, 127, 127),
    RGB(188, 189, 34), RGB(23, 190, 207),
};

// Colour map 44, tab20 (twenty colours in blocks): tab10's colours, each followed by a tint.
const ColourValues TAB20[] = {
    RGB(31, 119, 180),  RGB(174, 199, 232), RGB(255, 127, 14),  RGB(255, 187, 120),
    RGB(44, 160, 44),   RGB(152, 223, 138), RGB(214, 39, 40),   RGB(255, 152, 150),
    RGB(148, 103, 189), RGB(197, 176, 213), RGB(140, 86, 75),   RGB(196, 156, 148),
    RGB(227, 119, 194), RGB(247, 182, 210), RGB(127, 127, 127), RGB(199, 199, 199),
    RGB(188, 189, 34),  RGB(219, 219, 141), RGB(23, 190, 207),  RGB(158, 218, 229),
};

// Colour map 45, tab20b (twenty colours in blocks).
const ColourValues TAB20B[] = {
    RGB(57, 59, 121),   RGB(82, 84, 163),   RGB(107, 110, 207), RGB(156, 158, 222),
    RGB(99, 121, 57),   RGB(140, 162, 82),  RGB(181, 207, 107), RGB(206, 219, 156),
    RGB(140, 109, 49),  RGB(189, 158, 57),  RGB(231, 186, 82),  RGB(231, 203, 148),
    RGB(132, 60, 57),   RGB(173, 73, 74),   RGB(214, 97, 107),  RGB(231, 150, 156),
    RGB(123, 65, 115),  RGB(165, 81, 148),  RGB(206, 109, 189), RGB(222, 158, 214),
};

// Colour map 46, tab20c (twenty colours in blocks).
const ColourValues TAB20C[] = {
    RGB(49, 130, 189),  RGB(107, 174, 214), RGB(158, 202, 225), RGB(198, 219, 239),
    RGB(230, 85, 13),   RGB(253, 141, 60),  RGB(253, 174, 107), RGB(253, 208, 162),
    RGB(49, 163, 84),   RGB(116, 196, 118), RGB(161, 217, 155), RGB(199, 233, 192),
    RGB(117, 107, 177), RGB(158, 154, 200), RGB(188, 189, 220), RGB(218, 218, 235),
    RGB(99, 99, 99),    RGB(150, 150, 150), RGB(189, 189, 189), RGB(217, 217, 217),
};

// Colour map 47, terrain: six points shared by the three channels.
const ControlPoint TERRAIN_RED[] = {{0, 0.2, 0.2}, {0.15, 0, 0}, {0.25, 0, 0},
                                    {0.5, 1, 1},   {0.75, 0.5, 0.5}, {1, 1, 1}};
// The three arrays use the same positions, so equal slots form one colour: (0, 0.8, 0.4), green,
// at 0.25, (0.5, 0.36, 0.33), brown, at 0.75 and white at 1. Moving a position in one array alone
// would shift that channel against the others.
const ControlPoint TERRAIN_GREEN[] = {{0, 0.2, 0.2}, {0.15, 0.6, 0.6}, {0.25, 0.8, 0.8},
                                      {0.5, 1, 1},   {0.75, 0.36, 0.36}, {1, 1, 1}};
const ControlPoint TERRAIN_BLUE[] = {{0, 0.6, 0.6}, {0.15, 1, 1}, {0.25, 0.4, 0.4},
                                     {0.5, 0.6, 0.6}, {0.75, 0.33, 0.33}, {1, 1, 1}};

// Colour map 49, winter.
const ControlPoint WINTER_RED[] = {{0, 0, 0}, {1, 0, 0}};
const ControlPoint WINTER_GREEN[] = {{0, 0, 0}, {1, 1, 1}};
// Blue only falls to a half while green rises, so the map goes from (0, 0, 1), blue, to (0, 1,
// 0.5), a bluish green.
const ControlPoint WINTER_BLUE[] = {{0, 1, 1}, {1, 0.5, 0.5}};

// Colour map 50, Wistia (five key colours), read backwards.
const ColourValues WISTIA[] = {
    RGB(228, 255, 122), RGB(255, 232, 26), RGB(255, 189, 0), RGB(255, 160, 0), RGB(252, 127, 0),
};

// Colour map 51, YlGn (nine ColorBrewer colours), read backwards.
const ColourValues YLGN[] = {
    RGB(255, 255, 229), RGB(247, 252, 185), RGB(217, 240, 163), RGB(173, 221, 142),
    RGB(120, 198, 121), RGB(65, 171, 93),   RGB(35, 132, 67),   RGB(0, 104, 55),
    RGB(0, 69, 41),
};

}  // namespace

// Within one file, run-time initialization follows the order of the definitions. Each table stands
// above its initializer, so the table's own construction is over before its colours are written
// and cannot wipe them.
cv::Vec3b COLORMAP_032[COLORMAP_ENTRIES];
// The count is passed by hand, since the array arrives as a bare pointer: it must follow any
// change to the list, or colours would be left out or read past the end.
static const ColormapInitializer fill032([] { SampleKeyColours(PUOR, 11, COLORMAP_032); });
cv::Vec3b COLORMAP_033[COLORMAP_ENTRIES];
static const ColormapInitializer fill033([] { ReversedKeyColours(PURPLES, 9, COLORMAP_033); });
cv::Vec3b COLORMAP_034[COLORMAP_ENTRIES];
static const ColormapInitializer fill034([] {
    SampleFormula(RainbowRed, RainbowGreen, RainbowBlue, COLORMAP_034);
});
cv::Vec3b COLORMAP_035[COLORMAP_ENTRIES];
static const ColormapInitializer fill035([] { SampleKeyColours(RDYLGN, 11, COLORMAP_035); });
cv::Vec3b COLORMAP_036[COLORMAP_ENTRIES];
// Reversal brings the darkest colour, the one with the hand-entered blue, to grey level 0.
static const ColormapInitializer fill036([] { ReversedKeyColours(REDS, 9, COLORMAP_036); });
cv::Vec3b COLORMAP_037[COLORMAP_ENTRIES];
// Nine does not divide 256 (28.4 entries per colour), so the blocks cannot all have the same
// width.
static const ColormapInitializer fill037([] { SampleColourBlocks(SET1, 9, COLORMAP_037); });
cv::Vec3b COLORMAP_038[COLORMAP_ENTRIES];
static const ColormapInitializer fill038([] { SampleColourBlocks(SET2, 8, COLORMAP_038); });
cv::Vec3b COLORMAP_039[COLORMAP_ENTRIES];
static const ColormapInitializer fill039([] { SampleColourBlocks(SET3, 12, COLORMAP_039); });
cv::Vec3b COLORMAP_040[COLORMAP_ENTRIES];
static const ColormapInitializer fill040([] { SampleKeyColours(SPECTRAL, 11, COLORMAP_040); });
cv::Vec3b COLORMAP_041[COLORMAP_ENTRIES];
static const ColormapInitializer fill041([] {
    // Each brace pairs a channel's points with their number, in the order red, green, blue.
    SampleControlPoints({SPRING_RED, 2}, {SPRING_GREEN, 2}, {SPRING_BLUE, 2}, COLORMAP_041);
});
cv::Vec3b COLORMAP_042[COLORMAP_ENTRIES];
static const ColormapInitializer fill042([] {
    SampleControlPoints({SUMMER_RED, 2}, {SUMMER_GREEN, 2}, {SUMMER_BLUE, 2}, COLORMAP_042);
});
cv::Vec3b COLORMAP_043[COLORMAP_ENTRIES];
static const ColormapInitializer fill043([] { SampleColourBlocks(TAB10, 10, COLORMAP_043); });
cv::Vec3b COLORMAP_044[COLORMAP_ENTRIES];
// With twenty colours a block takes about 12.8 grey levels, so a colour and its tint together
// cover the share of one tab10 block, 25.6 levels.
static const ColormapInitializer fill044([] { SampleColourBlocks(TAB20, 20, COLORMAP_044); });
cv::Vec3b COLORMAP_045[COLORMAP_ENTRIES];
// The list holds five hues of four shades, dark to light, so each hue covers about 51 grey levels.
static const ColormapInitializer fill045([] { SampleColourBlocks(TAB20B, 20, COLORMAP_045); });
cv::Vec3b COLORMAP_046[COLORMAP_ENTRIES];
static const ColormapInitializer fill046([] { SampleColourBlocks(TAB20C, 20, COLORMAP_046); });
cv::Vec3b COLORMAP_047[COLORMAP_ENTRIES];
static const ColormapInitializer fill047([] {
    SampleControlPoints({TERRAIN_RED, 6}, {TERRAIN_GREEN, 6}, {TERRAIN_BLUE, 6}, COLORMAP_047);
});
cv::Vec3b COLORMAP_048[COLORMAP_ENTRIES];
// The colours come from VIRIDIS_LIST rather than an array above. That list must hold its colours
// before this runs, and the order of run-time initialization between files is not fixed, so it
// cannot depend on another file's start-up code.
static const ColormapInitializer fill048([] { SampleColourList(VIRIDIS_LIST, COLORMAP_048); });
cv::Vec3b COLORMAP_049[COLORMAP_ENTRIES];
static const ColormapInitializer fill049([] {
    SampleControlPoints({WINTER_RED, 2}, {WINTER_GREEN, 2}, {WINTER_BLUE, 2}, COLORMAP_049);
});
cv::Vec3b COLORMAP_050[COLORMAP_ENTRIES];
static const ColormapInitializer fill050([] { ReversedKeyColours(WISTIA, 5, COLORMAP_050); });
cv::Vec3b COLORMAP_051[COLORMAP_ENTRIES];
// Grey level 0 gets the dark green (0, 69, 41) end and 255 the pale yellow (255, 255, 229) end.
// ColormapTable also returns this table for any number above 51.
static const ColormapInitializer fill051([] { ReversedKeyColours(YLGN, 9, COLORMAP_051); });
