// The still-image export onto a nearly full disk: a picture that does not fit never replaces the
// existing file, and one that just fits replaces it whole; likewise the displayed frame's save.
// And the GIF's conversion by ffmpeg that stops answering: Cancel is in reach, a time limit ends it.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/image.h>

#include "child_processes.h"
#include "clip_export_fixture.h"
#include "progress_cancel.h"
#include "small_disk.h"

namespace {

using exporttest::FileBytes;
using exporttest::FolderNames;

// A player showing one frame of noise (which no image format can shrink much), with the export's
// messages collected.
class ImageExportDisk : public exporttest::ClipExportTest {
protected:
    void ShowNoise(int w, int h) {
        cv::Mat noise(h, w, CV_8UC3);
        cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(256));
        host.frames = {noise};
        frame = new wxFrame(nullptr, wxID_ANY, "Image export", wxDefaultPosition, wxSize(640, 480));
        player = new Player(frame, &host);
        host.player = player;
        player->SetSourceKind(1);
        ASSERT_TRUE(player->AttachVideoFrame(w, h, host.frames[0].data));
        player->SetFrameCount(1);
        host.MakeMasker(w, h, nullptr);
        player->UpdateMasks();
        ExportEnvironment& e = player->GetExportEnvironment();
        e.mediaName = "noise";
        e.showMessage = [this](const wxString& text) { messages.push_back(text); };
        e.showBusyInfo = false;
    }
};

TEST_F(ImageExportDisk, APictureThatDoesNotFitLeavesTheExistingFileAsItWas) {
    vptest::SmallDisk disk(2048);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << disk.why();
    ShowNoise(321, 243);
    // The complete pictures, written where there is room.
    std::map<std::string, std::string> whole;
    for (const char* extension : {"png", "bmp"}) {
        const wxString roomy = wxString::FromUTF8(outDir.file(std::string("whole.") + extension));
        ASSERT_TRUE(player->ExportImage(roomy)) << (messages.empty() ? "" : messages[0]);
        whole[extension] = FileBytes(std::string(roomy.utf8_str()));
    }
    // The per-user folder on the small disk too, as the export's own files would be.
    vptest::ScopedEnv config("XDG_CONFIG_HOME", disk.file("config").c_str());
    ASSERT_FALSE(GetUserDataFolder().empty());
    const std::uint64_t block = disk.BlockSize();

    struct Case {
        const char* extension;
        bool fits;  // free space: just below the picture's size, or just enough for it
    } cases[] = {{"png", false}, {"bmp", false}, {"png", true}, {"bmp", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + (c.fits ? ", just fits" : ", just below"));
        const std::string& picture = whole[c.extension];
        ASSERT_GT(picture.size(), 4 * block);
        const std::string name = std::string("picture.") + c.extension;
        const std::string target = disk.file(name);
        ASSERT_TRUE(wxFFile(wxString::FromUTF8(target), "w").Write("precious"));
        // Free space is counted in whole blocks: the largest count below the picture's size
        // (whose last block then finds the disk full), or the smallest that holds it.
        const std::uint64_t blocks = c.fits ? (picture.size() + block - 1) / block : (picture.size() - 1) / block;
        ASSERT_TRUE(disk.LeaveFree(blocks * block)) << disk.FreeBytes() << " bytes free";

        messages.clear();
        const std::vector<std::string> before = FolderNames(disk.path());
        EXPECT_EQ(player->ExportImage(wxString::FromUTF8(target)), c.fits);
        EXPECT_EQ(FolderNames(disk.path()), before) << "nothing left beside the picture";
        EXPECT_EQ(FolderNames(disk.file("config/veilpix")), std::vector<std::string>{}) << "nor in the per-user folder";
        if (c.fits) {
            EXPECT_TRUE(messages.empty()) << messages[0];
            EXPECT_TRUE(FileBytes(target) == picture) << FileBytes(target).size() << " of " << picture.size() << " bytes";
        } else {
            const std::string now = FileBytes(target);
            EXPECT_TRUE(now == "precious") << "the existing file became " << now.size() << " bytes";
            EXPECT_EQ(messages.size(), 1u);
            const wxString message = messages.empty() ? wxString() : messages[0];
            EXPECT_NE(message.Find("A problem occured during saving"), wxNOT_FOUND) << message;
            EXPECT_NE(message.Find("There is no space left on the disk of " + wxString::FromUTF8(disk.path())),
                      wxNOT_FOUND)
                << message;
        }
        EXPECT_FALSE(player->exporting);
        wxRemoveFile(wxString::FromUTF8(target));
    }
}

