// The decoder's frame-buffer pool: pictures decoded into it are the same as into the library's
// own buffers, its planes are aligned, buffers are reused, and frames outlive the pool.
#include <gtest/gtest.h>

#include <stdint.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "codec/damage_log.h"
#include "codec/decode.h"
#include "codec/frame_buffers.h"
#include "codec/simple_decoder.h"
#include "codec_test_util.h"
#include "test_support.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace {

class Quiet : public ::testing::Environment {
public:
    void SetUp() override { codectest::QuietFfmpeg(); }
};
const ::testing::Environment* const gEnv = ::testing::AddGlobalTestEnvironment(new Quiet);

// A checksum of the visible pixels of every plane (padding left out).
uint64_t FrameChecksum(const AVFrame* frame)
{
    uint64_t h = 1469598103934665603ull;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    for (int i = 0; i < 4 && frame->data[i]; ++i) {
        const bool palette = (desc->flags & AV_PIX_FMT_FLAG_PAL) && i == 1;
        const int bytes = palette ? 1024 : av_image_get_linesize(static_cast<AVPixelFormat>(frame->format), frame->width, i);
        const bool chroma = i == 1 || i == 2;
        const int rows = palette ? 1 : chroma ? AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h) : frame->height;
        for (int y = 0; y < rows; ++y) {
            const uint8_t* row = frame->data[i] + static_cast<ptrdiff_t>(y) * frame->linesize[i];
            for (int x = 0; x < bytes; ++x) {
                h ^= row[x];
                h *= 1099511628211ull;
            }
        }
    }
    return h;
}

// Decodes every frame of the clip's video stream with four threads, into the pool when one is
// given, calling `each` on every frame; false when the clip cannot be decoded.
bool DecodeAll(const std::string& path, FrameBufferPool* pool, const std::function<void(AVFrame*)>& each)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return false;
    bool ok = avformat_find_stream_info(format, nullptr) >= 0;
    const int index = ok ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
    AVCodecContext* ctx = nullptr;
    if (index >= 0) {
        const AVCodec* codec = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
        ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
        ok = ctx && avcodec_parameters_to_context(ctx, format->streams[index]->codecpar) >= 0;
        if (ok) {
            ctx->thread_count = 4;
            if (pool)
                frameBufferPoolAttach(pool, ctx);
            ok = avcodec_open2(ctx, codec, nullptr) >= 0;
        }
    } else {
        ok = false;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto receive = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            each(frame);
            av_frame_unref(frame);
        }
    };
    while (ok && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(ctx, packet) >= 0)
            receive();
        av_packet_unref(packet);
    }
    if (ok) {
        avcodec_send_packet(ctx, nullptr);
        receive();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    avformat_close_input(&format);
    return ok;
}

struct PoolCase {
    const char* name;
    const char* size;
    int frames;
    const char* encoder;
    bool pooled;  // false: a format the pool leaves to the library
};

const PoolCase kCases[] = {
    {"fb_h264.mp4", "160x120", 60, "-c:v libx264 -preset ultrafast -g 12 -bf 2 -pix_fmt yuv420p", true},
    {"fb_h264_444_odd.mkv", "99x67", 30, "-c:v libx264 -preset ultrafast -g 10 -bf 2 -pix_fmt yuv444p", true},
    {"fb_vp9.webm", "160x120", 30, "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 12 -b:v 200k", true},
    {"fb_mpeg4.avi", "176x144", 30, "-c:v mpeg4 -q:v 5 -g 12 -bf 2", true},
    {"fb_mjpeg.avi", "160x120", 20, "-c:v mjpeg -q:v 5 -pix_fmt yuvj420p", true},
    {"fb_png_pal8.mkv", "64x48", 10, "-c:v png -pix_fmt pal8", false},
};

void PrintTo(const PoolCase& c, std::ostream* os)
{
    *os << c.name;
}

// The first case's clip, for the tests of the pool itself.
std::string FbH264Clip()
{
    const PoolCase& c = kCases[0];
    return codectest::CachedTestClip(c.name, c.size, c.frames, c.encoder);
}

class FrameBuffers : public ::testing::TestWithParam<PoolCase> {};

