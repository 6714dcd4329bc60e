#include "codec/decode.h"

#include <errno.h>
#include <stdlib.h>

#include <algorithm>
#include <new>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
}

#include "codec/codec_check.h"
#include "codec/decode_parse.h"
#include "codec/frame_cache.h"
#include "codec/frame_checksum.h"
#include "codec/frame_identity.h"
#include "codec/frame_times.h"
#include "codec/packet_table.h"
#include "codec/seek_table.h"
#include "codec/simple_decoder.h"

namespace {

const uint64_t kCacheSlots = 32;
// Slots of the cache while it holds converted pictures: fewer, so that a large source costs the
// program no more than 1.6 times what a 1080p one does (24 pictures of 6 MB at 1920 x 1080).
const uint64_t kPictureSlots = 24;
// Of the frames a jump decodes on its way, the pictures cache keeps the last few (each costs a
// conversion); a step back from a cached frame keeps as many as the cache holds.
const int64_t kPicturesOnTheWay = 4;
// lastDecodedID when the reader's position is not known (after a read error or a failed seek):
// the next frame that is not cached is reached by a seek.
const int64_t kPositionUnknown = -2;
const int kSeekTableIncrement = 1024;
// What fetchFrame returns when the table was found wrong and made again: the request starts over.
const int kStartOver = 1;
// What a frame request returns while the open checks the ways to the frames near damage (see
// chooseWays): a frame on the way is not the linear decode's.
const int kWayDiffers = 2;
// What the seek of a request returns when a frame it decoded met damage the table read from the
// packets did not know: the table is made again (see rebuildTable).
const int kMetDamage = 3;
const int kSeekAttempts = 3;
// Each start-over of a request follows a change that cannot repeat without bound (a seek level
// raised, a way given up, the table made by decoding, the identities dropped).
const int kMaxRounds = 2 * kSeekAttempts + 4;
// The decoder tells of damage some frames after or before the frame it spoils (frames are
// delivered in presentation order, decoded in another): the intervals within the most frames a
// decoder holds back of where it told are the ones whose seeks the open checks.
const int64_t kDamageReach = 32;
// Where the seeks for a table entry start (DecodePrivate::ways): at the entry's own key frame, at
// the start of the file, or (any other value) at the key frame of that entry.
const int32_t kOwnSeek = -2;
const int32_t kFromStart = -1;
// The ways the open tries for an interval near damage: from its own key frame, then from those of
// the intervals before it.
const int kWayCandidates = 3;
// The most frames a request decodes before the key frame of the frame's own interval on a way
// around damage, and the most pixels those frames may hold (120 frames of 1920 x 1080, about 0.4 s
// of one decoding thread): a longer way is left to the caller's decodeRescan, with its progress
// (DecodeOptions::rescanByCaller).
const int64_t kWayFrames = 120;
const int64_t kWayPixels = kWayFrames * 1920 * 1080;

void progressBegin(const DecodeProgress* p, const char* message = DECODE_PARSE_MESSAGE)
{
    if (p && p->begin)
        p->begin(p->user, message);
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

bool progressKeepGoing(const DecodeProgress* p)
{
    return !p || !p->keepGoing || p->keepGoing(p->user);
}

// Whether the decoder met damage since it had met `before` errors (among them pictures it left
// partly unwritten, this frame's or those decoded before it: see frame_buffers.h), or in this frame
// (a frame it made with errors concealed).
bool metDamage(const SimpleDecoder* sd, int64_t before, const AVFrame* frame)
{
    return sd->decodeErrors != before ||
           (frame && (frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT)));
}

// The key a frame is known by (see frame_identity.h).
int64_t frameKey(const FrameIdentity* identity, const AVFrame* frame)
{
    if (identity->byPosition)
        return frame->pkt_pos >= 0 ? frame->pkt_pos : AV_NOPTS_VALUE;
    return frame->pts;
}

}  // namespace

// The decoder's own state beside the public fields.
struct DecodePrivate {
    // The pictures cache (DecoderContext::cachePictures): where a frame is decoded before it is
    // converted, and the pool of picture buffers of the cache's entries.
    AVFrame* source = nullptr;
    AVBufferPool* pictures = nullptr;
    size_t pictureBytes = 0;
    bool yuvMade = false;  // the YUV picture was made when the cache's mode was chosen
    bool cacheDecoderFrames = false;
    // The linear decode's frame identities, and the reader's position: whether it was reached by
    // a seek (else by decoding from the start), and for which table entry.
    FrameIdentity identity;
    bool fromSeek = false;
    // Seeks that delivered other frames than the linear decode, per table entry: the next seek for
    // that interval starts that many intervals earlier (at kSeekAttempts, from the start).
    std::vector<uint8_t> failedSeeks;
    int32_t seekEntry = 0;
    int seekAttempt = 0;
    // The largest frame count the caller was told (frame numbers below it are not a mistake).
    int64_t countGiven = 0;
    // A table found wrong waits for the caller's decodeRescan (DecodeOptions::rescanByCaller);
    // a rescan that was stopped leaves the context serving no frame.
    bool rescanByCaller = false;
    bool needsRescan = false;
    bool stopped = false;
    // Decoding errors counted when the decoder was last checked for damage the table did not know.
    int64_t errorsKnown = 0;
    // Where the seeks for each table entry start (kOwnSeek, kFromStart or an entry; see
    // seekToInterval); every entry its own while empty. Near damage the open chose them by checking
    // the frames every way gives against the linear decode's.
    std::vector<int32_t> ways;
    // The checksums of the linear decode's frames, by frame number, where the pass that decoded
    // every frame on one thread met damage (empty otherwise): a frame reached by a seek that gives
    // another one is not served, and the way that gave it is given up.
    std::vector<uint64_t> sums;
    // A frame whose way is longer than a request may decode (see kWayFrames): the caller's
    // decodeRescan decodes it. -1 when none waits.
    int64_t wayFrame = -1;
    // Ways of any length are taken (decodeRescan's way to a frame, the open's checks of the ways).
    bool anyWay = false;
    // The open checks the ways: a frame that is not the linear decode's ends the request with
    // kWayDiffers, and nothing is given up.
    bool checkingWays = false;
    // The progress of a long decode inside a request (the checks, decodeRescan's way to a frame).
    struct WayProgress* wayProgress = nullptr;
    // The frame that was found not to be the linear decode's last (kWayDiffers).
    int64_t differs = -1;
    // The frames' own times, as the parse pass read them (the average rate until it did).
    FrameTimes times;
    // Two frames of the linear decode share a presentation timestamp (files joined end to end): a
    // seek by timestamp may land in another part, on a frame of that time. A key frame is then
    // found after such a seek only by its key (see findKeyFrame), and where the frames are known
    // by none, they are reached by decoding from the start.
    bool stampsRepeat = false;
};

