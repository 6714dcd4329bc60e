// The image-file module's loader: the codecs open with the first picture, and a module that cannot
// be opened is an error naming it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/log.h>

#include "core/image_codecs.h"
#include "test_support.h"

namespace {

class CountingLog : public wxLog {
public:
    int errors = 0;
    std::string last;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
        if (level != wxLOG_Error) return;
        ++errors;
        last = msg.utf8_str().data();
    }
};

}  // namespace

// (ctest runs each test in a process of its own.)
TEST(ImageCodecs, OpenWithTheFirstPictureAndReadBackWhatTheyWrote) {
    if (::testing::UnitTest::GetInstance()->test_to_run_count() > 1 &&
        vptest::LibraryMapped("libopencv_imgcodecs"))
        GTEST_SKIP() << "an earlier test of this process read or wrote a picture";
    EXPECT_FALSE(vptest::LibraryMapped("libopencv_imgcodecs"));
    EXPECT_FALSE(vptest::LibraryMapped(kImageCodecsModuleName));

    cv::Mat picture(6, 8, CV_8UC3, cv::Scalar(10, 20, 30));
    picture.at<cv::Vec3b>(2, 3) = cv::Vec3b(200, 100, 50);
    std::vector<uchar> bytes;
    std::string error;
    ASSERT_TRUE(EncodeImage(".png", picture, &bytes, &error)) << error;
    EXPECT_TRUE(vptest::LibraryMapped("libopencv_imgcodecs"));
    EXPECT_TRUE(vptest::LibraryMapped(kImageCodecsModuleName));

    vptest::TempDir folder;
    const std::string path = folder.file("picture.png");
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    fclose(file);
    const cv::Mat back = ReadImageFile(path, cv::IMREAD_COLOR, &error);
    ASSERT_EQ(back.size(), picture.size());
    EXPECT_EQ(cv::norm(back, picture, cv::NORM_INF), 0.0);
    EXPECT_EQ(ReadImageFile(path, cv::IMREAD_GRAYSCALE).type(), CV_8UC1);
}

// What the codecs refuse comes back as a failure, not as an exception.
TEST(ImageCodecs, RefusalsAreFailures) {
    std::vector<uchar> bytes;
    std::string error;
    EXPECT_FALSE(EncodeImage(".no-such-format", cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(0)), &bytes, &error));
    EXPECT_FALSE(error.empty());
    vptest::TempDir folder;
    EXPECT_TRUE(ReadImageFile(folder.file("missing.png"), cv::IMREAD_COLOR).empty());
}

TEST(ImageCodecs, AModuleThatCannotBeOpenedIsAnErrorNamingIt) {
    CountingLog* log = new CountingLog;
    wxLog* previous = wxLog::SetActiveTarget(log);
    const std::string missing = "/nonexistent-folder/" + std::string(kImageCodecsModuleName);
    ImageCodecs codecs(missing);
    std::string readError, encodeError;
    EXPECT_TRUE(codecs.Read(vptest::SourceDir() + "/README.md", cv::IMREAD_COLOR, &readError).empty());
    std::vector<uchar> bytes;
    EXPECT_FALSE(codecs.Encode(".png", cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(0)), &bytes, &encodeError));
    for (const std::string& error : {readError, encodeError}) {
        EXPECT_NE(error.find(missing), std::string::npos) << error;
        EXPECT_NE(error.find("No such file"), std::string::npos) << error;  // the system's words
    }
    EXPECT_EQ(log->errors, 1);  // reported once, however many calls fail
    EXPECT_EQ(log->last, readError);
    EXPECT_FALSE(vptest::LibraryMapped(missing));
    wxLog::SetActiveTarget(previous);
    delete log;
}

// The program's loader finds the module beside it or in the build's program folder.
TEST(ImageCodecs, TheProgramModuleIsFound) {
    EXPECT_TRUE(vptest::FileExists(ImageCodecsModulePath())) << ImageCodecsModulePath();
}
