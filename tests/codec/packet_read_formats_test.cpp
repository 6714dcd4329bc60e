// Phone and camcorder formats whose seek table is read from the packets: HEVC (8 and 10 bits, open
// and closed groups of pictures, in MP4, MOV, Matroska and transport streams) and interlaced H.264
// (MBAFF frames in transport streams, as AVCHD's .mts and .m2ts, and in MP4). The table read from
// the packets is the one of the pass that decodes every frame, and every frame reached by a seek or
// a step is the linear decode's; where the packets cannot promise that, the decoding pass is taken
// and says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "codec/decode.h"
#include "codec/seek_table.h"
#include "codec_test_util.h"
#include "test_support.h"

namespace {

struct FormatClip {
    const char* name;  // the clip's file name (its extension picks the container)
    int frames;
    const char* encoder;
};

// HEVC with three B-frames and a random access point every 24 frames: clean random access points
// whose leading pictures refer to the group before (the encoder's default), or IDR pictures.
#define HEVC_ARGS(extra) "-c:v libx265 -preset ultrafast -x265-params log-level=none:keyint=24:min-keyint=24:bframes=3" extra
// Interlaced H.264: macroblock-adaptive frame/field coding, top field first.
#define MBAFF_ARGS "-c:v libx264 -preset ultrafast -flags +ildct+ilme -x264-params tff=1 -g 24 -bf 2 -pix_fmt yuv420p"

const FormatClip kClips[] = {
    {"hevc8_open.mp4", 80, HEVC_ARGS("") " -pix_fmt yuv420p"},
    {"hevc10_open.mov", 80, HEVC_ARGS("") " -pix_fmt yuv420p10le -tag:v hvc1"},
    {"hevc8_closed.mov", 80, HEVC_ARGS(":open-gop=0") " -pix_fmt yuv420p -tag:v hvc1"},
    {"hevc10_closed.mp4", 80, HEVC_ARGS(":open-gop=0") " -pix_fmt yuv420p10le"},
    {"hevc8_open.ts", 80, HEVC_ARGS("") " -pix_fmt yuv420p"},
    // Matroska: no decoding timestamps for the first packets, those the decoder holds back.
    {"hevc10_open.mkv", 80, HEVC_ARGS("") " -pix_fmt yuv420p10le"},
    // More pictures held back for reordering (a pyramid of four B-frames), none at all.
    {"hevc8_pyramid.mp4", 80, "-c:v libx265 -preset medium -x265-params "
                              "log-level=none:keyint=24:min-keyint=24:bframes=4:b-pyramid=1 -pix_fmt yuv420p"},
    {"hevc8_no_bframes.mp4", 80, HEVC_ARGS(":bframes=0") " -pix_fmt yuv420p"},
    {"h264_mbaff.mts", 80, MBAFF_ARGS},
    {"h264_mbaff.m2ts", 80, MBAFF_ARGS},
    {"h264_mbaff.mp4", 80, MBAFF_ARGS},
    // Progressive H.264 after start codes, in a transport stream.
    {"h264_progressive.m2ts", 80, "-c:v libx264 -preset ultrafast -g 24 -bf 2 -pix_fmt yuv420p"},
};

// Test parameters are printed by their names.
void PrintTo(const FormatClip& clip, std::ostream* os)
{
    *os << clip.name;
}

std::string ClipPath(const FormatClip& clip)
{
    return codectest::CachedTestClip(std::string("formats_") + clip.name, "320x240", clip.frames, clip.encoder);
}

// Opens path with the pass that decodes every frame and with the one that reads the packets.
struct TwoOpens {
    DecoderContext* decoded = nullptr;
    DecoderContext* read = nullptr;
    ~TwoOpens()
    {
        if (decoded)
            decodeClose(&decoded);
        if (read)
            decodeClose(&read);
    }
};

void ExpectEqualTables(const SeekTable* a, const SeekTable* b)
{
    ASSERT_EQ(a->size, b->size);
    EXPECT_EQ(a->firstTimestamp, b->firstTimestamp);
    EXPECT_EQ(a->bytePositions, b->bytePositions);
    for (int32_t i = 0; i < a->size; ++i) {
        EXPECT_EQ(a->entries[i].keyframeID, b->entries[i].keyframeID) << "entry " << i;
        EXPECT_EQ(a->entries[i].nextKeyframeID, b->entries[i].nextKeyframeID) << "entry " << i;
        EXPECT_EQ(a->entries[i].timestamp, b->entries[i].timestamp) << "entry " << i;
    }
}

class FormatTable : public ::testing::TestWithParam<FormatClip> {};

// The table read from the packets is the decoding pass's (intervals, seek timestamps, frame count),
// and a frame reached in any order (every key frame, the middle, the last frame, then every frame
// in a shuffled order) is the linear decode's.
TEST_P(FormatTable, ReadFromThePacketsAsTheDecodingPassBuildsItAndEverySeekGivesTheLinearFrame)
{
    codectest::QuietFfmpeg();
    const std::string path = ClipPath(GetParam());
    ASSERT_FALSE(path.empty()) << "the clip could not be made";
    VP_REQUIRE_FILE(path);
    const DecodeOptions decodeAll{true, false, false, false};
    TwoOpens opens;
    ASSERT_EQ(0, decodeOpen(&opens.decoded, path.c_str(), false, nullptr, 10, nullptr, &decodeAll));
    ASSERT_EQ(0, decodeOpen(&opens.read, path.c_str(), false, nullptr, 10));
    DecoderContext* dc = opens.read;
    EXPECT_TRUE(dc->tableFromPackets) << "read by decoding because of "
                                      << (dc->packetTableReason ? dc->packetTableReason : "?");
    const int64_t count = opens.decoded->props->frameCount;
    EXPECT_EQ(GetParam().frames, count);
    EXPECT_EQ(count, dc->props->frameCount);
    ExpectEqualTables(opens.decoded->table, dc->table);
    EXPECT_GT(dc->table->size, 2) << "a key frame every 24 frames";

    const std::vector<uint64_t> sums = codectest::LinearChecksums(opens.decoded);
    ASSERT_EQ(static_cast<size_t>(count), sums.size());
    for (size_t i = 1; i < sums.size(); ++i)
        ASSERT_NE(sums[i - 1], sums[i]) << "frames " << i - 1 << " and " << i << " are equal";
    std::vector<int64_t> order;
    for (int32_t i = dc->table->size - 1; i >= 0; --i) {
        order.push_back(dc->table->entries[i].keyframeID);
        if (dc->table->entries[i].keyframeID > 0)
            order.push_back(dc->table->entries[i].keyframeID - 1);  // a frame shown before its key frame
    }
    order.push_back(count / 2);
    order.push_back(count - 1);
    std::vector<int64_t> all(count);
    for (int64_t i = 0; i < count; ++i)
        all[i] = i;
    std::shuffle(all.begin(), all.end(), std::mt19937(3));
    order.insert(order.end(), all.begin(), all.end());
    int wrong = 0;
    for (int64_t n : order) {
        ASSERT_EQ(n, decodeGetFrame(dc, n)) << "frame " << n;
        if (codectest::PictureChecksum(decodeGetProps(dc)) != sums[n] && ++wrong <= 5)
            ADD_FAILURE() << "frame " << n << " differs from the linear decode";
    }
    // A transport stream may land a key frame late even when asked for its first frame (the first
    // interval is then reached from the start); the other containers never go back to the start.
    const std::string name = GetParam().name;
    if (name.find(".ts") == std::string::npos && name.find(".mts") == std::string::npos &&
        name.find(".m2ts") == std::string::npos) {
        EXPECT_EQ(0, dc->rewinds) << "no frame is reached by decoding from the start";
    }
    EXPECT_EQ(count, dc->props->frameCount);
    EXPECT_TRUE(dc->tableFromPackets) << "no decode contradicted the table";
}

INSTANTIATE_TEST_SUITE_P(Clips, FormatTable, ::testing::ValuesIn(kClips),
                         [](const ::testing::TestParamInfo<FormatClip>& info) { return codectest::TestName(info.param.name); });

const FormatClip& Clip(const std::string& name)
{
    for (const FormatClip& c : kClips)
        if (name == c.name)
            return c;
    return kClips[0];
}

// Where the video packets of a clip lie in its file (MP4: the packet's bytes as they are stored),
// in decoding order, with their key flags.
struct PacketPlace {
    int64_t pos;
    int size;
    bool key;
};

std::vector<PacketPlace> VideoPackets(const std::string& path)
{
    std::vector<PacketPlace> places;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return places;
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVPacket* packet = av_packet_alloc();
    while (video >= 0 && packet && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == video)
            places.push_back({packet->pos, packet->size, (packet->flags & AV_PKT_FLAG_KEY) != 0});
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return places;
}

// How a damaged copy of an HEVC MP4 is made: the slice segment header (after the NAL unit's two
// header bytes) of the first slice of a packet overwritten by `bytes` bytes of `fill`; the packet
// `after` packets after key packet `key` (from 0).
struct HevcDamage {
    const char* name;
    int key;
    int after;
    uint8_t fill;
    int bytes;
    const char* reason;  // the reason the decoding pass is taken
};

void PrintTo(const HevcDamage& damage, std::ostream* os)
{
    *os << damage.name;
}

const HevcDamage kHevcDamage[] = {
    {"trailing picture's header zeroed", 1, 6, 0x00, 6, "an HEVC packet whose headers do not make a picture"},
    {"random access point's header of FF", 1, 0, 0xFF, 4, "an HEVC packet whose headers do not make a picture"},
    // Every field reads as a small number: the fields after them (the references) give it away.
    {"trailing picture's header of FF", 1, 6, 0xFF, 3, "an HEVC packet whose headers do not make a picture"},
};

bool SpoilHevcSliceHeader(const std::string& src, const std::string& dst, const HevcDamage& damage)
{
    const std::vector<PacketPlace> places = VideoPackets(src);
    int packet = -1;
    for (int i = 0, keys = 0; i < static_cast<int>(places.size()) && packet < 0; ++i)
        if (places[i].key && keys++ == damage.key)
            packet = i + damage.after;
    FILE* in = fopen(src.c_str(), "rb");
    if (!in || packet < 0 || packet >= static_cast<int>(places.size()))
        return in ? (fclose(in), false) : false;
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, in)) > 0;)
        data.insert(data.end(), chunk, chunk + n);
    fclose(in);
    const PacketPlace& p = places[packet];
    if (p.pos < 0 || p.pos + p.size > static_cast<int64_t>(data.size()))
        return false;
    // The first slice NAL unit (type below 32) among the packet's 4-byte-length NAL units.
    for (int64_t at = p.pos; at + 6 < p.pos + p.size;) {
        const uint32_t length = (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) |
                                (uint32_t(data[at + 2]) << 8) | data[at + 3];
        if (((data[at + 4] >> 1) & 0x3F) < 32) {
            std::fill(data.begin() + at + 6, data.begin() + at + 6 + damage.bytes, damage.fill);
            FILE* out = fopen(dst.c_str(), "wb");
            const bool written = out && fwrite(data.data(), 1, data.size(), out) == data.size();
            return out && fclose(out) == 0 && written;
        }
        at += 4 + length;
    }
    return false;
}

