// Key-shape interpolation: alignment of two key rings, vertex count equalisation, the rotation
// search and the in-between shapes.
#include <memory>

#include <gtest/gtest.h>
#include <wx/log.h>

#include "core/layer_buffers.h"
#include "core/vertex_list.h"
#include "layers/interpolation_segment.h"

namespace {

// Owns the rasters and vertex lists a test works on. Members are destroyed in reverse order, so
// the lists go first, while the raster they were made on still exists; keep lists declared last.
class InterpolationTest : public ::testing::Test {
protected:
    // The frame size is static state shared by all vertex lists, and other fixtures set other
    // sizes, so it is set again for each test before any list is made.
    void SetUp() override {
        VertexList::SetFrameSize(200, 160);
        buffers = std::make_unique<LayerBuffers>(200, 160);
        owner = AddLayerBuffer(buffers.get(), 1, 200, 160);
    }

    // The fixture keeps ownership and frees the list after the test, so callers must not delete
    // the returned pointer. Taking the vector by value lets tests pass a braced list of points.
    VertexList* Ring(std::vector<cv::Point2f> points) {
        VertexList* list = VertexList::FromPoints(owner, points.data(), static_cast<int>(points.size()));
        list->SetLayerId(1);
        lists.emplace_back(list);
        return list;
    }

    // A counter-clockwise square on screen (y down), which orientation normalising keeps.
    VertexList* Square(float x, float y, float side) {
        return Ring({{x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}});
    }

    // Lists are released through DeleteVertexList, so unique_ptr needs this in place of a plain
    // delete.
    struct Deleter {
        void operator()(VertexList* l) const { DeleteVertexList(l); }
    };
    std::unique_ptr<LayerBuffers> buffers;
    LayerBuffer* owner = nullptr;
    std::vector<std::unique_ptr<VertexList, Deleter>> lists;
};

}  // namespace

TEST_F(InterpolationTest, MovedSquareGivesEqualDisplacements) {
    VertexList* left = Square(20, 20, 100);
    VertexList* right = Square(30, 20, 100);
    InterpolationSegment segment;
    MakeInterpolationSegment(&segment, 1, left, right, 0, 10, buffers.get(), false);
    ASSERT_EQ(segment.displacementCount, 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(segment.displacements[k].x, 10.0f) << k;
        EXPECT_FLOAT_EQ(segment.displacements[k].y, 0.0f) << k;
    }
    EXPECT_FLOAT_EQ(segment.angle, 0.0f);
    EXPECT_FLOAT_EQ(segment.offset.x, 10.0f);
    EXPECT_FLOAT_EQ(segment.scaleChange.x, 0.0f);
    // ShapeAt leaves its result in segment.shape, so the box has to be read before the next call.
    // Frame 5 of 0 to 10 is halfway: 20 + 0.5 * 10 = 25. Going back to frame 0 afterwards shows
    // that calls do not build on each other.
    segment.ShapeAt(buffers.get(), 5);
    const VertexBox box = segment.shape->GetBoundingBox();
    EXPECT_EQ(box.minX, 25);
    EXPECT_EQ(box.maxX, 125);
    EXPECT_EQ(box.minY, 20);
    EXPECT_EQ(box.maxY, 120);
    EXPECT_TRUE(segment.shape->GetEditFlags() & EDIT_INTERPOLATED);
    segment.ShapeAt(buffers.get(), 0);
    EXPECT_EQ(segment.shape->GetBoundingBox().minX, 20);
    segment.ShapeAt(buffers.get(), 10);
    EXPECT_EQ(segment.shape->GetBoundingBox().minX, 30);
}

TEST_F(InterpolationTest, RingsThatStartAtDifferentVerticesPairEqualPositions) {
    VertexList* left = Square(20, 20, 60);
    // The same square, listed from its top right corner while the left one starts at the bottom
    // left. Pairing by index would give a first displacement of (60, -60); zeros appear only if
    // the rings are shifted by two vertices first.
    VertexList* right = Ring({{80, 20}, {20, 20}, {20, 80}, {80, 80}});
    InterpolationSegment segment;
    MakeInterpolationSegment(&segment, 1, left, right, 0, 4, buffers.get(), false);
    ASSERT_EQ(segment.displacementCount, 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(segment.displacements[k].x, 0.0f) << k;
        EXPECT_FLOAT_EQ(segment.displacements[k].y, 0.0f) << k;
    }
}

TEST_F(InterpolationTest, TheSmallerLeftKeyGainsVerticesOnItsEdges) {
    VertexList* left = Square(20, 20, 60);
    VertexList* right = Ring({{20, 80}, {50, 90}, {80, 80}, {80, 20}, {50, 10}, {20, 20}});
    // Taken now because building the segment changes the left key itself: it grows from 4 to 6
    // vertices to match the right one. The added points must lie on the old edges, so the outline
    // and its box stay as they were.
    const VertexBox before = left->GetBoundingBox();
    InterpolationSegment segment;
    MakeInterpolationSegment(&segment, 1, left, right, 0, 4, buffers.get(), false);
    EXPECT_EQ(left->GetCount(), 6u);
    EXPECT_EQ(segment.displacementCount, 6);
    const VertexBox after = left->GetBoundingBox();
    EXPECT_EQ(before.minX, after.minX);
    EXPECT_EQ(before.maxX, after.maxX);
    EXPECT_EQ(before.minY, after.minY);
    EXPECT_EQ(before.maxY, after.maxY);
    for (const Vertex& v : left->Vertices()) {
        const bool onEdge = v.x == 20 || v.x == 80 || v.y == 20 || v.y == 80;
        EXPECT_TRUE(onEdge) << v.x << "," << v.y;
    }
    EXPECT_TRUE(left->GetEditFlags() & EDIT_EQUALIZE);
}

