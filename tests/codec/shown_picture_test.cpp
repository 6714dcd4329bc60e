// The pictures as a player shows them: videos whose display matrix turns or mirrors the stored
// pixels come out upright (against ffmpeg's own decode), a video with non-square pixels at its
// display aspect, and each frame of a variable-rate video at its own time (against ffprobe).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "codec/decode.h"
#include "codec/picture_turn.h"
#include "codec/simple_decoder.h"
#include "codec_test_util.h"
#include "test_support.h"
#include "turned_clips.h"

extern "C" {
#include <libavutil/display.h>
}

namespace {

struct Opened {
    DecoderContext* dc = nullptr;
    ~Opened()
    {
        if (dc)
            decodeClose(&dc);
    }
};

const int kFrames = 10;

std::string Photo()
{
    return vptest::FacePhoto("selfie-1.jpg");
}

struct TurnedArgs {
    const codectest::ClipCodec* codec;
    const codectest::DisplayTurn* turn;  // null: the upright clip
    std::string size;
    int frames;
};

// The photo's clip, stored turned with the matrix that shows it upright (or upright itself).
std::string TurnedClip(const codectest::ClipCodec& codec, const codectest::DisplayTurn* turn,
                       const std::string& size = "240x320", int frames = kFrames)
{
    const TurnedArgs args{&codec, turn, size, frames};
    const std::string name = std::string("shown_") + codec.name + "_" + (turn ? turn->name : "upright") + "_" + size +
                             "_" + std::to_string(frames) + "." + codec.extension;
    return codectest::CachedClip(
        name,
        [](const std::string& path, const void* a) {
            const TurnedArgs* t = static_cast<const TurnedArgs*>(a);
            if (!t->turn)
                return codectest::MakePhotoClip(path, Photo(), t->size, "null", t->frames, *t->codec, false);
            const std::string stored = path + ".stored." + t->codec->extension;
            const bool ok = codectest::MakePhotoClip(stored, Photo(), t->size, t->turn->storeFilter, t->frames,
                                                     *t->codec, false) &&
                            codectest::CopyWithDisplayMatrix(stored, path, *t->turn);
            remove(stored.c_str());
            return ok;
        },
        &args);
}

struct TurnCase {
    const codectest::ClipCodec* codec;
    const codectest::DisplayTurn* turn;
};

std::vector<TurnCase> TurnCases()
{
    std::vector<TurnCase> cases;
    for (const auto& codec : codectest::kClipCodecs)
        for (const auto& turn : codectest::kDisplayTurns)
            cases.push_back({&codec, &turn});
    return cases;
}

class TurnedVideo : public ::testing::TestWithParam<TurnCase> {};

// Upright pixels at the shown size, as ffmpeg's decode turns them (for a mirror image, which this
// ffmpeg's decode does not undo, its filters that a later one inserts), every frame the same
// whether reached by steps or by seeks, in the RGB and the YUV picture.
TEST_P(TurnedVideo, ComesOutUprightAsFfmpegShowsItAndSeeksAsItSteps)
{
    VP_REQUIRE_FILE(Photo());
    const TurnCase c = GetParam();
    const std::string clip = TurnedClip(*c.codec, c.turn);
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
    Opened o;
    ASSERT_EQ(0, decodeOpen(&o.dc, clip.c_str(), false, nullptr, kFrames));
    const VideoProps* props = decodeGetProps(o.dc);
    ASSERT_EQ(240, props->width);
    ASSERT_EQ(320, props->height);
    ASSERT_EQ(kFrames, props->frameCount);
    const auto reference = c.turn->mirrored ? codectest::FfmpegPictures(clip, c.turn->showFilter, true, 240, 320, kFrames)
                                            : codectest::FfmpegPictures(clip, nullptr, false, 240, 320, kFrames);
    ASSERT_EQ(static_cast<size_t>(kFrames), reference.size());
    const auto upright = codectest::FfmpegPictures(TurnedClip(*c.codec, nullptr), nullptr, false, 240, 320, kFrames);
    ASSERT_EQ(static_cast<size_t>(kFrames), upright.size());
    const size_t bytes = 240 * 320 * 3;
    std::vector<uint64_t> linear;
    for (int n = 0; n < kFrames; ++n) {
        ASSERT_EQ(n, decodeGetFrame(o.dc, n));
        linear.push_back(codectest::PictureChecksum(props));
        // The colour conversion of the turned picture meets the chroma samples the other way round:
        // a level or so apart, where a wrong turn is tens of levels.
        EXPECT_LT(codectest::MeanDifference(props->rgb, reference[n].data(), bytes), 1.5) << "frame " << n;
        EXPECT_LT(codectest::MeanDifference(props->rgb, upright[n].data(), bytes), 4.0)
            << "frame " << n << " against the clip stored upright";
        // The YUV picture is turned the same way: its luma follows the RGB picture's.
        const int x = 37, y = 211;
        const uint8_t* p = props->rgb + (static_cast<size_t>(y) * 240 + x) * 3;
        const double luma = 16 + (65.481 * p[0] + 128.553 * p[1] + 24.966 * p[2]) / 255.0;
        EXPECT_NEAR(luma, props->yuv[0][y * 240 + x], 12.0) << "frame " << n;
    }
    for (int n : {9, 3, 7, 0, 5, 4, 8}) {
        ASSERT_EQ(n, decodeGetFrame(o.dc, n));
        EXPECT_EQ(linear[n], codectest::PictureChecksum(props)) << "frame " << n << " reached by a seek";
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, TurnedVideo, ::testing::ValuesIn(TurnCases()),
                         [](const ::testing::TestParamInfo<TurnCase>& info) {
                             return std::string(info.param.codec->name) + "_" + info.param.turn->name;
                         });

// A portrait 4K phone video: the displayed longer side is 1920, and the cache of converted pictures
// (which it takes: they are smaller than its frames) holds the same turned bytes as the cache of the
// decoder's frames.
TEST(TurnedLargeVideo, TheLimitIsOnTheShownLongerSideAndBothCachesAgree)
{
    VP_REQUIRE_FILE(Photo());
    const std::string clip = TurnedClip(codectest::kClipCodecs[0], &codectest::kDisplayTurns[0], "2160x3840", 6);
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
    DecodeOptions frames{};
    frames.rgbOnly = true;
    frames.cacheDecoderFrames = true;
    DecodeOptions pictures{};
    pictures.rgbOnly = true;
    Opened a, b;
    ASSERT_EQ(0, decodeOpen(&a.dc, clip.c_str(), false, nullptr, 6, nullptr, &frames));
    ASSERT_EQ(0, decodeOpen(&b.dc, clip.c_str(), false, nullptr, 6, nullptr, &pictures));
    EXPECT_EQ(1080, a.dc->props->width);
    EXPECT_EQ(1920, a.dc->props->height);
    EXPECT_FALSE(a.dc->cachePictures);
    EXPECT_TRUE(b.dc->cachePictures);
    const std::vector<uint64_t> sums = codectest::LinearChecksums(a.dc);
    ASSERT_EQ(6u, sums.size());
    for (int64_t n : {0, 1, 5, 2, 4, 3}) {
        ASSERT_EQ(n, decodeGetFrame(b.dc, n));
        EXPECT_EQ(sums[n], codectest::PictureChecksum(b.dc->props)) << n;
    }
    const auto reference = codectest::FfmpegPictures(clip, "scale=1080:1920", false, 1080, 1920, 1);
    ASSERT_EQ(1u, reference.size());
    ASSERT_EQ(0, decodeGetFrame(b.dc, 0));
    EXPECT_LT(codectest::MeanDifference(b.dc->props->rgb, reference[0].data(), reference[0].size()), 2.0);
}

// The turn each display matrix asks for, as ffmpeg's decode turns it (its transpose, hflip and
// vflip filters), and the shown size.
TEST(PictureTurn, EachMatrixGivesFfmpegsTurn)
{
    struct Case {
        double anticlockwise;
        bool mirrored;
        PictureTurn turn;
    };
    const Case cases[] = {
        {0, false, {false, false, false}},  {90, false, {true, true, false}},   // transpose=cclock
        {180, false, {false, true, true}},  {270, false, {true, false, true}},  // transpose=clock
        {-90, false, {true, false, true}},  {0, true, {false, true, false}},    // hflip
        {90, true, {true, true, true}},     // transpose=clock_flip
        {180, true, {false, false, true}},  // vflip
        {270, true, {true, false, false}},  // transpose=cclock_flip
        {45, false, {false, false, false}},  // no quarter turn: left as stored
    };
    for (const Case& c : cases) {
        int32_t matrix[9];
        av_display_rotation_set(matrix, -c.anticlockwise);  // it takes clockwise degrees
        av_display_matrix_flip(matrix, c.mirrored, 0);
        const PictureTurn t = pictureTurnFromMatrix(matrix);
        EXPECT_EQ(c.turn.transpose, t.transpose) << c.anticlockwise << " " << c.mirrored;
        EXPECT_EQ(c.turn.flipX, t.flipX) << c.anticlockwise << " " << c.mirrored;
        EXPECT_EQ(c.turn.flipY, t.flipY) << c.anticlockwise << " " << c.mirrored;
    }
    EXPECT_TRUE(pictureTurnNone(pictureTurnFromMatrix(nullptr)));
    // Pixels of a 3 x 2 picture turned clockwise: the first column, read upwards, is the top row.
    const uint8_t stored[6] = {1, 2, 3, 4, 5, 6};
    uint8_t turned[6] = {};
    pictureTurnApply(PictureTurn{true, false, true}, stored, 3, 3, 2, 1, turned, 2);
    const uint8_t clockwise[6] = {4, 1, 5, 2, 6, 3};
    EXPECT_EQ(0, memcmp(turned, clockwise, 6));
    // Every turn of a picture of 3-byte pixels with rows wider than its width, larger than one
    // tile: each pixel where the header's definition puts it.
    const int sw = 70, sh = 37, stride = sw * 3 + 5;
    std::vector<uint8_t> picture(static_cast<size_t>(stride) * sh);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<uint8_t>(i * 7 + i / 251);
    for (int bits = 0; bits < 8; ++bits) {
        const PictureTurn t{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        const int ow = t.transpose ? sh : sw, oh = t.transpose ? sw : sh;
        std::vector<uint8_t> out(static_cast<size_t>(ow) * oh * 3);
        pictureTurnApply(t, picture.data(), stride, sw, sh, 3, out.data(), ow * 3);
        int wrong = 0;
        for (int y = 0; y < oh; ++y)
            for (int x = 0; x < ow; ++x) {
                int sx = t.transpose ? y : x, sy = t.transpose ? x : y;
                if (t.flipX)
                    sx = sw - 1 - sx;
                if (t.flipY)
                    sy = sh - 1 - sy;
                wrong += memcmp(&out[(static_cast<size_t>(y) * ow + x) * 3], &picture[sy * stride + sx * 3], 3) != 0;
            }
        EXPECT_EQ(0, wrong) << "turn " << bits;
    }
    int w = 0, h = 0;
    pictureShownSize(720, 576, AVRational{64, 45}, PictureTurn{}, &w, &h);
    EXPECT_EQ(1024, w);
    EXPECT_EQ(576, h);
    pictureShownSize(720, 480, AVRational{8, 9}, PictureTurn{true, false, true}, &w, &h);
    EXPECT_EQ(480, w);
    EXPECT_EQ(640, h);
    pictureShownSize(721, 480, AVRational{1, 1}, PictureTurn{}, &w, &h);
    EXPECT_EQ(721, w) << "square pixels keep the stored size";
    pictureShownSize(1920, 1081, AVRational{1081, 1080}, PictureTurn{}, &w, &h);
    EXPECT_EQ(1920, w) << "a ratio a scale left behind, 0.1 % from square";
    pictureShownSize(720, 576, AVRational{16, 15}, PictureTurn{}, &w, &h);
    EXPECT_EQ(768, w) << "4:3 PAL";
}

// Non-square pixels: the stored width times the sample aspect, rounded to the nearest even width
// where it is not a whole even number (the four sample aspects of standard-definition PAL and NTSC
// video, 4:3 and 16:9).
TEST(SampleAspect, TheShownWidthIsTheNearestEvenWidth)
{
    struct Case {
        const char* label;
        int width, height;
        AVRational sampleAspect;
        int shown;  // the stored width times the aspect, to the nearest even number
    } cases[] = {
        {"PAL 4:3, 785.45", 720, 576, {12, 11}, 786},
        {"NTSC 4:3, 654.55", 720, 480, {10, 11}, 654},
        {"PAL 16:9, 1047.27", 720, 576, {16, 11}, 1048},
        {"NTSC 16:9, 872.73", 720, 480, {40, 33}, 872},
        {"a turned PAL 4:3 phone clip", 720, 576, {12, 11}, 786},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const bool turned = std::string(c.label).find("turned") != std::string::npos;
        int w = 0, h = 0;
        pictureShownSize(c.width, c.height, c.sampleAspect, PictureTurn{turned, false, turned}, &w, &h);
        EXPECT_EQ(turned ? c.height : c.shown, w);
        EXPECT_EQ(turned ? c.shown : c.height, h);
    }
}

// Clips stored 720 x 576 with non-square pixels are shown at their display aspect, as ffmpeg's
// scale to that size makes them, and a seek gives the picture of the linear decode: a 16:9 PAL
// clip (64:45) at 1024 x 576, and a 4:3 PAL clip (12:11, 785.45 wide) at the nearest even width.
TEST(AnamorphicVideo, IsShownAtItsDisplayAspect)
{
    struct Case {
        const char* clip;
        const char* sampleAspect;
        int shown;
    } cases[] = {{"shown_sar64_45.mp4", "64/45", 1024}, {"shown_sar12_11.mp4", "12/11", 786}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        const std::string clip = codectest::CachedClip(
            c.clip,
            [](const std::string& path, const void* a) {
                const Case& k = *static_cast<const Case*>(a);
                return codectest::Ffmpeg("-f lavfi -i testsrc2=size=" + std::to_string(k.shown) +
                                         "x576:rate=25 -vf scale=720:576,setsar=" + k.sampleAspect +
                                         " -frames:v 5 -c:v libx264 -preset ultrafast -crf 12 -pix_fmt yuv420p '" +
                                         path + "'");
            },
            &c);
        ASSERT_FALSE(clip.empty()) << "the clip could not be made";
        Opened o;
        ASSERT_EQ(0, decodeOpen(&o.dc, clip.c_str(), false, nullptr, 5));
        ASSERT_EQ(c.shown, o.dc->props->width);
        ASSERT_EQ(576, o.dc->props->height);
        const auto reference =
            codectest::FfmpegPictures(clip, ("scale=" + std::to_string(c.shown) + ":576").c_str(), false, c.shown, 576, 5);
        ASSERT_EQ(5u, reference.size());
        std::vector<uint64_t> linear;
        for (int n = 0; n < 5; ++n) {
            ASSERT_EQ(n, decodeGetFrame(o.dc, n));
            linear.push_back(codectest::PictureChecksum(o.dc->props));
            EXPECT_LT(codectest::MeanDifference(o.dc->props->rgb, reference[n].data(), reference[n].size()), 2.0)
                << n;
        }
        ASSERT_EQ(1, decodeGetFrame(o.dc, 1));
        EXPECT_EQ(linear[1], codectest::PictureChecksum(o.dc->props));
    }
}

struct RateCase {
    const char* name;
    const char* encoder;
};

class VariableRate : public ::testing::TestWithParam<RateCase> {};

// 25 frames at 25 fps, then 15 at 12.5 fps: each frame's time is ffprobe's (from frame 0), its
// length the distance to the next, and the start on the file's clock frame 0's.
TEST_P(VariableRate, EachFrameKeepsItsOwnTime)
{
    const RateCase c = GetParam();
    const std::string clip = codectest::CachedClip(
        std::string("shown_vfr_") + c.name,
        [](const std::string& path, const void* a) {
            return codectest::Ffmpeg("-f lavfi -i testsrc2=size=160x120:rate=25 -frames:v 40 "
                                     "-vf \"setpts='(if(lt(N,25),N,25+(N-25)*2))/25/TB'\" -fps_mode vfr " +
                                     std::string(static_cast<const RateCase*>(a)->encoder) + " '" + path + "'");
        },
        &c);
    ASSERT_FALSE(clip.empty());
    std::vector<double> probed = codectest::ProbeFrameTimes(clip);
    ASSERT_EQ(40u, probed.size());
    std::sort(probed.begin(), probed.end());
    for (bool decodeEveryFrame : {false, true}) {
        SCOPED_TRACE(decodeEveryFrame ? "decoding pass" : "packets' pass");
        DecodeOptions options{};
        options.decodeEveryFrame = decodeEveryFrame;
        Opened o;
        ASSERT_EQ(0, decodeOpen(&o.dc, clip.c_str(), false, nullptr, 40, nullptr, &options));
        ASSERT_EQ(40, o.dc->props->frameCount);
        for (int n = 0; n < 40; ++n) {
            EXPECT_NEAR(probed[n] - probed[0], decodeFrameTime(o.dc, n), 1e-4) << "frame " << n;
            if (n + 1 < 40) {
                EXPECT_NEAR(probed[n + 1] - probed[n], decodeFrameDuration(o.dc, n), 1e-4) << "frame " << n;
            }
        }
        EXPECT_NEAR(0.04, decodeFrameDuration(o.dc, 0), 1e-4);
        EXPECT_NEAR(0.08, decodeFrameDuration(o.dc, 30), 1e-4);
        EXPECT_NEAR(1.0 + 15 * 0.08, decodeFrameTime(o.dc, 40), 0.1) << "the end of the last frame";
        EXPECT_NEAR(probed[0], decodeStartTime(o.dc), 1e-4);
        // Seeks land on the frames the steps give.
        const std::vector<uint64_t> linear = codectest::LinearChecksums(o.dc);
        ASSERT_EQ(40u, linear.size());
        for (int n : {33, 7, 39, 24, 25, 12}) {
            ASSERT_EQ(n, decodeGetFrame(o.dc, n));
            EXPECT_EQ(linear[n], codectest::PictureChecksum(o.dc->props)) << "frame " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, VariableRate,
                         ::testing::Values(RateCase{"h264.mp4", "-c:v libx264 -preset ultrafast -g 10 -bf 2 -pix_fmt yuv420p"},
                                           RateCase{"hevc.mkv", "-c:v libx265 -preset ultrafast -x265-params log-level=none:frame-threads=1 -pix_fmt yuv420p"}),
                         [](const ::testing::TestParamInfo<RateCase>& info) { return codectest::TestName(info.param.name); });

// A constant-rate video's frames are at frameID / fps, as before.
TEST(ConstantRate, FrameTimesAreTheFrameNumberOverTheRate)
{
    const std::string clip = codectest::CachedTestClip("shown_cfr.mp4", "160x120", 30,
                                                       "-c:v libx264 -preset ultrafast -g 10 -bf 2 -r 30000/1001");
    ASSERT_FALSE(clip.empty());
    Opened o;
    ASSERT_EQ(0, decodeOpen(&o.dc, clip.c_str(), false, nullptr, 30));
    const double fps = o.dc->props->fps;
    ASSERT_NEAR(30000.0 / 1001.0, fps, 1e-3);
    for (int n = 0; n <= 30; ++n)
        EXPECT_NEAR(n / fps, decodeFrameTime(o.dc, n), 1e-6) << n;
    for (int n = 0; n < 30; ++n)
        EXPECT_NEAR(1 / fps, decodeFrameDuration(o.dc, n), 1e-6) << n;
}

}  // namespace
