/*
 * Builds 256-entry colour tables from control points, formulas, key colours, colour lists or ready
 * bytes. Sources given as channel values end in ColourBytes, which clips them and cuts them to
 * bytes, while byte tables are copied as they are. Key colours are first turned into control
 * points and then follow the same interpolation. The caller owns the output table and must give it
 * room for 256 entries.
 */
#include "colormaps/colormap_sampling.h"

namespace {

constexpr int kEntries = 256;

// Clipping has to come before the byte rule: a formula value of -0.5 would otherwise scale to -127
// and wrap round to 129.
cv::Vec3b ColourBytes(double red, double green, double blue) {
    return cv::Vec3b(ColormapByte(ClipToUnit(red)), ColormapByte(ClipToUnit(green)),
                     ColormapByte(ClipToUnit(blue)));
}

// One channel of the control-points rule at entry e.
double ControlPointValue(const ControlPointChannel& channel, int entry) {
    const ControlPoint* points = channel.points;
    const int last = channel.count - 1;
    if (entry == 0) return points[0].right;
    if (entry == kEntries - 1) return points[last].left;
    const double p = 255.0 * ColormapGridPoint(entry);
    // The search starts at 1 so that point j - 1 exists, and stops at last so that it cannot run
    // past the array. Since it takes the first point at or above p, two points at the same
    // position never bound the segment, and the division below has a divisor above zero.
    int j = 1;
    while (j < last && points[j].x * 255.0 < p) ++j;
    const double xLow = points[j - 1].x * 255.0;
    const double xHigh = points[j].x * 255.0;
    const double t = (p - xLow) / (xHigh - xLow);
    const double difference = points[j].left - points[j - 1].right;
    const double product = t * difference;
    return product + points[j - 1].right;
}

}  // namespace

double ColormapGridPoint(int entry) {
    static const double step = 1.0 / 255.0;
    if (entry >= kEntries - 1) return 1.0;
    return entry * step;
}

unsigned char ColormapByte(double value) {
    const double scaled = 255.0 * value;
    return static_cast<unsigned char>(static_cast<int>(scaled));
}

double ClipToUnit(double value) {
    if (value < 0.0) return 0.0;
    if (value > 1.0) return 1.0;
    return value;
}

void SampleControlPoints(const ControlPointChannel& red, const ControlPointChannel& green,
                         const ControlPointChannel& blue, cv::Vec3b* table) {
    for (int e = 0; e < kEntries; ++e)
        table[e] = ColourBytes(ControlPointValue(red, e), ControlPointValue(green, e),
                               ControlPointValue(blue, e));
}

void SampleFormula(ChannelFormula red, ChannelFormula green, ChannelFormula blue,
                   cv::Vec3b* table) {
    for (int e = 0; e < kEntries; ++e) {
        const double x = ColormapGridPoint(e);
        table[e] = ColourBytes(red(x), green(x), blue(x));
    }
}

void SampleKeyColours(const ColourValues* colours, int count, cv::Vec3b* table) {
    // One slot per table entry, so count must not exceed 256; it must be at least 2 for the step
    // to exist.
    ControlPoint red[kEntries], green[kEntries], blue[kEntries];
    const double step = 1.0 / (count - 1);
    for (int i = 0; i < count; ++i) {
        const double x = i == count - 1 ? 1.0 : i * step;
        red[i] = {x, colours[i].red, colours[i].red};
        green[i] = {x, colours[i].green, colours[i].green};
        blue[i] = {x, colours[i].blue, colours[i].blue};
    }
    SampleControlPoints({red, count}, {green, count}, {blue, count}, table);
}

void SampleColourBlocks(const ColourValues* colours, int count, cv::Vec3b* table) {
    for (int e = 0; e < kEntries; ++e) {
        const double product = ColormapGridPoint(e) * count;
        int index = static_cast<int>(product);
        // With 4 colours, entry 63 gives 0.988 and takes colour 0, entry 64 gives 1.004 and takes
        // colour 1, and entry 255 gives exactly 4, which is brought back to 3.
        if (index >= count) index = count - 1;
        const ColourValues& c = colours[index];
        table[e] = ColourBytes(c.red, c.green, c.blue);
    }
}

void SampleColourList(const ColourValues* colours, cv::Vec3b* table) {
    for (int e = 0; e < kEntries; ++e)
        table[e] = ColourBytes(colours[e].red, colours[e].green, colours[e].blue);
}

void CopyByteTable(const unsigned char* bytes, cv::Vec3b* table) {
    for (int e = 0; e < kEntries; ++e)
        table[e] = cv::Vec3b(bytes[3 * e], bytes[3 * e + 1], bytes[3 * e + 2]);
}

void ReverseTable(const cv::Vec3b* forward, cv::Vec3b* table) {
    // The two tables must be different arrays: in place, entry 128 would read entry 127 after it
    // had been overwritten.
    for (int e = 0; e < kEntries; ++e) table[e] = forward[kEntries - 1 - e];
}
