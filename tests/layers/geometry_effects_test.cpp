// Warps, reframing, halftones and mosaics, on small synthetic images.
#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "core/vertex_list.h"
#include "layers/geometry_effects.h"
#include "test_support.h"

namespace {

// Gives each pixel its own colour, so a shifted or wrongly wrapped result cannot pass by chance. x
// * 3 leaves the uchar range from column 86 on (258 becomes 2), but at the sizes used here channel
// 1 still fixes y, and channel 2 then fixes x.
cv::Mat Ramp(int cols, int rows) {
    cv::Mat image(rows, cols, CV_8UC3);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) image.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x * 3), uchar(y * 3), uchar(x + y));
    return image;
}

// NORM_INF is the largest absolute difference over all pixels and channels. cv::norm throws when
// sizes or types differ, so a result of 0 also proves the same shape.
double MaxDiff(const cv::Mat& a, const cv::Mat& b) { return cv::norm(a, b, cv::NORM_INF); }

}  // namespace

TEST(Warps, IdentitiesAndCentres) {
    const cv::Mat source = Ramp(40, 30);
    cv::Mat out;
    SwirlWarp(source, out, 0.0f);
    // The outermost ring of pixels is left out and one level of difference is allowed, so a zero
    // swirl has to be a near identity, not an exact copy.
    EXPECT_LE(MaxDiff(out(cv::Rect(1, 1, 38, 28)), source(cv::Rect(1, 1, 38, 28))), 1);
    LensWarp(source, out, 1.0f, 0.0f, 0.0f, 0);
    // at() takes the row first: row 15, column 20 is the centre of the 40x30 image.
    EXPECT_EQ(out.at<cv::Vec3b>(15, 20), source.at<cv::Vec3b>(15, 20));
    LensWarp(source, out, 1.0f, 0.0f, 0.0f, 7);  // an unknown mode leaves the image as it is
    EXPECT_EQ(MaxDiff(out, source), 0);
    WaveWarp(source, out, 0.0f, 5.0f);
    EXPECT_EQ(MaxDiff(out, source), 0);
    WaveWarp(source, out, 4.0f, 5.0f);
    EXPECT_EQ(out.at<cv::Vec3b>(10, 0), source.at<cv::Vec3b>(10, 0));  // sin(0) = 0: column 0 stays
    LensWarp(source, out, 2.0f, 3.0f, -2.0f, 1);
    EXPECT_EQ(out.size(), source.size());
}