class HevcDamaged : public ::testing::TestWithParam<HevcDamage> {};

// A damaged header is seen in the packets: the table and the count come from the decoding pass,
// which says why, and every frame is the linear decode's.
TEST_P(HevcDamaged, LeavesTheTableToTheDecodingPassAndSaysWhy)
{
    codectest::QuietFfmpeg();
    const std::string source = ClipPath(Clip("hevc8_open.mp4"));
    ASSERT_FALSE(source.empty()) << "the clip could not be made";
    const std::string path = codectest::CachedClip(
        "formats_damaged_" + codectest::TestName(GetParam().name) + ".mp4",
        [](const std::string& dst, const void* arg) {
            const HevcDamage* damage = static_cast<const HevcDamage*>(arg);
            return SpoilHevcSliceHeader(ClipPath(Clip("hevc8_open.mp4")), dst, *damage);
        },
        &GetParam());
    ASSERT_FALSE(path.empty()) << "the damaged copy could not be made";
    DecoderContext* dc = nullptr;
    ASSERT_EQ(0, decodeOpen(&dc, path.c_str(), false, nullptr, 10));
    EXPECT_FALSE(dc->tableFromPackets);
    ASSERT_NE(nullptr, dc->packetTableReason);
    EXPECT_STREQ(GetParam().reason, dc->packetTableReason);
    const int64_t count = dc->props->frameCount;
    decodeClose(&dc);
    const DecodeOptions decodeAll{true, false, false, false};
    ASSERT_EQ(0, decodeOpen(&dc, path.c_str(), false, nullptr, 10, nullptr, &decodeAll));
    EXPECT_EQ(dc->props->frameCount, count);
    decodeClose(&dc);
}

