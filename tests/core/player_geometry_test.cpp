/*
 * Checks how a client size, a frame size, a mode and a zoom become the view's size, margins,
 * scroll and visible frame rectangle. Each test compares with numbers worked out by hand, so a
 * change in rounding or clamping shows up here.
 */
#include "core/player_geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewGeometry, FitsAFullHdFrameIntoTheWindow) {
    const ViewGeometry g = ComputeViewGeometry(1000, 600, 1920, 1080, 0, 2.0, 100, {0, 0}, {0, 0});
    // The width decides, as 970 / 1920 is less than 570 / 1080; the 2.0 passed in is not used in
    // mode 0.
    EXPECT_FLOAT_EQ(static_cast<float>(g.zoom), 0.50520833f);
    EXPECT_EQ(g.scaledWidth, 970);
    // 1080 * 0.50520833 is 545.6, rounded to 546; the 54 rows left over make two margins of 27.
    EXPECT_EQ(g.scaledHeight, 546);
    EXPECT_EQ(g.viewWidth, 970);
    EXPECT_EQ(g.viewHeight, 546);
    EXPECT_EQ(g.marginLeft, 15);
    EXPECT_EQ(g.marginRight, 15);
    EXPECT_EQ(g.marginTop, 27);
    EXPECT_EQ(g.marginBottom, 27);
    EXPECT_EQ(g.scrollX, 0);
    EXPECT_EQ(g.scrollY, 0);
}

TEST(ViewGeometry, OneToOneClampsTheScrollToTheFrameEdge) {
    const ViewGeometry g = ComputeViewGeometry(800, 500, 1920, 1080, 1, 0.5, 100, {0, 0}, {1900, 1070});
    EXPECT_EQ(g.zoom, 1.0);
    EXPECT_EQ(g.viewWidth, 800);
    EXPECT_EQ(g.viewHeight, 500);
    EXPECT_EQ(g.scrollX, 1920 - 800);
    EXPECT_EQ(g.scrollY, 1080 - 500);
    EXPECT_EQ(g.marginLeft, 0);
    EXPECT_EQ(g.marginRight, 0);
    // The scroll would be 10 - 400 = -390 across and 10 - 250 = -240 down.
    const ViewGeometry h = ComputeViewGeometry(800, 500, 1920, 1080, 1, 0.5, 100, {400, 250}, {10, 10});
    EXPECT_EQ(h.scrollX, 0);  // negative scroll becomes 0
    EXPECT_EQ(h.scrollY, 0);
    EXPECT_EQ(h.visibleStart, 0);
    // 964800 - 960 = 963840.
    EXPECT_EQ(h.visibleEnd, static_cast<int>((500 + 2 + 0.5) * 1920 + static_cast<int>((0 - 1 + 0.5) * 1920)));
}

TEST(ViewGeometry, SmallClientCountsAsTheMinimum) {
    const ViewGeometry g = ComputeViewGeometry(50, 50, 640, 480, 0, 2.0, 100, {0, 0}, {0, 0});
    EXPECT_EQ(g.clientWidth, 100);
    EXPECT_EQ(g.clientHeight, 100);
    EXPECT_FLOAT_EQ(static_cast<float>(g.zoom), 70.0f / 640.0f);
}

TEST(ViewGeometry, OtherModesKeepTheZoomAndLargeZoomsHoldWholePixels) {
    const ViewGeometry g = ComputeViewGeometry(301, 201, 200, 100, 7, 3.0, 100, {0, 0}, {50, 50});
    EXPECT_EQ(g.zoom, 3.0);
    EXPECT_EQ(g.scaledWidth, 600);
    EXPECT_EQ(g.viewWidth, 303);   // int(301 - 301 mod 3 + 3 + 0.5)
    EXPECT_EQ(g.viewHeight, 204);  // int(201 - 0 + 3 + 0.5)
    EXPECT_EQ(g.scrollX % 3, 0);
    // 50 * 3.0, below the limit of 600 - 303 = 297, so nothing is clamped.
    EXPECT_EQ(g.scrollX, 150);
}

TEST(ViewGeometry, VisibleRectangleEndsInsideTheFrame) {
    ViewGeometry g = ComputeViewGeometry(800, 500, 1920, 1080, 1, 1.0, 100, {0, 0}, {1919, 1079});
    const cv::Rect r = VisibleFrameRect(g, 1920, 1080);
    EXPECT_EQ(r, cv::Rect(1120, 580, 800, 500));
}

}  // namespace
