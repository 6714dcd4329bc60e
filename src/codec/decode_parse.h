// What the parse pass does with each frame it reads: the key frames that open the intervals
// of the seek table.
#pragma once

#include <stdint.h>

struct SeekTable;

struct ParseState {
    int64_t lastKeyTimestamp;  // timestamp of the first frame or the last key frame; AV_NOPTS_VALUE at first
    bool skipNextKey;          // the video starts without a key frame
};

void parseStateInit(ParseState* state);

// Frame number c with timestamp d (never AV_NOPTS_VALUE) and its key-frame flag.
// The first frame opens the first interval, with the seek timestamp d when d is below 2, else
// 0. After a start without a key frame, the first key frame opens no interval. A later key
// frame opens one when its number and timestamp rise above the last entry's; one that does not
// (or whose entry cannot be stored) opens none, so its frames are reached from the interval
// before it.
void parseAddFrame(ParseState* state, SeekTable* table, int64_t c, int64_t d, bool key);
