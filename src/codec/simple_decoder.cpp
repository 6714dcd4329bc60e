#include "codec/simple_decoder.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <thread>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include "codec/codec_check.h"
#include "codec/damage_log.h"
#include "codec/frame_buffers.h"
#include "codec/hevc_headers.h"
#include "codec/joined_parts.h"

namespace {

// Consecutive decoder errors tolerated before a read gives up (broken input).
const int kMaxDecodeErrors = 256;
// How many video packets a seek leaves out before its first key packet (see untilKeyPacket).
const int kMaxPacketsBeforeKey = 600;
// Bytes allocated past the end of each picture for the scaler's vector code.
const size_t kPictureSlack = 1024;
// The most decoding threads (see sdDecodeThreadCount): each thread holds pictures and tables of its
// own, which costs memory with big frames; a seek's long way in pictures of up to 1920 x 1088 may
// take twice as many.
const int kMaxDecodeThreads = 4;
const int kMaxDecodeThreadsUpTo1080 = 8;
// The shortest way (frames decoded up to the frame asked for) that takes the extra threads.
const int64_t kLongSeekWay = kMaxDecodeThreadsUpTo1080;
const int64_t kPixels1080 = 1920 * 1088;
// Threads of each colour conversion (slices of the output rows).
const int kMaxConversionThreads = 4;
// Output widths (in pixels) that the conversion threads need: rows of whole vector blocks.
const int kConversionBlock = 64;

int negErrno()
{
    return -(errno ? errno : ENOMEM);
}

// Image demuxers: a file that one of them reads is one image of a (maybe one-image) sequence.
bool isImageFormat(const AVFormatContext* format)
{
    const char* name = format->iformat ? format->iformat->name : "";
    size_t len = strlen(name);
    return strcmp(name, "image2") == 0 || (len > 5 && strcmp(name + len - 5, "_pipe") == 0);
}

// Copies text into out with every '%' doubled, so that av_get_frame_filename takes it literally.
void appendEscaped(std::string& out, const char* begin, const char* end)
{
    for (const char* p = begin; p < end; ++p) {
        out += *p;
        if (*p == '%')
            out += '%';
    }
}

void freeStreamDecoders(SimpleDecoder* sd)
{
    if (sd->streams) {
        for (uint32_t i = 0; i < sd->streamCount; ++i) {
            if (sd->streams[i]) {
                avcodec_free_context(&sd->streams[i]->codecCtx);
                free(sd->streams[i]);
            }
        }
        free(sd->streams);
    }
    sd->streams = NULL;
    sd->video = NULL;
    sd->videoIndex = -1;
    sd->streamCount = 0;
}

// Closes the input: the whole file, or the part of joined Matroska files now open.
void closeInput(SimpleDecoder* sd)
{
    if (sd->parts)
        joinedPartsClose(&sd->format);
    else
        avformat_close_input(&sd->format);
}

// A decoder context for the video stream (not yet opened), decoding into the reader's pool.
AVCodecContext* makeDecoderContext(SimpleDecoder* sd, const AVStream* stream, const AVCodec* codec)
{
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx)
        return NULL;
    if (avcodec_parameters_to_context(ctx, stream->codecpar) < 0) {
        avcodec_free_context(&ctx);
        return NULL;
    }
    ctx->pkt_timebase = stream->time_base;
    frameBufferPoolAttach(sd->framePool, ctx);
    // Decoding threads: as set, else for the way of the seek the context is made for (none after an
    // open).
    ctx->thread_count = sd->decodeThreads > 0 ? sd->decodeThreads
                                              : sdDecodeThreadCount(ctx->width, ctx->height, av_cpu_count(), sd->seekWay);
    sd->openedThreads = ctx->thread_count;
    return ctx;
}

// Opens the input and the decoder of its video stream. fileName is an absolute path.
int sdOpenFile(SimpleDecoder* sd, const char* fileName)
{
    CODEC_CHECK(sd != NULL);
    CODEC_CHECK(fileName != NULL);
    CODEC_CHECK(sd->format == NULL);
    // Only a regular file is read: a FIFO or a device would block the reader or never end.
    struct stat info;
    if (stat(fileName, &info) != 0)
        return AVERROR(errno ? errno : ENOENT);
    if (!S_ISREG(info.st_mode))
        return AVERROR(EINVAL);
    // The name is UTF-8 already. It reaches the libraries behind "file:" and only the file
    // protocol is allowed (also for what a container names inside it), so that no name selects
    // another protocol ("concat:", "pipe:", "http:" ...). A '%' must not make the image reader
    // expand it as a pattern.
    const std::string url = std::string("file:") + fileName;
    AVDictionary* options = NULL;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    if (strchr(fileName, '%'))
        av_dict_set(&options, "pattern_type", "none", 0);
    // Matroska files joined end to end are read part by part (see joined_parts.h), from the first.
    int ret = 0;
    if (sd->parts) {
        sd->parts->current = 0;
        sd->parts->parametersDue = false;  // the decoders are made from the first part's
        ret = joinedPartsOpen(fileName, sd->parts->parts[0], &sd->format);
    } else {
        ret = avformat_open_input(&sd->format, url.c_str(), NULL, &options);
    }
    av_dict_free(&options);
    if (ret < 0)
        return ret;
    ret = avformat_find_stream_info(sd->format, NULL);
    if (ret < 0) {
        closeInput(sd);
        return ret;
    }
    sd->streamCount = sd->format->nb_streams;
    sd->streams = static_cast<StreamDecoder**>(calloc(sd->streamCount ? sd->streamCount : 1, sizeof(StreamDecoder*)));
    if (!sd->streams) {
        sd->streamCount = 0;
        closeInput(sd);
        return -1;
    }
    sd->video = NULL;
    sd->videoIndex = -1;
    ret = 0;
    for (uint32_t i = 0; i < sd->streamCount && !sd->video; ++i) {
        AVStream* stream = sd->format->streams[i];
        // Only the first video stream with a decoder is decoded (the stream the frame count and
        // the export's probes read); a cover picture is no video stream.
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec)
            continue;
        AVCodecContext* ctx = makeDecoderContext(sd, stream, codec);
        if (!ctx) {
            ret = -1;
            break;
        }
        StreamDecoder* dec = static_cast<StreamDecoder*>(calloc(1, sizeof(StreamDecoder)));
        if (!dec) {
            avcodec_free_context(&ctx);
            ret = -1;
            break;
        }
        dec->stream = stream;
        sd->streams[i] = dec;
        dec->codecCtx = ctx;
        ret = avcodec_open2(ctx, codec, NULL);
        if (ret < 0)
            break;
        dec->send = avcodec_send_packet;
        dec->receive = avcodec_receive_frame;
        dec->fps = rationalToDouble(stream->avg_frame_rate);
        sd->fps = static_cast<float>(dec->fps);
        sd->video = dec;
        sd->videoIndex = static_cast<int>(i);
    }
    if (ret < 0) {
        freeStreamDecoders(sd);
        closeInput(sd);
        return ret;
    }
    // The first open of a Matroska file finds out whether it is several joined end to end: the
    // input is then opened again, as its first part.
    if (!sd->partsProbed && sd->video && strcmp(sd->format->iformat->name, "matroska,webm") == 0) {
        sd->partsProbed = true;
        sd->parts = joinedPartsFind(fileName, sd->videoIndex);
        if (sd->parts) {
            freeStreamDecoders(sd);
            avformat_close_input(&sd->format);
            return sdOpenFile(sd, fileName);
        }
    }
    sd->partsProbed = true;
    sd->packetPending = false;
    sd->draining = false;
    sd->framesFromPacket = 0;
    sd->lastStamp = -1;
    sd->untilKeyPacket = false;  // from the start every packet is decoded, key or not
    sd->packetsBeforeKey = 0;
    sd->keyPacketsSinceSeek = -1;
    sd->packetsSent = false;
    if (sd->framePool)
        damageLogIgnoreMissingReferences(sd->framePool, false);
    return ret;
}

