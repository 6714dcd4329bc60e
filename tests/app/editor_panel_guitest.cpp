// The editor panel: every slider and effect choice sends one mask refresh; the frame field.
#include "controls/radio_button.h"
#include "controls/slider.h"
#include "main_frame_gui_support.h"

namespace {

using mwtest::FrameTest;

// `commands` is cleared before each case and compared with a one-element list, so a missing
// refresh and a doubled one both fail.
TEST_F(FrameTest, EachSliderAndChoiceSendsOneMaskRefresh) {
    const std::string video = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(video);
    ASSERT_TRUE(OpenFixture(video));
    PlayerContainer* panel = frame->playerContainer;
    struct SliderCase {
        MySlider* slider;
        int value;
        // A pointer to the getter lets one loop check that each slider changed its own setting.
        int (PlayerContainer::*get)() const;
    };
    const SliderCase sliders[] = {
        {panel->GetStrengthSlider(), 7, &PlayerContainer::GetStrength},
        {panel->GetFeatherSlider(), 12, &PlayerContainer::GetFeather},
        {panel->GetPaddingSlider(), 0, &PlayerContainer::GetPadding},
    };
    for (const SliderCase& c : sliders) {
        SCOPED_TRACE(c.slider->GetId());
        commands.clear();
        c.slider->SetValue(c.value);
        // The test builds the event a user's drag would cause; SetValue only places the slider.
        wxCommandEvent moved(wxEVT_SLIDER, c.slider->GetId());
        moved.SetEventObject(c.slider);
        c.slider->GetEventHandler()->ProcessEvent(moved);
        EXPECT_EQ(commands, std::vector<int>{EVT_PERFORM_AI_UPDATE});
        EXPECT_EQ((panel->*c.get)(), c.value);
    }
    for (int item = 0; item < 3; ++item) {
        SCOPED_TRACE(item);
        commands.clear();
        panel->GetEffectChoice()->SetSelection(item);
        // Each choice has its own id, counted up from ID_EFFECT_CHOICE: item 2 sends
        // ID_EFFECT_CHOICE + 2, and GetEffect must then return 2.
        wxCommandEvent chosen(wxEVT_CHECKBOX, ID_EFFECT_CHOICE + item);
        chosen.SetEventObject(panel->GetEffectChoice());
        panel->GetEffectChoice()->GetEventHandler()->ProcessEvent(chosen);
        EXPECT_EQ(commands, std::vector<int>{EVT_PERFORM_AI_UPDATE});
        EXPECT_EQ(panel->GetEffect(), item);
    }
    // The setters limit the value and send nothing.
    commands.clear();
    // 50 is cut to the upper bound 10, and -3 is raised to the lower bound 0.
    panel->SetStrength(50);
    panel->SetFeather(-3);
    EXPECT_EQ(panel->GetStrength(), 10);
    EXPECT_EQ(panel->GetFeather(), 0);
    EXPECT_TRUE(commands.empty());
    // Id 103 reaches no handler of the panel.
    wxCommandEvent unknown(wxEVT_BUTTON, 103);
    // A command event also climbs to parent windows, so false means that none of them took it
    // either.
    EXPECT_FALSE(panel->GetEventHandler()->ProcessEvent(unknown));
}

TEST_F(FrameTest, FrameFieldGoesToTheTypedFrameOrRestoresTheCounter) {
    const std::string video = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(video);
    ASSERT_TRUE(OpenFixture(video));
    VideoToolbar* toolbar = Toolbar();
    // The event carries no text, so the handler has to read the field itself; the same event
    // serves all three entries.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, toolbar->GetFrameField()->GetId());
    toolbar->GetFrameField()->ChangeValue("17");
    toolbar->GetEventHandler()->ProcessEvent(enter);
    // The field counts from 1 and GetCurrentFrame from 0, so typing 17 leads to frame 16.
    EXPECT_EQ(frame->GetCurrentFrame(), 16);
    toolbar->GetFrameField()->ChangeValue("");
    toolbar->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(frame->GetCurrentFrame(), 16);
    EXPECT_EQ(toolbar->GetFrameField()->GetValue(), "17");
    // A number out of range is refused, not limited to the last frame: the position stays at 16
    // and the field returns to 17.
    toolbar->GetFrameField()->ChangeValue("999");
    toolbar->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(frame->GetCurrentFrame(), 16);
    EXPECT_EQ(toolbar->GetFrameField()->GetValue(), "17");
}

}  // namespace
