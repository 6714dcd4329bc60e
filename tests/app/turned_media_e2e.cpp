// Phone videos in the main window: a clip stored turned (with the display matrix that shows it
// upright) and with sound is opened through the tools, shown upright at its shown size, its faces
// found where they are in the same clip stored upright, and exported upright with no turn left in
// the file. A variable-rate clip's toolbar shows each frame's own time.
#include "main_frame_gui_support.h"

#include <cmath>

#include <wx/image.h>
#include <wx/log.h>

#include "app/export_tools.h"
#include "app/main_frame.h"
#include "app/video_toolbar.h"
#include "codec/decode.h"
#include "codec_test_util.h"
#include "turned_clips.h"

namespace {

const int kFrames = 20;  // a video export needs at least 16

class TurnedMedia : public mwtest::ToolsFrameTest {
protected:
    bool Open(const std::string& path) {
        return frame->OpenMediaWithTools(wxString::FromUTF8(path), 3);
    }
    // The faces the window found in frame n.
    std::vector<cv::Rect> FacesAt(int n) {
        frame->GoToFrame(n);
        mwtest::Pump(50);
        std::vector<cv::Rect> boxes;
        if (frame->faceMasker)
            for (const FaceDetection& face : frame->faceMasker->faces) boxes.push_back(face.box);
        return boxes;
    }
};

struct TurnedCase {
    int codec;  // in codectest::kClipCodecs
    int turn;   // in codectest::kDisplayTurns
};

class TurnedClip : public TurnedMedia, public ::testing::WithParamInterface<TurnedCase> {};

// H.264 in MOV and HEVC in MP4 (as phones record), a quarter turn each way, a half turn and a mirror.
TEST_P(TurnedClip, IsShownDetectedAndExportedUpright) {
    PTEST_REQUIRE_DETECTOR();
    const std::string photo = vptest::FacePhoto("selfie-1.jpg");
    VP_REQUIRE_FILE(photo);
    codectest::QuietFfmpeg();
    const codectest::ClipCodec& codec = codectest::kClipCodecs[GetParam().codec];
    const codectest::DisplayTurn& turn = codectest::kDisplayTurns[GetParam().turn];
    const std::string ext = std::string(".") + codec.extension;
    const std::string upright = home.file("upright" + ext), stored = home.file("stored" + ext),
                      turned = home.file("turned" + ext);
    ASSERT_TRUE(codectest::MakePhotoClip(upright, photo, "240x320", "null", kFrames, codec, true));
    ASSERT_TRUE(codectest::MakePhotoClip(stored, photo, "240x320", turn.storeFilter, kFrames, codec, true));
    ASSERT_TRUE(codectest::CopyWithDisplayMatrix(stored, turned, turn));

    // The clip stored upright: its faces, and its export.
    ASSERT_TRUE(Open(upright)) << (messages.empty() ? "" : messages.back());
    const std::vector<cv::Rect> faces0 = FacesAt(0), faces7 = FacesAt(7);
    ASSERT_FALSE(faces0.empty()) << "no face in the upright clip";
    const std::string uprightImage = home.file("upright7.png");
    ASSERT_TRUE(frame->player->ExportImage(wxString::FromUTF8(uprightImage)));
    const std::string uprightOut = home.file("upright_out.mp4");
    ASSERT_EQ(0, ExportWhole(uprightOut)) << (messages.empty() ? "" : messages.back());
    frame->CloseMediaWithTools();

    // The turned one, through the window's open (with its sound, as a phone records it).
    ASSERT_TRUE(Open(turned)) << (messages.empty() ? "" : messages.back());
    EXPECT_FALSE(frame->audioPath.empty()) << "the clip has sound";
    EXPECT_EQ(240, frame->width);
    EXPECT_EQ(320, frame->height);
    frame->RefreshInterfaceState();
    EXPECT_TRUE(frame->GetStatusText(1).StartsWith("240x320")) << frame->GetStatusText(1);
    for (const auto& [n, expected] : {std::make_pair(0, faces0), std::make_pair(7, faces7)}) {
        const std::vector<cv::Rect> found = FacesAt(n);
        ASSERT_EQ(expected.size(), found.size()) << "faces in frame " << n;
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(expected[i].x, found[i].x, 6) << "frame " << n;
            EXPECT_NEAR(expected[i].y, found[i].y, 6) << "frame " << n;
            EXPECT_NEAR(expected[i].width, found[i].width, 6) << "frame " << n;
        }
    }
    // The image export of the frame shown: the upright picture, as the upright clip's.
    const std::string turnedImage = home.file("turned7.png");
    ASSERT_TRUE(frame->player->ExportImage(wxString::FromUTF8(turnedImage)));
    {
        wxLogNull quiet;
        wxImage a(wxString::FromUTF8(uprightImage)), b(wxString::FromUTF8(turnedImage));
        ASSERT_TRUE(a.IsOk() && b.IsOk());
        ASSERT_EQ(wxSize(240, 320), b.GetSize());
        EXPECT_LT(codectest::MeanDifference(a.GetData(), b.GetData(), 240 * 320 * 3), 5.0) << "the exported image";
    }
    const std::string turnedOut = home.file("turned_out.mp4");
    ASSERT_EQ(0, ExportWhole(turnedOut)) << (messages.empty() ? "" : messages.back());
    EXPECT_TRUE(messages.empty()) << messages.front();

