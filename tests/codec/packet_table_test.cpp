// The seek table read from packets: which packet runs give it (and the entries they give) and
// which are left to the decoding pass; the H.264 packet kinds and slice headers, the JPEG
// headers (some on the packets of clips made at test time).
#include <gtest/gtest.h>

#include <vector>

#include <algorithm>
#include <ostream>

extern "C" {
#include <libavformat/avformat.h>
}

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
    bool openGroups = false;              // key frames may be shown after frames decoded after them
};

// I0 P2 B1 | CRA5 B3 B4 P6 in decoding order: the clean random access point is decoded before
// two leading pictures shown before it.
std::vector<PacketInfo> OpenGroup()
{
    return {{0, 0, true}, {2, 1, false}, {1, 2, false}, {5, 3, true}, {3, 4, false}, {4, 5, false}, {6, 6, false}};
}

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
    // With open groups the key frame opens the interval at its place in the presentation order
    // (frame 5), with the decoding timestamp of the packet going in when frame 5 comes out.
    {"open group read", OpenGroup(), 0, true, {{0, 5, 0}, {5, -1, 5}}, true},
    {"open group read, lag 1", OpenGroup(), 1, true, {{0, 5, 1}, {5, -1, 6}}, true},
    {"open group refused", OpenGroup(), 0, false, {}, false},
    // Matroska: the first `lag` packets have no decoding timestamp (no frame carries theirs).
    {"first packets without decoding timestamps", {{0, AV_NOPTS_VALUE, true}, {2, AV_NOPTS_VALUE, false},
                                                   {1, 0, false}, {3, 1, true}, {4, 2, false}},
     2, true, {{0, 3, 0}, {3, -1, 3}}},
    {"more packets without decoding timestamps than the lag", {{0, AV_NOPTS_VALUE, true}, {2, AV_NOPTS_VALUE, false},
                                                               {1, 0, false}},
     1, false, {}},
    // The first frame shown is a leading picture of the first key frame: as in the decoding pass,
    // that key frame opens no interval (its frames are reached from the start).
    {"first frame shown before the first key frame", {{2, 0, true}, {0, 1, false}, {1, 2, false}, {3, 3, false}}, 0,
     true, {{0, -1, 0}}, true},
};

class PacketTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(PacketTable, GivesTheTableOrLeavesIt)
{
    const TableCase& c = GetParam();
    SeekTable* table = nullptr;
    ASSERT_EQ(0, seekTableCreate(&table, 16));
    const PacketTableResult r = packetTableBuild(c.packets, c.lag, table, c.openGroups);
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

// Test parameters are printed by their names.
void PrintTo(const NalCase& c, std::ostream* os)
{
    *os << c.name;
}

void ExpectKind(const NalCase& c, int lengthSize)
{
    H264PacketKind kind;
    EXPECT_EQ(c.parses, packetTableH264Kind(c.data.data(), static_cast<int>(c.data.size()), lengthSize, &kind));
    if (c.parses) {
        EXPECT_EQ(c.kind.idr, kind.idr);
        EXPECT_EQ(c.kind.recoveryPoint, kind.recoveryPoint);
        EXPECT_EQ(c.kind.extension, kind.extension);
    }
}

class H264Kind : public ::testing::TestWithParam<NalCase> {};

TEST_P(H264Kind, ReadsTheNalUnits)
{
    ExpectKind(GetParam(), 4);
}

INSTANTIATE_TEST_SUITE_P(Packets, H264Kind, ::testing::ValuesIn(kNals),
                         [](const ::testing::TestParamInfo<NalCase>& info) { return codectest::TestName(info.param.name); });

// Packets in the byte stream form (NAL units after start codes, as transport streams carry them).
// The SEI "05 01 AA 06" ends after its user data message; a zero byte kept at its end would read
// as a recovery point message (type 6, size 0).
const NalCase kStartCodeNals[] = {
    {"three-byte start codes", {0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x68, 0xCE, 0, 0, 1, 0x65, 0x88}, true,
     {true, false, false}},
    {"zero byte before a four-byte start code left out",
     {0, 0, 1, 0x06, 0x05, 0x01, 0xAA, 0x06, 0, 0, 0, 1, 0x41, 0x9A}, true, {false, false, false}},
    {"zero bytes at the end left out", {0, 0, 0, 1, 0x06, 0x05, 0x01, 0xAA, 0x06, 0, 0, 0}, true,
     {false, false, false}},
    {"recovery point after a start code", {0, 0, 1, 0x06, 0x06, 0x01, 0x80, 0, 0, 1, 0x41, 0x9A}, true,
     {false, true, false}},
    // 00 00 02, 00 01 and 00 00 03 are no start codes; 00 00 01 after a run of zeros is one.
    {"zeros that start no NAL unit",
     {0, 0, 1, 0x41, 0x9A, 0, 0, 2, 0, 1, 0, 0, 3, 1, 0, 0, 0, 0, 0, 1, 0x65, 0x88}, true, {true, false, false}},
    {"start code at the very end", {0, 0, 1, 0x41, 0x9A, 0, 0, 1}, true, {false, false, false}},
    {"no start code first", {0x41, 0x9A, 0, 0, 1, 0x65, 0x88}, false, {false, false, false}},
    {"empty NAL unit between two start codes", {0, 0, 1, 0, 0, 1, 0x65, 0x88}, false, {false, false, false}},
};

class H264KindAfterStartCodes : public ::testing::TestWithParam<NalCase> {};

TEST_P(H264KindAfterStartCodes, SplitsAtEveryStartCode)
{
    ExpectKind(GetParam(), 0);
}

INSTANTIATE_TEST_SUITE_P(Packets, H264KindAfterStartCodes, ::testing::ValuesIn(kStartCodeNals),
                         [](const ::testing::TestParamInfo<NalCase>& info) { return codectest::TestName(info.param.name); });

// The packets of a clip's video stream in decoding order, with its configuration record.
struct ClipPackets {
    std::vector<std::vector<uint8_t>> data;
    std::vector<bool> key;
    std::vector<uint8_t> extradata;
    int width = 0, height = 0;
};

ClipPackets ReadPackets(const std::string& path)
{
    ClipPackets clip;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return clip;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video >= 0) {
            const AVCodecParameters* par = format->streams[video]->codecpar;
            clip.extradata.assign(par->extradata, par->extradata + par->extradata_size);
            clip.width = par->width;
            clip.height = par->height;
            AVPacket* packet = av_packet_alloc();
            while (packet && av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == video) {
                    clip.data.emplace_back(packet->data, packet->data + packet->size);
                    clip.key.push_back((packet->flags & AV_PKT_FLAG_KEY) != 0);
                }
                av_packet_unref(packet);
            }
            av_packet_free(&packet);
        }
    }
    avformat_close_input(&format);
    return clip;
}

// The offset of the first slice NAL unit's payload (after its header byte) in a packet with
// 4-byte lengths; 0 when there is none.
size_t FirstSlicePayload(const std::vector<uint8_t>& packet)
{
    for (size_t at = 0; at + 5 <= packet.size();) {
        const size_t length = (size_t(packet[at]) << 24) | (size_t(packet[at + 1]) << 16) |
                              (size_t(packet[at + 2]) << 8) | packet[at + 3];
        const int type = packet[at + 4] & 0x1F;
        if (type == 1 || type == 5)
            return at + 5;
        at += 4 + length;
    }
    return 0;
}

// Whether every packet of `packets` passes the slice check, in order; the number of the first
// that fails otherwise.
int FirstRefusedPacket(const ClipPackets& clip, const std::vector<std::vector<uint8_t>>& packets)
{
    H264Headers headers;
    if (!packetTableH264Config(clip.extradata.data(), static_cast<int>(clip.extradata.size()), clip.width,
                               clip.height, &headers))
        return -2;
    for (size_t i = 0; i < packets.size(); ++i)
        if (!packetTableH264Slices(packets[i].data(), static_cast<int>(packets[i].size()), 4, &headers))
            return static_cast<int>(i);
    return -1;
}

std::string SliceClip()
{
    return codectest::CachedTestClip("slices_h264.mp4", "160x120", 40,
                                     "-c:v libx264 -preset medium -g 12 -bf 3 -refs 3 -weightp 2 -pix_fmt yuv420p");
}

