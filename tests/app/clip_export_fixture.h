// What the export tests run end to end share: ffprobe and ffmpeg read a clip's facts and frames, a
// fake main window shows the frames of a clip decoded up front, and a fixture opens a clip in a
// player whose export reports into the fixture instead of dialogs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include "app/export_tools.h"
#include "app/player.h"
#include "platform/child_process.h"
#include "platform/folders.h"
#include "player_test_support.h"
#include "small_disk.h"
#include "test_support.h"

namespace exporttest {

// A small file system of its own, mounted for the object's lifetime (skip where Mounted() is false).
using SmallDisk = vptest::SmallDisk;

// The names in a folder (not "." and ".."), hidden ones included.
inline std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    wxDir dir(wxString::FromUTF8(folder));
    wxString name;
    for (bool more = dir.IsOpened() && dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
         more; more = dir.GetNext(&name))
        names.push_back(std::string(name.utf8_str()));
    std::sort(names.begin(), names.end());
    return names;
}

// The bytes of a file ("" when it cannot be read).
inline std::string FileBytes(const std::string& path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

// ffprobe's answer (quiet but for errors), without the line end.
inline std::string Probe(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"ffprobe", "-v", "error"};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProcessResult r = RunProcess(argv);
    std::string out = r.output;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Every frame of a clip as RGB, decoded by ffmpeg. ownTimes: each decoded frame once, at its own
// time (ffmpeg's raw output otherwise repeats or drops frames of a variable-rate video to make
// them all last the same).
inline std::vector<cv::Mat> DecodeRgb(const std::string& path, bool ownTimes = false) {
    std::vector<cv::Mat> frames;
    const std::string size =
        Probe({"-select_streams", "v:0", "-show_entries", "stream=width,height", "-of", "csv=s=x:p=0", path});
    int w = 0, h = 0;
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) return frames;
    ProcessOptions options;
    options.outputLimit = size_t(1) << 30;
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-loglevel", "error", "-i", path};
    if (ownTimes) argv.insert(argv.end(), {"-map", "0:v:0", "-fps_mode", "passthrough"});
    argv.insert(argv.end(), {"-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    const ProcessResult r = RunProcess(argv, options);
    const size_t bytes = static_cast<size_t>(w) * h * 3;
    for (size_t at = 0; at + bytes <= r.output.size(); at += bytes) {
        cv::Mat m(h, w, CV_8UC3);
        std::memcpy(m.data, r.output.data() + at, bytes);
        frames.push_back(m);
    }
    return frames;
}

// A fake main window whose dispatcher shows the frames of a clip decoded up front. The frames in
// `undecodable` cannot be fetched: the player keeps the frame it showed, as with the real decoder.
class ClipHost : public ptest::FakeHost {
public:
    void Dispatch(int id, PlayerCommand* data) override {
        if ((id != EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE && id != EVT_GET_RANDOM_FRAME) || !player || !data) return;
        const int i = std::clamp(data->frameIndex, 0, static_cast<int>(frames.size()) - 1);
        if (undecodable.count(i)) return;
        player->decodedPicture = frames[i].data;
        {
            PlayerLockGuard guard(player->GetLock());
            player->CopyFrameLocked(i, guard);
        }
        if (id == EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE) player->UpdateMasks();
        shown.push_back(i);
    }
    // Without real detection every frame has no face (fast); a face test detects for real.
    bool ProcessFrame(AIFaceMasker& m, const cv::Mat& frame) override {
        if (realDetection || failDetection) return FakeHost::ProcessFrame(m, frame);
        ++processCalls;
        m.mask.setTo(255);  // the masker's "no face"
        m.faceCount = 0;
        if (!fakeFace.empty()) {  // one "face" (index 0) where the test put it
            m.mask(fakeFace & cv::Rect(0, 0, m.mask.cols, m.mask.rows)).setTo(0);
            m.faceCount = 1;
        }
        return true;
    }
    bool realDetection = false;
    cv::Rect fakeFace;  // empty: no face
    Player* player = nullptr;
    std::vector<cv::Mat> frames;  // RGB
    std::vector<int> shown;
    std::set<int> undecodable;
};

// A private per-user folder, and a clip opened in a player of a frame of its own. The export's
// messages, launches and progress are collected; a progress at or past `cancelAt` cancels, and a
// cancel is confirmed.
class ClipExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (FindTool("ffmpeg").empty() || FindTool("ffprobe").empty()) GTEST_SKIP() << "ffmpeg or ffprobe absent";
        env = std::make_unique<vptest::ScopedEnv>("XDG_CONFIG_HOME", home.path().c_str());
        userFolder = GetUserDataFolder();
        ASSERT_FALSE(userFolder.empty());
    }
    void TearDown() override {
        if (frame) frame->Destroy();
        frame = nullptr;
    }

    // Opens a clip of at least `minFrames` frames as the main window would: frames, size and rate,
    // in a frame titled `title`, with the masker over `detector` (none unless the test set one).
    // ownTimes: the frames as DecodeRgb gives them with ownTimes. The player's window is `host`, or
    // `other` when given.
    void OpenClip(const std::string& clip, size_t minFrames, const char* title, bool ownTimes = false,
                  ClipHost* other = nullptr) {
        ClipHost& shownIn = other ? *other : host;
        shownIn.frames = DecodeRgb(clip, ownTimes);
        ASSERT_GE(shownIn.frames.size(), minFrames) << clip;
        const int w = shownIn.frames[0].cols, h = shownIn.frames[0].rows;
        frame = new wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(640, 480));
        player = new Player(frame, &shownIn);
        shownIn.player = player;
        player->SetSourceKind(3);
        player->fps = 25.0f;
        ASSERT_TRUE(player->AttachVideoFrame(w, h, shownIn.frames[0].data));
        player->SetFrameCount(static_cast<int>(shownIn.frames.size()));
        shownIn.MakeMasker(w, h, detector);
        player->UpdateMasks();
        ExportEnvironment& e = player->GetExportEnvironment();
        e.mediaName = wxFileName(wxString::FromUTF8(clip)).GetName();
        e.showMessage = [this](const wxString& text) { messages.push_back(text); };
        e.launch = [this](const wxString& path) { launched.push_back(path); };
        e.progress = [this](int percent, const wxString&) {
            percents.push_back(percent);
            return !(cancelAt >= 0 && percent >= cancelAt);
        };
        e.confirmCancel = [] { return true; };
        e.showBusyInfo = false;
    }

    vptest::TempDir home, outDir;
    std::unique_ptr<vptest::ScopedEnv> env;
    wxString userFolder;
    FaceDetector* detector = nullptr;
    ClipHost host;
    wxFrame* frame = nullptr;
    Player* player = nullptr;
    std::vector<wxString> messages, launched;
    std::vector<int> percents;
    int cancelAt = -1;
};

}  // namespace exporttest
