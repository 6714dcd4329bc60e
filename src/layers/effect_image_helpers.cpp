/*
 * Turns an RGB image into a stylised copy, either by drawing over it, by looking up colours from
 * its grey values, or by filtering it. The public routines take plain numbers, clamp them or fall
 * back to a copy where a size would be unusable, and leave the repeated work to the file-local
 * helpers: outline drawing, odd kernel sizes, the polar blur behind zoom and spin, and the
 * morphology element. Nothing is remembered between calls, and even the puzzle's random-looking
 * tabs start from fixed seeds, so equal input gives equal output.
 */
#include "layers/effect_image_helpers.h"

#include "colormaps/colormaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <opencv2/imgproc.hpp>

#include "layers/palettes.h"

// Added with weight 1.1, so a fully covered pixel gains about 53 per channel.
const cv::Scalar PUZZLE_HIGHLIGHT(48, 48, 48);
// Used as a multiplier over 255, so 128 roughly halves the pixel beneath.
const cv::Scalar PUZZLE_SHADOW(128, 128, 128);
// The neutral multiplier: 255 / 255 leaves a pixel unchanged.
const cv::Scalar PUZZLE_WHITE(255, 255, 255);

namespace {

// The tab generators of the puzzle: 32-bit shift registers.
struct ShiftRegister {
    // Must start non-zero, because a zero register feeds back only zeros and would never change.
    uint32_t v;
    void Step() {
        // The feedback bit is the parity of bits 0, 2, 3 and 5. It enters at bit 31 as the
        // register shifts right, so v = 1 becomes 0x80000000.
        const uint32_t b = (v ^ (v >> 2) ^ (v >> 3) ^ (v >> 5)) & 1u;
        v = (v >> 1) | (b << 31);
    }
};

// Draws the lower and right edge of each cell, each with a round tab in the middle; s shifts the
// lines for relief. Needs a > 0, or the loops never end. Passes line up only on canvases of equal
// size, because the tab directions follow the cell order.
void DrawPuzzleOutline(cv::Mat& canvas, int a, const cv::Scalar& colour, int w, int s) {
    const int h = a - a / 2;
    const int r = a / 6;
    // 0.71 approximates cos 45°, so the 270° arcs end where the straight pieces stop. For a = 60,
    // h is 30, r is 10 and e is 7: the line breaks from 23 to 37 and the circle's centre lies 7
    // off it.
    const int e = static_cast<int>(r * 0.71);
    const int thickness = std::max(1, w);
    ShiftRegister horizontal{0x7E29C148u};
    ShiftRegister vertical{0x48A20D81u};
    for (int j = 0; j * a < canvas.rows; ++j) {
        for (int k = 0; k * a < canvas.cols; ++k) {
            const int y = (j + 1) * a + s;
            cv::line(canvas, cv::Point(k * a, y), cv::Point(k * a + h - e, y), colour, thickness, cv::LINE_AA);
            cv::line(canvas, cv::Point(k * a + h + e, y), cv::Point(k * a + a, y), colour, thickness, cv::LINE_AA);
            // The low bit picks the side: set puts the tab below the line, clear above it. The arc
            // leaves out the quarter facing the line, which opens the tab into the cell.
            if (horizontal.v & 1u)
                cv::ellipse(canvas, cv::Point(k * a + h, y + e), cv::Size(r, r), 0, -45, 225, colour, thickness,
                            cv::LINE_AA);
            else
                cv::ellipse(canvas, cv::Point(k * a + h, y - e), cv::Size(r, r), 0, -225, 45, colour, thickness,
                            cv::LINE_AA);
            const int x = (k + 1) * a + s;
            cv::line(canvas, cv::Point(x, j * a), cv::Point(x, j * a + h - e), colour, thickness, cv::LINE_AA);
            cv::line(canvas, cv::Point(x, j * a + h + e), cv::Point(x, j * a + a), colour, thickness, cv::LINE_AA);
            // Same scheme turned by 90°: set puts the tab to the right, clear to the left.
            if (vertical.v & 1u)
                cv::ellipse(canvas, cv::Point(x + e, j * a + h), cv::Size(r, r), 0, -135, 135, colour, thickness,
                            cv::LINE_AA);
            else
                cv::ellipse(canvas, cv::Point(x - e, j * a + h), cv::Size(r, r), 0, 45, 315, colour, thickness,
                            cv::LINE_AA);
            horizontal.Step();
            vertical.Step();
        }
    }
}

// Gaussian kernels must have odd, positive sizes: 3 gives 5, while 1 and below give 1, which blurs
// nothing.
int OddKernel(int n) { return std::max(1, 2 * n - 1); }

uint8_t SaturatedProduct(uint8_t c, float f) {
    const long v = std::lround(c * f);
    return static_cast<uint8_t>(std::clamp<long>(v, 0, 255));
}

// Without overlap the result is an empty rectangle, which callers detect by its area.
cv::Rect ClipRect(const cv::Rect& r, const cv::Size& size) { return r & cv::Rect(0, 0, size.width, size.height); }

// Unwraps the image around the origin so that columns are distance and rows are angle, averages
// along one of the two axes, and wraps it back. Working in float delays rounding to the final
// conversion.
void PolarBlur(const cv::Mat& source, cv::Mat& destination, int a, float ox, float oy, bool spin) {
    const float cx = source.cols * ox / 100.0f;
    const float cy = source.rows * oy / 100.0f;
    // Takes the farther side on both axes, so the radius reaches the farthest corner and the polar
    // image covers the whole picture. A 400 x 300 image with its origin at 50, 50 gives 200, 150
    // and a radius of 250.
    const float dx = cx > source.cols / 2.0f ? cx : source.cols - cx;
    const float dy = cy > source.rows / 2.0f ? cy : source.rows - cy;
    const double radius = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    // Odd, so the average stays centred: a = 3 gives 7 weights of 1/7.
    const int length = 2 * std::max(a, 0) + 1;
    const cv::Mat kernel = spin ? cv::Mat(length, 1, CV_32F, cv::Scalar(1.0f / length))
                                : cv::Mat(1, length, CV_32F, cv::Scalar(1.0f / length));
    cv::Mat work;
    source.convertTo(work, CV_32FC3);
    cv::Mat polar;
    cv::linearPolar(work, polar, cv::Point2f(cx, cy), radius, cv::INTER_NEAREST | cv::WARP_FILL_OUTLIERS);
    cv::Mat blurred;
    if (spin) {
        cv::Mat padded;
        // The first and last rows are neighbouring angles. Wrapping them around lets the filter
        // run across that joint, which would otherwise show as a seam; the padding is cut off
        // again below.
        cv::copyMakeBorder(polar, padded, length, length, 0, 0, cv::BORDER_WRAP);
        cv::Mat filtered;
        cv::filter2D(padded, filtered, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_DEFAULT);
        blurred = filtered(cv::Rect(0, length, polar.cols, polar.rows)).clone();
    } else {
        cv::filter2D(polar, blurred, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_DEFAULT);
    }
    cv::Mat back;
    // Centre and radius must match the forward call, or the picture comes back shifted or scaled.
    cv::linearPolar(blurred, back, cv::Point2f(cx, cy), radius,
                    cv::INTER_NEAREST | cv::WARP_FILL_OUTLIERS | cv::WARP_INVERSE_MAP);
    back.convertTo(destination, CV_8UC3);
}

// Size a reaches a pixels either way from the centre: 2 gives a 5 x 5 element anchored at (2, 2),
// and 0 or less a single pixel that changes nothing.
cv::Mat MorphologyElement(int a, int code) {
    const int shape = code == 0 ? cv::MORPH_RECT : code == 1 ? cv::MORPH_CROSS : cv::MORPH_ELLIPSE;
    const int size = 2 * std::max(a, 0) + 1;
    return cv::getStructuringElement(shape, cv::Size(size, size), cv::Point(std::max(a, 0), std::max(a, 0)));
}

}  // namespace