// Counts the frames a long decode inside a request goes through and reports them.
struct WayProgress {
    const DecodeProgress* progress;
    int64_t done;
    int64_t total;
    int lastPercent;
};

namespace {

// Chooses what the cache holds: the converted pictures where they take less memory than the
// decoder's frames (sources larger than the output), else the decoder's frames. The cache is
// emptied when the choice changes.
int choosePictureCache(DecoderContext* dc)
{
    DecodePrivate* p = dc->priv;
    SimpleDecoder* sd = dc->sd;
    p->yuvMade = dc->props->yuv[0] != NULL;
    bool pictures = false;
    if (!p->cacheDecoderFrames && sd->mediaType != MEDIATYPE_SEQUENCE && sd->video) {
        const AVCodecContext* codec = sd->video->codecCtx;
        const int frameBytes = av_image_get_buffer_size(codec->pix_fmt, codec->width, codec->height, 1);
        pictures = frameBytes > 0 && sdPicturesSize(sd) < static_cast<size_t>(frameBytes);
    }
    if (pictures == dc->cachePictures && (!pictures || p->pictureBytes == sdPicturesSize(sd)))
        return 0;
    const uint64_t slots = pictures ? kPictureSlots : kCacheSlots;
    if (dc->cache->size != slots) {
        FrameCache* cache = NULL;
        int ret = frameCacheCreate(&cache, slots);
        if (ret < 0)
            return ret;
        frameCacheDestroy(&dc->cache);
        dc->cache = cache;
    }
    frameCacheClear(dc->cache);
    av_buffer_pool_uninit(&p->pictures);
    p->pictureBytes = 0;
    dc->cachePictures = false;
    if (!pictures)
        return 0;
    if (!p->source)
        p->source = av_frame_alloc();
    p->pictureBytes = sdPicturesSize(sd);
    p->pictures = av_buffer_pool_init(p->pictureBytes, av_buffer_alloc);
    if (!p->source || !p->pictures) {
        av_buffer_pool_uninit(&p->pictures);
        p->pictureBytes = 0;
        return AVERROR(ENOMEM);
    }
    dc->cachePictures = true;
    return 0;
}

void freePrivate(DecoderContext* dc)
{
    if (!dc->priv)
        return;
    av_frame_free(&dc->priv->source);
    av_buffer_pool_uninit(&dc->priv->pictures);
    delete dc->priv;
    dc->priv = NULL;
}

}  // namespace

void decodeKeepLibraryErrorsOnly()
{
    av_log_set_level(AV_LOG_ERROR);
}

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
    ctx->priv = new (std::nothrow) DecodePrivate;
    if (!ctx->priv) {
        if (table)
            seekTableDestroy(&table);
        sdClose(&ctx->sd);
        free(ctx);
        return AVERROR(ENOMEM);
    }
    ctx->priv->cacheDecoderFrames = options && options->cacheDecoderFrames;
    ctx->priv->rescanByCaller = options && options->rescanByCaller;
    frameTimesAverage(&ctx->priv->times, ctx->sd->video ? ctx->sd->video->stream : nullptr, ctx->props->fps);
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
            freePrivate(ctx);
            free(ctx);
            return ret;
        }
    }
    ret = frameCacheCreate(&ctx->cache, kCacheSlots);
    if (ret < 0) {
        seekTableDestroy(&ctx->table);
        sdClose(&ctx->sd);
        freePrivate(ctx);
        free(ctx);
        return ret;
    }
    ret = choosePictureCache(ctx);
    if (ret < 0) {
        decodeClose(&ctx);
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
    ctx->priv->countGiven = ctx->props->frameCount;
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
    freePrivate(ctx);
    free(ctx);
    *dc = NULL;
}

