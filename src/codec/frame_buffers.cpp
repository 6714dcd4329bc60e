#include "codec/frame_buffers.h"

#include <string.h>

#include <errno.h>
#include <stdint.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include "codec/codec_check.h"

// A marked buffer handed out whose marks were not checked yet (a reference of the pool's own keeps
// it until they are), by the order in which it was handed out.
struct HandedBuffer {
    AVBufferRef* buffer;
    uint64_t serial;
    bool unwritten;  // found partly unwritten when it was mended (its marks are gone since)
};

struct FrameBufferPool {
    std::mutex lock;               // guards pool, size, handed and serial
    AVBufferPool* pool = nullptr;  // buffers of `size` bytes
    size_t size = 0;
    std::vector<HandedBuffer> handed;  // in the order of their serials
    uint64_t serial = 0;               // of the buffer handed out last
    uint64_t mended = 0;               // serial up to which the handed buffers were mended
    std::atomic<long> mapped{0};
    std::atomic<bool> clearing{false};  // every buffer handed out is filled with a neutral grey first
};

namespace {

const size_t kLargePage = 2u << 20;
const size_t kSmallPage = 4096;
// Line sizes and plane starts are kept on multiples of this (the widest vector loads).
const int kAlign = 64;
// Bytes past the last plane that the decoders' vector code may read.
const size_t kTail = 16 + kAlign;

size_t roundUp(size_t n, size_t to)
{
    return (n + to - 1) / to * to;
}

void unmapBuffer(void* opaque, uint8_t* data)
{
    munmap(data, reinterpret_cast<size_t>(opaque));
}

// One buffer of `size` bytes whose start lies on a large-page boundary (fresh anonymous memory,
// so it reads as zeros like the library's own buffers).
AVBufferRef* mapBuffer(void* opaque, size_t size)
{
    FrameBufferPool* owner = static_cast<FrameBufferPool*>(opaque);
    const size_t bytes = roundUp(size, kSmallPage);
    void* raw = mmap(NULL, bytes + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return NULL;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = roundUp(begin, kLargePage);
    if (start > begin)
        munmap(raw, start - begin);
    const uintptr_t end = begin + bytes + kLargePage;
    if (end > start + bytes)
        munmap(reinterpret_cast<void*>(start + bytes), end - (start + bytes));
    uint8_t* data = reinterpret_cast<uint8_t*>(start);
    madvise(data, bytes, MADV_HUGEPAGE);  // a hint: refused, the memory is the same in small pages
    AVBufferRef* ref = av_buffer_create(data, size, unmapBuffer, reinterpret_cast<void*>(bytes), 0);
    if (!ref) {
        munmap(data, bytes);
        return NULL;
    }
    owner->mapped.fetch_add(1);
    return ref;
}

// Lets go of the handed-out buffers that only the pool still holds: the decoder let go of them, and
// a frame it delivered was checked when it came (see frameBufferPoolTakeUnwritten), so they are
// never checked; they go back to the pool. The caller holds the lock.
void releaseLetGo(FrameBufferPool* owner)
{
    auto kept = owner->handed.begin();
    for (HandedBuffer& h : owner->handed) {
        if (av_buffer_get_ref_count(h.buffer) == 1)
            av_buffer_unref(&h.buffer);
        else
            *kept++ = h;
    }
    owner->handed.erase(kept, owner->handed.end());
}

// A buffer of `size` bytes from the pool, which is made anew when the size changes (the old
// one is released; its buffers in use are unmapped when their frames let go of them).
AVBufferRef* takeBuffer(FrameBufferPool* owner, size_t size)
{
    std::lock_guard<std::mutex> guard(owner->lock);
    releaseLetGo(owner);
    if (!owner->pool || owner->size != size) {
        av_buffer_pool_uninit(&owner->pool);
        owner->pool = av_buffer_pool_init2(size, owner, mapBuffer, NULL);
        owner->size = owner->pool ? size : 0;
        if (!owner->pool)
            return NULL;
    }
    return av_buffer_pool_get(owner->pool);
}

// Marks in every buffer a decoder gets: pixels of plane 0 (luma, or green) set to values of the
// pool's own before the decoder decodes into it, in every whole block of kMarkBlock x kMarkBlock
// pixels of the coded picture; a block whose marks all come back unchanged was not written by the
// decoder (it ended a slice early, say, and told nothing): the picture holds what the buffer held
// before there, which depends on what was decoded into it earlier (and, with frame threads, on
// their timing). The marks lie on rows 8k + 3 and columns 8k + 4, which no deblocking filter touches
// in a block it did not decode (it changes up to three pixels on each side of an 8-pixel edge).
// Eight marks of distinct values per block: a decoded block holds all eight by chance about once in
// 2^64 (samples of more than 8 bits hold values above their depth's largest, which no decoder
// writes).
const int kMarkBlock = 32;
const int kMarks = 8;
const int kMarkRow[kMarks] = {3, 3, 11, 11, 19, 19, 27, 27};
const int kMarkColumn[kMarks] = {4, 20, 12, 28, 4, 20, 12, 28};
const uint8_t kMark8[kMarks] = {0x5B, 0xA6, 0x3D, 0xC2, 0x71, 0x8E, 0x17, 0xE8};
const uint16_t kMark16[kMarks] = {0xFA51, 0xFA52, 0xFA53, 0xFA54, 0xFA55, 0xFA56, 0xFA57, 0xFA58};
const uint64_t kMarkCookie = 0x56504D41524B5331ull;

// Where a buffer's marks are, kept behind its bytes (past kTail, which the decoders may read but
// never write).
struct MarkRecord {
    uint64_t cookie;
    // The order in which the buffer was handed out (from 1), where the decoder asks for its buffers
    // in the order in which it decodes the frames (its own frame or slice threads, or none); 0 for
    // decoders with threads of their own.
    uint64_t serial;
    int32_t width;     // the coded picture's, as the decoder asked for the buffer
    int32_t height;
    int32_t linesize;  // of plane 0, which starts the buffer
    int32_t bytes;     // of a sample: 1 or 2; 0 when the buffer carries no marks
};

// Bytes per sample of plane 0 where marks can be set there (a planar format or one of a single
// component, samples of at most 16 bits in one or two bytes), else 0.
int markBytes(const AVPixFmtDescriptor* desc)
{
    if (!(desc->flags & AV_PIX_FMT_FLAG_PLANAR) && desc->nb_components != 1)
        return 0;
    const AVComponentDescriptor& c = desc->comp[0];
    if (c.plane != 0 || c.offset != 0 || c.shift != 0 || c.depth > 16 || (c.step != 1 && c.step != 2) ||
        (c.step == 1 && c.depth > 8))
        return 0;
    return c.step;
}

template <typename Sample>
void setMarks(uint8_t* plane, const MarkRecord& r, const Sample* values)
{
    for (int by = 0; by + kMarkBlock <= r.height; by += kMarkBlock)
        for (int bx = 0; bx + kMarkBlock <= r.width; bx += kMarkBlock)
            for (int i = 0; i < kMarks; ++i) {
                Sample* row = reinterpret_cast<Sample*>(plane + static_cast<ptrdiff_t>(by + kMarkRow[i]) * r.linesize);
                row[bx + kMarkColumn[i]] = values[i];
            }
}

template <typename Sample>
bool marksLeft(const uint8_t* plane, const MarkRecord& r, const Sample* values)
{
    for (int by = 0; by + kMarkBlock <= r.height; by += kMarkBlock)
        for (int bx = 0; bx + kMarkBlock <= r.width; bx += kMarkBlock) {
            int left = 0;
            for (int i = 0; i < kMarks; ++i) {
                const Sample* row =
                    reinterpret_cast<const Sample*>(plane + static_cast<ptrdiff_t>(by + kMarkRow[i]) * r.linesize);
                if (row[bx + kMarkColumn[i]] != values[i])
                    break;
                ++left;
            }
            if (left == kMarks)
                return true;
        }
    return false;
}

// Takes the marks out of a picture found partly unwritten: every mark still holding its value takes
// the value of the pixel on its left (a column no deblocking filter touches either: the fill of an
// undone area, or the decoded picture where a decoded pixel holds the mark's value by chance).
template <typename Sample>
void mendMarks(uint8_t* plane, const MarkRecord& r, const Sample* values)
{
    for (int by = 0; by + kMarkBlock <= r.height; by += kMarkBlock)
        for (int bx = 0; bx + kMarkBlock <= r.width; bx += kMarkBlock)
            for (int i = 0; i < kMarks; ++i) {
                Sample* row = reinterpret_cast<Sample*>(plane + static_cast<ptrdiff_t>(by + kMarkRow[i]) * r.linesize);
                if (row[bx + kMarkColumn[i]] == values[i])
                    row[bx + kMarkColumn[i]] = row[bx + kMarkColumn[i] - 1];
            }
}

// The record behind a buffer of the pool's; false for other buffers and ones without marks.
bool readRecord(const AVBufferRef* buffer, MarkRecord* marks)
{
    if (!buffer || buffer->size < sizeof *marks)
        return false;
    memcpy(marks, buffer->data + buffer->size - sizeof *marks, sizeof *marks);
    return marks->cookie == kMarkCookie && marks->bytes != 0 &&
           static_cast<size_t>(marks->linesize) * marks->height <= buffer->size;
}

// Whether a block of the buffer still holds all its marks.
bool unwritten(const AVBufferRef* buffer, const MarkRecord& marks)
{
    return marks.bytes == 1 ? marksLeft(buffer->data, marks, kMark8) : marksLeft(buffer->data, marks, kMark16);
}

void mend(uint8_t* plane, const MarkRecord& marks)
{
    if (marks.bytes == 1)
        mendMarks(plane, marks, kMark8);
    else
        mendMarks(plane, marks, kMark16);
}

bool laidOutByPool(const AVCodecContext* ctx, const AVFrame* frame)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    if (!desc || (desc->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM)))
        return false;
    if (frame->width <= 0 || frame->height <= 0 || !ctx->codec || !(ctx->codec->capabilities & AV_CODEC_CAP_DR1))
        return false;
    return ctx->codec_type == AVMEDIA_TYPE_VIDEO;
}

