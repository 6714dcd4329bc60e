/*
 * Checks the face masker's pixel map: each pixel holds 255 for background or the index of the face
 * covering it, and a later step turns that map into a 255-on-0 effect mask. Most tests fill the
 * public face list by hand and call DrawFaces, so they need no detector; the last two go through
 * Process with an unloaded and a loaded one. Index queries have to come before ToEffectMask or
 * FindFaceInRect, because both replace the indices in the mask.
 */
#include "detector/face_masker.h"

#include <cstring>

#include <gtest/gtest.h>

#include "detector_test_support.h"

namespace {

// A face whose landmark 0 lies at the frame's corner: the pose is never used and the outline is
// the box's own ellipse (centre x + w / 2, half-axes w / 2 and h / 2) when the box is inside.
FaceDetection BoxFace(const cv::Rect& box) {
    FaceDetection face;
    face.confidence = 0.9f;
    face.box = box;
    const cv::Point c(box.x + box.width / 2, box.y + box.height / 2);
    face.landmarks = {{0, 0}, c, c, c, c};
    return face;
}

class MaskerTest : public testing::Test {
protected:
    // OpenCV's matrix takes rows first while the masker takes width first, so 480, 640 here and
    // 640, 480 below describe the same frame size.
    cv::Mat frame{480, 640, CV_8UC3, cv::Scalar::all(0)};
    AIFaceMasker masker{640, 480, nullptr};
};

TEST_F(MaskerTest, StartsWithBackgroundOnly) {
    EXPECT_EQ(masker.mask.size(), cv::Size(640, 480));
    EXPECT_EQ(masker.mask.type(), CV_8UC1);
    EXPECT_EQ(cv::countNonZero(masker.mask != 255), 0);
    EXPECT_EQ(masker.maskBGR.type(), CV_8UC3);
    EXPECT_EQ(masker.maskBuffer.size(), 640u * 480u);
    EXPECT_EQ(masker.faceCount, 0);
}

TEST_F(MaskerTest, OverlappingFacesLaterIndexCovers) {
    // The boxes span x 100 to 180 and 140 to 220, so x 110 belongs to the first face alone, 160 to
    // both and 210 to the second alone.
    masker.faces = {BoxFace({100, 100, 80, 80}), BoxFace({140, 100, 80, 80})};
    masker.DrawFaces(frame);
    EXPECT_EQ(masker.faceCount, 2);
    ASSERT_EQ(masker.ellipses.size(), 2u);
    EXPECT_EQ(masker.ellipses[0].cx, 140);
    EXPECT_EQ(masker.ellipses[0].a, 40);
    EXPECT_EQ(masker.GetValueAt({110, 140}), 0);
    EXPECT_EQ(masker.GetValueAt({160, 140}), 1);  // the overlap
    EXPECT_EQ(masker.GetValueAt({210, 140}), 1);
    EXPECT_EQ(masker.GetValueAt({300, 300}), 255);
    // Every face pixel, index 0 included, becomes 255 in the effect mask.
    cv::Mat* effect = masker.GetEffectMaskBGR();
    // Matrix access is (row, column) while GetValueAt takes (x, y): at(140, 110) is the pixel
    // queried above as {110, 140}.
    EXPECT_EQ(effect->at<cv::Vec3b>(140, 110), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(effect->at<cv::Vec3b>(300, 300), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(masker.GetValueAt({110, 140}), 0);  // mask unchanged
    // Unlike GetEffectMaskBGR, this rewrites the mask in place: index 0 becomes 255 and background
    // 255 becomes 0, so a face pixel can no longer be told from another face's.
    masker.ToEffectMask();
    EXPECT_EQ(masker.mask.at<uint8_t>(140, 110), 255);
    EXPECT_EQ(masker.mask.at<uint8_t>(140, 160), 255);
    EXPECT_EQ(masker.mask.at<uint8_t>(300, 300), 0);
}

TEST_F(MaskerTest, OutlineIsRoundedToTheNearestPixelInBothDirections) {
    // Outline of the box (100, 100, 80, 80): from y 100 to y 180 and from x 100 to x 180.
    masker.faces = {BoxFace({100, 100, 80, 80})};
    masker.DrawFaces(frame);
    EXPECT_EQ(masker.GetValueAt({140, 100}), 0);  // top of the face is covered
    EXPECT_EQ(masker.GetValueAt({140, 99}), 255);
    EXPECT_EQ(masker.GetValueAt({140, 180}), 0);
    EXPECT_EQ(masker.GetValueAt({140, 181}), 255);
    EXPECT_EQ(masker.GetValueAt({100, 140}), 0);
    EXPECT_EQ(masker.GetValueAt({99, 140}), 255);
}

TEST_F(MaskerTest, FacesFrom254OnShare254AndStayHidden) {
    AIFaceMasker big(1000, 600, nullptr);
    cv::Mat bigFrame(600, 1000, CV_8UC3, cv::Scalar::all(0));
    // A grid of 30 columns by 10 rows. Steps of 32 and 56 around 24 x 40 boxes leave gaps, so no
    // face covers another's centre, and the last box ends at (972, 564), inside the frame.
    for (int i = 0; i < 300; ++i) big.faces.push_back(BoxFace({20 + (i % 30) * 32, 20 + (i / 30) * 56, 24, 40}));
    big.DrawFaces(bigFrame);
    EXPECT_EQ(big.faceCount, 300);
    ASSERT_EQ(big.ellipses.size(), 300u);
    auto centre = [&](int i) {
        const cv::Rect& b = big.faces[i].box;
        return cv::Point(b.x + b.width / 2, b.y + b.height / 2);
    };
    EXPECT_EQ(big.GetValueAt(centre(0)), 0);
    EXPECT_EQ(big.GetValueAt(centre(253)), 253);
    // 255 already means background, so a face stored under its own index 255 would be left
    // uncovered; higher indices are therefore held at 254.
    EXPECT_EQ(big.GetValueAt(centre(254)), 254);
    EXPECT_EQ(big.GetValueAt(centre(255)), 254);
    EXPECT_EQ(big.GetValueAt(centre(299)), 254);
    big.ToEffectMask();
    for (int i = 0; i < 300; ++i) EXPECT_EQ(big.mask.at<uint8_t>(centre(i)), 255) << "face " << i;
}

TEST_F(MaskerTest, FaceWithoutShapeIsStillHiddenByItsBoxEllipse) {
    FaceDetection odd = BoxFace({300, 200, 50, 60});
    odd.landmarks.resize(3);  // the shape builder takes only 5 or 68 points
    masker.faces = {BoxFace({100, 100, 80, 80}), odd};
    // The box centre is (325, 230) and its half sizes are 25 and 30, which the enlargement turns
    // into 30 and 36.
    masker.DrawFaces(frame);
    ASSERT_EQ(masker.ellipses.size(), 2u);
    const FaceEllipse& e = masker.ellipses[1];
    EXPECT_EQ(e.cx, 325);
    EXPECT_EQ(e.cy, 230);
    EXPECT_EQ(e.a, 30);  // 1.2 times the half sizes
    EXPECT_EQ(e.b, 36);
    EXPECT_EQ(e.angle, 0);
    EXPECT_EQ(masker.GetValueAt({325, 230}), 1);
    EXPECT_EQ(masker.GetValueAt({301, 230}), 1);
    EXPECT_EQ(masker.GetValueAt({325, 201}), 1);
}

TEST_F(MaskerTest, PointQueriesAndFaceEditing) {
    masker.faces = {BoxFace({100, 100, 60, 60}), BoxFace({300, 100, 60, 60}),
                    BoxFace({100, 300, 60, 60})};
    masker.DrawFaces(frame);
    // Points outside the frame give 0, the same value as face 0, so the result alone doesn't tell
    // them apart. x 640 and y 480 are the first positions past the edge.
    EXPECT_EQ(masker.GetValueAt({640, 0}), 0);
    EXPECT_EQ(masker.GetValueAt({-1, 5}), 0);
    EXPECT_EQ(masker.GetValueAt({0, 480}), 0);

    // The filler value 7 shows whether a query touched the image: the two failed ones leave it,
    // and the successful one overwrites it, clearing face 0's pixels to 0 as well.
    masker.faceImage.setTo(cv::Scalar::all(7));
    EXPECT_EQ(masker.GetFaceImageAt({600, 400}), nullptr);  // background
    EXPECT_EQ(masker.GetFaceImageAt({-3, 10}), nullptr);
    EXPECT_EQ(masker.faceImage.at<cv::Vec3b>(130, 130), cv::Vec3b(7, 7, 7));
    cv::Mat* image = masker.GetFaceImageAt({330, 130});
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->at<cv::Vec3b>(130, 330), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(image->at<cv::Vec3b>(130, 130), cv::Vec3b(0, 0, 0));

    // The removed face's pixels go back to background, while faces 0 and 1 keep their values.
    masker.RemoveFace(2);
    EXPECT_EQ(masker.GetValueAt({130, 330}), 255);
    EXPECT_EQ(masker.GetValueAt({130, 130}), 0);
    EXPECT_EQ(masker.GetValueAt({330, 130}), 1);

    masker.Reset();
    EXPECT_EQ(cv::countNonZero(masker.mask != 255), 0);
    // countNonZero accepts a single channel only, hence the reshape.
    EXPECT_EQ(cv::countNonZero(masker.maskBGR.reshape(1)), 0);
}

TEST_F(MaskerTest, FaceAngleFromLandmark1ToLandmark0) {
    FaceDetection f = BoxFace({10, 10, 40, 40});
    struct Case {
        cv::Point l0, l1;
        double degrees;
    } cases[] = {{{20, 5}, {10, 5}, 0}, {{10, 5}, {20, 5}, 180}, {{5, 20}, {5, 10}, 90}, {{5, 10}, {5, 20}, 270}};
    // Image y grows downwards, so landmark 0 straight below landmark 1 gives 90, and straight
    // above gives 270 rather than -90.
    for (const Case& c : cases) {
        f.landmarks[0] = c.l0;
        f.landmarks[1] = c.l1;
        masker.faces = {f};
        EXPECT_DOUBLE_EQ(masker.GetFaceAngle(0), c.degrees);
    }
    // The list holds one face, so both indices are out of range and yield 0, which is also a valid
    // angle.
    EXPECT_EQ(masker.GetFaceAngle(1), 0.0);
    EXPECT_EQ(masker.GetFaceAngle(-1), 0.0);
}

TEST(MaskerDetecting, FailedDetectionKeepsThePreviousMaskAndCount) {
    FaceDetector notLoaded;
    AIFaceMasker masker(640, 480, &notLoaded);
    cv::Mat frame(480, 640, CV_8UC3, cv::Scalar::all(0));
    masker.faces = {BoxFace({100, 100, 80, 80})};
    masker.DrawFaces(frame);
    EXPECT_FALSE(masker.Process(frame));
    EXPECT_EQ(masker.faceCount, 1);
    EXPECT_EQ(masker.GetValueAt({140, 140}), 0);
    // After a failure the lists are empty although faceCount is still 1, so the count must not be
    // used to index them.
    EXPECT_TRUE(masker.faces.empty());
    EXPECT_TRUE(masker.ellipses.empty());
}

TEST(MaskerDetecting, ProcessAndFindFaceInRect) {
    auto detector = dtest::Loaded(dtest::Model("mapping.onnx"));
    ASSERT_TRUE(detector);
    AIFaceMasker masker(1920, 1080, detector.get());
    cv::Mat frame(1080, 1920, CV_8UC3, cv::Scalar::all(40));
    ASSERT_TRUE(masker.Process(frame));
    // The model's faces, in score order: (96, 0, 96, 1079), (384, 156, 168, 360),
    // (768, 0, 480, 348), (1824, 1068, 95, 11).
    ASSERT_EQ(masker.faceCount, 4);
    ASSERT_EQ(masker.ellipses.size(), 4u);
    // The centre of the second box: 384 + 168 / 2 = 468 and 156 + 360 / 2 = 336.
    EXPECT_EQ(masker.GetValueAt({468, 336}), 1);
    EXPECT_EQ(masker.GetValueAt({1000, 2}), 2);  // a face cut by the top edge is covered up to it
    EXPECT_EQ(masker.GetValueAt({1000, 700}), 255);

    const cv::Rect second(384, 156, 168, 360);
    ASSERT_TRUE(masker.FindFaceInRect(frame, second));
    // Only the chosen face's ellipse is left, as 255 on 0, also in the buffer.
    EXPECT_EQ(masker.mask.at<uint8_t>(336, 468), 255);
    EXPECT_EQ(masker.mask.at<uint8_t>(2, 1000), 0);
    EXPECT_EQ(cv::countNonZero((masker.mask != 0) & (masker.mask != 255)), 0);
    EXPECT_EQ(0, std::memcmp(masker.maskBuffer.data(), masker.mask.data, masker.maskBuffer.size()));

    // A rectangle that overlaps every face by half its bounding rectangle or less finds nothing.
    EXPECT_FALSE(masker.FindFaceInRect(frame, cv::Rect(384, 156, 168, 720)));
}

}  // namespace
