// Carrying a mask to the next frame, mask refinement, value swaps and the overlay blends.
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "core/vertex_list.h"
#include "layers/mask_propagation.h"

namespace {

// The aligner tests hand over bare data pointers, which carry no size, so every frame and mask
// they build must have exactly the W and H given to the MaskAligner constructor.
constexpr int W = 160;
constexpr int H = 120;

// The fixed seed makes each call produce the same noise, so two textures differ only by the shift.
// The crop starts at column 10 - shift of a 180 pixel wide strip: Texture(3) starts at column 7,
// so what Texture(0) shows at x appears at x + 3. The shift must stay within -10 to 10, or the
// crop leaves the strip and OpenCV throws.
cv::Mat Texture(int shift = 0) {
    cv::Mat image(H, W, CV_8UC1);
    cv::RNG rng(12345);
    cv::Mat noise(H, W + 20, CV_8UC1);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 255);
    // Smoothing gives the alignment gradual gradients to follow. It runs on the whole strip before
    // the crop, so overlapping parts of two textures hold identical pixels.
    cv::GaussianBlur(noise, noise, cv::Size(9, 9), 2.5);
    // The copy is needed because the crop keeps the row step of the 180 pixel strip, while the
    // tests pass image.data as tightly packed rows.
    noise(cv::Rect(10 - shift, 0, W, H)).copyTo(image);
    return image;
}

cv::Mat BoxMask(int x, int y, int w, int h) {
    cv::Mat mask = cv::Mat::zeros(H, W, CV_8UC1);
    mask(cv::Rect(x, y, w, h)).setTo(255);
    return mask;
}

// The box maxima are inclusive: BoxOf(60, 40, 40, 30) ends at 99 and 69, which covers the same
// pixels as BoxMask with the same arguments.
VertexBox BoxOf(int x, int y, int w, int h) {
    VertexBox box;
    box.minX = x;
    box.minY = y;
    box.maxX = x + w - 1;
    box.maxY = y + h - 1;
    return box;
}

}  // namespace

TEST(MaskAligner, IdenticalFramesKeepTheMask) {
    const cv::Mat frame = Texture();
    const cv::Mat mask = BoxMask(60, 40, 40, 30);
    const VertexBox box = BoxOf(60, 40, 40, 30);
    MaskAligner aligner(W, H, 50, 1e-4);
    for (int model : {0, 2, 3}) {
        unsigned char* moved = aligner.PropagateMask(frame.data, frame.data, mask.data, &box, model);
        ASSERT_NE(moved, nullptr) << model;
        // This Mat only wraps the returned buffer: it neither copies nor frees it.
        const cv::Mat result(H, W, CV_8UC1, moved);
        // Up to 40 of the 1200 mask pixels may differ, which leaves room for rounding along the
        // edge.
        EXPECT_LE(cv::countNonZero(result != mask), 40) << model;
    }
    int model = -1;
    cv::Mat warp;
    EXPECT_TRUE(aligner.FindBestMotion(frame.data, frame.data, mask.data, &box, &model, warp));
    EXPECT_EQ(model, 3);  // every error is 0: a tie chooses the homography
    // A homography is a 3x3 matrix, while OpenCV's translation and affine warps have two rows, so
    // the row count confirms the chosen model.
    EXPECT_EQ(warp.rows, 3);
}

// The mask covers columns 60 to 99 and should land on 63 to 102. The probes at 61 and 104 must be
// clear and those at 64 and 102 set. All but 102, the last covered column, leave a pixel of slack.
TEST(MaskAligner, MaskFollowsTheImageMotion) {
    const cv::Mat reference = Texture(0);
    const cv::Mat next = Texture(3);  // content moved 3 pixels to the right
    const cv::Mat mask = BoxMask(60, 40, 40, 30);
    const VertexBox box = BoxOf(60, 40, 40, 30);
    MaskAligner aligner(W, H, 100, 1e-5);
    cv::Mat warp;
    ASSERT_TRUE(aligner.EstimateWarp(reference.data, next.data, mask.data, &box, 0, warp));
    // The third column of the warp holds the displacement in x and y, positive when the content
    // moves right from the reference to the next frame.
    EXPECT_NEAR(warp.at<float>(0, 2), 3.0, 0.3);
    EXPECT_NEAR(warp.at<float>(1, 2), 0.0, 0.3);
    unsigned char* moved = aligner.PropagateMask(reference.data, next.data, mask.data, &box, 0);
    ASSERT_NE(moved, nullptr);
    const cv::Mat result(H, W, CV_8UC1, moved);
    EXPECT_EQ(result.at<uchar>(50, 61), 0);
    EXPECT_EQ(result.at<uchar>(50, 64), 255);
    EXPECT_EQ(result.at<uchar>(50, 102), 255);
    EXPECT_EQ(result.at<uchar>(50, 104), 0);
}

