/*
 * Keeps key-frame intervals in one growable array, sorted by frame and by seek value. Appending
 * leaves the newest interval open and closes the one before it, so neighbours meet without gaps.
 * Finishing gives the last interval its end, and lookups rely on that order to guess a slot and
 * walk to the right one. Entry pointers handed out by a lookup point into the array, so a later
 * append that grows it can invalidate them.
 */
#include "codec/seek_table.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

extern "C" {
#include <libavutil/avutil.h>
}

#include "codec/codec_check.h"

int seekTableCreate(SeekTable** table, int increment)
{
    CODEC_CHECK(table != NULL && *table == NULL);
    CODEC_CHECK(increment > 0);
    SeekTable* t = static_cast<SeekTable*>(calloc(1, sizeof(SeekTable)));
    if (!t)
        return -(errno ? errno : ENOMEM);
    t->entries = static_cast<SeekTableEntry*>(calloc(increment, sizeof(SeekTableEntry)));
    if (!t->entries) {
        int err = errno ? errno : ENOMEM;
        free(t);
        return -err;
    }
    t->capacity = increment;
    t->increment = increment;
    t->size = 0;
    t->firstTimestamp = AV_NOPTS_VALUE;
    t->bytePositions = false;
    *table = t;
    return 0;
}

void seekTableDestroy(SeekTable** table)
{
    CODEC_CHECK(table != NULL && *table != NULL);
    free((*table)->entries);
    free(*table);
    *table = NULL;
}

int seekTableCheck(const SeekTable* table, int64_t frameID, int64_t timestamp)
{
    CODEC_CHECK(table != NULL);
    CODEC_CHECK(frameID >= 0);
    // An empty table takes any first entry, so a table may open at a frame after 0 or at a
    // negative timestamp.
    if (table->size == 0)
        return 1;
    const SeekTableEntry& last = table->entries[table->size - 1];
    return frameID > last.keyframeID && timestamp > last.timestamp ? 1 : 0;
}

int seekTableAdd(SeekTable* table, int64_t keyframeID, int64_t timestamp)
{
    CODEC_CHECK(table != NULL);
    CODEC_CHECK(keyframeID >= 0);
    CODEC_CHECK(timestamp != AV_NOPTS_VALUE);
    CODEC_CHECK(seekTableCheck(table, keyframeID, timestamp));
    if (table->size == table->capacity) {
        // Compared by subtraction, since adding first could overflow the 32-bit capacity.
        if (table->capacity > INT32_MAX - table->increment)
            return -1;
        int32_t capacity = table->capacity + table->increment;
        // The result goes into a separate pointer because a failed realloc leaves the old block
        // allocated, and the table still owns it.
        void* grown = realloc(table->entries, sizeof(SeekTableEntry) * static_cast<size_t>(capacity));
        if (!grown)
            return -1;
        table->entries = static_cast<SeekTableEntry*>(grown);
        memset(table->entries + table->capacity, 0, sizeof(SeekTableEntry) * table->increment);
        table->capacity = capacity;
    }
    table->entries[table->size] = SeekTableEntry{keyframeID, -1, timestamp};
    if (table->size > 0)
        table->entries[table->size - 1].nextKeyframeID = keyframeID;
    table->size += 1;
    return 0;
}

void seekTableFinish(SeekTable* table, int64_t nbFrames)
{
    CODEC_CHECK(table != NULL);
    CODEC_CHECK(nbFrames >= 0);
    if (table->size == 0)
        return;
    CODEC_CHECK(table->entries[table->size - 1].keyframeID <= nbFrames);
    // The end is exclusive: with nbFrames 250 it becomes 251, so frame 250 is still found and 251
    // is not.
    table->entries[table->size - 1].nextKeyframeID = nbFrames + 1;
}

SeekTableEntry* seekTableFind(SeekTable* table, int64_t frameID)
{
    CODEC_CHECK(table != NULL);
    CODEC_CHECK(frameID >= 0);
    if (table->size == 0) {
        table->fallback = SeekTableEntry{frameID, frameID + 1, frameID};
        return &table->fallback;
    }
    // A table given by a caller may start after frame 0 or end before the frame.
    if (frameID < table->entries[0].keyframeID)
        return NULL;
    SeekTableEntry* last = &table->entries[table->size - 1];
    if (frameID >= last->keyframeID) {
        // While the end is still -1, the last interval takes every later frame.
        if (last->nextKeyframeID >= 0 && frameID >= last->nextKeyframeID)
            return NULL;
        return last;
    }
    // First guess as if key frames were evenly spaced. With key frames 0, 10, 20 and 100, frame 25
    // gives 25 * 3 / 100 = 0, and the walk up stops at slot 2 (20 to 99).
    int64_t i = last->keyframeID > 0 ? frameID * (table->size - 1) / last->keyframeID : 0;
    if (i > table->size - 1)
        i = table->size - 1;
    if (frameID < table->entries[i].keyframeID) {
        while (i > 0 && frameID < table->entries[i].keyframeID)
            --i;
    } else {
        while (i < table->size - 1 && frameID >= table->entries[i].nextKeyframeID)
            ++i;
    }
    CODEC_CHECK(frameID >= table->entries[i].keyframeID && frameID < table->entries[i].nextKeyframeID);
    return &table->entries[i];
}

void seekTableClear(SeekTable* table)
{
    CODEC_CHECK(table != NULL);
    // The array and its grown capacity stay for the next fill; old entries are overwritten as new
    // ones are added.
    table->size = 0;
    table->firstTimestamp = AV_NOPTS_VALUE;
    table->bytePositions = false;
}
