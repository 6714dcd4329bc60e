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
        const std::string raw = dir.file("in.rgb"), converted = dir.file("out.yuv");
        {
            std::FILE* f = std::fopen(raw.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            for (const cv::Mat& p : pictures) ASSERT_EQ(std::fwrite(p.data, 1, p.total() * 3, f), p.total() * 3);
            std::fclose(f);
        }
        const ProcessResult r = RunProcess(
            {"ffmpeg", "-nostdin", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size",
             std::to_string(s.width) + "x" + std::to_string(s.height), "-i", raw, "-vf",
             "scale=flags=area+accurate_rnd+full_chroma_int,format=yuv420p", "-f", "rawvideo", "-y", converted});
        ASSERT_TRUE(r.ok()) << r.error;
        std::vector<unsigned char> expected;
        {
            std::FILE* f = std::fopen(converted.c_str(), "rb");
            ASSERT_NE(f, nullptr);
            unsigned char block[65536];
            for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) expected.insert(expected.end(), block, block + n);
            std::fclose(f);
        }
        const size_t bytes = ExportYuvConverter::Bytes(s.width, s.height);
        ASSERT_EQ(expected.size(), 2 * bytes);
        for (size_t k = 0; k < pictures.size(); ++k) {
            std::vector<unsigned char> yuv;
            ASSERT_TRUE(converter.Convert(pictures[k], yuv));
            ASSERT_EQ(yuv.size(), bytes);
            size_t differing = 0;
            for (size_t i = 0; i < bytes; ++i) differing += yuv[i] != expected[k * bytes + i];
            EXPECT_EQ(differing, 0u) << "picture " << k;
        }
    }
    // A rendered frame is a part of a larger picture when it was cropped: its rows are read with
    // their own step.
    const cv::Mat whole = Picture(660, 400, 99);
    std::vector<unsigned char> fromPart, fromCopy;
    ASSERT_TRUE(converter.Convert(whole(cv::Rect(10, 20, 640, 360)), fromPart));
    ASSERT_TRUE(converter.Convert(whole(cv::Rect(10, 20, 640, 360)).clone(), fromCopy));
    EXPECT_EQ(fromPart, fromCopy);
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
