#include "codec/joined_parts.h"

#include <errno.h>
#include <stdio.h>

#include <algorithm>
#include <new>

extern "C" {
#include <libavutil/mem.h>
}

#include "codec/codec_check.h"

namespace {

const uint32_t kEbmlHeader = 0x1A45DFA3;
const uint32_t kSegment = 0x18538067;
const int kWindowBuffer = 64 * 1024;
// Packets read at a part's start for its first timestamp (the frames held back for reordering
// come within them).
const int kFirstPackets = 64;

// Reads an EBML element's ID (its length marker kept) and size at `at`; false when they do not
// read; *size is -1 for an unknown size.
bool readElement(FILE* f, int64_t at, uint32_t* id, int64_t* size, int64_t* dataStart)
{
    uint8_t b[12];
    if (fseeko(f, at, SEEK_SET) != 0)
        return false;
    const size_t got = fread(b, 1, sizeof b, f);
    if (got < 2 || b[0] == 0)
        return false;
    int idLength = 1;
    while (idLength <= 4 && !(b[0] & (0x80 >> (idLength - 1))))
        ++idLength;
    if (idLength > 4 || static_cast<size_t>(idLength) >= got)
        return false;
    uint32_t v = 0;
    for (int i = 0; i < idLength; ++i)
        v = (v << 8) | b[i];
    const uint8_t first = b[idLength];
    int sizeLength = 1;
    while (sizeLength <= 8 && !(first & (0x80 >> (sizeLength - 1))))
        ++sizeLength;
    if (sizeLength > 8 || static_cast<size_t>(idLength + sizeLength) > got)
        return false;
    uint64_t s = first & (0xFF >> sizeLength);
    bool unknown = s == (0xFFu >> sizeLength);
    for (int i = 1; i < sizeLength; ++i) {
        s = (s << 8) | b[idLength + i];
        unknown = unknown && b[idLength + i] == 0xFF;
    }
    if (s > static_cast<uint64_t>(INT64_MAX / 2))
        return false;
    *id = v;
    *size = unknown ? -1 : static_cast<int64_t>(s);
    *dataStart = at + idLength + sizeLength;
    return true;
}

// The byte ranges of the Matroska files joined end to end in f (size bytes); fewer than two when
// it is not such a file.
std::vector<JoinedPart> findRanges(FILE* f, int64_t size)
{
    std::vector<JoinedPart> parts;
    int64_t at = 0;
    while (at < size) {
        uint32_t id = 0;
        int64_t length = 0, data = 0;
        if (!readElement(f, at, &id, &length, &data) || id != kEbmlHeader || length < 0)
            break;
        const int64_t segmentAt = data + length;
        if (!readElement(f, segmentAt, &id, &length, &data) || id != kSegment || length < 0)
            break;
        parts.push_back(JoinedPart{at, std::min(size, data + length), 0, 0, {}});
        at = data + length;
    }
    if (parts.size() < 2)
        return {};
    parts.back().end = size;  // bytes after the last segment belong to it, as in a single file
    return parts;
}

// The window of the file an input reads: bytes [start, end) as a file of their own.
struct Window {
    FILE* file;
    int64_t start;
    int64_t end;
    int64_t pos;  // from start
};

int readWindow(void* opaque, uint8_t* buf, int size)
{
    Window* w = static_cast<Window*>(opaque);
    const int64_t left = w->end - w->start - w->pos;
    if (left <= 0)
        return AVERROR_EOF;
    const size_t want = static_cast<size_t>(std::min<int64_t>(size, left));
    if (fseeko(w->file, w->start + w->pos, SEEK_SET) != 0)
        return AVERROR(EIO);
    const size_t got = fread(buf, 1, want, w->file);
    if (got == 0)
        return ferror(w->file) ? AVERROR(EIO) : AVERROR_EOF;
    w->pos += static_cast<int64_t>(got);
    return static_cast<int>(got);
}

int64_t seekWindow(void* opaque, int64_t offset, int whence)
{
    Window* w = static_cast<Window*>(opaque);
    const int64_t length = w->end - w->start;
    if (whence & AVSEEK_SIZE)
        return length;
    int64_t to = offset;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        to = w->pos + offset;
        break;
    case SEEK_END:
        to = length + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (to < 0)
        return AVERROR(EINVAL);
    w->pos = to;
    return to;
}

// The first timestamp of the video stream `videoIndex` of an open part and the end of its last
// frame (its timestamp and duration); false when the part has no such stream or no timestamps.
bool measurePart(AVFormatContext* format, int videoIndex, int64_t* first, int64_t* end)
{
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return false;
    *first = INT64_MAX;
    *end = INT64_MIN;
    int seen = 0;
    while (seen < kFirstPackets && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == videoIndex) {
            ++seen;
            if (packet->pts != AV_NOPTS_VALUE)
                *first = std::min(*first, packet->pts);
        }
        av_packet_unref(packet);
    }
    // The part's end: from the last key frame its index names (the reader reads the rest of the
    // part for it where there is no index), else from where the reading got to.
    av_seek_frame(format, videoIndex, INT64_MAX, AVSEEK_FLAG_BACKWARD);
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == videoIndex && packet->pts != AV_NOPTS_VALUE)
            *end = std::max(*end, packet->pts + std::max<int64_t>(packet->duration, 1));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return *first != INT64_MAX && *end != INT64_MIN && *end > *first;
}

}  // namespace

