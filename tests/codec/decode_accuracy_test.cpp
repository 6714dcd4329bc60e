// Frame accuracy: a frame reached by random access is bit-identical to the same frame of a
// straight linear decode, for every container and codec the program reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "codec/decode.h"
#include "codec/seek_table.h"
#include "codec_test_util.h"
#include "test_support.h"

extern "C" {
#include <libavutil/error.h>
}

namespace {

struct ClipSpec {
    const char* name;
    const char* size;
    int frames;
    const char* encoder;
};

// Longer clips than the build's fixtures, so that jumps far back and across many key-frame
// intervals happen.
const ClipSpec kClips[] = {
    {"h264_bframes.mp4", "160x120", 150, "-c:v libx264 -preset ultrafast -g 12 -bf 3 -pix_fmt yuv420p"},
    {"h264_bpyramid.mkv", "160x120", 150, "-c:v libx264 -preset medium -g 15 -bf 3 -b_strategy 2 -pix_fmt yuv420p"},
    {"mpeg2_opengop.mpg", "176x144", 150, "-c:v mpeg2video -q:v 4 -g 12 -bf 2 -flags -cgop"},
    {"vp9.webm", "160x120", 150, "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 12 -b:v 200k"},
    {"mpeg4_bframes.avi", "160x120", 150, "-c:v mpeg4 -q:v 5 -g 12 -bf 2"},
    {"mjpeg.avi", "160x120", 60, "-c:v mjpeg -q:v 5 -pix_fmt yuvj420p"},
    {"h264.mts", "160x120", 150, "-c:v libx264 -preset ultrafast -g 12 -bf 2 -pix_fmt yuv420p"},
    {"theora.ogv", "160x120", 100, "-c:v libtheora -q:v 6 -g 12"},
    {"h264.flv", "160x120", 100, "-c:v libx264 -preset ultrafast -g 12 -bf 2 -pix_fmt yuv420p"},
    {"mpeg2.vob", "176x144", 100, "-c:v mpeg2video -q:v 4 -g 15 -bf 2 -f vob"},
    {"mpeg4.m4v", "160x120", 100, "-c:v mpeg4 -q:v 5 -g 12 -bf 2 -f ipod"},
    // No timestamps at all: frames are known by their position.
    {"h264_raw.h264", "160x120", 60, "-c:v libx264 -preset ultrafast -g 12 -bf 2 -pix_fmt yuv420p"},
    // Odd size and rate, and a stream that is not 4:2:0.
    {"h264_444.mkv", "99x67", 60, "-c:v libx264 -preset ultrafast -g 10 -bf 2 -pix_fmt yuv444p -r 30000/1001"},
};

std::string MediaPath(const std::string& name)
{
    if (name.rfind("fixture:", 0) == 0)
        return vptest::Fixture(name.substr(8));
    for (const ClipSpec& c : kClips)
        if (name == c.name)
            return codectest::CachedTestClip(c.name, c.size, c.frames, c.encoder);
    return std::string();
}

// Requests that mix every way of reaching a frame: steps back inside the cache, far jumps
// back, steps ahead inside the key-frame interval and past it, and random frames.
std::vector<int64_t> AccessPattern(int64_t count, SeekTable* table, unsigned seed)
{
    std::mt19937 rng(seed);
    auto pick = [&rng](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    std::vector<int64_t> out;
    int64_t last = 0;
    for (int step = 0; step < 160; ++step) {
        int64_t target = 0;
        switch (step % 6) {
        case 0:  // back 1..31
            target = last - pick(1, 31);
            break;
        case 1:  // far back
            target = last - pick(32, 120);
            break;
        case 2: {  // ahead, inside the interval
            SeekTableEntry* e = seekTableFind(table, last);
            int64_t end = e ? std::min<int64_t>(e->nextKeyframeID, count) - 1 : last;
            target = end > last + 1 ? pick(last + 2, end) : last + 1;
            break;
        }
        case 3: {  // ahead, past the interval
            SeekTableEntry* e = seekTableFind(table, last);
            int64_t next = e ? e->nextKeyframeID : last + 1;
            target = next + pick(0, 20);
            break;
        }
        case 4:  // the next frame
            target = last + 1;
            break;
        default:
            target = pick(0, count - 1);
            break;
        }
        target = std::clamp<int64_t>(target, 0, count - 1);
        out.push_back(target);
        last = target;
    }
    // And every frame once, in a shuffled order.
    std::vector<int64_t> all(count);
    for (int64_t i = 0; i < count; ++i)
        all[i] = i;
    std::shuffle(all.begin(), all.end(), rng);
    out.insert(out.end(), all.begin(), all.end());
    return out;
}

// Opens path twice: once decoded in order (the linear decode), once asked for frames in a mixed
// order; every frame asked for is the linear decode's frame of that number, and the count is the
// linear decode's (and ffprobe's). `seekable`: no jump may go back to the start of the media.
void ExpectRandomAccessEqualsLinearDecode(const std::string& path, bool seekable, const std::string& label)
{
    const int64_t probed = codectest::ProbeDecodedFrames(path);

    DecoderContext* linear = nullptr;
    ASSERT_EQ(0, decodeOpen(&linear, path.c_str(), false, nullptr, 10));
    const bool sequence = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
    std::vector<uint64_t> sums = codectest::LinearChecksums(linear);
    const int64_t count = decodeGetProps(linear)->frameCount;
    if (probed > 0 && !sequence) {
        EXPECT_EQ(probed, count) << "every frame the decoder gives is delivered";
    }
    ASSERT_EQ(count, static_cast<int64_t>(sums.size()));
    EXPECT_EQ(0, linear->seeks) << "a linear decode needs no seek";
    // Neighbouring frames differ (the test picture moves), so a wrong frame cannot pass.
    for (size_t i = 1; i < sums.size(); ++i)
        ASSERT_NE(sums[i - 1], sums[i]) << "frames " << i - 1 << " and " << i << " are equal";
    decodeClose(&linear);

    DecoderContext* dc = nullptr;
    ASSERT_EQ(0, decodeOpen(&dc, path.c_str(), false, nullptr, 10));
    ASSERT_EQ(count, decodeGetProps(dc)->frameCount);
    int mismatches = 0;
    for (int64_t n : AccessPattern(count, dc->table, 7)) {
        ASSERT_EQ(n, decodeGetFrame(dc, n)) << "frame " << n;
        ASSERT_EQ(n, decodeGetProps(dc)->currentFrame);
        if (codectest::PictureChecksum(decodeGetProps(dc)) != sums[n]) {
            ADD_FAILURE() << "frame " << n << " differs from the linear decode";
            if (++mismatches > 5)
                break;
        }
    }
    EXPECT_EQ(count, decodeGetProps(dc)->frameCount);
    // Where the container can seek, no jump goes back to the start of the media to find its frame.
    if (seekable) {
        EXPECT_EQ(0, dc->rewinds);
    }
    ::testing::Test::RecordProperty("seeks", static_cast<int>(dc->seeks));
    ::testing::Test::RecordProperty("missedSeeks", static_cast<int>(dc->missedSeeks));
    ::testing::Test::RecordProperty("rewinds", static_cast<int>(dc->rewinds));
    if (getenv("CODEC_TEST_VERBOSE"))
        printf("%s: %lld seeks, %lld landed past their key frame, %lld rewinds, %lld frames decoded; table from %s\n",
               label.c_str(), static_cast<long long>(dc->seeks), static_cast<long long>(dc->missedSeeks),
               static_cast<long long>(dc->rewinds), static_cast<long long>(dc->framesRead),
               dc->tableFromPackets ? "packets" : (dc->packetTableReason ? dc->packetTableReason : "decoding"));
    decodeClose(&dc);
}

class FrameAccuracy : public ::testing::TestWithParam<std::string> {};

TEST_P(FrameAccuracy, RandomAccessEqualsLinearDecode)
{
    codectest::QuietFfmpeg();
    const std::string path = MediaPath(GetParam());
    ASSERT_FALSE(path.empty()) << "the clip could not be made";
    VP_REQUIRE_FILE(path);
    ExpectRandomAccessEqualsLinearDecode(path, GetParam().find(".h264") == std::string::npos, GetParam());
}

// Files whose packets must give the table (the common case the quick open is for); every other
// file may use either pass.
bool TableFromPacketsExpected(const std::string& name)
{
    for (const char* n : {"h264_bframes.mp4", "mjpeg.avi", "h264.flv", "fixture:h264_aac.mp4", "fixture:mjpeg_pcm.avi",
                          "fixture:mjpeg_pcm.mov", "fixture:h264_noaudio.mp4", "fixture:face_zoom.mp4"})
        if (name == n)
            return true;
    return false;
}

// The table read from the packets is the table of the pass that decodes every frame: the same
// intervals, seek timestamps and frame count.
TEST_P(FrameAccuracy, PacketTableEqualsDecodedTable)
{
    codectest::QuietFfmpeg();
    const std::string path = MediaPath(GetParam());
    ASSERT_FALSE(path.empty()) << "the clip could not be made";
    VP_REQUIRE_FILE(path);
    const DecodeOptions decodeAll{true, false, false, false};
    DecoderContext* decoded = nullptr;
    ASSERT_EQ(0, decodeOpen(&decoded, path.c_str(), false, nullptr, 10, nullptr, &decodeAll));
    EXPECT_FALSE(decoded->tableFromPackets);
    DecoderContext* dc = nullptr;
    ASSERT_EQ(0, decodeOpen(&dc, path.c_str(), false, nullptr, 10));
    if (TableFromPacketsExpected(GetParam())) {
        EXPECT_TRUE(dc->tableFromPackets) << "read by decoding because of "
                                          << (dc->packetTableReason ? dc->packetTableReason : "?");
    }
    if (getenv("CODEC_TEST_VERBOSE"))
        printf("%s: table from %s\n", GetParam().c_str(),
               dc->tableFromPackets ? "packets" : (dc->packetTableReason ? dc->packetTableReason : "decoding"));
    EXPECT_EQ(decoded->props->frameCount, dc->props->frameCount);
    const SeekTable* a = decoded->table;
    const SeekTable* b = dc->table;
    ASSERT_EQ(a->size, b->size);
    EXPECT_EQ(a->firstTimestamp, b->firstTimestamp);
    for (int32_t i = 0; i < a->size; ++i) {
        EXPECT_EQ(a->entries[i].keyframeID, b->entries[i].keyframeID) << "entry " << i;
        EXPECT_EQ(a->entries[i].nextKeyframeID, b->entries[i].nextKeyframeID) << "entry " << i;
        EXPECT_EQ(a->entries[i].timestamp, b->entries[i].timestamp) << "entry " << i;
    }
    decodeClose(&decoded);
    decodeClose(&dc);
}

INSTANTIATE_TEST_SUITE_P(Media, FrameAccuracy,
                         ::testing::Values("h264_bframes.mp4", "h264_bpyramid.mkv", "mpeg2_opengop.mpg", "vp9.webm",
                                           "mpeg4_bframes.avi", "mjpeg.avi", "h264.mts", "theora.ogv",
                                           "h264_raw.h264", "h264_444.mkv", "h264.flv", "mpeg2.vob", "mpeg4.m4v",
                                           "fixture:h264_aac.mp4", "fixture:mpeg4_mp3.avi", "fixture:mjpeg_pcm.avi",
                                           "fixture:mjpeg_pcm.mov", "fixture:vp9_opus.webm", "fixture:mpeg2_mp2.mpg",
                                           "fixture:h264_ac3.mts", "fixture:theora_vorbis.ogv",
                                           "fixture:h264_noaudio.mp4", "fixture:h264_odd.mkv",
                                           "fixture:face_zoom.mp4", "fixture:seq/img_0000.png"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return codectest::TestName(info.param); });

// Damaged copies of small clips, made at test time, and concatenations whose second part holds
// back more frames for reordering than the first: frame numbers stay the linear decode's.
struct DamagedCopy {
    const char* name;
    const char* source;  // a clip of kClips, or a concatenation made from its two parts
    codectest::PacketDamage damage;
    int keyPacket;       // which packet: this key packet (from 0), or -1 for `packet`
    int packet;
    int afterKey = 0;    // with keyPacket: the packet that many after the key packet
};

const ClipSpec kDamageSources[] = {
    {"damage_mjpeg.mov", "160x120", 60, "-c:v mjpeg -q:v 5 -pix_fmt yuvj420p"},
    {"damage_h264.mp4", "160x120", 150, "-c:v libx264 -preset ultrafast -g 12 -bf 3 -pix_fmt yuv420p"},
    // 30 seconds, a key frame every second.
    {"late_h264.mp4", "160x120", 750,
     "-c:v libx264 -preset ultrafast -g 25 -keyint_min 25 -sc_threshold 0 -bf 3 -pix_fmt yuv420p"},
    {"late_mjpeg.avi", "160x120", 750, "-c:v mjpeg -q:v 5 -pix_fmt yuvj420p"},
    // A key frame every 6 seconds.
    {"long_gop_h264.mp4", "160x120", 450,
     "-c:v libx264 -preset ultrafast -g 150 -keyint_min 150 -sc_threshold 0 -bf 3 -pix_fmt yuv420p"},
};

const DamagedCopy kDamaged[] = {
    {"zeroed_mjpeg.avi", "mjpeg.avi", codectest::PacketDamage::Zeroed, -1, 30},
    {"zeroed_mjpeg.mov", "damage_mjpeg.mov", codectest::PacketDamage::Zeroed, -1, 30},
    {"slice_h264.mp4", "damage_h264.mp4", codectest::PacketDamage::SliceHeader, -1, 41},
    {"idr_h264.mp4", "damage_h264.mp4", codectest::PacketDamage::SliceHeader, 4, 0},
};

std::string SourcePath(const std::string& name)
{
    for (const ClipSpec& c : kDamageSources)
        if (name == c.name)
            return codectest::CachedTestClip(c.name, c.size, c.frames, c.encoder);
    return MediaPath(name);
}

std::string DamagedPath(const DamagedCopy& copy)
{
    const std::string source = SourcePath(copy.source);
    if (source.empty())
        return std::string();
    struct Args {
        const DamagedCopy* copy;
        std::string source;
    } args{&copy, source};
    return codectest::CachedClip(
        std::string("damaged_") + copy.name,
        [](const std::string& path, const void* a) {
            const Args* args = static_cast<const Args*>(a);
            int packet = args->copy->packet;
            if (args->copy->keyPacket >= 0) {
                const std::vector<bool> keys = codectest::PacketKeys(args->source);
                int seen = -1;
                packet = -1;
                for (size_t i = 0; i < keys.size() && packet < 0; ++i)
                    if (keys[i] && ++seen == args->copy->keyPacket)
                        packet = static_cast<int>(i) + args->copy->afterKey;
            }
            return codectest::SpoiledPacketCopy(args->source, path, packet, args->copy->damage);
        },
        &args);
}

// Two encodes of the moving test picture, frames 0-74 without B-frames and 75-149 with three,
// joined by ffmpeg's concat demuxer into one stream in the given container.
std::string ConcatenatedPath(const std::string& extension)
{
    const std::string first = codectest::CachedTestClip(
        "concat_part_bf0.ts", "160x120", 75, "-c:v libx264 -preset ultrafast -g 12 -bf 0 -pix_fmt yuv420p");
    const std::string second = codectest::CachedTestClip(
        "concat_part_bf3.ts", "160x120", 75,
        "-vf trim=start_frame=75,setpts=PTS-STARTPTS -c:v libx264 -preset ultrafast -g 12 -bf 3 -b_strategy 2 "
        "-pix_fmt yuv420p");
    if (first.empty() || second.empty())
        return std::string();
    const std::string parts[2] = {first, second};
    return codectest::CachedClip(
        "concat_bf0_bf3." + extension,
        [](const std::string& path, const void* a) {
            const std::string* parts = static_cast<const std::string*>(a);
            const std::string list = path + ".txt";
            FILE* f = fopen(list.c_str(), "w");
            if (!f)
                return false;
            fprintf(f, "file '%s'\nfile '%s'\n", parts[0].c_str(), parts[1].c_str());
            fclose(f);
            const bool made = codectest::Ffmpeg("-f concat -safe 0 -i '" + list + "' -c copy '" + path + "'");
            remove(list.c_str());
            return made;
        },
        parts);
}

class DamagedAccuracy : public ::testing::TestWithParam<DamagedCopy> {};

TEST_P(DamagedAccuracy, RandomAccessEqualsSteppingAndTheCountIsTheLinearDecodes)
{
    codectest::QuietFfmpeg();
    const std::string path = DamagedPath(GetParam());
    ASSERT_FALSE(path.empty()) << "the damaged copy could not be made";
    VP_REQUIRE_FILE(path);
    const int64_t intact = codectest::ProbeDecodedFrames(SourcePath(GetParam().source));
    const int64_t damaged = codectest::ProbeDecodedFrames(path);
    ASSERT_GT(intact, 0);
    ASSERT_LT(damaged, intact) << "the damaged packet decodes to no frame";
    // The damaged intervals are reached from the start (what the decoder makes of them can
    // depend on what it decoded before).
    ExpectRandomAccessEqualsLinearDecode(path, false, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Copies, DamagedAccuracy, ::testing::ValuesIn(kDamaged),
                         [](const ::testing::TestParamInfo<DamagedCopy>& info) { return codectest::TestName(info.param.name); });

class ReorderChange : public ::testing::TestWithParam<std::string> {};

TEST_P(ReorderChange, RandomAccessEqualsStepping)
{
    codectest::QuietFfmpeg();
    const std::string path = ConcatenatedPath(GetParam());
    ASSERT_FALSE(path.empty()) << "the concatenation could not be made";
    VP_REQUIRE_FILE(path);
    EXPECT_EQ(150, codectest::ProbeDecodedFrames(path));
    // A transport stream lands a key frame late even when asked for its first frame: the first
    // interval is reached from the start.
    ExpectRandomAccessEqualsLinearDecode(path, GetParam() != "ts", "concat_bf0_bf3." + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Containers, ReorderChange, ::testing::Values("ts", "mkv"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Files joined end to end with cat, as a user joins the parts of a recording: the second part's
// timestamps start again, so a timestamp names a place in each part. Transport and program streams
// and Matroska files without audio (the program reads those straight, with nothing copied first).
struct JoinedClip {
    const char* name;
    const char* size;
    int frames;  // of each part
    int interval;
    const char* encoder;
};

const JoinedClip kJoined[] = {
    {"joined_h264.ts", "160x120", 300, 25, "-c:v libx264 -preset ultrafast -g 25 -bf 2 -pix_fmt yuv420p"},
    {"joined_mpeg2.mpg", "176x144", 300, 12, "-c:v mpeg2video -q:v 4 -g 12 -bf 2"},
    {"joined_h264.mkv", "160x120", 200, 25, "-c:v libx264 -preset ultrafast -g 25 -bf 2 -pix_fmt yuv420p"},
    {"joined_hevc.mkv", "160x120", 150, 25,
     "-c:v libx265 -preset ultrafast -x265-params log-level=error:frame-threads=1:keyint=25:bframes=3 -pix_fmt yuv420p"},
};

std::string JoinedPath(const JoinedClip& clip)
{
    const std::string part = codectest::CachedTestClip(std::string("part_") + clip.name, clip.size, clip.frames,
                                                       clip.encoder);
    if (part.empty())
        return std::string();
    return codectest::CachedClip(
        clip.name,
        [](const std::string& path, const void* a) {
            const std::string* part = static_cast<const std::string*>(a);
            std::ifstream in(*part, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::ofstream out(path, std::ios::binary);
            out << bytes << bytes;
            return !bytes.empty() && static_cast<bool>(out.flush());
        },
        &part);
}

class JoinedFiles : public ::testing::TestWithParam<JoinedClip> {};

// Jumps back and forth across both parts, every one farther than the cache reaches: each gives
// the linear decode's frame and decodes from a key frame near the frame's own (at most the three
// intervals a missed seek tries), never from the start of the file or of the first part.
TEST_P(JoinedFiles, AJumpDecodesFromAKeyFrameNearItsFrame)
{
    codectest::QuietFfmpeg();
    const JoinedClip& clip = GetParam();
    const std::string path = JoinedPath(clip);
    ASSERT_FALSE(path.empty()) << "the joined file could not be made";
    VP_REQUIRE_FILE(path);
    const int64_t count = 2 * clip.frames;
    EXPECT_EQ(count, codectest::ProbeDecodedFrames(path));
    DecoderContext* linear = nullptr;
    ASSERT_EQ(0, decodeOpen(&linear, path.c_str(), false, nullptr, 10));
    const std::vector<uint64_t> sums = codectest::LinearChecksums(linear);
    decodeClose(&linear);
    ASSERT_EQ(static_cast<size_t>(count), sums.size());

    DecoderContext* dc = nullptr;
    ASSERT_EQ(0, decodeOpen(&dc, path.c_str(), false, nullptr, 10));
    ASSERT_EQ(count, decodeGetProps(dc)->frameCount);
    const int64_t most = 3 * clip.interval + 4;
    std::mt19937 rng(5);
    int64_t last = 0;
    // Back and forth within the second part too: a frame there after a later one of that part.
    std::vector<int64_t> jumps = {clip.frames + 10, count - 1, clip.frames / 2, clip.frames + clip.frames / 2,
                                  clip.frames - 1, clip.frames, clip.frames + clip.frames * 9 / 10,
                                  clip.frames + clip.frames * 2 / 10, clip.frames + clip.frames * 6 / 10,
                                  clip.frames + 1};
    while (jumps.size() < 40) {
        const int64_t n = std::uniform_int_distribution<int64_t>(0, count - 1)(rng);
        if (std::abs(n - jumps.back()) > 40)
            jumps.push_back(n);
    }
    int wrong = 0, far = 0;
    for (int64_t n : jumps) {
        const int64_t before = dc->framesRead;
        ASSERT_EQ(n, decodeGetFrame(dc, n)) << "frame " << n;
        const int64_t read = dc->framesRead - before;
        if (codectest::PictureChecksum(decodeGetProps(dc)) != sums[n] && ++wrong <= 3)
            ADD_FAILURE() << "frame " << n << " (after frame " << last << ") differs from the linear decode";
        if (read > most && ++far <= 3)
            ADD_FAILURE() << "frame " << n << " (after frame " << last << ") decoded " << read << " frames, more than "
                          << most;
        last = n;
    }
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(0, far);
    EXPECT_EQ(0, dc->rewinds);
    decodeClose(&dc);
}

INSTANTIATE_TEST_SUITE_P(Cat, JoinedFiles, ::testing::ValuesIn(kJoined),
                         [](const ::testing::TestParamInfo<JoinedClip>& info) {
                             return codectest::TestName(info.param.name);
                         });

// Checksums of the linear decode of path, by the pass that decodes every frame.
std::vector<uint64_t> DecodedChecksums(const std::string& path)
{
    const DecodeOptions decodeAll{true, false, false, false};
    DecoderContext* decoded = nullptr;
    if (decodeOpen(&decoded, path.c_str(), false, nullptr, 10, nullptr, &decodeAll) != 0)
        return {};
    std::vector<uint64_t> sums = codectest::LinearChecksums(decoded);
    decodeClose(&decoded);
    return sums;
}

// A spoiled Huffman table (a packet that decodes to no frame, every marker in place): the open
// sees it in the headers, so the count is the linear decode's from the open on, and frames past
// the damage are the linear decode's whether the first request steps from the start or seeks.
struct RequestOrder {
    const char* name;
    std::vector<int64_t> first;  // asked for first, from a fresh open
};

class DamageSeenAtTheOpen : public ::testing::TestWithParam<RequestOrder> {};

TEST_P(DamageSeenAtTheOpen, TheCountAndEveryFrameAreTheLinearDecodesInAnyOrder)
{
    codectest::QuietFfmpeg();
    const DamagedCopy copy{"huffman_mjpeg.avi", "mjpeg.avi", codectest::PacketDamage::HuffmanTable, -1, 30};
    const std::string path = DamagedPath(copy);
    ASSERT_FALSE(path.empty()) << "the damaged copy could not be made";
    VP_REQUIRE_FILE(path);
    const std::vector<uint64_t> sums = DecodedChecksums(path);
    ASSERT_EQ(59u, sums.size());
    EXPECT_EQ(codectest::ProbeDecodedFrames(path), 59);

    DecoderContext* dc = nullptr;
    ASSERT_EQ(0, decodeOpen(&dc, path.c_str(), false, nullptr, 60));
    EXPECT_FALSE(dc->tableFromPackets) << "the headers show the damage";
    EXPECT_EQ(59, dc->props->frameCount) << "the count at the open";
    for (int64_t n : GetParam().first) {
        ASSERT_EQ(n, decodeGetFrame(dc, n));
        EXPECT_EQ(sums[n], codectest::PictureChecksum(dc->props)) << "frame " << n;
    }
    EXPECT_EQ(sums, codectest::LinearChecksums(dc)) << "stepping gives the linear decode's frames";
    for (int64_t n : AccessPattern(59, dc->table, 11)) {
        ASSERT_EQ(n, decodeGetFrame(dc, n));
        ASSERT_EQ(sums[n], codectest::PictureChecksum(dc->props)) << "frame " << n;
    }
    EXPECT_EQ(59, dc->props->frameCount);
    decodeClose(&dc);
}

INSTANTIATE_TEST_SUITE_P(PacketTableFallback, DamageSeenAtTheOpen,
                         ::testing::Values(RequestOrder{"steps_from_the_start", {0, 1, 2}},
                                           RequestOrder{"seeks_first", {40, 50, 58, 29, 30, 31}}),
                         [](const ::testing::TestParamInfo<RequestOrder>& info) { return std::string(info.param.name); });

// A packet whose headers are sound but that the decoder cannot decode (sampling factors no
// decoder path handles): the open reads the table from the packets, and the first decode that
// meets the damage makes the table again by decoding, inside the request or, where the caller
// asks for it, through decodeRescan. From then on the frame numbers and the count are the linear
// decode's. (A seek past such damage before any decode has met it cannot know it.)
class PacketTableFallback : public ::testing::TestWithParam<bool> {};

TEST_P(PacketTableFallback, ADecodeThatDisagreesMakesTheTableAgainByDecoding)
{
    codectest::QuietFfmpeg();
    const bool byCaller = GetParam();
    const DamagedCopy copy{"sampling_mjpeg.avi", "mjpeg.avi", codectest::PacketDamage::Sampling, -1, 30};
    const std::string path = DamagedPath(copy);
    ASSERT_FALSE(path.empty()) << "the damaged copy could not be made";
    VP_REQUIRE_FILE(path);
    const std::vector<uint64_t> sums = DecodedChecksums(path);
    ASSERT_EQ(59u, sums.size());
    EXPECT_EQ(codectest::ProbeDecodedFrames(path), 59);

    DecodeOptions options{};
    options.rescanByCaller = byCaller;
    DecoderContext* dc = nullptr;
    ASSERT_EQ(0, decodeOpen(&dc, path.c_str(), false, nullptr, 10, nullptr, &options));
    ASSERT_TRUE(dc->tableFromPackets) << "the packets' headers hide the damage";
    EXPECT_EQ(60, dc->props->frameCount);
    if (byCaller) {
        for (int64_t n = 0; n < 30; ++n)
            ASSERT_EQ(n, decodeGetFrame(dc, n));
        EXPECT_EQ(DECODE_ERROR_RESCAN, decodeGetFrame(dc, 30)) << "the request that meets the damage";
        EXPECT_TRUE(decodeNeedsRescan(dc));
        EXPECT_EQ(DECODE_ERROR_RESCAN, decodeGetFrame(dc, 3)) << "every request, until the rescan";
        int updates = 0;
        DecodeProgress progress{&updates, nullptr, [](void* u, int) { ++*static_cast<int*>(u); }, nullptr, nullptr};
        ASSERT_EQ(0, decodeRescan(dc, &progress));
        EXPECT_GT(updates, 0) << "the rescan reports its progress";
        EXPECT_FALSE(decodeNeedsRescan(dc));
        EXPECT_EQ(59, dc->props->frameCount);
    }
    EXPECT_EQ(sums, codectest::LinearChecksums(dc)) << "stepping gives the linear decode's frames";
    EXPECT_FALSE(dc->tableFromPackets);
    EXPECT_EQ(59, dc->props->frameCount);
    // The number the caller was told at the open is no mistake: it reports the end of the media.
    EXPECT_EQ(AVERROR_EOF, decodeGetFrame(dc, 59));
    for (int64_t n : AccessPattern(59, dc->table, 11)) {
        ASSERT_EQ(n, decodeGetFrame(dc, n));
        ASSERT_EQ(sums[n], codectest::PictureChecksum(dc->props)) << "frame " << n;
    }
    decodeClose(&dc);
}

INSTANTIATE_TEST_SUITE_P(Rebuilt, PacketTableFallback, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ByTheCaller" : "InTheRequest");
                         });

// A rescan that is told to stop leaves a context that serves no frame.
TEST(PacketTableRescan, AStoppedRescanLeavesNoFrameToServe)
{
    codectest::QuietFfmpeg();
    const DamagedCopy copy{"sampling_mjpeg.avi", "mjpeg.avi", codectest::PacketDamage::Sampling, -1, 30};
    const std::string path = DamagedPath(copy);
    ASSERT_FALSE(path.empty()) << "the damaged copy could not be made";
    DecodeOptions options{};
    options.rescanByCaller = true;
    DecoderContext* dc = nullptr;
    ASSERT_EQ(0, decodeOpen(&dc, path.c_str(), false, nullptr, 10, nullptr, &options));
    DecodeProgress stop{nullptr, nullptr, nullptr, nullptr, [](void*) { return false; }};
    EXPECT_EQ(AVERROR_EXIT, decodeRescan(dc, &stop));
    EXPECT_EQ(AVERROR_EXIT, decodeGetFrame(dc, 0));
    decodeClose(&dc);
}

// The packet a copy damages (in file order).
int DamagedPacket(const DamagedCopy& copy)
{
    if (copy.keyPacket < 0)
        return copy.packet;
    const std::vector<bool> keys = codectest::PacketKeys(SourcePath(copy.source));
    int seen = -1;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] && ++seen == copy.keyPacket)
            return static_cast<int>(i) + copy.afterKey;
    return -1;
}

// Damage late in a long clip (27 seconds into 30): a seek past it decodes from a key frame near
// it, never from the start of the file, and every frame, however it is reached, is the linear
// decode's.
class LateDamage : public ::testing::TestWithParam<DamagedCopy> {};

TEST_P(LateDamage, ASeekPastItDecodesFromAKeyFrameNearItAndGivesTheLinearDecodesFrames)
{
    codectest::QuietFfmpeg();
    const std::string path = DamagedPath(GetParam());
    ASSERT_FALSE(path.empty()) << "the damaged copy could not be made";
    VP_REQUIRE_FILE(path);
    const std::vector<uint64_t> sums = DecodedChecksums(path);
    ASSERT_GT(sums.size(), 650u);
    const int64_t after = std::min<int64_t>(DamagedPacket(GetParam()) + 12, sums.size() - 1);
    ASSERT_GT(after, 650);

    DecoderContext* dc = nullptr;
    ASSERT_EQ(0, decodeOpen(&dc, path.c_str(), false, nullptr, 10));
    ASSERT_FALSE(dc->tableFromPackets) << "the open sees the damage";
    const int64_t readAtTheOpen = dc->framesRead;
    ASSERT_EQ(after, decodeGetFrame(dc, after));
    EXPECT_EQ(sums[after], codectest::PictureChecksum(dc->props)) << "frame " << after;
    EXPECT_EQ(0, dc->rewinds) << "the seek past the damage went back to the start of the file";
    // At most the intervals of the ways the open tries (three seconds of frames).
    EXPECT_LE(dc->framesRead - readAtTheOpen, 75) << "frames decoded for the seek past the damage";
    decodeClose(&dc);
    ExpectRandomAccessEqualsLinearDecode(path, true, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, LateDamage,
    ::testing::Values(DamagedCopy{"late_p_slice.mp4", "late_h264.mp4", codectest::PacketDamage::SliceHeaderOfFF, 27, 0, 1},
                      DamagedCopy{"late_idr.mp4", "late_h264.mp4", codectest::PacketDamage::SliceHeaderOfFF, 27, 0, 0},
                      DamagedCopy{"late_huffman.avi", "late_mjpeg.avi", codectest::PacketDamage::HuffmanTable, -1, 700}),
    [](const ::testing::TestParamInfo<DamagedCopy>& info) { return codectest::TestName(info.param.name); });

// A P-slice of 0xFF bytes right after the key frame of a 6-second interval: the seek for that key
// frame gives other frames than the linear decode (the decoder conceals the slice from what it
// decoded before), so the frames of the interval are reached from the key frame 150 frames
// earlier. That is more than a request decodes before its interval's key frame: where the caller
// asks for it (rescanByCaller) the request fails with DECODE_ERROR_RESCAN, other frames are served
// meanwhile, and decodeRescan decodes the way with its progress (a stopped way leaves every frame
// served); otherwise the request decodes the way itself.
TEST(WaysAroundDamage, AWayLongerThanARequestDecodesIsLeftToTheCallersRescan)
{
    codectest::QuietFfmpeg();
    const DamagedCopy copy{"long_gop_p_slice.mp4", "long_gop_h264.mp4", codectest::PacketDamage::SliceHeaderOfFF, 2, 0, 1};
    const std::string path = DamagedPath(copy);
    ASSERT_FALSE(path.empty()) << "the damaged copy could not be made";
    VP_REQUIRE_FILE(path);
    const std::vector<uint64_t> sums = DecodedChecksums(path);
    ASSERT_EQ(449u, sums.size());

    DecodeOptions options{};
    options.rescanByCaller = true;
    DecoderContext* dc = nullptr;
    ASSERT_EQ(0, decodeOpen(&dc, path.c_str(), false, nullptr, 10, nullptr, &options));
    ASSERT_EQ(449, dc->props->frameCount);
    EXPECT_EQ(DECODE_ERROR_RESCAN, decodeGetFrame(dc, 310)) << "the way from frame 150 is the caller's";
    EXPECT_TRUE(decodeNeedsRescan(dc));
    ASSERT_EQ(100, decodeGetFrame(dc, 100)) << "other frames are served meanwhile";
    EXPECT_EQ(sums[100], codectest::PictureChecksum(dc->props));

    struct Seen {
        std::string message;
        int updates = 0;
        bool stop = false;
    } seen;
    DecodeProgress progress{&seen, [](void* u, const char* m) { static_cast<Seen*>(u)->message = m; },
                            [](void* u, int) { ++static_cast<Seen*>(u)->updates; }, nullptr,
                            [](void* u) { return !static_cast<Seen*>(u)->stop; }};
    ASSERT_EQ(0, decodeRescan(dc, &progress));
    EXPECT_EQ(DECODE_WAY_MESSAGE, seen.message);
    EXPECT_GT(seen.updates, 1) << "the way reports its progress";
    EXPECT_FALSE(decodeNeedsRescan(dc));
    const int64_t read = dc->framesRead;
    ASSERT_EQ(310, decodeGetFrame(dc, 310));
    EXPECT_EQ(read, dc->framesRead) << "the frame the way decoded is served at once";
    EXPECT_EQ(sums[310], codectest::PictureChecksum(dc->props));
    EXPECT_EQ(0, dc->rewinds) << "the way starts at the key frame before, not at the start of the file";

    // A stopped way: the frame is not served, every other frame still is. (Frames after 310 in
    // its interval are reached from 310 now, as in any file; a frame there is reached by a seek
    // again after a jump elsewhere.)
    ASSERT_EQ(5, decodeGetFrame(dc, 5));
    EXPECT_EQ(DECODE_ERROR_RESCAN, decodeGetFrame(dc, 440));
    seen.stop = true;
    EXPECT_EQ(AVERROR_EXIT, decodeRescan(dc, &progress));
    ASSERT_EQ(20, decodeGetFrame(dc, 20));
    EXPECT_EQ(sums[20], codectest::PictureChecksum(dc->props));
    EXPECT_EQ(DECODE_ERROR_RESCAN, decodeGetFrame(dc, 440));
    seen.stop = false;
    ASSERT_EQ(0, decodeRescan(dc, &progress));
    ASSERT_EQ(440, decodeGetFrame(dc, 440));
    EXPECT_EQ(sums[440], codectest::PictureChecksum(dc->props));
    decodeClose(&dc);

    // The library's default: the request decodes the way.
    ASSERT_EQ(0, decodeOpen(&dc, path.c_str(), false, nullptr, 10));
    ASSERT_EQ(310, decodeGetFrame(dc, 310));
    EXPECT_EQ(sums[310], codectest::PictureChecksum(dc->props));
    decodeClose(&dc);
}

}  // namespace
