// The export's conversion of rendered frames into the encoder's 4:2:0 pictures gives the bytes the
// encoder's own filter gave for the same frames ("scale=flags=area+accurate_rnd+full_chroma_int,
// format=yuv420p" on raw RGB), for pictures of many sizes and contents.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <wx/init.h>

#include "app/export_yuv_converter.h"
#include "clip_export_fixture.h"
#include "platform/child_process.h"
#include "test_support.h"

namespace {

// Noise, hard edges, smooth ramps and the corners of the colour cube, so that every rounding of
// the colour planes is met.
cv::Mat Picture(int width, int height, int seed) {
    cv::Mat rgb(height, width, CV_8UC3);
    cv::RNG rng(seed);
    rng.fill(rgb, cv::RNG::UNIFORM, 0, 256);
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x)
            rgb.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(255 * x / std::max(1, width / 2 - 1)),
                                                static_cast<uchar>(255 * y / std::max(1, height / 2 - 1)), 128);
    const cv::Vec3b corners[] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    for (int i = 0; i < 6 && width >= 12; ++i)
        cv::rectangle(rgb, cv::Rect(width - 2 - i * (width / 12), height - 2, 1 + width / 24, 2), corners[i],
                      cv::FILLED);
    return rgb;
}

// The encoder's filter's conversion of the pictures (one after the other) with its extra scale
// options ("" for none); empty when ffmpeg fails.
std::vector<unsigned char> FilterConversion(const std::vector<cv::Mat>& pictures, const std::string& options,
                                            const vptest::TempDir& dir) {
    const std::string raw = dir.file("in.rgb"), converted = dir.file("out.yuv");
    std::FILE* f = std::fopen(raw.c_str(), "wb");
    if (!f) return {};
    for (const cv::Mat& p : pictures) std::fwrite(p.data, 1, p.total() * 3, f);
    std::fclose(f);
    const ProcessResult r = RunProcess(
        {"ffmpeg", "-nostdin", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size",
         std::to_string(pictures[0].cols) + "x" + std::to_string(pictures[0].rows), "-i", raw, "-vf",
         "scale=flags=area+accurate_rnd+full_chroma_int" + options + ",format=yuv420p", "-f", "rawvideo", "-y",
         converted});
    if (!r.ok()) return {};
    const std::string bytes = exporttest::FileBytes(converted);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// Each picture converted by `converter` is the filter's, to the byte.
void ExpectFiltersBytes(ExportYuvConverter& converter, const std::vector<cv::Mat>& pictures,
                        const std::vector<unsigned char>& expected) {
    const size_t bytes = ExportYuvConverter::Bytes(pictures[0].cols, pictures[0].rows);
    ASSERT_EQ(expected.size(), pictures.size() * bytes);
    for (size_t k = 0; k < pictures.size(); ++k) {
        std::vector<unsigned char> yuv;
        ASSERT_TRUE(converter.Convert(pictures[k], yuv));
        ASSERT_EQ(yuv.size(), bytes);
        size_t differing = 0;
        for (size_t i = 0; i < bytes; ++i) differing += yuv[i] != expected[k * bytes + i];
        EXPECT_EQ(differing, 0u) << "picture " << k;
    }
}

TEST(ExportYuvConverter, TheBytesAreThoseOfTheEncodersOwnConversion) {
    wxInitializer init;  // the tool search asks the application for its folder
    if (FindTool("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg absent";
    vptest::TempDir dir;
    struct Size {
        int width, height;
    } sizes[] = {{1920, 1080}, {1280, 720}, {640, 360}, {202, 114}, {1366, 768}, {2, 2}, {720, 1280}};
    ExportYuvConverter converter;  // one converter through every size: it is made again on a change
    int seed = 1;
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        std::vector<cv::Mat> pictures = {Picture(s.width, s.height, seed++), Picture(s.width, s.height, seed++)};
        ExpectFiltersBytes(converter, pictures, FilterConversion(pictures, "", dir));
    }
    // A rendered frame is a part of a larger picture when it was cropped: its rows are read with
    // their own step.
    const cv::Mat whole = Picture(660, 400, 99);
    std::vector<unsigned char> fromPart, fromCopy;
    ASSERT_TRUE(converter.Convert(whole(cv::Rect(10, 20, 640, 360)), fromPart));
    ASSERT_TRUE(converter.Convert(whole(cv::Rect(10, 20, 640, 360)).clone(), fromCopy));
    EXPECT_EQ(fromPart, fromCopy);
}

// With the colours of an export, the filter's conversion with the same matrix and range.
TEST(ExportYuvConverter, EachMatrixAndRangeAsTheEncodersFilterConvertsThem) {
    wxInitializer init;
    if (FindTool("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg absent";
    vptest::TempDir dir;
    const struct {
        int matrix;
        const char* name;  // the scale filter's name for it
    } matrices[] = {{AVCOL_SPC_BT709, "bt709"},         {AVCOL_SPC_BT470BG, "bt470"},
                    {AVCOL_SPC_SMPTE170M, "smpte170m"}, {AVCOL_SPC_SMPTE240M, "smpte240m"},
                    {AVCOL_SPC_FCC, "fcc"},             {AVCOL_SPC_BT2020_NCL, "bt2020"}};
    const std::vector<cv::Mat> pictures = {Picture(322, 180, 5), Picture(322, 180, 6)};
    for (const auto& m : matrices) {
        for (bool full : {false, true}) {
            SCOPED_TRACE(std::string(m.name) + (full ? " full range" : " limited range"));
            ExportColours colours;
            colours.matrix = m.matrix;
            colours.fullRange = full;
            colours.tagged = true;
            ExportYuvConverter converter(colours);
            ExpectFiltersBytes(converter, pictures,
                               FilterConversion(pictures,
                                                std::string(":out_color_matrix=") + m.name +
                                                    ":out_range=" + (full ? "full" : "limited"),
                                                dir));
        }
    }
    // The default is the filter's without colour options.
    ExportYuvConverter plain, bt601(ExportColoursFor(SourceColours{}, "mp4"));
    std::vector<unsigned char> a, b;
    ASSERT_TRUE(plain.Convert(pictures[0], a));
    ASSERT_TRUE(bt601.Convert(pictures[0], b));
    EXPECT_EQ(a, b) << "an untagged source's export converts as before";
}

TEST(ExportYuvConverter, PicturesItCannotTakeAreRefused) {
    ExportYuvConverter converter;
    std::vector<unsigned char> yuv(7, 1);
    EXPECT_FALSE(converter.Convert(cv::Mat(), yuv));
    EXPECT_FALSE(converter.Convert(cv::Mat(4, 5, CV_8UC3, cv::Scalar::all(9)), yuv)) << "odd width";
    EXPECT_FALSE(converter.Convert(cv::Mat(3, 4, CV_8UC3, cv::Scalar::all(9)), yuv)) << "odd height";
    EXPECT_FALSE(converter.Convert(cv::Mat(4, 4, CV_8UC4, cv::Scalar::all(9)), yuv)) << "four channels";
    EXPECT_EQ(yuv, std::vector<unsigned char>(7, 1)) << "left as it was";
    EXPECT_EQ(ExportYuvConverter::Bytes(4, 2), 12u);
    EXPECT_EQ(ExportYuvConverter::Bytes(0, 2), 0u);
}

}  // namespace
