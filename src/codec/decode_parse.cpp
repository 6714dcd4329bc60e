/*
 * Builds the seek table's intervals from frames passed one per call after parseStateInit, with
 * ParseState carrying what earlier frames decided.
 */
#include "codec/decode_parse.h"

extern "C" {
#include <libavutil/avutil.h>
}

#include "codec/codec_check.h"
#include "codec/seek_table.h"

void parseStateInit(ParseState* state)
{
    CODEC_CHECK(state != NULL);
    state->lastKeyTimestamp = AV_NOPTS_VALUE;
    state->skipNextKey = false;
}

void parseAddFrame(ParseState* state, SeekTable* table, int64_t c, int64_t d, bool key)
{
    CODEC_CHECK(state != NULL);
    CODEC_CHECK(table != NULL);
    // An unset d would leave lastKeyTimestamp unset, and the next frame would be taken for the
    // first again.
    CODEC_CHECK(d != AV_NOPTS_VALUE);
    if (state->lastKeyTimestamp == AV_NOPTS_VALUE) {
        // A d of 1 or -5 is kept, 3600 becomes 0; firstTimestamp still records 3600.
        if (seekTableCheck(table, c, d < 2 ? d : 0))
            seekTableAdd(table, c, d < 2 ? d : 0);
        table->firstTimestamp = d;
        state->lastKeyTimestamp = d;
        if (!key)
            state->skipNextKey = true;
        return;
    }
    if (!key)
        return;
    if (state->skipNextKey) {
        // Its frames are reached by decoding from the start of the video.
        state->skipNextKey = false;
    } else if (seekTableCheck(table, c, d)) {
        seekTableAdd(table, c, d);
    }
    state->lastKeyTimestamp = d;
}