// A uniform image has no gradients, so there is nothing to align. The failure is reported through
// a null pointer or false, which callers have to check before using a result.
TEST(MaskAligner, FlatFramesFail) {
    const cv::Mat flat(H, W, CV_8UC1, cv::Scalar(90));
    const cv::Mat mask = BoxMask(60, 40, 40, 30);
    const VertexBox box = BoxOf(60, 40, 40, 30);
    MaskAligner aligner(W, H, 20, 1e-4);
    EXPECT_EQ(aligner.PropagateMask(flat.data, flat.data, mask.data, &box, 1), nullptr);
    int model = -1;
    cv::Mat warp;
    EXPECT_FALSE(aligner.FindBestMotion(flat.data, flat.data, mask.data, &box, &model, warp));
}

TEST(MaskRefinement, GrabCutKeepsAClearObject) {
    cv::Mat image(60, 60, CV_8UC3, cv::Scalar(20, 20, 20));
    cv::circle(image, cv::Point(30, 30), 14, cv::Scalar(230, 200, 40), -1);
    cv::Mat mask = cv::Mat::zeros(60, 60, CV_8UC1);
    // The starting mask is two pixels wider than the disc of radius 14, so the refinement begins
    // with some background marked as object.
    cv::circle(mask, cv::Point(30, 30), 16, cv::Scalar(255), -1);
    RefineMaskWithGrabCut(image, mask);
    EXPECT_EQ(mask.at<uchar>(30, 30), 255);
    EXPECT_EQ(mask.at<uchar>(2, 2), 0);
    // GrabCut works with class labels from 0 to 3; the refined mask must come back as plain 0 and
    // 255.
    for (int i = 0; i < mask.rows * mask.cols; ++i) ASSERT_TRUE(mask.data[i] == 0 || mask.data[i] == 255);
}

TEST(MaskValues, ReplaceValue) {
    cv::Mat mask = BoxMask(10, 10, 5, 5);
    EXPECT_TRUE(ReplaceValue(mask, 255, 7));
    EXPECT_EQ(mask.at<uchar>(12, 12), 7);
    EXPECT_EQ(cv::countNonZero(mask == 255), 0);
    // Only the element type differs here: the 16-bit mask does contain 255, yet the call must
    // return false and leave it as it was.
    cv::Mat wide(4, 4, CV_16UC1, cv::Scalar(255));
    EXPECT_FALSE(ReplaceValue(wide, 255, 7));
    EXPECT_EQ(wide.at<uint16_t>(0, 0), 255);
}

