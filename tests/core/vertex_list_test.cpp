/*
 * Checks vertex editing, geometry and hit testing on small hand-built rings, and the lookup of
 * layer buffers. Ring builds its lists through a factory function and releases them through
 * DeleteVertexList; they have no owner buffer unless the test is about the mask. Many operations
 * record themselves as bits in editFlags, so the tests read those beside the coordinates.
 */
#include "core/vertex_list.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <memory>

#include "core/layer_buffers.h"

namespace {

struct ListDeleter {
    void operator()(VertexList* l) const { DeleteVertexList(l); }
};
using ListPtr = std::unique_ptr<VertexList, ListDeleter>;

// The local array is gone when this returns, so the list must hold its own copy of the
// coordinates. The null last argument selects the form without a pointVector.
ListPtr Ring(std::initializer_list<cv::Point2f> points, LayerBuffer* owner = nullptr) {
    std::vector<cv::Point2f> p(points);
    return ListPtr(VertexList::FromPoints(owner, p.data(), static_cast<int>(p.size()), nullptr));
}

std::vector<cv::Point2f> Points(const VertexList& l) { return l.GetPoints(); }

class VertexListTest : public ::testing::Test {
protected:
    void SetUp() override { VertexList::SetFrameSize(100, 100); VertexList::SetMaskDirty(false); }
};

TEST_F(VertexListTest, DefaultListIsFullyInitialised) {
    VertexList l;
    EXPECT_EQ(l.owner, nullptr);
    EXPECT_EQ(l.pointVector, nullptr);
    EXPECT_EQ(l.editFlags, 0u);
    EXPECT_EQ(l.contourLength, 0);
    EXPECT_TRUE(l.visible);
    EXPECT_TRUE(l.editable);
    EXPECT_FALSE(l.ellipse);
    l.FreeVertices();  // must not free anything that was never made
    EXPECT_EQ(VertexList::s_simplifyEpsilon, 1.4848480224609375f);
}

TEST_F(VertexListTest, ConstructorsSetTheirEditFlags) {
    std::vector<cv::Point2f> pts{{1, 1}, {5, 1}, {5, 5}};
    std::vector<cv::Point2f> vec{{0, 0}};
    // Omitting the last argument, passing a vector and passing null are three different requests:
    // they give 0x8 with a vector, 0x400 with a vector and 0x20000 without one.
    struct Case { ListPtr list; unsigned flags; bool hasVector; } cases[] = {
        {ListPtr(VertexList::FromPoints(nullptr, pts, vec)), 0x400, true},
        {ListPtr(VertexList::FromPoints(nullptr, pts.data(), 3)), 0x8, true},
        {ListPtr(VertexList::FromPoints(nullptr, pts.data(), 3, &vec)), 0x400, true},
        {ListPtr(VertexList::FromPoints(nullptr, pts.data(), 3, nullptr)), 0x20000, false},
        {ListPtr(VertexList::FromRect(nullptr, VertexRect{2, 3, 12, 8})), 0x1, false},
        {ListPtr(VertexList::ForLayer(7, nullptr, nullptr)), 0x200, false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.list->editFlags, c.flags);
        EXPECT_EQ(c.list->pointVector != nullptr, c.hasVector) << c.flags;
    }
    // The rectangle's right and bottom are exclusive: 12 and 8 put the far vertices at 11 and 7.
    const auto rect = Points(*cases[4].list);
    ASSERT_EQ(rect.size(), 4u);
    EXPECT_EQ(rect[1], cv::Point2f(11, 3));
    EXPECT_EQ(rect[2], cv::Point2f(11, 7));
    EXPECT_FALSE(cases[4].list->visible);
    EXPECT_EQ(cases[5].list->layerId, 7);
}

TEST_F(VertexListTest, CopyKeepsShapeButNotColourAndMakesItVisible) {
    auto a = Ring({{0, 0}, {10, 0}, {10, 10}});
    a->SetColour(1, 2, 3);
    a->layerId = 4;
    a->visible = false;
    a->editFlags = 0x4000;
    a->Vertices().front().selected = true;
    // Copy starts the new list visible, unselected and without the colour, while AssignFrom below
    // takes over colour and visibility as they are.
    ListPtr b(VertexList::Copy(nullptr, *a));
    EXPECT_EQ(Points(*b), Points(*a));
    EXPECT_FALSE(b->Vertices().front().selected);
    EXPECT_EQ(b->colour[0], 0);
    EXPECT_EQ(b->layerId, 4);
    EXPECT_TRUE(b->visible);
    EXPECT_EQ(b->editFlags, 0x4000u);
    VertexList c;
    c.AssignFrom(*a);
    EXPECT_EQ(c.colour[2], 3);
    EXPECT_FALSE(c.visible);
    EXPECT_EQ(c.GetCount(), 3u);
}

TEST_F(VertexListTest, BoundingBoxUsesRoundedCoordinatesInItsOwnOrder) {
    // Coordinates round as if a half were added and the fraction cut off: 2.6 gives 3, 3.5 gives 4
    // and -0.7 gives 0 rather than -1.
    auto l = Ring({{0.4f, 2.6f}, {3.5f, -0.7f}});
    VertexBox b = l->GetBoundingBox();
    EXPECT_EQ(b.minX, 0);
    EXPECT_EQ(b.minY, 0);
    EXPECT_EQ(b.maxY, 3);
    EXPECT_EQ(b.maxX, 4);
    VertexList empty;
    b = empty.GetBoundingBox();
    EXPECT_EQ(b.minX + b.minY + b.maxX + b.maxY, 0);
}

TEST_F(VertexListTest, ScaleAboutCentreRefusesAFlatteningScale) {
    auto l = Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // One zero factor makes the call do nothing on both axes. The next call moves (10, 10) to 5 +
    // 5 * 2 = 15 and 5 + 5 * 0.5 = 7.5.
    l->ScaleAboutCentre({5, 5}, 2.0f, 0.0f);
    EXPECT_EQ(Points(*l)[2], cv::Point2f(10, 10));
    EXPECT_EQ(l->editFlags & 0x4000, 0u);
    l->ScaleAboutCentre({5, 5}, 2.0f, 0.5f);
    EXPECT_EQ(Points(*l)[2], cv::Point2f(15, 7.5f));
    EXPECT_NE(l->editFlags & 0x4000, 0u);
}

TEST_F(VertexListTest, NormalizeOrientationReversesOnceOnly) {
    auto l = Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    l->NormalizeOrientation();
    const std::vector<cv::Point2f> reversed{{0, 10}, {10, 10}, {10, 0}, {0, 0}};
    EXPECT_EQ(Points(*l), reversed);
    l->NormalizeOrientation();
    EXPECT_EQ(Points(*l), reversed);
}

TEST_F(VertexListTest, GeometryOperations) {
    auto l = Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(l->Perimeter(), 40);
    l->Translate(5, -2);
    EXPECT_EQ(Points(*l)[0], cv::Point2f(5, -2));
    // Even a zero move pulls the shape back into the frame: y goes from -2 to 0 and x stays at 5.
    l->TranslateClamped(0, 0);
    EXPECT_EQ(Points(*l)[0], cv::Point2f(5, 0));
    l->CentreInFrame();
    const VertexBox b = l->GetBoundingBox();
    EXPECT_EQ(b.minX, 45);
    EXPECT_EQ(b.maxX, 55);
    auto r = Ring({{10, 0}});
    r->Rotate({0, 0}, 90 * 0.017453292519943295);
    EXPECT_NEAR(Points(*r)[0].x, 0.0f, 1e-5);
    EXPECT_NEAR(Points(*r)[0].y, 10.0f, 1e-5);
    auto t = Ring({{1, 2}});
    // The result is divided by the third row: x = (2 * 1 + 1) / 2 = 1.5 and y = 3 * 2 / 2 = 3.
    t->Transform(cv::Matx33f(2, 0, 1, 0, 3, 0, 0, 0, 2), 1);
    EXPECT_EQ(Points(*t)[0], cv::Point2f(1.5f, 3.0f));
    EXPECT_NE(t->editFlags & 0x8000, 0u);
    auto outside = Ring({{100, 5}, {120, 8}});
    EXPECT_TRUE(outside->IsOutsideFrame());
    EXPECT_FALSE(l->IsOutsideFrame());
}

TEST_F(VertexListTest, NearestVertexTiesGoToTheFirst) {
    auto l = Ring({{10, 0}, {0, 10}, {-10, 0}});
    Vertex* v = l->FindNearestVertex({0, 0});
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v, &l->Vertices().front());
    EXPECT_TRUE(v->selected);
}

