// How the scaler's threads split a conversion: the rule (the library's: slices of
// ceil(rows / threads) rows rounded up to the output's vertical chroma alignment), which outputs
// are split at all, and that a slice of output rows converted on its own writes those rows and no
// byte of another where rows are whole vector blocks, so that slices side by side never meet.
// (Elsewhere some converters write past a row's end: NV12 to YUV 4:4:4 at 318 pixels, say.)
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "codec/simple_decoder.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

struct SliceRule {
    int height, threads, align;
    int rows, slices;
};

const SliceRule kRules[] = {
    {480, 4, 1, 120, 4},   // boundaries at 120, 240 and 360
    {1080, 4, 1, 270, 4},
    {1081, 4, 1, 271, 4},  // the last slice 268 rows
    {179, 4, 1, 45, 4},
    {67, 7, 1, 10, 7},
    {962, 3, 1, 321, 3},
    {3, 4, 1, 1, 3},       // fewer rows than threads: one slice per row
    {1, 4, 1, 1, 1},
    {1080, 4, 2, 270, 4},  // 4:2:0 output: slices start on even rows
    {1081, 4, 2, 272, 4},
    {5, 4, 2, 2, 3},
    {480, 1, 1, 480, 1},
};

struct ThreadRule {
    int width, height, threads, expected;
};

const ThreadRule kThreadRules[] = {
    {640, 480, 4, 4}, {1920, 1080, 4, 4}, {1920, 962, 4, 4}, {1920, 1080, 7, 7}, {64, 3, 4, 3},
    {1920, 1, 4, 1},  {318, 179, 4, 1},   {99, 67, 4, 1},    {1279, 720, 4, 1}, {640, 480, 1, 1},
};

TEST(ConversionSlices, WholeBlockRowsAreSplitOverThreads)
{
    for (const ThreadRule& r : kThreadRules)
        EXPECT_EQ(r.expected, sdConversionThreadCount(r.width, r.height, r.threads))
            << r.width << "x" << r.height << ", " << r.threads << " threads";
}

TEST(ConversionSlices, SplitsTheRowsAsTheLibraryDoes)
{
    for (const SliceRule& r : kRules) {
        SCOPED_TRACE(std::to_string(r.height) + " rows, " + std::to_string(r.threads) + " threads, alignment " +
                     std::to_string(r.align));
        EXPECT_EQ(r.rows, sdConversionSliceRows(r.height, r.threads, r.align));
        EXPECT_EQ(r.slices, sdConversionSlices(r.height, r.threads, r.align));
        // The slices cover every row once.
        const int rows = sdConversionSliceRows(r.height, r.threads, r.align);
        int covered = 0;
        for (int k = 0; k < sdConversionSlices(r.height, r.threads, r.align); ++k)
            covered += std::min((k + 1) * rows, r.height) - k * rows;
        EXPECT_EQ(r.height, covered);
    }
}

struct Conversion {
    int width, height, outWidth, outHeight;
    AVPixelFormat src, dst;
};

// Source and output sizes: the size reported under the thread checker (640 x 480, 4:4:4 in and
// out), full HD, scaled; and widths that are no multiple of a vector block (left to one thread).
const Conversion kConversions[] = {
    {640, 480, 640, 480, AV_PIX_FMT_YUV444P, AV_PIX_FMT_YUV444P},
    {640, 480, 640, 480, AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGB24},
    {640, 480, 640, 480, AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV444P},
    {1920, 1080, 1920, 1080, AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGB24},
    {1999, 1001, 1920, 962, AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGB24},
    {1999, 1001, 1920, 962, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV444P},
    {318, 179, 318, 179, AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGB24},
    {318, 179, 318, 179, AV_PIX_FMT_NV12, AV_PIX_FMT_YUV444P},
    {99, 67, 99, 67, AV_PIX_FMT_YUV422P, AV_PIX_FMT_RGB24},
    {700, 480, 700, 480, AV_PIX_FMT_YUV444P, AV_PIX_FMT_RGB24},
};