// Builds the relief in three passes: a soft light line offset by n is added, then a soft grey line
// without offset and a crisp black one offset by t are multiplied in.
void DrawPuzzle(const cv::Mat& source, cv::Mat& destination, int a, int n) {
    cv::Mat result = source.clone();
    if (a <= 0 || source.empty()) {
        destination = result;
        return;
    }
    const int t = (n + 1) / 2;
    cv::Mat canvas = cv::Mat::zeros(source.size(), source.type());
    DrawPuzzleOutline(canvas, a, PUZZLE_HIGHLIGHT, n, n);
    cv::GaussianBlur(canvas, canvas, cv::Size(3, 3), 0, 0, cv::BORDER_DEFAULT);
    cv::addWeighted(result, 1.0, canvas, 1.1, 0.0, result);
    canvas.setTo(PUZZLE_WHITE);
    DrawPuzzleOutline(canvas, a, PUZZLE_SHADOW, n, 0);
    cv::GaussianBlur(canvas, canvas, cv::Size(3, 3), 0, 0, cv::BORDER_DEFAULT);
    // Drawn after the blur so that the black core stays sharp; for n = 3 it is 2 thick.
    DrawPuzzleOutline(canvas, a, cv::Scalar(0, 0, 0), t, t);
    destination = result.mul(canvas, 1.0 / 255.0);
}

