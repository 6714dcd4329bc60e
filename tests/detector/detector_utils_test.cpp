/*
 * Checks the detector's free helper functions on small synthetic data, with no model loaded. The
 * mask tests share one prototype volume, positive on its left half and negative on its right, and
 * one set of parameters with a 640 by 640 source and no borders. A box in source pixels therefore
 * maps to the 160-cell prototypes by a factor of 4, and the sign of the first coefficient decides
 * which half of the picture is set.
 */
#include "detector/detector_utils.h"

#include <gtest/gtest.h>

namespace {

TEST(DetectorUtils, CheckStride) {
    // 640 is 20 x 32 and passes in silence; 650 leaves a remainder of 10, so the call returns
    // false and prints its reason.
    const int strides[3] = {8, 16, 32};
    testing::internal::CaptureStdout();
    EXPECT_TRUE(CheckStride(640, 640, strides, 3));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(CheckStride(650, 640, strides, 3));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error:_netHeight and _netWidth must be multiple of max stride 32!\n");
}

TEST(DetectorUtils, SigmoidIsTheLogistic) {
    EXPECT_FLOAT_EQ(Sigmoid(0.0f), 0.5f);
    EXPECT_NEAR(Sigmoid(2.0f), 0.8807971f, 1e-6);
}

// Prototypes [1, 2, 160, 160]: channel 0 is +5 on the left half and -5 on the right half.
cv::Mat HalfPrototypes() {
    const int sizes[4] = {1, 2, 160, 160};
    // Channel 1 stays at zero, so the second coefficient of an instance never changes its mask.
    cv::Mat p(4, sizes, CV_32F, cv::Scalar(0));
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x) p.at<float>(cv::Vec4i(0, 0, y, x)) = x < 80 ? 5.0f : -5.0f;
    return p;
}

InstanceMaskParams Params() {
    InstanceMaskParams params;
    params.segChannels = 2;
    params.sourceSize = cv::Size(640, 640);
    params.letterbox = LetterboxParams(1, 1, 0, 0);
    return params;
}

TEST(DetectorUtils, InstanceMasksFollowThePrototypes) {
    const cv::Mat prototypes = HalfPrototypes();
    const cv::Mat coefficients = (cv::Mat_<float>(2, 2) << 1, 0, -1, 0);
    std::vector<InstanceDetection> instances(2);
    // The prototypes change sign at cell 80, which is source column 320 and so column 20 of this
    // box. The pixels read at columns 5 and 35 lie well away from that edge, where interpolation
    // could blur the result.
    instances[0].box = cv::Rect(300, 0, 40, 10);
    instances[1].box = cv::Rect(300, 0, 40, 10);
    BuildInstanceMasks(coefficients, prototypes, instances, Params());
    ASSERT_EQ(instances[0].boxMask.size(), cv::Size(40, 10));
    EXPECT_EQ(instances[0].boxMask.at<uint8_t>(5, 5), 255);
    EXPECT_EQ(instances[0].boxMask.at<uint8_t>(5, 35), 0);
    EXPECT_EQ(instances[1].boxMask.at<uint8_t>(5, 5), 0);  // the opposite coefficient
    EXPECT_EQ(instances[1].boxMask.at<uint8_t>(5, 35), 255);

    InstanceDetection one;
    one.box = cv::Rect(300, 0, 40, 10);
    BuildInstanceMask(coefficients.row(0), prototypes, one, Params());
    ASSERT_EQ(one.boxMask.size(), cv::Size(40, 10));
    EXPECT_EQ(one.boxMask.at<uint8_t>(5, 5), 255);
    EXPECT_EQ(one.boxMask.at<uint8_t>(5, 35), 0);
}

TEST(DetectorUtils, InstanceMaskWindowStaysOnThePrototypesAtTheRightEdge) {
    const cv::Mat prototypes = HalfPrototypes();
    const cv::Mat coefficients = (cv::Mat_<float>(1, 2) << -1, 0);  // the right half is set
    // The first box runs 20 pixels past the right edge; the second starts at cell 640 / 4 = 160,
    // one past the last. An empty mask is accepted for either.
    for (const cv::Rect& box : {cv::Rect(630, 100, 30, 20), cv::Rect(640, 100, 10, 20)}) {
        SCOPED_TRACE(box.x);
        InstanceDetection instance;
        instance.box = box;
        ASSERT_NO_THROW(BuildInstanceMask(coefficients, prototypes, instance, Params()));
        if (!instance.boxMask.empty()) {
            EXPECT_LE(instance.boxMask.cols, box.width);
            // What is left of the box lies wholly in the set half, so a single zero pixel means
            // the window was read from the wrong cells.
            EXPECT_EQ(cv::countNonZero(instance.boxMask), static_cast<int>(instance.boxMask.total()));
        }
    }
}

TEST(DetectorUtils, Drawings) {
    cv::Mat image(100, 100, CV_8UC3, cv::Scalar::all(0));
    FaceDetection face;
    face.box = cv::Rect(10, 10, 50, 50);
    face.landmarks = {{30, 30}};
    DrawFaceDetections(image, {face});
    EXPECT_EQ(image.at<cv::Vec3b>(10, 30), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(image.at<cv::Vec3b>(30, 30), cv::Vec3b(0, 255, 0));

    cv::Mat canvas(100, 100, CV_8UC3, cv::Scalar::all(0));
    InstanceDetection plain;  // no mask: only the box and the label
    plain.box = cv::Rect(20, 40, 30, 30);
    plain.confidence = 0.5f;
    DrawDetections(canvas, {plain}, {"face"}, {cv::Scalar(0, 200, 0)});
    EXPECT_EQ(canvas.at<cv::Vec3b>(40, 35), cv::Vec3b(0, 100, 0));  // half the box colour
    EXPECT_EQ(canvas.at<cv::Vec3b>(55, 35), cv::Vec3b(0, 0, 0));    // inside the box untouched
}

}  // namespace