    // The export: upright pixels at the shown size, no display matrix, the faces hidden where the
    // upright clip's export hides them.
    const codectest::ProbedPicture probed = codectest::ProbePicture(turnedOut);
    EXPECT_EQ(240, probed.width);
    EXPECT_EQ(320, probed.height);
    EXPECT_FALSE(probed.hasMatrix) << "rotation " << probed.rotation;
    const auto a = codectest::FfmpegPictures(uprightOut, nullptr, false, 240, 320, kFrames);
    const auto b = codectest::FfmpegPictures(turnedOut, nullptr, false, 240, 320, kFrames);
    ASSERT_EQ(static_cast<size_t>(kFrames), a.size());
    ASSERT_EQ(static_cast<size_t>(kFrames), b.size());
    for (int n = 0; n < kFrames; ++n)
        EXPECT_LT(codectest::MeanDifference(a[n].data(), b[n].data(), a[n].size()), 5.0) << "exported frame " << n;
}

INSTANTIATE_TEST_SUITE_P(Clips, TurnedClip,
                         ::testing::Values(TurnedCase{1, 0}, TurnedCase{1, 1}, TurnedCase{2, 2}, TurnedCase{2, 3},
                                           TurnedCase{0, 4}),
                         [](const ::testing::TestParamInfo<TurnedCase>& info) {
                             return std::string(codectest::kClipCodecs[info.param.codec].name) + "_" +
                                    codectest::kDisplayTurns[info.param.turn].name;
                         });

// A 16:9 PAL clip stored 720 x 576 with a sample aspect ratio of 64:45, with sound: the window shows
// it 1024 x 576, and the export is 1024 x 576 of square pixels.
TEST_F(TurnedMedia, AnAnamorphicClipIsShownAndExportedAtItsDisplayAspect) {
    codectest::QuietFfmpeg();
    const std::string clip = home.file("pal169.mp4");
    ASSERT_TRUE(codectest::Ffmpeg("-f lavfi -i testsrc2=size=1024x576:rate=25 -f lavfi -i sine=duration=0.8 -frames:v 20 "
                                  "-vf scale=720:576,setsar=64/45 -c:v libx264 -preset ultrafast -pix_fmt yuv420p "
                                  "-c:a aac '" + clip + "'"));
    ASSERT_EQ("64:45", codectest::ProbePicture(clip).sampleAspect);
    ASSERT_TRUE(Open(clip)) << (messages.empty() ? "" : messages.back());
    EXPECT_FALSE(frame->audioPath.empty()) << "the clip has sound";
    EXPECT_EQ(1024, frame->width);
    EXPECT_EQ(576, frame->height);
    frame->RefreshInterfaceState();
    EXPECT_TRUE(frame->GetStatusText(1).StartsWith("1024x576")) << frame->GetStatusText(1);
    const std::string out = home.file("pal169_out.mp4");
    ASSERT_EQ(0, ExportWhole(out)) << (messages.empty() ? "" : messages.back());
    const codectest::ProbedPicture probed = codectest::ProbePicture(out);
    EXPECT_EQ(1024, probed.width);
    EXPECT_EQ(576, probed.height);
    EXPECT_TRUE(probed.sampleAspect == "1:1" || probed.sampleAspect == "N/A" || probed.sampleAspect == "0:1")
        << probed.sampleAspect;
    // The export's pictures are ffmpeg's own decode of the clip scaled to its display aspect.
    const auto reference = codectest::FfmpegPictures(clip, "scale=1024:576", false, 1024, 576, 20);
    const auto exported = codectest::FfmpegPictures(out, nullptr, false, 1024, 576, 20);
    ASSERT_EQ(20u, reference.size());
    ASSERT_EQ(20u, exported.size());
    for (int n : {0, 10, 19})
        EXPECT_LT(codectest::MeanDifference(reference[n].data(), exported[n].data(), reference[n].size()), 5.0) << n;
}

// 25 frames at 25 fps, then 15 at 12.5 fps, with sound: the toolbar shows each frame's own time
// (frame 30 is at 1.40 s, where the average rate would put it at 1.66 s).
TEST_F(TurnedMedia, AVariableRateClipShowsEachFramesOwnTime) {
    codectest::QuietFfmpeg();
    const std::string clip = home.file("vfr.mp4");
    ASSERT_TRUE(codectest::Ffmpeg(
        "-f lavfi -i testsrc2=size=160x120:rate=25 -f lavfi -i sine=duration=2.2 -frames:v 40 "
        "-vf \"setpts='(if(lt(N,25),N,25+(N-25)*2))/25/TB'\" -fps_mode vfr -c:v libx264 -preset ultrafast "
        "-pix_fmt yuv420p -c:a aac -shortest '" + clip + "'"));
    ASSERT_TRUE(Open(clip)) << (messages.empty() ? "" : messages.back());
    ASSERT_EQ(40, frame->GetFrameCount());
    frame->GoToFrame(30);
    mwtest::Pump(30);
    VideoToolbar* toolbar = Toolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ("01:", toolbar->GetSecondsCounter()->GetText());
    EXPECT_EQ("40", toolbar->GetHundredthsCounter()->GetText());
    frame->GoToFrame(10);
    mwtest::Pump(30);
    EXPECT_EQ("00:", toolbar->GetSecondsCounter()->GetText());
    EXPECT_EQ("40", toolbar->GetHundredthsCounter()->GetText());
}

}  // namespace