namespace {

// Builds the table from the packets when they give the same table as decoding every frame:
// 1 when it did (the reader is back at the start), 0 when the decoding pass must run (the
// reader is back at the start; *damaged tells whether the packets showed damage), negative when
// the reader cannot go back.
int parseFromPackets(DecoderContext* dc, bool* damaged)
{
    std::vector<PacketInfo> packets;
    PacketTableResult result{false, nullptr, 0};
    const int readRet = packetTableRead(dc->sd->format, dc->sd->videoIndex, &packets, &result, nullptr, nullptr);
    *damaged = result.damaged;
    int ret = sdRewind(dc->sd);
    if (ret < 0)
        return ret;
    if (readRet == 0 && result.usable) {
        // How many frames the decoder holds back: the stream's headers tell (the frames' keys
        // check every frame the decoder delivers), else the first frame it delivers tells, and the
        // second must carry the timestamp of the packet after.
        int lag = result.lag;
        if (lag < 0) {
            AVFrame* frame = av_frame_alloc();
            if (frame && sdReadFrame(dc->sd, SD_READ_VIDEO, frame) >= 0)
                lag = packetTableLag(packets, frame->pkt_dts);
            if (frame && lag >= 0 && static_cast<size_t>(lag) + 1 < packets.size()) {
                av_frame_unref(frame);
                if (sdReadFrame(dc->sd, SD_READ_VIDEO, frame) < 0 || frame->pkt_dts != packets[lag + 1].dts)
                    lag = -1;
            }
            av_frame_free(&frame);
            // The first frames already met damage: the headers did not show all of it.
            if (dc->sd->decodeErrors != 0) {
                lag = -1;
                *damaged = true;
            }
            ret = sdRewind(dc->sd);
            if (ret < 0)
                return ret;
        }
        if (lag >= 0)
            result = packetTableBuild(packets, lag, dc->table, result.openGroups);
        else if (dc->sd->decodeErrors != 0)
            result = PacketTableResult{false, "first frames that met damage", 0};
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
    // Frame i is the packet with the i-th presentation timestamp (each shown once, checked above).
    std::vector<std::pair<int64_t, int64_t>> shown(packets.size());
    for (size_t i = 0; i < packets.size(); ++i)
        shown[i] = {packets[i].pts, packets[i].pos};
    std::sort(shown.begin(), shown.end());
    std::vector<int64_t> pts(packets.size()), positions(packets.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        pts[i] = shown[i].first;
        positions[i] = shown[i].second;
    }
    frameIdentityChoose(&dc->priv->identity, positions, pts);
    frameTimesSet(&dc->priv->times, pts, false, result.frames, dc->sd->video->stream, dc->props->fps);
    dc->priv->errorsKnown = dc->sd->decodeErrors;
    return 1;
}

}  // namespace

namespace {

bool wayProgressStep(WayProgress* w)
{
    w->done += 1;
    const int percent = static_cast<int>(std::min<int64_t>(100, w->done * 100 / std::max<int64_t>(w->total, 1)));
    if (percent != w->lastPercent) {
        progressUpdate(w->progress, percent);
        w->lastPercent = percent;
    }
    return progressKeepGoing(w->progress);
}

// The table entries whose intervals lie within kDamageReach frames of a frame at which the
// decoder met damage, in order.
std::vector<int32_t> entriesNearDamage(const SeekTable* table, const std::vector<int64_t>& damageAt)
{
    std::vector<int32_t> near;
    for (int32_t i = 0; i < table->size; ++i) {
        const SeekTableEntry& e = table->entries[i];
        for (int64_t at : damageAt)
            if (e.nextKeyframeID > at - kDamageReach && e.keyframeID <= at + kDamageReach) {
                near.push_back(i);
                break;
            }
    }
    return near;
}

int chooseWays(DecoderContext* dc, const std::vector<int32_t>& near, const DecodeProgress* progress);

// Whether two of the timestamps (AV_NOPTS_VALUE left out) are equal.
bool stampsRepeat(std::vector<int64_t> stamps)
{
    stamps.erase(std::remove(stamps.begin(), stamps.end(), AV_NOPTS_VALUE), stamps.end());
    std::sort(stamps.begin(), stamps.end());
    return std::adjacent_find(stamps.begin(), stamps.end()) != stamps.end();
}

// After the table was read from the packets: whether the frames decoded to check it (the reader
// is back at the start) met damage. Frame threads tell of it in their log as they decode, which
// may be after the frame that was read, so this is asked once the decoder was closed: it then
// has told of every packet it was given, and the answer is the same on every open. When they
// did, the table is given up (the frames are decoded instead).
bool firstFramesMetDamage(DecoderContext* dc, int64_t errorsBefore)
{
    sdTakeLoggedDamage(dc->sd);
    if (dc->sd->decodeErrors == errorsBefore)
        return false;
    dc->tableFromPackets = false;
    dc->packetTableReason = "first frames that met damage";
    seekTableClear(dc->table);
    frameIdentityClear(&dc->priv->identity);
    dc->priv->errorsKnown = dc->sd->decodeErrors;
    return true;
}

// Where the file's timestamps may start again within it (MPEG program and transport streams, as
// files joined end to end are), the parse pass also keeps the key frames by their packets' byte
// positions. A key frame whose timestamp does not follow the one before is left out of the table
// of timestamps (a seek to its timestamp would land in the first part): when that left out key
// frames the positions hold, and the frames are known by their positions, the table of positions
// is taken and the seeks go by position. Freed unless taken.
class PositionTable {
public:
    explicit PositionTable(bool wanted)
    {
        if (wanted && seekTableCreate(&table_, kSeekTableIncrement) == 0)
            table_->bytePositions = true;
    }
    ~PositionTable()
    {
        if (table_)
            seekTableDestroy(&table_);
    }
    PositionTable(const PositionTable&) = delete;
    PositionTable& operator=(const PositionTable&) = delete;
    // At the start of each pass.
    void Begin()
    {
        parseStateInit(&state_);
        if (!table_)
            return;
        seekTableClear(table_);
        table_->bytePositions = true;
    }
    // A frame without a position opens no interval; frame 0 opens the first at the file's start.
    void Add(int64_t frame, int64_t position, bool key)
    {
        if (table_ && frame == 0 && position < 0)
            position = 0;
        if (table_ && position >= 0)
            parseAddFrame(&state_, table_, frame, position, key);
    }
    // Takes the place of *table when the frames are known by their positions and the timestamps
    // left out key frames the positions hold, or repeat (a seek to a timestamp may then land on
    // another part's key frame of that time, one whose packet has no position to tell it by).
    void TakeOverWhereBetter(SeekTable** table, const FrameIdentity& identity, bool stampsRepeat)
    {
        if (table_ && identity.byPosition && (table_->size > (*table)->size || stampsRepeat))
            std::swap(*table, table_);
    }

private:
    SeekTable* table_ = nullptr;
    ParseState state_;
};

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
    DecodePrivate* p = dc->priv;
    frameIdentityClear(&p->identity);
    p->failedSeeks.clear();
    p->ways.clear();
    p->sums.clear();
    p->wayFrame = -1;
    p->fromSeek = false;
    p->stampsRepeat = false;
    frameTimesAverage(&p->times, dc->sd->video->stream, props->fps);
    progressBegin(progress);
    bool damageShown = false;
    // The packets of joined Matroska files are read part by part by the reader alone: their table
    // comes from decoding them.
    if (sdJoinedParts(dc->sd))
        dc->packetTableReason = "Matroska files joined end to end";
    if (!parseOneFrame && dc->readPackets && !sdJoinedParts(dc->sd)) {
        const int64_t errorsBefore = dc->sd->decodeErrors;
        int fromPackets = parseFromPackets(dc, &damageShown);
        if (fromPackets > 0 && firstFramesMetDamage(dc, errorsBefore)) {
            fromPackets = 0;  // decoded every frame, by one thread (see below)
            damageShown = true;
        }
        if (fromPackets != 0) {
            if (fromPackets > 0)
                progressUpdate(progress, 100);
            progressEnd(progress);
            return fromPackets < 0 ? fromPackets : 0;
        }
    }
    // Frame threads decode the frames after damage differently from one run to the next: a video
    // whose packets show damage is decoded by one thread from the start, and one where the pass
    // meets damage is decoded again by one thread from the start, so that its frames are the ones
    // every later decode gives.
    if (damageShown && !parseOneFrame) {
        int ret = sdDecodeAsDamaged(dc->sd);
        if (ret >= 0)
            ret = sdRewind(dc->sd);
        if (ret < 0) {
            progressEnd(progress);
            return ret;
        }
    }
    AVFrame* frame = av_frame_alloc();
    if (!frame) {
        progressEnd(progress);
        return AVERROR(ENOMEM);
    }
    int64_t c = 0;
    std::vector<int64_t> shown;
    std::vector<int64_t> positions;
    std::vector<int64_t> damageAt;  // frame numbers at which the decoder met damage
    std::vector<uint64_t> sums;     // the frames' checksums, where one thread decodes them
    int lastPercent = -1;
    int readResult = 0;
    PositionTable byPosition(!parseOneFrame && sdCanSeekBytes(dc->sd));
    for (int pass = 0; pass < 2; ++pass) {
        byPosition.Begin();
        c = 0;
        shown.clear();
        positions.clear();
        damageAt.clear();
        sums.clear();
        lastPercent = -1;
        ParseState state;
        parseStateInit(&state);
        const bool threaded = sdDecodeThreads(dc->sd) > 1;
        bool again = false;
        int64_t errors = dc->sd->decodeErrors;
        for (;;) {
            readResult = sdReadFrame(dc->sd, SD_READ_VIDEO, frame);
            if (readResult < 0)
                break;
            if (threaded && !parseOneFrame && metDamage(dc->sd, errors, frame)) {
                again = true;  // decoded again by one thread, from the start
                av_frame_unref(frame);
                break;
            }
            // FFmpeg 5.1 has no key-frame flag in AVFrame::flags; the field says it.
            if (frame->pkt_dts != AV_NOPTS_VALUE)
                parseAddFrame(&state, dc->table, c, frame->pkt_dts, frame->key_frame != 0);
            byPosition.Add(c, frame->pkt_pos, frame->key_frame != 0);
            shown.push_back(frame->pts);
            positions.push_back(frame->pkt_pos);
            // What one thread decodes is what every later decode gives: the frames a seek near
            // damage delivers are checked against these (see chooseWays).
            if (!threaded && !parseOneFrame)
                sums.push_back(frameChecksum(frame));
            if (metDamage(dc->sd, errors, frame)) {
                // What the decoder makes of the frames after damage can depend on what it decoded
                // before the interval's key frame: the seeks to the intervals around it are checked
                // (see below).
                errors = dc->sd->decodeErrors;
                if (!parseOneFrame)
                    sdDecodeAsDamaged(dc->sd);  // one thread already: zeroed buffers from here on
                damageAt.push_back(c);
            }
            av_frame_unref(frame);
            c += 1;
            int percent = static_cast<int>(c * 100 / props->frameCount);
            if (percent > 100)
                percent = 100;
            if (percent > lastPercent) {
                progressUpdate(progress, percent);
                lastPercent = percent;
            }
            if (!progressKeepGoing(progress)) {
                readResult = AVERROR_EXIT;
                break;
            }
            if (parseOneFrame)
                break;
        }
        if (readResult == AVERROR_EXIT || !again)
            break;
        int ret = sdDecodeAsDamaged(dc->sd);
        if (ret >= 0)
            ret = sdRewind(dc->sd);
        if (ret < 0) {
            progressEnd(progress);
            av_frame_free(&frame);
            return ret;
        }
        seekTableClear(dc->table);
        progressUpdate(progress, 0);
    }
    av_frame_free(&frame);
    if (readResult == AVERROR_EXIT) {
        progressEnd(progress);
        return AVERROR_EXIT;
    }
    if (c > 0 && lastPercent != 100)
        progressUpdate(progress, 100);  // the file held fewer frames than the count given
    if (c == 0) {
        progressEnd(progress);
        return readResult == AVERROR_EOF ? AVERROR_INVALIDDATA : readResult;
    }
    // The whole file was read: its real number of frames replaces the probed one.
    if (!parseOneFrame) {
        props->frameCount = c;
        frameIdentityChoose(&p->identity, positions, shown);
        p->stampsRepeat = stampsRepeat(shown);
        frameTimesSet(&p->times, std::move(shown), false, c, dc->sd->video->stream, props->fps);
        byPosition.TakeOverWhereBetter(&dc->table, p->identity, p->stampsRepeat);
    }
    if (dc->table->size == 0)
        seekTableAdd(dc->table, 0, 0);  // no frame had a timestamp: one interval from the start
    seekTableFinish(dc->table, props->frameCount);
    dc->lastDecodedID = -1;
    dc->priv->errorsKnown = dc->sd->decodeErrors;
    // Near damage a seek to an interval's key frame may give other frames than the linear decode
    // (a B-frame referring to the lost frame, a spoiled key frame concealed from the frames before
    // it): each such interval is reached by the first way whose frames prove equal, from its own
    // key frame or from one before it, else from the start.
    int ret = 0;
    if (!parseOneFrame && !damageAt.empty()) {
        const std::vector<int32_t> near = entriesNearDamage(dc->table, damageAt);
        if (sums.size() == static_cast<size_t>(c))
            p->sums = std::move(sums);
        ret = chooseWays(dc, near, progress);
        dc->lastDecodedID = -1;
    }
    progressEnd(progress);
    if (ret < 0)
        return ret;
    return sdRewind(dc->sd);
}

namespace {

// Where the next frame the reader delivers goes, as frame id: the cache's spare entry, or (with
// the pictures cache) the frame it is decoded into before it is converted.
AVFrame* decodeTarget(DecoderContext* dc, int64_t id)
{
    AVFrame* spare = frameCacheReserve(dc->cache, id);
    return dc->cachePictures ? dc->priv->source : spare;
}

// Whether the frame the reader delivered last met damage that the table read from the packets
// did not know: the frames are then not known to be the linear decode's (and frame threads would
// decode them differently from run to run).
bool unknownDamage(const DecoderContext* dc, const AVFrame* frame)
{
    return dc->tableFromPackets && metDamage(dc->sd, dc->priv->errorsKnown, frame);
}

// Drops the frame delivered last.
void dropFrame(DecoderContext* dc)
{
    if (dc->cachePictures)
        av_frame_unref(dc->priv->source);
    frameCacheUnrefSpare(dc->cache);
}

// Whether the frame delivered last, reached through a seek, is the linear decode's frame id
// (where the linear decode's checksums are known, see DecodePrivate::sums).
bool linearFrame(DecoderContext* dc, int64_t id)
{
    const DecodePrivate* p = dc->priv;
    if (id < 0 || static_cast<size_t>(id) >= p->sums.size())
        return true;
    const AVFrame* decoded = dc->cachePictures ? p->source : dc->cache->spare->frame;
    return frameChecksum(decoded) == p->sums[id];
}

// Keeps the frame delivered last in the cache as frame id. With the pictures cache it is
// converted first, and of the frames decoded on the way to frame `wanted` only the last `keep`
// are kept (each costs a conversion). `afterSeek`: the frame was reached through a seek, and one
// that is not the linear decode's frame is dropped (kWayDiffers). 0, or a negative error.
int keepFrame(DecoderContext* dc, int64_t id, int64_t wanted, int64_t keep, bool afterSeek)
{
    if (afterSeek && !linearFrame(dc, id)) {
        dropFrame(dc);
        dc->priv->differs = id;
        return kWayDiffers;
    }
    if (!dc->cachePictures) {
        frameCacheCommit(dc->cache);
        return 0;
    }
    int ret = 0;
    if (id + keep > wanted) {
        AVBufferRef* buffer = av_buffer_pool_get(dc->priv->pictures);
        AVFrame* entry = frameCacheReserve(dc->cache, id);
        ret = buffer ? sdConvertFrameInto(dc->sd, dc->priv->source, buffer, entry) : AVERROR(ENOMEM);
        av_buffer_unref(&buffer);
        if (ret >= 0)
            frameCacheCommit(dc->cache);
    }
    dropFrame(dc);
    // A frame on the way that cannot be converted is left out of the cache (as the decoder's
    // frame it would have failed only when asked for).
    return id == wanted ? ret : 0;
}

// Reads frames after a seek to the interval of entry e until its key frame is found (frames
// before it are dropped) and caches it as frame e.keyframeID. The key frame is known by its key
// (see frame_identity.h) where the linear decode's frames are known by theirs, else by the
// timestamp of the parse pass: 1 when it was found, 0 when the seek landed past it (or the media
// ended first), kWayDiffers when it is not the linear decode's key frame, negative on a read error.
int findKeyFrame(DecoderContext* dc, const SeekTableEntry& e, int64_t wanted, int64_t keep)
{
    const FrameIdentity* identity = &dc->priv->identity;
    for (;;) {
        AVFrame* out = decodeTarget(dc, e.keyframeID);
        int ret = sdReadFrame(dc->sd, SD_READ_VIDEO, out);
        if (ret < 0) {
            dropFrame(dc);
            if (ret == AVERROR_EOF)
                return 0;
            dc->lastDecodedID = kPositionUnknown;
            return ret;
        }
        dc->framesRead += 1;
        if (unknownDamage(dc, out)) {
            dropFrame(dc);
            dc->lastDecodedID = kPositionUnknown;
            return kMetDamage;
        }
        if (frameIdentityPts(identity, e.keyframeID) != AV_NOPTS_VALUE) {
            const int64_t n = frameIdentityNumber(identity, frameKey(identity, out));
            if (n != e.keyframeID) {
                dropFrame(dc);
                if (n > e.keyframeID)
                    return 0;  // the seek landed after the key frame
                continue;      // lies before the key frame, or is no frame of the linear decode
            }
        } else {
            // The frame's place in a table of byte positions, else its timestamp (which another
            // part's frame may carry too where the timestamps repeat: then unchecked).
            const int64_t stamp = dc->table->bytePositions ? out->pkt_pos : out->pkt_dts;
            if (stamp == AV_NOPTS_VALUE || (dc->table->bytePositions && stamp < 0) ||
                (!dc->table->bytePositions && dc->priv->stampsRepeat)) {
                dropFrame(dc);  // the seek cannot be checked
                return 0;
            }
            if (stamp < e.timestamp) {
                dropFrame(dc);  // lies before the key frame
                continue;
            }
            if (stamp != e.timestamp) {
                dropFrame(dc);  // the seek landed after the key frame
                return 0;
            }
        }
        ret = keepFrame(dc, e.keyframeID, wanted, keep, true);
        if (ret < 0 || ret == kWayDiffers) {
            dc->lastDecodedID = kPositionUnknown;
            return ret;
        }
        dc->lastDecodedID = e.keyframeID;
        return 1;
    }
}

// How far back the seeks for table entry `index` start (see DecodePrivate::failedSeeks).
int seekLevel(const DecodePrivate* p, int32_t index)
{
    return static_cast<size_t>(index) < p->failedSeeks.size() ? p->failedSeeks[index] : 0;
}

// Seeks the reader to a table's seek value: a timestamp, or a position in a table of byte
// positions, for a way of `way` frames from the key frame there up to the frame wanted. 0, or a
// negative error.
int seekReader(DecoderContext* dc, int64_t value, int64_t way)
{
    sdSetSeekWay(dc->sd, std::max<int64_t>(way, 0));
    return dc->table->bytePositions ? sdSeekBytes(dc->sd, value) : sdSeek(dc->sd, value);
}

// Opens the media again: frame 0 is the next frame the reader delivers. 0, or a negative error.
int rewindToStart(DecoderContext* dc)
{
    int ret = sdRewind(dc->sd);
    if (ret < 0) {
        dc->lastDecodedID = kPositionUnknown;
        return ret;
    }
    dc->lastDecodedID = -1;
    dc->seeks += 1;
    dc->rewinds += 1;
    dc->priv->fromSeek = false;
    return 0;
}

// Positions the reader so that decoding forward from lastDecodedID + 1 delivers the right
// frames, for frame `wanted` in the interval of table entry `index`.
//
// A seek is trusted only when the key frame that opened the interval during the parse pass
// comes out again (frames before it are dropped). Some containers (MPEG program and transport
// streams) land after the key frame asked for, so the seek is tried again from the timestamps of
// the one and two intervals before; a seek whose frames turned out to be others than the linear
// decode's starts there next time. The first interval, and every case where no seek is trusted,
// starts from the start of the media, where frame 0 is the first frame delivered.
// kWayDiffers when the key frame found is not the linear decode's (see linearFrame).
int seekFromEntry(DecoderContext* dc, int32_t index, int64_t wanted, int64_t keep)
{
    SeekTable* table = dc->table;
    DecodePrivate* p = dc->priv;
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
        p->fromSeek = false;
        return 0;
    }
    if (p->stampsRepeat && !table->bytePositions && !frameIdentityKnown(&p->identity))
        return rewindToStart(dc);
    const SeekTableEntry target = table->entries[index];
    const int level = seekLevel(p, index);
    for (int attempt = level; index > 0 && attempt < kSeekAttempts && index - attempt >= 0; ++attempt) {
        if (seekReader(dc, table->entries[index - attempt].timestamp, wanted - table->entries[index - attempt].keyframeID) < 0)
            continue;
        dc->seeks += 1;
        dc->lastDecodedID = kPositionUnknown;
        int ret = findKeyFrame(dc, target, wanted, keep);
        if (ret < 0 || ret == kMetDamage)
            return ret;
        if (ret == 1 || ret == kWayDiffers) {
            p->fromSeek = true;
            p->seekEntry = index;
            p->seekAttempt = attempt;
            return ret == 1 ? 0 : kWayDiffers;
        }
        dc->missedSeeks += 1;
    }
    // From the start: a seek to the first entry is trusted when frame 0 comes out as itself;
    // otherwise the media is opened again.
    if (level <= kSeekAttempts && table->firstTimestamp != AV_NOPTS_VALUE && table->entries[0].keyframeID == 0) {
        const SeekTableEntry first{0, table->entries[0].nextKeyframeID, table->firstTimestamp};
        if (seekReader(dc, table->entries[0].timestamp, wanted) >= 0) {
            dc->seeks += 1;
            dc->lastDecodedID = kPositionUnknown;
            int ret = findKeyFrame(dc, first, wanted, keep);
            if (ret < 0 || ret == kMetDamage)
                return ret;
            if (ret == 1 || ret == kWayDiffers) {
                p->fromSeek = true;
                p->seekEntry = index;
                p->seekAttempt = kSeekAttempts;
                return ret == 1 ? 0 : kWayDiffers;
            }
            dc->missedSeeks += 1;
        }
    }
    return rewindToStart(dc);
}

// Where the seeks for table entry `index` start: an entry (its own by default), or kFromStart.
int32_t wayStart(const DecodePrivate* p, int32_t index)
{
    const int32_t way = static_cast<size_t>(index) < p->ways.size() ? p->ways[index] : kOwnSeek;
    return way == kOwnSeek ? index : way;
}

// Positions the reader for frame `wanted` in the interval of table entry `index`, by the way
// chosen for the entry (see DecodePrivate::ways): a seek for the entry itself or for one before
// it (seekFromEntry), or a rewind. 0, kWayDiffers, or a negative error.
int seekToInterval(DecoderContext* dc, int32_t index, int64_t wanted, int64_t keep)
{
    if (dc->table->size == 0)
        return seekFromEntry(dc, index, wanted, keep);
    const int32_t from = wayStart(dc->priv, index);
    if (from == kFromStart)
        return rewindToStart(dc);
    return seekFromEntry(dc, from, wanted, keep);
}

// Makes the table and the frame count again by the pass that decodes every frame, by one thread
// (the packets' table was found wrong: the file is damaged), and empties the cache. 0, or a
// negative error (AVERROR_EXIT when progress stopped it: the context then serves no frame).
int makeTableByDecoding(DecoderContext* dc, const DecodeProgress* progress)
{
    DecodePrivate* p = dc->priv;
    frameCacheClear(dc->cache);
    dc->lastDecodedID = kPositionUnknown;
    p->fromSeek = false;
    p->needsRescan = false;
    SeekTable* fresh = NULL;
    int ret = seekTableCreate(&fresh, kSeekTableIncrement);
    if (ret < 0)
        return ret;
    ret = sdDecodeAsDamaged(dc->sd);
    if (ret >= 0)
        ret = sdRewind(dc->sd);
    if (ret < 0) {
        seekTableDestroy(&fresh);
        return ret;
    }
    seekTableDestroy(&dc->table);
    dc->table = fresh;
    dc->readPackets = false;
    ret = decodeParse(dc, false, progress);
    if (ret < 0) {
        dc->lastDecodedID = kPositionUnknown;
        if (ret == AVERROR_EXIT)
            p->stopped = true;
        return ret;
    }
    dc->packetTableReason = dc->sd->decodeErrors != 0 ? "frames that met damage" : "frames other than the packets told";
    p->countGiven = std::max(p->countGiven, dc->props->frameCount);
    return 0;
}

// The packets told another table than what decodes (a packet that decodes to no frame, say):
// the table is made again (here, or by the caller's decodeRescan). kStartOver, or a negative
// error (DECODE_ERROR_RESCAN when the caller makes it).
int rebuildTable(DecoderContext* dc)
{
    if (dc->priv->rescanByCaller) {
        frameCacheClear(dc->cache);
        dc->lastDecodedID = kPositionUnknown;
        dc->priv->fromSeek = false;
        dc->priv->needsRescan = true;
        return DECODE_ERROR_RESCAN;
    }
    int ret = makeTableByDecoding(dc, nullptr);
    return ret < 0 ? ret : kStartOver;
}

// A frame came out that is not the linear decode's frame of that number. kStartOver, or a
// negative error.
int frameDisagrees(DecoderContext* dc)
{
    DecodePrivate* p = dc->priv;
    dc->lastDecodedID = kPositionUnknown;
    if (dc->tableFromPackets)
        return rebuildTable(dc);
    if (p->fromSeek) {
        // This seek delivers other frames: the next one for the interval starts further back.
        if (p->failedSeeks.size() < static_cast<size_t>(dc->table->size))
            p->failedSeeks.resize(dc->table->size, 0);
        uint8_t& level = p->failedSeeks[p->seekEntry];
        level = static_cast<uint8_t>(std::max<int>(level, p->seekAttempt + 1));
        dc->missedSeeks += 1;
        return kStartOver;
    }
    // Decoding from the start gives other frames than the parse pass did: frames are known by
    // their position alone from now on.
    frameIdentityClear(&p->identity);
    return kStartOver;
}

// A frame reached through a seek for table entry p->seekEntry is not the linear decode's frame
// id, on the way to frame `wanted`: the ways that went through that seek to id's interval and to
// wanted's are given up (they start from the start from now on), every way through it when id
// lies in its own interval. kStartOver (kWayDiffers while the open checks the ways: nothing is
// given up then).
int wayDisagrees(DecoderContext* dc, int64_t id, int64_t wanted)
{
    DecodePrivate* p = dc->priv;
    dc->lastDecodedID = kPositionUnknown;
    dc->missedSeeks += 1;
    if (p->checkingWays)
        return kWayDiffers;
    SeekTable* table = dc->table;
    const SeekTableEntry* at = seekTableFind(table, id);
    const SeekTableEntry* to = seekTableFind(table, wanted);
    if (table->size == 0 || !at || !to)
        return kStartOver;
    const int32_t from = p->seekEntry;
    const int32_t atIndex = static_cast<int32_t>(at - table->entries);
    const int32_t toIndex = static_cast<int32_t>(to - table->entries);
    std::vector<int32_t> given;
    for (int32_t i = 0; i < table->size; ++i)
        if (wayStart(p, i) == from && (i == atIndex || i == toIndex || atIndex == from))
            given.push_back(i);
    if (!given.empty() && p->ways.size() < static_cast<size_t>(table->size))
        p->ways.resize(table->size, kOwnSeek);
    for (int32_t i : given)
        p->ways[i] = kFromStart;
    p->fromSeek = false;
    return kStartOver;
}

// The most frames a request decodes before the key frame of its frame's interval on a way around
// damage (see kWayFrames).
int64_t wayBound(const DecoderContext* dc)
{
    const AVCodecContext* codec = dc->sd->video ? dc->sd->video->codecCtx : nullptr;
    const int64_t pixels = codec && codec->width > 0 && codec->height > 0 ? int64_t(codec->width) * codec->height : 1;
    return std::max<int64_t>(1, std::min(kWayFrames, kWayPixels / pixels));
}

// Whether a request for frame frameID in the interval of table entry `index` may take the way
// chosen for the entry: 0, or DECODE_ERROR_RESCAN when the caller decodes it (the way starts more
// than wayBound frames before the interval's key frame, and the caller asked for such decodes).
int checkWayLength(DecoderContext* dc, int32_t index, int64_t frameID)
{
    DecodePrivate* p = dc->priv;
    const SeekTable* table = dc->table;
    if (!p->rescanByCaller || p->anyWay || table->size == 0)
        return 0;
    const int32_t from = wayStart(p, index);
    if (from == index)
        return 0;  // the interval's own seek: what a seek to it costs in any file
    const int64_t start = from == kFromStart ? 0 : table->entries[from].keyframeID;
    if (table->entries[index].keyframeID - start <= wayBound(dc))
        return 0;
    if (p->wayFrame < 0)
        p->wayFrame = frameID;
    return DECODE_ERROR_RESCAN;
}

// Puts frame frameID into the cache. 0 when it is there, kStartOver when the request must start
// over (the table or the way to the frame changed), kWayDiffers (while the open checks the ways),
// or a negative error (DECODE_ERROR_RESCAN when the caller decodes the way, see checkWayLength).
int fetchFrame(DecoderContext* dc, int64_t frameID)
{
    if (frameCacheLookup(dc->cache, frameID))
        return 0;
    const SeekTableEntry* found = seekTableFind(dc->table, frameID);
    if (!found)
        return -1;
    const SeekTableEntry e = *found;
    const int64_t last = dc->lastDecodedID;
    const bool forward = last + 1 == frameID || (e.keyframeID <= last && last < e.nextKeyframeID && last < frameID);
    // A step back from a cached frame keeps every frame on the way (the next steps go there too).
    const bool stepBack = frameID + 1 < dc->props->frameCount && frameCacheLookup(dc->cache, frameID + 1);
    const int64_t keep = dc->cachePictures && !stepBack ? kPicturesOnTheWay : static_cast<int64_t>(dc->cache->size);
    if (!forward) {
        const int32_t index = dc->table->size > 0 ? static_cast<int32_t>(found - dc->table->entries) : 0;
        int ret = checkWayLength(dc, index, frameID);
        if (ret < 0)
            return ret;
        ret = seekToInterval(dc, index, frameID, keep);
        if (ret == kMetDamage)
            return rebuildTable(dc);
        if (ret == kWayDiffers)
            return wayDisagrees(dc, dc->priv->differs, frameID);
        if (ret < 0)
            return ret;
    }
    while (dc->lastDecodedID < frameID) {
        const int64_t id = dc->lastDecodedID + 1;
        AVFrame* out = decodeTarget(dc, id);
        int ret = sdReadFrame(dc->sd, SD_READ_VIDEO, out);
        if (ret < 0) {
            dropFrame(dc);
            // Fewer frames than the packets told: the table was wrong.
            if (ret == AVERROR_EOF && dc->tableFromPackets)
                return rebuildTable(dc);
            // Fewer frames after a seek than the linear decode gave (the last frames of a joined
            // program stream, say): that seek does not reach the frame.
            if (ret == AVERROR_EOF && dc->priv->fromSeek)
                return frameDisagrees(dc);
            // At the end the reader stays where it is; after an error its position is lost.
            if (ret != AVERROR_EOF)
                dc->lastDecodedID = kPositionUnknown;
            return ret;
        }
        dc->framesRead += 1;
        if (unknownDamage(dc, out)) {
            dropFrame(dc);
            return rebuildTable(dc);
        }
        if (!frameIdentityMatches(&dc->priv->identity, id, frameKey(&dc->priv->identity, out), out->pts)) {
            dropFrame(dc);
            return frameDisagrees(dc);
        }
        dc->lastDecodedID = id;
        ret = keepFrame(dc, id, frameID, keep, dc->priv->fromSeek);
        if (ret == kWayDiffers)
            return wayDisagrees(dc, dc->priv->differs, frameID);
        if (ret < 0)
            return ret;
        if (dc->priv->wayProgress && !wayProgressStep(dc->priv->wayProgress))
            return AVERROR_EXIT;
    }
    return frameCacheLookup(dc->cache, frameID) ? 0 : -1;
}

// fetchFrame until the frame is in the cache: 0, kWayDiffers (while the open checks the ways), or
// a negative error (AVERROR_EOF when the file, made again, ends before the frame).
int fetchFrameStartingOver(DecoderContext* dc, int64_t frameID)
{
    for (int round = 0;; ++round) {
        if (frameID >= dc->props->frameCount)
            return AVERROR_EOF;
        int ret = fetchFrame(dc, frameID);
        if (ret != kStartOver)
            return ret;
        if (round >= kMaxRounds)
            return -1;
    }
}

// Whether the way chosen for table entry `index` gives the linear decode's frames from where it
// starts to the last frame of the interval: 0 when it does, kWayDiffers when a frame differs or
// the reader had to go back to the start instead, or a negative error.
int checkWay(DecoderContext* dc, int32_t index)
{
    DecodePrivate* p = dc->priv;
    const SeekTableEntry& e = dc->table->entries[index];
    const int64_t end = std::min<int64_t>(e.nextKeyframeID, dc->props->frameCount) - 1;
    frameCacheClear(dc->cache);
    dc->lastDecodedID = kPositionUnknown;
    p->fromSeek = false;
    int ret = fetchFrameStartingOver(dc, end);
    if (ret == 0 && !(p->fromSeek && p->seekEntry == wayStart(p, index)))
        ret = kWayDiffers;
    return ret;
}

// Chooses the ways to the intervals of the table entries `near` (in order; near damage): the
// first one whose frames prove equal to the linear decode's (see checkWay), of the seeks for the
// entry itself and for the kWayCandidates - 1 entries before it, else from the start. The checks
// decode at most as many frames as the file holds, and report their progress (from 0 again).
// 0, or a negative error (AVERROR_EXIT when progress stopped it).
int chooseWays(DecoderContext* dc, const std::vector<int32_t>& near, const DecodeProgress* progress)
{
    DecodePrivate* p = dc->priv;
    const SeekTable* table = dc->table;
    p->ways.assign(table->size, kOwnSeek);
    for (int32_t i : near)
        p->ways[i] = kFromStart;
    // Without the linear decode's checksums no way can be proven: every one from the start.
    if (p->sums.size() != static_cast<size_t>(dc->props->frameCount))
        return 0;
    WayProgress wp{progress, 0, 0, -1};
    for (int32_t i : near)
        wp.total += std::min<int64_t>(table->entries[i].nextKeyframeID, dc->props->frameCount) - table->entries[i].keyframeID;
    const int64_t budget = dc->props->frameCount;
    // The counters tell of the requests only (the parse pass's reads are not counted either).
    const int64_t counters[4] = {dc->framesRead, dc->seeks, dc->missedSeeks, dc->rewinds};
    p->checkingWays = true;
    p->anyWay = true;
    p->wayProgress = &wp;
    progressUpdate(progress, 0);
    int ret = 0;
    for (int32_t i : near) {
        for (int k = 0; k < kWayCandidates && i - k >= 0 && wp.done < budget; ++k) {
            const int32_t from = i - k;
            if (table->entries[from].keyframeID == 0)
                break;  // the first interval: its way is the start itself
            p->ways[i] = from;
            ret = checkWay(dc, i);
            if (ret == 0)
                break;
            p->ways[i] = kFromStart;
            if (ret == AVERROR_EXIT)
                break;
            ret = 0;  // not proven (or unreadable from there): the next candidate
        }
        if (ret < 0)
            break;
    }
    p->checkingWays = false;
    p->anyWay = false;
    p->wayProgress = nullptr;
    dc->framesRead = counters[0];
    dc->seeks = counters[1];
    dc->missedSeeks = counters[2];
    dc->rewinds = counters[3];
    frameCacheClear(dc->cache);
    dc->lastDecodedID = kPositionUnknown;
    p->fromSeek = false;
    return ret;
}

// Decodes the way to the frame a request left to the caller (DecodePrivate::wayFrame), with
// progress: the frame is then in the cache. 0, or a negative error (AVERROR_EXIT when progress
// stopped it; the context still serves every frame).
int reachFrame(DecoderContext* dc, const DecodeProgress* progress)
{
    DecodePrivate* p = dc->priv;
    const int64_t frameID = p->wayFrame;
    p->wayFrame = -1;
    if (frameID >= dc->props->frameCount)
        return 0;
    const SeekTableEntry* e = seekTableFind(dc->table, frameID);
    const int32_t from = e && dc->table->size > 0 ? wayStart(p, static_cast<int32_t>(e - dc->table->entries)) : kFromStart;
    WayProgress wp{progress, 0, frameID + 1 - (from >= 0 ? dc->table->entries[from].keyframeID : 0), -1};
    p->anyWay = true;
    p->wayProgress = &wp;
    progressBegin(progress, DECODE_WAY_MESSAGE);
    int ret = fetchFrameStartingOver(dc, frameID);
    progressEnd(progress);
    p->anyWay = false;
    p->wayProgress = nullptr;
    return ret < 0 ? ret : 0;
}

}  // namespace