// How a packet of the clip is spoiled: which packet (the key packet `key`, else the first packet
// of type `type` after it: 'P' a reference, 'B' a non-reference picture), and what is done.
enum class Spoil { HeaderOfFF, HeaderZeroed, Repeated, SliceRemoved, Nothing };

struct SliceSpoil {
    const char* name;
    int key;
    char type;  // 'I' the key packet itself
    Spoil spoil;
    int bytes;
    bool passes;
};

const SliceSpoil kSliceSpoils[] = {
    {"intact clip", 0, 'I', Spoil::Nothing, 0, true},
    // Every field of a header of 0xFF bytes reads as a small valid number: the fields after
    // them (the reference list changes) and the frame number give it away.
    {"P slice header of 4 bytes FF", 1, 'P', Spoil::HeaderOfFF, 4, false},
    {"P slice header of 8 bytes FF", 1, 'P', Spoil::HeaderOfFF, 8, false},
    {"B slice header of 6 bytes FF", 1, 'B', Spoil::HeaderOfFF, 6, false},
    {"IDR slice header of 8 bytes FF", 2, 'I', Spoil::HeaderOfFF, 8, false},
    {"P slice header zeroed", 1, 'P', Spoil::HeaderZeroed, 6, false},
    // A reference picture given twice: the second's frame number does not follow.
    {"P picture repeated", 1, 'P', Spoil::Repeated, 0, false},
    {"no slice left in the packet", 1, 'P', Spoil::SliceRemoved, 0, false},
};

class H264Slices : public ::testing::TestWithParam<SliceSpoil> {};

TEST_P(H264Slices, ReadEverySliceHeaderInFullAndTheFrameNumbersInOrder)
{
    codectest::QuietFfmpeg();
    const std::string path = SliceClip();
    ASSERT_FALSE(path.empty()) << "the clip could not be made";
    const ClipPackets clip = ReadPackets(path);
    ASSERT_GT(clip.data.size(), 30u);
    const SliceSpoil& c = GetParam();
    // The packet to spoil.
    int index = -1, keys = -1;
    for (size_t i = 0; i < clip.data.size() && index < 0; ++i)
        if (clip.key[i] && ++keys == c.key)
            index = static_cast<int>(i);
    ASSERT_GE(index, 0);
    if (c.type != 'I') {
        for (size_t i = index + 1; i < clip.data.size(); ++i) {
            const size_t at = FirstSlicePayload(clip.data[i]);
            const bool reference = at > 0 && ((clip.data[i][at - 1] >> 5) & 3) != 0;
            if (at > 0 && reference == (c.type == 'P')) {
                index = static_cast<int>(i);
                break;
            }
        }
    }
    std::vector<std::vector<uint8_t>> packets = clip.data;
    std::vector<uint8_t>& packet = packets[index];
    const size_t at = FirstSlicePayload(packet);
    ASSERT_GT(at, 0u);
    switch (c.spoil) {
    case Spoil::HeaderOfFF:
    case Spoil::HeaderZeroed:
        std::fill(packet.begin() + at, packet.begin() + at + c.bytes, c.spoil == Spoil::HeaderOfFF ? 0xFF : 0x00);
        break;
    case Spoil::Repeated:
        packets.insert(packets.begin() + index, packets[index]);
        break;
    case Spoil::SliceRemoved:
        packet[at - 1] = static_cast<uint8_t>((packet[at - 1] & 0xE0) | 12);  // a filler NAL unit
        break;
    case Spoil::Nothing:
        break;
    }
    const int refused = FirstRefusedPacket(clip, packets);
    if (c.passes) {
        EXPECT_EQ(-1, refused) << "packet " << refused << " of the intact clip refused";
    } else {
        EXPECT_EQ(c.spoil == Spoil::Repeated ? index + 1 : index, refused);
    }
}

INSTANTIATE_TEST_SUITE_P(Packets, H264Slices, ::testing::ValuesIn(kSliceSpoils),
                         [](const ::testing::TestParamInfo<SliceSpoil>& info) { return codectest::TestName(info.param.name); });

