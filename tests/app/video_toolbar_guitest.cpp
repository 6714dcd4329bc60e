// The video toolbar: counters, the seek slider and the buttons at the first and last frame.
#include "controls/bitmap_buttons.h"
#include "controls/slider.h"

#include <wx/frame.h>
#include "main_frame_gui_support.h"

namespace {

using mwtest::FrameTest;

// Sends the button's command straight to its event handler, without pointer or focus. ProcessEvent
// runs the handlers before it returns, so a test can check the result on the next line. The event
// object has to be set by hand because a new command event has none.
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
    // The field counts from 1 while frame indices count from 0, so index 0 shows as "1" and index
    // 37 below as "38".
    EXPECT_EQ(toolbar->GetFrameField()->GetValue(), "1");
    EXPECT_EQ(toolbar->GetFrameCountDisplay()->GetText(), "/50");
    EXPECT_EQ(toolbar->GetSecondsCounter()->GetText(), "00:");
    frame->GoToFrame(37);
    EXPECT_EQ(toolbar->GetFrameField()->GetValue(), "38");
    // Index 37 at 25 frames a second is 37 / 25 = 1.48 s, hence "01:" here and "48" in the
    // hundredths.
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
    // The slider uses the field's numbering from 1, so its maximum is the frame count and not the
    // last index, 49.
    EXPECT_EQ(slider->GetMax(), 50);
    slider->SetValue(21);
    // Drops what opening the video may have recorded, so that the comparison below sees only the
    // slider's command.
    commands.clear();
    wxCommandEvent moved(wxEVT_SLIDER, VideoToolbar::kSeekSliderId);
    moved.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(moved);
    EXPECT_EQ(commands, std::vector<int>{EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE});
    // Slider value 21 stands for index 20.
    EXPECT_EQ(frame->GetCurrentFrame(), 20);
}

TEST_F(FrameTest, ButtonsAtTheFirstAndLastFrame) {
    const std::string video = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(video);
    // No media: the buttons are disabled and their commands do nothing.
    Click(Toolbar()->GetLastButton());
    EXPECT_TRUE(commands.empty());
    ASSERT_TRUE(OpenFixture(video));
    // Brings the buttons' enabled state in line with the current frame. The test repeats it after
    // the moves to frames 1, 49 and 48, before it relies on the state that belongs to the new
    // position.
    frame->RefreshInterfaceState();
    commands.clear();
    Click(Toolbar()->GetPreviousButton());  // disabled at frame 0
    Click(Toolbar()->GetFirstButton());
    EXPECT_TRUE(commands.empty());
    Click(Toolbar()->GetNextButton());
    EXPECT_EQ(frame->GetCurrentFrame(), 1);
    frame->RefreshInterfaceState();
    Click(Toolbar()->GetLastButton());
    // The last of 50 frames has index 49.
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

// The time, the frame field and the frame count share one font and fit their places side by
// side; the seek slider's value text stays inside a narrow window at the first and the last frame.
TEST_F(FrameTest, CounterInOneFontAndSeekLabelInsideTheWindow) {
    auto* host = new wxFrame(nullptr, wxID_ANY, "toolbar", wxPoint(40, 40), wxSize(420, 60));
    auto* toolbar = new VideoToolbar(host, wxSize(420, VideoToolbar::kHeight), nullptr);
    host->Show();
    // The client area can be smaller than the 420 pixels asked for, so the toolbar takes its width
    // from the window. The slider is fitted afterwards, when that width is known.
    toolbar->SetSize(0, 0, host->GetClientSize().x, VideoToolbar::kHeight);
    toolbar->FitSeekSlider();
    // Rate and count are set by hand because no video is open: 200 frames, so the last index is
    // 199.
    toolbar->SetFps(25.0f);
    toolbar->SetFrameCount(200);
    toolbar->ShowCounters();
    const int points = toolbar->GetFrameField()->GetFont().GetPointSize();
    // Listed from left to right, which the overlap check in the loop relies on. Each text is a
    // wide one for its place, so a counter that holds it has room for ordinary values.
    struct Part {
        MyCounter* counter;
        const char* widest;
    } parts[] = {{toolbar->GetHoursCounter(), "9:"},
                 {toolbar->GetMinutesCounter(), "59:"},
                 {toolbar->GetSecondsCounter(), "59:"},
                 {toolbar->GetHundredthsCounter(), "99"},
                 {toolbar->GetFrameCountDisplay(), "/20000"}};
    // The first pixel column free after the parts checked so far. GetRight is the last column
    // inside a rectangle, hence the + 1: a part at x 10 with width 20 ends at 29, and the next may
    // start at 30.
    int right = 0;
    for (const Part& p : parts) {
        SCOPED_TRACE(p.widest);
        EXPECT_EQ(p.counter->GetDrawnFont().GetPointSize(), points);
        EXPECT_LE(p.counter->TextWidth(p.widest), p.counter->GetSize().x);
        EXPECT_GE(p.counter->GetPosition().x, right) << "overlaps the part before it";
        right = p.counter->GetRect().GetRight() + 1;
    }
    // The field is a text entry and not a MyCounter, so it is checked apart from the loop: it has
    // to lie between the hundredths and the frame count.
    const wxRect field = toolbar->GetFrameField()->GetRect();
    EXPECT_GE(field.x, toolbar->GetHundredthsCounter()->GetRect().GetRight() + 1);
    EXPECT_LE(field.GetRight(), toolbar->GetFrameCountDisplay()->GetPosition().x);
    // After the loop `right` is the end of the frame count, the last part before the slider.
    EXPECT_GE(toolbar->GetSeekSlider()->GetPosition().x, right);

    MySlider* slider = toolbar->GetSeekSlider();
    const wxRect window(wxPoint(0, 0), host->GetClientSize());
    // The two ends of the slider are where its centred-on-the-thumb text would most easily leave
    // the window.
    for (int frameIndex : {0, 199}) {
        SCOPED_TRACE(frameIndex);
        toolbar->UpdateCounters(frameIndex);
        wxRect label = slider->GetValueTextRect();
        ASSERT_FALSE(label.IsEmpty());
        // The label's rectangle is relative to the slider. Adding the slider's place in the
        // toolbar and the toolbar's place in the window gives client coordinates, the ones
        // `window` uses.
        label.Offset(slider->GetPosition() + toolbar->GetPosition());
        EXPECT_TRUE(window.Contains(label)) << label.x << "+" << label.width << " in " << window.width;
    }
    vptest::Pump(100);
    vptest::SaveScreenshot(host, "video-toolbar-narrow-last-frame");
    // Destroy only queues a top-level window for deletion; the events handled afterwards let it
    // go, and the toolbar goes with it as its child.
    host->Destroy();
    vptest::Pump(30);
}

}  // namespace
