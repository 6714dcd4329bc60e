/*
 * Builds keyframe tables through the seek table calls and checks which interval each frame falls
 * in. Entries go in by rising frame and timestamp, and an entry's end is set by the next add or,
 * for the last one, by the finish call. Lookups then return the entry whose keyframe is at or
 * before the frame and whose next keyframe is after it. Growth, the empty table and the asserted
 * preconditions are checked too, each test on a fresh table of capacity 1024.
 */
#include <gtest/gtest.h>

#include "codec/seek_table.h"

extern "C" {
#include <libavutil/avutil.h>
}

namespace {

class SeekTableTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, seekTableCreate(&table, 1024)); }
    void TearDown() override
    {
        // The create and destroy test leaves the pointer null, and a null table would break the
        // destroy call's precondition.
        if (table)
            seekTableDestroy(&table);
    }
    SeekTable* table = nullptr;
};

TEST_F(SeekTableTest, CreateAndDestroy)
{
    EXPECT_EQ(0, table->size);
    EXPECT_EQ(1024, table->capacity);
    seekTableDestroy(&table);
    EXPECT_EQ(nullptr, table);
}

TEST_F(SeekTableTest, FindsTheIntervalOfEveryFrame)
{
    ASSERT_EQ(0, seekTableAdd(table, 0, 0));
    ASSERT_EQ(0, seekTableAdd(table, 250, 10000));
    ASSERT_EQ(0, seekTableAdd(table, 500, 20000));
    // The newest entry has no end yet: -1 stands until another add or the finish call sets it.
    EXPECT_EQ(-1, table->entries[2].nextKeyframeID);
    seekTableFinish(table, 600);
    EXPECT_EQ(250, table->entries[0].nextKeyframeID);
    EXPECT_EQ(500, table->entries[1].nextKeyframeID);
    // The end is exclusive and one past the count given, 600 + 1, so frame 600 still falls in the
    // last interval and 601 in none.
    EXPECT_EQ(601, table->entries[2].nextKeyframeID);

    const struct {
        int64_t frame;
        int64_t keyframe;
    } cases[] = {{0, 0}, {1, 0}, {249, 0}, {250, 250}, {499, 250}, {500, 500}, {599, 500}, {600, 500}};
    for (const auto& c : cases) {
        SeekTableEntry* e = seekTableFind(table, c.frame);
        ASSERT_NE(nullptr, e) << c.frame;
        EXPECT_EQ(c.keyframe, e->keyframeID) << "frame " << c.frame;
    }
    // Past the end of a finished table there is no interval.
    EXPECT_EQ(nullptr, seekTableFind(table, 601));
}

TEST_F(SeekTableTest, FindWorksFromAnyInterpolatedStart)
{
    // Uneven intervals, so that the interpolated start is off in both directions.
    const int64_t keys[] = {0, 3, 4, 90, 91, 92, 200, 420, 421, 999};
    for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i)
        ASSERT_EQ(0, seekTableAdd(table, keys[i], keys[i] * 10 + 1));
    seekTableFinish(table, 1500);
    for (int64_t f = 0; f <= 1500; ++f) {
        SeekTableEntry* e = seekTableFind(table, f);
        ASSERT_NE(nullptr, e);
        ASSERT_LE(e->keyframeID, f);
        ASSERT_LT(f, e->nextKeyframeID);
    }
}

TEST_F(SeekTableTest, EmptyTableAnswersWithTheFrameItself)
{
    for (int64_t n : {0, 7, 123456}) {
        SeekTableEntry* e = seekTableFind(table, n);
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(n, e->keyframeID);
        EXPECT_EQ(n + 1, e->nextKeyframeID);
        EXPECT_EQ(n, e->timestamp);
    }
    seekTableFinish(table, 0);  // an empty table stays empty
    EXPECT_EQ(0, table->size);
}

TEST_F(SeekTableTest, FindIsBoundedAtTheFirstEntry)
{
    // A table given by a caller may start after frame 0: no read before the array.
    ASSERT_EQ(0, seekTableAdd(table, 10, 100));
    ASSERT_EQ(0, seekTableAdd(table, 20, 200));
    seekTableFinish(table, 30);
    EXPECT_EQ(nullptr, seekTableFind(table, 0));
    EXPECT_EQ(nullptr, seekTableFind(table, 9));
    ASSERT_NE(nullptr, seekTableFind(table, 10));
    EXPECT_EQ(10, seekTableFind(table, 15)->keyframeID);
}

TEST_F(SeekTableTest, GrowsByItsIncrement)
{
    // Keyframes 0, 2, ... 2046 fill the table exactly, so the next add is the one that must grow
    // it.
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(0, seekTableAdd(table, i * 2, i * 20));
    EXPECT_EQ(1024, table->capacity);
    ASSERT_EQ(0, seekTableAdd(table, 5000, 50000));
    EXPECT_EQ(2048, table->capacity);
    EXPECT_EQ(1025, table->size);
    // The entry before the growth must survive the move and still be linked to the new keyframe.
    EXPECT_EQ(5000, table->entries[1023].nextKeyframeID);
    EXPECT_EQ(0, table->entries[1025].keyframeID);  // new entries are zero-filled
}

TEST_F(SeekTableTest, CheckWantsRisingFramesAndTimestamps)
{
    EXPECT_EQ(1, seekTableCheck(table, 0, -2));
    ASSERT_EQ(0, seekTableAdd(table, 0, -2));
    EXPECT_EQ(1, seekTableCheck(table, 12, 10));
    // Both values must rise strictly: here the frame repeats, then the timestamp repeats, then it
    // falls.
    EXPECT_EQ(0, seekTableCheck(table, 0, 10));
    EXPECT_EQ(0, seekTableCheck(table, 12, -2));
    EXPECT_EQ(0, seekTableCheck(table, 12, -5));
}

using SeekTableDeathTest = SeekTableTest;

TEST_F(SeekTableDeathTest, PreconditionsStopTheProgram)
{
    // Each death statement runs in a child process, so this table keeps its single entry, keyframe
    // 10 at timestamp 100, for all the checks below.
    ASSERT_EQ(0, seekTableAdd(table, 10, 100));
    EXPECT_DEATH(seekTableAdd(table, 10, 200), "seekTableCheck\\(table, keyframeID, timestamp\\)");
    EXPECT_DEATH(seekTableAdd(table, 11, 100), "seekTableCheck");
    EXPECT_DEATH(seekTableAdd(table, 11, AV_NOPTS_VALUE), "timestamp != AV_NOPTS_VALUE");
    EXPECT_DEATH(seekTableFind(table, -1), "frameID >= 0");
    EXPECT_DEATH(seekTableFinish(table, 5), "keyframeID <= nbFrames");
    SeekTable* other = table;
    EXPECT_DEATH(seekTableCreate(&other, 16), "table != NULL && \\*table == NULL");
}

}  // namespace
