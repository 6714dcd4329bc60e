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
#include "turned_clips.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {

const int kFrames = 4;

struct ColourClip {
    const char* name;       // the clip's file name (its extension chooses the container)
    const char* photo;      // a face photo of the shared fixtures, or null for SMPTE HD bars
    const char* size;       // "WxH"
    const char* convert;    // the scale filter's options that make its pictures in its colours
    const char* encoder;    // encoder and colour tags
    int matrix;             // the colour description the decoder publishes for its frames
    int range;
    int primaries;
    int transfer;
    const codectest::DisplayTurn* turn;  // stored turned with this display matrix, or null
};

#define X264 "-c:v libx264 -preset ultrafast -crf 10 -g 2 -bf 1 "
#define X265 "-c:v libx265 -preset ultrafast -crf 10 -x265-params log-level=none:keyint=2 -tag:v hvc1 "
#define VP9 "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -crf 10 -b:v 0 -g 2 "
#define TAGS709 "-colorspace bt709 -color_primaries bt709 -color_trc bt709 "
#define TAGS2020 "-colorspace bt2020nc -color_primaries bt2020 "

const ColourClip kClips[] = {
    {"h264_bt601_tv.mp4", nullptr, "320x180", "out_color_matrix=bt601:out_range=tv",
     X264 "-pix_fmt yuv420p -colorspace smpte170m -color_primaries smpte170m -color_trc smpte170m -color_range tv",
     AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG, AVCOL_PRI_SMPTE170M, AVCOL_TRC_SMPTE170M, nullptr},
    {"h264_untagged.mp4", "selfie-1.jpg", "240x320", "out_color_matrix=bt601:out_range=tv", X264 "-pix_fmt yuv420p",
     AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, AVCOL_PRI_UNSPECIFIED, AVCOL_TRC_UNSPECIFIED, nullptr},
    {"h264_bt709_tv.mp4", nullptr, "320x180", "out_color_matrix=bt709:out_range=tv",
     X264 "-pix_fmt yuv420p " TAGS709 "-color_range tv", AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, AVCOL_PRI_BT709,
     AVCOL_TRC_BT709, nullptr},
    {"h264_bt709_tv_face.mkv", "selfie-2.jpg", "240x320", "out_color_matrix=bt709:out_range=tv",
     X264 "-pix_fmt yuv420p " TAGS709 "-color_range tv", AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, AVCOL_PRI_BT709,
     AVCOL_TRC_BT709, nullptr},
    {"h264_bt709_pc.mov", "selfie-1.jpg", "240x320", "out_color_matrix=bt709:out_range=pc",
     X264 "-pix_fmt yuv420p " TAGS709 "-color_range pc", AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, AVCOL_PRI_BT709,
     AVCOL_TRC_BT709, nullptr},
    {"h264_bt709_turned.mp4", "selfie-1.jpg", "240x320", "out_color_matrix=bt709:out_range=tv",
     X264 "-pix_fmt yuv420p " TAGS709 "-color_range tv", AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, AVCOL_PRI_BT709,
     AVCOL_TRC_BT709, &codectest::kDisplayTurns[0]},
    {"h264_bt709_4k.mp4", nullptr, "3840x2160", "out_color_matrix=bt709:out_range=tv",
     X264 "-pix_fmt yuv420p " TAGS709 "-color_range tv", AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, AVCOL_PRI_BT709,
     AVCOL_TRC_BT709, nullptr},
    {"h264_smpte240m.mp4", nullptr, "320x180", "out_color_matrix=smpte240m:out_range=tv",
     X264 "-pix_fmt yuv420p -colorspace smpte240m -color_primaries smpte240m -color_trc smpte240m",
     AVCOL_SPC_SMPTE240M, AVCOL_RANGE_MPEG, AVCOL_PRI_SMPTE240M, AVCOL_TRC_SMPTE240M, nullptr},
    {"h264_fcc.mkv", nullptr, "320x180", "out_color_matrix=fcc:out_range=tv", X264 "-pix_fmt yuv420p -colorspace fcc",
     AVCOL_SPC_FCC, AVCOL_RANGE_MPEG, AVCOL_PRI_UNSPECIFIED, AVCOL_TRC_UNSPECIFIED, nullptr},
    {"hevc10_bt709_pc.mp4", "selfie-2.jpg", "240x320", "out_color_matrix=bt709:out_range=pc",
     X265 "-pix_fmt yuv420p10le " TAGS709 "-color_range pc", AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, AVCOL_PRI_BT709,
     AVCOL_TRC_BT709, nullptr},
    {"hevc10_pq_tv.mp4", nullptr, "320x180", "out_color_matrix=bt2020:out_range=tv",
     X265 "-pix_fmt yuv420p10le " TAGS2020 "-color_trc smpte2084 -color_range tv", AVCOL_SPC_BT2020_NCL,
     AVCOL_RANGE_MPEG, AVCOL_PRI_BT2020, AVCOL_TRC_SMPTE2084, nullptr},
    {"hevc8_bt2020_pc.mkv", nullptr, "320x180", "out_color_matrix=bt2020:out_range=pc",
     X265 "-pix_fmt yuv420p " TAGS2020 "-color_trc bt2020-10 -color_range pc", AVCOL_SPC_BT2020_NCL,
     AVCOL_RANGE_JPEG, AVCOL_PRI_BT2020, AVCOL_TRC_BT2020_10, nullptr},
    {"vp9_bt709_pc.webm", nullptr, "320x180", "out_color_matrix=bt709:out_range=pc",
     VP9 "-pix_fmt yuv420p " TAGS709 "-color_range pc", AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, AVCOL_PRI_BT709,
     AVCOL_TRC_BT709, nullptr},
    {"vp9_10_hlg_tv.webm", "selfie-1.jpg", "240x320", "out_color_matrix=bt2020:out_range=tv",
     VP9 "-pix_fmt yuv420p10le " TAGS2020 "-color_trc arib-std-b67 -color_range tv", AVCOL_SPC_BT2020_NCL,
     AVCOL_RANGE_MPEG, AVCOL_PRI_BT2020, AVCOL_TRC_ARIB_STD_B67, nullptr},
};