SwsContext* OneThreadScaler(const Conversion& c)
{
    SwsContext* ctx = sws_alloc_context();
    if (!ctx)
        return nullptr;
    av_opt_set_int(ctx, "srcw", c.width, 0);
    av_opt_set_int(ctx, "srch", c.height, 0);
    av_opt_set_int(ctx, "src_format", c.src, 0);
    av_opt_set_int(ctx, "dstw", c.outWidth, 0);
    av_opt_set_int(ctx, "dsth", c.outHeight, 0);
    av_opt_set_int(ctx, "dst_format", c.dst, 0);
    av_opt_set_int(ctx, "sws_flags", SWS_BICUBIC, 0);
    av_opt_set_int(ctx, "threads", 1, 0);
    if (sws_init_context(ctx, nullptr, nullptr) < 0)
        sws_freeContext(ctx);
    return ctx;
}

// An output picture as the reader makes them (rows without gaps, 1024 bytes to spare), every byte
// `fill`.
AVFrame* Picture(const Conversion& c, uint8_t fill)
{
    AVFrame* frame = av_frame_alloc();
    const int size = av_image_get_buffer_size(c.dst, c.outWidth, c.outHeight, 1);
    frame->buf[0] = av_buffer_alloc(static_cast<size_t>(size) + 1024);
    memset(frame->buf[0]->data, fill, frame->buf[0]->size);
    av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data, c.dst, c.outWidth, c.outHeight, 1);
    frame->width = c.outWidth;
    frame->height = c.outHeight;
    frame->format = c.dst;
    return frame;
}

TEST(ConversionSlices, ASliceOfWholeBlockRowsWritesItsOwnRowsOnly)
{
    for (const Conversion& c : kConversions) {
        if (sdConversionThreadCount(c.outWidth, c.outHeight, 4) == 1)
            continue;  // converted by one thread
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + av_get_pix_fmt_name(c.src) +
                     " to " + std::to_string(c.outWidth) + "x" + std::to_string(c.outHeight) + " " +
                     av_get_pix_fmt_name(c.dst));
        AVFrame* source = av_frame_alloc();
        source->width = c.width;
        source->height = c.height;
        source->format = c.src;
        ASSERT_EQ(0, av_frame_get_buffer(source, 0));
        unsigned seed = 5;
        for (int i = 0; i < 4 && source->buf[i]; ++i)
            for (size_t j = 0; j < source->buf[i]->size; ++j)
                source->buf[i]->data[j] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
        SwsContext* whole = OneThreadScaler(c);
        ASSERT_NE(nullptr, whole);
        AVFrame* reference = Picture(c, 0);
        ASSERT_GE(sws_scale_frame(whole, reference, source), 0);
        const int align = static_cast<int>(sws_receive_slice_alignment(whole));
        const int rows = sdConversionSliceRows(c.outHeight, 4, align);
        const size_t rowBytes = static_cast<size_t>(av_image_get_linesize(c.dst, c.outWidth, 0));
        const size_t planeBytes = rowBytes * c.outHeight;  // RGB24 and YUV 4:4:4 planes alike
        const int planes = av_pix_fmt_count_planes(c.dst);
        for (int k = 0; k < sdConversionSlices(c.outHeight, 4, align); ++k) {
            const int first = k * rows;
            const int count = std::min(first + rows, c.outHeight) - first;
            for (uint8_t fill : {0xAA, 0x55}) {
                SwsContext* slice = OneThreadScaler(c);
                AVFrame* out = Picture(c, fill);
                ASSERT_GE(sws_frame_start(slice, out, source), 0);
                ASSERT_GE(sws_send_slice(slice, 0, c.height), 0);
                ASSERT_GE(sws_receive_slice(slice, first, count), 0) << "slice " << k;
                sws_frame_end(slice);
                int outside = 0, wrong = 0;
                for (int p = 0; p < planes; ++p) {
                    const uint8_t* got = out->data[p];
                    const uint8_t* want = reference->data[p];
                    for (size_t i = 0; i < planeBytes; ++i) {
                        const int row = static_cast<int>(i / rowBytes);
                        if (row >= first && row < first + count)
                            wrong += got[i] != want[i];
                        else
                            outside += got[i] != fill;
                    }
                }
                for (size_t i = planeBytes * planes; i < out->buf[0]->size; ++i)
                    outside += out->buf[0]->data[i] != fill;
                EXPECT_EQ(0, outside) << "slice " << k << " of rows " << first << " to " << first + count - 1;
                EXPECT_EQ(0, wrong) << "slice " << k;
                av_frame_free(&out);
                sws_freeContext(slice);
            }
        }
        av_frame_free(&reference);
        av_frame_free(&source);
        sws_freeContext(whole);
    }
}

}  // namespace