// Fills the planes of a buffer before a decoder gets it: every sample the middle of its range (a
// neutral grey in YUV and in RGB) where its component fills whole bytes (8-bit samples, or 16-bit
// words holding up to 16 bits); the rest (alpha, samples sharing bytes with others) zeros.
void fillNeutral(uint8_t* data, size_t total, const AVPixFmtDescriptor* desc, const size_t* offsets,
                 const size_t* planes)
{
    memset(data, 0, total);
    for (int i = 0; i < desc->nb_components; ++i) {
        const AVComponentDescriptor& c = desc->comp[i];
        if ((desc->flags & AV_PIX_FMT_FLAG_ALPHA) && i == desc->nb_components - 1)
            continue;
        uint8_t* plane = data + offsets[c.plane];
        if (c.depth <= 8 && c.shift == 0) {
            memset(plane, 1 << (c.depth - 1), planes[c.plane]);
        } else if (c.depth <= 16 && c.step % 2 == 0 && c.depth + c.shift <= 16) {
            const uint16_t v = static_cast<uint16_t>((1u << (c.depth - 1)) << c.shift);
            for (size_t k = 0; k + 2 <= planes[c.plane]; k += 2)
                memcpy(plane + k, &v, 2);
        }
    }
}

// The decoder's get_buffer2: the planes of one frame in one pooled buffer, laid out as the
// library's default does (the codec's aligned dimensions, line sizes widened until every
// plane's line is a multiple of its alignment).
int getBuffer(AVCodecContext* ctx, AVFrame* frame, int flags)
{
    FrameBufferPool* owner = static_cast<FrameBufferPool*>(ctx->opaque);
    if (!owner || !laidOutByPool(ctx, frame))
        return avcodec_default_get_buffer2(ctx, frame, flags);
    const AVPixelFormat format = static_cast<AVPixelFormat>(frame->format);
    int w = frame->width, h = frame->height;
    int lineAlign[AV_NUM_DATA_POINTERS];
    avcodec_align_dimensions2(ctx, &w, &h, lineAlign);
    int linesize[4] = {0, 0, 0, 0};
    for (int tries = 0;; ++tries) {
        if (tries > 16 || av_image_fill_linesizes(linesize, format, w) < 0)
            return avcodec_default_get_buffer2(ctx, frame, flags);
        bool aligned = true;
        for (int i = 0; i < 4; ++i)
            aligned = aligned && linesize[i] % std::max(lineAlign[i], kAlign) == 0;
        if (aligned)
            break;
        w += w & ~(w - 1);
    }
    ptrdiff_t lines[4];
    for (int i = 0; i < 4; ++i)
        lines[i] = linesize[i];
    size_t planes[4] = {0, 0, 0, 0};
    if (av_image_fill_plane_sizes(planes, format, h, lines) < 0)
        return avcodec_default_get_buffer2(ctx, frame, flags);
    size_t offsets[4] = {0, 0, 0, 0};
    size_t total = 0;
    for (int i = 0; i < 4; ++i) {
        total = roundUp(total, kAlign);
        offsets[i] = total;
        total += planes[i];
    }
    total += kTail;
    const size_t record = total;
    total += sizeof(MarkRecord);
    AVBufferRef* buffer = takeBuffer(owner, total);
    if (!buffer)
        return AVERROR(ENOMEM);
    // Where damage makes the decoder conceal from pictures it does not have, or leaves part of a
    // picture undone, what shows there is what a buffer held before: filled with a neutral grey,
    // the pictures do not depend on what was decoded earlier, and look like damage a player shows.
    if (owner->clearing.load())
        fillNeutral(buffer->data, total, av_pix_fmt_desc_get(format), offsets, planes);
    MarkRecord marks{kMarkCookie, 0, frame->width, frame->height, linesize[0], markBytes(av_pix_fmt_desc_get(format))};
    if (marks.bytes == 1)
        setMarks(buffer->data, marks, kMark8);
    else if (marks.bytes == 2)
        setMarks(buffer->data, marks, kMark16);
    memcpy(buffer->data + record, &marks, sizeof marks);
    // Frame and slice threads ask for the buffers one after the other, in the order of the frames
    // they decode; a decoder with threads of its own may ask from several at once. The record is
    // written again with the serial before anyone reads the buffer as handed out.
    if (marks.bytes != 0 && !(ctx->codec->capabilities & AV_CODEC_CAP_OTHER_THREADS)) {
        AVBufferRef* kept = av_buffer_ref(buffer);
        if (kept) {
            std::lock_guard<std::mutex> guard(owner->lock);
            try {
                owner->handed.push_back(HandedBuffer{kept, owner->serial + 1, false});
                marks.serial = ++owner->serial;
                memcpy(buffer->data + record, &marks, sizeof marks);
            } catch (const std::bad_alloc&) {
                av_buffer_unref(&kept);  // unordered: checked when its own frame comes
            }
        }
    }
    frame->buf[0] = buffer;
    for (int i = 0; i < 4; ++i) {
        frame->data[i] = planes[i] ? buffer->data + offsets[i] : NULL;
        frame->linesize[i] = planes[i] ? linesize[i] : 0;
    }
    frame->extended_data = frame->data;
    return 0;
}

}  // namespace