INSTANTIATE_TEST_SUITE_P(Copies, HevcDamaged, ::testing::ValuesIn(kHevcDamage),
                         [](const ::testing::TestParamInfo<HevcDamage>& info) { return codectest::TestName(info.param.name); });

// A stream cut at a clean random access point keeps the leading pictures that refer to the pictures
// cut away: the decoder drops them, so the packets do not tell the frames; the decoding pass
// counts them, and a seek anywhere gives the linear decode's frame.
TEST(HevcCut, LeadingPicturesTheDecoderDropsLeaveTheTableToTheDecodingPass)
{
    codectest::QuietFfmpeg();
    const std::string source = ClipPath(Clip("hevc8_open.ts"));
    ASSERT_FALSE(source.empty()) << "the clip could not be made";
    const std::string path = codectest::CachedClip(
        "formats_cut_at_cra.ts",
        [](const std::string& dst, const void* arg) {
            const std::string* src = static_cast<const std::string*>(arg);
            return codectest::Ffmpeg("-ss 1.0 -i '" + *src + "' -c copy -copypriorss 1 '" + dst + "'");
        },
        &source);
    ASSERT_FALSE(path.empty()) << "the cut could not be made";
    const size_t packets = VideoPackets(path).size();
    DecoderContext* dc = nullptr;
    ASSERT_EQ(0, decodeOpen(&dc, path.c_str(), false, nullptr, 10));
    EXPECT_FALSE(dc->tableFromPackets);
    EXPECT_STREQ("a picture the decoder does not show (a leading picture of the first random access point, or one "
                 "not to be output)",
                 dc->packetTableReason);
    const int64_t count = dc->props->frameCount;
    EXPECT_LT(count, static_cast<int64_t>(packets)) << "the leading pictures are dropped";
    EXPECT_EQ(codectest::ProbeDecodedFrames(path), count);
    DecoderContext* linear = nullptr;
    ASSERT_EQ(0, decodeOpen(&linear, path.c_str(), false, nullptr, 10));
    const std::vector<uint64_t> sums = codectest::LinearChecksums(linear);
    decodeClose(&linear);
    ASSERT_EQ(static_cast<size_t>(count), sums.size());
    for (int64_t n : {count - 1, int64_t(0), count / 2, int64_t(1), count - 2}) {
        ASSERT_EQ(n, decodeGetFrame(dc, n));
        EXPECT_EQ(sums[n], codectest::PictureChecksum(decodeGetProps(dc))) << "frame " << n;
    }
    decodeClose(&dc);
}