// The box spans pixels 5 to 8 inclusive, matching the 4x4 effect, so 6 is inside while 4 and 9
// must stay black. The number before the box works as a transparency: 0 applies the overlay in
// full and 255 leaves the frame alone.
TEST(Overlays, BlendInRectAndLogo) {
    cv::Mat frame(20, 20, CV_8UC3, cv::Scalar::all(0));
    const VertexBox box = BoxOf(5, 5, 4, 4);
    const cv::Mat effect(4, 4, CV_8UC3, cv::Scalar::all(200));
    const cv::Mat mask(4, 4, CV_8UC1, cv::Scalar(255));
    BlendInRect(effect, mask, frame, 0, &box);
    EXPECT_EQ(frame.at<cv::Vec3b>(6, 6), cv::Vec3b(200, 200, 200));
    EXPECT_EQ(frame.at<cv::Vec3b>(9, 9), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(frame.at<cv::Vec3b>(4, 4), cv::Vec3b(0, 0, 0));
    cv::Mat logo(4, 4, CV_8UC4, cv::Scalar(100, 100, 100, 255));
    cv::Mat target(20, 20, CV_8UC3, cv::Scalar::all(0));
    BlendLogoAndImage(logo, target, 0, &box);
    EXPECT_EQ(target.at<cv::Vec3b>(7, 7), cv::Vec3b(100, 100, 100));
    cv::Mat half(20, 20, CV_8UC3, cv::Scalar::all(0));
    BlendLogoAndImage(logo, half, 255, &box);  // full opacity keeps the frame
    EXPECT_EQ(half.at<cv::Vec3b>(7, 7), cv::Vec3b(0, 0, 0));
    // 25600 is 100 * 256, so a result of 100 shows the 16-bit logo being scaled down to 8 bits,
    // with 65535 acting as full alpha.
    cv::Mat deep(4, 4, CV_16UC4, cv::Scalar(25600, 25600, 25600, 65535));
    cv::Mat fromDeep(20, 20, CV_8UC3, cv::Scalar::all(0));
    BlendLogoAndImage(deep, fromDeep, 0, &box);
    EXPECT_EQ(fromDeep.at<cv::Vec3b>(6, 6), cv::Vec3b(100, 100, 100));
    // EXPECT_THROW could not look at the message, which has to contain both the failed condition
    // and the function name. Rewording that check or renaming its parameter breaks this test.
    try {
        BlendLogoAndImage(cv::Mat(4, 4, CV_8UC3), target, 0, &box);
        FAIL() << "a three-channel logo must be refused";
    } catch (const cv::Exception& e) {
        EXPECT_NE(e.msg.find("mat1.type() == CV_8UC4"), std::string::npos);
        EXPECT_NE(e.msg.find("BlendLogoAndImage"), std::string::npos);
    }
}

TEST(Overlays, SubImageClipsAtNegativePositions) {
    cv::Mat image(10, 10, CV_8UC3, cv::Scalar::all(0));
    const cv::Mat sub(4, 4, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    // At (-2, -2) only the last two rows and columns of the 4x4 image fall inside, so they cover
    // pixels 0 and 1 and leave pixel 2 black.
    BlendImageAndSubImage(image, sub, -2, -2, 0);
    EXPECT_EQ(image.at<cv::Vec3b>(0, 0), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(image.at<cv::Vec3b>(1, 1), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(image.at<cv::Vec3b>(2, 2), cv::Vec3b(0, 0, 0));
    BlendImageAndSubImage(image, sub, 8, 8, 255);  // fully transparent
    EXPECT_EQ(image.at<cv::Vec3b>(9, 9), cv::Vec3b(0, 0, 0));
    BlendImageAndSubImage(image, sub, 50, 50, 0);  // no overlap
    EXPECT_THROW(BlendImageAndSubImage(image, cv::Mat(4, 4, CV_8UC3), 0, 0, 0), cv::Exception);
}

TEST(Overlays, RgbaBuffersCloneAndNumber) {
    const unsigned char colour[6] = {1, 2, 3, 4, 5, 6};
    const unsigned char alpha[2] = {7, 8};
    cv::Mat rgba(1, 2, CV_8UC4, cv::Scalar::all(0));
    // The colour buffer holds three bytes per pixel and the alpha buffer one, so pixel 1 combines
    // bytes 3 to 5 of the first with byte 1 of the second.
    BufferToMatRGBA(colour, alpha, rgba);
    EXPECT_EQ(rgba.at<cv::Vec4b>(0, 0), cv::Vec4b(1, 2, 3, 7));
    EXPECT_EQ(rgba.at<cv::Vec4b>(0, 1), cv::Vec4b(4, 5, 6, 8));
    EXPECT_THROW(BufferToMatRGBA(colour, alpha, cv::Mat(1, 2, CV_8UC3)), cv::Exception);
    // The clone has its own pixels and belongs to the caller, who must delete it.
    cv::Mat* copy = CloneToHeap(rgba);
    EXPECT_NE(copy->data, rgba.data);
    EXPECT_EQ(copy->at<cv::Vec4b>(0, 1), rgba.at<cv::Vec4b>(0, 1));
    delete copy;
    cv::Mat canvas(60, 100, CV_8UC3, cv::Scalar::all(0));
    DrawNumber(canvas, 42);
    // countNonZero accepts a single channel only, so the three channels are viewed as one wide
    // one.
    EXPECT_GT(cv::countNonZero(canvas.reshape(1)), 0);
}
