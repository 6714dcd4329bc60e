/*
 * Builds face maps and frames in memory and looks at the masks and effects made from them. In a
 * face map 255 means no face and a smaller value is a face's index. BuildEffectMasks turns this
 * round into a mask with 255 on the faces, widened by the padding, and a three-channel inverse;
 * RenderEffect changes a frame in place by such a mask.
 */
#include "app/player_effects.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

// m(face) is a view of m's own pixels, so setTo writes into m. The rectangle must lie inside size,
// or OpenCV throws.
cv::Mat FaceMask(cv::Size size, cv::Rect face, int index) {
    cv::Mat m(size, CV_8UC1, cv::Scalar(255));
    m(face).setTo(index);
    return m;
}

TEST(BuildEffectMasks, FacesBecome255AndPaddingDilates) {
    const cv::Mat faces = FaceMask({100, 80}, {40, 30, 10, 10}, 0);
    cv::Mat effect, inverted;
    BuildEffectMasks(faces, 0, effect, inverted);
    EXPECT_EQ(cv::countNonZero(effect), 100);
    EXPECT_EQ(effect.at<unsigned char>(35, 45), 255);
    EXPECT_EQ(inverted.at<cv::Vec3b>(35, 45), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(inverted.at<cv::Vec3b>(0, 0), cv::Vec3b(255, 255, 255));
    // Padding p is p dilations with a 5 x 5 ellipse.
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5));
    for (int p : {1, 3, 20}) {
        BuildEffectMasks(faces, p, effect, inverted);
        cv::Mat expected;
        // The comparison gives 255 where there is no face, and ~ swaps that, since dilation
        // spreads the larger value.
        cv::dilate(~(faces > 254), expected, element, cv::Point(-1, -1), p);
        EXPECT_EQ(cv::countNonZero(effect != expected), 0) << p;
    }
    // Any face index (every value below 255) is a face.
    BuildEffectMasks(FaceMask({50, 50}, {10, 10, 5, 5}, 254), 0, effect, inverted);
    EXPECT_EQ(cv::countNonZero(effect), 25);
}

TEST(RenderEffect, NoMaskLeavesTheFrameAndEveryEffectWorksOnTinyFrames) {
    cv::Mat frame(24, 20, CV_8UC3);
    cv::randu(frame, 0, 255);
    const cv::Mat source = frame.clone();
    const cv::Mat none = cv::Mat::zeros(frame.size(), CV_8UC1);
    for (int effect = 0; effect < 4; ++effect)
        for (int s : {1, 10}) {
            cv::Mat f = source.clone();
            ASSERT_NO_THROW(RenderEffect(f, none, effect, s, 20)) << effect << " " << s;
            const cv::Mat diff = f != source;
            // countNonZero takes a single channel, so reshape lays the three side by side.
            EXPECT_EQ(cv::countNonZero(diff.reshape(1)), 0);
        }
    const cv::Mat all(frame.size(), CV_8UC1, cv::Scalar(255));
    cv::Mat f = source.clone();
    RenderEffect(f, all, EFFECT_PIXELATE, 10, 0);  // one block: the whole frame is one colour
    EXPECT_EQ(f.at<cv::Vec3b>(0, 0), f.at<cv::Vec3b>(23, 19));
    f = source.clone();
    RenderEffect(f, all, EFFECT_CHECK, 9, 0);  // opacity -15: beyond the plain mix, clamped
    EXPECT_EQ(f.at<cv::Vec3b>(5, 5)[1], 255);
    EXPECT_EQ(f.at<cv::Vec3b>(5, 5)[0], 0);
}

TEST(RenderEffect, PixelateMakesBlocksOfThreeTimesTheStrength) {
    cv::Mat frame(1080, 1920, CV_8UC3);
    cv::randu(frame, 0, 255);
    const cv::Mat all(frame.size(), CV_8UC1, cv::Scalar(255));
    RenderEffect(frame, all, EFFECT_PIXELATE, 10, 0);  // 64 x 36 blocks of 30 pixels
    // Columns 0 to 29 share the first block and column 30 starts the next.
    EXPECT_EQ(frame.at<cv::Vec3b>(0, 0), frame.at<cv::Vec3b>(29, 29));
    EXPECT_NE(frame.at<cv::Vec3b>(0, 0), frame.at<cv::Vec3b>(0, 30));
}

}  // namespace
