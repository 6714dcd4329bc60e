// The toolbar's time display and the reading of the frame field.
#include <climits>
#include <cmath>

#include <gtest/gtest.h>

#include "app/video_toolbar.h"

namespace {

struct TimeCase {
    int index;
    float fps;
    const char* h;
    const char* m;
    const char* s;
    const char* hh;
};

TEST(FrameTime, Table) {
    const TimeCase cases[] = {
        {0, 25.0f, "0:", "00:", "00:", "00"},
        {0, 29.97f, "0:", "00:", "00:", "00"},
        {1234, 25.0f, "0:", "00:", "49:", "36"},
        {1799, 29.97f, "0:", "01:", "00:", "03"},
        {89999, 25.0f, "0:", "59:", "59:", "96"},
        {90000, 25.0f, "1:", "00:", "00:", "00"},
        // 49.996 s: the hundredths carry into the seconds.
        {12499, 250.0f, "0:", "00:", "50:", "00"},
        // 3599.996 s carries through minutes into the hours.
        {899999, 250.0f, "1:", "00:", "00:", "00"},
        {1, 3.0f, "0:", "00:", "00:", "33"},
        {2, 3.0f, "0:", "00:", "00:", "67"},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.index);
        const FrameTimeTexts t = FormatFrameTime(c.index, c.fps);
        EXPECT_EQ(t.hours, c.h);
        EXPECT_EQ(t.minutes, c.m);
        EXPECT_EQ(t.seconds, c.s);
        EXPECT_EQ(t.hundredths, c.hh);
    }
    EXPECT_TRUE(FormatFrameTime(10, 0.0f).hours.empty());
}

// A frame's own time (a variable-rate video's), rounded as the frame numbers' times are.
TEST(FrameTime, OwnTimesInSeconds) {
    const FrameTimeTexts t = FormatSeconds(1.4);
    EXPECT_EQ(t.hours, "0:");
    EXPECT_EQ(t.minutes, "00:");
    EXPECT_EQ(t.seconds, "01:");
    EXPECT_EQ(t.hundredths, "40");
    EXPECT_EQ(FormatSeconds(3599.996).hours, "1:");
    EXPECT_EQ(FormatSeconds(-0.5).hundredths, "00");
    EXPECT_EQ(FormatSeconds(NAN).seconds, "00:");
}

TEST(FrameField, ParsesLeadingDigits) {
    EXPECT_EQ(ParseFrameNumber(""), 0);
    EXPECT_EQ(ParseFrameNumber("abc"), 0);
    EXPECT_EQ(ParseFrameNumber("42"), 42);
    EXPECT_EQ(ParseFrameNumber("  17x"), 17);
    EXPECT_EQ(ParseFrameNumber("99999999999"), INT_MAX);
}

}  // namespace