// The displayed frame saved through the toolkit's writer for the name's extension: a readable
// picture, or a message and no file; on a full disk the file there keeps its bytes.
TEST_F(ImageExportDisk, TheDisplayedFrameIsSavedWhole) {
    ShowNoise(64, 48);
    player->Render();
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"frame.png", true}, {"frame.BMP", true}, {"frame.xyz", false}, {"noextension", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const wxString path = wxString::FromUTF8(outDir.file(c.name));
        EXPECT_EQ(player->SaveDisplayedFrame(path), c.ok);
        EXPECT_EQ(messages.size(), c.ok ? 0u : 1u);
        EXPECT_EQ(wxFileExists(path), c.ok);
        if (c.ok) {
            wxImage image;
            EXPECT_TRUE(image.LoadFile(path)) << "readable";
            EXPECT_EQ(image.GetSize(), wxSize(64, 48));
        }
    }
    vptest::SmallDisk disk(256);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << disk.why();
    const std::string target = disk.file("frame.bmp");
    ASSERT_TRUE(wxFFile(wxString::FromUTF8(target), "w").Write("precious"));
    ASSERT_TRUE(disk.LeaveFree(0));
    messages.clear();
    EXPECT_FALSE(player->SaveDisplayedFrame(wxString::FromUTF8(target)));
    EXPECT_EQ(messages.size(), 1u);
    const std::string now = FileBytes(target);
    EXPECT_TRUE(now == "precious") << "the file there became " << now.size() << " bytes";
    EXPECT_EQ(disk.Names(), (std::vector<std::string>{"filler", "frame.bmp"}));
}

// The GIF's conversion stopped (SIGSTOP) before it has done its work: the progress goes on being
// asked, Cancel ends the tool (nothing written, no message, the file there keeps its bytes, the
// per-user folder keeps nothing); without Cancel the tool is ended at its time limit and the
// message names it.
TEST_F(ImageExportDisk, AStoppedGifConversionLeavesCancelInReachAndEndsAtItsLimit) {
    ShowNoise(64, 48);
    struct Case {
        const char* label;
        bool window;  // the program's own progress window (Cancel pressed in it), not the progress hook
        int limitMs;  // 0: cancelled after a few progress calls; else the time limit, never cancelled
        const char* message;
    } cases[] = {{"cancelled", false, 0, nullptr},
                 {"cancelled in the progress window", true, 0, nullptr},
                 {"past its time limit", false, 1000, "ffmpeg did not finish within 1 second and was stopped."}};
    const std::string target = outDir.file("still.gif");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(wxFFile(wxString::FromUTF8(target), "w").Write("precious"));
        ExportEnvironment& e = player->GetExportEnvironment();
        e.toolTimeLimitMs = c.limitMs;
        std::unique_ptr<childtest::ChildStopper> stopper;
        int callsWhileStopped = 0;
        bool result = true;
        // Under load the tool may end before it is seen: the export is then made again.
        for (int attempt = 0; attempt < 5 && !(stopper && stopper->Stopped()); ++attempt) {
            messages.clear();
            stopper = std::make_unique<childtest::ChildStopper>("tmp.png", 5000);
            callsWhileStopped = 0;
            e.progress = [&](int, const wxString&) {
                if (!stopper->Stopped()) return true;
                return ++callsWhileStopped < 10 || c.limitMs > 0;
            };
            if (c.window) e.progress = nullptr;
            mwtest::CancelPresser press(200, [&] { return c.window && stopper->Stopped(); });
            result = player->ExportImage(wxString::FromUTF8(target));
            if (c.window) callsWhileStopped = press.pressed ? 10 : 0;
        }
        ASSERT_TRUE(stopper->Stopped()) << "the conversion ran";
        EXPECT_FALSE(result);
        EXPECT_GE(callsWhileStopped, c.limitMs > 0 ? 5 : 10)
            << (c.window ? "no progress window with Cancel was shown" : "the progress went on while the tool was stopped");
        EXPECT_FALSE(stopper->KilledForSafety()) << "the export waited for the stopped tool without end";
        EXPECT_NE(kill(stopper->Pid(), 0), 0) << "the stopped tool was ended";
        if (c.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].Find(c.message), wxNOT_FOUND) << messages[0];
        } else {
            EXPECT_TRUE(messages.empty()) << messages[0];
        }
        EXPECT_EQ(FileBytes(target), "precious");
        EXPECT_EQ(FolderNames(outDir.path()), std::vector<std::string>{"still.gif"});
        EXPECT_EQ(FolderNames(std::string(userFolder.utf8_str())), std::vector<std::string>{});
        EXPECT_FALSE(player->exporting);
    }
    // And without a stop the GIF is written.
    player->GetExportEnvironment().toolTimeLimitMs = 0;
    player->GetExportEnvironment().progress = nullptr;
    messages.clear();
    EXPECT_TRUE(player->ExportImage(wxString::FromUTF8(target))) << (messages.empty() ? "" : messages[0]);
    EXPECT_EQ(FileBytes(target).substr(0, 3), "GIF");
}

}  // namespace
