// During a video export the main window's picture, frame counter and face count name the same
// frame: the frame shown before the export, sampled together at every progress step.
#include "main_frame_gui_support.h"

#include <cmath>

#include "controls/static_text.h"

#include "app/editor_panel.h"
#include "app/export_tools.h"
#include "app/video_toolbar.h"

namespace {

using mwtest::FrameTest;

// The mean difference of two captures of the same size (255 when the sizes differ).
double MeanDifference(const wxImage& a, const wxImage& b) {
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return 255.0;
    const size_t bytes = static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3;
    double sum = 0;
    for (size_t i = 0; i < bytes; ++i) sum += std::abs(int(a.GetData()[i]) - int(b.GetData()[i]));
    return sum / static_cast<double>(bytes);
}

TEST_F(FrameTest, TheCountersStayWithThePictureDuringAnExport) {
    const std::string video = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(video);
    ASSERT_TRUE(OpenFixture(video));
    Player* player = frame->player;
    PlayerCommand go;
    go.frameIndex = 30;  // a frame of its own picture, away from the start
    player->host->Dispatch(EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE, &go);
    vptest::Pump(300);
    auto* container = dynamic_cast<PlayerContainer*>(player->GetParent());
    ASSERT_TRUE(container && container->GetVideoToolbar());
    MyEditableCounter* counter = container->GetVideoToolbar()->GetFrameField();
    auto faces = [&] { return frame->statusTexts[2] ? frame->statusTexts[2]->GetText() : wxString(); };
    const wxString counterBefore = counter->GetValue(), facesBefore = faces();
    const wxImage pictureBefore = vptest::Capture(player);
    ASSERT_EQ(counterBefore, "31");
    ASSERT_TRUE(pictureBefore.IsOk());

    ExportEnvironment& env = player->GetExportEnvironment();
    env.showBusyInfo = false;
    env.launch = [](const wxString&) {};
    int samples = 0;
    std::vector<std::string> mismatches;
    env.progress = [&](int percent, const wxString&) {
        vptest::Pump(10);  // the idle updates and the paints of the moment
        ++samples;
        const wxString shownCounter = counter->GetValue(), shownFaces = faces();
        const double difference = MeanDifference(vptest::Capture(player), pictureBefore);
        if (shownCounter != counterBefore || shownFaces != facesBefore || difference > 2.0)
            mismatches.push_back(std::to_string(percent) + "%: counter " + std::string(shownCounter.utf8_str()) +
                                 ", faces \"" + std::string(shownFaces.utf8_str()) + "\", picture difference " +
                                 std::to_string(difference));
        return true;
    };
    player->exportSettings.startFrame = 1;
    player->exportSettings.endFrame = player->frameCount;
    ASSERT_EQ(player->ExportFrames(wxString::FromUTF8(home.file("counted.mp4"))), 0)
        << (messages.empty() ? "" : messages.back());
    EXPECT_GT(samples, 10);
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " of " << samples << " samples differ, first: "
                                    << mismatches[0];
    vptest::Pump(200);
    EXPECT_EQ(counter->GetValue(), counterBefore) << "the frame shown before is shown again";
    EXPECT_EQ(faces(), facesBefore);
}

}  // namespace