TEST_F(InterpolationTest, EqualizeAndAlignHelpers) {
    // The arguments are edge start, point, edge end. (4, 5) drops straight onto (4, 0). The next
    // case would project to x = -3, before the start, and is held at the start; the last one
    // covers a vertical edge.
    EXPECT_EQ(NearestPointOnEdge({0, 0}, {4, 5}, {10, 0}), cv::Point2f(4, 0));
    EXPECT_EQ(NearestPointOnEdge({0, 0}, {-3, -3}, {10, 0}), cv::Point2f(0, 0));
    EXPECT_EQ(NearestPointOnEdge({5, 0}, {9, 4}, {5, 10}), cv::Point2f(5, 4));
    VertexList* a = Square(0, 0, 10);
    VertexList* b = Ring({{0, 0}, {10, 0}, {10, 10}});
    int n = 0;
    wxLogNull quiet;  // different counts are reported; the smaller one is used
    // Returns an array that the caller must free with delete[]. Its length comes back in n, here
    // min(4, 3) = 3.
    cv::Point2f* displacements = AlignTo(*a, *b, &n);
    EXPECT_EQ(n, 3);
    delete[] displacements;
}

TEST_F(InterpolationTest, RotationSearchReturnsSignedAngles) {
    // An arrow-like ring so that no rotation but the right one matches.
    const std::vector<cv::Point2f> arrow = {{100, 40}, {130, 100}, {105, 90}, {100, 130}, {95, 90}, {70, 100}};
    VertexList* source = Ring(arrow);
    VertexList* fixed = Ring(arrow);
    const cv::Point2f centre(100, 85);
    // Rotate takes radians, while FindBestRotation answers in degrees. The result is the turn that
    // carries the second ring onto the first, so a ring turned by -10 degrees gives about -10.
    fixed->Rotate(centre, -10.0 * 0.017453292519943295);
    const float angle = FindBestRotation(*fixed, *source, centre);
    EXPECT_NEAR(angle, -10.0f, 0.3f);
    VertexList* empty = Ring({});
    // A ring without vertices has nothing to match and yields an angle of 0.
    EXPECT_FLOAT_EQ(FindBestRotation(*fixed, *empty, centre), 0.0f);
}

TEST_F(InterpolationTest, SegmentWithRotation) {
    const std::vector<cv::Point2f> arrow = {{100, 40}, {130, 100}, {105, 90}, {100, 130}, {95, 90}, {70, 100}};
    VertexList* left = Ring(arrow);
    VertexList* right = Ring(arrow);
    right->Rotate(cv::Point2f(100, 85), 20.0 * 0.017453292519943295);
    InterpolationSegment segment;
    MakeInterpolationSegment(&segment, 1, left, right, 0, 2, buffers.get(), true);
    EXPECT_TRUE(segment.withRotation);
    // The search runs on copies laid over the other key's box, which the turn widens, so it finds
    // a turn of the same sense without matching the 20 degrees exactly.
    EXPECT_GT(std::abs(segment.angle), 5.0f);
    EXPECT_LE(std::abs(segment.angle), 25.0f);
    segment.ShapeAt(buffers.get(), 2);
    EXPECT_EQ(segment.shape->GetCount(), right->GetCount());
}

TEST_F(InterpolationTest, EllipseKeysInterpolateTheirBoxes) {
    VertexList* left = VertexList::FromEllipseBox(owner, cv::Point2f(20, 20), cv::Point2f(60, 50));
    lists.emplace_back(left);
    ASSERT_TRUE(left->Simplify(0.7f));
    left->ellipse = true;
    VertexList* right = VertexList::FromEllipseBox(owner, cv::Point2f(60, 40), cv::Point2f(140, 100));
    lists.emplace_back(right);
    ASSERT_TRUE(right->Simplify(0.7f));
    // Set by hand on both keys after Simplify, so that the segment meets two keys marked as
    // ellipses.
    right->ellipse = true;
    InterpolationSegment segment;
    MakeInterpolationSegment(&segment, 1, left, right, 0, 2, buffers.get(), false);
    segment.ShapeAt(buffers.get(), 1);
    EXPECT_TRUE(segment.shape->IsEllipse());
    // Frame 1 of 0 to 2 is halfway, so each side is the mean of the two boxes: x from (20 + 60) /
    // 2 = 40 to (60 + 140) / 2 = 100, y from 30 to 75. The tolerance leaves room for the
    // simplified outlines.
    const VertexBox box = segment.shape->GetBoundingBox();
    EXPECT_NEAR(box.minX, 40, 2);
    EXPECT_NEAR(box.maxX, 100, 2);
    EXPECT_NEAR(box.minY, 30, 2);
    EXPECT_NEAR(box.maxY, 75, 2);
}