TEST(H264Config, ReadsTheParameterSetsOfTheRecord)
{
    codectest::QuietFfmpeg();
    const std::string path = SliceClip();
    ASSERT_FALSE(path.empty()) << "the clip could not be made";
    const ClipPackets clip = ReadPackets(path);
    H264Headers headers;
    ASSERT_TRUE(packetTableH264Config(clip.extradata.data(), static_cast<int>(clip.extradata.size()), 160, 120, &headers));
    EXPECT_TRUE(headers.sps[0].known);
    EXPECT_TRUE(headers.pps[0].known);
    EXPECT_FALSE(headers.pps[1].known);
    EXPECT_EQ(10 * 8, headers.sps[0].macroblocks);
    EXPECT_TRUE(headers.pps[0].weightedPred) << "the clip was made with weighted prediction";
    H264Headers cut;
    EXPECT_FALSE(packetTableH264Config(clip.extradata.data(), static_cast<int>(clip.extradata.size()) - 6, 160, 120, &cut))
        << "cut inside the picture parameter set (the record ends with 4 bytes of the high profile)";
}

// Field pictures (two to a frame, in one packet or two) are refused, and said to be field pictures
// (not damage); frame pictures of an interlaced stream pass.
TEST(H264Picture, FieldPicturesAreRefusedAndNoted)
{
    H264Headers headers;
    headers.sps[0].known = true;
    headers.sps[0].frameMbsOnly = false;
    H264Slice frame;
    frame.idr = true;
    frame.reference = true;
    EXPECT_TRUE(h264CheckPicture({frame}, &headers));
    EXPECT_FALSE(headers.fieldPictures);
    // Two fields in one packet: each starts at macroblock 0.
    H264Slice field = frame;
    field.field = true;
    EXPECT_FALSE(h264CheckPicture({field, field}, &headers));
    EXPECT_TRUE(headers.fieldPictures);
}

struct JpegCase {
    const char* name;
    std::vector<uint8_t> data;
    bool valid;
};

// A frame header of one 8x8 component (1, sampling 1x1, table 0) and its scan.
#define SOF0 0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 8, 1, 1, 0x11, 0
#define SOS1 0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 63, 0

const JpegCase kJpegs[] = {
    {"markers to the scan", {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 1, 2, SOF0, SOS1}, true},
    {"fill bytes between markers", {0xFF, 0xD8, 0xFF, 0xFF, SOF0, SOS1}, true},
    {"progressive frame header", {0xFF, 0xD8, 0xFF, 0xC2, 0, 11, 8, 0, 8, 0, 8, 1, 1, 0x11, 0, SOS1}, true},
    {"zeroed", std::vector<uint8_t>(64, 0), false},
    {"no frame header before the scan", {0xFF, 0xD8, 0xFF, 0xC4, 0, 2, SOS1}, false},
    {"segment past the packet", {0xFF, 0xD8, 0xFF, 0xC0, 0, 40, 8, 0}, false},
    {"no scan", {0xFF, 0xD8, SOF0, 0xFF, 0xD9}, false},
    {"garbage after the start", {0xFF, 0xD8, 0x12, 0x34, SOS1}, false},
    // Huffman tables: 1 code of length 1 and 1 of length 2 fit; 3 codes of length 1 do not, nor do
    // code counts of 0xFF (more than 256 values).
    {"Huffman table that fits", {0xFF, 0xD8, 0xFF, 0xC4, 0, 21, 0x00, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6,
                                 SOF0, SOS1}, true},
    {"Huffman codes past the code space", {0xFF, 0xD8, 0xFF, 0xC4, 0, 22, 0x00, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           0, 0, 5, 6, 7, SOF0, SOS1}, false},
    {"Huffman code counts of FF", {0xFF, 0xD8, 0xFF, 0xC4, 0, 19, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, SOF0, SOS1}, false},
    {"Huffman table number 4", {0xFF, 0xD8, 0xFF, 0xC4, 0, 20, 0x04, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5,
                                SOF0, SOS1}, false},
    {"quantisation table number 5", {0xFF, 0xD8, 0xFF, 0xDB, 0, 3, 0x05, SOF0, SOS1}, false},
    {"sampling factor 0", {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 8, 1, 1, 0x01, 0, SOS1}, false},
    {"two frame headers", {0xFF, 0xD8, SOF0, SOF0, SOS1}, false},
    {"scan of a component the frame lacks", {0xFF, 0xD8, SOF0, 0xFF, 0xDA, 0, 8, 1, 2, 0x00, 0, 63, 0}, false},
};

