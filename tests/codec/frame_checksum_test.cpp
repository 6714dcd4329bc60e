// The checksum of a decoded frame: the pictures alone count, not the rows' padding.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include "codec/frame_checksum.h"

namespace {

// A 7 x 5 YUV 4:2:0 frame whose rows are `align` bytes apart, every visible byte from `seed`
// and the padding from `padding`.
AVFrame* MakeFrame(int align, uint8_t seed, uint8_t padding)
{
    AVFrame* f = av_frame_alloc();
    f->width = 7;
    f->height = 5;
    f->format = AV_PIX_FMT_YUV420P;
    if (av_frame_get_buffer(f, align) < 0)
        return f;
    for (int p = 0; p < 3; ++p) {
        const int w = p == 0 ? 7 : 4, h = p == 0 ? 5 : 3;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < f->linesize[p]; ++x)
                f->data[p][y * f->linesize[p] + x] = x < w ? static_cast<uint8_t>(seed + 31 * p + 7 * y + x) : padding;
    }
    return f;
}

TEST(FrameChecksum, ThePicturesCountAndThePaddingDoesNot)
{
    AVFrame* a = MakeFrame(1, 3, 0);
    AVFrame* b = MakeFrame(64, 3, 0xAA);
    ASSERT_NE(a->linesize[0], b->linesize[0]);
    EXPECT_EQ(frameChecksum(a), frameChecksum(b)) << "the same pictures with other padding";
    // One byte of any plane, the last chroma row included, changes it.
    for (int p = 0; p < 3; ++p) {
        AVFrame* c = MakeFrame(64, 3, 0xAA);
        const int lastRow = p == 0 ? 4 : 2;
        c->data[p][lastRow * c->linesize[p] + (p == 0 ? 6 : 3)] ^= 1;
        EXPECT_NE(frameChecksum(a), frameChecksum(c)) << "plane " << p;
        av_frame_free(&c);
    }
    av_frame_free(&a);
    av_frame_free(&b);
}

}  // namespace
