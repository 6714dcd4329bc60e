// What a file opens as is its content's business, whichever way it comes to the window: a picture
// chosen in the video selector (the editor panel's open button, File > Open video...) opens as a
// picture, upright; a video chosen in the image selector as a video; and a picture in a format the
// program recognises but does not read (HEIF as phones save them, AVIF, JPEG XL) is named so, in
// every way a file comes in.
#include "main_frame_gui_support.h"
#include "media_test_files.h"

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "controls/menu_file_history.h"
#include "core/image_codecs.h"

namespace {

// A picture whose left half is red and right half blue (BGR as OpenCV writes it).
cv::Mat HalvesPicture(int width, int height) {
    cv::Mat picture(height, width, CV_8UC3, cv::Scalar(255, 0, 0));
    picture(cv::Rect(0, 0, width / 2, height)).setTo(cv::Scalar(0, 0, 255));
    return picture;
}

// JPEG bytes of the picture with an EXIF block saying "turned a quarter clockwise" (orientation 6),
// as a phone held upright writes them.
std::vector<uchar> QuarterTurnedJpeg(const cv::Mat& picture) {
    std::vector<uchar> jpeg;
    EncodeImage(".jpg", picture, &jpeg);
    const uchar exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2A, 0, 0x08, 0, 0, 0,
                          0x01, 0x00, 0x12, 0x01, 0x03, 0x00, 0x01, 0, 0, 0, 0x06, 0, 0, 0, 0, 0, 0, 0};
    jpeg.insert(jpeg.begin() + 2, std::begin(exif), std::end(exif));
    return jpeg;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The picture encoded in the format of `extension` (".jpg", ".png") into the file.
void WritePicture(const std::string& path, const char* extension, const cv::Mat& picture) {
    std::vector<uchar> bytes;
    ASSERT_TRUE(EncodeImage(extension, picture, &bytes));
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

// An ISO media file that starts with an "ftyp" box of these brands, then a box of no interest.
std::string IsoMediaFile(const std::string& major, const std::string& compatible) {
    const std::string brands = major + std::string(4, '\0') + compatible;
    const size_t size = 8 + brands.size();
    std::string box = {0, 0, 0, static_cast<char>(size)};
    box += "ftyp" + brands;
    return box + std::string("\0\0\0\x10" "meta" "\0\0\0\0" "\0\0\0\0", 16);
}

// The colour (RGB) the window shows at a pixel of the open picture.
cv::Vec3b Shown(MyFrame* frame, int x, int y) {
    const unsigned char* p = frame->player->displayBuffer + (static_cast<size_t>(y) * frame->width + x) * 3;
    return cv::Vec3b(p[0], p[1], p[2]);
}

bool IsRed(const cv::Vec3b& c) { return c[0] > 200 && c[1] < 60 && c[2] < 60; }
bool IsBlue(const cv::Vec3b& c) { return c[0] < 60 && c[1] < 60 && c[2] > 200; }

}  // namespace

class MediaOpenKinds : public mwtest::ToolsFrameTest {};

TEST_F(MediaOpenKinds, APictureOpensAsAPictureWhicheverSelectorChoseIt) {
    const std::string plain = home.file("wide photo.jpg"), turned = home.file("upright.jpg"),
                      png = home.file("scan.PNG"), named = home.file("holiday.mp4");
    WritePicture(plain, ".jpg", HalvesPicture(96, 64));
    WritePicture(png, ".png", HalvesPicture(96, 64));
    WritePicture(named, ".jpg", HalvesPicture(96, 64));  // a JPEG wearing a video's name
    const std::vector<uchar> jpeg = QuarterTurnedJpeg(HalvesPicture(64, 48));
    WriteBytes(turned, std::string(jpeg.begin(), jpeg.end()));

    const struct {
        const char* label;
        std::string path;
        int kind;            // the selector: 1 image, 3 video
        bool fromLoadButton;  // the editor panel's open button
        int width, height;
        bool turned;
    } cases[] = {
        {"the open button", plain, 3, true, 96, 64, false},
        {"Open video...", plain, 3, false, 96, 64, false},
        {"Open video..., EXIF orientation 6", turned, 3, false, 48, 64, true},
        {"the open button, a PNG", png, 3, true, 96, 64, false},
        {"a JPEG named .mp4", named, 3, false, 96, 64, false},
        {"Open image..., EXIF orientation 6", turned, 1, false, 48, 64, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        messages.clear();
        frame->fileChooserHook = [&c](int kind) {
            EXPECT_EQ(kind, c.kind);
            return wxString::FromUTF8(c.path);
        };
        frame->ChooseAndOpenMedia(c.kind, c.fromLoadButton);
        EXPECT_TRUE(messages.empty()) << messages[0];
        ASSERT_TRUE(frame->imageLoaded);
        EXPECT_FALSE(frame->videoLoaded);
        EXPECT_EQ(frame->mediaKind, 1);
        EXPECT_EQ(frame->width, c.width);
        EXPECT_EQ(frame->height, c.height);
        EXPECT_EQ(frame->recentImages->GetHistoryFile(0), wxString::FromUTF8(c.path));
        // The picture itself, not a black frame: red on the left (or, turned upright, at the top).
        if (c.turned) {
            EXPECT_TRUE(IsRed(Shown(frame, c.width / 2, 4)));
            EXPECT_TRUE(IsBlue(Shown(frame, c.width / 2, c.height - 5)));
        } else {
            EXPECT_TRUE(IsRed(Shown(frame, 4, c.height / 2)));
            EXPECT_TRUE(IsBlue(Shown(frame, c.width - 5, c.height / 2)));
        }
    }

    // A video chosen in the image selector opens as the video it is.
    const std::string video = vptest::Fixture("h264_noaudio.mp4");
    VP_REQUIRE_FILE(video);
    messages.clear();
    frame->fileChooserHook = [&video](int) { return wxString::FromUTF8(video); };
    frame->ChooseAndOpenMedia(1, false);
    EXPECT_TRUE(messages.empty()) << messages[0];
    EXPECT_TRUE(frame->videoLoaded);
    EXPECT_EQ(frame->mediaKind, 3);
}

TEST_F(MediaOpenKinds, APictureInAFormatWithoutAReaderIsNamedSoEveryWayItComes) {
    const struct {
        const char* file;
        std::string bytes;
        const char* format;
    } files[] = {
        {"IMG_0001.HEIC", IsoMediaFile("heic", "mif1heic"), "HEIF"},
        {"photo.heif", IsoMediaFile("mif1", "heic"), "HEIF"},
        {"photo.avif", IsoMediaFile("avif", "mif1avifmiaf"), "AVIF"},
        {"photo.jxl", std::string("\xFF\x0A\xFA\x7F\x01\x90\x08\x06\x01\x00", 10), "JPEG XL"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        const wxString path = wxString::FromUTF8(home.file(f.file));
        WriteBytes(home.file(f.file), f.bytes);
        const wxString detail = "Error code when opening file: 1\n" + path +
                                "\nThe file is a picture in a format the program does not read (" + f.format + ").";
        const struct {
            const char* way;
            std::function<void()> open;
            wxString message;
        } ways[] = {
            {"Open image...", [&] { frame->ChooseAndOpenMedia(1, false); }, "Cannot open the image file\n" + detail},
            {"Open video...", [&] { frame->ChooseAndOpenMedia(3, false); }, "Cannot open the image file\n" + detail},
            {"the open button", [&] { frame->ChooseAndOpenMedia(3, true); }, "Cannot open the image file\n" + detail},
            {"a drop", [&] { frame->OpenDroppedFile(path); }, detail},
            {"the command line", [&] { frame->OpenMedia(path, 0); }, detail},
        };
        frame->fileChooserHook = [&path](int) { return path; };
        for (const auto& w : ways) {
            SCOPED_TRACE(w.way);
            messages.clear();
            w.open();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].utf8_string(), w.message.utf8_string());
            EXPECT_EQ(frame->lastOpenFailure, 1);
            EXPECT_FALSE(frame->imageLoaded || frame->videoLoaded);
        }
    }
}