void sdCloseFile(SimpleDecoder* sd)
{
    CODEC_CHECK(sd != NULL);
    CODEC_CHECK(sd->format != NULL);
    if (sd->packet)
        av_packet_unref(sd->packet);
    sd->packetPending = false;
    sd->draining = false;
    freeStreamDecoders(sd);
    if (sd->framePool)
        frameBufferPoolForgetHanded(sd->framePool);
    closeInput(sd);
}

// Sets the colour matrix and range a scaler converts with, as ffmpeg's scaler sets them from a
// frame: the source's matrix (and, for a YUV output, the same matrix: the YUV picture keeps it),
// the source's range where one is named (else the format's own), the output's range and the
// other details as the scaler made them.
void setScalerColours(SwsContext* ctx, int matrix, int range)
{
    int* sourceTable = NULL;
    int* outputTable = NULL;
    int sourceFull = 0, outputFull = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(ctx, &sourceTable, &sourceFull, &outputTable, &outputFull, &brightness, &contrast,
                                 &saturation) < 0)
        return;
    const int* coefficients = sws_getCoefficients(matrix);
    if (range != AVCOL_RANGE_UNSPECIFIED)
        sourceFull = range == AVCOL_RANGE_JPEG;
    sws_setColorspaceDetails(ctx, coefficients, sourceFull, coefficients, outputFull, brightness, contrast, saturation);
}

// One scaler from the source to the output size in dstFormat, bicubic, with the source's colour
// matrix and range, splitting its work over `threads` slices of the output (the bytes are the same
// as with one thread); null on failure.
SwsContext* makeScaler(int width, int height, AVPixelFormat src, int outWidth, int outHeight, AVPixelFormat dstFormat,
                       int threads, int matrix, int range)
{
    SwsContext* ctx = sws_alloc_context();
    if (!ctx)
        return NULL;
    const bool set = av_opt_set_int(ctx, "srcw", width, 0) >= 0 && av_opt_set_int(ctx, "srch", height, 0) >= 0 &&
                     av_opt_set_int(ctx, "src_format", src, 0) >= 0 && av_opt_set_int(ctx, "dstw", outWidth, 0) >= 0 &&
                     av_opt_set_int(ctx, "dsth", outHeight, 0) >= 0 &&
                     av_opt_set_int(ctx, "dst_format", dstFormat, 0) >= 0 &&
                     av_opt_set_int(ctx, "sws_flags", SWS_BICUBIC, 0) >= 0 &&
                     av_opt_set_int(ctx, "threads", threads, 0) >= 0 &&
                     // A named range is set before the scaler is made, as ffmpeg's scaler does: set
                     // afterwards, it would not reach the range conversion of a deeper source.
                     (range == AVCOL_RANGE_UNSPECIFIED ||
                      av_opt_set_int(ctx, "src_range", range == AVCOL_RANGE_JPEG, 0) >= 0);
    if (!set || sws_init_context(ctx, NULL, NULL) < 0) {
        sws_freeContext(ctx);
        return NULL;
    }
    setScalerColours(ctx, matrix, range);
    return ctx;
}

// The range a scaler reads its source as: an RGB source is full range; else the range it was
// given, or (none given) the format's own as the scaler took it.
int scalerSourceRange(SwsContext* ctx, AVPixelFormat src, int range)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(src);
    if (desc && (desc->flags & AV_PIX_FMT_FLAG_RGB))
        return AVCOL_RANGE_JPEG;
    if (range != AVCOL_RANGE_UNSPECIFIED)
        return range;
    int* sourceTable = NULL;
    int* outputTable = NULL;
    int sourceFull = 0, outputFull = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(ctx, &sourceTable, &sourceFull, &outputTable, &outputFull, &brightness, &contrast,
                                 &saturation) < 0)
        return AVCOL_RANGE_MPEG;
    return sourceFull ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
}

// Makes the scalers for a source of this size, format and colour description (the YUV one only
// while the YUV picture is made), unless they were made for it.
// (sws_getCachedContext cannot be used: a context rewrites the deprecated full-range formats
// and would then never match again.)
bool prepareScalers(SimpleDecoder* sd, int width, int height, int format, int matrix, int range)
{
    const bool makeYuv = sd->yuvFrame != NULL;
    if (sd->rgbScaler && (sd->yuvScaler || !makeYuv) && sd->scalerWidth == width && sd->scalerHeight == height &&
        sd->scalerFormat == format && sd->scalerMatrix == matrix && sd->scalerRange == range)
        return true;
    sws_freeContext(sd->rgbScaler);
    sws_freeContext(sd->yuvScaler);
    sd->rgbScaler = NULL;
    sd->yuvScaler = NULL;
    const AVPixelFormat src = static_cast<AVPixelFormat>(format);
    if (width <= 0 || height <= 0 || src == AV_PIX_FMT_NONE || !sws_isSupportedInput(src))
        return false;
    const int outWidth = sd->scaledWidth, outHeight = sd->scaledHeight;
    const int threads = sdConversionThreadCount(outWidth, outHeight, sd->conversionThreads);
    sd->rgbScaler = makeScaler(width, height, src, outWidth, outHeight, AV_PIX_FMT_RGB24, threads, matrix, range);
    if (makeYuv)
        sd->yuvScaler = makeScaler(width, height, src, outWidth, outHeight, AV_PIX_FMT_YUV444P, threads, matrix, range);
    if (!sd->rgbScaler || (makeYuv && !sd->yuvScaler)) {
        sws_freeContext(sd->rgbScaler);
        sws_freeContext(sd->yuvScaler);
        sd->rgbScaler = NULL;
        sd->yuvScaler = NULL;
        return false;
    }
    sd->scalerWidth = width;
    sd->scalerHeight = height;
    sd->scalerFormat = format;
    sd->scalerMatrix = matrix;
    sd->scalerRange = range;
    sd->convertedRange = scalerSourceRange(sd->rgbScaler, src, range);
    return true;
}

// The scalers made again for the source they were made for (after a change of their threads or of
// the pictures they make).
bool remakeScalers(SimpleDecoder* sd)
{
    return prepareScalers(sd, sd->scalerWidth, sd->scalerHeight, sd->scalerFormat, sd->scalerMatrix, sd->scalerRange);
}

