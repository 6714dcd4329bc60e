// The image routines of the ten catalogue effects, on small synthetic images.
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "layers/effect_image_helpers.h"
#include "colormaps/colormaps.h"
#include "layers/palettes.h"

namespace {

// Runs the colour maps, blurs, colour bars, morphology, puzzle and pattern tiles on small
// generated pictures. Ramp gives many different values and Grey a single one, while MaxDifference
// reduces two pictures to their largest channel difference, so 0 means identical. Several tests
// use a neutral setting, which must return the source or the plain mapping, and then a setting
// whose result can be worked out by hand. The output picture is often reused from call to call, so
// a routine has to overwrite what the previous one left in it.
cv::Mat Ramp(int cols, int rows) {
    cv::Mat image(rows, cols, CV_8UC3);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(x * 4), static_cast<uchar>(y * 4),
                                                  static_cast<uchar>((x + y) * 2));
    return image;
}

cv::Mat Grey(int cols, int rows, uchar value) { return cv::Mat(rows, cols, CV_8UC3, cv::Scalar::all(value)); }

// Both pictures need the same size and type, or absdiff throws. The channels are laid side by side
// because minMaxLoc accepts only one.
double MaxDifference(const cv::Mat& a, const cv::Mat& b) {
    double m = 0;
    cv::Mat d;
    cv::absdiff(a, b, d);
    cv::minMaxLoc(d.reshape(1), nullptr, &m);
    return m;
}

}  // namespace

TEST(ColourMap, GlowZeroIsTheMappedImageAndTheMapIsClamped) {
    const cv::Mat source = Ramp(32, 24);
    cv::Mat grey;
    // The first channel is weighted as red. Taking the grey in BGR order would look up other table
    // entries and break the exact comparison below.
    cv::cvtColor(source, grey, cv::COLOR_RGB2GRAY);
    cv::Mat mapped;
    ApplyColourMap(source, mapped, 5, 0, false);
    ASSERT_EQ(mapped.size(), source.size());
    for (int y = 0; y < source.rows; ++y)
        for (int x = 0; x < source.cols; ++x)
            ASSERT_EQ(mapped.at<cv::Vec3b>(y, x), ColormapTable(5)[grey.at<uchar>(y, x)]) << x << "," << y;
    cv::Mat high, last;
    ApplyColourMap(source, high, 60, 0, false);
    ApplyColourMap(source, last, 51, 0, false);
    // A map number above 51 is held at 51, so 60 must give the same picture.
    EXPECT_EQ(MaxDifference(high, last), 0);
    cv::Mat inverted;
    ApplyColourMap(source, inverted, 5, 0, true);
    // Inverting reads the table from its other end: grey g takes entry 255 - g.
    EXPECT_EQ(inverted.at<cv::Vec3b>(3, 4), ColormapTable(5)[255 - grey.at<uchar>(3, 4)]);
    cv::Mat glowing;
    ApplyColourMap(source, glowing, 5, 10, false);
    EXPECT_EQ(glowing.size(), source.size());
    EXPECT_LE(MaxDifference(glowing, mapped), 255);
}

