// The sampling rules that turn a colour map's defining data into its table of 256 colours.
//
// Every rule works in IEEE double precision, one operation at a time, in the order written in
// its comment; the library is built without contraction into fused multiply-adds so that the
// bytes do not depend on the compiler. Channel values lie between 0 and 1; a value becomes a
// byte by the byte rule, 255 times the value cut toward zero (never rounded to the nearest).
#pragma once

#include <opencv2/core/matx.hpp>

// The three channel values of one colour, each between 0 and 1.
struct ColourValues {
    double red;
    double green;
    double blue;
};

// One control point of a channel: its position and the values on either side of it (the value
// the channel arrives with from below x, and the value it leaves with).
struct ControlPoint {
    double x;
    double left;
    double right;
};

// The control points of one channel, x ascending from 0 to 1.
struct ControlPointChannel {
    const ControlPoint* points;
    int count;
};

// A channel given by a formula of the grid point x.
using ChannelFormula = double (*)(double x);

// The value of a colour given as a byte n: n / 255, one double division.
constexpr double ByteValue(int n) { return n / 255.0; }

// A colour given as bytes (red, green, blue), each standing for n / 255.
constexpr ColourValues ColourFromBytes(int red, int green, int blue) {
    return {ByteValue(red), ByteValue(green), ByteValue(blue)};
}

// Grid point x_e of entry e (0 to 255): e times s, s = 1/255 computed once, and exactly 1 at 255.
double ColormapGridPoint(int entry);

// The byte rule: trunc(255 * v) for a value v in [0, 1].
unsigned char ColormapByte(double value);

// A value clipped to [0, 1].
double ClipToUnit(double value);

// Control points, per channel: entry 0 takes the right value of the first point and entry 255
// the left value of the last one. Between them, with p = 255 * x_e and X[i] = x[i] * 255, j is
// the first point with X[j] >= p; t = (p - X[j-1]) / (X[j] - X[j-1]) and
// v = t * (left[j] - right[j-1]) + right[j-1]. Every value is clipped, then made a byte.
void SampleControlPoints(const ControlPointChannel& red, const ControlPointChannel& green,
                         const ControlPointChannel& blue, cv::Vec3b* table);

// Formula: v = f(x_e) per channel, clipped, then made a byte.
void SampleFormula(ChannelFormula red, ChannelFormula green, ChannelFormula blue,
                   cv::Vec3b* table);

// Key colours: count (2 to 256) colours, colour i at x = i * (1 / (count - 1)) with the step
// computed once, the last at exactly 1; then the control-points rule over these points.
void SampleKeyColours(const ColourValues* colours, int count, cv::Vec3b* table);

// Colour list in blocks: count (1 to 255) colours; entry e takes colour trunc(x_e * count), or
// the last colour where that product equals count (entry 255).
void SampleColourBlocks(const ColourValues* colours, int count, cv::Vec3b* table);

// 256-colour list: entry e takes colour e, with no interpolation.
void SampleColourList(const ColourValues* colours, cv::Vec3b* table);

// Byte table: 768 bytes, red, green, blue for entry 0 first.
void CopyByteTable(const unsigned char* bytes, cv::Vec3b* table);

// Reversed table: the table read backwards, entry e taking entry 255 - e of the forward table
// that its rule built. Reading the built table backwards is not the same as mirroring the data.
void ReverseTable(const cv::Vec3b* forward, cv::Vec3b* table);

// Runs a table's fill function once, during static initialisation: one static object of this
// type per table, defined after the table in the same file.
struct ColormapInitializer {
    explicit ColormapInitializer(void (*fill)()) { fill(); }
};
