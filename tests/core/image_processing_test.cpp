/*
 * Checks the pixel helpers byte by byte, either on tiny inputs worked by hand or by reaching the
 * same picture along a second route, such as a transposed blur or a blur of the whole frame. Much
 * of what is checked is who may write where: CopyRoi rewrites the caller's rectangle,
 * BlendThroughMask writes its result over the frame but leaves the mask alone, and IsSceneChange
 * shrinks a matrix it is given. Tests that need an input afterwards therefore clone it first.
 */
#include "core/image_processing.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <vector>

namespace {

TEST(BufferToMat, CopiesPackedRowsIntoThreeAndOneChannelMatrices) {
    const unsigned char rgb[2 * 3 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    cv::Mat m(2, 3, CV_8UC3);
    BufferToMat(rgb, m);
    EXPECT_EQ(m.at<cv::Vec3b>(1, 2), cv::Vec3b(16, 17, 18));
    EXPECT_EQ(m.at<cv::Vec3b>(0, 1), cv::Vec3b(4, 5, 6));
    // The same bytes read as one channel: 3 rows of 2 use only the first six, so the last pixel is
    // 6.
    cv::Mat g(3, 2, CV_8UC1);
    BufferToMat(rgb, g);
    EXPECT_EQ(g.at<unsigned char>(2, 1), 6);
    unsigned char back[18] = {};
    MatToBuffer(m, back);
    EXPECT_EQ(0, std::memcmp(back, rgb, sizeof rgb));
}

// The checks cover the error code, the asserted expression as text and the function name, so
// rewording the condition or renaming BufferToMat fails here even if the behaviour stays the same.
TEST(BufferToMat, FourChannelMatrixRaisesTheAssertionAndCopiesNothing) {
    const unsigned char buffer[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    cv::Mat m = cv::Mat::zeros(2, 2, CV_8UC4);
    try {
        BufferToMat(buffer, m);
        FAIL() << "no exception";
    } catch (const cv::Exception& e) {
        EXPECT_EQ(e.code, -215);
        EXPECT_EQ(e.err, "mat.type() == CV_8UC1 || mat.type() == CV_8UC3");
        EXPECT_EQ(e.func, "BufferToMat");
    }
    // countNonZero takes a single channel, so the four channels are laid out as one before
    // counting.
    EXPECT_EQ(cv::countNonZero(m.reshape(1)), 0);
}

// One rectangle before and after clamping; copies tells whether the destination is replaced or
// must keep its old content.
struct RoiCase {
    cv::Rect in;
    cv::Rect clamped;
    bool copies;
};

// Clamping is not an intersection. A negative origin moves to 0 and the size stays, so -10 with
// width 50 gives 0 with width 50, not 40. At the far side the size is cut to what remains: 100 -
// 80 = 20, and 100 - 120 = -20, which is handed back negative. Callers must therefore check the
// size before using the rectangle.
TEST(CopyRoi, ClampsTheRectangleAndCopiesTheRegion) {
    cv::Mat src(100, 100, CV_8UC1);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) src.at<unsigned char>(y, x) = static_cast<unsigned char>(x + y);
    const RoiCase cases[] = {
        {{-10, -10, 50, 50}, {0, 0, 50, 50}, true},
        {{80, 80, 50, 50}, {80, 80, 20, 20}, true},
        {{100, 10, 5, 5}, {100, 10, 0, 5}, false},   // starts at the right edge: nothing, no throw
        {{120, 120, 5, 5}, {120, 120, -20, -20}, false},
        {{10, 10, 0, 5}, {10, 10, 0, 5}, false},
    };
    for (const RoiCase& c : cases) {
        cv::Rect r = c.in;
        // A single pixel of 77 serves as a marker: if nothing is copied, both its size and its
        // value must survive.
        cv::Mat dst(1, 1, CV_8UC1, cv::Scalar(77));
        ASSERT_NO_THROW(CopyRoi(src, &dst, &r));
        EXPECT_EQ(r, c.clamped) << c.in;
        if (c.copies) {
            ASSERT_EQ(dst.size(), c.clamped.size());
            EXPECT_EQ(dst.at<unsigned char>(0, 0), src.at<unsigned char>(c.clamped.y, c.clamped.x));
        } else {
            EXPECT_EQ(dst.total(), 1u);
            EXPECT_EQ(dst.at<unsigned char>(0, 0), 77);
        }
    }
    cv::Mat floats(10, 10, CV_32FC1, cv::Scalar(1));
    cv::Mat dst;
    cv::Rect r(0, 0, 5, 5);
    // A float source is skipped without an exception, so the only sign of it is the empty
    // destination.
    CopyRoi(floats, &dst, &r);
    EXPECT_TRUE(dst.empty());
}

TEST(FeatherMask, RadiusOneSpreadsAPixelOnlyToItsNeighbours) {
    cv::Mat m = cv::Mat::zeros(9, 9, CV_8UC1);
    m.at<unsigned char>(4, 4) = 255;
    cv::Mat out(9, 9, CV_8UC1);
    FeatherMask(m, out, 1);
    // Boxes of radii 0, 0, 1: one 3 x 3 box of 255 / 9 per pass direction -> 255/3 then /3.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const bool near = std::abs(x - 4) <= 1 && std::abs(y - 4) <= 1;
            if (near) EXPECT_GT(out.at<unsigned char>(y, x), 0) << x << "," << y;
            else EXPECT_EQ(out.at<unsigned char>(y, x), 0) << x << "," << y;
        }
    EXPECT_EQ(out.at<unsigned char>(4, 4), 28);  // round(round(255/3)/3) = round(85/3) = 28
    EXPECT_EQ(m.at<unsigned char>(4, 4), 255);   // the source is unchanged
    EXPECT_EQ(cv::countNonZero(m), 1);
}

TEST(FeatherMask, FullMaskStaysFullAndInPlaceEqualsSeparate) {
    cv::Mat full(40, 50, CV_8UC1, cv::Scalar(255));
    cv::Mat out(40, 50, CV_8UC1);
    FeatherMask(full, out, 20);
    // Past the border the edge value is repeated, so each average is taken over 255s alone and the
    // rim does not darken.
    EXPECT_EQ(cv::countNonZero(out != 255), 0);

    cv::Mat m = cv::Mat::zeros(60, 80, CV_8UC1);
    cv::ellipse(m, cv::Point(40, 30), cv::Size(20, 12), 15, 0, 360, cv::Scalar(255), cv::FILLED);
    const cv::Mat before = m.clone();
    cv::Mat separate(m.size(), CV_8UC1);
    FeatherMask(m, separate, 4);
    EXPECT_EQ(cv::countNonZero(m != before), 0);
    cv::Mat inPlace = m.clone();
    // Source and destination are the same matrix here. The result must still match the separate
    // one, so no pass may read a pixel that it has already overwritten.
    FeatherMask(inPlace, inPlace, 4);
    EXPECT_EQ(cv::countNonZero(inPlace != separate), 0);
    // Without this check a FeatherMask that merely copied its input would pass the comparisons
    // above.
    EXPECT_GT(cv::countNonZero(separate != before), 0);
}

TEST(FeatherMask, TinyImagesAreSafeAtTheLargestRadius) {
    // Radius 20 is wider than the whole image in the first two sizes and wider than just one side
    // in the last two, so the window can hang over both ends at once.
    for (cv::Size size : {cv::Size(1, 1), cv::Size(3, 2), cv::Size(10, 40), cv::Size(40, 10)}) {
        cv::Mat m = cv::Mat::zeros(size, CV_8UC1);
        m.at<unsigned char>(0, 0) = 255;
        cv::Mat out(size, CV_8UC1);
        ASSERT_NO_THROW(FeatherMask(m, out, 20)) << size;
        cv::Mat inPlace = m.clone();
        ASSERT_NO_THROW(FeatherMask(inPlace, inPlace, 20));
        EXPECT_EQ(cv::countNonZero(inPlace != out), 0);
    }
}

TEST(BoxBlurHorizontal, RunningSumRepeatsTheEdgeValues) {
    const unsigned char in[5] = {0, 0, 90, 0, 0};
    unsigned char out[5] = {};
    BoxBlurHorizontal(in, out, 5, 1, 1);
    // The window is 2 * 1 + 1 = 3 wide, so 90 spreads as 90 / 3 = 30 over three pixels.
    const unsigned char expected[5] = {0, 30, 30, 30, 0};
    EXPECT_EQ(0, std::memcmp(out, expected, 5));
    const unsigned char edge[4] = {60, 0, 0, 0};
    BoxBlurHorizontal(edge, out, 4, 1, 1);
    EXPECT_EQ(out[0], 40);  // (60 + 60 + 0) / 3
    EXPECT_EQ(out[1], 20);
}

// The horizontal pass acts as the reference for the vertical one: transpose, blur the rows,
// transpose back. Radius 0 covers the plain copy, and 40 is larger than at least one side of each
// size. The functions receive bare pointers with a width and a height but no row stride, so the
// matrices must be continuous, as freshly created ones are.
TEST(BoxBlurVertical, EqualsTheHorizontalPassOfTheTransposedImage) {
    for (cv::Size size : {cv::Size(37, 23), cv::Size(5, 64), cv::Size(64, 3)})
        for (int r : {0, 1, 4, 11, 40}) {
            cv::Mat in(size, CV_8UC1);
            cv::randu(in, 0, 255);
            cv::Mat out(size, CV_8UC1), t = in.t(), tout(t.size(), CV_8UC1);
            BoxBlurVertical(in.data, out.data, size.width, size.height, r);
            BoxBlurHorizontal(t.data, tout.data, t.cols, t.rows, r);
            const cv::Mat back = tout.t();
            EXPECT_EQ(cv::countNonZero(out != back), 0) << size << " r " << r;
        }
}

cv::Mat Filled(cv::Size s, cv::Vec3b v) { return cv::Mat(s, CV_8UC3, cv::Scalar(v[0], v[1], v[2])); }

TEST(BlendThroughMask, HardMaskGivesEffectInsideAndFrameOutside) {
    const cv::Size s(8, 6);
    cv::Mat effect = Filled(s, {0, 255, 0});
    cv::Mat frame = Filled(s, {100, 50, 200});
    cv::Mat mask = cv::Mat::zeros(s, CV_8UC1);
    mask(cv::Rect(2, 2, 3, 2)).setTo(255);
    const cv::Mat maskBefore = mask.clone();
    BlendThroughMask(effect, mask, frame, 0, 0);
    EXPECT_EQ(frame.at<cv::Vec3b>(2, 2), cv::Vec3b(0, 255, 0));
    EXPECT_EQ(frame.at<cv::Vec3b>(3, 4), cv::Vec3b(0, 255, 0));
    EXPECT_EQ(frame.at<cv::Vec3b>(0, 0), cv::Vec3b(100, 50, 200));
    EXPECT_EQ(frame.at<cv::Vec3b>(5, 7), cv::Vec3b(100, 50, 200));

    // The first blend wrote its result into frame, so the second one starts from a fresh copy.
    cv::Mat frame2 = Filled(s, {100, 50, 200});
    BlendThroughMask(effect, mask, frame2, 3, 0);
    EXPECT_EQ(cv::countNonZero(mask != maskBefore), 0);  // the mask is not changed
}

TEST(BlendThroughMask, OpacityKeepsItsShareOfTheFrame) {
    const cv::Size s(4, 4);
    cv::Mat effect = Filled(s, {0, 255, 0});
    cv::Mat mask(s, CV_8UC1, cv::Scalar(255));
    // A higher opacity keeps more of the frame, and 255 keeps all of it. At 225 the first channel
    // is 100 * 225 / 255 = 88.2, stored as 88. A negative value pushes the effect's weight past 1:
    // at -45 the second channel is 255 * 300 / 255 - 50 * 45 / 255 = 291, clamped to 255, and the
    // other two fall below 0 and are clamped there.
    struct Case { int opacity; cv::Vec3b expected; } cases[] = {
        {255, {100, 50, 200}},
        {225, {88, 74, 176}},    // check at strength 1: v = E*(30/255) + F*(225/255)
        {-45, {0, 255, 0}},      // strength 10 overshoots and is clamped
        {-15, {0, 255, 0}},
    };
    for (const Case& c : cases) {
        cv::Mat frame = Filled(s, {100, 50, 200});
        BlendThroughMask(effect, mask, frame, 0, c.opacity);
        EXPECT_EQ(frame.at<cv::Vec3b>(1, 1), c.expected) << c.opacity;
    }
}

// The part's blur equals the whole frame's blur inside the part, to the byte: at the frame's
// edges and corners, in the middle, over the whole frame, for one and three channels, and for
// frames smaller than the kernel (where the library's mirrored border repeats).
TEST(GaussianBlurPart, EqualsTheWholeFramesBlurInsideThePart) {
    struct Case {
        cv::Size frame;
        double sigma;
        cv::Rect part;
    } cases[] = {
        {{640, 360}, 3.0, {0, 0, 80, 60}},        // top left corner
        {{640, 360}, 12.0, {250, 120, 90, 110}},  // inside, reach within the frame
        {{640, 360}, 12.0, {600, 300, 40, 60}},   // bottom right corner
        {{640, 360}, 30.0, {0, 100, 640, 50}},    // a whole-width band
        {{640, 360}, 30.0, {0, 0, 640, 360}},     // the whole frame
        {{640, 360}, 1.5, {311, 7, 1, 1}},        // one pixel
        {{50, 40}, 30.0, {10, 10, 20, 20}},       // a frame smaller than the kernel
    };
    for (int channels : {1, 3}) {
        for (const Case& c : cases) {
            cv::Mat frame(c.frame, CV_MAKETYPE(CV_8U, channels));
            // The upper bound of randu is exclusive, so 256 lets the value 255 occur.
            cv::randu(frame, 0, 256);
            cv::Mat whole, part;
            // The reference fixes what GaussianBlurPart has to reproduce: a kernel size derived
            // from sigma and the mirrored border that does not repeat the edge pixel. Changing
            // either on one side only breaks the equality.
            cv::GaussianBlur(frame, whole, cv::Size(0, 0), c.sigma, c.sigma, cv::BORDER_REFLECT_101);
            GaussianBlurPart(frame, c.part, c.sigma, part);
            // Size and type are asserted first, because comparing matrices that do not match would
            // throw instead of reporting a difference.
            ASSERT_EQ(part.size(), c.part.size());
            ASSERT_EQ(part.type(), frame.type());
            const cv::Mat differ = part != whole(c.part);
            EXPECT_EQ(cv::countNonZero(differ.reshape(1)), 0)
                << "sigma " << c.sigma << " part " << c.part << " channels " << channels;
        }
    }
}

TEST(GaussianBlurPart, RefusesAPartOutsideTheFrameAndOtherDepths) {
    cv::Mat frame(20, 20, CV_8UC3, cv::Scalar::all(9)), out;
    // 15 + 10 = 25 reaches past the 20 pixels. Such a part is refused rather than clamped, unlike
    // in CopyRoi.
    EXPECT_THROW(GaussianBlurPart(frame, cv::Rect(15, 15, 10, 10), 3.0, out), cv::Exception);
    EXPECT_THROW(GaussianBlurPart(frame, cv::Rect(0, 0, 0, 0), 3.0, out), cv::Exception);
    cv::Mat wide(20, 20, CV_16UC1, cv::Scalar(9));
    EXPECT_THROW(GaussianBlurPart(wide, cv::Rect(0, 0, 5, 5), 3.0, out), cv::Exception);
}

TEST(IsSceneChange, SameFrameIsNoCutAndUniformFrameIs) {
    cv::Mat textured(240, 320, CV_8UC1);
    cv::randu(textured, 0, 255);
    cv::GaussianBlur(textured, textured, cv::Size(0, 0), 4);
    // The rectangles are drawn after the blur, so their edges stay sharp.
    cv::rectangle(textured, cv::Rect(100, 80, 60, 40), cv::Scalar(255), cv::FILLED);
    cv::rectangle(textured, cv::Rect(200, 150, 50, 50), cv::Scalar(0), cv::FILLED);
    cv::Mat a = textured.clone(), b = textured.clone();
    EXPECT_FALSE(IsSceneChange(a, b));
    // The call shrank its argument from 320 x 240 to 80 x 60, a quarter on each side, so a caller
    // that still needs the full frame must pass a clone.
    EXPECT_EQ(a.size(), cv::Size(80, 60));
    cv::Mat u1(240, 320, CV_8UC1, cv::Scalar(128)), u2 = u1.clone();
    // Two identical flat frames count as a cut, so the answer is not simply a measure of how far
    // the pixels differ.
    EXPECT_TRUE(IsSceneChange(u1, u2));
}

}  // namespace
