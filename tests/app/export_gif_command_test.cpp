// The main window's animated GIF command: with a video open it runs the GIF flow (its dialog), and
// without media, or with a still image, it does nothing.
#include "main_frame_gui_support.h"

#include "app/export_tools.h"
#include "dialogs/export_gif_dialog.h"

namespace {

using mwtest::FrameTest;

TEST_F(FrameTest, TheGifCommandOpensTheGifDialogForAVideo) {
    const std::string video = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(video);
    int gifDialogs = 0, otherDialogs = 0;
    wxSize frameSize;
    auto record = [&](wxWindow* w) {
        if (auto* d = dynamic_cast<ExportGIFDialog*>(w)) {
            ++gifDialogs;
            frameSize = wxSize(d->srcWidth, d->srcHeight);
        } else {
            ++otherDialogs;
        }
        return static_cast<int>(wxID_CANCEL);
    };
    auto gifCommand = [&] {
        wxCommandEvent menu(wxEVT_MENU, 170);
        frame->GetEventHandler()->ProcessEvent(menu);
    };
    frame->player->GetExportEnvironment().runDialog = record;
    gifCommand();  // no media yet: nothing happens
    EXPECT_EQ(gifDialogs + otherDialogs, 0) << "no dialog without media";

    const std::string image = vptest::Fixture("seq/img_0000.png");
    VP_REQUIRE_FILE(image);
    ASSERT_TRUE(frame->OpenMedia(wxString::FromUTF8(image), 1));
    ASSERT_TRUE(frame->player->imageLoaded);
    gifCommand();  // a still image: nothing happens either
    EXPECT_EQ(gifDialogs + otherDialogs, 0) << "no dialog for a still image";

    ASSERT_TRUE(OpenFixture(video));
    frame->player->GetExportEnvironment().runDialog = record;
    gifCommand();
    EXPECT_EQ(gifDialogs, 1);
    EXPECT_EQ(otherDialogs, 0);
    EXPECT_EQ(frameSize, wxSize(frame->player->width, frame->player->height));
    EXPECT_TRUE(messages.empty()) << messages[0];
}

}  // namespace
