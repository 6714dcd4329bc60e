// How many detections run at once, for machines of every size: the count follows the clip's rate,
// the measured detection time and the usable cores, within its bounds.
#include <gtest/gtest.h>

#include <sched.h>

#include "detector/detection_lanes.h"

namespace {

TEST(DetectionLanes, PlaybackKeepsAsManyInFlightAsTheRateNeedsWithinTheCores) {
    struct Case {
        double fps, seconds;
        int cores, lanes;
    } cases[] = {
        {25, 0.022, 8, 2},    // a fast machine: two suffice
        {25, 0.087, 15, 4},   // a slow one: 25 x 0.087 x 1.5 = 3.3
        {60, 0.022, 8, 2},    // 60 x 0.022 x 1.5 = 1.98
        {60, 0.087, 15, 8},   // 7.8
        {60, 0.087, 4, 3},    // the cores cap it: one for decoding and painting
        {30, 0.3, 64, 14},    // 13.5
        {120, 0.3, 64, 16},   // the most there are sessions for
        {25, 0.087, 1, 2},    // never fewer than the frame prepared and the next
        {25, 0.0, 8, 2},      // no time measured yet
        {0.0, 0.087, 8, 2},   // no rate known
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, " << c.seconds << " s, " << c.cores << " cores");
        EXPECT_EQ(PlaybackDetectionLanes(c.fps, c.seconds, c.cores), c.lanes);
    }
}

TEST(DetectionLanes, TheExportTakesTheCoresBesideItsOwnThreads) {
    struct Case {
        int cores, renders, lanes;
    } cases[] = {{15, 3, 10}, {8, 2, 4}, {4, 1, 2}, {2, 1, 2}, {1, 1, 2}, {64, 13, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cores << " cores");
        EXPECT_EQ(ExportRenderThreads(c.cores), c.renders);
        EXPECT_EQ(ExportDetectionLanes(c.cores), c.lanes);
    }
}

TEST(DetectionLanes, UsableCoresAreTheAffinityMasks) {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    const int all = CPU_COUNT(&set);
    EXPECT_EQ(UsableCores(), all);
    // Narrowed to one core, as taskset does, then given back.
    int first = 0;
    while (!CPU_ISSET(first, &set)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(UsableCores(), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(UsableCores(), all);
}

TEST(DetectionLanes, ALanesMemoryGrowsWithItsFrame) {
    const long long hd = DetectionLaneBytes(1920, 1080), uhd = DetectionLaneBytes(3840, 2160);
    EXPECT_GT(hd, 20ll << 20);
    EXPECT_LT(hd, 40ll << 20);
    EXPECT_EQ(uhd - hd, 5ll * 3 * 1920 * 1080);
}

}  // namespace
