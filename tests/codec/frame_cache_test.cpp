/*
 * Drives the frame cache through reserve, fill, commit and lookup. A picture goes into the spare
 * entry, the commit puts that entry in the id's slot, and the entry it displaces becomes the next
 * spare. The tests pin down which ids stay findable, that a dropped spare leaves nothing behind,
 * and that a broken precondition ends the program. Each test creates its own cache and destroys it
 * at its end.
 */
#include <gtest/gtest.h>

#include "codec/frame_cache.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// Decodes "frame" id into the spare entry: a small buffer with the number in it.
void Put(FrameCache* cache, int64_t id)
{
    AVFrame* f = frameCacheReserve(cache, id);
    f->format = AV_PIX_FMT_GRAY8;
    f->width = 4;
    f->height = 4;
    ASSERT_EQ(0, av_frame_get_buffer(f, 0));
    f->data[0][0] = static_cast<uint8_t>(id);
    frameCacheCommit(cache);
}

// Ids 8 and 40 lie 32 apart, the cache's size, so they share a slot.
TEST(FrameCache, SlotCollisionsReplaceTheOlderFrame)
{
    FrameCache* cache = nullptr;
    ASSERT_EQ(0, frameCacheCreate(&cache, 32));
    EXPECT_EQ(nullptr, frameCacheLookup(cache, 0));
    Put(cache, 8);
    AVFrame* f8 = frameCacheLookup(cache, 8);
    ASSERT_NE(nullptr, f8);
    EXPECT_EQ(8, f8->data[0][0]);
    // A frame never decoded is not found, even though its slot holds another frame.
    EXPECT_EQ(nullptr, frameCacheLookup(cache, 40));
    Put(cache, 40);
    EXPECT_EQ(nullptr, frameCacheLookup(cache, 8));
    ASSERT_NE(nullptr, frameCacheLookup(cache, 40));
    EXPECT_EQ(40, frameCacheLookup(cache, 40)->data[0][0]);
    // The displaced entry is the new spare, emptied.
    EXPECT_EQ(-1, cache->spare->frameID);
    EXPECT_EQ(nullptr, cache->spare->frame->buf[0]);
    frameCacheDestroy(&cache);
    EXPECT_EQ(nullptr, cache);
}

TEST(FrameCache, HoldsTheLastSizeFrames)
{
    FrameCache* cache = nullptr;
    ASSERT_EQ(0, frameCacheCreate(&cache, 32));
    for (int64_t i = 0; i < 100; ++i)
        Put(cache, i);
    // After ids 0 to 99, a cache of 32 holds 100 - 32 = 68 and up.
    for (int64_t i = 0; i < 100; ++i)
        EXPECT_EQ(i >= 68, frameCacheLookup(cache, i) != nullptr) << i;
    frameCacheDestroy(&cache);
}

TEST(FrameCache, UnrefSpareDropsTheDecodedFrame)
{
    FrameCache* cache = nullptr;
    ASSERT_EQ(0, frameCacheCreate(&cache, 4));
    AVFrame* f = frameCacheReserve(cache, 3);
    f->format = AV_PIX_FMT_GRAY8;
    f->width = f->height = 2;
    ASSERT_EQ(0, av_frame_get_buffer(f, 0));
    frameCacheUnrefSpare(cache);
    EXPECT_EQ(-1, cache->spare->frameID);
    // f still points at the spare's AVFrame: the unref releases the buffers and keeps the struct.
    EXPECT_EQ(nullptr, f->buf[0]);
    EXPECT_EQ(nullptr, frameCacheLookup(cache, 3));
    frameCacheDestroy(&cache);
}

TEST(FrameCacheDeathTest, PreconditionsStopTheProgram)
{
    FrameCache* cache = nullptr;
    // The death checks run their statement in a child process, so cache is still null here
    // afterwards.
    EXPECT_DEATH(frameCacheCreate(&cache, 0), "size > 0 && size < 1024");
    EXPECT_DEATH(frameCacheCreate(&cache, 1024), "size > 0 && size < 1024");
    ASSERT_EQ(0, frameCacheCreate(&cache, 2));
    EXPECT_DEATH(frameCacheLookup(cache, -1), "frameID >= 0");
    EXPECT_DEATH(frameCacheCreate(&cache, 2), "cache != NULL && \\*cache == NULL");
    frameCacheDestroy(&cache);
    EXPECT_DEATH(frameCacheDestroy(&cache), "cache != NULL && \\*cache != NULL");
}

}  // namespace
