// A ring of decoded frames keyed by frame number: slot k holds a frame whose number modulo the
// size is k. One spare entry outside the slots is what the decoder decodes into; committing
// swaps it into its slot. Frames are references to the decoder's buffers, never copied.
#pragma once

#include <stdint.h>

struct AVFrame;

struct FrameCacheEntry {
    AVFrame* frame;   // allocated with the cache, kept for its whole life
    int64_t frameID;  // number of the frame it holds; -1 = empty
};

struct FrameCache {
    uint64_t size;             // number of slots, 1..1023
    FrameCacheEntry* entries;  // size + 1 entries
    FrameCacheEntry** slots;   // size slots
    FrameCacheEntry* spare;    // the entry in no slot
};

// Returns 0 or the negated errno (nothing is left allocated); *cache must be null.
int frameCacheCreate(FrameCache** cache, uint64_t size);
void frameCacheDestroy(FrameCache** cache);
// The cached frame with that number, or null.
AVFrame* frameCacheLookup(FrameCache* cache, int64_t frameID);
// Names the spare entry frameID and returns its frame to decode into.
AVFrame* frameCacheReserve(FrameCache* cache, int64_t frameID);
// Puts the spare entry into its slot; the entry it displaces becomes the (emptied) spare.
void frameCacheCommit(FrameCache* cache);
// Drops the spare entry's frame.
void frameCacheUnrefSpare(FrameCache* cache);
// Empties every slot and the spare entry.
void frameCacheClear(FrameCache* cache);