int joinedPartsOpen(const char* path, const JoinedPart& part, AVFormatContext** format)
{
    CODEC_CHECK(path != NULL && format != NULL && *format == NULL);
    FILE* file = fopen(path, "rb");
    if (!file)
        return AVERROR(errno ? errno : ENOENT);
    Window* window = new (std::nothrow) Window{file, part.start, part.end, 0};
    uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kWindowBuffer));
    AVIOContext* io = window && buffer ? avio_alloc_context(buffer, kWindowBuffer, 0, window, readWindow, NULL, seekWindow)
                                       : NULL;
    AVFormatContext* ctx = io ? avformat_alloc_context() : NULL;
    if (!ctx) {
        if (io)
            avio_context_free(&io);
        else
            av_free(buffer);
        delete window;
        fclose(file);
        return AVERROR(ENOMEM);
    }
    ctx->pb = io;
    ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
    const AVInputFormat* matroska = av_find_input_format("matroska");
    int ret = avformat_open_input(&ctx, NULL, matroska, NULL);  // frees ctx on failure, not the window
    if (ret < 0) {
        av_free(io->buffer);
        avio_context_free(&io);
        delete window;
        fclose(file);
        return ret;
    }
    *format = ctx;
    return 0;
}

void joinedPartsClose(AVFormatContext** format)
{
    CODEC_CHECK(format != NULL && *format != NULL);
    AVIOContext* io = (*format)->pb;
    avformat_close_input(format);
    if (!io)
        return;
    Window* window = static_cast<Window*>(io->opaque);
    av_free(io->buffer);
    avio_context_free(&io);
    if (window) {
        fclose(window->file);
        delete window;
    }
}

JoinedParts* joinedPartsFind(const char* path, int videoIndex)
{
    CODEC_CHECK(path != NULL);
    if (videoIndex < 0)
        return nullptr;
    FILE* file = fopen(path, "rb");
    if (!file)
        return nullptr;
    std::vector<JoinedPart> ranges;
    if (fseeko(file, 0, SEEK_END) == 0) {
        const int64_t size = ftello(file);
        if (size > 0)
            ranges = findRanges(file, size);
    }
    fclose(file);
    if (ranges.empty())
        return nullptr;
    AVCodecID codec = AV_CODEC_ID_NONE;
    AVRational timeBase{0, 1};
    int64_t previousEnd = 0;
    for (size_t k = 0; k < ranges.size(); ++k) {
        AVFormatContext* format = NULL;
        if (joinedPartsOpen(path, ranges[k], &format) < 0)
            return nullptr;
        bool fits = static_cast<unsigned>(videoIndex) < format->nb_streams;
        int64_t first = 0, end = 0;
        if (fits) {
            const AVStream* stream = format->streams[videoIndex];
            if (k == 0) {
                codec = stream->codecpar->codec_id;
                timeBase = stream->time_base;
            }
            fits = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && stream->codecpar->codec_id == codec &&
                   av_cmp_q(stream->time_base, timeBase) == 0 && measurePart(format, videoIndex, &first, &end);
            const uint8_t* extra = stream->codecpar->extradata;
            if (extra && stream->codecpar->extradata_size > 0)
                ranges[k].extradata.assign(extra, extra + stream->codecpar->extradata_size);
        }
        joinedPartsClose(&format);
        if (!fits)
            return nullptr;
        ranges[k].offset = k == 0 ? 0 : previousEnd - first;
        ranges[k].first = first + ranges[k].offset;
        previousEnd = end + ranges[k].offset;
    }
    JoinedParts* parts = new (std::nothrow) JoinedParts;
    if (!parts)
        return nullptr;
    for (const JoinedPart& part : ranges)
        parts->ownParameters = parts->ownParameters || part.extradata != ranges[0].extradata;
    parts->parts = std::move(ranges);
    return parts;
}

int joinedPartsAt(const JoinedParts* parts, int64_t stamp)
{
    CODEC_CHECK(parts != NULL && !parts->parts.empty());
    int at = 0;
    for (size_t k = 1; k < parts->parts.size(); ++k)
        if (parts->parts[k].first <= stamp)
            at = static_cast<int>(k);
    return at;
}
