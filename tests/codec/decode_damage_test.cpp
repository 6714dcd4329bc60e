// Damage inside the picture data, where every header reads as sound (an H.264 slice whose
// macroblocks are zeroed or flipped, an HEVC slice whose data is, a JPEG scan zeroed): the decoder
// finds it only by decoding.
// One linear decode gives the same pictures every time, and a frame reached from a fresh open,
// before, at and after the damage and at the end, is the linear decode's.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "codec/decode.h"
#include "codec/simple_decoder.h"
#include "codec_test_util.h"

namespace {

struct DamageSource {
    const char* name;
    const char* args;  // ffmpeg's arguments after the inputs of the test pictures (and tone)
    bool audio;
    int frames = 0;  // 0: kFrames
};

// Small clips with a key frame every 2 s (frames 0, 50, 100), as the encoders make them.
const DamageSource kSources[] = {
    {"slices_bf2.mp4", "-c:v libx264 -preset veryfast -bf 2 -g 50 -keyint_min 26 -sc_threshold 0 -pix_fmt yuv420p", false},
    {"slices_bf3.mp4", "-c:v libx264 -preset veryfast -bf 3 -g 50 -keyint_min 26 -sc_threshold 0 -pix_fmt yuv420p", false},
    {"slices_bf0.mp4", "-c:v libx264 -preset veryfast -bf 0 -g 50 -keyint_min 26 -sc_threshold 0 -pix_fmt yuv420p", false},
    {"slices_bf2.mov",
     "-c:v libx264 -preset veryfast -bf 2 -g 50 -keyint_min 26 -sc_threshold 0 -pix_fmt yuv420p -c:a aac", true},
    {"slices_bf0.mov", "-c:v libx264 -preset veryfast -bf 0 -g 50 -keyint_min 26 -sc_threshold 0 -pix_fmt yuv420p", false},
    {"slices_bf2.ts", "-c:v libx264 -preset veryfast -bf 2 -g 50 -keyint_min 26 -sc_threshold 0 -pix_fmt yuv420p", false},
    {"interlaced_bf2.mp4",
     "-c:v libx264 -preset veryfast -flags +ildct+ilme -bf 2 -g 50 -keyint_min 26 -sc_threshold 0 -pix_fmt yuv420p", false},
    {"hevc_bf2.mp4",
     "-c:v libx265 -preset veryfast -x265-params log-level=error:frame-threads=1:keyint=50:min-keyint=26:bframes=2 -pix_fmt yuv420p",
     false},
    {"mpeg4_bf2.avi", "-c:v mpeg4 -q:v 4 -bf 2 -g 50", false},
    {"scan.avi", "-c:v mjpeg -q:v 5 -pix_fmt yuvj420p", false},
    {"scan_audio.avi", "-c:v mjpeg -q:v 5 -pix_fmt yuvj420p -c:a pcm_s16le", true},
    // A key frame every 25 frames and three B-frames; open groups (leading pictures that refer to
    // the group before), as the encoder makes them by default.
    {"hevc_bf3_k25.mp4",
     "-c:v libx265 -preset veryfast -x265-params log-level=error:frame-threads=1:keyint=25:bframes=3 -pix_fmt yuv420p", false, 100},
    {"hevc10_open_k25.mkv",
     "-c:v libx265 -preset veryfast -x265-params log-level=error:frame-threads=1:keyint=25:bframes=3:open-gop=1 -pix_fmt yuv420p10le",
     false, 100},
    // Four slices per picture (x265 makes them with wavefront rows), one encoding thread: the same
    // bytes on every machine.
    {"hevc_slices4.mp4",
     "-c:v libx265 -x265-params log-level=error:frame-threads=1:keyint=24:min-keyint=24:bframes=4:b-pyramid=1:slices=4 "
     "-pix_fmt yuv420p -tag:v hvc1",
     false, 100},
};
const int kFrames = 150;

struct SliceDamage {
    const char* name;
    const char* source;
    codectest::PacketDamage damage;
    int packet;  // in file order, from 0
};

const SliceDamage kCopies[] = {
    {"i_zeroed_bf2.mp4", "slices_bf2.mp4", codectest::PacketDamage::SliceDataZeroed, 50},
    {"p_flipped_bf2.mp4", "slices_bf2.mp4", codectest::PacketDamage::SliceDataFlipped, 61},
    {"b_flipped_bf2.mp4", "slices_bf2.mp4", codectest::PacketDamage::SliceDataFlipped, 63},
    {"i_flipped_bf0.mp4", "slices_bf0.mp4", codectest::PacketDamage::SliceDataFlipped, 50},
    {"p_zeroed_bf0.mp4", "slices_bf0.mp4", codectest::PacketDamage::SliceDataZeroed, 61},
    {"i_zeroed_bf2.mov", "slices_bf2.mov", codectest::PacketDamage::SliceDataZeroed, 50},
    {"p_flipped_bf0.mov", "slices_bf0.mov", codectest::PacketDamage::SliceDataFlipped, 61},
    {"p_middle_flipped_bf3.mp4", "slices_bf3.mp4", codectest::PacketDamage::MiddleFlipped, 60},
    {"p_middle_flipped_bf2.mov", "slices_bf2.mov", codectest::PacketDamage::MiddleFlipped, 61},
    {"p_middle_flipped_bf2.ts", "slices_bf2.ts", codectest::PacketDamage::MiddleFlipped, 61},
    {"i_middle_flipped_bf2.ts", "slices_bf2.ts", codectest::PacketDamage::MiddleFlipped, 50},
    {"i_zeroed_interlaced.mp4", "interlaced_bf2.mp4", codectest::PacketDamage::SliceDataZeroed, 50},
    {"p_flipped_interlaced.mp4", "interlaced_bf2.mp4", codectest::PacketDamage::SliceDataFlipped, 61},
    {"i_middle_flipped_hevc.mp4", "hevc_bf2.mp4", codectest::PacketDamage::MiddleFlipped, 49},
    {"p_middle_flipped_hevc.mp4", "hevc_bf2.mp4", codectest::PacketDamage::MiddleFlipped, 61},
    {"p_middle_flipped_mpeg4.avi", "mpeg4_bf2.avi", codectest::PacketDamage::MiddleFlipped, 61},
    {"scan_zeroed.avi", "scan.avi", codectest::PacketDamage::ScanZeroed, 30},
    {"scan_zeroed_audio.avi", "scan_audio.avi", codectest::PacketDamage::ScanZeroed, 30},
    // The decoder ends the zeroed slices early and says nothing: the rest of the picture is what
    // its buffer held.
    {"p_slices_zeroed_hevc.mp4", "hevc_bf3_k25.mp4", codectest::PacketDamage::HevcSliceDataZeroed, 73},
    {"p_slices_zeroed_hevc10_open.mkv", "hevc10_open_k25.mkv", codectest::PacketDamage::HevcSliceDataZeroed, 73},
    {"b_slices_zeroed_hevc10_open.mkv", "hevc10_open_k25.mkv", codectest::PacketDamage::HevcSliceDataZeroed, 52},
    {"p_slices_flipped_hevc.mp4", "hevc_bf3_k25.mp4", codectest::PacketDamage::HevcSliceDataFlipped, 73},
    {"i_slices_flipped_hevc10_open.mkv", "hevc10_open_k25.mkv", codectest::PacketDamage::HevcSliceDataFlipped, 50},
    // One slice of a picture of four: the decoder runs on over the next slice's rows, which that
    // slice writes again (the key frame 24; a P-picture).
    {"i_third_slice_zeroed_hevc_slices4.mp4", "hevc_slices4.mp4", codectest::PacketDamage::HevcThirdSliceDataZeroed, 21},
    {"p_third_slice_zeroed_hevc_slices4.mp4", "hevc_slices4.mp4", codectest::PacketDamage::HevcThirdSliceDataZeroed, 65},
    {"b_slices_zeroed_hevc_slices4.mp4", "hevc_slices4.mp4", codectest::PacketDamage::HevcSliceDataZeroed, 44},
};

std::string SourcePath(const std::string& name)
{
    for (const DamageSource& s : kSources)
        if (name == s.name)
            return codectest::CachedClip(
                s.name,
                [](const std::string& path, const void* a) {
                    const DamageSource* s = static_cast<const DamageSource*>(a);
                    std::string inputs = "-f lavfi -i testsrc2=size=320x240:rate=25 ";
                    if (s->audio)
                        inputs += "-f lavfi -i sine=frequency=440:sample_rate=44100 -shortest ";
                    const int frames = s->frames > 0 ? s->frames : kFrames;
                    return codectest::Ffmpeg(inputs + "-frames:v " + std::to_string(frames) + " " + s->args + " '" + path +
                                             "'");
                },
                &s);
    return std::string();
}

std::string DamagedPath(const SliceDamage& copy)
{
    const std::string source = SourcePath(copy.source);
    if (source.empty())
        return std::string();
    struct Args {
        const SliceDamage* copy;
        std::string source;
    } args{&copy, source};
    return codectest::CachedClip(
        std::string("slice_damage_") + copy.name,
        [](const std::string& path, const void* a) {
            const Args* args = static_cast<const Args*>(a);
            return codectest::SpoiledPacketCopy(args->source, path, args->copy->packet, args->copy->damage);
        },
        &args);
}

// The frame's checksum from a fresh open, as the program asks (a long way or a table found wrong
// is decoded by the caller's rescan, then the frame is asked for again); 0 when it failed.
uint64_t FreshOpenChecksum(const std::string& path, int64_t frame, int64_t* count)
{
    DecoderContext* dc = nullptr;
    DecodeOptions options{};
    options.rescanByCaller = true;
    int ret = decodeOpen(&dc, path.c_str(), false, nullptr, 1, nullptr, &options);
    for (int round = 0; ret == DECODE_ERROR_RESCAN && dc && round < 4; ++round) {
        ret = decodeRescan(dc, nullptr);
        if (ret == 0)
            ret = decodeGetFrame(dc, 0) == 0 ? 0 : DECODE_ERROR_RESCAN;
    }
    if (ret < 0) {
        if (dc)
            decodeClose(&dc);
        return 0;
    }
    int64_t got = -1;
    for (int round = 0; round < 4; ++round) {
        if (frame >= decodeGetProps(dc)->frameCount)
            break;
        got = decodeGetFrame(dc, frame);
        if (got != DECODE_ERROR_RESCAN || decodeRescan(dc, nullptr) < 0)
            break;
    }
    const uint64_t sum = got == frame ? codectest::PictureChecksum(decodeGetProps(dc)) : 0;
    *count = decodeGetProps(dc)->frameCount;
    decodeClose(&dc);
    return sum;
}

// The checksums of every frame decoded in order from an open (by default the table is read from
// the packets where they allow it; `everyFrame`: the open decodes every frame).
std::vector<uint64_t> LinearDecode(const std::string& path, bool everyFrame = false)
{
    DecoderContext* dc = nullptr;
    DecodeOptions options{};
    options.decodeEveryFrame = everyFrame;
    if (decodeOpen(&dc, path.c_str(), false, nullptr, 1, nullptr, &options) < 0) {
        if (dc)
            decodeClose(&dc);
        return {};
    }
    std::vector<uint64_t> sums = codectest::LinearChecksums(dc);
    if (static_cast<int64_t>(sums.size()) != decodeGetProps(dc)->frameCount)
        sums.clear();
    decodeClose(&dc);
    return sums;
}

class SliceDataDamage : public ::testing::TestWithParam<SliceDamage> {};

TEST_P(SliceDataDamage, LinearDecodesAgreeAndFreshSeeksGiveTheirPictures)
{
    codectest::QuietFfmpeg();
    const std::string path = DamagedPath(GetParam());
    ASSERT_FALSE(path.empty()) << "the damaged copy could not be made";
    const std::vector<uint64_t> linear = LinearDecode(path);
    ASSERT_FALSE(linear.empty()) << "the damaged copy does not decode";
    EXPECT_EQ(codectest::ProbeDecodedFrames(path), static_cast<int64_t>(linear.size())) << "ffmpeg's count";
    for (int run = 1; run < 3; ++run)
        EXPECT_EQ(linear, LinearDecode(path)) << "linear decode " << run + 1 << " gave other pictures";
    EXPECT_EQ(linear, LinearDecode(path, true)) << "the open that decodes every frame gave other pictures";
    const int64_t at = GetParam().packet;
    const int64_t last = static_cast<int64_t>(linear.size()) - 1;
    for (int64_t frame : {at - 8, at - 2, at - 1, at, at + 1, at + 2, at + 5, at + 12, at + 30, at + 39, at + 40, last}) {
        if (frame < 0 || frame > last)
            continue;
        int64_t count = 0;
        EXPECT_EQ(linear[frame], FreshOpenChecksum(path, frame, &count)) << "frame " << frame << " from a fresh open";
        EXPECT_EQ(static_cast<int64_t>(linear.size()), count) << "the count after frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Copies, SliceDataDamage, ::testing::ValuesIn(kCopies),
                         [](const ::testing::TestParamInfo<SliceDamage>& info) { return codectest::TestName(info.param.name); });

// The reader counts the damage its decoder conceals, also where frame threads decode it (they set
// no error flag on such frames), and nothing on the intact clip it was made from.
TEST(DecoderDamage, WhatFrameThreadsConcealIsCountedAndAnIntactClipCountsNothing)
{
    codectest::QuietFfmpeg();
    const SliceDamage copy{"p_flipped_bf2.mp4", "slices_bf2.mp4", codectest::PacketDamage::SliceDataFlipped, 61};
    const std::string damaged = DamagedPath(copy);
    ASSERT_FALSE(damaged.empty()) << "the damaged copy could not be made";
    for (const std::string& path : {SourcePath(copy.source), damaged}) {
        SimpleDecoder* sd = nullptr;
        ASSERT_GE(sdOpen(&sd, path.c_str()), 0);
        sdSetDecodeThreads(sd, 4);
        ASSERT_GE(sdRewind(sd), 0);
        ASSERT_EQ(4, sdDecodeThreads(sd));
        AVFrame* frame = av_frame_alloc();
        int frames = 0;
        while (sdReadFrame(sd, SD_READ_VIDEO, frame) >= 0) {
            av_frame_unref(frame);
            ++frames;
        }
        av_frame_free(&frame);
        EXPECT_EQ(kFrames, frames);
        if (path == damaged)
            EXPECT_GT(sd->decodeErrors, 0) << "the concealed slice was not counted";
        else
            EXPECT_EQ(0, sd->decodeErrors) << "damage counted in the intact clip";
        sdClose(&sd);
    }
}

// A picture the decoder leaves partly unwritten is counted as damage when the first frame decoded
// after it is delivered: in the B-picture copy, frame 51, shown before the damaged picture 52 and
// made from it, whatever the number of frame threads (with frame threads the damaged picture is
// decoded while the frames before it are delivered, so this is what makes the damage known before
// frame 51 is shown).
TEST(DecoderDamage, AnUnwrittenPictureIsCountedByTheFirstFrameDeliveredAfterItWithAnyThreads)
{
    codectest::QuietFfmpeg();
    const SliceDamage copy{"b_slices_zeroed_hevc10_open.mkv", "hevc10_open_k25.mkv",
                           codectest::PacketDamage::HevcSliceDataZeroed, 52};
    const std::string path = DamagedPath(copy);
    ASSERT_FALSE(path.empty()) << "the damaged copy could not be made";
    for (int threads : {1, 2, 4}) {
        SimpleDecoder* sd = nullptr;
        ASSERT_GE(sdOpen(&sd, path.c_str()), 0);
        sdSetDecodeThreads(sd, threads);
        ASSERT_GE(sdRewind(sd), 0);
        AVFrame* frame = av_frame_alloc();
        int64_t counted = -1;
        for (int64_t n = 0; counted < 0 && sdReadFrame(sd, SD_READ_VIDEO, frame) >= 0; ++n) {
            av_frame_unref(frame);
            if (sd->decodeErrors > 0)
                counted = n;
        }
        av_frame_free(&frame);
        EXPECT_EQ(51, counted) << "the frame at which the unwritten picture was counted, with " << threads << " threads";
        sdClose(&sd);
    }
}

}  // namespace

namespace {

// Intact clips whose seeks land before their key frame (transport and program streams seek to
// any packet) or whose pictures after a key frame refer to pictures before it (open groups):
// what the decoder logs there is no damage. Frames reached by seeks are the linear decode's,
// nothing is counted as damage or printed, and the table stays as the open made it.
struct IntactSeekClip {
    const char* name;
    const char* encoder;
};

const IntactSeekClip kIntactSeekClips[] = {
    {"intact_h264.ts", "-c:v libx264 -preset veryfast -bf 2 -g 24 -pix_fmt yuv420p"},
    {"intact_h264_mbaff.mts", "-c:v libx264 -preset veryfast -flags +ildct+ilme -bf 2 -g 24 -pix_fmt yuv420p"},
    {"intact_hevc_open.ts", "-c:v libx265 -preset veryfast -x265-params log-level=error:frame-threads=1:keyint=24 -pix_fmt yuv420p"},
    {"intact_h264_open_gop.mp4",
     "-c:v libx264 -preset veryfast -bf 2 -g 24 -x264-params open-gop=1 -pix_fmt yuv420p"},
    {"intact_mpeg2.mpg", "-c:v mpeg2video -q:v 4 -bf 2 -g 24"},
};

class IntactSeeks : public ::testing::TestWithParam<IntactSeekClip> {};

TEST_P(IntactSeeks, CountNoDamageAndGiveTheLinearFrames)
{
    codectest::QuietFfmpeg();
    const std::string path = codectest::CachedTestClip(GetParam().name, "320x240", 120, GetParam().encoder);
    ASSERT_FALSE(path.empty()) << "the clip could not be made";
    DecoderContext* linear = nullptr;
    ASSERT_EQ(0, decodeOpen(&linear, path.c_str(), false, nullptr, 120));
    const std::vector<uint64_t> sums = codectest::LinearChecksums(linear);
    decodeClose(&linear);
    ASSERT_EQ(120u, sums.size());

    DecoderContext* dc = nullptr;
    ASSERT_EQ(0, decodeOpen(&dc, path.c_str(), false, nullptr, 120));
    const bool fromPackets = dc->tableFromPackets;
    const int64_t errorsAtOpen = dc->sd->decodeErrors;
    // The libraries kept to their errors, as in the program: the seeks print nothing.
    decodeKeepLibraryErrorsOnly();
    testing::internal::CaptureStderr();
    std::vector<int64_t> got;
    std::vector<uint64_t> pictures;
    for (int64_t n : {100, 30, 119, 60, 5, 90, 47, 23, 71, 110, 0, 95}) {
        got.push_back(decodeGetFrame(dc, n));
        pictures.push_back(codectest::PictureChecksum(decodeGetProps(dc)));
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    codectest::QuietFfmpeg();
    size_t k = 0;
    for (int64_t n : {100, 30, 119, 60, 5, 90, 47, 23, 71, 110, 0, 95}) {
        ASSERT_EQ(n, got[k]) << "frame " << n;
        EXPECT_EQ(sums[n], pictures[k++]) << "frame " << n;
    }
    EXPECT_EQ("", printed) << "the seeks in an intact clip printed the decoder's words";
    EXPECT_EQ(errorsAtOpen, dc->sd->decodeErrors) << "the seeks counted damage in an intact clip";
    EXPECT_EQ(fromPackets, dc->tableFromPackets) << "the table was made again";
    EXPECT_EQ(120, dc->props->frameCount);
    decodeClose(&dc);
}

INSTANTIATE_TEST_SUITE_P(Clips, IntactSeeks, ::testing::ValuesIn(kIntactSeekClips),
                         [](const ::testing::TestParamInfo<IntactSeekClip>& info) {
                             return codectest::TestName(info.param.name);
                         });

}  // namespace

namespace {

// Made content whose pixels hold, at their places, the values the frame buffers mark their blocks
// with before a decoder writes them (see frame_buffers.cpp): coded without loss, every picture reads
// as left undone. The file is then taken for damaged; the reason the open records says so.
bool MakeMarkedClip(const std::string& path, const void* encoder)
{
    const int width = 64, height = 64, frames = 10;
    const int rows[8] = {3, 3, 11, 11, 19, 19, 27, 27};
    const int columns[8] = {4, 20, 12, 28, 4, 20, 12, 28};
    const unsigned char values[8] = {0x5B, 0xA6, 0x3D, 0xC2, 0x71, 0x8E, 0x17, 0xE8};
    const std::string raw = path + ".yuv";
    FILE* f = fopen(raw.c_str(), "wb");
    if (!f)
        return false;
    std::vector<unsigned char> picture(width * height * 3 / 2, 128);
    for (int n = 0; n < frames; ++n) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture[y * width + x] = static_cast<unsigned char>((x * 3 + y * 5 + n) % 200 + 20);
        for (int by = 0; by < height; by += 32)
            for (int bx = 0; bx < width; bx += 32)
                for (int i = 0; i < 8; ++i)
                    picture[(by + rows[i]) * width + bx + columns[i]] = values[i];
        fwrite(picture.data(), 1, picture.size(), f);
    }
    fclose(f);
    const bool ok = codectest::Ffmpeg("-f rawvideo -pix_fmt yuv420p -s 64x64 -r 25 -i '" + raw + "' " +
                                      static_cast<const char*>(encoder) + " -pix_fmt yuv420p '" + path + "'");
    remove(raw.c_str());
    return ok;
}

TEST(DecoderDamage, AnIntactClipHoldingTheMarksRecordsDamageAsTheReason)
{
    codectest::QuietFfmpeg();
    const struct {
        const char* name;
        const char* encoder;
    } clips[] = {
        {"marked_h264.mp4", "-c:v libx264 -qp 0"},
        {"marked_hevc.mp4", "-c:v libx265 -x265-params lossless=1:frame-threads=1:log-level=error"},
    };
    for (const auto& c : clips) {
        SCOPED_TRACE(c.name);
        const std::string path = codectest::CachedClip(c.name, MakeMarkedClip, c.encoder);
        ASSERT_FALSE(path.empty()) << "ffmpeg could not make the clip";
        DecoderContext* dc = nullptr;
        DecodeOptions options{};
        options.rescanByCaller = true;
        int ret = decodeOpen(&dc, path.c_str(), false, nullptr, 1, nullptr, &options);
        ASSERT_NE(nullptr, dc);
        for (int round = 0; ret == DECODE_ERROR_RESCAN && round < 4; ++round) {
            ret = decodeRescan(dc, nullptr);
            if (ret == 0)
                ret = decodeGetFrame(dc, 0) == 0 ? 0 : DECODE_ERROR_RESCAN;
        }
        EXPECT_EQ(0, ret) << "the open failed";
        const VideoProps* props = decodeGetProps(dc);
        for (int64_t n = 0; ret >= 0 && n < props->frameCount; ++n) {
            int64_t got = decodeGetFrame(dc, n);
            if (got == DECODE_ERROR_RESCAN && decodeRescan(dc, nullptr) == 0)
                got = decodeGetFrame(dc, n);
            EXPECT_EQ(n, got);
        }
        ASSERT_NE(nullptr, dc->packetTableReason) << "the marks were not taken for damage";
        EXPECT_NE(nullptr, strstr(dc->packetTableReason, "damage")) << dc->packetTableReason;
        decodeClose(&dc);
    }
}

}  // namespace
