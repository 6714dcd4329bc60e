/*
 * Paints shapes into the mask of a 200 by 150 layer buffer and checks what VertexList makes of
 * them, or sets vertices and checks the pixels they produce. The fixture's list points to the
 * buffer, so a test can read both sides after a call. The frame size and the dirty flag are static
 * and shared by all lists, which is why the fixture sets them again before each test.
 */
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <memory>

#include "core/image_codecs.h"
#include "core/layer_buffers.h"
#include "core/vertex_list.h"
#include "test_support.h"

namespace {

class RasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        VertexList::SetFrameSize(200, 150);
        VertexList::SetMaskDirty(false);
        owner = std::make_unique<LayerBuffer>(200, 150);
        owner->mask.setTo(0);
        list = std::make_unique<VertexList>(owner.get());
    }
    // Members are destroyed in reverse order, so the list goes before the buffer it points to.
    std::unique_ptr<LayerBuffer> owner;
    std::unique_ptr<VertexList> list;
};

TEST_F(RasterTest, TinySquareTracesTooFewPoints) {
    // A 2 by 2 square has a contour of 4 points, which is too few: the trace reports failure but
    // still records the length.
    owner->mask(cv::Rect(10, 10, 2, 2)).setTo(255);
    EXPECT_FALSE(list->TraceContour());
    EXPECT_EQ(list->contourLength, 4);
    list->Vertices().push_back(Vertex{1, 1});
    EXPECT_FALSE(list->Simplify(1.0f));
    EXPECT_TRUE(list->IsEmpty());
}