void ApplyColourMap(const cv::Mat& source, cv::Mat& destination, int map, int glow, bool invert) {
    cv::Mat grey;
    cv::cvtColor(source, grey, cv::COLOR_RGB2GRAY);
    if (invert) grey = 255 - grey;
    const cv::Vec3b* table = ColormapTable(map);
    cv::Mat work = source.clone();
    for (int y = 0; y < work.rows; ++y) {
        const uint8_t* g = grey.ptr<uint8_t>(y);
        cv::Vec3b* out = work.ptr<cv::Vec3b>(y);
        for (int x = 0; x < work.cols; ++x) out[x] = table[g[x]];
    }
    // Keeps the sharp version, since the glow blur overwrites work.
    cv::Mat result = work.clone();
    if (glow > 0) {
        cv::GaussianBlur(work, work, cv::Size(OddKernel(glow), OddKernel(glow)), 0, 0, cv::BORDER_DEFAULT);
        // The blurred share grows with glow: 20 gives 0.28, mixed with 0.72 of the sharp image.
        const double x = glow * 0.7 / 50.0;
        cv::addWeighted(result, 1.0 - x, work, x, 0.0, result);
    }
    destination = result;
}

// Repeats the palette `cycles` times over the grey range. With 3 cycles a period is 85, so a value
// of 100 lies 15 into the second repeat, and g scales that to a position among the m colours.
cv::Vec3b CyclicMapColour(int palette, int cycles, int value, int shift, bool smooth) {
    const CyclicPalette& p = CYCLIC_PALETTES[std::clamp(palette, 0, CYCLIC_PALETTE_COUNT - 1)];
    const int m = p.count;
    const int v = (value + shift) % 256;
    const float period = 255.0f / static_cast<float>(std::max(cycles, 1));
    float g = std::fmod(static_cast<float>(v), period) * static_cast<float>(m) / period;
    if (!smooth) {
        // Float rounding could lift g to m, one past the last colour.
        if (g >= m) g -= 1.0f;
        int index = static_cast<int>(g);
        index = std::clamp(index, 0, m - 1);
        return p.colours[index];
    }
    // Colour k is pure at g = k + 0.5 and mixes evenly with its neighbour at the band edge. For g
    // = 2.75, l is 3 and f is 0.25: a quarter of colour 3 and three quarters of colour 2. The
    // modulo joins the last colour to the first.
    const int l = static_cast<int>(g + 0.5f);
    const float f = g + 0.5f - static_cast<float>(l);
    const cv::Vec3b& upper = p.colours[((l + m) % m + m) % m];
    const cv::Vec3b& lower = p.colours[((l + m - 1) % m + m) % m];
    cv::Vec3b out;
    // Both halves may round up: 255 at f = 0.5 gives 128 + 128 = 256, hence the saturating sum.
    for (int c = 0; c < 3; ++c)
        out[c] = cv::saturate_cast<uint8_t>(static_cast<int>(SaturatedProduct(upper[c], f)) +
                                            static_cast<int>(SaturatedProduct(lower[c], 1.0f - f)));
    return out;
}