struct FlipCase {
    const char* clip;
    unsigned seed;
};

void PrintTo(const FlipCase& c, std::ostream* os)
{
    *os << c.clip << " " << c.seed;
}

class FormatFlipped : public ::testing::TestWithParam<FlipCase> {};

// Copies with bytes replaced open and deliver frames or fail with an error code: none crashes,
// hangs or stops at an assertion.
TEST_P(FormatFlipped, OpensAndDeliversOrFailsCleanly)
{
    codectest::QuietFfmpeg();
    const std::string source = ClipPath(Clip(GetParam().clip));
    ASSERT_FALSE(source.empty()) << "the clip could not be made";
    vptest::TempDir dir;
    const std::string path = dir.file(std::string("flipped_") + GetParam().clip);
    ASSERT_TRUE(codectest::FlippedCopy(source, path, GetParam().seed, 40, 64));
    const codectest::BrokenResult r = codectest::ExerciseDecoder(path, GetParam().seed);
    if (r.openResult == 0)
        EXPECT_GT(r.delivered, 0);
    else
        EXPECT_LT(r.openResult, 0);
}

INSTANTIATE_TEST_SUITE_P(Copies, FormatFlipped,
                         ::testing::Values(FlipCase{"hevc8_open.mp4", 1}, FlipCase{"hevc8_open.mp4", 2},
                                           FlipCase{"hevc10_open.mkv", 3}, FlipCase{"hevc8_open.ts", 4},
                                           FlipCase{"h264_mbaff.mts", 5}),
                         [](const ::testing::TestParamInfo<FlipCase>& info) {
                             return codectest::TestName(std::string(info.param.clip) + "_" +
                                                        std::to_string(info.param.seed));
                         });

}  // namespace
