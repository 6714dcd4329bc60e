// The key-frame seek table: the intervals of a video, each opened by a key frame, with the
// timestamp to seek to for it (or, in a table of byte positions, the position in the file of its
// key frame's packet). Built in order by the parse pass, then finished once.
#pragma once

#include <stdint.h>

struct SeekTableEntry {
    int64_t keyframeID;      // the key frame that opens the interval
    int64_t nextKeyframeID;  // first frame of the next interval; -1 while last and unfinished
    int64_t timestamp;       // where to seek for this interval: in the stream's time base, or a byte position
};

struct SeekTable {
    SeekTableEntry* entries;
    int32_t size;       // entries in use
    int32_t capacity;   // entries allocated
    int32_t increment;  // growth step in entries
    // The answer for an empty table (an image sequence): {n, n + 1, n}, rewritten per lookup.
    SeekTableEntry fallback;
    // The timestamp of frame 0 as the parse pass read it (the first entry's seek timestamp may
    // be 0 instead); AV_NOPTS_VALUE when unknown.
    int64_t firstTimestamp;
    // The seek values (and firstTimestamp) are byte positions in the file, not timestamps: the
    // file's timestamps start again within it (files joined end to end), so a timestamp does not
    // name one place. False after seekTableCreate and seekTableClear.
    bool bytePositions;
};

// Returns 0 or the negated errno; *table must be null.
int seekTableCreate(SeekTable** table, int increment);
void seekTableDestroy(SeekTable** table);
// 1 when an entry {frameID, timestamp} may be appended (both above the last entry's), else 0.
int seekTableCheck(const SeekTable* table, int64_t frameID, int64_t timestamp);
// Appends an entry; 0, or -1 when the table cannot grow (it is then unchanged).
int seekTableAdd(SeekTable* table, int64_t keyframeID, int64_t timestamp);
// Removes every entry (the table is then as made by seekTableCreate).
void seekTableClear(SeekTable* table);
// Closes the last interval after frame nbFrames (its nextKeyframeID becomes nbFrames + 1).
void seekTableFinish(SeekTable* table, int64_t nbFrames);
// The entry of the interval that holds frameID; for an empty table the fallback entry
// {frameID, frameID + 1, frameID}; null when frameID lies before the first interval or after
// the end of a finished table.
SeekTableEntry* seekTableFind(SeekTable* table, int64_t frameID);
