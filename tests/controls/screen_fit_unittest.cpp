// Keeping a rectangle inside a work area: the size is cut to the area, then the rectangle moves in.
#include "controls/screen_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenFit, RectangleIsCutToTheAreaAndMovedInside) {
    struct Case {
        const char* what;
        wxRect rect, area, fitted;
    };
    const wxRect screen(0, 0, 1920, 1080);
    const wxRect panel(0, 30, 1280, 770);  // a work area below a top panel
    const Case cases[] = {
        {"fits: unchanged", {100, 50, 1600, 900}, screen, {100, 50, 1600, 900}},
        {"taller than the area from y=180", {200, 180, 1024, 1024}, screen, {200, 56, 1024, 1024}},
        {"past the right edge", {800, 0, 1200, 900}, screen, {720, 0, 1200, 900}},
        {"wider and taller than the area", {50, 100, 1600, 900}, panel, {0, 30, 1280, 770}},
        {"left of and above the area", {-40, 0, 1024, 700}, panel, {0, 30, 1024, 700}},
        {"taller only", {100, 200, 1024, 1024}, panel, {100, 30, 1024, 770}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kit::FitRectInside(c.rect, c.area), c.fitted);
    }
}

}  // namespace