// Allocates a packed picture (rows without gaps, as av_image_alloc with alignment 1) with some
// bytes to spare at its end: the scaler's vector code may write a little past the last row.
// The buffer is reference-counted (frame->buf[0]) so that the scaler writes into it in place.
int allocPicture(AVFrame* frame, int width, int height, AVPixelFormat format)
{
    const int size = av_image_get_buffer_size(format, width, height, 1);
    if (size < 0)
        return size;
    AVBufferRef* buffer = av_buffer_allocz(static_cast<size_t>(size) + kPictureSlack);
    if (!buffer)
        return AVERROR(ENOMEM);
    int ret = av_image_fill_arrays(frame->data, frame->linesize, buffer->data, format, width, height, 1);
    if (ret < 0) {
        av_buffer_unref(&buffer);
        return ret;
    }
    frame->buf[0] = buffer;
    frame->width = width;
    frame->height = height;
    frame->format = format;
    return ret;
}

void releaseReader(SimpleDecoder* sd)
{
    if (sd->format)
        sdCloseFile(sd);
    delete sd->parts;
    freeStreamDecoders(sd);
    av_frame_free(&sd->rgbFrame);
    av_frame_free(&sd->yuvFrame);
    av_frame_free(&sd->rgbStored);
    av_frame_free(&sd->yuvStored);
    sws_freeContext(sd->rgbScaler);
    sws_freeContext(sd->yuvScaler);
    av_packet_free(&sd->packet);
    if (sd->framePool) {
        damageLogForget(sd->framePool);
        frameBufferPoolDestroy(&sd->framePool);
    }
    free(sd->props);
    free(sd->fileName);
    free(sd);
}

// The timestamp a frame is known by (kept in pkt_dts): the decoding timestamp of its packet,
// else its presentation timestamp, else the timestamp of the frame before it plus one (frames
// drained at the end, streams without timestamps). Right after an open the frame before the
// first counts as -1; right after a seek it is unknown, and a frame without timestamps then
// keeps AV_NOPTS_VALUE. Every frame is delivered.
void stampFrame(SimpleDecoder* sd, AVFrame* frame)
{
    if (sd->mediaType == MEDIATYPE_SEQUENCE)
        frame->pkt_dts = sd->seqIndex;
    if (frame->pkt_dts == AV_NOPTS_VALUE)
        frame->pkt_dts = frame->pts;
    if (frame->pkt_dts == AV_NOPTS_VALUE && sd->lastStamp != AV_NOPTS_VALUE)
        frame->pkt_dts = sd->lastStamp + 1;
    if (frame->pkt_dts != AV_NOPTS_VALUE)
        sd->lastStamp = frame->pkt_dts;
}

// Joined Matroska files: makes part k the input (the decoders stay: the parts are of one stream).
// 0, or a negative error (the input is then as it was).
int openPart(SimpleDecoder* sd, int k)
{
    JoinedParts* parts = sd->parts;
    if (k == parts->current && sd->format)
        return 0;
    AVFormatContext* next = NULL;
    int ret = joinedPartsOpen(sd->fileName, parts->parts[k], &next);
    if (ret < 0)
        return ret;
    if (static_cast<unsigned>(sd->videoIndex) >= next->nb_streams) {
        joinedPartsClose(&next);
        return AVERROR_INVALIDDATA;
    }
    if (sd->packet)
        av_packet_unref(sd->packet);
    sd->packetPending = false;
    joinedPartsClose(&sd->format);
    sd->format = next;
    for (uint32_t i = 0; i < sd->streamCount; ++i)
        if (sd->streams[i] && i < next->nb_streams)
            sd->streams[i]->stream = next->streams[i];
    parts->current = k;
    parts->parametersDue = parts->ownParameters;
    return 0;
}

// A packet of joined Matroska files as the whole file holds it: its timestamps moved by its part's
// offset, its position counted from the file's start; the first video packet of a part made with
// other settings brings the part's parameter sets to the decoder.
void placeInWhole(const SimpleDecoder* sd, AVPacket* packet)
{
    const JoinedPart& part = sd->parts->parts[sd->parts->current];
    if (sd->parts->parametersDue && packet->stream_index == sd->videoIndex && !part.extradata.empty()) {
        uint8_t* extra = av_packet_new_side_data(packet, AV_PKT_DATA_NEW_EXTRADATA, part.extradata.size());
        if (extra) {
            memcpy(extra, part.extradata.data(), part.extradata.size());
            sd->parts->parametersDue = false;
        }
    }
    if (packet->pts != AV_NOPTS_VALUE)
        packet->pts += part.offset;
    if (packet->dts != AV_NOPTS_VALUE)
        packet->dts += part.offset;
    if (packet->pos >= 0)
        packet->pos += part.start;
}

// Whether every packet the decoder is given holds whole pictures: not the codecs whose two fields
// of a picture may come in packets of their own (H.264, MPEG-2, VC-1), decoded into one buffer.
bool wholePicturePerPacket(AVCodecID codec)
{
    return codec != AV_CODEC_ID_H264 && codec != AV_CODEC_ID_MPEG2VIDEO && codec != AV_CODEC_ID_VC1 &&
           codec != AV_CODEC_ID_WMV3;
}

// HEVC pictures of several slice segments are decoded as a damaged stream is (sdDecodeAsDamaged:
// one thread, filled buffers). Where a slice's data is damaged the decoder tells nothing and may run
// on past the slice's end over the rows of the slice after it, which that slice then writes again:
// frame threads decoding later pictures read those rows as soon as they are told of them, before
// they are final, and slice threads stop the rows after an error where their timing has them; the
// pictures would depend on the threads' timing. Asked with the first packet after the open
// (nothing was decoded yet): the decoder is then made again.
int decodeSeveralSlicesOnOneThread(SimpleDecoder* sd, const AVPacket* packet)
{
    StreamDecoder* video = sd->video;
    AVCodecContext* ctx = video->codecCtx;
    if (ctx->codec_id != AV_CODEC_ID_HEVC || ctx->thread_count == 1)
        return 0;
    const AVCodecParameters* par = video->stream->codecpar;
    const int lengthSize = hevcLengthSize(par->extradata, static_cast<size_t>(std::max(par->extradata_size, 0)));
    if (hevcSliceSegments(packet->data, static_cast<size_t>(packet->size), lengthSize) < 2)
        return 0;
    int ret = sdDecodeAsDamaged(sd);
    if (ret < 0)
        return ret;
    AVCodecContext* remade = makeDecoderContext(sd, video->stream, ctx->codec);
    if (!remade)
        return AVERROR(ENOMEM);
    ret = avcodec_open2(remade, ctx->codec, NULL);
    if (ret < 0) {
        avcodec_free_context(&remade);
        return ret;
    }
    avcodec_free_context(&video->codecCtx);
    frameBufferPoolForgetHanded(sd->framePool);
    video->codecCtx = remade;
    return 0;
}

