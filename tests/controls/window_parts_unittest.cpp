/*
 * Checks the arithmetic behind the title bar's close box and the scroll bar's thumb without
 * creating any window. The hit test is probed on and just beyond its borders, and the thumb
 * functions are run in both directions, from scroll position to pixels and back.
 */
#include "controls/dialog_title_bar.h"
#include "controls/scroll_bar.h"

#include <gtest/gtest.h>

namespace {

TEST(TitleBarHitTest, InclusiveBounds) {
    // A 200 x 15 bar and a 9 x 9 close bitmap: x in [185, 198], y in [1, 14].
    const int w = 200, h = 15, cw = 9, ch = 9;
    const int y0 = (h - ch - 4) / 2;  // 1
    struct Case {
        int x, y;
        bool hit;
    } cases[] = {
        {w - cw - 6, y0, true},         {w - 2, y0 + ch + 4, true},      {w - cw - 7, y0 + 5, false},
        {w - 1, y0 + 5, false},         {w - 5, y0 - 1, false},          {w - 5, y0 + ch + 5, false},
        {190, 7, true},                 {10, 7, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hit, myDialogTitleBar::CloseBoxHit(w, h, cw, ch, c.x, c.y)) << c.x << "," << c.y;
}

TEST(ScrollThumbGeometry, Table) {
    struct Case {
        int track, lines, page, start, position, length;
    } cases[] = {
        {300, 100, 100, 0, 0, 0},     // content fits: no thumb
        {300, 100, 150, 0, 0, 0},
        {300, 0, 10, 0, 0, 0},
        {300, 10000, 100, 0, 0, 20},  // a hundredth: 20 pixels, not 3
        {16, 10000, 100, 0, 0, 8},    // a short track: half its length
        {300, 200, 100, 0, 0, 150},   {300, 200, 100, 100, 150, 150}, {300, 200, 100, 50, 75, 150},
        {300, 10000, 100, 9900, 280, 20},
    };
    for (const Case& c : cases) {
        ScrollThumb t = ComputeScrollThumb(c.track, c.lines, c.page, c.start);
        EXPECT_EQ(c.length, t.length) << c.track << " " << c.lines << " " << c.page << " " << c.start;
        EXPECT_EQ(c.position, t.position) << c.track << " " << c.lines << " " << c.page << " " << c.start;
    }
    // A thumb as long as its track has no travel, so the result is 0 instead of a division by
    // zero.
    EXPECT_EQ(0, ScrollStartForThumb(100, 100, 0, 10, 5));
    EXPECT_EQ(100, ScrollStartForThumb(300, 150, 150, 200, 100));
    EXPECT_EQ(50, ScrollStartForThumb(300, 150, 75, 200, 100));
}

}  // namespace
