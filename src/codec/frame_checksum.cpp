/*
 * Reduces pictures to a 64-bit number for comparing them. frameChecksum works on a decoder's
 * AVFrame in whatever pixel format it has, mixing size and format first and then each plane row by
 * row through Lanes. pictureChecksum works on the reader's converted pictures with a plain
 * byte-by-byte hash. The two use different schemes, so their results cannot be compared with each
 * other.
 */
#include "codec/frame_checksum.h"

#include <string.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include "codec/codec_check.h"
#include "codec/video_props.h"

namespace {

const uint64_t kPrime = 0x100000001b3ull;
const uint64_t kMix = 0x9e3779b97f4a7c15ull;

// Four independent lanes over 8-byte words (a checksum of a 1080p frame then costs a fraction of
// its decode), the last bytes one by one.
struct Lanes {
    uint64_t h[4] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull, 0x1b3cbf29ce484222ull, 0x2325cbf29ce48422ull};
    void add(const uint8_t* p, size_t n)
    {
        size_t i = 0;
        // A row of 100 bytes gives three rounds of 32 bytes, eight to each lane, and the last 4
        // bytes go into lane 0. The memcpy lets a row start at any address.
        for (; i + 32 <= n; i += 32)
            for (int k = 0; k < 4; ++k) {
                uint64_t w;
                memcpy(&w, p + i + 8 * k, 8);
                h[k] = (h[k] ^ w) * kPrime;
            }
        for (; i < n; ++i)
            h[0] = (h[0] ^ p[i]) * kPrime;
    }
    void addNumber(int64_t v)
    {
        h[1] = (h[1] ^ static_cast<uint64_t>(v)) * kPrime;
    }
    uint64_t result() const
    {
        uint64_t r = 0;
        // The lanes are folded one after another, so the same four values in another order give
        // another result.
        for (uint64_t v : h)
            r = (r ^ (v + kMix + (r << 6) + (r >> 2))) * kPrime;
        return r;
    }
};

}  // namespace

uint64_t frameChecksum(const AVFrame* frame)
{
    CODEC_CHECK(frame != NULL);
    Lanes lanes;
    lanes.addNumber(frame->width);
    lanes.addNumber(frame->height);
    lanes.addNumber(frame->format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    // Without a known format or a real size there are no planes to walk, and the checksum covers
    // the three numbers alone.
    if (!desc || frame->width <= 0 || frame->height <= 0)
        return lanes.result();
    const int planes = av_pix_fmt_count_planes(static_cast<AVPixelFormat>(frame->format));
    for (int p = 0; p < planes && p < AV_NUM_DATA_POINTERS; ++p) {
        if (!frame->data[p])
            continue;
        // The bytes that hold pixels, not the stride: for 8-bit 4:2:0 at width 1920 this is 1920
        // for luma and 960 for each chroma plane.
        const int bytes = av_image_get_linesize(static_cast<AVPixelFormat>(frame->format), frame->width, p);
        if (bytes <= 0)
            continue;
        // The chroma planes have the format's height; the others (luma, alpha) the frame's.
        const int rows = p == 1 || p == 2 ? AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h) : frame->height;
        // The offset is computed as a signed value because linesize is negative for pictures
        // stored bottom up.
        for (int r = 0; r < rows; ++r)
            lanes.add(frame->data[p] + static_cast<ptrdiff_t>(r) * frame->linesize[p], static_cast<size_t>(bytes));
    }
    // The palette sits in data[1] as 256 entries of 4 bytes and is not counted as a plane, so the
    // loop above does not reach it.
    if ((desc->flags & AV_PIX_FMT_FLAG_PAL) && frame->data[1])
        lanes.add(frame->data[1], 256 * 4);
    return lanes.result();
}

uint64_t pictureChecksum(const VideoProps* props)
{
    CODEC_CHECK(props != NULL && props->rgb != NULL);
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    };
    // Widened before the multiplication. Each YUV plane is taken at full picture size, chroma
    // included, and the RGB picture at 3 bytes a pixel.
    const size_t pixels = static_cast<size_t>(props->width) * props->height;
    add(props->rgb, pixels * 3);
    for (int i = 0; i < 3; ++i)
        if (props->yuv[i])  // left out when the reader makes the RGB picture only
            add(props->yuv[i], pixels);
    return h;
}
