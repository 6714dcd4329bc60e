/*
 * Keeps decoded frames for lookup by number in a fixed set of entries, one more than there are
 * slots. The slots and the spare are pointers into that set, and a commit moves pointers, so no
 * AVFrame is allocated after creation. A decode goes through reserve, filling the returned frame,
 * then commit, or frameCacheUnrefSpare when it failed. A frame got from a lookup belongs to the
 * cache and is emptied once another commit lands in its slot.
 */
#include "codec/frame_cache.h"

#include <errno.h>
#include <stdlib.h>

extern "C" {
#include <libavutil/frame.h>
}

#include "codec/codec_check.h"

static void freeCache(FrameCache* c)
{
    if (c->entries) {
        // The entries come zeroed from calloc, so a cache whose creation stopped halfway goes
        // through the same loop: av_frame_free does nothing for a null frame.
        for (uint64_t i = 0; i <= c->size; ++i)
            av_frame_free(&c->entries[i].frame);
    }
    free(c->entries);
    free(c->slots);
    free(c);
}

int frameCacheCreate(FrameCache** cache, uint64_t size)
{
    CODEC_CHECK(cache != NULL && *cache == NULL);
    CODEC_CHECK(size > 0 && size < 1024);
    FrameCache* c = static_cast<FrameCache*>(calloc(1, sizeof(FrameCache)));
    if (!c)
        return -(errno ? errno : ENOMEM);
    c->size = size;
    c->entries = static_cast<FrameCacheEntry*>(calloc(size + 1, sizeof(FrameCacheEntry)));
    c->slots = static_cast<FrameCacheEntry**>(calloc(size, sizeof(FrameCacheEntry*)));
    if (!c->entries || !c->slots) {
        int err = errno ? errno : ENOMEM;
        freeCache(c);
        return -err;
    }
    for (uint64_t i = 0; i <= size; ++i) {
        c->entries[i].frameID = -1;
        c->entries[i].frame = av_frame_alloc();
        if (!c->entries[i].frame) {
            freeCache(c);
            return -ENOMEM;
        }
    }
    for (uint64_t i = 0; i < size; ++i)
        c->slots[i] = &c->entries[i];
    c->spare = &c->entries[size];
    *cache = c;
    return 0;
}

void frameCacheDestroy(FrameCache** cache)
{
    CODEC_CHECK(cache != NULL && *cache != NULL);
    freeCache(*cache);
    *cache = NULL;
}

AVFrame* frameCacheLookup(FrameCache* cache, int64_t frameID)
{
    CODEC_CHECK(cache != NULL);
    CODEC_CHECK(frameID >= 0);
    // With 32 slots, frames 5 and 37 share slot 5, and the comparison of numbers tells them apart.
    // An empty entry holds -1, which no valid number equals.
    FrameCacheEntry* e = cache->slots[static_cast<uint64_t>(frameID) % cache->size];
    return e->frameID == frameID ? e->frame : NULL;
}

AVFrame* frameCacheReserve(FrameCache* cache, int64_t frameID)
{
    CODEC_CHECK(cache != NULL);
    CODEC_CHECK(frameID >= 0);
    cache->spare->frameID = frameID;
    return cache->spare->frame;
}

void frameCacheUnrefSpare(FrameCache* cache)
{
    CODEC_CHECK(cache != NULL);
    // After a commit or an earlier call the spare's number is -1, so calling this again does
    // nothing.
    if (cache->spare->frameID >= 0) {
        av_frame_unref(cache->spare->frame);
        cache->spare->frameID = -1;
    }
}

void frameCacheCommit(FrameCache* cache)
{
    CODEC_CHECK(cache != NULL);
    CODEC_CHECK(cache->spare->frameID >= 0);
    uint64_t k = static_cast<uint64_t>(cache->spare->frameID) % cache->size;
    // The displaced entry may hold an older frame, the same frame number or nothing; it becomes
    // the next spare in each case, so every entry stays in exactly one place.
    FrameCacheEntry* displaced = cache->slots[k];
    cache->slots[k] = cache->spare;
    cache->spare = displaced;
    // An empty entry can still hold a frame reference from a reserve that was never
    // committed or dropped; unreference it in any case.
    av_frame_unref(cache->spare->frame);
    cache->spare->frameID = -1;
}

void frameCacheClear(FrameCache* cache)
{
    CODEC_CHECK(cache != NULL);
    for (uint64_t i = 0; i <= cache->size; ++i) {
        av_frame_unref(cache->entries[i].frame);
        cache->entries[i].frameID = -1;
    }
}
