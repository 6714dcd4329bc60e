// Colour, tone and filter routines and the small measures, on small synthetic images.
#include <cstdlib>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "layers/colour_effects.h"

namespace {

// Runs the colour, tone, filter and measuring routines on tiny generated pictures whose results
// can be worked out by hand or kept within bounds. Flat gives one colour, Ramp gives slopes that
// differ by channel, and SquareMask gives a white square on black. Some routines change their
// picture in place, others write to a separate output, so a test makes a fresh picture where an
// earlier call has altered the old one. Plain arithmetic is checked exactly; noise, blurs and
// bands get a tolerance.
cv::Mat Flat(int cols, int rows, cv::Scalar colour) { return cv::Mat(rows, cols, CV_8UC3, colour); }

// The casts wrap: x * 8 reaches 256 at column 32 and starts again from 0, so a picture wider than
// 32 columns has a jump in its first channel. Rows behave the same way in the second.
cv::Mat Ramp(int cols, int rows) {
    cv::Mat image(rows, cols, CV_8UC3);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x * 8), uchar(y * 8), uchar(255 - x * 4));
    return image;
}

// The square starts at from and ends before to, on both axes: (40, 10, 30) sets columns and rows
// 10 to 29.
cv::Mat SquareMask(int size, int from, int to) {
    cv::Mat mask = cv::Mat::zeros(size, size, CV_8UC1);
    mask(cv::Rect(from, from, to - from, to - from)).setTo(255);
    return mask;
}

}  // namespace

TEST(ColourTone, ChannelSettersAndAdders) {
    cv::Mat image = Flat(4, 4, cv::Scalar(10, 20, 30));
    SetSecondAndThirdChannels(image, 7, 8);
    EXPECT_EQ(image.at<cv::Vec3b>(1, 1), cv::Vec3b(10, 7, 8));
    // Sums are held to the byte range and do not wrap: 10 + 250 gives 255, 7 - 20 gives 0 and 8 +
    // 5 gives 13.
    AddToChannels(image, 250, -20, 5);
    EXPECT_EQ(image.at<cv::Vec3b>(2, 3), cv::Vec3b(255, 0, 13));
}

TEST(ColourTone, ContrastCurve) {
    cv::Mat image = Flat(2, 2, cv::Scalar(64, 128, 200));
    // The gain is 2 here: 64 gives 0.5, cut to 0, 128 gives 128.5, cut to 128, and 200 gives
    // 272.5, held at 255.
    AdjustContrast(image, 64);
    // (v - 64) * 128 / 64 + 0.5
    EXPECT_EQ(image.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 128, 255));
    cv::Mat soft = Flat(1, 1, cv::Scalar(0, 128, 255));
    // A negative amount halves the range around the middle: 0 gives 64.5, cut to 64, and 255 gives
    // 127.5 + 64.5 = 192.
    AdjustContrast(soft, -64);
    // v * 64 / 128 + 64 + 0.5
    EXPECT_EQ(soft.at<cv::Vec3b>(0, 0), cv::Vec3b(64, 128, 192));
    cv::Mat extreme = Flat(1, 1, cv::Scalar(100, 150, 0));
    AdjustContrast(extreme, 128);  // limited to 127: no division by zero
    // At the limit the curve is nearly a threshold: 100 falls to black and 150 rises to white.
    EXPECT_EQ(extreme.at<cv::Vec3b>(0, 0)[0], 0);
    EXPECT_EQ(extreme.at<cv::Vec3b>(0, 0)[1], 255);
}