// Receives decoded frames of the video stream, feeding packets as the decoder asks for them.
int readVideoFrame(SimpleDecoder* sd, AVFrame* frame)
{
    StreamDecoder* video = sd->video;
    CODEC_CHECK(video != NULL);
    int errors = 0;
    for (;;) {
        int ret = video->receive(video->codecCtx, frame);
        if (ret == 0) {
            sd->framesFromPacket += 1;
            stampFrame(sd, frame);
            return sd->videoIndex;
        }
        if (ret == AVERROR_EOF)
            return AVERROR_EOF;
        if (ret != AVERROR(EAGAIN)) {
            // A frame that fails to decode is left out; the decoder goes on with the next packet.
            sd->decodeErrors += 1;
            if (++errors > kMaxDecodeErrors)
                return ret;
        }
        if (sd->draining) {
            // The decoder was told the input ended but asks for more: nothing more will come.
            if (++errors > kMaxDecodeErrors)
                return AVERROR_EOF;
            continue;
        }
        if (sd->packetPending) {
            ret = video->send(video->codecCtx, sd->packet);
            if (ret == AVERROR(EAGAIN)) {
                // The decoder holds output first: receive it, then send the packet again.
                if (++errors > kMaxDecodeErrors)
                    return ret;
                continue;
            }
            // A decoder without frame threads has decoded the packet's picture by now: where it left
            // part of it undone, its marks go before a later picture is predicted from it. (Not
            // where a packet may hold one field of a picture whose other field comes in the next.)
            if (sd->framePool && !(video->codecCtx->active_thread_type & FF_THREAD_FRAME) &&
                wholePicturePerPacket(video->codecCtx->codec_id))
                frameBufferPoolMendDecoded(sd->framePool);
            // Accepted, or refused as broken (then the packet is left out).
            if (ret == 0)
                errors = 0;
            else
                sd->decodeErrors += 1;
            sd->packetPending = false;
            sd->framesFromPacket = 0;
            av_packet_unref(sd->packet);
            continue;
        }
        ret = av_read_frame(sd->format, sd->packet);
        // Joined Matroska files: at a part's end the next part is read.
        if (ret < 0 && ret != AVERROR(EAGAIN) && sd->parts && sd->parts->current + 1 < static_cast<int>(sd->parts->parts.size()) &&
            openPart(sd, sd->parts->current + 1) == 0)
            continue;
        if (ret >= 0 && sd->parts)
            placeInWhole(sd, sd->packet);
        if (ret == AVERROR(EAGAIN)) {
            // Nothing to read yet: try again (a bounded number of times).
            if (++errors > kMaxDecodeErrors)
                return ret;
            continue;
        }
        if (ret < 0) {
            // End of the input (or a read error, treated as its end): drain the decoder so
            // that it gives up the frames it still holds.
            ret = video->send(video->codecCtx, NULL);
            if (ret != AVERROR(EAGAIN))
                sd->draining = true;
            continue;
        }
        if (sd->packet->stream_index != sd->videoIndex) {
            av_packet_unref(sd->packet);
            continue;
        }
        if (sd->untilKeyPacket) {
            if (!(sd->packet->flags & AV_PKT_FLAG_KEY) && sd->packetsBeforeKey < kMaxPacketsBeforeKey) {
                sd->packetsBeforeKey += 1;
                av_packet_unref(sd->packet);
                continue;
            }
            sd->untilKeyPacket = false;
        }
        if (sd->keyPacketsSinceSeek >= 0 && (sd->packet->flags & AV_PKT_FLAG_KEY) && ++sd->keyPacketsSinceSeek > 1) {
            sd->keyPacketsSinceSeek = -1;
            damageLogIgnoreMissingReferences(sd->framePool, false);
        }
        if (!sd->packetsSent) {
            sd->packetsSent = true;
            ret = decodeSeveralSlicesOnOneThread(sd, sd->packet);
            if (ret < 0)
                return ret;
        }
        sd->packetPending = true;
    }
}

}  // namespace

double rationalToDouble(AVRational r)
{
    return static_cast<double>(r.num) / static_cast<double>(r.den);
}

// 0 when path is a regular file that can be opened for reading, else a negative errno (EINVAL
// for a FIFO, a device or a folder: the open never waits for a writer).
int openableRegularFile(const char* path)
{
    errno = 0;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -(errno ? errno : ENOENT);
    struct stat info;
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    return regular ? 0 : -EINVAL;
}

int fileExists(const char* path)
{
    return openableRegularFile(path) == 0 ? 1 : 0;
}

int sdConversionSliceRows(int outHeight, int threads, int align)
{
    CODEC_CHECK(outHeight > 0 && threads > 0 && align > 0);
    const int rows = std::max((outHeight + threads - 1) / threads, 1);
    return (rows + align - 1) / align * align;
}

int sdConversionSlices(int outHeight, int threads, int align)
{
    const int rows = sdConversionSliceRows(outHeight, threads, align);
    return (outHeight + rows - 1) / rows;
}

int sdConversionThreadCount(int outWidth, int outHeight, int threads)
{
    CODEC_CHECK(outWidth > 0 && outHeight > 0 && threads > 0);
    // Slices are whole rows (both pictures have full-height planes: alignment 1), so rows never
    // meet, whatever the height. But some of the scalers' vector code writes whole blocks of
    // pixels, a little past the end of a row that is not a multiple of the block: with gapless
    // rows that lands in the next row, the first of the next slice. Done in order the next row
    // overwrites it; slices running side by side would race there, so only rows of whole blocks
    // are split over threads, and into no more threads than there are slices.
    if (outWidth % kConversionBlock != 0)
        return 1;
    return sdConversionSlices(outHeight, threads, 1);
}

int sdConversionMatrix(int colorspace)
{
    switch (colorspace) {
    case AVCOL_SPC_BT709:
    case AVCOL_SPC_FCC:
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_SMPTE240M:
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return colorspace;
    default:
        return AVCOL_SPC_BT470BG;
    }
}

void sdFrameColours(const AVFrame* frame, const AVCodecContext* stream, int* matrix, int* range, int* primaries,
                    int* transfer)
{
    CODEC_CHECK(matrix != NULL && range != NULL && primaries != NULL && transfer != NULL);
    // Each named by the frame, else by the stream (unspecified is 2 for the matrix, the primaries and
    // the transfer, 0 for the range).
    auto pick = [](int own, int streams, int unspecified) { return own != unspecified ? own : streams; };
    const int noMatrix = AVCOL_SPC_UNSPECIFIED, noRange = AVCOL_RANGE_UNSPECIFIED;
    const int noPrimaries = AVCOL_PRI_UNSPECIFIED, noTransfer = AVCOL_TRC_UNSPECIFIED;
    *matrix = sdConversionMatrix(pick(frame ? frame->colorspace : noMatrix, stream ? stream->colorspace : noMatrix,
                                      noMatrix));
    *range = pick(frame ? frame->color_range : noRange, stream ? stream->color_range : noRange, noRange);
    *primaries = pick(frame ? frame->color_primaries : noPrimaries, stream ? stream->color_primaries : noPrimaries,
                      noPrimaries);
    *transfer = pick(frame ? frame->color_trc : noTransfer, stream ? stream->color_trc : noTransfer, noTransfer);
}