TEST_F(VertexListTest, HitVertexComparesTruncatedDistanceWithTheLimit) {
    auto l = Ring({{0, 0}, {50, 50}, {0, 50}});
    // 5.9 is cut to 5, which is not below the limit of 5; 4.9 is cut to 4 and hits.
    EXPECT_EQ(l->HitVertex({5.9f, 0}, true, 5), nullptr);
    EXPECT_NE(l->HitVertex({4.9f, 0}, true, 5), nullptr);
    // With false the limit is not applied: the nearest vertex is some 28 pixels away.
    EXPECT_NE(l->HitVertex({20, 20}, false, 5), nullptr);
    l->SetLocked(true);
    EXPECT_EQ(l->HitVertex({0, 0}, false, 5), nullptr);
    // The lock is lifted first so that the refusal below comes from hiding alone.
    l->SetLocked(false);
    l->SetHidden(true);
    EXPECT_EQ(l->HitVertex({0, 0}, false, 5), nullptr);
}

TEST_F(VertexListTest, RemovingAndDeletingVertices) {
    auto tri = Ring({{0, 0}, {10, 0}, {5, 5}});
    tri->RemoveNearestVertex({0, 0});
    EXPECT_EQ(tri->GetCount(), 3u);
    auto quad = Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    quad->RemoveNearestVertex({9, 9});
    EXPECT_EQ(quad->GetCount(), 3u);
    auto quad2 = Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    quad2->SelectInRect({-1, -1}, {11, 1});
    // Two of the four vertices are selected, and the two left cannot form a shape, so the whole
    // list is emptied.
    EXPECT_EQ(quad2->DeleteSelected(), 0);
    EXPECT_EQ(quad2->GetCount(), 0u);
}

