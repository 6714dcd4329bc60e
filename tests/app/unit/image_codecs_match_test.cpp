// The image-file module gives the very pictures and bytes OpenCV's codecs give when called directly,
// and a video opened is not taken for a picture through them.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "app/image_files.h"
#include "core/image_codecs.h"
#include "test_support.h"

namespace {

cv::Mat Gradient() {
    cv::Mat picture(37, 53, CV_8UC3);
    for (int y = 0; y < picture.rows; ++y)
        for (int x = 0; x < picture.cols; ++x)
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(x * 4, y * 6, (x * y) % 256);
    return picture;
}

// A JPEG whose EXIF block says "turned a quarter clockwise" (orientation 6).
std::vector<uchar> TurnedJpeg(const std::vector<uchar>& jpeg) {
    const uchar exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,
                          'I', 'I', 0x2A, 0, 0x08, 0, 0, 0,              // TIFF header, IFD at 8
                          0x01, 0x00,                                    // one entry
                          0x12, 0x01, 0x03, 0x00, 0x01, 0, 0, 0, 0x06, 0, 0, 0,  // orientation 6
                          0, 0, 0, 0};                                   // no next IFD
    std::vector<uchar> turned(jpeg.begin(), jpeg.begin() + 2);
    turned.insert(turned.end(), std::begin(exif), std::end(exif));
    turned.insert(turned.end(), jpeg.begin() + 2, jpeg.end());
    return turned;
}

void WriteBytes(const std::string& path, const std::vector<uchar>& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    fclose(file);
}

}  // namespace

TEST(ImageCodecsModule, EncodesTheBytesOfTheCodecs) {
    const cv::Mat picture = Gradient();
    for (const char* extension : {".png", ".jpg", ".bmp", ".tif", ".webp", ".pgm"}) {
        SCOPED_TRACE(extension);
        cv::Mat input = picture;
        if (std::string(extension) == ".pgm") cv::extractChannel(picture, input, 1);
        std::vector<uchar> direct, module;
        ASSERT_TRUE(cv::imencode(extension, input, direct));
        ASSERT_TRUE(EncodeImage(extension, input, &module));
        EXPECT_EQ(module, direct);
    }
}

// Same flags, same EXIF handling: the tagged photo comes back turned unless the flags say not to.
TEST(ImageCodecsModule, ReadsThePicturesOfTheCodecs) {
    const cv::Mat picture = Gradient();
    std::vector<uchar> jpeg;
    ASSERT_TRUE(cv::imencode(".jpg", picture, jpeg));
    vptest::TempDir folder;
    const std::string plain = folder.file("plain.jpg"), turned = folder.file("turned.jpg");
    const std::string png = folder.file("plain.png");
    WriteBytes(plain, jpeg);
    WriteBytes(turned, TurnedJpeg(jpeg));
    ASSERT_TRUE(cv::imwrite(png, picture));
    ASSERT_EQ(cv::imread(turned, cv::IMREAD_COLOR).rows, picture.cols);  // the tag is read
    for (const std::string& file : {plain, turned, png})
        for (int flags : {int(cv::IMREAD_COLOR), int(cv::IMREAD_GRAYSCALE), int(cv::IMREAD_UNCHANGED),
                          int(cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION)}) {
            SCOPED_TRACE(file + " flags " + std::to_string(flags));
            const cv::Mat direct = cv::imread(file, flags);
            const cv::Mat module = ReadImageFile(file, flags);
            ASSERT_FALSE(direct.empty());
            ASSERT_EQ(module.size(), direct.size());
            ASSERT_EQ(module.type(), direct.type());
            EXPECT_EQ(cv::norm(module, direct, cv::NORM_INF), 0.0);
        }
}

// Opening a video asks first whether it is a picture: the answer (no) comes without the codecs, so
// a video session never loads them. (ctest runs each test in a process of its own.)
TEST(ImageCodecsModule, AVideoIsNoPictureWithoutOpeningTheCodecs) {
    if (::testing::UnitTest::GetInstance()->test_to_run_count() > 1)
        GTEST_SKIP() << "needs a process of its own (ctest runs it so)";
    for (const char* clip : {"h264_aac.mp4", "mjpeg_pcm.mov", "h264_odd.mkv", "vp9_opus.webm", "mjpeg_pcm.avi",
                             "mpeg2_mp2.mpg", "h264_ac3.mts", "theora_vorbis.ogv", "mpeg4_mp3.avi"}) {
        SCOPED_TRACE(clip);
        const std::string path = vptest::Fixture(clip);
        ASSERT_TRUE(vptest::FileExists(path));
        EXPECT_FALSE(IsImageFile(wxString::FromUTF8(path)));
        EXPECT_FALSE(vptest::LibraryMapped(kImageCodecsModuleName));
    }
    // A picture still is one.
    vptest::TempDir folder;
    const std::string png = folder.file("still.png");
    ASSERT_TRUE(cv::imwrite(png, Gradient()));
    EXPECT_TRUE(IsImageFile(wxString::FromUTF8(png)));
    EXPECT_TRUE(vptest::LibraryMapped(kImageCodecsModuleName));
}