class JpegHeaders : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegHeaders, FindSoundSegmentsUpToTheScan)
{
    const JpegCase& c = GetParam();
    EXPECT_EQ(c.valid, packetTableJpegHeaders(c.data.data(), static_cast<int>(c.data.size())));
}

INSTANTIATE_TEST_SUITE_P(Packets, JpegHeaders, ::testing::ValuesIn(kJpegs),
                         [](const ::testing::TestParamInfo<JpegCase>& info) { return codectest::TestName(info.param.name); });

// The Motion JPEG encoder's own packets pass.
TEST(JpegHeaders, EveryPacketOfAnEncodedClipPasses)
{
    codectest::QuietFfmpeg();
    const std::string path =
        codectest::CachedTestClip("headers_mjpeg.avi", "160x120", 10, "-c:v mjpeg -q:v 5 -pix_fmt yuvj422p");
    ASSERT_FALSE(path.empty()) << "the clip could not be made";
    const ClipPackets clip = ReadPackets(path);
    ASSERT_EQ(10u, clip.data.size());
    for (size_t i = 0; i < clip.data.size(); ++i)
        EXPECT_TRUE(packetTableJpegHeaders(clip.data[i].data(), static_cast<int>(clip.data[i].size()))) << i;
}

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

// Which key the frames are known by: the packets' positions when all are known, else the
// timestamps, else (timestamps that repeat, as in files joined end to end) the positions that are
// known, with each frame's timestamp beside them.
TEST(FrameIdentity, ChoosesThePositionsTheTimestampsOrTheKnownPositions)
{
    const int64_t none = AV_NOPTS_VALUE;
    struct Case {
        const char* name;
        std::vector<int64_t> positions;
        std::vector<int64_t> pts;
        bool known;
        bool byPosition;
    } cases[] = {
        {"every position", {10, 20, 30, 40}, {0, 1, 0, 1}, true, true},
        {"unique timestamps", {10, -1, 30, 40}, {0, 1, 2, 3}, true, false},
        {"repeating timestamps, some positions", {10, -1, 30, -1, 50, 60}, {0, 1, 2, 0, 1, 2}, true, true},
        {"repeating timestamps, no position", {-1, -1, -1, -1}, {0, 1, 0, 1}, false, false},
        {"a position twice", {10, -1, 10, 40}, {0, 1, 0, 1}, false, false},
    };
    for (const Case& c : cases) {
        FrameIdentity identity;
        EXPECT_EQ(c.known, frameIdentityChoose(&identity, c.positions, c.pts)) << c.name;
        EXPECT_EQ(c.known, frameIdentityKnown(&identity)) << c.name;
        EXPECT_EQ(c.byPosition, identity.byPosition) << c.name;
    }
    // Known by the positions that are known: a frame without one is checked by its timestamp.
    FrameIdentity identity;
    ASSERT_TRUE(frameIdentityChoose(&identity, {10, -1, 30, -1, 50, 60}, {0, 1, 2, 0, none, 2}));
    EXPECT_EQ(2, frameIdentityNumber(&identity, 30));
    EXPECT_EQ(-1, frameIdentityNumber(&identity, none));
    EXPECT_TRUE(frameIdentityMatches(&identity, 2, 30, 2));
    EXPECT_FALSE(frameIdentityMatches(&identity, 2, 50, 2)) << "frame 2 is not frame 4";
    EXPECT_TRUE(frameIdentityMatches(&identity, 1, none, 1));
    EXPECT_FALSE(frameIdentityMatches(&identity, 1, none, 0)) << "frame 1 has another timestamp";
    EXPECT_FALSE(frameIdentityMatches(&identity, 3, 60, 0)) << "a frame without a position is no other frame";
    EXPECT_TRUE(frameIdentityMatches(&identity, 3, none, 0));
}

}  // namespace