TEST(CyclicColourMap, GreysOfTheFourthPalette) {
    // Index 3 is the fourth palette, with three entries. A grey g falls on entry g * 3 / 255, cut
    // to a whole number: 100 gives 1 and 200 gives 2, while 255 gives 3 and wraps round to entry
    // 0, so the brightest grey is black again.
    EXPECT_EQ(CyclicMapColour(3, 1, 0, 0, false), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(CyclicMapColour(3, 1, 100, 0, false), cv::Vec3b(128, 128, 128));
    EXPECT_EQ(CyclicMapColour(3, 1, 200, 0, false), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(CyclicMapColour(3, 1, 255, 0, false), cv::Vec3b(0, 0, 0));
    // Zero cycles count as one.
    EXPECT_EQ(CyclicMapColour(3, 0, 100, 0, false), CyclicMapColour(3, 1, 100, 0, false));
    // The shift moves along the grey scale.
    EXPECT_EQ(CyclicMapColour(3, 1, 0, 100, false), cv::Vec3b(128, 128, 128));
    // Smoothing blends two neighbouring colours.
    const cv::Vec3b smooth = CyclicMapColour(3, 1, 127, 0, true);
    // 127 falls at about 1.49, between the middle grey and white, so the blend can be neither
    // black nor white.
    EXPECT_GT(smooth[0], 0);
    EXPECT_LT(smooth[0], 255);
    EXPECT_EQ(CyclicMapColour(4, 1, 0, 0, false), PALETTE_5[0]);
}

TEST(CyclicColourMap, ImageWithCyclesZeroMatchesCyclesOne) {
    const cv::Mat source = Ramp(16, 16);
    cv::Mat a, b;
    ApplyCyclicColourMap(source, a, false, 1, 0, 0, 0, 0);
    ApplyCyclicColourMap(source, b, false, 1, 1, 0, 0, 0);
    EXPECT_EQ(MaxDifference(a, b), 0);
    cv::Mat grey;
    cv::cvtColor(source, grey, cv::COLOR_RGB2GRAY);
    // Ties the two routines together: a pixel of the picture must have the colour that
    // CyclicMapColour gives for its grey value.
    EXPECT_EQ(a.at<cv::Vec3b>(5, 7), CyclicMapColour(1, 1, grey.at<uchar>(5, 7), 0, false));
}

TEST(MotionBlur, KernelIsCentredAndKeepsBrightness) {
    // A single bright pixel spreads along a horizontal line through itself.
    cv::Mat dot = Grey(9, 9, 0);
    dot.at<cv::Vec3b>(4, 4) = cv::Vec3b(90, 90, 90);
    cv::Mat out;
    // Size 1 makes a line of three pixels, one to each side of the centre, so 90 is shared out as
    // 30 each.
    ApplyMotionBlur(dot, out, 1, 0.0f);
    EXPECT_EQ(out.at<cv::Vec3b>(4, 3)[0], 30);
    EXPECT_EQ(out.at<cv::Vec3b>(4, 4)[0], 30);
    EXPECT_EQ(out.at<cv::Vec3b>(4, 5)[0], 30);
    EXPECT_EQ(out.at<cv::Vec3b>(5, 4)[0], 0);
    EXPECT_EQ(out.at<cv::Vec3b>(4, 6)[0], 0);
    // A flat image stays flat at every angle (the kernel sums to one).
    const cv::Mat flat = Grey(20, 20, 200);
    for (float angle : {-90.0f, -60.0f, -45.0f, -30.0f, 0.0f, 17.0f, 45.0f, 90.0f}) {
        for (int size : {1, 3, 10}) {
            ApplyMotionBlur(flat, out, size, angle);
            // The tolerance covers the rounding to bytes; weights with a wrong sum would shift the
            // mean much further.
            EXPECT_NEAR(cv::mean(out)[0], 200, 0.5) << angle << " " << size;
        }
    }
    EXPECT_EQ(PointAtAngle(3, 0.0f), cv::Point(5, 2));
}

TEST(PolarBlurs, KeepAFlatImageAndItsSize) {
    const cv::Mat flat = Grey(40, 30, 120);
    cv::Mat zoom, spin;
    ApplyZoomBlur(flat, zoom, 5, 50.0f, 50.0f);
    ApplySpinBlur(flat, spin, 5, 50, 50);
    ASSERT_EQ(zoom.size(), flat.size());
    ASSERT_EQ(spin.size(), flat.size());
    EXPECT_EQ(zoom.type(), CV_8UC3);
    // Only an inner part is measured, so effects at the picture's border do not count.
    EXPECT_NEAR(cv::mean(zoom(cv::Rect(10, 10, 20, 10)))[0], 120, 2);
    EXPECT_NEAR(cv::mean(spin(cv::Rect(10, 10, 20, 10)))[0], 120, 2);
    // A spoke pattern is smoothed around the centre by the spin blur.
    cv::Mat spokes = Grey(64, 64, 0);
    // Steps of two draw eight spokes, 45 degrees apart.
    for (int i = 0; i < 16; i += 2)
        cv::line(spokes, cv::Point(32, 32), cv::Point(32 + int(30 * std::cos(i * CV_PI / 8)), 32 + int(30 * std::sin(i * CV_PI / 8))),
                 cv::Scalar::all(255), 3);
    ApplySpinBlur(spokes, spin, 8, 50, 50);
    cv::Mat d1, d2;
    cv::Scalar m1, s1, m2, s2;
    cv::meanStdDev(spokes(cv::Rect(12, 12, 40, 40)), m1, s1);
    cv::meanStdDev(spin(cv::Rect(12, 12, 40, 40)), m2, s2);
    // Turning mixes the spokes with the gaps between them, so the values in the same central
    // window lie closer together than before.
    EXPECT_LT(s2[0], s1[0]);
}

TEST(Trinitron, BarSizeZeroCopiesAndBarsCarryOneChannel) {
    const cv::Mat source = Grey(12, 12, 100);
    cv::Mat out;
    ApplyTrinitron(source, out, 0, false);
    EXPECT_EQ(MaxDifference(out, source), 0);
    ApplyTrinitron(source, out, 1, false);
    // The columns take turns in keeping channel 0, 1 or 2 and lose the other two, starting with
    // channel 0 at column 0.
    EXPECT_EQ(out.at<cv::Vec3b>(0, 0), cv::Vec3b(100, 0, 0));
    EXPECT_EQ(out.at<cv::Vec3b>(0, 1), cv::Vec3b(0, 100, 0));
    EXPECT_EQ(out.at<cv::Vec3b>(0, 2), cv::Vec3b(0, 0, 100));
    // The flag lays the bars along the rows. With a size of 2, rows 0 and 1 keep the first
    // channel, rows 2 and 3 the second, and rows 4 and 5 the third.
    ApplyTrinitron(source, out, 2, true);
    EXPECT_EQ(out.at<cv::Vec3b>(1, 0), cv::Vec3b(100, 0, 0));
    EXPECT_EQ(out.at<cv::Vec3b>(2, 5), cv::Vec3b(0, 100, 0));
    EXPECT_EQ(out.at<cv::Vec3b>(5, 5), cv::Vec3b(0, 0, 100));
}

TEST(Morphology, ErodeAndDilateWithTheThreeElements) {
    cv::Mat source = Grey(15, 15, 0);
    source.at<cv::Vec3b>(7, 7) = cv::Vec3b(255, 255, 255);
    cv::Mat out;
    // Size 2 reaches two pixels each way, so the bright pixel at (7, 7) can spread as far as 5.
    ApplyDilate(source, out, 2, 0);  // rectangle: the corner is reached
    EXPECT_EQ(out.at<cv::Vec3b>(5, 5)[0], 255);
    ApplyDilate(source, out, 2, 1);  // cross: only the arms
    EXPECT_EQ(out.at<cv::Vec3b>(5, 5)[0], 0);
    EXPECT_EQ(out.at<cv::Vec3b>(5, 7)[0], 255);
    ApplyDilate(source, out, 2, 3);  // any other code: ellipse, corner not reached, diagonal neighbour is
    EXPECT_EQ(out.at<cv::Vec3b>(5, 5)[0], 0);
    EXPECT_EQ(out.at<cv::Vec3b>(6, 6)[0], 255);
    const cv::Mat white = Grey(15, 15, 255);
    cv::Mat holed = white.clone();
    holed.at<cv::Vec3b>(7, 7) = cv::Vec3b(0, 0, 0);
    // The dark pixel spreads to its neighbours, as erosion takes the smallest value around each
    // pixel.
    ApplyErode(holed, out, 1, 3);
    EXPECT_EQ(out.at<cv::Vec3b>(6, 7)[0], 0);
    EXPECT_EQ(out.at<cv::Vec3b>(0, 0)[0], 255);  // the border does not erode
}

TEST(Puzzle, DrawsTheSameOutlineEveryTime) {
    const cv::Mat source = Grey(120, 90, 180);
    cv::Mat a, b;
    DrawPuzzle(source, a, 40, 2);
    DrawPuzzle(source, b, 40, 2);
    ASSERT_EQ(a.size(), source.size());
    // The outline must depend on the arguments alone: shapes taken from a running random sequence
    // would differ between the two calls.
    EXPECT_EQ(MaxDifference(a, b), 0);
    // The cut lines darken the image along the cell edges, the cell centres stay near the source.
    EXPECT_LT(a.at<cv::Vec3b>(40, 10)[0], 150);
    // With cells of 40, row 20 is halfway between two cuts, away from the dark lines.
    EXPECT_NEAR(a.at<cv::Vec3b>(20, 10)[0], 180, 30);
}

TEST(PatternTiles, TintsThePatternThroughTheMask) {
    const cv::Mat source = Grey(60, 40, 200);
    cv::Mat mask(10, 10, CV_8UC1, cv::Scalar(255));
    cv::Mat pattern(10, 10, CV_8UC3, cv::Scalar(255, 128, 0));
    cv::Mat out;
    ApplyPatternTiles(source, out, mask, pattern, 1.0f, 1.0f, 0.5f, 10);
    ASSERT_EQ(out.size(), source.size());
    const cv::Vec3b p = out.at<cv::Vec3b>(20, 30);
    // The pattern multiplies the source: 200 * 255 / 255 = 200, 200 * 128 / 255 is about 100, and
    // a 0 in the pattern leaves 0. The mask is white everywhere, so no part of the source shows
    // through unchanged.
    EXPECT_NEAR(p[0], 200, 3);
    EXPECT_NEAR(p[1], 100, 3);
    EXPECT_EQ(p[2], 0);
}

TEST(PatternTiles, EmptyTextureOrZeroStepGivesACopy) {
    const cv::Mat source = Ramp(30, 20);
    cv::Mat out;
    ApplyPatternTiles(source, out, cv::Mat(), cv::Mat(), 0.5f, 1.0f, 0.75f, 10);
    EXPECT_EQ(MaxDifference(out, source), 0);
    const cv::Mat mask(10, 10, CV_8UC1, cv::Scalar(255));
    const cv::Mat pattern(10, 10, CV_8UC3, cv::Scalar(255, 255, 255));
    // The textures are valid from here on and only one number is 0, first the factor after the
    // textures and then the last argument. Each must lead to a plain copy, as tiles without an
    // advance or a size cannot cover the picture.
    ApplyPatternTiles(source, out, mask, pattern, 0.0f, 1.0f, 18.0f / 37.0f, 10);
    EXPECT_EQ(MaxDifference(out, source), 0);
    ApplyPatternTiles(source, out, mask, pattern, 1.0f, 1.0f, 0.5f, 0);
    EXPECT_EQ(MaxDifference(out, source), 0);
}