TEST_P(FrameBuffers, PicturesAreTheLibrarysAndThePlanesAligned)
{
    const PoolCase& c = GetParam();
    const std::string clip = codectest::CachedTestClip(c.name, c.size, c.frames, c.encoder);
    VP_REQUIRE_FILE(clip);
    std::vector<uint64_t> theirs, ours;
    ASSERT_TRUE(DecodeAll(clip, nullptr, [&](AVFrame* f) { theirs.push_back(FrameChecksum(f)); }));
    FrameBufferPool* pool = nullptr;
    ASSERT_EQ(0, frameBufferPoolCreate(&pool));
    ASSERT_TRUE(DecodeAll(clip, pool, [&](AVFrame* f) {
        ours.push_back(FrameChecksum(f));
        if (!c.pooled)
            return;
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(f->buf[0]->data) % (2u << 20));
        for (int i = 0; i < 4 && f->data[i]; ++i) {
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(f->data[i]) % 64) << i;
            EXPECT_EQ(0, f->linesize[i] % 64) << i;
        }
    }));
    EXPECT_EQ(c.pooled, frameBufferPoolMapped(pool) > 0);
    // Frames let go one by one: a handful of buffers serve the whole clip.
    EXPECT_LE(frameBufferPoolMapped(pool), 24);
    frameBufferPoolDestroy(&pool);
    EXPECT_EQ(nullptr, pool);
    ASSERT_EQ(static_cast<size_t>(c.frames), theirs.size());
    EXPECT_EQ(theirs, ours);
}

INSTANTIATE_TEST_SUITE_P(Clips, FrameBuffers, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PoolCase>& info) { return codectest::TestName(info.param.name); });

TEST(FrameBufferPool, FramesOutliveThePoolAndTheDecoder)
{
    const std::string clip = FbH264Clip();
    VP_REQUIRE_FILE(clip);
    FrameBufferPool* pool = nullptr;
    ASSERT_EQ(0, frameBufferPoolCreate(&pool));
    std::vector<AVFrame*> kept;
    std::vector<uint64_t> sums;
    ASSERT_TRUE(DecodeAll(clip, pool, [&](AVFrame* f) {
        if (kept.size() < 40) {
            kept.push_back(av_frame_clone(f));
            sums.push_back(FrameChecksum(f));
        }
    }));
    frameBufferPoolDestroy(&pool);
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(sums[i], FrameChecksum(kept[i])) << i;
        av_frame_free(&kept[i]);
    }
}

}  // namespace

namespace {

// Everything written to the standard error (the library's log goes there, through whatever log
// callback the program installed) from the object's birth until Text(); the stream is restored
// there.
class StandardErrorCapture {
public:
    StandardErrorCapture()
    {
        std::fflush(stderr);
        char path[] = "/tmp/veilpix-stderr-XXXXXX";
        file_ = ::mkstemp(path);
        if (file_ < 0)
            return;
        ::unlink(path);
        saved_ = ::dup(2);
        ::dup2(file_, 2);
    }
    ~StandardErrorCapture() { Text(); }
    std::string Text()
    {
        std::string text;
        if (saved_ < 0)
            return text;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
        char buffer[4096];
        ssize_t n;
        ::lseek(file_, 0, SEEK_SET);
        while ((n = ::read(file_, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(n));
        ::close(file_);
        return text;
    }

private:
    int file_ = -1, saved_ = -1;
};

// The log is read from the standard error, so that the log callback the program installs (the
// damage log's, which counts what the decoders report) stays in place for the tests after this one.
TEST(FrameBufferPool, ThreadedOpenLogsNoWarningAboutTheCallback)
{
    const std::string clip = FbH264Clip();
    VP_REQUIRE_FILE(clip);
    // Frame threads on: the decoder and the plain decode both open the codec with four threads.
    FrameBufferPool* pool = nullptr;
    ASSERT_EQ(0, frameBufferPoolCreate(&pool));
    std::string logged;
    bool decoded = false;
    int opened = -1;
    DecoderContext* dc = nullptr;
    {
        StandardErrorCapture capture;
        av_log_set_level(AV_LOG_WARNING);
        decoded = DecodeAll(clip, pool, [](AVFrame*) {});
        opened = decodeOpen(&dc, clip.c_str(), false, nullptr, 60);
        codectest::QuietFfmpeg();
        logged = capture.Text();
    }
    frameBufferPoolDestroy(&pool);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(0, opened);
    if (av_cpu_count() > 1) {
        EXPECT_GT(dc->sd->video->codecCtx->thread_count, 1) << "the decoder runs frame threads";
    }
    decodeClose(&dc);
    EXPECT_TRUE(logged.empty()) << "the library logged: " << logged;
}

// After the test above, the damage a decoder reports is still counted: its log reaches the damage
// log's callback.
TEST(FrameBufferPool, TheDamageLogStillCountsAfterTheLogWasRead)
{
    AVCodecContext* context = avcodec_alloc_context3(nullptr);
    ASSERT_NE(context, nullptr);
    int key = 0;
    context->opaque = &key;
    damageLogWatch(&key);
    av_log(context, AV_LOG_ERROR, "a slice of the test could not be decoded\n");
    EXPECT_EQ(1, damageLogTake(&key)) << "the damage log no longer hears the decoders";
    damageLogForget(&key);
    avcodec_free_context(&context);
}

}  // namespace

namespace {

// A picture "decoded" into a buffer of the pool by hand: every sample written except those of one
// block of 32 x 32 luma samples (and its chroma), where only the samples a deblocking filter may
// change are written (up to three on each side of every 8-sample edge, as a filter of the decoded
// blocks beside it does).
struct UndoneCase {
    const char* name;
    AVPixelFormat format;
    bool lastBlock;     // the undone block is the last whole one (last whole block row), else the first
    bool mendDecoded;   // the pool mends the decoded pictures (no frame threads), else the frame is mended
};

const UndoneCase kUndone[] = {
    {"first_8bit_decoded", AV_PIX_FMT_YUV420P, false, true},
    {"last_8bit_decoded", AV_PIX_FMT_YUV420P, true, true},
    {"last_8bit_frame", AV_PIX_FMT_YUV420P, true, false},
    {"first_10bit_frame", AV_PIX_FMT_YUV420P10LE, false, false},
    {"last_10bit_decoded", AV_PIX_FMT_YUV420P10LE, true, true},
};

int SampleAt(const AVFrame* f, int plane, int x, int y)
{
    const uint8_t* row = f->data[plane] + static_cast<ptrdiff_t>(y) * f->linesize[plane];
    if (av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format))->comp[0].depth > 8)
        return reinterpret_cast<const uint16_t*>(row)[x];
    return row[x];
}

void SetSample(AVFrame* f, int plane, int x, int y, int v)
{
    uint8_t* row = f->data[plane] + static_cast<ptrdiff_t>(y) * f->linesize[plane];
    if (av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format))->comp[0].depth > 8)
        reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(v);
    else
        row[x] = static_cast<uint8_t>(v);
}

