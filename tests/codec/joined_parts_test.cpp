// Matroska files joined end to end: which files are taken as parts joined with cat, where the parts
// lie and how their timestamps are made to follow each other; a joined file whose last part was cut
// short decodes to the frames ffmpeg decodes.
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

struct JoinCase {
    const char* name;
    std::vector<Piece> pieces;
    size_t parts;  // 0: not taken as joined parts
};

TEST(JoinedParts, OnlyWholeMatroskaFilesEndToEndAreParts)
{
    codectest::QuietFfmpeg();
    const std::string h264 = codectest::CachedTestClip("part_h264_25.mkv", "160x120", 50,
                                                       "-c:v libx264 -preset ultrafast -g 25 -bf 2 -pix_fmt yuv420p");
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
    const std::string h264 = codectest::CachedTestClip("part_h264_25.mkv", "160x120", 50,
                                                       "-c:v libx264 -preset ultrafast -g 25 -bf 2 -pix_fmt yuv420p");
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

}  // namespace