TEST_F(VertexListTest, SelectInRectOrdersTheCorners) {
    auto l = Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Sorted, the corners span x 5 to 10.7 and y -1 to 10.9, which takes in the two vertices at x
    // = 10.
    l->SelectInRect({10.7f, 10.9f}, {5, -1});
    const auto& v = l->Vertices();
    auto it = v.begin();
    EXPECT_FALSE((it++)->selected);
    EXPECT_TRUE((it++)->selected);
    EXPECT_TRUE((it++)->selected);
    EXPECT_FALSE(it->selected);
    EXPECT_TRUE(l->AnySelected());
    l->OffsetSelected(1, 2);
    EXPECT_EQ(Points(*l)[1], cv::Point2f(11, 2));
    l->MoveSelectedTo({3, 3});
    EXPECT_EQ(Points(*l)[2], cv::Point2f(3, 3));
}

TEST_F(VertexListTest, InsertVertexGoesOnTheNearestEdge) {
    auto l = Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // (5, -1) is nearest to the edge from (0, 0) to (10, 0), so the new vertex goes between those
    // two and the outline does not cross itself.
    Vertex* v = l->InsertVertex({5, -1});
    ASSERT_NE(v, nullptr);
    const std::vector<cv::Point2f> expected{{0, 0}, {5, -1}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(Points(*l), expected);
    EXPECT_TRUE(v->selected);
    EXPECT_NE(l->editFlags & 0x8, 0u);

    auto one = Ring({{3, 3}});
    one->Vertices().front().selected = true;
    // One vertex has no edge to split: nothing is added, yet the selection is still cleared.
    EXPECT_EQ(one->InsertVertex({5, 5}), nullptr);
    EXPECT_EQ(one->GetCount(), 1u);
    EXPECT_FALSE(one->Vertices().front().selected);
}

TEST_F(VertexListTest, ContainsReadsTheOwnerMaskInsideTheFrame) {
    LayerBuffer owner(100, 100);
    owner.mask.setTo(0);
    owner.mask(cv::Rect(20, 20, 10, 10)).setTo(255);
    auto l = Ring({{0, 0}, {5, 0}, {5, 5}}, &owner);
    EXPECT_TRUE(l->Contains({25, 25}));
    EXPECT_FALSE(l->Contains({2, 2}));        // inside the vertices, but not in the mask
    auto far = Ring({{100, 100}, {140, 130}}, &owner);
    EXPECT_TRUE(far->Contains({120, 110}));   // outside the frame: the bounding box
    EXPECT_TRUE(far->Contains({140, 130}));
    EXPECT_FALSE(far->Contains({141, 130}));
    far->visible = false;
    EXPECT_FALSE(far->Contains({120, 110}));
}

TEST(LayerBuffers, SizesAndLookup) {
    LayerBuffers buffers(1920, 1080);
    LayerBuffer* a = AddLayerBuffer(&buffers, 3, 1920, 1080);
    // A quarter of the pixel count, 1920 * 1080 / 4. Below, 3 * 3 / 4 rounds down to 2.
    EXPECT_EQ(a->points.size(), 518400u);
    EXPECT_EQ(a->maskData, a->mask.data);
    EXPECT_EQ(a->mask.size(), cv::Size(1920, 1080));
    LayerBuffer* b = AddLayerBuffer(&buffers, 3, 3, 3);
    EXPECT_EQ(b->points.size(), 2u);
    AddLayerBuffer(&buffers, 5, 3, 3);
    // The repeated id 3 is kept as a second entry and the lookup returns the first. The pointer
    // from the first add is still compared here, so adding entries must not move earlier buffers.
    EXPECT_EQ(FindLayerBuffer(&buffers, 3), a);
    EXPECT_EQ(FindLayerBuffer(&buffers, 4), nullptr);
    EXPECT_EQ(buffers.list->size(), 3u);
}

}  // namespace