TEST(ColourTone, HsvShiftIdentityAndGrey) {
    cv::Mat image = Ramp(16, 16);
    const cv::Mat original = image.clone();
    AdjustHsv(image, 0, 0, 0);
    cv::Mat diff;
    cv::absdiff(image, original, diff);
    double worst = 0;
    // minMaxLoc takes one channel only, so the three are laid side by side first.
    cv::minMaxLoc(diff.reshape(1), nullptr, &worst);
    // The way to HSV and back may cost one level through rounding, even with no shift.
    EXPECT_LE(worst, 1);
    cv::Mat grey = Flat(3, 3, cv::Scalar(90, 90, 90));
    // Grey has no saturation, so turning the hue must leave it alone.
    AdjustHsv(grey, 123, 0, 0);
    EXPECT_EQ(grey.at<cv::Vec3b>(1, 1), cv::Vec3b(90, 90, 90));
    // Byte 2 is red: pure red turned by 120 degrees becomes green.
    cv::Mat red = Flat(1, 1, cv::Scalar(0, 0, 255));
    AdjustHsv(red, 120, 0, 0);
    EXPECT_EQ(red.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 255, 0));
    float h, s, v, r, g, b;
    // These two work on floats from 0 to 1 with the hue in degrees; pure blue lies at 240 and must
    // survive the way back.
    RgbToHsv(0.0f, 0.0f, 1.0f, &h, &s, &v);
    EXPECT_FLOAT_EQ(h, 240.0f);
    HsvToRgb(h, s, v, &r, &g, &b);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_FLOAT_EQ(r, 0.0f);
}

TEST(ColourTone, SepiaAndDithering) {
    cv::Mat image = Flat(2, 2, cv::Scalar(100, 100, 100));
    ApplySepia(image);
    EXPECT_EQ(image.at<cv::Vec3b>(0, 0), cv::Vec3b(100, 90, 70));
    cv::Mat mid = Flat(8, 8, cv::Scalar::all(127));
    DitherToEightColors(mid);
    int zeros = 0, full = 0;
    // Reads the bytes straight through, which relies on rows stored without gaps.
    for (int i = 0; i < 8 * 8 * 3; ++i) {
        const uchar v = mid.data[i];
        zeros += v == 0;
        full += v == 255;
    }
    // Each channel must end at 0 or 255. For a middle grey both have to occur, since a plain
    // threshold would give only one of them.
    EXPECT_EQ(zeros + full, 8 * 8 * 3);
    EXPECT_GT(zeros, 0);
    EXPECT_GT(full, 0);
    cv::Mat white = Flat(5, 5, cv::Scalar::all(255));
    DitherToEightColors(white);
    EXPECT_EQ(cv::countNonZero(white.reshape(1) != 255), 0);
}

TEST(ColourTone, KcmyAndChannelMean) {
    int inks[4];
    const unsigned char black[3] = {0, 0, 0};
    RgbToKcmy(black, inks);
    // Black gives 254 in the first slot and 255 in the other three, so the slots are not
    // calculated alike.
    EXPECT_EQ(inks[0], 254);
    EXPECT_EQ(inks[1], 255);
    EXPECT_EQ(inks[2], 255);
    EXPECT_EQ(inks[3], 255);
    const unsigned char white[3] = {255, 255, 255};
    RgbToKcmy(white, inks);
    EXPECT_EQ(inks[0] + inks[1] + inks[2] + inks[3], 0);
    const unsigned char pixels[6] = {0, 3, 6, 255, 255, 254};
    // The mean is cut, not rounded: (255 + 255 + 254) / 3 is 254.67 and gives 254. The buffer
    // belongs to the caller, who releases it with std::free and not with delete.
    unsigned char* mean = GrayByChannelMean(pixels, 2, 1);
    EXPECT_EQ(mean[0], 3);
    EXPECT_EQ(mean[1], 254);
    std::free(mean);
    cv::Mat image = Flat(2, 2, cv::Scalar(200, 100, 10)), boosted;
    BoostContrast(image, boosted);
    // Each channel grows by a tenth: 200 to 220, 100 to 110 and 10 to 11.
    EXPECT_EQ(boosted.at<cv::Vec3b>(0, 0), cv::Vec3b(220, 110, 11));
}