int frameBufferPoolCreate(FrameBufferPool** pool)
{
    CODEC_CHECK(pool != NULL && *pool == NULL);
    *pool = new (std::nothrow) FrameBufferPool;
    return *pool ? 0 : AVERROR(ENOMEM);
}

void frameBufferPoolDestroy(FrameBufferPool** pool)
{
    CODEC_CHECK(pool != NULL && *pool != NULL);
    frameBufferPoolForgetHanded(*pool);
    av_buffer_pool_uninit(&(*pool)->pool);
    delete *pool;
    *pool = NULL;
}

void frameBufferPoolAttach(FrameBufferPool* pool, AVCodecContext* ctx)
{
    CODEC_CHECK(pool != NULL && ctx != NULL);
    ctx->opaque = pool;
    ctx->get_buffer2 = getBuffer;
    // The callback may be called from the frame threads at once (the pool's mutex guards it).
    // Libraries before major version 60 ask to be told so, and warn on every open otherwise;
    // later ones take every callback as thread-safe and have no such field.
#if LIBAVCODEC_VERSION_MAJOR < 60
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ctx->thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
}

void frameBufferPoolSetClearing(FrameBufferPool* pool, bool clear)
{
    if (pool)
        pool->clearing = clear;
}

long frameBufferPoolMapped(const FrameBufferPool* pool)
{
    CODEC_CHECK(pool != NULL);
    return pool->mapped.load();
}

