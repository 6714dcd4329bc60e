#include <cmath>

#include <gtest/gtest.h>
#include <opencv2/calib3d.hpp>

#include "detector/face_masker.h"

namespace {

// The camera the shape builder assumes for a frame of cols x rows.
cv::Matx33d Camera(int cols, int rows) {
    const double f = std::max(cols, rows);
    return cv::Matx33d(f, 0, cols / 2, 0, f, rows / 2, 0, 0, 1);
}

// Projects 3D face-model points for a face looking at the camera from `distance`, shifted.
std::vector<cv::Point2f> Project(const std::vector<cv::Point3d>& points, int cols, int rows,
                                 const cv::Vec3d& translation) {
    std::vector<cv::Point2d> image;
    cv::projectPoints(points, cv::Vec3d(CV_PI, 0, 0), translation, Camera(cols, rows),
                      cv::Vec4d(0, 0, 0, 0), image);
    std::vector<cv::Point2f> result;
    for (const auto& p : image) result.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    return result;
}

TEST(FaceShape, LerpAndQuadraticBezier) {
    EXPECT_EQ(LerpPoint({0, 10}, {4, 2}, 0.25f), cv::Point2f(1, 8));
    // The middle of an arc with its control at the corner: 0.75 of the way along both axes.
    const cv::Point2f m = QuadBezierPoint({-1, 0}, {-1, -1}, {0, -1}, 0.5f);
    EXPECT_FLOAT_EQ(m.x, -0.75f);
    EXPECT_FLOAT_EQ(m.y, -0.75f);
}

TEST(FaceShape, RefusesLandmarkCountsOtherThan5And68) {
    cv::Mat frame(480, 640, CV_8UC3);
    std::vector<float> ellipse;
    std::vector<cv::Point2f> polygon;
    EXPECT_FALSE(AIFaceMasker::BuildFaceShape(frame, {100, 100, 60, 80},
                                              std::vector<cv::Point2f>(4, {120, 120}), ellipse,
                                              polygon));
    EXPECT_TRUE(ellipse.empty());
    EXPECT_TRUE(polygon.empty());
}

TEST(FaceShape, FrontalFaceInsideTheFrameGetsThePoseEllipse) {
    const int cols = 640, rows = 480;
    cv::Mat frame(rows, cols, CV_8UC3);
    // Five landmarks of a frontal face 1000 units away: eye centres (the model's eye corners pulled
    // towards their midpoint by 1 / 1.4), nose tip, mouth corners.
    const cv::Vec3d at(0, 0, 1000);
    auto model = Project({{-43.75, 2.25, 56.25}, {43.75, 2.25, 56.25}, {0, -23.15, 93.75},
                          {-24.45, -53.65, 64.9}, {24.45, -53.65, 64.9}, {0, -108.5, 39.65},
                          {-69.5, 5, 0}, {69.5, 5, 0}},
                         cols, rows, at);
    const cv::Point2f eyeMid = (model[0] + model[1]) * 0.5f;
    std::vector<cv::Point2f> landmarks = {eyeMid + (model[0] - eyeMid) * (1 / 1.4f),
                                          eyeMid + (model[1] - eyeMid) * (1 / 1.4f), model[2],
                                          model[3], model[4]};
    // The box spans the side points and reaches from above the eyes to the chin.
    const int left = static_cast<int>(model[6].x), right = static_cast<int>(model[7].x);
    const int bottom = static_cast<int>(model[5].y);
    const int top = bottom - (right - left) * 4 / 3;
    const cv::Rect box(left, top, right - left, bottom - top);
    std::vector<float> ellipse;
    std::vector<cv::Point2f> polygon;
    ASSERT_TRUE(AIFaceMasker::BuildFaceShape(frame, box, landmarks, ellipse, polygon));
    ASSERT_EQ(ellipse.size(), 5u);
    // The pose ellipse is centred on the projected probe point (0, -10, 10), not on the box.
    const auto probe = Project({{0, -10, 10}, {75, -10, 10}, {0, 90, 10}}, cols, rows, at);
    EXPECT_NEAR(ellipse[0], probe[0].x, 2.0);
    EXPECT_NEAR(ellipse[1], probe[0].y, 2.0);
    EXPECT_NEAR(ellipse[2], cv::norm(probe[1] - probe[0]), 2.0);
    EXPECT_NEAR(ellipse[3], cv::norm(probe[2] - probe[0]), 2.0);
    EXPECT_NEAR(ellipse[4], 0.0, 2.0);
    const int n = std::max(4, std::max(box.width, box.height) / 20);
    EXPECT_EQ(polygon.size(), static_cast<size_t>(4 * n));
    // The outline starts at the left end of the first half-axis.
    EXPECT_NEAR(polygon[0].x, ellipse[0] - ellipse[2], 2.0);
    EXPECT_NEAR(polygon[0].y, ellipse[1], 2.0);
}

TEST(FaceShape, SixtyEightLandmarksNeedOnlyTheProbeInsideTheBox) {
    const int cols = 640, rows = 480;
    cv::Mat frame(rows, cols, CV_8UC3);
    // The face sits at the left edge: its left side point is 2 pixels from the frame's edge.
    const cv::Vec3d at(-427, 0, 1000);
    auto model = Project({{0, -23.15, 93.75}, {0, -108.5, 39.65}, {43.75, 2.25, 56.25},
                          {-43.75, 2.25, 56.25}, {24.45, -53.65, 64.9}, {-24.45, -53.65, 64.9},
                          {69.5, 5, 0}, {-69.5, 5, 0}},
                         cols, rows, at);
    std::vector<cv::Point2f> landmarks(68, model[0]);
    const int order[8] = {30, 8, 45, 36, 54, 48, 16, 0};
    for (int i = 0; i < 8; ++i) landmarks[order[i]] = model[i];
    ASSERT_LT(landmarks[0].x, 5.0f);
    const cv::Rect box(static_cast<int>(model[7].x), static_cast<int>(model[0].y) - 60,
                       static_cast<int>(model[6].x - model[7].x), 110);
    std::vector<float> ellipse;
    std::vector<cv::Point2f> polygon;
    ASSERT_TRUE(AIFaceMasker::BuildFaceShape(frame, box, landmarks, ellipse, polygon));
    const auto probe = Project({{0, -10, 10}}, cols, rows, at);
    EXPECT_NEAR(ellipse[0], probe[0].x, 0.5);
    EXPECT_NEAR(ellipse[1], probe[0].y, 0.5);
    EXPECT_EQ(polygon.size(), 4u * 5u);  // n = 110 / 20
}

struct EdgeCase {
    const char* name;
    cv::Rect box;
    std::vector<float> ellipse;
    size_t points;
    cv::Point2f first, second, last;
};

TEST(FaceShape, BoxShapesWhenThePoseIsNotUsed) {
    const int cols = 640, rows = 480;
    cv::Mat frame(rows, cols, CV_8UC3);
    const EdgeCase cases[] = {
        // Box inside, but a landmark 4 pixels from the edge: plain box ellipse, four arcs.
        {"landmark near edge", {10, 200, 60, 80}, {40, 240, 30, 40, 0}, 16, {10, 240}, {11.875f, 222.5f},
         {11.875f, 257.5f}},
        // Left edge of a wide frame: half outline from (0, y) around (x + w, y + h / 2).
        {"left edge", {0, 100, 60, 80}, {0, 140, 60, 40, 0}, 9, {0, 100}, {26.25f, 102.5f}, {0, 180}},
        // Top-left corner: the frame corner, then one arc.
        {"top-left corner", {0, 0, 60, 80}, {0, 0, 60, 80, 0}, 6, {0, 0}, {60, 0}, {0, 80}},
        // Bottom-right corner.
        {"bottom-right corner", {600, 420, 39, 59}, {639, 479, 39, 59, 0}, 6, {639, 479}, {639, 420},
         {600, 479}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The first landmark lies 4 pixels from the left edge, so the pose is never trusted.
        std::vector<cv::Point2f> landmarks = {{4, 230}, {50, 230}, {40, 250}, {30, 265}, {50, 265}};
        std::vector<float> ellipse;
        std::vector<cv::Point2f> polygon;
        ASSERT_TRUE(AIFaceMasker::BuildFaceShape(frame, c.box, landmarks, ellipse, polygon));
        ASSERT_EQ(ellipse.size(), 5u);
        for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(ellipse[i], c.ellipse[i]) << i;
        ASSERT_EQ(polygon.size(), c.points);
        EXPECT_NEAR(polygon.front().x, c.first.x, 1e-4);
        EXPECT_NEAR(polygon.front().y, c.first.y, 1e-4);
        EXPECT_NEAR(polygon[1].x, c.second.x, 1e-4);
        EXPECT_NEAR(polygon[1].y, c.second.y, 1e-4);
        EXPECT_NEAR(polygon.back().x, c.last.x, 1e-4);
        EXPECT_NEAR(polygon.back().y, c.last.y, 1e-4);
    }
}

TEST(FaceShape, BoxWellInsideWithUntrustedPoseGetsTheEnlargedBoxEllipse) {
    cv::Mat frame(480, 640, CV_8UC3);
    // All landmarks inside, but far from the box: the projected probe misses the box.
    std::vector<cv::Point2f> landmarks = {{400, 100}, {440, 100}, {420, 120}, {405, 140}, {435, 140}};
    std::vector<float> ellipse;
    std::vector<cv::Point2f> polygon;
    ASSERT_TRUE(AIFaceMasker::BuildFaceShape(frame, {100, 200, 60, 80}, landmarks, ellipse, polygon));
    const std::vector<float> expected = {130, 240, 36, 48, 0};
    ASSERT_EQ(ellipse.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(ellipse[i], expected[i]) << i;
    ASSERT_EQ(polygon.size(), 16u);
    EXPECT_EQ(polygon[0], cv::Point2f(94, 240));
    EXPECT_EQ(polygon[4], cv::Point2f(130, 192));
}

}  // namespace
