/*
 * Puts small hand-made or OpenCV-written files on disk and asks the image functions what they are,
 * how large they count as and which samples they give. The tests share no state: one that needs
 * files makes its own TempDir and writes them there first. Failure has a sign of its own in each
 * kind of answer: sizes come back through two int pointers as -1, while pictures and PNM buffers
 * come back as null. A picture or buffer that is returned belongs to the caller, so the tests put
 * it into a unique_ptr at once.
 */
#include "app/image_files.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <wx/image.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "test_support.h"

namespace {

// Binary mode and the string's own length let zero bytes and line ends reach the file unchanged. A
// failed open is a fatal failure, but ASSERT only returns from this helper; the calling test goes
// on.
void WriteText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// ReadPnm's samples are released with free, so unique_ptr's usual delete would not match them.
// unique_ptr skips its deleter for null, so a refused file needs no special case.
struct FreeDeleter {
    void operator()(unsigned char* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<unsigned char, FreeDeleter>;

TEST(ImageFiles, SizeLimitTable) {
    // Each row is width and height, then the pair expected. The longer side comes down to 2560 and
    // the other follows in proportion: 1000 x 3000 gives 1000 * 2560 / 3000 = 853.33, kept as 853.
    // A smaller picture is not enlarged.
    struct { int w, h, ew, eh; } cases[] = {
        {5120, 2880, 2560, 1440}, {1000, 3000, 853, 2560}, {4000, 3000, 2560, 1920}, {2560, 2560, 2560, 2560},
        {640, 480, 640, 480},
    };
    for (auto c : cases) {
        int w = c.w, h = c.h;
        // The limit is applied in place, so it works on copies and c still has the input for the
        // failure text.
        LimitStillImageSize(&w, &h);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
    }
}

TEST(ImageFiles, MeasuresTestsAndLoadsAsRgb) {
    vptest::TempDir dir;
    cv::Mat bgr(30, 40, CV_8UC3, cv::Scalar(10, 20, 200));  // blue, green, red
    const std::string png = dir.file("a.png");
    ASSERT_TRUE(cv::imwrite(png, bgr));
    int w = 0, h = 0;
    GetImageSize(png, &w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    EXPECT_TRUE(IsImageFile(png));
    std::unique_ptr<wxImage> image(LoadImageFile(png));
    ASSERT_TRUE(image);
    // OpenCV stores blue first and wxImage answers by colour name, so the 200 of the third channel
    // must come out as red. Without the swap this would be 10.
    EXPECT_EQ(image->GetRed(3, 3), 200);
    EXPECT_EQ(image->GetBlue(3, 3), 10);

    const std::string big = dir.file("big.png");
    // cv::Mat takes rows before columns: this picture is 1000 wide and 3000 high, the tall row of
    // the size table.
    ASSERT_TRUE(cv::imwrite(big, cv::Mat(3000, 1000, CV_8UC3, cv::Scalar(1, 2, 3))));
    // The size reported is the one after the limit, not the one in the file, and it has to agree
    // with the picture loaded below.
    GetImageSize(big, &w, &h);
    EXPECT_EQ(w, 853);
    EXPECT_EQ(h, 2560);
    image.reset(LoadImageFile(big));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 853);
    EXPECT_EQ(image->GetHeight(), 2560);
}

TEST(ImageFiles, GifIsReadByTheToolkitInAnyLetterCase) {
    vptest::TempDir dir;
    // The smallest valid GIF: one white pixel.
    const std::string pixel("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00"
                            "\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                            43);
    const std::string gif = dir.file("photo.GIF");
    WriteText(gif, pixel);
    EXPECT_TRUE(IsGifPath(gif));
    EXPECT_TRUE(IsImageFile(gif));
    int w = 0, h = 0;
    GetImageSize(gif, &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    std::unique_ptr<wxImage> loaded(LoadImageFile(gif));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetWidth(), 1);

    // A GIF under another name is read as the GIF it is.
    const std::string named = dir.file("animation.jpg");
    WriteText(named, pixel);
    EXPECT_TRUE(IsImageFile(named));
    loaded.reset(LoadImageFile(named));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetWidth(), 1);

    // The signature is right but no picture follows, so the first bytes alone must not be enough
    // for IsImageFile.
    const std::string broken = dir.file("broken.gif");
    WriteText(broken, "GIF89a not really");
    EXPECT_FALSE(IsImageFile(broken));
    // w and h still hold 1 from the good file; the -1 pair shows that a failure overwrites them.
    GetImageSize(broken, &w, &h);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(LoadImageFile(broken), nullptr);
    EXPECT_EQ(LoadImageFile(dir.file("missing.png")), nullptr);
}

TEST(ImageFiles, AMissingFileIsNoImageAndPrintsNothing) {
    // The caller tells the user why (the system's reason): nothing reaches the terminal, where the
    // image library would print a warning of its own for a file it cannot open.
    vptest::TempDir dir;
    for (const std::string& name : {std::string("gone.png"), std::string("gone.mp4"), std::string("gone.gif")}) {
        // Both captures are fetched again before the round ends, because googletest allows only
        // one capturer per stream at a time.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(IsImageFile(dir.file(name))) << name;
        int w = 0, h = 0;
        GetImageSize(dir.file(name), &w, &h);
        EXPECT_EQ(w, -1) << name;
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out + err, "") << name;
    }
}

// What a file that does not read as an image is by its first bytes: a video, or a picture in a
// format known by name but without a reader (HEIF as phones save photos, AVIF, JPEG XL, ...).
TEST(ImageFiles, VideosAndPicturesWithoutAReaderAreKnownByTheirFirstBytes) {
    vptest::TempDir dir;
    // An ISO media file's "ftyp" box of the major brand and the compatible ones, then a box.
    auto iso = [](const std::string& major, const std::string& compatible) {
        const std::string brands = major + std::string(4, '\0') + compatible;
        // The size counts its own four bytes and the four of "ftyp", hence the 8. For "heic" with
        // "mif1heic", brands has 4 + 4 + 8 = 16 bytes and the box 24. Only the lowest size byte is
        // filled, so brands may have 247 bytes at most.
        std::string box = {0, 0, 0, static_cast<char>(8 + brands.size())};
        return box + "ftyp" + brands + std::string("\0\0\0\x08free", 8);
    };
    // The bytes decide, not the name: empty.heic gets neither answer. In short.mp4 the box claims
    // 16 bytes and so ends just before "heic"; reading on would make the clip HEIF.
    const struct {
        const char* name;
        std::string bytes;
        const char* format;  // "" for none
        bool video;
    } cases[] = {
        {"IMG_0001.HEIC", iso("heic", "mif1heic"), "HEIF", false},
        {"burst.heics", iso("hevc", "msf1hevc"), "HEIF", false},
        {"photo.heif", iso("mif1", "heic"), "HEIF", false},
        {"photo.avif", iso("avif", "mif1avifmiaf"), "AVIF", false},
        {"clip.mp4", iso("isom", "isomiso2avc1mp41"), "", true},
        {"clip.mov", iso("qt  ", "qt  "), "", true},
        {"clip.3gp", iso("3gp4", "isom3gp4"), "", true},
        // A compatible brand list that runs past the box's end is read to the end only.
        {"short.mp4", std::string("\0\0\0\x10" "ftypisom\0\0\0\0" "heic", 20), "", true},
        {"photo.jxl", std::string("\xFF\x0A\xFA\x7F", 4), "JPEG XL", false},
        {"photo.JXL", std::string("\0\0\0\x0CJXL \r\n\x87\n\0\0\0\x14", 16), "JPEG XL", false},
        {"layers.psd", std::string("8BPS\0\x01", 6), "Photoshop", false},
        {"render.exr", std::string("\x76\x2F\x31\x01\x02\0\0\0", 8), "OpenEXR", false},
        {"image.qoi", std::string("qoif\0\0\0\x01", 8), "QOI", false},
        {"clip.mkv", std::string("\x1A\x45\xDF\xA3\x9F", 5), "", true},
        {"notes.txt", "plain text\n", "", false},
        {"empty.heic", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        WriteText(path, c.bytes);
        // No row reads as an image, not even the real pictures, so the next two calls are what
        // tells the files apart. No row expects both a format and a video.
        EXPECT_FALSE(IsImageFile(path));
        EXPECT_EQ(UnreadPictureFormat(path), c.format);
        EXPECT_EQ(LooksLikeAVideoFile(path), c.video);
    }
    EXPECT_EQ(UnreadPictureFormat(dir.file("gone.heic")), "") << "a missing file is no format";
    EXPECT_FALSE(LooksLikeAVideoFile(dir.file("gone.mp4")));
}

TEST(ReadPnm, HeadersCommentsAndSamples) {
    vptest::TempDir dir;
    const std::string p5 = dir.file("a.pgm");
    WriteText(p5, std::string("P5\n# one\n\t# two\n3 2\n255\n") + std::string("\x01\x02\x03\x04\x05\x06", 6));
    int w = 0, h = 0;
    Buffer b(ReadPnm(p5, &w, &h));
    ASSERT_TRUE(b);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // 3 x 2 grey samples have the indexes 0 to 5. The last one is right only if the header, with
    // its comments, was skipped to the exact byte.
    EXPECT_EQ(b.get()[5], 6);

    const std::string p2 = dir.file("short.pgm");
    // One sample is above the stated maximum and the fourth is absent; neither makes ReadPnm
    // refuse the file.
    WriteText(p2, "P2\n2 2\n255\n10 20 256\n");
    b.reset(ReadPnm(p2, &w, &h));
    ASSERT_TRUE(b);
    EXPECT_EQ(b.get()[0], 10);
    EXPECT_EQ(b.get()[2], 0);    // 256 keeps its low byte
    EXPECT_EQ(b.get()[3], 0);    // the failed read repeats the previous value (256 -> 0)

    const std::string p3 = dir.file("a.ppm");
    WriteText(p3, "P3\n1 1\n255\n7 8 9\n");
    b.reset(ReadPnm(p3, &w, &h));
    ASSERT_TRUE(b);
    EXPECT_EQ(b.get()[2], 9);
}

TEST(ReadPnm, RefusesBadHeaders) {
    vptest::TempDir dir;
    // sizeRefused marks the rows turned down for their width, where w and h must also become -1.
    // For the others only the null result is checked.
    struct { const char* name; std::string text; bool sizeRefused; } cases[] = {
        {"big.pgm", "P5\n5000 2\n255\n", true},
        {"zero.pgm", "P5\n0 2\n255\n", true},
        {"negative.pgm", "P5\n-3 2\n255\n", true},
        {"max.pgm", "P5\n2 2\n65535\n", false},
        {"magic.pgm", "P7\n2 2\n255\n", false},
        {"oneline.ppm", "P6 4 4 255\n", false},
        {"longline.pgm", "P5\n# " + std::string(20000, 'x') + "\n2 2\n255\n", false},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        WriteText(path, c.text);
        int w = 0, h = 0;
        Buffer b(ReadPnm(path, &w, &h));
        EXPECT_FALSE(b) << c.name;
        if (c.sizeRefused) {
            EXPECT_EQ(w, -1) << c.name;
            EXPECT_EQ(h, -1) << c.name;
        }
    }
}

TEST(WritePnm, RoundTrip) {
    vptest::TempDir dir;
    // The same 12 bytes serve both writers: 2 x 2 pixels of three samples, then 3 x 4 pixels of
    // one.
    const unsigned char rgb[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::string path = dir.file("rt.ppm");
    EXPECT_EQ(WritePpm(rgb, path, 2, 2), 0);
    int w = 0, h = 0;
    Buffer b(ReadPnm(path, &w, &h));
    ASSERT_TRUE(b);
    EXPECT_EQ(b.get()[11], 12);
    // This replaces the PPM with a PGM under the same .ppm name, so the reading below must go by
    // the content and not by the ending.
    EXPECT_EQ(WritePgm(rgb, path, 3, 4), 0);
    b.reset(ReadPnm(path, &w, &h));
    ASSERT_TRUE(b);
    EXPECT_EQ(w, 3);
    EXPECT_NE(WritePgm(rgb, dir.file("no/such/dir.pgm"), 2, 2), 0);
}

}  // namespace