int64_t decodeGetFrame(DecoderContext* dc, int64_t frameID)
{
    CODEC_CHECK(dc != NULL);
    DecodePrivate* p = dc->priv;
    if (p->stopped)
        return AVERROR_EXIT;
    if (p->needsRescan)
        return DECODE_ERROR_RESCAN;
    // A count corrected downwards after the caller was told the larger one: the frames past it
    // are missing, not a mistake of the caller.
    if (frameID >= dc->props->frameCount && frameID < p->countGiven)
        return AVERROR_EOF;
    CODEC_CHECK(frameID >= 0 && frameID < dc->props->frameCount);
    if ((dc->props->yuv[0] != NULL) != p->yuvMade) {
        int ret = choosePictureCache(dc);  // the YUV picture was turned on or off since
        if (ret < 0)
            return ret;
    }
    int ret = fetchFrameStartingOver(dc, frameID);
    if (ret < 0)
        return ret;
    AVFrame* frame = frameCacheLookup(dc->cache, frameID);
    if (dc->cachePictures) {
        sdShowPictures(dc->sd, frame, frameID);
    } else {
        ret = sdConvertFrame(dc->sd, frame, frameID);
        if (ret < 0)
            return ret;
    }
    dc->currentFrameID = frameID;
    return frameID;
}