class UndoneBlock : public ::testing::TestWithParam<UndoneCase> {};

TEST_P(UndoneBlock, IsCountedAndShowsAsNeutralGreyWithoutMarks)
{
    const UndoneCase& c = GetParam();
    const int width = 200, height = 136;  // 6 x 4 whole blocks, a part row and column beyond them
    const int depth = av_pix_fmt_desc_get(c.format)->comp[0].depth;
    const int grey = 1 << (depth - 1);
    FrameBufferPool* pool = nullptr;
    ASSERT_EQ(0, frameBufferPoolCreate(&pool));
    frameBufferPoolSetClearing(pool, true);
    AVCodecContext* ctx = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_HEVC));
    ASSERT_NE(nullptr, ctx);
    ctx->pix_fmt = c.format;
    ctx->width = ctx->coded_width = width;
    ctx->height = ctx->coded_height = height;
    frameBufferPoolAttach(pool, ctx);
    AVFrame* f = av_frame_alloc();
    f->format = c.format;
    f->width = width;
    f->height = height;
    ASSERT_EQ(0, ctx->get_buffer2(ctx, f, 0));
    const int bx = c.lastBlock ? (width / 32 - 1) * 32 : 0;
    const int by = c.lastBlock ? (height / 32 - 1) * 32 : 0;
    auto inBlock = [&](int x, int y) { return x >= bx && x < bx + 32 && y >= by && y < by + 32; };
    auto filtered = [](int v) { return v % 8 != 3 && v % 8 != 4; };
    const int maxValue = (1 << depth) - 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!inBlock(x, y) || filtered(x) || filtered(y))
                SetSample(f, 0, x, y, (x * 7 + y * 13) % (maxValue + 1));
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < height / 2; ++y)
            for (int x = 0; x < width / 2; ++x)
                if (!inBlock(2 * x, 2 * y))
                    SetSample(f, plane, x, y, (x * 5 + y * 3) % (maxValue + 1));
    if (c.mendDecoded)
        frameBufferPoolMendDecoded(pool);
    EXPECT_EQ(1, frameBufferPoolTakeUnwritten(pool, f)) << "the undone block was not counted";
    ASSERT_EQ(0, frameBufferPoolMendFrame(f));
    for (int y = by; y < by + 32; ++y)
        for (int x = bx; x < bx + 32; ++x) {
            if (!filtered(x) && !filtered(y)) {
                ASSERT_EQ(grey, SampleAt(f, 0, x, y)) << "luma at " << x << "," << y << " of the undone block";
            }
        }
    for (int plane = 1; plane < 3; ++plane)
        EXPECT_EQ(grey, SampleAt(f, plane, bx / 2 + 8, by / 2 + 8)) << "chroma of the undone block";
    // A written picture keeps every sample.
    const int writtenX = c.lastBlock ? 4 : 100;  // a mark's place in a written block
    EXPECT_EQ((writtenX * 7 + 3 * 13) % (maxValue + 1), SampleAt(f, 0, writtenX, 3));
    av_frame_free(&f);
    avcodec_free_context(&ctx);
    frameBufferPoolDestroy(&pool);
}

INSTANTIATE_TEST_SUITE_P(Cases, UndoneBlock, ::testing::ValuesIn(kUndone),
                         [](const ::testing::TestParamInfo<UndoneCase>& info) { return std::string(info.param.name); });

}  // namespace