int frameBufferPoolTakeUnwritten(FrameBufferPool* pool, const AVFrame* frame)
{
    CODEC_CHECK(pool != NULL && frame != NULL);
    MarkRecord marks;
    if (!readRecord(frame->buf[0], &marks) || marks.linesize != frame->linesize[0])
        return 0;
    if (marks.serial == 0)
        return unwritten(frame->buf[0], marks) ? 1 : 0;
    // Every buffer handed out up to the frame's own has been decoded into (the frame threads finish
    // their frames in the order they took them, and the frame delivered is finished). A buffer only
    // the pool still holds was let go by the decoder undecoded (a frame it replaced by another one);
    // a frame that is delivered or referred to is held.
    std::lock_guard<std::mutex> guard(pool->lock);
    int count = 0;
    auto end = pool->handed.begin();
    for (; end != pool->handed.end() && end->serial <= marks.serial; ++end) {
        MarkRecord r;
        if (end->unwritten ||
            (av_buffer_get_ref_count(end->buffer) > 1 && readRecord(end->buffer, &r) && unwritten(end->buffer, r)))
            ++count;
        av_buffer_unref(&end->buffer);
    }
    pool->handed.erase(pool->handed.begin(), end);
    return count;
}

void frameBufferPoolForgetHanded(FrameBufferPool* pool)
{
    CODEC_CHECK(pool != NULL);
    std::lock_guard<std::mutex> guard(pool->lock);
    for (HandedBuffer& h : pool->handed)
        av_buffer_unref(&h.buffer);
    pool->handed.clear();
}