TEST_F(RasterTest, RectangleSimplifiesToItsFourCorners) {
    // The rectangle covers columns 30 to 129 and rows 40 to 89, so the far corners are at 129 and
    // 89, not 130 and 90.
    owner->mask(cv::Rect(30, 40, 100, 50)).setTo(255);
    ASSERT_TRUE(list->Simplify(1.0f));
    std::vector<cv::Point2f> pts = list->GetPoints();
    ASSERT_EQ(pts.size(), 4u);
    std::sort(pts.begin(), pts.end(), [](auto a, auto b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    EXPECT_EQ(pts[0], cv::Point2f(30, 40));
    EXPECT_EQ(pts[1], cv::Point2f(30, 89));
    EXPECT_EQ(pts[2], cv::Point2f(129, 40));
    EXPECT_EQ(pts[3], cv::Point2f(129, 89));
    // Rendering the ring back fills the same rectangle.
    list->RenderToMask();
    EXPECT_EQ(cv::countNonZero(owner->mask), 100 * 50);
}

TEST_F(RasterTest, FromMaskKeepsTheLargestBlob) {
    owner->mask(cv::Rect(5, 5, 6, 5)).setTo(255);      // 30 pixels
    owner->mask(cv::Rect(50, 50, 20, 20)).setTo(255);  // 400 pixels
    list->pointVector = new VertexList::PointVector(3);
    VertexList::SetMaskDirty(true);
    // The big square's pixel centres run from 50 to 69, a span of 19, hence 361 rather than 400.
    const int area = list->FromMask();
    EXPECT_EQ(area, 19 * 19);  // the contour's area through the pixel centres
    EXPECT_EQ(owner->mask.at<unsigned char>(7, 7), 0);
    EXPECT_EQ(owner->mask.at<unsigned char>(60, 60), 255);
    EXPECT_EQ(cv::countNonZero(owner->mask), 400);
    EXPECT_FALSE(VertexList::s_maskDirty);
    EXPECT_EQ(list->pointVector, nullptr);
    owner->mask.setTo(0);
    EXPECT_EQ(list->FromMask(), 0);
}

TEST_F(RasterTest, MaskDirtyBlocksRenderingUntilFromMask) {
    std::unique_ptr<VertexList> cleared(VertexList::FromClearedMask(owner.get(), 0));
    EXPECT_TRUE(VertexList::s_maskDirty);
    list->Vertices() = {Vertex{10, 10}, Vertex{60, 10}, Vertex{60, 60}};
    list->RenderToMask();
    EXPECT_EQ(cv::countNonZero(owner->mask), 0);
    // The mask is still blank here: FromMask lowers the flag and leaves the triangle's vertices,
    // whose area of about 50 * 50 / 2 = 1250 can then be drawn.
    list->FromMask();
    list->RenderToMask();
    EXPECT_GT(cv::countNonZero(owner->mask), 1000);
}

TEST_F(RasterTest, GrowShrinkAndSmoothChangeTheArea) {
    owner->mask(cv::Rect(60, 40, 60, 50)).setTo(255);
    const int before = cv::countNonZero(owner->mask);
    ASSERT_TRUE(list->Dilate(5, 1.0f));
    EXPECT_GT(cv::countNonZero(owner->mask), before);
    EXPECT_NE(list->editFlags & 0x100, 0u);
    // Dilate and Erode write their result back to the mask, so the 60 by 50 block is painted
    // afresh before the next operation.
    owner->mask.setTo(0);
    owner->mask(cv::Rect(60, 40, 60, 50)).setTo(255);
    ASSERT_TRUE(list->Erode(5, 1.0f));
    EXPECT_LT(cv::countNonZero(owner->mask), before);
    owner->mask.setTo(0);
    owner->mask(cv::Rect(60, 40, 60, 50)).setTo(255);
    ASSERT_TRUE(list->Smooth(4, 1.0f));
    EXPECT_NE(list->editFlags & 0x80, 0u);
}

TEST_F(RasterTest, ErodePullsAShapeAwayFromTheFrameEdge) {
    // The block touches the frame's corner. Pixels beyond the frame must count as background, or
    // the edge at (0, 0) would survive the erosion.
    owner->mask(cv::Rect(0, 0, 80, 80)).setTo(255);
    list->Erode(6, 1.0f);
    EXPECT_EQ(owner->mask.at<unsigned char>(0, 0), 0);
    EXPECT_EQ(owner->mask.at<unsigned char>(40, 40), 255);
}

TEST_F(RasterTest, LongContourNeverOverflowsThePointBuffer) {
    // A comb: its outline has many more points than a quarter of a small frame.
    VertexList::SetFrameSize(40, 40);
    LayerBuffer small(40, 40);
    small.mask.setTo(0);
    // The 20 teeth are one pixel wide, so the contour runs down and back up each of them, roughly
    // 76 points a tooth, against 400 for a quarter of the frame.
    for (int x = 0; x < 40; x += 2) small.mask(cv::Rect(x, 0, 1, 39)).setTo(255);
    small.mask(cv::Rect(0, 39, 40, 1)).setTo(255);
    VertexList l(&small);
    ASSERT_TRUE(l.TraceContour());
    EXPECT_GT(l.contourLength, 40 * 40 / 4);
    EXPECT_GE(small.points.size(), static_cast<size_t>(l.contourLength));
}

TEST_F(RasterTest, ResampleInsertsEveryNthRasterPoint) {
    list->Vertices() = {Vertex{0, 0}, Vertex{25, 0}};
    list->ResampleEdge(list->Vertices().begin(), std::next(list->Vertices().begin()), 10);
    const std::vector<cv::Point2f> expected{{0, 0}, {10, 0}, {20, 0}, {25, 0}};
    EXPECT_EQ(list->GetPoints(), expected);
    VertexList shortEdge;
    // The edge is about 12.7 long but takes just 9 raster steps, below the spacing of 10, so
    // nothing is inserted. The flag is set all the same.
    shortEdge.Vertices() = {Vertex{0, 0}, Vertex{9, 9}};
    shortEdge.Resample(10);
    EXPECT_EQ(shortEdge.GetCount(), 2u);
    EXPECT_NE(shortEdge.editFlags & 0x2000, 0u);
}

TEST_F(RasterTest, DrawEllipseSetsTheEllipseFlagOnlyBeforeATrace) {
    list->DrawEllipse({20, 20}, {80, 60}, false);
    EXPECT_TRUE(list->ellipse);
    EXPECT_EQ(owner->mask.at<unsigned char>(40, 50), 255);
    ASSERT_TRUE(list->TraceContour());
    list->DrawEllipse({20, 20}, {80, 60}, false);
    EXPECT_FALSE(list->ellipse);
    // With true the shape erases, and the corners are inclusive, so 0 to 199 by 0 to 149 clears
    // the whole frame.
    list->DrawRectangle({0, 0}, {199, 149}, true);
    EXPECT_EQ(cv::countNonZero(owner->mask), 0);
    list->lastPoint = {10, 10};
    list->DrawLineTo({50, 10}, 3);
    EXPECT_EQ(owner->mask.at<unsigned char>(10, 30), 255);
    EXPECT_EQ(list->lastPoint, cv::Point2f(50, 10));
}

TEST_F(RasterTest, RemoveNearCollinearDropsPointsOnStraightEdges) {
    list->Vertices() = {Vertex{0, 0}, Vertex{10, 0}, Vertex{20, 0}, Vertex{20, 20}, Vertex{10, 20}, Vertex{0, 20}};
    list->RemoveNearCollinear();
    EXPECT_EQ(list->GetCount(), 4u);
}

TEST_F(RasterTest, PerpendicularDistanceOfAPointFromAChord) {
    EXPECT_NEAR(VertexList::PerpendicularDistance({0, 0}, {5, 5}, {10, 0}), 5.0f, 1e-4);
    EXPECT_NEAR(VertexList::PerpendicularDistance({0, 0}, {5, 0}, {10, 0}), 0.0f, 1e-4);
}

TEST_F(RasterTest, PgmWriterProducesAReadableFile) {
    vptest::TempDir dir;
    owner->mask(cv::Rect(10, 10, 20, 20)).setTo(255);
    const std::string path = dir.file("mask.pgm");
    // No size is passed, so the 200 by 150 read back below comes from the static frame size.
    ASSERT_TRUE(VertexList::WritePgmBuffer(owner->maskData, path));
    cv::Mat back = ReadImageFile(path, cv::IMREAD_GRAYSCALE);
    ASSERT_EQ(back.size(), cv::Size(200, 150));
    EXPECT_EQ(back.at<unsigned char>(15, 15), 255);
    EXPECT_FALSE(VertexList::WritePgmBuffer(owner->maskData, dir.file("missing/x.pgm")));
}

}  // namespace