void ApplyCyclicColourMap(const cv::Mat& source, cv::Mat& destination, bool invert, int palette, int cycles,
                          int size, int smooth, int shift) {
    cv::Mat grey;
    cv::cvtColor(source, grey, cv::COLOR_RGB2GRAY);
    cv::Mat result = source.clone();
    if (invert) grey = 255 - grey;
    cycles = std::max(cycles, 1);
    // Blurring the grey before the lookup smooths the band outlines without mixing palette
    // colours.
    if (size > 0) cv::GaussianBlur(grey, grey, cv::Size(OddKernel(size), OddKernel(size)), 0, 0, cv::BORDER_DEFAULT);
    for (int y = 0; y < result.rows; ++y) {
        const uint8_t* g = grey.ptr<uint8_t>(y);
        cv::Vec3b* out = result.ptr<cv::Vec3b>(y);
        for (int x = 0; x < result.cols; ++x) out[x] = CyclicMapColour(palette, cycles, g[x], shift, smooth > 0);
    }
    // `smooth` is both switch and size: 1 blends neighbouring colours but gives a 1 x 1 kernel, so
    // this blur only acts from 2 upwards.
    if (smooth > 0)
        cv::GaussianBlur(result, result, cv::Size(OddKernel(smooth), OddKernel(smooth)), 0, 0, cv::BORDER_DEFAULT);
    destination = result;
}

// Length 10 at angle 0 gives (15, 5). A negative length points the opposite way from the same
// centre.
cv::Point PointAtAngle(int length, float angle) {
    const float q = std::abs(length) * 0.5f;
    return cv::Point(static_cast<int>(length * std::cos(angle) + q + 0.5f),
                     static_cast<int>(length * std::sin(angle) + q + 0.5f));
}

void ApplyMotionBlur(const cv::Mat& source, cv::Mat& destination, int a, float angle) {
    a = std::max(a, 0);
    const int c = 2 * a + 1;
    cv::Mat kernel = cv::Mat::zeros(c, c, CV_32F);
    const float theta = angle * 3.1415927f / 180.0f;
    // A line of length c either way through the kernel centre (a, a), clipped to the kernel.
    const float ex = c * std::cos(theta);
    const float ey = c * std::sin(theta);
    // floor rounds correctly for negative ends too, where a cast would cut towards zero. For a = 2
    // and angle 0 the line runs from (7, 2) to (-3, 2) and fills row 2 of the 5 x 5 kernel, giving
    // weights of 0.2.
    const cv::Point p1(static_cast<int>(std::floor(a + ex + 0.5f)), static_cast<int>(std::floor(a + ey + 0.5f)));
    const cv::Point p2(static_cast<int>(std::floor(a - ex + 0.5f)), static_cast<int>(std::floor(a - ey + 0.5f)));
    cv::line(kernel, p1, p2, cv::Scalar(1.0), 1, cv::LINE_8);
    const double sum = cv::sum(kernel)[0];
    if (sum > 0) kernel /= sum;
    else kernel.at<float>(a, a) = 1.0f;
    cv::filter2D(source, destination, source.depth(), kernel, cv::Point(-1, -1), 0, cv::BORDER_DEFAULT);
}

void ApplyZoomBlur(const cv::Mat& source, cv::Mat& destination, int a, float originX, float originY) {
    PolarBlur(source, destination, a, originX, originY, false);
}

// The average spans a fixed angle, so the smear lengthens with distance from the origin: a = 5 on
// a 360-row image covers 11 degrees.
void ApplySpinBlur(const cv::Mat& source, cv::Mat& destination, int a, int originX, int originY) {
    PolarBlur(source, destination, a, static_cast<float>(originX), static_cast<float>(originY), true);
}

// Splits the image into cells of 3a pixels and paints three bars in each, one per channel, at that
// channel's strength.
void ApplyTrinitron(const cv::Mat& source, cv::Mat& destination, int a, bool horizontal) {
    cv::Mat result = source.clone();
    if (a <= 0 || source.empty()) {
        destination = result;
        return;
    }
    const int c = 3 * a;
    cv::Mat small;
    // The extra cell covers a partial one at the edge: width 100 with a = 5 needs 7 cells of 15.
    // Whatever overhangs is clipped below.
    cv::resize(source, small, cv::Size(source.cols / c + 1, source.rows / c + 1), 0, 0, cv::INTER_LINEAR);
    for (int j = 0; j < small.rows; ++j) {
        for (int i = 0; i < small.cols; ++i) {
            const cv::Vec3b p = small.at<cv::Vec3b>(j, i);
            const cv::Scalar colours[3] = {cv::Scalar(p[0], 0, 0), cv::Scalar(0, p[1], 0), cv::Scalar(0, 0, p[2])};
            for (int k = 0; k < 3; ++k) {
                const cv::Rect bar = horizontal ? cv::Rect(i * c, j * c + k * a, c, a) : cv::Rect(i * c + k * a, j * c, a, c);
                const cv::Rect clipped = ClipRect(bar, result.size());
                if (clipped.area() > 0) cv::rectangle(result, clipped, colours[k], -1, cv::LINE_8);
            }
        }
    }
    destination = result;
}

