#include "codec/decode.h"

#include <errno.h>
#include <stdlib.h>

#include <vector>

#include "codec/codec_check.h"
#include "codec/decode_parse.h"
#include "codec/frame_cache.h"
#include "codec/packet_table.h"
#include "codec/seek_table.h"
#include "codec/simple_decoder.h"

namespace {

const uint64_t kCacheSlots = 32;
// lastDecodedID when the reader's position is not known (after a read error or a failed seek):
// the next frame that is not cached is reached by a seek.
const int64_t kPositionUnknown = -2;
const int kSeekTableIncrement = 1024;

void progressBegin(const DecodeProgress* p)
{
    if (p && p->begin)
        p->begin(p->user, DECODE_PARSE_MESSAGE);
}

void progressUpdate(const DecodeProgress* p, int percent)
{
    if (p && p->update)
        p->update(p->user, percent);
}

void progressEnd(const DecodeProgress* p)
{
    if (p && p->end)
        p->end(p->user);
}

}  // namespace

void emptyInitStub()
{
}

int decodeOpen(DecoderContext** dc, const char* fileName, bool parseOneFrame, SeekTable* table, int frameCount,
               const DecodeProgress* progress, const DecodeOptions* options)
{
    CODEC_CHECK(dc != NULL);
    CODEC_CHECK(fileName != NULL);
    // A given table belongs to the context from here on, also when the open fails.
    if (frameCount < 1) {
        if (table)
            seekTableDestroy(&table);
        return AVERROR(EINVAL);
    }
    errno = 0;
    DecoderContext* ctx = static_cast<DecoderContext*>(calloc(1, sizeof(DecoderContext)));
    if (!ctx) {
        int err = -(errno ? errno : ENOMEM);
        if (table)
            seekTableDestroy(&table);
        return err;
    }
    int ret = sdOpen(&ctx->sd, fileName);
    if (ret < 0) {
        if (table)
            seekTableDestroy(&table);
        free(ctx);
        return ret;
    }
    ctx->props = ctx->sd->props;
    if (options && options->rgbOnly)
        sdSetYuvPicture(ctx->sd, false);
    // An image sequence's reader knows the real number of images; a video takes the count given
    // (the parse pass corrects it when the file holds another number of frames).
    if (ctx->sd->mediaType != MEDIATYPE_SEQUENCE)
        ctx->props->frameCount = frameCount;
    const bool tableGiven = table != NULL;
    if (table) {
        ctx->table = table;
    } else {
        ret = seekTableCreate(&ctx->table, kSeekTableIncrement);
        if (ret < 0) {
            sdClose(&ctx->sd);
            free(ctx);
            return ret;
        }
    }
    ret = frameCacheCreate(&ctx->cache, kCacheSlots);
    if (ret < 0) {
        seekTableDestroy(&ctx->table);
        sdClose(&ctx->sd);
        free(ctx);
        return ret;
    }
    ctx->lastDecodedID = -1;
    ctx->currentFrameID = -1;
    ctx->readPackets = !(options && options->decodeEveryFrame);
    if (!tableGiven) {
        ret = decodeParse(ctx, parseOneFrame, progress);
        if (ret < 0) {
            decodeClose(&ctx);
            return ret;
        }
    }
    *dc = ctx;
    int64_t got = decodeGetFrame(ctx, 0);
    return got < 0 ? static_cast<int>(got) : 0;
}

void decodeClose(DecoderContext** dc)
{
    CODEC_CHECK(dc != NULL && *dc != NULL);
    DecoderContext* ctx = *dc;
    if (ctx->table)
        seekTableDestroy(&ctx->table);
    if (ctx->cache)
        frameCacheDestroy(&ctx->cache);
    if (ctx->sd)
        sdClose(&ctx->sd);
    free(ctx);
    *dc = NULL;
}

namespace {

// Builds the table from the packets when they give the same table as decoding every frame:
// 1 when it did (the reader is back at the start), 0 when the decoding pass must run (the
// reader is back at the start), negative when the reader cannot go back.
int parseFromPackets(DecoderContext* dc)
{
    std::vector<PacketInfo> packets;
    PacketTableResult result{false, nullptr, 0};
    const int readRet = packetTableRead(dc->sd->format, dc->sd->videoIndex, &packets, &result, nullptr, nullptr);
    int ret = sdRewind(dc->sd);
    if (ret < 0)
        return ret;
    if (readRet == 0 && result.usable) {
        // How many frames the decoder holds back: the first frame it delivers tells, and the
        // second must carry the timestamp of the packet after.
        int lag = -1;
        AVFrame* frame = av_frame_alloc();
        if (frame && sdReadFrame(dc->sd, SD_READ_VIDEO, frame) >= 0)
            lag = packetTableLag(packets, frame->pkt_dts);
        if (frame && lag >= 0 && static_cast<size_t>(lag) + 1 < packets.size()) {
            av_frame_unref(frame);
            if (sdReadFrame(dc->sd, SD_READ_VIDEO, frame) < 0 || frame->pkt_dts != packets[lag + 1].dts)
                lag = -1;
        }
        av_frame_free(&frame);
        ret = sdRewind(dc->sd);
        if (ret < 0)
            return ret;
        if (lag >= 0)
            result = packetTableBuild(packets, lag, dc->table);
        else
            result = PacketTableResult{false, "first frames whose timestamps do not follow the packets", 0};
    }
    dc->packetTableReason = result.usable ? nullptr : result.reason;
    if (readRet < 0 || !result.usable)
        return 0;
    dc->tableFromPackets = true;
    dc->props->frameCount = result.frames;
    seekTableFinish(dc->table, result.frames);
    dc->lastDecodedID = -1;
    return 1;
}

}  // namespace

