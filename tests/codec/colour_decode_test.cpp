// The colours of the shown pictures: every frame converted with its own colour matrix and range
// (else the stream's), as ffmpeg's own decode converts it, for clips tagged BT.601, BT.709,
// BT.2020 (also PQ and HLG: no tone mapping), SMPTE 240M and FCC, limited and full range, 8 and 10
// bit, H.264, HEVC and VP9, one turned by its display matrix, one untagged, and one whose
// description changes in the middle; the colour description the decoder publishes with them.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "codec/decode.h"
#include "codec/simple_decoder.h"
#include "codec_test_util.h"
#include "test_support.h"
#include "colour_clips.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {

using codectest::ChannelDifference;
using codectest::ColourClip;
using codectest::FfmpegDecode;

const int kFrames = 4;

struct Opened {
    DecoderContext* dc = nullptr;
    ~Opened()
    {
        if (dc)
            decodeClose(&dc);
    }
};

// Each frame's RGB picture against ffmpeg's decode to RGB (at the shown size), channel by channel,
// and its YUV picture against ffmpeg's decode to YUV 4:4:4, plane by plane, within `limit` levels
// mean absolute; `expect` checks the colour description of each frame. Then the same RGB pictures
// as the program opens videos (the RGB picture alone, which the cache may keep converted).
void ExpectFfmpegsColours(const std::string& clip, int frames, double limit,
                          const std::function<void(const VideoProps*, int)>& expect)
{
    for (bool rgbOnly : {false, true}) {
        SCOPED_TRACE(rgbOnly ? "the RGB picture alone" : "both pictures");
        DecodeOptions options{};
        options.rgbOnly = rgbOnly;
        Opened o;
        ASSERT_EQ(0, decodeOpen(&o.dc, clip.c_str(), false, nullptr, frames, nullptr, &options));
        const VideoProps* props = decodeGetProps(o.dc);
        const size_t pixels = static_cast<size_t>(props->width) * props->height;
        const auto rgb = FfmpegDecode(clip, "rgb24", props->width, props->height, frames);
        ASSERT_EQ(static_cast<size_t>(frames), rgb.size()) << "ffmpeg could not decode " << clip;
        const auto yuv = rgbOnly ? rgb : FfmpegDecode(clip, "yuv444p", props->width, props->height, frames);
        ASSERT_EQ(static_cast<size_t>(frames), yuv.size()) << "ffmpeg could not decode " << clip;
        for (int n = 0; n < frames; ++n) {
            ASSERT_EQ(n, decodeGetFrame(o.dc, n));
            for (int c = 0; c < 3; ++c) {
                EXPECT_LT(ChannelDifference(props->rgb, rgb[n].data(), pixels, 3, c), limit)
                    << "frame " << n << ", channel " << "RGB"[c];
                if (!rgbOnly) {
                    EXPECT_LT(ChannelDifference(props->yuv[c], yuv[n].data() + c * pixels, pixels, 1, 0), limit)
                        << "frame " << n << ", plane " << "YUV"[c];
                }
            }
            expect(props, n);
        }
        if (rgbOnly && pixels >= 1920 * 1080) {
            EXPECT_TRUE(o.dc->cachePictures) << "a large video's cache keeps the converted pictures";
        }
    }
}

class ColourClips : public ::testing::TestWithParam<ColourClip> {};

TEST_P(ColourClips, ShownAsFfmpegDecodesThem)
{
    codectest::QuietFfmpeg();
    const ColourClip& c = GetParam();
    if (c.photo)
        VP_REQUIRE_FILE(vptest::FacePhoto(c.photo));
    const std::string clip = codectest::CachedColourClip(c, kFrames);
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
    ExpectFfmpegsColours(clip, kFrames, 1.0, [&c](const VideoProps* props, int n) {
        EXPECT_EQ(c.matrix, props->colorMatrix) << "frame " << n;
        EXPECT_EQ(c.range, props->colorRange) << "frame " << n;
        EXPECT_EQ(c.primaries, props->colorPrimaries) << "frame " << n;
        EXPECT_EQ(c.transfer, props->colorTransfer) << "frame " << n;
    });
}

INSTANTIATE_TEST_SUITE_P(Clips, ColourClips, ::testing::ValuesIn(codectest::kColourClips),
                         [](const ::testing::TestParamInfo<ColourClip>& info) {
                             return codectest::TestName(info.param.name);
                         });

