// The seek table read from packets: which packet runs give it (and the entries they give) and
// which are left to the decoding pass; the H.264 packet kinds. Pure tests, no media.
#include <gtest/gtest.h>

#include <vector>

#include "codec/frame_identity.h"
#include "codec/packet_table.h"
#include "codec/seek_table.h"
#include "codec_test_util.h"

namespace {

struct TableCase {
    const char* name;
    std::vector<PacketInfo> packets;  // {pts, dts, key} in decoding order
    int lag;
    bool usable;
    std::vector<SeekTableEntry> entries;  // nextKeyframeID -1 = the unfinished last entry
};

// I0 P3 B1 B2 | I6 P9 B7 B8 in decoding order (closed groups of 3 frames each way round).
std::vector<PacketInfo> ClosedGops()
{
    return {{0, -1, true}, {3, 0, false}, {1, 1, false}, {2, 2, false},
            {4, 3, true},  {7, 4, false}, {5, 5, false}, {6, 6, false}};
}

const TableCase kCases[] = {
    {"closed groups, no lag", ClosedGops(), 0, true, {{0, 4, -1}, {4, -1, 3}}},
    // Frame i carries the decoding timestamp of packet i + 2; the first entry's timestamp is 1
    // (below 2, kept).
    {"closed groups, lag 2", ClosedGops(), 2, true, {{0, 4, 1}, {4, -1, 5}}},
    // A key frame among the last `lag` frames is known by its own presentation timestamp.
    {"key frame drained at the end", {{0, 0, true}, {1, 1, false}, {2, 2, true}}, 2, true, {{0, 2, 0}, {2, -1, 2}}},
    {"first timestamp 5 seeks to 0", {{5, 5, true}, {6, 6, false}}, 0, true, {{0, -1, 0}}},
    // A B-frame decoded after I4 is shown before it.
    {"open group", {{0, 0, true}, {4, 1, true}, {3, 2, false}, {5, 3, false}}, 0, false, {}},
    {"first packet not a key frame", {{0, 0, false}, {1, 1, true}}, 0, false, {}},
    {"decoding timestamps that fall", {{0, 1, true}, {1, 0, false}}, 0, false, {}},
    {"one frame shown twice", {{0, 0, true}, {0, 1, false}}, 0, false, {}},
    {"no packets", {}, 0, false, {}},
};

class PacketTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(PacketTable, GivesTheTableOrLeavesIt)
{
    const TableCase& c = GetParam();
    SeekTable* table = nullptr;
    ASSERT_EQ(0, seekTableCreate(&table, 16));
    const PacketTableResult r = packetTableBuild(c.packets, c.lag, table);
    EXPECT_EQ(c.usable, r.usable) << (r.reason ? r.reason : "");
    if (c.usable) {
        EXPECT_EQ(static_cast<int64_t>(c.packets.size()), r.frames);
    } else {
        EXPECT_NE(nullptr, r.reason);
    }
    ASSERT_EQ(static_cast<int32_t>(c.entries.size()), table->size);
    for (int32_t i = 0; i < table->size; ++i) {
        EXPECT_EQ(c.entries[i].keyframeID, table->entries[i].keyframeID) << i;
        EXPECT_EQ(c.entries[i].nextKeyframeID, table->entries[i].nextKeyframeID) << i;
        EXPECT_EQ(c.entries[i].timestamp, table->entries[i].timestamp) << i;
    }
    seekTableDestroy(&table);
}

INSTANTIATE_TEST_SUITE_P(Runs, PacketTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TableCase>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(PacketTableLag, FromTheFirstFramesTimestamp)
{
    const std::vector<PacketInfo> p = ClosedGops();
    EXPECT_EQ(0, packetTableLag(p, -1));
    EXPECT_EQ(2, packetTableLag(p, 1));
    EXPECT_EQ(-1, packetTableLag(p, 99));
}

struct NalCase {
    const char* name;
    std::vector<uint8_t> data;  // 4-byte lengths
    bool parses;
    H264PacketKind kind;
};

const NalCase kNals[] = {
    {"IDR slice after SPS and PPS", {0, 0, 0, 2, 0x67, 0x42, 0, 0, 0, 2, 0x68, 0xCE, 0, 0, 0, 2, 0x65, 0x88}, true,
     {true, false, false}},
    {"non-IDR slice", {0, 0, 0, 2, 0x41, 0x9A}, true, {false, false, false}},
    // SEI: user data (type 5, 2 bytes), then a recovery point (type 6, 1 byte), trailing bits.
    {"recovery point after another message", {0, 0, 0, 8, 0x06, 0x05, 0x02, 0xAA, 0xBB, 0x06, 0x01, 0x80, 0, 0, 0, 2,
                                              0x41, 0x9A},
     true, {false, true, false}},
    // The same SEI with an emulation prevention byte inside the first payload (00 00 03 00).
    {"recovery point behind escaped bytes", {0, 0, 0, 10, 0x06, 0x05, 0x03, 0x00, 0x00, 0x03, 0x00, 0x06, 0x01, 0x80},
     true, {false, true, false}},
    {"user data only", {0, 0, 0, 5, 0x06, 0x05, 0x01, 0xAA, 0x80, 0, 0, 0, 2, 0x41, 0x9A}, true, {false, false, false}},
    {"multi-view extension", {0, 0, 0, 2, 0x14, 0x00, 0, 0, 0, 2, 0x65, 0x88}, true, {true, false, true}},
    {"length past the packet", {0, 0, 0, 9, 0x65, 0x88}, false, {false, false, false}},
    {"cut length field", {0, 0, 0, 2, 0x65, 0x88, 0, 0}, false, {true, false, false}},
};

class H264Kind : public ::testing::TestWithParam<NalCase> {};

TEST_P(H264Kind, ReadsTheNalUnits)
{
    const NalCase& c = GetParam();
    H264PacketKind kind;
    EXPECT_EQ(c.parses, packetTableH264Kind(c.data.data(), static_cast<int>(c.data.size()), 4, &kind));
    if (c.parses) {
        EXPECT_EQ(c.kind.idr, kind.idr);
        EXPECT_EQ(c.kind.recoveryPoint, kind.recoveryPoint);
        EXPECT_EQ(c.kind.extension, kind.extension);
    }
}

INSTANTIATE_TEST_SUITE_P(Packets, H264Kind, ::testing::ValuesIn(kNals),
                         [](const ::testing::TestParamInfo<NalCase>& info) { return codectest::TestName(info.param.name); });

struct SliceCase {
    const char* name;
    std::vector<uint8_t> data;  // 4-byte lengths
    bool valid;
};

// First macroblock, slice type and picture parameter set, as Exp-Golomb codes after the NAL
// header byte: 0x88 0x80 is (0, 7 = I, 0), 0x9A is (0, 5 = P, 0), 0x99 0x40 is (0, 5, 1),
// 0x0A 0x9A is (20, 5, 0).
const SliceCase kSlices[] = {
    {"IDR picture of I slices", {0, 0, 0, 3, 0x65, 0x88, 0x80}, true},
    {"P slice", {0, 0, 0, 2, 0x41, 0x9A}, true},
    {"IDR picture of a P slice", {0, 0, 0, 2, 0x65, 0x9A}, false},
    {"unknown parameter set", {0, 0, 0, 3, 0x41, 0x99, 0x40}, false},
    {"parameter set carried before the slice", {0, 0, 0, 2, 0x68, 0x50, 0, 0, 0, 3, 0x41, 0x99, 0x40}, true},
    {"header zeroed", {0, 0, 0, 7, 0x41, 0, 0, 0, 0, 0, 0}, false},
    {"first macroblock past the picture (20 of 20)", {0, 0, 0, 3, 0x41, 0x0A, 0x9A}, false},
    {"no slice at all", {0, 0, 0, 5, 0x06, 0x05, 0x01, 0xAA, 0x80}, false},
    {"second slice broken", {0, 0, 0, 2, 0x41, 0x9A, 0, 0, 0, 3, 0x41, 0, 0}, false},
};

class H264Slices : public ::testing::TestWithParam<SliceCase> {};

TEST_P(H264Slices, ChecksTheFirstFieldsOfEverySliceHeader)
{
    const SliceCase& c = GetParam();
    H264Headers headers;
    headers.pps[0] = true;
    headers.macroblocks = 20;
    EXPECT_EQ(c.valid, packetTableH264Slices(c.data.data(), static_cast<int>(c.data.size()), 4, &headers));
}

INSTANTIATE_TEST_SUITE_P(Packets, H264Slices, ::testing::ValuesIn(kSlices),
                         [](const ::testing::TestParamInfo<SliceCase>& info) { return codectest::TestName(info.param.name); });

TEST(H264Config, ReadsTheParameterSetsOfTheRecord)
{
    // One SPS, one PPS (number 0); then the same record cut inside the PPS.
    const std::vector<uint8_t> record = {1, 0x42, 0, 0x1E, 0xFF, 0xE1, 0, 2, 0x67, 0x42, 1, 0, 2, 0x68, 0xCE};
    H264Headers headers;
    ASSERT_TRUE(packetTableH264Config(record.data(), static_cast<int>(record.size()), 160, 120, &headers));
    EXPECT_TRUE(headers.pps[0]);
    EXPECT_FALSE(headers.pps[1]);
    EXPECT_EQ(10 * 8, headers.macroblocks);
    H264Headers cut;
    EXPECT_FALSE(packetTableH264Config(record.data(), static_cast<int>(record.size()) - 1, 160, 120, &cut));
}

struct JpegCase {
    const char* name;
    std::vector<uint8_t> data;
    bool valid;
};

const JpegCase kJpegs[] = {
    {"markers to the scan", {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 1, 2, 0xFF, 0xC0, 0, 5, 8, 0, 1, 0xFF, 0xDA, 0, 2}, true},
    {"fill bytes between markers", {0xFF, 0xD8, 0xFF, 0xFF, 0xC0, 0, 2, 0xFF, 0xDA, 0, 2}, true},
    {"progressive frame header", {0xFF, 0xD8, 0xFF, 0xC2, 0, 2, 0xFF, 0xDA, 0, 2}, true},
    {"zeroed", std::vector<uint8_t>(64, 0), false},
    {"no frame header before the scan", {0xFF, 0xD8, 0xFF, 0xC4, 0, 2, 0xFF, 0xDA, 0, 2}, false},
    {"segment past the packet", {0xFF, 0xD8, 0xFF, 0xC0, 0, 40, 8, 0}, false},
    {"no scan", {0xFF, 0xD8, 0xFF, 0xC0, 0, 2, 0xFF, 0xD9}, false},
    {"garbage after the start", {0xFF, 0xD8, 0x12, 0x34, 0xFF, 0xDA, 0, 2}, false},
};

class JpegHeaders : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegHeaders, FindTheFrameHeaderAndTheScan)
{
    const JpegCase& c = GetParam();
    EXPECT_EQ(c.valid, packetTableJpegHeaders(c.data.data(), static_cast<int>(c.data.size())));
}

INSTANTIATE_TEST_SUITE_P(Packets, JpegHeaders, ::testing::ValuesIn(kJpegs),
                         [](const ::testing::TestParamInfo<JpegCase>& info) { return codectest::TestName(info.param.name); });

TEST(FrameIdentity, KnowsFramesByTheirTimestamps)
{
    FrameIdentity identity;
    // Frames in presentation order; one without a timestamp between two others.
    ASSERT_TRUE(frameIdentitySet(&identity, {100, 102, 104, AV_NOPTS_VALUE, 108, 110, 112, 114, 116, 118, 120, 122, 124,
                                             126, 128, 130, 132}));
    EXPECT_TRUE(frameIdentityKnown(&identity));
    EXPECT_EQ(2, frameIdentityNumber(&identity, 104));
    EXPECT_EQ(-1, frameIdentityNumber(&identity, 105));
    EXPECT_EQ(-1, frameIdentityNumber(&identity, AV_NOPTS_VALUE));
    EXPECT_TRUE(frameIdentityMatches(&identity, 4, 108));
    EXPECT_FALSE(frameIdentityMatches(&identity, 4, 110));
    EXPECT_TRUE(frameIdentityMatches(&identity, 3, AV_NOPTS_VALUE));
    EXPECT_FALSE(frameIdentityMatches(&identity, 3, 110)) << "frame 3 is not frame 5";
    EXPECT_TRUE(frameIdentityMatches(&identity, 40, 999)) << "past the known frames nothing is known";
    // Two frames with one timestamp, or many without: unknown, every frame matches.
    EXPECT_FALSE(frameIdentitySet(&identity, {100, 102, 102, 104}));
    EXPECT_FALSE(frameIdentityKnown(&identity));
    EXPECT_TRUE(frameIdentityMatches(&identity, 1, 555));
    EXPECT_FALSE(frameIdentitySet(&identity, {100, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 104}));
}

}  // namespace
