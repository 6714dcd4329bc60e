// The video toolbar: counters, the seek slider and the buttons at the first and last frame.
#include "controls/bitmap_buttons.h"
#include "controls/slider.h"
#include "main_frame_gui_support.h"

namespace {

using mwtest::FrameTest;

void Click(wxWindow* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

TEST_F(FrameTest, CountersShowTheFrameAndItsTime) {
    const std::string video = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(video);
    ASSERT_TRUE(OpenFixture(video));
    VideoToolbar* toolbar = Toolbar();
    EXPECT_EQ(toolbar->GetFrameField()->GetValue(), "1");
    EXPECT_EQ(toolbar->GetFrameCountDisplay()->GetText(), "/50");
    EXPECT_EQ(toolbar->GetSecondsCounter()->GetText(), "00:");
    frame->GoToFrame(37);
    EXPECT_EQ(toolbar->GetFrameField()->GetValue(), "38");
    EXPECT_EQ(toolbar->GetSecondsCounter()->GetText(), "01:");
    EXPECT_EQ(toolbar->GetHundredthsCounter()->GetText(), "48");
    EXPECT_EQ(toolbar->GetSeekSlider()->GetValue(), 38);
    // With a frame rate of 0 the time and the count are blank, the frame number stays.
    toolbar->SetFps(0.0f);
    toolbar->UpdateCounters(3);
    EXPECT_EQ(toolbar->GetFrameField()->GetValue(), "4");
    EXPECT_TRUE(toolbar->GetFrameCountDisplay()->GetText().empty());
    EXPECT_TRUE(toolbar->GetHoursCounter()->GetText().empty());
    // The GTK entry keeps the 16-pixel height of the layout.
    EXPECT_EQ(toolbar->GetFrameField()->GetSize().y, 16);
    EXPECT_EQ(toolbar->GetSize().y, VideoToolbar::kHeight);
}

TEST_F(FrameTest, SeekSliderSendsTheFrameBeforeItsValue) {
    const std::string video = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(video);
    ASSERT_TRUE(OpenFixture(video));
    MySlider* slider = Toolbar()->GetSeekSlider();
    EXPECT_EQ(slider->GetMax(), 50);
    slider->SetValue(21);
    commands.clear();
    wxCommandEvent moved(wxEVT_SLIDER, VideoToolbar::kSeekSliderId);
    moved.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(moved);
    EXPECT_EQ(commands, std::vector<int>{EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE});
    EXPECT_EQ(frame->GetCurrentFrame(), 20);
}

TEST_F(FrameTest, ButtonsAtTheFirstAndLastFrame) {
    const std::string video = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(video);
    // No media: the buttons are disabled and their commands do nothing.
    Click(Toolbar()->GetLastButton());
    EXPECT_TRUE(commands.empty());
    ASSERT_TRUE(OpenFixture(video));
    frame->RefreshInterfaceState();
    commands.clear();
    Click(Toolbar()->GetPreviousButton());  // disabled at frame 0
    Click(Toolbar()->GetFirstButton());
    EXPECT_TRUE(commands.empty());
    Click(Toolbar()->GetNextButton());
    EXPECT_EQ(frame->GetCurrentFrame(), 1);
    frame->RefreshInterfaceState();
    Click(Toolbar()->GetLastButton());
    EXPECT_EQ(frame->GetCurrentFrame(), 49);
    frame->RefreshInterfaceState();
    commands.clear();
    Click(Toolbar()->GetNextButton());
    Click(Toolbar()->GetLastButton());
    EXPECT_TRUE(commands.empty());
    Click(Toolbar()->GetPreviousButton());
    EXPECT_EQ(frame->GetCurrentFrame(), 48);
    frame->RefreshInterfaceState();
    Click(Toolbar()->GetFirstButton());
    EXPECT_EQ(frame->GetCurrentFrame(), 0);
}

}  // namespace