void sdOutputSize(int srcWidth, int srcHeight, int* outWidth, int* outHeight)
{
    if (srcWidth <= 1920 && srcHeight <= 1920) {
        *outWidth = srcWidth;
        *outHeight = srcHeight;
        return;
    }
    const bool wide = srcWidth > srcHeight;
    const int longer = wide ? srcWidth : srcHeight;
    const int other = wide ? srcHeight : srcWidth;
    const float f = static_cast<float>(static_cast<int64_t>(other) * 1920) / static_cast<float>(longer);
    int r = static_cast<int>(f + 0.5f);
    if (r % 2 != 0)
        r += static_cast<float>(r) < f ? 1 : -1;
    if (r < 1)
        r = 1;
    *outWidth = wide ? 1920 : r;
    *outHeight = wide ? r : 1920;
}

float sdFrameRate(AVRational averageRate, AVRational firstStreamBaseRate)
{
    const float fps = static_cast<float>(rationalToDouble(averageRate));
    if (isfinite(fps))
        return fps;
    if (firstStreamBaseRate.den == 0)
        return 0.0f;
    return static_cast<float>(rationalToDouble(firstStreamBaseRate));
}

int sdSequenceFrameExists(SimpleDecoder* sd, int64_t frameID)
{
    CODEC_CHECK(sd != NULL);
    CODEC_CHECK(frameID >= 0);
    CODEC_CHECK(sd->mediaType == MEDIATYPE_SEQUENCE);
    char name[sizeof sd->pattern];
    if (frameID > INT_MAX || av_get_frame_filename2(name, sizeof name, sd->pattern, static_cast<int>(frameID), 0) < 0)
        return -1;
    return openableRegularFile(name);
}

int sdSequencePattern(SimpleDecoder* sd, const char* fileName)
{
    CODEC_CHECK(sd != NULL);
    CODEC_CHECK(fileName != NULL);
    CODEC_CHECK(sd->mediaType == MEDIATYPE_SEQUENCE);
    // The extension's dot: the last one of the file's own name, not of a folder.
    const char* base = strrchr(fileName, '/');
    base = base ? base + 1 : fileName;
    const char* dot = strrchr(base, '.');
    if (!dot)
        return 0;
    const char* p = dot;
    int digits = 0;
    int zeros = 0;
    while (p > fileName && isdigit(static_cast<unsigned char>(p[-1]))) {
        --p;
        ++digits;
        zeros = *p == '0' ? zeros + 1 : 0;
    }
    if (p == fileName)
        return 0;
    std::string pattern;
    appendEscaped(pattern, fileName, p);
    if (zeros > 0)
        pattern += "%0" + std::to_string(digits) + "d";
    else
        pattern += "%d";
    appendEscaped(pattern, dot, dot + strlen(dot));
    if (pattern.size() >= sizeof sd->pattern)
        return 0;
    memcpy(sd->pattern, pattern.c_str(), pattern.size() + 1);
    const long n = strtol(std::string(p, dot).c_str(), NULL, 10);
    int64_t i = n;
    do {
        --i;
    } while (i > 0 && sdSequenceFrameExists(sd, i) == 0);
    sd->seqFirst = i + 1;
    int64_t j = n;
    do {
        ++j;
    } while (j <= INT_MAX && sdSequenceFrameExists(sd, j) == 0);
    sd->seqLast = j - 1;
    return 1;
}

int sdAbsolutePath(const char* fileName, std::string* absolute)
{
    CODEC_CHECK(fileName != NULL && absolute != NULL);
    if (fileName[0] == '\0')
        return AVERROR(ENOENT);
    if (fileName[0] == '/') {
        *absolute = fileName;
        return 0;
    }
    std::string folder(PATH_MAX, '\0');
    if (!getcwd(&folder[0], folder.size()))
        return AVERROR(errno ? errno : ENOENT);
    folder.resize(strlen(folder.c_str()));
    *absolute = folder == "/" ? "/" + std::string(fileName) : folder + "/" + fileName;
    return 0;
}

int sdOpen(SimpleDecoder** sd, const char* fileName)
{
    CODEC_CHECK(sd != NULL);
    CODEC_CHECK(fileName != NULL);
    // Every name is made absolute first, so that the image-sequence pattern and a later rewind
    // read the same files even after the current folder changes.
    std::string absolute;
    int pathRet = sdAbsolutePath(fileName, &absolute);
    if (pathRet < 0)
        return pathRet;
    fileName = absolute.c_str();
    errno = 0;
    SimpleDecoder* d = static_cast<SimpleDecoder*>(calloc(1, sizeof(SimpleDecoder)));
    if (!d)
        return negErrno();
    d->videoIndex = -1;
    d->conversionThreads = std::min(std::max(av_cpu_count(), 1), kMaxConversionThreads);
    int ret = frameBufferPoolCreate(&d->framePool);
    if (ret < 0) {
        free(d);
        return ret;
    }
    ret = sdOpenFile(d, fileName);
    if (ret < 0) {
        frameBufferPoolDestroy(&d->framePool);
        delete d->parts;
        free(d);
        return ret;
    }
    // The video decoders carry the pool as their opaque: the damage they log is counted by it.
    damageLogWatch(d->framePool);
    errno = 0;
    d->props = static_cast<VideoProps*>(calloc(1, sizeof(VideoProps)));
    d->fileName = strdup(fileName);
    if (!d->props || !d->fileName) {
        ret = negErrno();
        releaseReader(d);
        return ret;
    }
    if (!d->video) {
        releaseReader(d);
        return AVERROR_STREAM_NOT_FOUND;
    }
    AVStream* stream = d->video->stream;
    AVCodecContext* ctx = d->video->codecCtx;
    VideoProps* props = d->props;
    if (isImageFormat(d->format)) {
        d->mediaType = MEDIATYPE_SEQUENCE;
        if (!sdSequencePattern(d, fileName)) {
            releaseReader(d);
            return -1;
        }
        props->frameCount = d->seqLast - d->seqFirst + 1;
        d->seqIndex = -1;
    } else {
        d->mediaType = 0;
        props->frameCount = stream->nb_frames;
    }
    if (ctx->width <= 0 || ctx->height <= 0) {
        releaseReader(d);
        return AVERROR_INVALIDDATA;
    }
    // A video file's pictures are shown upright and at the display aspect; an image is taken as
    // stored.
    AVRational sampleAspect{0, 1};
    if (d->mediaType == 0) {
        size_t matrixSize = 0;
        const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize);
        if (matrix && matrixSize >= 9 * sizeof(int32_t))
            d->turn = pictureTurnFromMatrix(reinterpret_cast<const int32_t*>(matrix));
        sampleAspect = av_guess_sample_aspect_ratio(d->format, stream, NULL);
    }
    int shownWidth = 0, shownHeight = 0;
    pictureShownSize(ctx->width, ctx->height, sampleAspect, d->turn, &shownWidth, &shownHeight);
    sdOutputSize(shownWidth, shownHeight, &props->width, &props->height);
    d->scaledWidth = d->turn.transpose ? props->height : props->width;
    d->scaledHeight = d->turn.transpose ? props->width : props->height;
    props->duration = stream->duration;
    props->gopSize = ctx->gop_size;
    props->fps = sdFrameRate(stream->avg_frame_rate, d->format->streams[0]->r_frame_rate);

    d->rgbFrame = av_frame_alloc();
    d->yuvFrame = av_frame_alloc();
    if (!d->rgbFrame || !d->yuvFrame) {
        releaseReader(d);
        return AVERROR(ENOMEM);
    }
    ret = allocPicture(d->rgbFrame, props->width, props->height, AV_PIX_FMT_RGB24);
    if (ret < 0) {
        releaseReader(d);
        return ret;
    }
    ret = allocPicture(d->yuvFrame, props->width, props->height, AV_PIX_FMT_YUV444P);
    if (ret < 0) {
        releaseReader(d);
        return ret;
    }
    if (!pictureTurnNone(d->turn)) {
        d->rgbStored = av_frame_alloc();
        d->yuvStored = av_frame_alloc();
        ret = d->rgbStored && d->yuvStored ? 0 : AVERROR(ENOMEM);
        if (ret == 0)
            ret = allocPicture(d->rgbStored, d->scaledWidth, d->scaledHeight, AV_PIX_FMT_RGB24);
        if (ret >= 0)
            ret = allocPicture(d->yuvStored, d->scaledWidth, d->scaledHeight, AV_PIX_FMT_YUV444P);
        if (ret < 0) {
            releaseReader(d);
            return ret;
        }
    }
    // The first scalers are made for the stream's colour description; each frame's own then holds.
    int matrix = 0, range = 0, primaries = 0, transfer = 0;
    sdFrameColours(NULL, ctx, &matrix, &range, &primaries, &transfer);
    if (!prepareScalers(d, ctx->width, ctx->height, ctx->pix_fmt, matrix, range)) {
        releaseReader(d);
        return AVERROR_PATCHWELCOME;
    }
    d->packet = av_packet_alloc();
    if (!d->packet) {
        releaseReader(d);
        return AVERROR(ENOMEM);
    }
    props->rgb = d->rgbFrame->data[0];
    for (int i = 0; i < 3; ++i)
        props->yuv[i] = d->yuvFrame->data[i];
    if (d->mediaType == MEDIATYPE_SEQUENCE)
        sdCloseFile(d);
    *sd = d;
    return ret;
}

