// The preview behind the export dialog and the export's progress window: while they are up the
// player keeps its view (geometry and zoom) and the screen shows the same picture outside them as
// before they opened.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/image.h>
#include <wx/timer.h>

#include "app/export_tools.h"
#include "controls/native_theme.h"
#include "controls/radio_button.h"
#include "main_frame_gui_support.h"
#include "platform/child_process.h"

namespace {

using mwtest::Pump;

// The application's event filter's part for dialogs (tooltips hidden, native widgets themed).
struct DialogWatch : wxEventFilter {
    DialogWatch() { wxEvtHandler::AddFilter(this); }
    ~DialogWatch() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override { return kit::WatchShownDialogs(event); }
};

bool SameView(const ViewGeometry& a, const ViewGeometry& b) {
    return a.zoom == b.zoom && a.clientWidth == b.clientWidth && a.clientHeight == b.clientHeight &&
           a.viewWidth == b.viewWidth && a.viewHeight == b.viewHeight && a.marginLeft == b.marginLeft &&
           a.marginTop == b.marginTop && a.scrollX == b.scrollX && a.scrollY == b.scrollY;
}

// Pixels of the player's screen picture that differ from `before`, outside the screen rectangles
// of the other top-level windows shown (the dialogs).
int ChangedOutsideDialogs(Player* player, const wxImage& before, const wxImage& now) {
    std::vector<wxRect> covered;
    for (wxWindow* top : wxTopLevelWindows)
        if (top != wxGetTopLevelParent(player) && top->IsShown()) {
            wxRect r = top->GetScreenRect();
            r.SetPosition(player->ScreenToClient(r.GetPosition()));
            covered.push_back(r.Inflate(6));
        }
    int changed = 0;
    for (int y = 0; y < std::min(before.GetHeight(), now.GetHeight()); y += 2)
        for (int x = 0; x < std::min(before.GetWidth(), now.GetWidth()); x += 2) {
            bool hidden = false;
            for (const wxRect& r : covered) hidden = hidden || r.Contains(x, y);
            if (hidden) continue;
            const int d = std::abs(before.GetRed(x, y) - now.GetRed(x, y)) +
                          std::abs(before.GetGreen(x, y) - now.GetGreen(x, y)) +
                          std::abs(before.GetBlue(x, y) - now.GetBlue(x, y));
            changed += d > 24;
        }
    return changed;
}

class PlayerDialogViewTest : public mwtest::FrameTest {};

TEST_F(PlayerDialogViewTest, ThePreviewKeepsItsViewBehindTheExportDialogAndTheProgressWindow) {
    PTEST_REQUIRE_DETECTOR();
    const std::string ffmpeg = FindTool("ffmpeg");
    if (ffmpeg.empty()) GTEST_SKIP() << "needs ffmpeg";
    // A frame larger than the view: fitted, it is shown smaller than its own size.
    const std::string clip = home.file("bars.mp4");
    ASSERT_TRUE(RunProcess({ffmpeg, "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25",
                            "-frames:v", "20", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-y",
                            clip})
                    .ok());
    ASSERT_TRUE(OpenFixture(clip));
    frame->playerContainer->GetEffectChoice()->SetSelection(1);  // "Blur": no check-mode question
    wxCommandEvent choice(wxEVT_CHECKBOX, ID_EFFECT_CHOICE + 1);
    frame->playerContainer->GetEventHandler()->ProcessEvent(choice);
    Pump(300);
    DialogWatch watch;
    Player* player = frame->player;
    const ViewGeometry fitted = player->GetGeometry();
    ASSERT_LT(fitted.zoom, 1.0);
    const wxImage before = vptest::Capture(player);

    ExportEnvironment& env = player->GetExportEnvironment();
    bool dialogChecked = false;
    env.runDialog = [&](wxWindow* window) {
        auto* dialog = wxDynamicCast(window, wxDialog);
        dialog->CallAfter([&, dialog] {
            Pump(300);
            EXPECT_TRUE(SameView(player->GetGeometry(), fitted)) << "zoom " << player->GetGeometry().zoom;
            EXPECT_EQ(ChangedOutsideDialogs(player, before, vptest::Capture(player)), 0)
                << "behind the export dialog";
            dialogChecked = true;
            dialog->EndModal(wxID_OK);
        });
        return dialog->ShowModal();
    };
    env.selectFile = [&](const wxString&, const wxString&, const wxString&, const wxString&, int*) {
        return wxString::FromUTF8(home.file("out.mp4"));
    };
    env.launch = [](const wxString&) {};
    // The progress window (the real one) during the export: looked at a few times.
    int progressChecks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!player->exporting || progressChecks >= 3) return;
        ++progressChecks;
        EXPECT_TRUE(SameView(player->GetGeometry(), fitted)) << "zoom " << player->GetGeometry().zoom;
        EXPECT_EQ(ChangedOutsideDialogs(player, before, vptest::Capture(player)), 0) << "behind the progress window";
    });
    timer.Start(150);
    wxCommandEvent exportCommand(wxEVT_MENU, ID_EXPORT_VIDEO);
    frame->GetEventHandler()->ProcessEvent(exportCommand);
    timer.Stop();
    Pump(200);
    EXPECT_TRUE(dialogChecked);
    EXPECT_GT(progressChecks, 0);
    EXPECT_TRUE(SameView(player->GetGeometry(), fitted));
    EXPECT_TRUE(vptest::FileExists(home.file("out.mp4")));
}

}  // namespace