void frameBufferPoolMendDecoded(FrameBufferPool* pool)
{
    CODEC_CHECK(pool != NULL);
    std::lock_guard<std::mutex> guard(pool->lock);
    for (HandedBuffer& h : pool->handed) {
        if (h.serial <= pool->mended)
            continue;
        pool->mended = h.serial;
        MarkRecord r;
        // Held by the decoder only when it decoded into it (one it let go of undecoded is left).
        if (av_buffer_get_ref_count(h.buffer) > 1 && readRecord(h.buffer, &r) && unwritten(h.buffer, r)) {
            h.unwritten = true;
            mend(h.buffer->data, r);
        }
    }
}

int frameBufferPoolMendFrame(AVFrame* frame)
{
    CODEC_CHECK(frame != NULL);
    MarkRecord marks;
    if (!readRecord(frame->buf[0], &marks) || marks.linesize != frame->linesize[0] || !unwritten(frame->buf[0], marks))
        return 0;
    // The decoder may still read the buffer (a reference of pictures it decodes on other threads):
    // the frame takes a copy of its own, in the library's buffers.
    AVFrame* copy = av_frame_alloc();
    if (!copy)
        return AVERROR(ENOMEM);
    copy->format = frame->format;
    copy->width = frame->width;
    copy->height = frame->height;
    int ret = av_frame_get_buffer(copy, 0);
    if (ret >= 0)
        ret = av_frame_copy(copy, frame);
    if (ret >= 0)
        ret = av_frame_copy_props(copy, frame);
    if (ret < 0) {
        av_frame_free(&copy);
        return ret;
    }
    MarkRecord inCopy = marks;
    inCopy.linesize = copy->linesize[0];
    mend(copy->data[0], inCopy);
    av_frame_unref(frame);
    av_frame_move_ref(frame, copy);
    av_frame_free(&copy);
    return 0;
}
