// Phone and camcorder formats whose seek table is read from the packets: HEVC (8 and 10 bits, open
// and closed groups of pictures, in MP4, MOV and transport streams) and interlaced H.264
// (MBAFF frames in transport streams, as AVCHD's .mts and .m2ts, and in MP4). The table read from
// the packets is the one of the pass that decodes every frame, and every frame reached by a seek or
// a step is the linear decode's; where the packets cannot promise that, the decoding pass is taken
// and says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "codec/decode.h"
#include "codec/hevc_headers.h"
#include "codec/packet_table.h"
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
    {"h264_mbaff.mts", 80, MBAFF_ARGS},
    {"h264_mbaff.m2ts", 80, MBAFF_ARGS},
    {"h264_mbaff.mp4", 80, MBAFF_ARGS},
    // Progressive H.264 after start codes, in a transport stream.
    {"h264_progressive.m2ts", 80, "-c:v libx264 -preset ultrafast -g 24 -bf 2 -pix_fmt yuv420p"},
};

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

}  // namespace
