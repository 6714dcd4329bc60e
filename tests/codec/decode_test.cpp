// The frame-accurate decoder: how a frame is reached (cache, forward, seek), the parse pass,
// and what it does with counts and tables that do not fit the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "codec/decode.h"
#include "codec/decode_parse.h"
#include "codec/frame_cache.h"
#include "codec/seek_table.h"
#include "codec/simple_decoder.h"
#include "codec_test_util.h"
#include "test_support.h"

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/cpu.h>
}

namespace {

// 150 frames of H.264 with B-frames and a GOP of 12 (key frames at 0, 12, 24, ...).
std::string H264()
{
    return codectest::CachedTestClip("decode_h264.mp4", "160x120", 150,
                                     "-c:v libx264 -preset ultrafast -g 12 -bf 2 -pix_fmt yuv420p");
}

// 40 frames of MPEG-4 without B-frames whose first three packets are cut off: it starts with
// non-key frames.
std::string NoKeyStart()
{
    const std::string src = codectest::CachedTestClip("decode_mpeg4.avi", "160x120", 40, "-c:v mpeg4 -g 10 -bf 0");
    return codectest::CachedClip(
        "decode_nokey.avi",
        [](const std::string& path, const void* arg) {
            return codectest::Ffmpeg("-i '" + *static_cast<const std::string*>(arg) +
                                     "' -c copy -bsf:v \"noise=drop='lt(n\\,3)'\" '" + path + "'");
        },
        &src);
}

// Starts at a timestamp of 5 ms.
std::string Offset5()
{
    return codectest::CachedTestClip("decode_offset5.mkv", "160x120", 30, "-c:v libx264 -bf 0 -g 10 -output_ts_offset 0.005");
}

class Quiet : public ::testing::Environment {
public:
    void SetUp() override { codectest::QuietFfmpeg(); }
};
const ::testing::Environment* const gEnv = ::testing::AddGlobalTestEnvironment(new Quiet);

struct Opened {
    DecoderContext* dc = nullptr;
    ~Opened()
    {
        if (dc)
            decodeClose(&dc);
    }
};

TEST(Decode, TheLibrariesNotesOnAFileThatIsFineStayOffTheTerminal)
{
    // Motion JPEG in its JPEG-range picture format: the scaler calls that format deprecated on
    // the standard error at every conversion set-up, with the libraries' default level (the
    // program's before). Kept to errors, the open and the frames print nothing.
    const std::string mjpeg = codectest::CachedTestClip("decode_mjpeg.avi", "160x120", 10,
                                                        "-c:v mjpeg -q:v 5 -pix_fmt yuvj420p");
    VP_REQUIRE_FILE(mjpeg);
    auto decodeAll = [&] {
        DecodeOptions options{};
        options.rgbOnly = true;
        Opened o;
        if (decodeOpen(&o.dc, mjpeg.c_str(), false, nullptr, 10, nullptr, &options) != 0) return false;
        for (int64_t n = 0; n < 10; ++n)
            if (decodeGetFrame(o.dc, n) != n) return false;
        return true;
    };
    av_log_set_level(AV_LOG_INFO);
    testing::internal::CaptureStderr();
    const bool decodedLoud = decodeAll();
    const std::string loud = testing::internal::GetCapturedStderr();
    decodeKeepLibraryErrorsOnly();
    testing::internal::CaptureStderr();
    const bool decodedQuiet = decodeAll();
    const std::string quiet = testing::internal::GetCapturedStderr();
    codectest::QuietFfmpeg();
    ASSERT_TRUE(decodedLoud && decodedQuiet);
    EXPECT_NE(loud.find("deprecated pixel format"), std::string::npos) << "the fixture shows the note: " << loud;
    EXPECT_EQ(quiet, "");
}

TEST(Decode, OpenReadsThePropertiesAndFrameZero)
{
    VP_REQUIRE_FILE(H264());
    Opened o;
    ASSERT_EQ(0, decodeOpen(&o.dc, H264().c_str(), false, nullptr, 150));
    const VideoProps* p = decodeGetProps(o.dc);
    EXPECT_EQ(o.dc->props, p);
    EXPECT_EQ(160, p->width);
    EXPECT_EQ(120, p->height);
    EXPECT_EQ(150, p->frameCount);
    EXPECT_FLOAT_EQ(25.0f, p->fps);
    EXPECT_EQ(0, p->currentFrame);
    EXPECT_EQ(0, o.dc->currentFrameID);
    ASSERT_NE(nullptr, p->rgb);
    ASSERT_NE(nullptr, p->yuv[0]);
    // 13 intervals: key frames 0, 12, ..., 144; the last one runs to the end.
    SeekTable* t = decodeGetSeekTable(o.dc);
    ASSERT_EQ(13, t->size);
    for (int i = 0; i < t->size; ++i)
        EXPECT_EQ(12 * i, t->entries[i].keyframeID);
    EXPECT_EQ(151, t->entries[12].nextKeyframeID);
}

// Decoding threads: up to 4 (one per core) for decoding in order and short seeks, up to 8 for a
// seek's way of 8 frames or more in pictures of up to 1920 x 1088.
TEST(Decode, DecodingThreadsFollowTheCoresThePictureAndTheSeeksWay)
{
    struct Case {
        int width, height, cores;
        int64_t way;
        int threads;
    } const cases[] = {
        {1920, 1080, 15, 0, 4},  {1920, 1080, 15, 7, 4},  {1920, 1080, 15, 8, 8},   {1920, 1088, 15, 300, 8},
        {1920, 1080, 6, 30, 6},  {1920, 1080, 2, 30, 2},  {1920, 1080, 2, 0, 2},    {1920, 1080, 0, 30, 1},
        {3840, 2160, 15, 30, 4}, {1920, 1090, 15, 30, 4}, {160, 120, 15, 8, 8},     {160, 120, 3, 0, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.threads, sdDecodeThreadCount(c.width, c.height, c.cores, c.way))
            << c.width << "x" << c.height << ", " << c.cores << " cores, way " << c.way;
}

// A seek with a long way takes the extra threads (the decoder made again at the seek) and a short
// one gives them back; every frame is the linear decode's, at the seek and decoding on from it.
TEST(Decode, ALongSeekDecodesWithMoreThreadsAndEveryFrameStaysTheLinearOne)
{
    VP_REQUIRE_FILE(H264());
    struct Cores {  // as on a machine of 8 cores, whatever this one has
        Cores() { av_cpu_force_count(8); }
        ~Cores() { av_cpu_force_count(0); }
    } cores;
    std::vector<uint64_t> linear;
    {
        Opened o;
        ASSERT_EQ(0, decodeOpen(&o.dc, H264().c_str(), false, nullptr, 150));
        linear = codectest::LinearChecksums(o.dc);
    }
    ASSERT_EQ(150u, linear.size());
    Opened o;
    ASSERT_EQ(0, decodeOpen(&o.dc, H264().c_str(), false, nullptr, 150));
    DecoderContext* dc = o.dc;
    EXPECT_EQ(4, sdDecodeThreads(dc->sd)) << "after the open";
    struct Step {
        int64_t frame, firstChecked;  // the frames decoded on the way from firstChecked on
        int threads;                  // after reaching it
    } const steps[] = {
        {140, 136, 8},  // from the key frame 132: a way of 8
        {143, 141, 8},  // on from there in the same interval, no seek: the threads stay
        {100, 96, 4},   // from 96: a way of 4
        {107, 103, 4},
        {71, 67, 8},    // from 60: a way of 11
        {123, 120, 4},  // from 120: a way of 3
    };
    for (const Step& s : steps) {
        ASSERT_EQ(s.frame, decodeGetFrame(dc, s.frame));
        EXPECT_EQ(s.threads, sdDecodeThreads(dc->sd)) << s.frame;
        EXPECT_EQ(linear[s.frame], codectest::PictureChecksum(dc->props)) << s.frame;
        // The frames decoded on the way, kept in the cache, are the linear decode's too.
        for (int64_t n = s.firstChecked; n < s.frame; ++n) {
            ASSERT_EQ(n, decodeGetFrame(dc, n));
            EXPECT_EQ(linear[n], codectest::PictureChecksum(dc->props)) << n << " reaching " << s.frame;
        }
    }
    for (int64_t n = 124; n < 150; ++n) {  // in order to the end after the last seek, over two key frames
        ASSERT_EQ(n, decodeGetFrame(dc, n));
        EXPECT_EQ(linear[n], codectest::PictureChecksum(dc->props)) << n;
    }
}

TEST(Decode, HowEachFrameIsReached)
{
    VP_REQUIRE_FILE(H264());
    Opened o;
    ASSERT_EQ(0, decodeOpen(&o.dc, H264().c_str(), false, nullptr, 150));
    DecoderContext* dc = o.dc;
    // Forward one by one up to 60.
    for (int64_t n = 1; n <= 60; ++n) {
        const int64_t reads = dc->framesRead, seeks = dc->seeks;
        ASSERT_EQ(n, decodeGetFrame(dc, n));
        EXPECT_EQ(1, dc->framesRead - reads) << n;
        EXPECT_EQ(0, dc->seeks - seeks) << n;
    }
    // Back 1 to 31 frames: from the cache, nothing decoded.
    for (int64_t back = 1; back <= 31; ++back) {
        const int64_t reads = dc->framesRead;
        ASSERT_EQ(60 - back, decodeGetFrame(dc, 60 - back));
        EXPECT_EQ(0, dc->framesRead - reads) << back;
        EXPECT_EQ(60 - back, dc->props->currentFrame);
    }
    // Ahead in the same interval (60..71): decoded forward from the last decoded frame, no seek.
    int64_t reads = dc->framesRead, seeks = dc->seeks;
    ASSERT_EQ(66, decodeGetFrame(dc, 66));
    EXPECT_EQ(6, dc->framesRead - reads);
    EXPECT_EQ(0, dc->seeks - seeks);
    // Into a later interval: one seek to its key frame (96) and frames 96..100 decoded.
    seeks = dc->seeks;
    ASSERT_EQ(100, decodeGetFrame(dc, 100));
    EXPECT_EQ(1, dc->seeks - seeks);
    for (int64_t n = 96; n <= 100; ++n)
        EXPECT_NE(nullptr, frameCacheLookup(dc->cache, n)) << n;
    // Far back (100 frames back from 140): a seek to the key frame of 40's interval (36), and
    // every frame from that key frame on is cached.
    ASSERT_EQ(140, decodeGetFrame(dc, 140));
    seeks = dc->seeks;
    reads = dc->framesRead;
    ASSERT_EQ(40, decodeGetFrame(dc, 40));
    EXPECT_EQ(1, dc->seeks - seeks);
    EXPECT_GE(dc->framesRead - reads, 5);
    for (int64_t n = 36; n <= 40; ++n)
        EXPECT_NE(nullptr, frameCacheLookup(dc->cache, n)) << n;
    // The first interval: from the start of the video.
    seeks = dc->seeks;
    ASSERT_EQ(3, decodeGetFrame(dc, 3));
    EXPECT_EQ(1, dc->seeks - seeks);
}

TEST(Decode, RgbOnlyLeavesTheYuvPictureOutAndKeepsTheRgbPicture)
{
    VP_REQUIRE_FILE(H264());
    Opened both, rgb;
    ASSERT_EQ(0, decodeOpen(&both.dc, H264().c_str(), false, nullptr, 150));
    DecodeOptions options{};
    options.rgbOnly = true;
    ASSERT_EQ(0, decodeOpen(&rgb.dc, H264().c_str(), false, nullptr, 150, nullptr, &options));
    const VideoProps* p = decodeGetProps(rgb.dc);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(nullptr, p->yuv[i]);
    const size_t bytes = static_cast<size_t>(p->width) * p->height * 3;
    // Forward, back from the cache, a seek ahead and one far back: the same RGB bytes.
    for (int64_t n : {0, 1, 2, 30, 29, 5, 100, 99, 140, 13}) {
        ASSERT_EQ(n, decodeGetFrame(both.dc, n));
        ASSERT_EQ(n, decodeGetFrame(rgb.dc, n));
        EXPECT_EQ(0, memcmp(both.dc->props->rgb, p->rgb, bytes)) << n;
    }
    // Turned on again, the YUV picture comes back with the next frame, equal to the other's.
    ASSERT_EQ(0, sdSetYuvPicture(rgb.dc->sd, true));
    ASSERT_NE(nullptr, p->yuv[0]);
    for (int64_t n : {14, 40}) {
        ASSERT_EQ(n, decodeGetFrame(both.dc, n));
        ASSERT_EQ(n, decodeGetFrame(rgb.dc, n));
        EXPECT_EQ(codectest::PictureChecksum(both.dc->props), codectest::PictureChecksum(p)) << n;
    }
    ASSERT_EQ(0, sdSetYuvPicture(rgb.dc->sd, false));
    EXPECT_EQ(nullptr, p->yuv[0]);
    ASSERT_EQ(41, decodeGetFrame(rgb.dc, 41));
}

TEST(Decode, NextFrameStopsAtTheLastFrame)
{
    VP_REQUIRE_FILE(H264());
    Opened o;
    ASSERT_EQ(0, decodeOpen(&o.dc, H264().c_str(), false, nullptr, 150));
    EXPECT_EQ(1, decodeNextFrame(o.dc));
    EXPECT_EQ(2, decodeNextFrame(o.dc));
    ASSERT_EQ(149, decodeGetFrame(o.dc, 149));
    const uint64_t sum = codectest::PictureChecksum(o.dc->props);
    EXPECT_EQ(-1, decodeNextFrame(o.dc));
    EXPECT_EQ(149, o.dc->currentFrameID);
    EXPECT_EQ(149, o.dc->props->currentFrame);
    EXPECT_EQ(sum, codectest::PictureChecksum(o.dc->props));
}

TEST(Decode, ParseOneFrameMakesOneIntervalForTheWholeVideo)
{
    VP_REQUIRE_FILE(H264());
    Opened linear;
    ASSERT_EQ(0, decodeOpen(&linear.dc, H264().c_str(), false, nullptr, 150));
    const std::vector<uint64_t> sums = codectest::LinearChecksums(linear.dc);
    ASSERT_EQ(150u, sums.size());

    Opened o;
    ASSERT_EQ(0, decodeOpen(&o.dc, H264().c_str(), true, nullptr, 150));
    SeekTable* t = decodeGetSeekTable(o.dc);
    ASSERT_EQ(1, t->size);
    EXPECT_EQ(0, t->entries[0].keyframeID);
    EXPECT_EQ(151, t->entries[0].nextKeyframeID);
    EXPECT_EQ(150, o.dc->props->frameCount);  // the count given stays: the file was not read through
    ASSERT_EQ(120, decodeGetFrame(o.dc, 120));
    EXPECT_EQ(sums[120], codectest::PictureChecksum(o.dc->props));
    // A jump back decodes from the start of the video.
    const int64_t reads = o.dc->framesRead;
    ASSERT_EQ(50, decodeGetFrame(o.dc, 50));
    EXPECT_EQ(51, o.dc->framesRead - reads);
    EXPECT_EQ(sums[50], codectest::PictureChecksum(o.dc->props));
}

TEST(Decode, VideoStartingWithoutAKeyFrame)
{
    VP_REQUIRE_FILE(NoKeyStart());
    Opened linear;
    ASSERT_EQ(0, decodeOpen(&linear.dc, NoKeyStart().c_str(), false, nullptr, 37));
    const std::vector<uint64_t> sums = codectest::LinearChecksums(linear.dc);
    ASSERT_EQ(static_cast<size_t>(linear.dc->props->frameCount), sums.size());
    // The first key frame (frame 7) opens no interval: the first one runs to the second (17).
    SeekTable* t = decodeGetSeekTable(linear.dc);
    ASSERT_GE(t->size, 2);
    EXPECT_EQ(0, t->entries[0].keyframeID);
    EXPECT_EQ(17, t->entries[0].nextKeyframeID);
    EXPECT_EQ(17, t->entries[1].keyframeID);

    Opened o;
    ASSERT_EQ(0, decodeOpen(&o.dc, NoKeyStart().c_str(), false, nullptr, 37));
    for (int64_t n : {30, 12, 8, 25, 7, 16, 3, 35, 17, 0}) {
        ASSERT_EQ(n, decodeGetFrame(o.dc, n));
        EXPECT_EQ(sums[n], codectest::PictureChecksum(o.dc->props)) << n;
    }
}

TEST(Decode, FirstFrameTimestampRule)
{
    VP_REQUIRE_FILE(Offset5());
    Opened o;
    ASSERT_EQ(0, decodeOpen(&o.dc, Offset5().c_str(), false, nullptr, 30));
    EXPECT_EQ(0, decodeGetSeekTable(o.dc)->entries[0].timestamp);  // the first frame's timestamp is 5

    SeekTable* t = nullptr;
    ASSERT_EQ(0, seekTableCreate(&t, 16));
    ParseState s;
    parseStateInit(&s);
    parseAddFrame(&s, t, 0, -2, true);
    EXPECT_EQ(-2, t->entries[0].timestamp);
    seekTableDestroy(&t);
    ASSERT_EQ(0, seekTableCreate(&t, 16));
    parseStateInit(&s);
    parseAddFrame(&s, t, 0, 5, true);
    EXPECT_EQ(0, t->entries[0].timestamp);
    seekTableDestroy(&t);
}

TEST(Decode, KeyFrameWhoseTimestampDoesNotRiseOpensNoInterval)
{
    SeekTable* t = nullptr;
    ASSERT_EQ(0, seekTableCreate(&t, 16));
    ParseState s;
    parseStateInit(&s);
    // Frame, timestamp, key.
    const struct {
        int64_t c, d;
        bool key;
    } frames[] = {{0, 0, true}, {1, 10, false}, {2, 20, true}, {3, 30, false}, {4, 15, true},
                  {5, 16, false}, {6, 20, true}, {7, 40, true}, {8, 50, false}};
    for (const auto& f : frames)
        parseAddFrame(&s, t, f.c, f.d, f.key);
    seekTableFinish(t, 9);
    // Key frames 4 (timestamp 15) and 6 (20, not above 20) get no entry: no {c, t + 1} entry
    // whose seek would land on another key frame than the one counted.
    ASSERT_EQ(3, t->size);
    EXPECT_EQ(0, t->entries[0].keyframeID);
    EXPECT_EQ(2, t->entries[1].keyframeID);
    EXPECT_EQ(20, t->entries[1].timestamp);
    EXPECT_EQ(7, t->entries[1].nextKeyframeID);
    EXPECT_EQ(7, t->entries[2].keyframeID);
    EXPECT_EQ(2, seekTableFind(t, 6)->keyframeID);
    seekTableDestroy(&t);
}

TEST(Decode, FrameCountBelowOneIsAnError)
{
    VP_REQUIRE_FILE(H264());
    for (int count : {0, -1, -100}) {
        DecoderContext* dc = nullptr;
        EXPECT_EQ(AVERROR(EINVAL), decodeOpen(&dc, H264().c_str(), false, nullptr, count));
        EXPECT_EQ(nullptr, dc);
    }
    // A given table belongs to the decoder also then (freed, no leak).
    SeekTable* t = nullptr;
    ASSERT_EQ(0, seekTableCreate(&t, 16));
    DecoderContext* dc = nullptr;
    EXPECT_LT(decodeOpen(&dc, H264().c_str(), false, t, 0), 0);
    EXPECT_EQ(nullptr, dc);
}

class FrameCountMismatch : public ::testing::TestWithParam<int> {};

TEST_P(FrameCountMismatch, RealCountIsReportedAndEveryFrameIsRight)
{
    VP_REQUIRE_FILE(H264());
    Opened linear;
    ASSERT_EQ(0, decodeOpen(&linear.dc, H264().c_str(), false, nullptr, 150));
    const std::vector<uint64_t> sums = codectest::LinearChecksums(linear.dc);

    int percentMax = -1;
    int updates = 0;
    bool begun = false, ended = false;
    std::string message;
    struct Seen {
        int* max;
        int* updates;
        bool* begun;
        bool* ended;
        std::string* message;
    } seen{&percentMax, &updates, &begun, &ended, &message};
    DecodeProgress progress{&seen,
                            [](void* u, const char* m) {
                                *static_cast<Seen*>(u)->begun = true;
                                *static_cast<Seen*>(u)->message = m;
                            },
                            [](void* u, int p) {
                                Seen* s = static_cast<Seen*>(u);
                                EXPECT_GE(p, 0);
                                EXPECT_LE(p, 100);
                                EXPECT_GT(p, *s->max) << "the percentage only rises";
                                *s->max = p;
                                ++*s->updates;
                            },
                            [](void* u) { *static_cast<Seen*>(u)->ended = true; }, nullptr};
    Opened o;
    ASSERT_EQ(0, decodeOpen(&o.dc, H264().c_str(), false, nullptr, GetParam(), &progress));
    EXPECT_EQ(150, o.dc->props->frameCount);
    EXPECT_TRUE(begun);
    EXPECT_TRUE(ended);
    EXPECT_EQ("Parsing video...", message);
    EXPECT_EQ(100, percentMax);
    EXPECT_LE(updates, 101);
    for (int64_t n : {149, 5, 140, 77, 0, 148}) {
        ASSERT_EQ(n, decodeGetFrame(o.dc, n));
        EXPECT_EQ(sums[n], codectest::PictureChecksum(o.dc->props)) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, FrameCountMismatch, ::testing::Values(1, 5, 100, 149, 151, 1000));

TEST(Decode, GivenTableIsAdoptedAndAFrameOutsideItFailsCleanly)
{
    VP_REQUIRE_FILE(H264());
    // A table of an earlier open: reused without a parse pass.
    SeekTable* table = nullptr;
    {
        Opened first;
        ASSERT_EQ(0, decodeOpen(&first.dc, H264().c_str(), false, nullptr, 150));
        ASSERT_EQ(0, seekTableCreate(&table, 1024));
        SeekTable* made = decodeGetSeekTable(first.dc);
        for (int i = 0; i < made->size; ++i)
            ASSERT_EQ(0, seekTableAdd(table, made->entries[i].keyframeID, made->entries[i].timestamp));
        seekTableFinish(table, 150);
    }
    Opened o;
    ASSERT_EQ(0, decodeOpen(&o.dc, H264().c_str(), false, table, 150));
    EXPECT_EQ(table, decodeGetSeekTable(o.dc));
    EXPECT_EQ(0, o.dc->framesRead - 1);  // only frame 0 was decoded
    EXPECT_EQ(77, decodeGetFrame(o.dc, 77));

    // A table that starts after frame 0: the frames before it are refused, nothing is read
    // before the table.
    SeekTable* partial = nullptr;
    ASSERT_EQ(0, seekTableCreate(&partial, 16));
    ASSERT_EQ(0, seekTableAdd(partial, 24, o.dc->table->entries[2].timestamp));
    seekTableFinish(partial, 149);
    decodeSetSeekTable(o.dc, partial);  // the old table is freed
    EXPECT_EQ(-1, decodeGetFrame(o.dc, 10));
    EXPECT_EQ(77, o.dc->props->currentFrame);
    EXPECT_EQ(30, decodeGetFrame(o.dc, 30));
}

TEST(Decode, ImageSequenceHasNoTableAndSeeksToThePosition)
{
    const std::string first = vptest::Fixture("seq/img_0000.png");
    VP_REQUIRE_FILE(first);
    Opened o;
    ASSERT_EQ(0, decodeOpen(&o.dc, first.c_str(), false, nullptr, 1));
    EXPECT_EQ(10, o.dc->props->frameCount);  // the images found, whatever the count given
    EXPECT_EQ(160, o.dc->props->width);
    EXPECT_EQ(0, decodeGetSeekTable(o.dc)->size);
    const int64_t reads = o.dc->framesRead;
    ASSERT_EQ(7, decodeGetFrame(o.dc, 7));
    EXPECT_EQ(1, o.dc->framesRead - reads) << "a jump to image 7 reads image 7 only";
    ASSERT_EQ(8, decodeGetFrame(o.dc, 8));
    ASSERT_EQ(9, decodeNextFrame(o.dc));
    EXPECT_EQ(-1, decodeNextFrame(o.dc));
    // Back to image 2: a seek to position 2.
    const int64_t seeks = o.dc->seeks;
    ASSERT_EQ(2, decodeGetFrame(o.dc, 2));
    EXPECT_EQ(1, o.dc->seeks - seeks);
}

// A file with two video streams: the first is the one decoded (the one the frame count and the
// export's probes read), whatever the second holds; the decoder of the last one was used before.
TEST(Decode, TheFirstOfTwoVideoStreamsIsTheOneDecoded)
{
    vptest::TempDir dir;
    const std::string both = dir.file("two_videos.mkv");
    ASSERT_TRUE(codectest::Ffmpeg("-f lavfi -i testsrc2=size=160x120:rate=25 -f lavfi -i testsrc=size=320x240:rate=25 "
                                  "-map 0:v -map 1:v -frames:v:0 50 -frames:v:1 75 -threads 1 -bitexact "
                                  "-c:v libx264 -pix_fmt yuv420p '" + both + "'"));
    ASSERT_EQ(50, codectest::ProbeDecodedFrames(both)) << "the first video stream's frames, as ffprobe counts them";
    Opened o;
    ASSERT_EQ(0, decodeOpen(&o.dc, both.c_str(), false, nullptr, 50));
    const VideoProps* p = decodeGetProps(o.dc);
    EXPECT_EQ(160, p->width);
    EXPECT_EQ(120, p->height);
    EXPECT_EQ(50, p->frameCount);
    EXPECT_EQ(49, decodeGetFrame(o.dc, 49));
}

TEST(Decode, OpenFailures)
{
    vptest::TempDir dir;
    DecoderContext* dc = nullptr;
    EXPECT_LT(decodeOpen(&dc, dir.file("missing.mp4").c_str(), false, nullptr, 10), 0);
    EXPECT_EQ(nullptr, dc);
    // No video stream at all.
    const std::string audio = dir.file("audio.m4a");
    ASSERT_TRUE(codectest::Ffmpeg("-f lavfi -i sine=duration=0.5 -c:a aac '" + audio + "'"));
    EXPECT_EQ(AVERROR_STREAM_NOT_FOUND, decodeOpen(&dc, audio.c_str(), false, nullptr, 10));
    EXPECT_EQ(nullptr, dc);
    // A pixel format the scaler cannot read.
    const std::string rgb4 = codectest::CachedTestClip("decode_rgb4.nut", "64x48", 3, "-pix_fmt rgb4 -c:v rawvideo");
    ASSERT_FALSE(rgb4.empty());
    EXPECT_EQ(AVERROR_PATCHWELCOME, decodeOpen(&dc, rgb4.c_str(), false, nullptr, 3));
    EXPECT_EQ(nullptr, dc);
    // Not media.
    const std::string text = dir.file("notes.mp4");
    FILE* f = fopen(text.c_str(), "w");
    fputs("not a video at all\n", f);
    fclose(f);
    EXPECT_LT(decodeOpen(&dc, text.c_str(), false, nullptr, 10), 0);
    EXPECT_EQ(nullptr, dc);
}

TEST(Decode, FailedFirstFrameLeavesTheContextToClose)
{
    // An image named without a number: the "sequence" is image 0 of photo%d.png, which is absent.
    const std::string image = codectest::CachedTestClip("decode_photo.png", "32x24", 1, "-update 1");
    ASSERT_FALSE(image.empty());
    vptest::TempDir dir;
    std::filesystem::copy_file(image, dir.file("photo.png"));
    DecoderContext* dc = nullptr;
    EXPECT_EQ(-ENOENT, decodeOpen(&dc, dir.file("photo.png").c_str(), false, nullptr, 1));
    ASSERT_NE(nullptr, dc);
    EXPECT_EQ(1, dc->props->frameCount);
    decodeClose(&dc);
    EXPECT_EQ(nullptr, dc);
}

TEST(Decode, Utf8FileNamesAreTakenAsTheyAre)
{
    VP_REQUIRE_FILE(H264());
    vptest::TempDir dir;
    const std::string name = dir.file("vid\xc3\xa9o \xe2\x82\xac 100%.mp4");
    std::filesystem::copy_file(H264(), name);
    Opened o;
    ASSERT_EQ(0, decodeOpen(&o.dc, name.c_str(), false, nullptr, 150));
    EXPECT_EQ(150, o.dc->props->frameCount);
}

using DecodeDeathTest = ::testing::Test;

TEST_F(DecodeDeathTest, CallerMistakesStopTheProgram)
{
    VP_REQUIRE_FILE(H264());
    Opened o;
    ASSERT_EQ(0, decodeOpen(&o.dc, H264().c_str(), true, nullptr, 150));
    EXPECT_DEATH(decodeGetFrame(o.dc, 150), "frameID >= 0 && frameID < dc->props->frameCount");
    EXPECT_DEATH(decodeGetFrame(o.dc, -1), "frameID >= 0 && frameID < dc->props->frameCount");
    EXPECT_DEATH(decodeGetFrame(nullptr, 0), "dc != NULL");
    EXPECT_DEATH(decodeOpen(nullptr, "x", false, nullptr, 1), "dc != NULL");
    DecoderContext* none = nullptr;
    EXPECT_DEATH(decodeClose(&none), "dc != NULL && \\*dc != NULL");
}

}  // namespace

namespace {

// 30 frames of 4K H.264: its frames (12 MB) are larger than the RGB picture at 1920 x 1080 (6 MB).
std::string H264Uhd()
{
    return codectest::CachedTestClip("decode_h264_4k.mp4", "3840x2160", 30,
                                     "-c:v libx264 -preset ultrafast -g 10 -bf 2 -pix_fmt yuv420p");
}

TEST(Decode, LargeSourcesCacheTheConvertedPicturesWithTheSameBytes)
{
    VP_REQUIRE_FILE(H264Uhd());
    DecodeOptions frames{};
    frames.rgbOnly = true;
    frames.cacheDecoderFrames = true;
    DecodeOptions pictures{};
    pictures.rgbOnly = true;
    Opened a, b, full;
    ASSERT_EQ(0, decodeOpen(&a.dc, H264Uhd().c_str(), false, nullptr, 30, nullptr, &frames));
    ASSERT_EQ(0, decodeOpen(&b.dc, H264Uhd().c_str(), false, nullptr, 30, nullptr, &pictures));
    ASSERT_EQ(0, decodeOpen(&full.dc, H264Uhd().c_str(), false, nullptr, 30));
    EXPECT_FALSE(a.dc->cachePictures);
    EXPECT_TRUE(b.dc->cachePictures) << "the RGB picture is half the size of a 4K frame";
    EXPECT_FALSE(full.dc->cachePictures) << "RGB and YUV pictures are no smaller than a 4K frame";
    const std::vector<uint64_t> sums = codectest::LinearChecksums(a.dc);
    ASSERT_EQ(30u, sums.size());
    // In order, then back inside the cache without decoding, then seeks back and ahead.
    for (int64_t n = 0; n < 30; ++n) {
        ASSERT_EQ(n, decodeGetFrame(b.dc, n));
        EXPECT_EQ(sums[n], codectest::PictureChecksum(b.dc->props)) << n;
    }
    const int64_t read = b.dc->framesRead;
    for (int64_t n : {28, 10, 6, 29}) {
        ASSERT_EQ(n, decodeGetFrame(b.dc, n));
        EXPECT_EQ(sums[n], codectest::PictureChecksum(b.dc->props)) << n;
    }
    EXPECT_EQ(read, b.dc->framesRead) << "the last 24 frames are in the cache";
    ASSERT_EQ(2, decodeGetFrame(b.dc, 2));
    EXPECT_EQ(sums[2], codectest::PictureChecksum(b.dc->props));
    EXPECT_GT(b.dc->framesRead, read) << "frame 2 was pushed out of the cache";
    // A clip longer than the cache: frames pushed out are decoded again after a seek.
    Opened c;
    ASSERT_EQ(0, decodeOpen(&c.dc, H264Uhd().c_str(), false, nullptr, 30, nullptr, &pictures));
    for (int64_t n : {25, 3, 17, 16, 9, 29, 0, 12}) {
        ASSERT_EQ(n, decodeGetFrame(c.dc, n));
        EXPECT_EQ(sums[n], codectest::PictureChecksum(c.dc->props)) << n;
    }
    // After a jump, steps back: the frames just before are kept; the first step past them decodes
    // the way again and keeps every frame of it, so that the next steps in that key-frame
    // interval (10 to 19 here) cost no decoding.
    Opened d;
    ASSERT_EQ(0, decodeOpen(&d.dc, H264Uhd().c_str(), false, nullptr, 30, nullptr, &pictures));
    ASSERT_EQ(29, decodeGetFrame(d.dc, 29));
    int64_t before = d.dc->framesRead;
    ASSERT_EQ(28, decodeGetFrame(d.dc, 28));
    EXPECT_EQ(before, d.dc->framesRead) << "the frame before a jump's frame is kept";
    for (int64_t n = 27; n >= 10; --n) {
        ASSERT_EQ(n, decodeGetFrame(d.dc, n));
        EXPECT_EQ(sums[n], codectest::PictureChecksum(d.dc->props)) << n;
        if (n == 19)
            before = d.dc->framesRead;
    }
    EXPECT_EQ(before, d.dc->framesRead) << "steps back after the first one that decodes again";
    // The YUV picture turned on: the cache changes what it holds, the pictures stay exact.
    ASSERT_EQ(0, sdSetYuvPicture(b.dc->sd, true));
    for (int64_t n : {5, 6, 20}) {
        ASSERT_EQ(n, decodeGetFrame(full.dc, n));
        ASSERT_EQ(n, decodeGetFrame(b.dc, n));
        EXPECT_EQ(codectest::PictureChecksum(full.dc->props), codectest::PictureChecksum(b.dc->props)) << n;
    }
    EXPECT_FALSE(b.dc->cachePictures);
}

}  // namespace