// Two H.264 streams joined end to end in a transport stream, the first BT.601 at limited range,
// the second BT.709 at full range: each frame is converted with its own description, as ffmpeg's
// decode converts it, whether reached in order or by a seek back.
TEST(ColourChange, EachFrameKeepsItsOwnDescription)
{
    codectest::QuietFfmpeg();
    const std::string clip = codectest::CachedClip(
        "colour_change.ts",
        [](const std::string& path, const void*) {
            const std::string a = path + ".a.ts", b = path + ".b.ts";
            const std::string x264 = "-c:v libx264 -preset ultrafast -crf 10 -g 2 -bf 1 ";
            const bool ok =
                codectest::Ffmpeg("-f lavfi -i smptehdbars=size=320x180:rate=25 -vf scale=out_color_matrix=bt601 "
                                  "-frames:v 6 " + x264 + "-pix_fmt yuv420p -colorspace smpte170m -color_range tv '" +
                                  a + "'") &&
                codectest::Ffmpeg("-f lavfi -i smptehdbars=size=320x180:rate=25 -vf "
                                  "scale=out_color_matrix=bt709:out_range=pc -frames:v 6 " + x264 +
                                  "-pix_fmt yuv420p -colorspace bt709 -color_primaries bt709 -color_trc bt709 "
                                  "-color_range pc -output_ts_offset 0.24 '" + b + "'") &&
                system(("cat '" + a + "' '" + b + "' > '" + path + "'").c_str()) == 0;
            remove(a.c_str());
            remove(b.c_str());
            return ok;
        },
        nullptr);
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
    ExpectFfmpegsColours(clip, 12, 1.0, [](const VideoProps* props, int n) {
        EXPECT_EQ(n < 6 ? AVCOL_SPC_SMPTE170M : AVCOL_SPC_BT709, props->colorMatrix) << "frame " << n;
        EXPECT_EQ(n < 6 ? AVCOL_RANGE_MPEG : AVCOL_RANGE_JPEG, props->colorRange) << "frame " << n;
    });
    Opened o;
    ASSERT_EQ(0, decodeOpen(&o.dc, clip.c_str(), false, nullptr, 12));
    const VideoProps* props = decodeGetProps(o.dc);
    const size_t bytes = static_cast<size_t>(props->width) * props->height * 3;
    const auto rgb = FfmpegDecode(clip, "rgb24", props->width, props->height, 12);
    ASSERT_EQ(12u, rgb.size());
    for (int n : {10, 2, 7, 0, 11, 5}) {
        ASSERT_EQ(n, decodeGetFrame(o.dc, n));
        EXPECT_LT(codectest::MeanDifference(props->rgb, rgb[n].data(), bytes), 1.0) << "frame " << n << " by a seek";
        EXPECT_EQ(n < 6 ? AVCOL_SPC_SMPTE170M : AVCOL_SPC_BT709, props->colorMatrix) << "frame " << n;
    }
}

