// The colour conversions split over threads give the very bytes of the conversion done by the
// calling thread alone: full HD, 4K scaled to 1920 wide, odd heights, full-range input, and a
// width whose rows are not whole vector blocks.
#include <gtest/gtest.h>

#include <vector>

#include "codec/decode.h"
#include "codec/simple_decoder.h"
#include "codec_test_util.h"
#include "test_support.h"

namespace {

// The test source makes even sizes only: odd heights come from a scale filter after it.
struct ConversionCase {
    const char* name;
    const char* size;
    const char* encoder;
    int outWidth;
    int outHeight;
};

const ConversionCase kCases[] = {
    {"conv_1080p.mp4", "1920x1080", "-c:v libx264 -preset ultrafast -g 4 -pix_fmt yuv420p", 1920, 1080},
    {"conv_1081_420.mkv", "1920x1080", "-vf scale=1920:1081 -c:v ffv1 -pix_fmt yuv420p", 1920, 1081},
    {"conv_4k.mp4", "3840x2160", "-c:v libx264 -preset ultrafast -g 4 -pix_fmt yuv420p", 1920, 1080},
    {"conv_4k_2161_444.mkv", "3840x2160", "-vf scale=3840:2161 -c:v ffv1 -pix_fmt yuv444p", 1920, 1080},
    {"conv_1441_mjpeg.avi", "2560x1440", "-vf scale=2560:1441 -c:v mjpeg -q:v 4 -pix_fmt yuvj420p", 1920, 1080},
    {"conv_318x179_420.mkv", "318x178", "-vf scale=318:179 -c:v ffv1 -pix_fmt yuv420p", 318, 179},
    // The size reported under the thread checker, 4:4:4 in and out; and an odd width.
    {"conv_640x480_444.mkv", "640x480", "-c:v ffv1 -pix_fmt yuv444p", 640, 480},
    {"conv_99x67_420.mkv", "98x66", "-vf scale=99:67 -c:v ffv1 -pix_fmt yuv420p", 99, 67},
};

// Checksums of every frame, decoded in order with the given number of conversion threads.
std::vector<uint64_t> ChecksumsWithThreads(const std::string& path, int threads, const ConversionCase& c)
{
    DecoderContext* dc = nullptr;
    EXPECT_EQ(0, decodeOpen(&dc, path.c_str(), false, nullptr, 6));
    if (!dc)
        return {};
    EXPECT_EQ(c.outWidth, decodeGetProps(dc)->width);
    EXPECT_EQ(c.outHeight, decodeGetProps(dc)->height);
    EXPECT_EQ(0, sdSetConversionThreads(dc->sd, threads));
    std::vector<uint64_t> sums = codectest::LinearChecksums(dc);
    decodeClose(&dc);
    return sums;
}

class ConversionThreads : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionThreads, SameBytesAsOneThread)
{
    codectest::QuietFfmpeg();
    const ConversionCase& c = GetParam();
    const std::string path = codectest::CachedTestClip(c.name, c.size, 6, c.encoder);
    ASSERT_FALSE(path.empty()) << "the clip could not be made with ffmpeg";
    const std::vector<uint64_t> single = ChecksumsWithThreads(path, 1, c);
    ASSERT_EQ(6u, single.size());
    for (int threads : {2, 4, 7}) {
        EXPECT_EQ(single, ChecksumsWithThreads(path, threads, c)) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ConversionThreads, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ConversionCase>& info) { return codectest::TestName(info.param.name); });

}  // namespace
