// The animated GIF flow end to end: the dialog's range and size, the file choice with the ".gif"
// extension forced, the export of the face clip with "Blur" (checked by ffprobe and by the face
// detector), and the failures that must leave no file behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include "app/export_flow.h"
#include "app/export_tools.h"
#include "app/player.h"
#include "controls/spin_ctrl.h"
#include "dialogs/export_gif_dialog.h"
#include "platform/child_process.h"
#include "platform/folders.h"
#include "clip_export_fixture.h"
#include "player_test_support.h"
#include "test_support.h"

namespace {

using exporttest::ClipExportTest;
using exporttest::DecodeRgb;
using exporttest::Probe;

// The new extension replaces what follows the last dot of the file name, and a dot in a folder's
// name does not count: "/t/my.videos/anim" gets ".gif" added, while "anim.tar.png" loses just
// ".png". An upper-case "GIF" is rewritten in lower case too.
TEST(GifFlowRules, TheExtensionIsForcedInTheFileNameOnly) {
    struct Case {
        const char* chosen;
        const char* forced;
    } cases[] = {{"/t/anim.png", "/t/anim.gif"},
                 {"/t/anim", "/t/anim.gif"},
                 {"/t/my.videos/anim", "/t/my.videos/anim.gif"},
                 {"/t/anim.GIF", "/t/anim.gif"},
                 {"anim.tar.png", "anim.tar.gif"}};
    for (const Case& c : cases) EXPECT_EQ(ForceExtension(c.chosen, "gif"), c.forced) << c.chosen;
}

// The two layer numbers count from 0 and come in either order; the range counts from 1 and
// includes both ends. So 40 and 10 become 11 to 41, and 95 and 120 of 100 frames are cut to 95 and
// 99, giving 96 to 100. Two equal ends, or ends that both lie past the last frame, give no range.
TEST(GifFlowRules, TheLayerSelectionGivesTheRange) {
    struct Case {
        int a, b, frames;
        bool changed;
        int start, end;
    } cases[] = {{40, 10, 100, true, 11, 41}, {95, 120, 100, true, 96, 100}, {7, 7, 100, false, 0, 0},
                 {120, 150, 100, false, 0, 0}, {-5, 3, 100, true, 1, 4}};
    for (const Case& c : cases) {
        int start = 0, end = 0;
        EXPECT_EQ(SelectionRange(c.a, c.b, c.frames, &start, &end), c.changed) << c.a << ".." << c.b;
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

// Runs ExportGifDialog with its questions answered from the fields below. The hooks read these
// when they are called, so a test can change them between two exports without opening the clip
// again.
class GifExport : public ClipExportTest {
protected:
    void Open(const std::string& clip) {
        ASSERT_NO_FATAL_FAILURE(OpenClip(clip, 36, "gif"));
        ExportEnvironment& e = player->GetExportEnvironment();
        e.selectFile = [this](const wxString& message, const wxString&, const wxString& name, const wxString&,
                              int*) {
            offeredMessage = message;
            offeredName = name;
            return chosen;
        };
        // The dialog as the user leaves it: the range and the size, then OK.
        e.runDialog = [this](wxWindow* w) {
            // A window of another kind is answered with cancel, so an unexpected dialog cannot
            // pass for the GIF one.
            auto* d = dynamic_cast<ExportGIFDialog*>(w);
            if (!d) return static_cast<int>(wxID_CANCEL);
            d->range.from->SetValue(from);
            d->range.to->SetValue(to);
            // No OK button is pressed here, so the size is settled by hand from the source size
            // and the crop ratio before wxID_OK is returned.
            d->scale = SettleCropOnOk(d->srcWidth, d->srcHeight, d->cropRatio, &d->outWidth, &d->outHeight);
            return static_cast<int>(wxID_OK);
        };
    }
    bool NoFrameFilesLeft() {
        wxArrayString names;
        wxDir::GetAllFiles(userFolder, &names, "_plovex_*", wxDIR_FILES);
        return names.empty();
    }

    wxString chosen, offeredMessage, offeredName;
    // Counted from 1 with both ends included: 35 - 16 + 1 = 20 frames.
    int from = 16, to = 35;
};

// The face clip with "Blur": twenty frames of the zoom become a GIF of twenty frames of the
// frame's size, on which the detector finds no face where the source had one.
TEST_F(GifExport, TheFaceClipBecomesABlurredGif) {
    const std::string clip = vptest::Fixture("face_zoom.mp4");
    VP_REQUIRE_FILE(clip);
    detector = ptest::SharedDetector();
    if (!detector) GTEST_SKIP() << "detector model absent or not loadable";
    Open(clip);
    host.realDetection = true;
    host.effect = 1;  // Blur
    // A ".png" name on purpose: the export has to land in "anim.gif" and leave no "anim.png".
    chosen = wxString::FromUTF8(outDir.file("anim.png"));
    player->ExportGifDialog();
    EXPECT_EQ(offeredName, "face_zoom_blurred.gif");
    EXPECT_EQ(offeredMessage, "Export animated GIF");
    ASSERT_EQ(launched.size(), 1u) << (messages.empty() ? "" : messages[0]);
    const std::string gif = outDir.file("anim.gif");
    EXPECT_EQ(launched[0], wxString::FromUTF8(gif));
    EXPECT_FALSE(wxFileExists(chosen)) << "the chosen name's extension was replaced";
    // messages[0] is evaluated only when the check fails, and then the list is not empty.
    EXPECT_TRUE(messages.empty()) << messages[0];
    EXPECT_EQ(Probe({"-select_streams", "v:0", "-show_entries", "stream=codec_name", "-of", "csv=p=0", gif}), "gif");
    EXPECT_EQ(std::atoi(Probe({"-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames",
                               "-of", "csv=p=0", gif})
                            .c_str()),
              20);
    const int w = host.frames[0].cols, h = host.frames[0].rows;
    EXPECT_EQ(Probe({"-select_streams", "v:0", "-show_entries", "stream=width,height", "-of", "csv=s=x:p=0", gif}),
              std::to_string(w) + "x" + std::to_string(h));
    EXPECT_EQ(player->exportSettings.startFrame, 16);
    EXPECT_EQ(player->exportSettings.endFrame, 35);
    EXPECT_EQ(player->exportSettings.defaultSaveFolder, wxString::FromUTF8(outDir.path()));

    auto withFace = [&](const std::vector<cv::Mat>& frames) {
        int n = 0;
        for (const cv::Mat& f : frames) {
            std::vector<FaceDetection> faces;
            EXPECT_TRUE(detector->Detect(f, faces));
            n += !faces.empty();
        }
        return n;
    };
    // Frames 16 to 35 counted from 1 are the indexes 15 to 34; the second iterator is one past the
    // end, hence 35.
    const std::vector<cv::Mat> source(host.frames.begin() + 15, host.frames.begin() + 35);
    const std::vector<cv::Mat> exported = DecodeRgb(gif);
    ASSERT_EQ(exported.size(), source.size());
    const int sourceFaces = withFace(source);
    // Without a face in the source, finding none in the GIF would prove nothing about the blur.
    ASSERT_GT(sourceFaces, 0);
    EXPECT_EQ(withFace(exported), 0) << "source frames with a face: " << sourceFaces;
    EXPECT_TRUE(NoFrameFilesLeft());
}

// The failure paths: each is reported under the GIF's heading (a confirmed cancel silently) and
// none leaves a file.
TEST_F(GifExport, FailuresLeaveNoFile) {
    const std::string clip = vptest::Fixture("h264_noaudio.mp4");
    VP_REQUIRE_FILE(clip);
    Open(clip);
    {
        SCOPED_TRACE("too short a range");
        // The messages pile up over the exports of this test, so each block clears them before it
        // counts.
        messages.clear();
        // Ten frames are refused. The block ends by setting 1 to 20, so that the later blocks get
        // past this check and reach their own ending.
        from = 1;
        to = 10;
        chosen = wxString::FromUTF8(outDir.file("short"));
        player->ExportGifDialog();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].StartsWith("Cannot export the animated GIF, sorry.")) << messages[0];
        EXPECT_FALSE(wxFileExists(chosen + ".gif"));
        from = 1;
        to = 20;
    }
    {
        // Outputs that cannot be written whoever runs the program (root included).
        const wxString notFolder = wxString::FromUTF8(outDir.file("not_a_folder"));
        // The temporary wxFFile closes at the end of the statement, so the file is on disk before
        // the export tries to use it as a folder.
        wxFFile(notFolder, "w").Write("x");
        const struct {
            const char* label;
            wxString path;
        } unwritable[] = {{"folder that is a file", notFolder + "/x.gif"},
                          {"name too long", wxString::FromUTF8(outDir.file(std::string(300, 'n') + ".gif"))}};
        // 300 letters plus ".gif" make 304 bytes, above the 255 that the usual Linux file systems
        // allow for one name.
        for (const auto& c : unwritable) {
            SCOPED_TRACE(c.label);
            messages.clear();
            chosen = c.path;
            player->ExportGifDialog();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].Find("Cannot create the file"), wxNOT_FOUND) << messages[0];
            EXPECT_FALSE(wxFileName::Exists(chosen));
        }
        wxRemoveFile(notFolder);
    }
    {
        SCOPED_TRACE("no ffmpeg");
        messages.clear();
        vptest::ScopedEnv path("PATH", home.path().c_str());
        // PATH holds just the home folder until the block ends. If FindTool still finds ffmpeg,
        // the block checks nothing.
        if (FindTool("ffmpeg").empty()) {
            chosen = wxString::FromUTF8(outDir.file("notool.gif"));
            player->ExportGifDialog();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].Find("ffmpeg"), wxNOT_FOUND) << messages[0];
            EXPECT_FALSE(wxFileExists(chosen));
        }
    }
    {
        SCOPED_TRACE("cancel");
        messages.clear();
        cancelAt = 50;
        chosen = wxString::FromUTF8(outDir.file("cancelled.gif"));
        player->ExportGifDialog();
        EXPECT_TRUE(messages.empty()) << "a confirmed cancel is no failure";
        EXPECT_FALSE(wxFileExists(chosen));
        // Switches the cancel off again, so that it does not carry over to the next block.
        cancelAt = -1;
    }
    {
        SCOPED_TRACE("the dialog cancelled");
        messages.clear();
        // Replaces the hook set in Open for the rest of the test, so this block has to stay last.
        player->GetExportEnvironment().runDialog = [](wxWindow*) { return static_cast<int>(wxID_CANCEL); };
        chosen = wxString::FromUTF8(outDir.file("never.gif"));
        player->ExportGifDialog();
        EXPECT_TRUE(messages.empty());
        EXPECT_FALSE(wxFileExists(chosen));
    }
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(NoFrameFilesLeft());
    EXPECT_FALSE(player->exporting);
    EXPECT_TRUE(player->exportFailureHeading.empty()) << "the video export's messages are its own again";
}

}  // namespace