TEST(Filters, MaskBorderBands) {
    cv::Mat none = SquareMask(40, 10, 30);
    MaskBorder(none, 0);
    EXPECT_EQ(cv::countNonZero(none), 0);
    cv::Mat band = SquareMask(40, 10, 30);
    MaskBorder(band, 2);
    EXPECT_EQ(band.at<uchar>(20, 20), 0);   // inside, away from the edge
    EXPECT_EQ(band.at<uchar>(20, 10), 255); // on the edge
    EXPECT_EQ(band.at<uchar>(20, 8), 255);  // just outside
    EXPECT_EQ(band.at<uchar>(20, 4), 0);
    int width = 0;
    // Row 20 crosses the left and the right edge of the square, so half the count is the width of
    // one band: about 4 for a size of 2, which reaches to both sides of the edge.
    for (int x = 0; x < 40; ++x) width += band.at<uchar>(20, x) != 0;
    EXPECT_NEAR(width / 2.0, 4, 1);
    cv::Mat outer = SquareMask(40, 10, 30);
    // With 0 inside and 3 outside, column 12 within the square stays empty and column 8, two steps
    // outside it, is set.
    MaskBorderInOut(outer, 0, 3);
    EXPECT_EQ(outer.at<uchar>(20, 12), 0);
    EXPECT_EQ(outer.at<uchar>(20, 8), 255);
}