int decodeParse(DecoderContext* dc, bool parseOneFrame, const DecodeProgress* progress)
{
    CODEC_CHECK(dc != NULL);
    if (dc->sd->mediaType == MEDIATYPE_SEQUENCE) {
        seekTableFinish(dc->table, 0);
        return 0;
    }
    VideoProps* props = dc->props;
    if (props->frameCount <= 0)
        return 0;
    dc->tableFromPackets = false;
    progressBegin(progress);
    if (!parseOneFrame && dc->readPackets) {
        int fromPackets = parseFromPackets(dc);
        if (fromPackets != 0) {
            if (fromPackets > 0)
                progressUpdate(progress, 100);
            progressEnd(progress);
            return fromPackets < 0 ? fromPackets : 0;
        }
    }
    AVFrame* frame = av_frame_alloc();
    if (!frame) {
        progressEnd(progress);
        return AVERROR(ENOMEM);
    }
    int64_t c = 0;
    ParseState state;
    parseStateInit(&state);
    int lastPercent = -1;
    int readResult = 0;
    for (;;) {
        readResult = sdReadFrame(dc->sd, SD_READ_VIDEO, frame);
        if (readResult < 0)
            break;
        // FFmpeg 5.1 has no key-frame flag in AVFrame::flags; the field says it.
        if (frame->pkt_dts != AV_NOPTS_VALUE)
            parseAddFrame(&state, dc->table, c, frame->pkt_dts, frame->key_frame != 0);
        av_frame_unref(frame);
        c += 1;
        int percent = static_cast<int>(c * 100 / props->frameCount);
        if (percent > 100)
            percent = 100;
        if (percent != lastPercent) {
            progressUpdate(progress, percent);
            lastPercent = percent;
        }
        if (parseOneFrame)
            break;
    }
    if (c > 0 && lastPercent != 100)
        progressUpdate(progress, 100);  // the file held fewer frames than the count given
    progressEnd(progress);
    av_frame_free(&frame);
    if (c == 0)
        return readResult == AVERROR_EOF ? AVERROR_INVALIDDATA : readResult;
    // The whole file was read: its real number of frames replaces the probed one.
    if (!parseOneFrame)
        props->frameCount = c;
    if (dc->table->size == 0)
        seekTableAdd(dc->table, 0, 0);  // no frame had a timestamp: one interval from the start
    seekTableFinish(dc->table, props->frameCount);
    dc->lastDecodedID = -1;
    return sdRewind(dc->sd);
}