int decodeRescan(DecoderContext* dc, const DecodeProgress* progress)
{
    CODEC_CHECK(dc != NULL);
    if (dc->priv->stopped)
        return AVERROR_EXIT;
    if (dc->sd->mediaType == MEDIATYPE_SEQUENCE) {
        dc->priv->needsRescan = false;
        dc->priv->wayFrame = -1;
        return 0;
    }
    if (!dc->priv->needsRescan && dc->priv->wayFrame >= 0)
        return reachFrame(dc, progress);
    dc->priv->wayFrame = -1;
    return makeTableByDecoding(dc, progress);
}

bool decodeNeedsRescan(const DecoderContext* dc)
{
    CODEC_CHECK(dc != NULL);
    return dc->priv->needsRescan || dc->priv->wayFrame >= 0;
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
    dc->priv->failedSeeks.clear();
    dc->priv->ways.clear();
    dc->priv->sums.clear();
    dc->priv->wayFrame = -1;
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

double decodeFrameTime(const DecoderContext* dc, int64_t frameID)
{
    CODEC_CHECK(dc != NULL);
    return frameTimesAt(&dc->priv->times, frameID);
}

double decodeFrameDuration(const DecoderContext* dc, int64_t frameID)
{
    CODEC_CHECK(dc != NULL);
    return frameTimesDuration(&dc->priv->times, frameID);
}

double decodeStartTime(const DecoderContext* dc)
{
    CODEC_CHECK(dc != NULL);
    return frameTimesStart(&dc->priv->times);
}