TEST(Filters, EdgesSharpenNoiseAndBars) {
    cv::Mat image = Flat(20, 20, cv::Scalar::all(0));
    image(cv::Rect(10, 0, 10, 20)).setTo(cv::Scalar::all(200));
    cv::Mat edges;
    SobelEdges(image, edges);
    EXPECT_EQ(edges.type(), CV_8UC1);
    // The brightness jumps at column 10, so the response belongs there, while column 3 has equal
    // neighbours and gives 0.
    EXPECT_GT(edges.at<uchar>(10, 10), 50);
    EXPECT_EQ(edges.at<uchar>(10, 3), 0);
    cv::Mat sharp;
    SharpenImage(Flat(12, 12, cv::Scalar::all(90)), sharp);
    EXPECT_EQ(sharp.at<cv::Vec3b>(6, 6), cv::Vec3b(90, 90, 90));
    cv::Mat noisy;
    AddGaussianNoise(Flat(64, 64, cv::Scalar::all(100)), noisy);
    // The noise is not centred on zero: it lifts the mean from 100 to about 105. Averaging 4096
    // pixels keeps the spread within the tolerance.
    EXPECT_NEAR(cv::mean(noisy)[0], 105, 1.5);
    cv::Mat bars;
    DrawSideBars(Flat(40, 10, cv::Scalar::all(255)), bars, 0.5f);
    EXPECT_EQ(bars.at<cv::Vec3b>(5, 5), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(bars.at<cv::Vec3b>(5, 35), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(bars.at<cv::Vec3b>(5, 20), cv::Vec3b(255, 255, 255));
    cv::Mat outer;
    cv::Mat checker = Flat(60, 60, cv::Scalar::all(0));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if ((x / 2 + y / 2) % 2) checker.at<cv::Vec3b>(y, x) = cv::Vec3b(255, 255, 255);
    // The checks are two pixels wide, so a blur brings them close to half of 255. The first
    // channel near 128 shows the blur, and the middle channel must keep its exact value.
    BlurOuterChannels(checker, outer);
    EXPECT_NEAR(outer.at<cv::Vec3b>(30, 30)[0], 128, 20);
    EXPECT_EQ(outer.at<cv::Vec3b>(30, 30)[1], checker.at<cv::Vec3b>(30, 30)[1]);
    cv::Mat retro;
    RetroVideoLook(Ramp(40, 30), retro);
    EXPECT_EQ(retro.size(), cv::Size(40, 30));
    // The source has 15 * 8 = 120 at this place, so a value below 40 shows that the side edge is
    // darkened.
    EXPECT_LT(retro.at<cv::Vec3b>(15, 0)[1], 40);
}

TEST(Filters, NormalMapAndEmboss) {
    cv::Mat normal;
    MakeNormalMap(Flat(10, 10, cv::Scalar::all(80)), normal, 0.0, false, false);
    // The corner pixel gets a fixed border value. Inside, a flat picture has no slope, which
    // leaves two middle values and a full third channel.
    EXPECT_EQ(normal.at<cv::Vec3b>(0, 0), cv::Vec3b(255, 128, 128));
    EXPECT_EQ(normal.at<cv::Vec3b>(5, 5), cv::Vec3b(127, 127, 255));
    MakeNormalMap(Flat(10, 10, cv::Scalar::all(80)), normal, 0.5, true, true);
    EXPECT_EQ(normal.at<cv::Vec3b>(5, 5), cv::Vec3b(128, 128, 255));
    MakeNormalMap(Flat(10, 10, cv::Scalar::all(80)), normal, -0.1, false, false);
    EXPECT_EQ(normal.at<cv::Vec3b>(5, 5), cv::Vec3b(127, 127, 255));
    cv::Mat embossed;
    EmbossImage(Flat(12, 12, cv::Scalar::all(90)), embossed, 3, 1, true);
    // On a flat picture the neighbours cancel out, and what is left is the middle grey.
    EXPECT_EQ(embossed.at<cv::Vec3b>(6, 6), cv::Vec3b(127, 127, 127));
    cv::Mat step = Flat(12, 12, cv::Scalar::all(0));
    step(cv::Rect(6, 0, 6, 12)).setTo(cv::Scalar::all(100));
    // Runs past both ends of the usual directions: odd numbers must still give a picture of the
    // right size.
    for (int direction = -3; direction <= 9; ++direction) {
        EmbossImage(step, embossed, 5, direction, false);
        EXPECT_EQ(embossed.size(), step.size()) << direction;
    }
    EmbossImage(step, embossed, 3, 3, false);  // horizontal line kernel: f on the left, e on the right
    // Column 5 is the last black one; it takes the 100 from its neighbour on the right.
    EXPECT_EQ(embossed.at<cv::Vec3b>(6, 5)[0], 100);
    EmbossImage(step, embossed, 0, 3, false);
    // Size 0 hands back the source: a largest difference of 0 means that no byte changed.
    EXPECT_EQ(cv::norm(embossed, step, cv::NORM_INF), 0);
}

TEST(Filters, ConcealTintAndBlurredBlend) {
    cv::Mat image = Flat(30, 30, cv::Scalar(40, 80, 120));
    image(cv::Rect(12, 12, 6, 6)).setTo(cv::Scalar(255, 255, 255));
    // Covers 11 to 18, one pixel more on each side than the white square at 12 to 17.
    cv::Mat hole = SquareMask(30, 11, 19);
    cv::Mat concealed;
    ConcealWithInpainting(image, hole, concealed, 1, true);
    EXPECT_EQ(concealed.size(), image.size());
    ConcealWithInpainting(image, hole, concealed, 0, false);
    EXPECT_EQ(concealed.type(), CV_8UC3);

    cv::Mat frame = Flat(10, 10, cv::Scalar(100, 100, 100));
    cv::Mat maskImage = Flat(10, 10, cv::Scalar::all(0));
    maskImage(cv::Rect(0, 0, 5, 10)).setTo(cv::Scalar::all(255));
    TintThroughMask(frame, maskImage, cv::Scalar(200, 0, 0));
    // The result is three fifths tint and two fifths frame: 0.6 * 200 + 0.4 * 100 = 160, and 0.4 *
    // 100 = 40 where the tint is 0.
    EXPECT_EQ(frame.at<cv::Vec3b>(5, 2), cv::Vec3b(160, 40, 40));
    EXPECT_EQ(frame.at<cv::Vec3b>(5, 8), cv::Vec3b(100, 100, 100));

    cv::Mat target = Flat(10, 10, cv::Scalar::all(0));
    const cv::Mat effect = Flat(10, 10, cv::Scalar::all(200));
    cv::Mat full(10, 10, CV_8UC1, cv::Scalar(255));
    // Blurring an all-white mask leaves it white, so the effect replaces the target completely.
    BlendThroughBlurredMask(effect, target, full, 2);
    EXPECT_EQ(target.at<cv::Vec3b>(5, 5), cv::Vec3b(200, 200, 200));
}

TEST(Filters, ConfettiDrawsDiscsAndSpacingZeroDrawsNothing) {
    std::srand(7);
    cv::Mat image = Flat(80, 80, cv::Scalar::all(0));
    DrawConfetti(image, 0x00FF00, 4, 10, 20, 20, 12);
    EXPECT_GT(cv::countNonZero(image.reshape(1)), 0);
    cv::Mat untouched = Flat(40, 40, cv::Scalar::all(0));
    DrawConfetti(untouched, 0xFFFFFF, 0, 0, 0, 0, 0);
    EXPECT_EQ(cv::countNonZero(untouched.reshape(1)), 0);
    cv::Mat grey = Flat(60, 60, cv::Scalar::all(0));
    DrawConfetti(grey, 0x808080, 0, 50, 50, 0, 10);  // a grey base keeps its hue and saturation
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const cv::Vec3b p = grey.at<cv::Vec3b>(y, x);
            // Equal channels everywhere mean that a disc may be lighter or darker than the base
            // but never coloured.
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]);
        }
}

