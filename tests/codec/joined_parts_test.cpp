// Matroska files joined end to end: which files are taken as parts joined with cat, where the parts
// lie and how their timestamps are made to follow each other; a joined file whose last part was cut
// short decodes to the frames ffmpeg decodes; parts made with other encoder settings are each decoded
// with their own parameter sets; the frames' times run on across the join.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codec/decode.h"
#include "codec/joined_parts.h"
#include "codec_test_util.h"
#include "test_support.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file made of the given pieces: whole files, or the first part of one.
struct Piece {
    std::string path;
    double fraction;  // of its bytes
};

std::string Joined(const std::string& name, const std::vector<Piece>& pieces)
{
    return codectest::CachedClip(
        name,
        [](const std::string& path, const void* a) {
            std::string bytes;
            for (const Piece& p : *static_cast<const std::vector<Piece>*>(a)) {
                const std::string all = ReadAll(p.path);
                bytes += all.substr(0, static_cast<size_t>(all.size() * p.fraction));
            }
            std::ofstream out(path, std::ios::binary);
            out << bytes;
            return !bytes.empty() && static_cast<bool>(out.flush());
        },
        &pieces);
}

// A part of 50 frames of H.264 (two intervals, B-frames) in Matroska.
std::string H264Part()
{
    return codectest::CachedTestClip("part_h264_25.mkv", "160x120", 50,
                                     "-c:v libx264 -preset ultrafast -g 25 -bf 2 -pix_fmt yuv420p");
}

struct JoinCase {
    const char* name;
    std::vector<Piece> pieces;
    size_t parts;  // 0: not taken as joined parts
};

TEST(JoinedParts, OnlyWholeMatroskaFilesEndToEndAreParts)
{
    codectest::QuietFfmpeg();
    const std::string h264 = H264Part();
    const std::string vp9 = codectest::CachedTestClip("part_vp9.webm", "160x120", 30, "-c:v libvpx-vp9 -deadline realtime");
    const std::string mp4 = codectest::CachedTestClip("part_h264.mp4", "160x120", 30,
                                                      "-c:v libx264 -preset ultrafast -pix_fmt yuv420p");
    ASSERT_FALSE(h264.empty() || vp9.empty() || mp4.empty()) << "the clips could not be made";
    const JoinCase cases[] = {
        {"one.mkv", {{h264, 1.0}}, 0},
        {"two.mkv", {{h264, 1.0}, {h264, 1.0}}, 2},
        {"three.webm", {{vp9, 1.0}, {vp9, 1.0}, {vp9, 1.0}}, 3},
        {"junk_after.mkv", {{h264, 1.0}, {mp4, 1.0}}, 0},
        {"cut_second.mkv", {{h264, 1.0}, {h264, 0.6}}, 2},
    };
    for (const JoinCase& c : cases) {
        const std::string path = Joined(std::string("joined_case_") + c.name, c.pieces);
        ASSERT_FALSE(path.empty()) << c.name;
        JoinedParts* parts = joinedPartsFind(path.c_str(), 0);
        EXPECT_EQ(c.parts, parts ? parts->parts.size() : 0) << c.name;
        if (parts) {
            EXPECT_FALSE(parts->ownParameters) << c.name << ": parts of one encode share their parameter sets";
            const std::vector<JoinedPart>& p = parts->parts;
            EXPECT_EQ(0, p[0].start) << c.name;
            EXPECT_EQ(0, p[0].offset) << c.name;
            for (size_t k = 1; k < p.size(); ++k) {
                EXPECT_EQ(p[k - 1].end, p[k].start) << c.name << ", part " << k;
                // Each part's timestamps start after the part before's.
                EXPECT_GT(p[k].first, p[k - 1].first) << c.name << ", part " << k;
                EXPECT_EQ(static_cast<int>(k), joinedPartsAt(parts, p[k].first)) << c.name << ", part " << k;
                EXPECT_EQ(static_cast<int>(k) - 1, joinedPartsAt(parts, p[k].first - 1)) << c.name << ", part " << k;
            }
            EXPECT_EQ(static_cast<int64_t>(ReadAll(path).size()), p.back().end) << c.name;
        }
        delete parts;
    }
}

// A joined file whose second part was cut: every frame ffmpeg decodes, each seek the linear one's.
TEST(JoinedParts, ACutLastPartDecodesAsFfmpegDecodesIt)
{
    codectest::QuietFfmpeg();
    const std::string h264 = H264Part();
    ASSERT_FALSE(h264.empty()) << "the clip could not be made";
    const std::string path = Joined("joined_case_cut_second.mkv", {{h264, 1.0}, {h264, 0.6}});
    ASSERT_FALSE(path.empty());
    VP_REQUIRE_FILE(path);
    const int64_t frames = codectest::ProbeDecodedFrames(path);
    ASSERT_GT(frames, 50);
    DecoderContext* dc = nullptr;
    ASSERT_EQ(0, decodeOpen(&dc, path.c_str(), false, nullptr, 10));
    const std::vector<uint64_t> sums = codectest::LinearChecksums(dc);
    EXPECT_EQ(frames, static_cast<int64_t>(sums.size()));
    decodeClose(&dc);
    ASSERT_EQ(0, decodeOpen(&dc, path.c_str(), false, nullptr, 10));
    for (int64_t n : {frames - 1, int64_t(55), frames - 2, int64_t(51), int64_t(10), int64_t(60), int64_t(50), int64_t(49)}) {
        if (n >= static_cast<int64_t>(sums.size()))
            continue;
        ASSERT_EQ(n, decodeGetFrame(dc, n)) << "frame " << n;
        EXPECT_EQ(sums[n], codectest::PictureChecksum(decodeGetProps(dc))) << "frame " << n;
    }
    decodeClose(&dc);
}