void PrintTo(const ColourClip& c, std::ostream* os)
{
    *os << c.name;
}

std::string Source(const ColourClip& c)
{
    if (c.photo)
        return "-loop 1 -framerate 25 -i '" + vptest::FacePhoto(c.photo) + "'";
    return std::string("-f lavfi -i smptehdbars=size=") + c.size + ":rate=25";
}

// The clip of a case, made once per build folder: the pictures converted into its colours (a face
// photo drifting a little from frame to frame, or still bars), encoded and tagged.
std::string ClipOf(const ColourClip& c)
{
    return codectest::CachedClip(
        std::string("colour_") + c.name,
        [](const std::string& path, const void* a) {
            const ColourClip& c = *static_cast<const ColourClip*>(a);
            const std::string size(c.size);
            const std::string w = size.substr(0, size.find('x')), h = size.substr(size.find('x') + 1);
            std::string filter = c.photo ? "scale=" + w + "*1.1:" + h + "*1.1,crop=" + w + ":" + h + ":n:n,setsar=1,"
                                         : std::string();
            if (c.turn)
                filter += std::string(c.turn->storeFilter) + ",";
            filter += std::string("scale=") + c.convert;
            const std::string encode = Source(c) + " -vf \"" + filter + "\" -frames:v " + std::to_string(kFrames) + " " +
                                       c.encoder;
            if (!c.turn)
                return codectest::Ffmpeg(encode + " '" + path + "'");
            const std::string stored = path + ".stored.mp4";
            const bool ok = codectest::Ffmpeg(encode + " '" + stored + "'") &&
                            codectest::CopyWithDisplayMatrix(stored, path, *c.turn);
            remove(stored.c_str());
            return ok;
        },
        &c);
}

// Frames 0 .. frames - 1 of ffmpeg's own decode of path (its defaults, the display matrix applied)
// at width x height, in the raw pixel format pixFmt; empty when ffmpeg fails.
std::vector<std::vector<uint8_t>> FfmpegDecode(const std::string& path, const char* pixFmt, int width, int height,
                                               int frames)
{
    const size_t bytes = static_cast<size_t>(width) * height * 3;
    const std::string cmd = "ffmpeg -nostdin -loglevel error -i '" + path + "' -vf scale=" + std::to_string(width) +
                            ":" + std::to_string(height) + " -frames:v " + std::to_string(frames) +
                            " -f rawvideo -pix_fmt " + pixFmt + " - 2>/dev/null";
    std::vector<std::vector<uint8_t>> pictures;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return pictures;
    for (;;) {
        std::vector<uint8_t> picture(bytes);
        if (fread(picture.data(), 1, bytes, p) != bytes)
            break;
        pictures.push_back(std::move(picture));
    }
    if (pclose(p) != 0)
        pictures.clear();
    return pictures;
}

// The mean absolute difference of one channel of two pictures of `pixels` pixels whose channels
// are interleaved (`channels` of them; 1 for a plane).
double ChannelDifference(const uint8_t* a, const uint8_t* b, size_t pixels, int channels, int channel)
{
    double sum = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const size_t k = i * channels + channel;
        sum += std::abs(static_cast<int>(a[k]) - static_cast<int>(b[k]));
    }
    return pixels ? sum / static_cast<double>(pixels) : 0.0;
}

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
    const std::string clip = ClipOf(c);
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
    // Turned, the conversion meets the chroma samples the other way round than ffmpeg's (which
    // turns the frame before it converts it): a level or so apart on sharp edges.
    ExpectFfmpegsColours(clip, kFrames, c.turn ? 1.5 : 1.0, [&c](const VideoProps* props, int n) {
        EXPECT_EQ(c.matrix, props->colorMatrix) << "frame " << n;
        EXPECT_EQ(c.range, props->colorRange) << "frame " << n;
        EXPECT_EQ(c.primaries, props->colorPrimaries) << "frame " << n;
        EXPECT_EQ(c.transfer, props->colorTransfer) << "frame " << n;
    });
}

INSTANTIATE_TEST_SUITE_P(Clips, ColourClips, ::testing::ValuesIn(kClips),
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
            const bool ok =
                codectest::Ffmpeg("-f lavfi -i smptehdbars=size=320x180:rate=25 -vf scale=out_color_matrix=bt601 "
                                  "-frames:v 6 " X264 "-pix_fmt yuv420p -colorspace smpte170m -color_range tv '" +
                                  a + "'") &&
                codectest::Ffmpeg("-f lavfi -i smptehdbars=size=320x180:rate=25 -vf "
                                  "scale=out_color_matrix=bt709:out_range=pc -frames:v 6 " X264
                                  "-pix_fmt yuv420p " TAGS709 "-color_range pc -output_ts_offset 0.24 '" + b + "'") &&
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