TEST(Measures, BorderMeanDiffsAndRatios) {
    cv::Mat grey(4, 4, CV_8UC1, cv::Scalar(0));
    // Corners count twice, once in their row and once in their column. The 8 is half the divisor
    // and rounds to the nearest: 1538 / 16 gives 96.
    grey.row(0).setTo(255);
    // first row 4 x 255 + first column (255 at the top) + last column (255 at the top), over 16
    EXPECT_EQ(BorderMean(grey), (4 * 255 + 255 + 255 + 8) / 16);
    std::vector<unsigned char> a(64 * 4, 10), b(64 * 4, 14);
    // Every pair differs by 4, so the mean is 4 whichever positions are sampled.
    EXPECT_FLOAT_EQ(SampledMeanAbsDiff(a.data(), b.data(), 64, 4), 4.0f);
    std::vector<unsigned char> flat1(100 * 50, 7), flat2(100 * 50, 9);
    // Neither picture has a gradient; the answer is then 1 and not a division of 0 by 0.
    EXPECT_FLOAT_EQ(GradientRatio(flat1.data(), flat2.data(), 100, 50), 1.0f);
    std::vector<unsigned char> stripes(100 * 50), soft(100 * 50);
    for (int i = 0; i < 100 * 50; ++i) {
        stripes[i] = (i % 2) ? 200 : 0;
        soft[i] = (i % 2) ? 100 : 0;
    }
    // The steps between neighbours are 200 against 100, hence a ratio of 2.
    EXPECT_NEAR(GradientRatio(stripes.data(), soft.data(), 100, 50), 2.0f, 0.01f);
    for (int i = 0; i < 200; ++i) {
        // Both ends belong to the range.
        const int r = RandomInRange(3, 9);
        EXPECT_GE(r, 3);
        EXPECT_LE(r, 9);
    }
    // Widths of three box blurs that together come near a Gaussian. For sigma 4 the ideal width is
    // sqrt(12 * 16 / 3 + 1), about 8.06, so the odd widths around it, 7 and 9, are mixed. For
    // sigma 20 it is about 40.01, which gives 39 and 41. The caller frees each array.
    int* boxes = GaussianBoxSizes(4.0f);
    EXPECT_EQ(boxes[0], 7);
    EXPECT_EQ(boxes[1], 7);
    EXPECT_EQ(boxes[2], 9);
    std::free(boxes);
    boxes = GaussianBoxSizes(20.0f);
    EXPECT_EQ(boxes[0], 39);
    EXPECT_EQ(boxes[2], 41);
    std::free(boxes);
    // Image rows grow downwards, so the second point lies straight below the first, and that
    // direction counts as 180 degrees.
    EXPECT_EQ(AngleBetweenPoints(cv::Point(0, 0), cv::Point(0, 5)), 180);
}
