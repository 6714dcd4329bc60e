// The whole main window with a video opened the way the program opens it (ffprobe and ffmpeg
// into the per-user folder), showing frame 0 with "Blur" at the default strength, feather and
// padding. The screenshot is read back from the screen and checked: it shows a picture, the
// detected face is smoother than the same place of the unblurred frame, and the picture away from
// the face is the frame itself.
#include <algorithm>

#include <opencv2/imgproc.hpp>
#include <wx/image.h>

#include "app/media_tools.h"
#include "controls/radio_button.h"
#include "detector/face_masker.h"
#include "main_frame_gui_support.h"

namespace {

using mwtest::FrameTest;

// The image's pixels as an OpenCV matrix (a copy; wxImage holds RGB rows without padding).
cv::Mat ToMat(const wxImage& image) {
    cv::Mat wrapped(image.GetHeight(), image.GetWidth(), CV_8UC3, image.GetData());
    return wrapped.clone();
}

// Mean over the rectangle of each pixel's 5 x 5 luminance variance.
double LocalVariance(const cv::Mat& rgb, const cv::Rect& r) {
    cv::Mat gray, g, mean, meanSq;
    cv::cvtColor(rgb(r), gray, cv::COLOR_RGB2GRAY);
    gray.convertTo(g, CV_64F);
    cv::boxFilter(g, mean, CV_64F, cv::Size(5, 5));
    cv::boxFilter(g.mul(g), meanSq, CV_64F, cv::Size(5, 5));
    cv::Mat variance = meanSq - mean.mul(mean);
    return cv::mean(variance)[0];
}

// Variance of the luminance over the whole image.
double GlobalVariance(const cv::Mat& rgb) {
    cv::Mat gray;
    cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
    cv::Scalar mean, deviation;
    cv::meanStdDev(gray, mean, deviation);
    return deviation[0] * deviation[0];
}

// Frame rectangle -> rectangle of the view inside the player (the frame shown whole, fitted).
cv::Rect FrameToView(const cv::Rect& r, double sx, double sy) {
    return cv::Rect(cv::Point(static_cast<int>(r.x * sx + 0.5), static_cast<int>(r.y * sy + 0.5)),
                    cv::Point(static_cast<int>(r.br().x * sx + 0.5), static_cast<int>(r.br().y * sy + 0.5)));
}

TEST_F(FrameTest, ScreenshotOfTheWholeWindowWithAVideoLoaded) {
    const std::string video = vptest::Fixture("face_zoom.mp4");
    VP_REQUIRE_FILE(video);
    if (!FindMediaTools().Present()) GTEST_SKIP() << "ffmpeg or ffprobe absent, test skipped";
    if (!ptest::SharedDetector()) GTEST_SKIP() << "no detector model, test skipped";
    frame->SetSize(1280, 800);
    mwtest::Pump(100);

    // "Blur", with the sliders left at their start values.
    frame->playerContainer->GetEffectChoice()->SetSelection(1);
    wxCommandEvent choice(wxEVT_CHECKBOX, ID_EFFECT_CHOICE + 1);
    frame->playerContainer->GetEventHandler()->ProcessEvent(choice);
    EXPECT_EQ(frame->playerContainer->GetEffect(), 1);
    EXPECT_EQ(frame->GetStrength(), 4);
    EXPECT_EQ(frame->GetFeather(), 4);
    EXPECT_EQ(frame->GetPadding(), 4);

    ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(video), 3))
        << (messages.empty() ? wxString("no message") : messages.back());
    EXPECT_EQ(frame->GetCurrentFrame(), 0);
    ASSERT_NE(frame->faceMasker, nullptr);
    ASSERT_GE(frame->faceMasker->faceCount, 1);
    ASSERT_FALSE(frame->faceMasker->faces.empty());
    frame->RefreshInterfaceState();
    frame->Raise();
    const int paints = frame->player->paintCount;
    ASSERT_TRUE(mwtest::PumpUntil([&] { return frame->player->paintCount > paints; }, 5000));
    mwtest::Pump(200);

    const std::string path = vptest::SaveScreenshot(frame, "main-window-video-loaded");
    wxImage saved;
    ASSERT_TRUE(saved.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) << path;
    EXPECT_EQ(saved.GetWidth(), frame->GetClientSize().x);
    EXPECT_EQ(saved.GetHeight(), frame->GetClientSize().y);
    const cv::Mat shot = ToMat(saved);
    // Not blank: a picture, not one colour.
    EXPECT_GT(GlobalVariance(shot), 100.0);

    // Where the player's view lies in the screenshot. The frame is shown whole (fitted).
    Player* player = frame->player;
    const ViewGeometry& g = player->GetGeometry();
    ASSERT_EQ(player->zoomMode, 0);
    ASSERT_GT(g.viewWidth, 0);
    ASSERT_GT(g.viewHeight, 0);
    const wxPoint offset = player->ClientToScreen(wxPoint(0, 0)) - frame->ClientToScreen(wxPoint(0, 0));
    const cv::Rect view(offset.x + g.marginLeft, offset.y + g.marginTop, g.viewWidth, g.viewHeight);
    ASSERT_EQ(view & cv::Rect(0, 0, shot.cols, shot.rows), view) << "the view lies outside the window";
    // The player's part lies below the menu bar and above the video toolbar.
    EXPECT_GE(offset.y, MyFrame::kMenuBarHeight);
    VideoToolbar* toolbar = Toolbar();
    ASSERT_TRUE(toolbar->IsShown());
    const int toolbarTop = toolbar->ClientToScreen(wxPoint(0, 0)).y - frame->ClientToScreen(wxPoint(0, 0)).y;
    EXPECT_GE(toolbarTop, view.br().y);
    EXPECT_LT(toolbarTop, shot.rows);

    // The unblurred frame 0 scaled the way the player scales what it paints.
    wxImage source(frame->width, frame->height, false);
    std::copy(player->sourceBuffer, player->sourceBuffer + static_cast<size_t>(frame->width) * frame->height * 3,
              source.GetData());
    const cv::Mat plain = ToMat(source.Scale(g.viewWidth, g.viewHeight, wxIMAGE_QUALITY_NORMAL));
    const cv::Mat shown = shot(view).clone();
    const double sx = static_cast<double>(g.viewWidth) / frame->width;
    const double sy = static_cast<double>(g.viewHeight) / frame->height;
    const cv::Rect inView(0, 0, g.viewWidth, g.viewHeight);

    for (const FaceDetection& face : frame->faceMasker->faces) {
        // The middle half of the face's box lies inside its ellipse whatever the padding.
        const cv::Rect box = face.box;
        const cv::Rect inner(box.x + box.width / 4, box.y + box.height / 4, box.width / 2, box.height / 2);
        const cv::Rect r = FrameToView(inner, sx, sy) & inView;
        ASSERT_GT(r.area(), 25) << "face box " << box;
        const double blurred = LocalVariance(shown, r), unblurred = LocalVariance(plain, r);
        EXPECT_LT(blurred, 0.5 * unblurred) << "face box " << box << ": " << blurred << " vs " << unblurred;
    }

    // Away from every face (its box grown by half on each side) the screen shows the frame itself.
    cv::Mat faceFree(frame->height, frame->width, CV_8U, cv::Scalar(255));
    for (const FaceDetection& face : frame->faceMasker->faces) {
        const cv::Rect box = face.box;
        const cv::Rect grown(box.x - box.width / 2, box.y - box.height / 2, box.width * 2, box.height * 2);
        faceFree(grown & cv::Rect(0, 0, frame->width, frame->height)).setTo(0);
    }
    cv::Mat freeInView;
    cv::resize(faceFree, freeInView, inView.size(), 0, 0, cv::INTER_NEAREST);
    cv::erode(freeInView, freeInView, cv::Mat(), cv::Point(-1, -1), 2);
    if (cv::countNonZero(freeInView) > 1000) {
        cv::Mat difference;
        cv::absdiff(shown, plain, difference);
        const cv::Scalar mean = cv::mean(difference, freeInView);
        EXPECT_LT((mean[0] + mean[1] + mean[2]) / 3, 6.0) << "the picture away from the face differs from the frame";
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

}  // namespace