void sdClose(SimpleDecoder** sd)
{
    CODEC_CHECK(sd != NULL && *sd != NULL);
    releaseReader(*sd);
    *sd = NULL;
}

int sdReadFrame(SimpleDecoder* sd, int flags, AVFrame* frame)
{
    CODEC_CHECK(sd != NULL);
    CODEC_CHECK(frame != NULL);
    // Only the video stream has a decoder; frames of the other streams are never delivered.
    if (!(flags & SD_READ_VIDEO))
        return AVERROR_STREAM_NOT_FOUND;
    if (sd->mediaType == MEDIATYPE_SEQUENCE) {
        if (sd->seqIndex + 1 >= sd->props->frameCount)
            return AVERROR_EOF;
        const int64_t n = sd->seqFirst + sd->seqIndex + 1;
        int ret = sdSequenceFrameExists(sd, n);
        if (ret != 0)
            return ret;
        char name[sizeof sd->pattern];
        if (av_get_frame_filename2(name, sizeof name, sd->pattern, static_cast<int>(n), 0) < 0)
            return -1;
        if (sd->format)
            sdCloseFile(sd);
        ret = sdOpenFile(sd, name);
        if (ret < 0)
            return ret;
        if (!sd->video) {
            sdCloseFile(sd);
            return AVERROR_STREAM_NOT_FOUND;
        }
        sd->seqIndex += 1;
    }
    if (!sd->format || !sd->video)
        return AVERROR_STREAM_NOT_FOUND;
    const int ret = readVideoFrame(sd, frame);
    if (ret >= 0 && sd->framePool) {
        sd->decodeErrors += frameBufferPoolTakeUnwritten(sd->framePool, frame);
        const int mended = frameBufferPoolMendFrame(frame);
        if (mended < 0)
            return mended;
    }
    sdTakeLoggedDamage(sd);
    return ret;
}

void sdTakeLoggedDamage(SimpleDecoder* sd)
{
    CODEC_CHECK(sd != NULL);
    if (sd->framePool)
        sd->decodeErrors += damageLogTake(sd->framePool);
}

namespace {

// One scaler's conversion of frame into out; with a turn (stored: the scaler's picture before it)
// the scaler writes into stored, which is then turned into out. 0, or a negative error.
int scaleAndTurn(const SimpleDecoder* sd, SwsContext* scaler, AVFrame* frame, AVFrame* stored, AVFrame* out)
{
    if (!stored) {
        const int ret = sws_scale_frame(scaler, out, frame);
        return ret < 0 ? ret : 0;
    }
    const int ret = sws_scale_frame(scaler, stored, frame);
    if (ret < 0)
        return ret;
    if (stored->format == AV_PIX_FMT_RGB24) {
        pictureTurnApply(sd->turn, stored->data[0], stored->linesize[0], stored->width, stored->height, 3, out->data[0],
                         out->linesize[0]);
        return 0;
    }
    for (int i = 0; i < 3; ++i)
        pictureTurnApply(sd->turn, stored->data[i], stored->linesize[i], stored->width, stored->height, 1, out->data[i],
                         out->linesize[i]);
    return 0;
}

// The colour description of a converted frame, as VideoProps holds it.
struct Colours {
    int matrix;
    int range;
    int primaries;
    int transfer;
};

// Converts frame into rgb and, when yuv is given, into yuv (both made like the reader's own
// pictures: output size, rows without gaps, the frames' own buffer references); *colours is the
// colour description it was converted with.
int convertInto(SimpleDecoder* sd, AVFrame* frame, AVFrame* rgb, AVFrame* yuv, Colours* colours)
{
    if (frame->width <= 0 || frame->height <= 0 || !frame->data[0])
        return AVERROR_INVALIDDATA;
    // The scalers follow the frame: a change of its size, format or colour description mid-stream
    // makes new ones.
    int range = 0;
    sdFrameColours(frame, sd->video ? sd->video->codecCtx : NULL, &colours->matrix, &range, &colours->primaries,
                   &colours->transfer);
    if (!prepareScalers(sd, frame->width, frame->height, frame->format, colours->matrix, range))
        return AVERROR_PATCHWELCOME;
    colours->range = sd->convertedRange;
    // Both scalers write in place into the pictures (their buffers are the frames' own
    // references). With threads the two conversions also run side by side, each splitting its
    // rows over its own threads; they only read the frame and write pictures of their own.
    int ret = 0;
    if (!yuv) {
        ret = scaleAndTurn(sd, sd->rgbScaler, frame, sd->rgbStored, rgb);  // the RGB picture only
    } else if (sd->conversionThreads > 1) {
        int yuvRet = 0;
        std::thread other;
        try {
            other = std::thread(
                [sd, frame, yuv, &yuvRet] { yuvRet = scaleAndTurn(sd, sd->yuvScaler, frame, sd->yuvStored, yuv); });
        } catch (const std::system_error&) {
            yuvRet = 1;  // no thread to be had: the calling thread converts it after the RGB picture
        }
        ret = scaleAndTurn(sd, sd->rgbScaler, frame, sd->rgbStored, rgb);
        if (other.joinable())
            other.join();
        else if (yuvRet == 1)
            yuvRet = scaleAndTurn(sd, sd->yuvScaler, frame, sd->yuvStored, yuv);
        if (ret >= 0)
            ret = yuvRet;
    } else {
        ret = scaleAndTurn(sd, sd->rgbScaler, frame, sd->rgbStored, rgb);
        if (ret >= 0)
            ret = scaleAndTurn(sd, sd->yuvScaler, frame, sd->yuvStored, yuv);
    }
    return ret < 0 ? ret : 0;
}

// Makes view a picture of the output size in `format` over the bytes of buffer from `offset`
// (a reference of its own to buffer).
int pictureView(AVFrame* view, AVBufferRef* buffer, size_t offset, int width, int height, AVPixelFormat format)
{
    av_frame_unref(view);
    view->buf[0] = av_buffer_ref(buffer);
    if (!view->buf[0])
        return AVERROR(ENOMEM);
    int ret = av_image_fill_arrays(view->data, view->linesize, buffer->data + offset, format, width, height, 1);
    if (ret < 0) {
        av_frame_unref(view);
        return ret;
    }
    view->width = width;
    view->height = height;
    view->format = format;
    return 0;
}

}  // namespace