// The matrix each named colour space is converted with: ffmpeg's scaler's, BT.601 where it has none.
TEST(ColourMatrix, AsFfmpegsScalerReadsTheName)
{
    const struct {
        int named;
        int used;
    } cases[] = {
        {AVCOL_SPC_UNSPECIFIED, AVCOL_SPC_BT470BG}, {AVCOL_SPC_RGB, AVCOL_SPC_BT470BG},
        {AVCOL_SPC_BT709, AVCOL_SPC_BT709},         {AVCOL_SPC_RESERVED, AVCOL_SPC_BT470BG},
        {AVCOL_SPC_FCC, AVCOL_SPC_FCC},             {AVCOL_SPC_BT470BG, AVCOL_SPC_BT470BG},
        {AVCOL_SPC_SMPTE170M, AVCOL_SPC_SMPTE170M}, {AVCOL_SPC_SMPTE240M, AVCOL_SPC_SMPTE240M},
        {AVCOL_SPC_YCGCO, AVCOL_SPC_BT470BG},       {AVCOL_SPC_BT2020_NCL, AVCOL_SPC_BT2020_NCL},
        {AVCOL_SPC_BT2020_CL, AVCOL_SPC_BT2020_CL}, {AVCOL_SPC_SMPTE2085, AVCOL_SPC_BT470BG},
        {AVCOL_SPC_ICTCP, AVCOL_SPC_BT470BG},       {-1, AVCOL_SPC_BT470BG},
        {AVCOL_SPC_NB, AVCOL_SPC_BT470BG},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.used, sdConversionMatrix(c.named)) << c.named;
    // The frame's own description first, the stream's where the frame names nothing.
    AVFrame* frame = av_frame_alloc();
    AVCodecContext* stream = avcodec_alloc_context3(nullptr);
    ASSERT_TRUE(frame && stream);
    frame->color_range = AVCOL_RANGE_JPEG;
    frame->color_primaries = AVCOL_PRI_BT2020;
    stream->colorspace = AVCOL_SPC_BT709;
    stream->color_range = AVCOL_RANGE_MPEG;
    stream->color_primaries = AVCOL_PRI_BT709;
    stream->color_trc = AVCOL_TRC_SMPTE2084;
    int matrix = 0, range = 0, primaries = 0, transfer = 0;
    sdFrameColours(frame, stream, &matrix, &range, &primaries, &transfer);
    EXPECT_EQ(AVCOL_SPC_BT709, matrix);
    EXPECT_EQ(AVCOL_RANGE_JPEG, range);
    EXPECT_EQ(AVCOL_PRI_BT2020, primaries);
    EXPECT_EQ(AVCOL_TRC_SMPTE2084, transfer);
    stream->colorspace = AVCOL_SPC_UNSPECIFIED;
    stream->color_range = AVCOL_RANGE_UNSPECIFIED;
    frame->color_range = AVCOL_RANGE_UNSPECIFIED;
    sdFrameColours(frame, stream, &matrix, &range, &primaries, &transfer);
    EXPECT_EQ(AVCOL_SPC_BT470BG, matrix);
    EXPECT_EQ(AVCOL_RANGE_UNSPECIFIED, range) << "the format's own range holds";
    sdFrameColours(nullptr, nullptr, &matrix, &range, &primaries, &transfer);
    EXPECT_EQ(AVCOL_SPC_BT470BG, matrix);
    EXPECT_EQ(AVCOL_PRI_UNSPECIFIED, primaries);
    EXPECT_EQ(AVCOL_TRC_UNSPECIFIED, transfer);
    av_frame_free(&frame);
    avcodec_free_context(&stream);
}

}  // namespace

namespace {

// The pictures of one frame converted by a reader that converted another frame before.
uint64_t ConvertedChecksum(SimpleDecoder* sd, AVFrame* frame)
{
    if (sdConvertFrame(sd, frame, 0) < 0)
        return 0;
    return codectest::PictureChecksum(sd->props);
}

}  // namespace

// A frame whose colour matrix or range alone differs from the frame converted before (the same
// size and pixel format) is converted with its own description: as a reader that converts it first.
TEST(ColourChange, AMatrixOrARangeAloneIsConvertedWithItsOwnDescription)
{
    codectest::QuietFfmpeg();
    const std::string clip = codectest::CachedTestClip("colour_alone.mkv", "320x180", 1, "-c:v ffv1 -pix_fmt yuv420p");
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
    struct Change {
        const char* name;
        AVColorSpace matrix;
        AVColorRange range;
    };
    for (const Change& change : {Change{"matrix", AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG},
                                 Change{"range", AVCOL_SPC_BT709, AVCOL_RANGE_JPEG}}) {
        SCOPED_TRACE(change.name);
        SimpleDecoder* sd = nullptr;
        ASSERT_GE(sdOpen(&sd, clip.c_str()), 0);
        AVFrame* frame = av_frame_alloc();
        ASSERT_GE(sdReadFrame(sd, SD_READ_VIDEO, frame), 0);
        ASSERT_EQ(AV_PIX_FMT_YUV420P, frame->format);
        frame->colorspace = AVCOL_SPC_BT709;
        frame->color_range = AVCOL_RANGE_MPEG;
        AVFrame* changed = av_frame_clone(frame);
        changed->colorspace = change.matrix;
        changed->color_range = change.range;
        const uint64_t before = ConvertedChecksum(sd, frame);
        const uint64_t after = ConvertedChecksum(sd, changed);
        EXPECT_EQ(change.matrix, sd->props->colorMatrix);
        EXPECT_EQ(change.range, sd->props->colorRange);
        SimpleDecoder* fresh = nullptr;
        ASSERT_GE(sdOpen(&fresh, clip.c_str()), 0);
        EXPECT_EQ(ConvertedChecksum(fresh, changed), after) << "not converted as a fresh reader converts it";
        EXPECT_NE(before, after) << "the two descriptions gave the same pictures";
        sdClose(&fresh);
        av_frame_free(&changed);
        av_frame_free(&frame);
        sdClose(&sd);
    }
}