TEST(Reframing, RotateTranslateScaleAndCrop) {
    const cv::Mat source = Ramp(40, 20);
    cv::Mat out;
    RotateToFit(source, out, 90.0f);
    EXPECT_NEAR(out.cols, 20, 1);
    EXPECT_NEAR(out.rows, 40, 1);
    cv::Mat moved = source.clone();
    TranslateImage(moved, 5.0f, 0.0f);
    // The shift is to the right, so columns 0 to 4 have no source and turn black, while column 15
    // now shows what was in column 10.
    EXPECT_EQ(moved.at<cv::Vec3b>(10, 2), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(moved.at<cv::Vec3b>(10, 15), source.at<cv::Vec3b>(10, 10));
    cv::Mat same = source.clone();
    ScaleAndFit(same, 40, 20, 1.0f);
    EXPECT_EQ(MaxDiff(same, source), 0);
    cv::Mat narrow = source(cv::Rect(0, 0, 30, 20)).clone();
    // The 30 columns are centred in 40, which leaves 5 on each side. Column 0 then maps to source
    // column 0 - 5 + 30 = 25.
    ScaleAndFit(narrow, 40, 20, 1.0f);
    ASSERT_EQ(narrow.size(), cv::Size(40, 20));
    // Padding wraps around: the left margin repeats the last columns, not black.
    EXPECT_EQ(narrow.at<cv::Vec3b>(5, 0), source.at<cv::Vec3b>(5, 25));
    cv::Mat big = source.clone();
    ScaleAndFit(big, 40, 20, 2.0f);
    EXPECT_EQ(big.size(), cv::Size(40, 20));
    cv::Mat square;
    const cv::Mat wide = Ramp(100, 60);
    ASSERT_TRUE(CropCenterSquare(wide, square));
    // The side is the shorter dimension, 60, and the left edge is (100 - 60) / 2 = 20.
    EXPECT_EQ(MaxDiff(square, wide(cv::Rect(20, 0, 60, 60))), 0);
    EXPECT_FALSE(CropCenterSquare(cv::Mat(), square));
    cv::Mat crop = wide.clone();
    cv::Rect rect(-10, -10, 50, 50);
    CropInPlace(crop, &rect);
    // The rectangle is written back. A negative origin is moved to 0 with the size kept, so the
    // result is 50x50 and not the 40x40 overlap.
    EXPECT_EQ(rect, cv::Rect(0, 0, 50, 50));
    EXPECT_EQ(crop.size(), cv::Size(50, 50));
    cv::Mat corner = wide.clone();
    cv::Rect late(80, 40, 50, 50);
    CropInPlace(corner, &late);
    // At the far edges the size is cut instead: 100 - 80 = 20 columns and 60 - 40 = 20 rows
    // remain.
    EXPECT_EQ(late, cv::Rect(80, 40, 20, 20));
    cv::Mat untouched = wide.clone();
    cv::Rect outside(200, 0, 10, 10);
    CropInPlace(untouched, &outside);
    EXPECT_EQ(untouched.size(), wide.size());
}

TEST(Reframing, PadIntoAndPointRotation) {
    const cv::Mat source(2, 3, CV_8UC1, cv::Scalar(9));
    cv::Mat padded;
    // The margins are top, bottom, left, right: the width is 3 + 3 + 4 = 10 and the height 1 + 2 +
    // 2 = 5. The six source pixels land in rows 1 to 2, columns 3 to 5.
    PadInto(source, padded, 1, 2, 3, 4);
    ASSERT_EQ(padded.size(), cv::Size(10, 5));
    EXPECT_EQ(cv::countNonZero(padded), 6);
    EXPECT_EQ(padded.at<uchar>(1, 3), 9);
    EXPECT_EQ(padded.at<uchar>(2, 5), 9);
    EXPECT_EQ(padded.at<uchar>(0, 3), 0);
    // The offset from the centre is (1, 0). A quarter turn makes it (0, 1), so the point ends at
    // (1, 2); with y pointing down this looks clockwise.
    const cv::Point2f p = RotatePoint(cv::Point2f(2, 1), static_cast<float>(CV_PI / 2), cv::Point2f(1, 1));
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
}

TEST(Reframing, RotatedBoxCornersLogToTheUserFolder) {
    vptest::TempDir home;
    // This has to be in place before the first RotatedBoxCorners call, because the log is looked
    // for below this folder.
    vptest::ScopedEnv config("XDG_CONFIG_HOME", home.path().c_str());
    VertexBox box;
    box.minX = 0;
    box.minY = 0;
    box.maxY = 10;
    box.maxX = 20;
    float corners[8];
    RotatedBoxCorners(box, corners, 0.0f);
    const float expected[8] = {0, 0, 20, 0, 20, 10, 0, 10};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(corners[i], expected[i]) << i;
    // Half a turn about the box centre (10, 5) swaps opposite corners, so the first pair goes from
    // (0, 0) to (20, 10).
    RotatedBoxCorners(box, corners, static_cast<float>(CV_PI));
    EXPECT_FLOAT_EQ(corners[0], 20);
    EXPECT_FLOAT_EQ(corners[1], 10);
    std::ifstream log(home.file("veilpix/log.txt"));
    std::string first;
    std::getline(log, first);
    EXPECT_EQ(first, "0.0");
}

TEST(Halftones, UnrotatedLatticeAtMultiplesOfThePitch) {
    const cv::Mat black(30, 30, CV_8UC3, cv::Scalar::all(0));
    cv::Mat out;
    HalftoneTwoColors(black, out, 0, 10, 1, 0x0000FF, 0xFFFFFF);
    // Dots of radius 1 at (0,0), (10,0), ... in the dot colour (bits 0-7 -> channel 2).
    EXPECT_EQ(out.at<cv::Vec3b>(10, 10), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(out.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(out.at<cv::Vec3b>(5, 5), cv::Vec3b(255, 255, 255));
    cv::Mat ninety;
    HalftoneTwoColors(black, ninety, 90, 10, 1, 0x0000FF, 0xFFFFFF);
    // A quarter turn maps a square lattice onto itself, so the two images must match exactly.
    EXPECT_EQ(MaxDiff(ninety, out), 0);
    cv::Mat rotated;
    HalftoneTwoColors(black, rotated, 30, 10, 2, 0, 0xFFFFFF);
    // countNonZero accepts a single channel only, hence reshape(1), which counts channel samples
    // rather than pixels.
    EXPECT_GT(cv::countNonZero(rotated.reshape(1) == 0), 0);
    HalftoneTwoColors(black, rotated, -30, 10, 2, 0, 0xFFFFFF);  // a negative angle does not run away
    cv::Mat dots;
    const cv::Mat mid(30, 30, CV_8UC3, cv::Scalar(50, 100, 150));
    for (int mode : {0, 1, 2}) {
        HalftoneDots(mid, dots, 0, 10, 4, mode);
        // (5, 5) is about 7.1 pixels from the nearest lattice points, out of reach of a radius of
        // 4, so it stays white in each mode.
        EXPECT_EQ(dots.at<cv::Vec3b>(5, 5), cv::Vec3b(255, 255, 255)) << mode;
        EXPECT_NE(dots.at<cv::Vec3b>(10, 10), cv::Vec3b(255, 255, 255)) << mode;
    }
    HalftoneDots(mid, dots, 0, 10, 4, 2);
    EXPECT_EQ(dots.at<cv::Vec3b>(10, 10), cv::Vec3b(50, 100, 150));
    HalftoneDots(mid, dots, 45, 7, 3, 0);
    EXPECT_EQ(dots.size(), mid.size());
}

TEST(Halftones, FourInks) {
    cv::Mat out;
    ColorHalftone(cv::Mat(40, 40, CV_8UC3, cv::Scalar::all(255)), out, 8, 4);
    // White needs no ink: at most the single pixels of the zero-radius dots on the lattices.
    EXPECT_LT(cv::countNonZero(out.reshape(1) != 255), 40 * 40 * 3 / 10);
    EXPECT_EQ(out.at<cv::Vec3b>(4, 4), cv::Vec3b(255, 255, 255));
    ColorHalftone(cv::Mat(40, 40, CV_8UC3, cv::Scalar::all(0)), out, 8, 4);
    EXPECT_EQ(out.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 0));
    EXPECT_GT(cv::countNonZero(out.reshape(1) == 0), 40 * 40);
}

TEST(Patchworks, FlatImageIsCoveredByBorderTriangles) {
    const cv::Mat flat(40, 50, CV_8UC3, cv::Scalar(30, 60, 90));
    cv::Mat out;
    TrianglePatchwork(flat, out, 10, 0);
    EXPECT_EQ(MaxDiff(out, flat), 0);
    TrianglePatchwork(flat, out, 10, 1);
    // 16 is in no channel of the flat colour (30, 60, 90), so samples with that value must have
    // been drawn by the patchwork itself.
    EXPECT_GT(cv::countNonZero(out.reshape(1) == 16), 0);
    cv::Mat edges = flat.clone();
    cv::circle(edges, cv::Point(25, 20), 10, cv::Scalar(250, 250, 250), -1);
    TrianglePatchwork(edges, out, 4, 0);
    EXPECT_EQ(out.size(), edges.size());
    PolygonPatchwork(edges, out, 4, 1);
    EXPECT_EQ(out.size(), edges.size());
    PolygonPatchwork(flat, out, 10, 0);
    EXPECT_EQ(MaxDiff(out, flat), 0);
}