int sdConvertFrame(SimpleDecoder* sd, AVFrame* frame, int64_t frameNumber)
{
    CODEC_CHECK(sd != NULL);
    CODEC_CHECK(frame != NULL);
    Colours colours{};
    int ret = convertInto(sd, frame, sd->rgbFrame, sd->yuvFrame, &colours);
    if (ret < 0)
        return ret;
    VideoProps* props = sd->props;
    props->currentFrame = frameNumber;
    props->colorMatrix = colours.matrix;
    props->colorRange = colours.range;
    props->colorPrimaries = colours.primaries;
    props->colorTransfer = colours.transfer;
    return 0;
}

size_t sdPicturesSize(const SimpleDecoder* sd)
{
    CODEC_CHECK(sd != NULL);
    const size_t pixels = static_cast<size_t>(sd->props->width) * sd->props->height;
    return pixels * 3 + kPictureSlack + (sd->yuvFrame ? pixels * 3 + kPictureSlack : 0);
}

int sdConvertFrameInto(SimpleDecoder* sd, AVFrame* frame, AVBufferRef* buffer, AVFrame* pictures)
{
    CODEC_CHECK(sd != NULL);
    CODEC_CHECK(frame != NULL && buffer != NULL && pictures != NULL);
    CODEC_CHECK(buffer->size >= sdPicturesSize(sd));
    const VideoProps* props = sd->props;
    const size_t yuvOffset = static_cast<size_t>(props->width) * props->height * 3 + kPictureSlack;
    AVFrame* rgb = av_frame_alloc();
    AVFrame* yuv = sd->yuvFrame ? av_frame_alloc() : NULL;
    int ret = rgb && (yuv || !sd->yuvFrame) ? 0 : AVERROR(ENOMEM);
    if (ret == 0)
        ret = pictureView(rgb, buffer, 0, props->width, props->height, AV_PIX_FMT_RGB24);
    if (ret == 0 && yuv)
        ret = pictureView(yuv, buffer, yuvOffset, props->width, props->height, AV_PIX_FMT_YUV444P);
    Colours colours{};
    if (ret == 0)
        ret = convertInto(sd, frame, rgb, yuv, &colours);
    av_frame_free(&rgb);
    av_frame_free(&yuv);
    if (ret < 0)
        return ret;
    av_frame_unref(pictures);
    pictures->buf[0] = av_buffer_ref(buffer);
    if (!pictures->buf[0])
        return AVERROR(ENOMEM);
    pictures->data[0] = buffer->data;
    pictures->linesize[0] = props->width * 3;
    for (int i = 0; i < 3 && sd->yuvFrame; ++i) {
        pictures->data[1 + i] = buffer->data + yuvOffset + static_cast<size_t>(i) * props->width * props->height;
        pictures->linesize[1 + i] = props->width;
    }
    pictures->width = props->width;
    pictures->height = props->height;
    pictures->format = AV_PIX_FMT_RGB24;
    pictures->colorspace = static_cast<AVColorSpace>(colours.matrix);
    pictures->color_range = static_cast<AVColorRange>(colours.range);
    pictures->color_primaries = static_cast<AVColorPrimaries>(colours.primaries);
    pictures->color_trc = static_cast<AVColorTransferCharacteristic>(colours.transfer);
    return 0;
}

void sdShowPictures(SimpleDecoder* sd, const AVFrame* pictures, int64_t frameNumber)
{
    CODEC_CHECK(sd != NULL && pictures != NULL && pictures->data[0] != NULL);
    VideoProps* props = sd->props;
    const size_t pixels = static_cast<size_t>(props->width) * props->height;
    memcpy(props->rgb, pictures->data[0], pixels * 3);
    for (int i = 0; i < 3 && props->yuv[i]; ++i) {
        CODEC_CHECK(pictures->data[1 + i] != NULL);
        memcpy(props->yuv[i], pictures->data[1 + i], pixels);
    }
    props->currentFrame = frameNumber;
    props->colorMatrix = pictures->colorspace;
    props->colorRange = pictures->color_range;
    props->colorPrimaries = pictures->color_primaries;
    props->colorTransfer = pictures->color_trc;
}

int sdDecodeThreads(const SimpleDecoder* sd)
{
    CODEC_CHECK(sd != NULL);
    if (sd->decodeThreads > 0)
        return sd->decodeThreads;
    return sd->video ? sd->video->codecCtx->thread_count : std::min(std::max(av_cpu_count(), 1), kMaxDecodeThreads);
}

void sdSetSeekWay(SimpleDecoder* sd, int64_t frames)
{
    CODEC_CHECK(sd != NULL);
    CODEC_CHECK(frames >= 0);
    sd->seekWay = frames;
}

int sdDecodeThreadCount(int width, int height, int cores, int64_t way)
{
    CODEC_CHECK(width >= 0 && height >= 0 && way >= 0);
    const bool longWay = way >= kLongSeekWay && static_cast<int64_t>(width) * height <= kPixels1080;
    return std::min(std::max(cores, 1), longWay ? kMaxDecodeThreadsUpTo1080 : kMaxDecodeThreads);
}

int sdSetDecodeThreads(SimpleDecoder* sd, int threads)
{
    CODEC_CHECK(sd != NULL);
    CODEC_CHECK(threads >= 1);
    sd->decodeThreads = threads;
    return 0;
}

int sdDecodeAsDamaged(SimpleDecoder* sd)
{
    CODEC_CHECK(sd != NULL);
    frameBufferPoolSetClearing(sd->framePool, true);
    return sdSetDecodeThreads(sd, 1);
}