// Takes the channel minimum under the element. The default border value keeps pixels outside the
// image from winning, so edges do not darken.
void ApplyErode(const cv::Mat& source, cv::Mat& destination, int a, int code) {
    cv::erode(source, destination, MorphologyElement(a, code), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
              cv::morphologyDefaultBorderValue());
}

// The counterpart with the maximum; here too the border value has no influence.
void ApplyDilate(const cv::Mat& source, cv::Mat& destination, int a, int code) {
    cv::dilate(source, destination, MorphologyElement(a, code), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
               cv::morphologyDefaultBorderValue());
}

// mask and pattern are passed by value, so the conversions below rebind local headers and leave
// the caller's images as they were.
void ApplyPatternTiles(const cv::Mat& source, cv::Mat& destination, cv::Mat mask, cv::Mat pattern, float sx,
                       float sy, float so, int d) {
    if (source.empty() || mask.empty() || pattern.empty() || d <= 0 || mask.cols <= 0) {
        destination = source.clone();
        return;
    }
    const int tileWidth = d;
    // Keeps the mask's proportions: d = 60 with a mask 100 wide and 50 high gives 30. A very flat
    // mask can come out as 0 and ends in the plain copy.
    const int tileHeight = d * mask.rows / mask.cols;
    const int m = static_cast<int>(tileWidth * sx);
    const int v = static_cast<int>(tileHeight * sy);
    const int o = std::max(0, static_cast<int>(tileWidth * so));
    if (tileHeight <= 0 || m <= 0 || v <= 0) {
        destination = source.clone();
        return;
    }
    if (mask.channels() != 1) cv::cvtColor(mask, mask, cv::COLOR_RGB2GRAY);
    if (pattern.channels() == 1) cv::cvtColor(pattern, pattern, cv::COLOR_GRAY2RGB);
    cv::Mat tileMask, tilePattern;
    cv::resize(mask, tileMask, cv::Size(tileWidth, tileHeight), 0, 0, cv::INTER_LINEAR);
    cv::resize(pattern, tilePattern, cv::Size(tileWidth, tileHeight), 0, 0, cv::INTER_LINEAR);

    cv::Mat canvas;
    cv::copyMakeBorder(source, canvas, d, d, d, d, cv::BORDER_REFLECT);
    cv::Mat small;
    // About one pixel per tile step, taken before any tile is drawn, so tile colours come from the
    // picture and not from earlier tiles.
    cv::resize(canvas, small, cv::Size(canvas.cols / m + 1, canvas.rows / v + 1), 0, 0, cv::INTER_LINEAR);
    cv::GaussianBlur(small, small, cv::Size(3, 3), 0, 0, cv::BORDER_DEFAULT);

    int j = 0;
    for (int y = 0; y <= canvas.rows - tileHeight; y += v, ++j) {
        int i = 0;
        // Odd rows start at o, which staggers the tiles. Both loop bounds admit only whole tiles,
        // since a rectangle reaching past the canvas would make OpenCV throw.
        for (int x = (j % 2 == 0) ? 0 : o; x <= canvas.cols - tileWidth; x += m, ++i) {
            const cv::Vec3b colour = small.at<cv::Vec3b>(std::min(j, small.rows - 1), std::min(i, small.cols - 1));
            const cv::Mat fill(tileHeight, tileWidth, CV_8UC3, cv::Scalar(colour[0], colour[1], colour[2]));
            // White in the pattern keeps the tile colour and darker values shade it. The mask then
            // copies wherever it is non-zero, without partial blending.
            const cv::Mat tinted = fill.mul(tilePattern, 1.0 / 255.0);
            tinted.copyTo(canvas(cv::Rect(x, y, tileWidth, tileHeight)), tileMask);
        }
    }
    // The padding of d per side leaves room for this offset: with d = 40, q is 60 and the canvas
    // is 80 larger than the source, so the crop keeps the full source size.
    const int q = static_cast<int>(1.5 * d + 0.5);
    const cv::Rect crop = ClipRect(cv::Rect(q, q, source.cols, source.rows), canvas.size());
    destination = canvas(crop).clone();
}