// A part of H.264 with audio, the test picture (negated when `negated`), made by one thread with
// -bitexact (the same bytes on every machine).
std::string SettingsPart(const std::string& name, int frames, const std::string& encoder, bool negated)
{
    struct Args {
        int frames;
        std::string encoder;
        bool negated;
    } args{frames, encoder, negated};
    return codectest::CachedClip(
        name,
        [](const std::string& path, const void* a) {
            const Args& args = *static_cast<const Args*>(a);
            return codectest::Ffmpeg("-f lavfi -i testsrc2=size=160x120:rate=25 -f lavfi -i sine=frequency=440 -frames:v " +
                                     std::to_string(args.frames) + " -shortest -threads 1 -bitexact " +
                                     (args.negated ? "-vf negate " : "") + args.encoder +
                                     " -pix_fmt yuv420p -c:a mp2 '" + path + "'");
        },
        &args);
}

// The checksums of every frame of path, decoded in order.
std::vector<uint64_t> LinearSums(const std::string& path)
{
    DecoderContext* dc = nullptr;
    if (decodeOpen(&dc, path.c_str(), false, nullptr, 10) != 0)
        return {};
    std::vector<uint64_t> sums = codectest::LinearChecksums(dc);
    decodeClose(&dc);
    return sums;
}

// Two parts of other encoder settings (B-frames and a longer interval, then none and a shorter one,
// another profile): each part's frames are the part's own decode, by every way to them.
TEST(JoinedParts, PartsOfOtherSettingsAreEachDecodedWithTheirOwnParameters)
{
    codectest::QuietFfmpeg();
    const std::string first = SettingsPart("settings_part_bf2.mkv", 12, "-c:v libx264 -preset ultrafast -bf 2 -g 6", false);
    const std::string second =
        SettingsPart("settings_part_bf0.mkv", 10, "-c:v libx264 -preset medium -bf 0 -g 4", true);
    ASSERT_FALSE(first.empty() || second.empty()) << "the parts could not be made";
    const std::string path = Joined("joined_other_settings.mkv", {{first, 1.0}, {second, 1.0}});
    ASSERT_FALSE(path.empty());
    VP_REQUIRE_FILE(path);
    JoinedParts* parts = joinedPartsFind(path.c_str(), 0);
    ASSERT_TRUE(parts != nullptr) << "taken as two joined parts";
    EXPECT_TRUE(parts->ownParameters);
    delete parts;
    std::vector<uint64_t> expected = LinearSums(first);
    const std::vector<uint64_t> tail = LinearSums(second);
    ASSERT_EQ(12u, expected.size());
    ASSERT_EQ(10u, tail.size());
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(expected, LinearSums(path)) << "the linear decode is each part's own";
    for (int64_t n : {int64_t(13), int64_t(21), int64_t(11), int64_t(17), int64_t(2), int64_t(12), int64_t(20), int64_t(6)}) {
        DecoderContext* fresh = nullptr;
        ASSERT_EQ(0, decodeOpen(&fresh, path.c_str(), false, nullptr, 10));
        ASSERT_EQ(n, decodeGetFrame(fresh, n)) << "frame " << n << " from a fresh open";
        EXPECT_EQ(expected[n], codectest::PictureChecksum(decodeGetProps(fresh))) << "frame " << n << " from a fresh open";
        decodeClose(&fresh);
    }
    DecoderContext* dc = nullptr;
    ASSERT_EQ(0, decodeOpen(&dc, path.c_str(), false, nullptr, 10));
    for (int64_t n : {int64_t(20), int64_t(3), int64_t(15), int64_t(9), int64_t(10), int64_t(11), int64_t(12), int64_t(13),
                      int64_t(21), int64_t(0)}) {
        ASSERT_EQ(n, decodeGetFrame(dc, n)) << "frame " << n;
        EXPECT_EQ(expected[n], codectest::PictureChecksum(decodeGetProps(dc))) << "frame " << n;
    }
    decodeClose(&dc);
}

// The frames' times run on across the join: part one's last frame is shown for its own length (its
// packet's duration), and part two's frames follow it.
TEST(JoinedParts, TheFramesTimesRunOnAcrossTheJoin)
{
    codectest::QuietFfmpeg();
    const std::string h264 = H264Part();
    ASSERT_FALSE(h264.empty()) << "the clip could not be made";
    const std::string path = Joined("joined_case_two.mkv", {{h264, 1.0}, {h264, 1.0}});
    ASSERT_FALSE(path.empty());
    VP_REQUIRE_FILE(path);
    DecoderContext* dc = nullptr;
    ASSERT_EQ(0, decodeOpen(&dc, path.c_str(), false, nullptr, 10));
    ASSERT_EQ(100, decodeGetProps(dc)->frameCount);
    for (int64_t n : {int64_t(48), int64_t(49), int64_t(50), int64_t(51), int64_t(99)}) {
        EXPECT_NEAR(n * 0.04, decodeFrameTime(dc, n), 0.0015) << "frame " << n;
        EXPECT_NEAR(0.04, decodeFrameDuration(dc, n), 0.0015) << "frame " << n;
    }
    EXPECT_NEAR(4.0, decodeFrameTime(dc, 100), 0.0015) << "the end of the last frame";
    decodeClose(&dc);
}

}  // namespace