int sdSetConversionThreads(SimpleDecoder* sd, int threads)
{
    CODEC_CHECK(sd != NULL);
    CODEC_CHECK(threads >= 1);
    if (threads == sd->conversionThreads)
        return 0;
    sd->conversionThreads = threads;
    sws_freeContext(sd->rgbScaler);
    sws_freeContext(sd->yuvScaler);
    sd->rgbScaler = NULL;
    sd->yuvScaler = NULL;
    return remakeScalers(sd) ? 0 : AVERROR_PATCHWELCOME;
}

int sdSetYuvPicture(SimpleDecoder* sd, bool make)
{
    CODEC_CHECK(sd != NULL);
    VideoProps* props = sd->props;
    if (make == (sd->yuvFrame != NULL))
        return 0;
    if (!make) {
        av_frame_free(&sd->yuvFrame);
        av_frame_free(&sd->yuvStored);
        sws_freeContext(sd->yuvScaler);
        sd->yuvScaler = NULL;
        for (int i = 0; i < 3; ++i)
            props->yuv[i] = NULL;
        return 0;
    }
    AVFrame* picture = av_frame_alloc();
    if (!picture)
        return AVERROR(ENOMEM);
    int ret = allocPicture(picture, props->width, props->height, AV_PIX_FMT_YUV444P);
    if (ret < 0) {
        av_frame_free(&picture);
        return ret;
    }
    if (!pictureTurnNone(sd->turn)) {
        sd->yuvStored = av_frame_alloc();
        ret = sd->yuvStored ? allocPicture(sd->yuvStored, sd->scaledWidth, sd->scaledHeight, AV_PIX_FMT_YUV444P)
                            : AVERROR(ENOMEM);
        if (ret < 0) {
            av_frame_free(&sd->yuvStored);
            av_frame_free(&picture);
            return ret;
        }
    }
    sd->yuvFrame = picture;
    if (!remakeScalers(sd)) {
        av_frame_free(&sd->yuvFrame);
        av_frame_free(&sd->yuvStored);
        return AVERROR_PATCHWELCOME;
    }
    for (int i = 0; i < 3; ++i)
        props->yuv[i] = sd->yuvFrame->data[i];
    return 0;
}

namespace {

// The video decoder made again with the threads of the seek's way (sdSetSeekWay): the old one, its
// threads and the pictures they held are freed. Joined Matroska files hand the part's parameter
// sets to the new decoder with its first packet, as at the part's open. False when it cannot be made
// (the old one is then kept).
bool remakeDecoder(SimpleDecoder* sd)
{
    StreamDecoder* video = sd->video;
    const AVCodec* codec = video->codecCtx->codec;
    const int before = sd->openedThreads;
    AVCodecContext* remade = makeDecoderContext(sd, video->stream, codec);
    if (remade && avcodec_open2(remade, codec, NULL) >= 0) {
        avcodec_free_context(&video->codecCtx);
        video->codecCtx = remade;
        if (sd->parts)
            sd->parts->parametersDue = sd->parts->ownParameters;
        return true;
    }
    avcodec_free_context(&remade);
    sd->openedThreads = before;
    return false;
}

// After a seek of the file: the decoder forgets what it held (made again where the seek's way takes
// other threads), and the reader what it read.
void sdAfterSeek(SimpleDecoder* sd)
{
    const AVCodecContext* ctx = sd->video->codecCtx;
    const bool otherThreads = sd->decodeThreads <= 0 &&
                              sdDecodeThreadCount(ctx->width, ctx->height, av_cpu_count(), sd->seekWay) != sd->openedThreads;
    if (!otherThreads || !remakeDecoder(sd))
        avcodec_flush_buffers(sd->video->codecCtx);
    sd->seekWay = 0;
    frameBufferPoolForgetHanded(sd->framePool);
    av_packet_unref(sd->packet);
    sd->packetPending = false;
    sd->draining = false;
    sd->framesFromPacket = 0;
    sd->lastStamp = AV_NOPTS_VALUE;
    sd->untilKeyPacket = true;
    sd->packetsBeforeKey = 0;
    sd->keyPacketsSinceSeek = 0;
    sdTakeLoggedDamage(sd);  // what the flushed frame threads told of belongs before the seek
    damageLogIgnoreMissingReferences(sd->framePool, true);
}

}  // namespace

int sdSeek(SimpleDecoder* sd, int64_t timestamp)
{
    CODEC_CHECK(sd != NULL);
    if (sd->mediaType == MEDIATYPE_SEQUENCE) {
        if (timestamp < 0)
            return -1;
        int ret = sdSequenceFrameExists(sd, sd->seqFirst + timestamp);
        if (ret != 0)
            return ret;
        sd->seqIndex = timestamp - 1;
        return 0;
    }
    if (!sd->format || !sd->video)
        return AVERROR_STREAM_NOT_FOUND;
    if (sd->parts) {
        // Joined Matroska files: the seek goes into the part that holds the timestamp.
        const int k = joinedPartsAt(sd->parts, timestamp);
        int ret = openPart(sd, k);
        if (ret < 0)
            return ret;
        timestamp -= sd->parts->parts[k].offset;
    }
    int ret = av_seek_frame(sd->format, sd->videoIndex, timestamp, AVSEEK_FLAG_BACKWARD);
    if (ret < 0) {
        ret = av_seek_frame(sd->format, sd->videoIndex, timestamp, 0);
        if (ret < 0)
            return ret;
    }
    sdAfterSeek(sd);
    return 0;
}

bool sdJoinedParts(const SimpleDecoder* sd)
{
    CODEC_CHECK(sd != NULL);
    return sd->parts != NULL;
}

bool sdCanSeekBytes(const SimpleDecoder* sd)
{
    CODEC_CHECK(sd != NULL);
    if (sd->mediaType == MEDIATYPE_SEQUENCE || !sd->format || !sd->video || !sd->format->pb)
        return false;
    const int flags = sd->format->iformat->flags;
    return (flags & AVFMT_TS_DISCONT) && !(flags & AVFMT_NO_BYTE_SEEK) &&
           (sd->format->pb->seekable & AVIO_SEEKABLE_NORMAL);
}

int sdSeekBytes(SimpleDecoder* sd, int64_t position)
{
    CODEC_CHECK(sd != NULL);
    CODEC_CHECK(position >= 0);
    if (!sdCanSeekBytes(sd))
        return AVERROR(ENOSYS);
    int ret = av_seek_frame(sd->format, -1, position, AVSEEK_FLAG_BYTE);
    if (ret < 0)
        return ret;
    sdAfterSeek(sd);
    return 0;
}

int sdRewind(SimpleDecoder* sd)
{
    CODEC_CHECK(sd != NULL);
    if (sd->mediaType == MEDIATYPE_SEQUENCE) {
        sd->seqIndex = -1;
        return 0;
    }
    if (sd->format)
        sdCloseFile(sd);
    sdTakeLoggedDamage(sd);  // the closed decoder has told of every packet it was given
    sd->seekWay = 0;
    int ret = sdOpenFile(sd, sd->fileName);
    if (ret < 0)
        return ret;
    if (!sd->video) {
        sdCloseFile(sd);
        return AVERROR_STREAM_NOT_FOUND;
    }
    return 0;
}