namespace {

// Reads frames after a seek to the interval of entry e until its key frame is found (frames
// before it are dropped) and caches it as frame e.keyframeID. The key frame is known by its
// timestamp: 1 when it was found, 0 when the seek landed past it (or the media ended first),
// negative on a read error.
int findKeyFrame(DecoderContext* dc, const SeekTableEntry& e)
{
    for (;;) {
        AVFrame* out = frameCacheReserve(dc->cache, e.keyframeID);
        int ret = sdReadFrame(dc->sd, SD_READ_VIDEO, out);
        if (ret < 0) {
            frameCacheUnrefSpare(dc->cache);
            if (ret == AVERROR_EOF)
                return 0;
            dc->lastDecodedID = kPositionUnknown;
            return ret;
        }
        dc->framesRead += 1;
        const int64_t stamp = out->pkt_dts;
        if (stamp == AV_NOPTS_VALUE) {
            frameCacheUnrefSpare(dc->cache);  // a frame without timestamps: the seek cannot be checked
            return 0;
        }
        if (stamp < e.timestamp) {
            frameCacheUnrefSpare(dc->cache);  // lies before the key frame
            continue;
        }
        if (stamp != e.timestamp) {
            frameCacheUnrefSpare(dc->cache);  // the seek landed after the key frame
            return 0;
        }
        frameCacheCommit(dc->cache);
        dc->lastDecodedID = e.keyframeID;
        return 1;
    }
}

// Positions the reader so that decoding forward from lastDecodedID + 1 delivers the right
// frames, for a frame in the interval of table entry `index`.
//
// A seek is trusted only when the key frame that opened the interval during the parse pass
// comes out again with the same timestamp (frames before it are dropped). Some containers
// (MPEG program and transport streams) land after the key frame asked for, so the seek is
// tried again from the timestamps of the one and two intervals before. The first interval,
// and every case where no seek is trusted, starts from the start of the media, where frame 0
// is the first frame delivered.
int seekToInterval(DecoderContext* dc, int32_t index)
{
    SeekTable* table = dc->table;
    if (table->size == 0) {
        // No table (an image sequence): the timestamp is the position itself.
        const SeekTableEntry& e = table->fallback;
        int ret = sdSeek(dc->sd, e.timestamp);
        if (ret < 0) {
            dc->lastDecodedID = kPositionUnknown;
            return ret;
        }
        dc->seeks += 1;
        dc->lastDecodedID = e.keyframeID - 1;
        return 0;
    }
    const int kAttempts = 3;
    const SeekTableEntry target = table->entries[index];
    for (int attempt = 0; index > 0 && attempt < kAttempts && index - attempt >= 0; ++attempt) {
        if (sdSeek(dc->sd, table->entries[index - attempt].timestamp) < 0)
            continue;
        dc->seeks += 1;
        dc->lastDecodedID = kPositionUnknown;
        int ret = findKeyFrame(dc, target);
        if (ret < 0)
            return ret;
        if (ret == 1)
            return 0;
        dc->missedSeeks += 1;
    }
    // From the start: a seek to the first entry is trusted when frame 0 comes out with its own
    // timestamp; otherwise the media is opened again.
    if (table->firstTimestamp != AV_NOPTS_VALUE && table->entries[0].keyframeID == 0) {
        const SeekTableEntry first{0, table->entries[0].nextKeyframeID, table->firstTimestamp};
        if (sdSeek(dc->sd, table->entries[0].timestamp) >= 0) {
            dc->seeks += 1;
            dc->lastDecodedID = kPositionUnknown;
            int ret = findKeyFrame(dc, first);
            if (ret < 0)
                return ret;
            if (ret == 1)
                return 0;
            dc->missedSeeks += 1;
        }
    }
    int ret = sdRewind(dc->sd);
    if (ret < 0) {
        dc->lastDecodedID = kPositionUnknown;
        return ret;
    }
    dc->lastDecodedID = -1;
    dc->seeks += 1;
    dc->rewinds += 1;
    return 0;
}

}  // namespace

int64_t decodeGetFrame(DecoderContext* dc, int64_t frameID)
{
    CODEC_CHECK(dc != NULL);
    CODEC_CHECK(frameID >= 0 && frameID < dc->props->frameCount);
    AVFrame* frame = frameCacheLookup(dc->cache, frameID);
    if (!frame) {
        const SeekTableEntry* found = seekTableFind(dc->table, frameID);
        if (!found)
            return -1;
        const SeekTableEntry e = *found;
        const int64_t last = dc->lastDecodedID;
        const bool forward =
            last + 1 == frameID || (e.keyframeID <= last && last < e.nextKeyframeID && last < frameID);
        if (!forward) {
            const int32_t index = dc->table->size > 0 ? static_cast<int32_t>(found - dc->table->entries) : 0;
            int ret = seekToInterval(dc, index);
            if (ret < 0)
                return ret;
        }
        while (dc->lastDecodedID < frameID) {
            AVFrame* out = frameCacheReserve(dc->cache, dc->lastDecodedID + 1);
            int ret = sdReadFrame(dc->sd, SD_READ_VIDEO, out);
            if (ret < 0) {
                frameCacheUnrefSpare(dc->cache);
                // At the end the reader stays where it is; after an error its position is lost.
                if (ret != AVERROR_EOF)
                    dc->lastDecodedID = kPositionUnknown;
                return ret;
            }
            dc->framesRead += 1;
            dc->lastDecodedID += 1;
            frameCacheCommit(dc->cache);
        }
        frame = frameCacheLookup(dc->cache, frameID);
        if (!frame)
            return -1;
    }
    int ret = sdConvertFrame(dc->sd, frame, frameID);
    if (ret < 0)
        return ret;
    dc->currentFrameID = frameID;
    return frameID;
}

int64_t decodeNextFrame(DecoderContext* dc)
{
    CODEC_CHECK(dc != NULL);
    if (dc->currentFrameID + 1 >= dc->props->frameCount)
        return -1;
    return decodeGetFrame(dc, dc->currentFrameID + 1);
}

void decodeSetSeekTable(DecoderContext* dc, SeekTable* table)
{
    CODEC_CHECK(dc != NULL);
    if (dc->table && dc->table != table)
        seekTableDestroy(&dc->table);
    dc->table = table;
}

SeekTable* decodeGetSeekTable(DecoderContext* dc)
{
    CODEC_CHECK(dc != NULL);
    return dc->table;
}

const VideoProps* decodeGetProps(const DecoderContext* dc)
{
    CODEC_CHECK(dc != NULL);
    return dc->props;
}
