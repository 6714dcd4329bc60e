// Opening and closing media in the main window with the external tools, under Xvfb with a private
// per-user folder: every fixture container, the failure codes and messages, opening during
// playback, the progress values, the settings file through the window and the export question.
#include "main_frame_gui_support.h"
#include "media_test_files.h"
#include "progress_cancel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include <wx/evtloop.h>
#include <wx/progdlg.h>
#include <wx/timer.h>

#include <chrono>
#include <csignal>
#include <optional>

#include "app/application.h"
#include "app/command_line.h"
#include "app/export_tools.h"
#include "app/language_setup.h"
#include "app/media_tools.h"
#include "app/settings_file.h"
#include "app/shortcuts.h"
#include "app/video_toolbar.h"
#include "controls/static_text.h"
#include "controls/menu_file_history.h"
#include "controls/slider.h"
#include "platform/child_process.h"

namespace fs = std::filesystem;

namespace {

struct Probed {
    int width = 0, height = 0, frames = 0;
    double fps = 0;
};

// What ffprobe says of the first video stream (frames counted by decoding).
Probed ProbeFixture(const std::string& path) {
    Probed p;
    ProcessResult r = RunProcess({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                  "-show_entries", "stream=width,height,r_frame_rate,nb_read_frames", "-of",
                                  "default=nw=1", "file:" + path});
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        auto value = line.substr(line.find('=') + 1);
        if (line.rfind("width=", 0) == 0) p.width = std::stoi(value);
        if (line.rfind("height=", 0) == 0) p.height = std::stoi(value);
        if (line.rfind("nb_read_frames=", 0) == 0) p.frames = std::stoi(value);
        if (line.rfind("r_frame_rate=", 0) == 0) {
            size_t slash = value.find('/');
            p.fps = std::stod(value.substr(0, slash)) / std::stod(value.substr(slash + 1));
        }
    }
    return p;
}

int TempVideoCount(const std::string& folder) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().rfind("_plovex_video_", 0) == 0) ++n;
    return n;
}

class MediaOpen : public mwtest::FrameTest {
protected:
    void SetUp() override {
        if (!vptest::FileExists("/usr/bin/ffprobe")) GTEST_SKIP() << "ffprobe absent";
        mwtest::FrameTest::SetUp();
        MyFrame::questionHook = [this](const wxString& text) {
            questions.push_back(text);
            return answer;
        };
    }
    void TearDown() override {
        if (frame) frame->CloseMediaWithTools();
        MyFrame::questionHook = nullptr;
        MyFrame::progressHook = nullptr;
        MyFrame::fileChooserHook = nullptr;
        mwtest::FrameTest::TearDown();
    }
    std::string UserFolder() const { return home.path() + "/veilpix"; }

    std::vector<wxString> questions;
    int answer = wxID_NO;
};

const char* const kContainers[] = {"h264_aac.mp4",  "mpeg4_mp3.avi", "mjpeg_pcm.avi",     "mjpeg_pcm.mov",
                                   "vp9_opus.webm", "mpeg2_mp2.mpg", "h264_ac3.mts",      "theora_vorbis.ogv",
                                   "h264_noaudio.mp4", "h264_odd.mkv"};

}  // namespace

// One test over every container (one program start, one detector warm-up for all of them).
TEST_F(MediaOpen, EveryContainerOpensStepsToTheEndAndClosesWithoutTemporaryFiles) {
    PTEST_REQUIRE_DETECTOR();
    for (const char* name : kContainers) {
        SCOPED_TRACE(name);
        const std::string path = vptest::Fixture(name);
        VP_REQUIRE_FILE(path);
        const Probed expected = ProbeFixture(path);
        ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(path), 3))
            << (messages.empty() ? "" : messages.back());
        EXPECT_TRUE(frame->videoLoaded);
        EXPECT_FALSE(frame->imageLoaded);
        EXPECT_EQ(frame->mediaKind, 3);
        EXPECT_EQ(frame->width, expected.width);
        EXPECT_EQ(frame->height, expected.height);
        EXPECT_EQ(frame->GetFrameCount(), expected.frames);
        EXPECT_NEAR(frame->fps, expected.fps, 0.01);
        EXPECT_EQ(frame->GetTitle(), wxString("Veilpix - ") + name);
        const bool hasAudio = std::string(name).find("noaudio") == std::string::npos &&
                              std::string(name) != "h264_odd.mkv";
        EXPECT_EQ(frame->audioPath.empty(), !hasAudio);
        EXPECT_EQ(TempVideoCount(UserFolder()) > 0, hasAudio);
        EXPECT_EQ(frame->recentVideos->GetHistoryFile(0), wxString::FromUTF8(path));
        mwtest::Pump(30);
        frame->GoToFrame(frame->GetFrameCount() - 1);
        EXPECT_EQ(frame->GetCurrentFrame(), expected.frames - 1);
        EXPECT_TRUE(frame->player->sourceBuffer != nullptr);
        frame->CloseMediaWithTools();
        EXPECT_FALSE(frame->videoLoaded);
        EXPECT_EQ(frame->decoder, nullptr);
        EXPECT_EQ(frame->faceMasker, nullptr);
        EXPECT_EQ(frame->layerBuffers, nullptr);
        EXPECT_EQ(frame->GetTitle(), "Veilpix");
        EXPECT_EQ(TempVideoCount(UserFolder()), 0);
        EXPECT_TRUE(messages.empty()) << messages.front();
    }
}

TEST_F(MediaOpen, ImagesAndDroppedFilesFindTheirKind) {
    const std::string photo = vptest::FacePhoto("selfie-1.jpg");
    VP_REQUIRE_FILE(photo);
    frame->OpenDroppedFile(wxString::FromUTF8(photo));
    EXPECT_TRUE(frame->imageLoaded);
    EXPECT_EQ(frame->mediaKind, 1);
    EXPECT_EQ(frame->GetFrameCount(), 1);
    EXPECT_EQ(frame->recentImages->GetHistoryFile(0), wxString::FromUTF8(photo));
    EXPECT_EQ(frame->GetTitle(), "Veilpix - selfie-1.jpg");
    const std::string video = vptest::Fixture("h264_noaudio.mp4");
    VP_REQUIRE_FILE(video);
    frame->OpenDroppedFile(wxString::FromUTF8(video));
    EXPECT_TRUE(frame->videoLoaded);
    EXPECT_FALSE(frame->imageLoaded);
    EXPECT_EQ(frame->lastSelectedPath, wxString::FromUTF8(video));
}

TEST_F(MediaOpen, FailureCodesAndMessages) {
    const std::string video = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(video);
    PTEST_REQUIRE_DETECTOR();
    ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(video), 3));
    // A file that is not an image, opened as an image: code 1, and the video is closed.
    std::ofstream(home.file("notes.png")) << "not an image";
    frame->fileChooserHook = [this](int) { return wxString::FromUTF8(home.file("notes.png")); };
    frame->ChooseAndOpenMedia(1, false);
    EXPECT_EQ(frame->lastOpenFailure, 1);
    // One message: what failed, its code, the file and the reason.
    ASSERT_EQ(messages.size(), 1u);
    const wxString notes = wxString::FromUTF8(home.file("notes.png"));
    EXPECT_EQ(messages[0],
              "Cannot open the image file\nError code when opening file: 1\n" + notes + "\nThe file is not an image.");
    EXPECT_FALSE(frame->videoLoaded || frame->imageLoaded);
    EXPECT_EQ(TempVideoCount(UserFolder()), 0);
    EXPECT_EQ(frame->decoder, nullptr);
    EXPECT_EQ(frame->faceMasker, nullptr);
    EXPECT_EQ(frame->GetTitle(), "Veilpix");
    EXPECT_FALSE(frame->playerContainer->GetLaunchButton()->IsEnabled());
    // The toolbar and the status bar no longer show the closed video's frame and faces.
    VideoToolbar* toolbar = frame->playerContainer->GetVideoToolbar();
    EXPECT_EQ(toolbar->GetFrameField()->GetValue(), "");
    EXPECT_EQ(toolbar->GetFrameCountDisplay()->GetText(), "");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frame->statusTexts[i]->GetText(), "") << "status field " << i;
    // Exports check that media is loaded: no question, nothing exported.
    frame->ExportCommand(false);
    EXPECT_TRUE(questions.empty());

    // A recent video that was deleted: code 2, then it leaves the list.
    messages.clear();
    const std::string gone = home.file("gone.mp4");
    frame->recentVideos->AddFileToHistory(wxString::FromUTF8(gone));
    frame->OpenRecentEntry(266);
    EXPECT_EQ(frame->lastOpenFailure, 2);
    // One message: what happened, why, and what the program does about it.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].StartsWith("Cannot open the video file\nError code when opening file: 2\n" +
                                       wxString::FromUTF8(gone) + "\n"))
        << messages[0];
    EXPECT_NE(messages[0].Find("No such file or directory"), wxNOT_FOUND) << "the tool's reason: " << messages[0];
    EXPECT_TRUE(messages[0].EndsWith("\n\nThe video will be removed from the recent video list")) << messages[0];
    EXPECT_EQ(frame->recentVideos->FindFile(wxString::FromUTF8(gone)), -1);

    // Tools missing: a video fails with code 0, a still image still opens.
    messages.clear();
    {
        vptest::ScopedEnv path("PATH", "/nonexistent");
        if (FindMediaTools().Present()) GTEST_SKIP() << "ffmpeg lies beside the program";
        EXPECT_FALSE(frame->OpenMediaWithTools(wxString::FromUTF8(video), 3));
        EXPECT_EQ(frame->lastOpenFailure, 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].StartsWith("A component of the application is missing. Please re-install Veilpix\n"
                                           "Error code when opening file: 0\n" +
                                           wxString::FromUTF8(video)))
            << messages[0];
        const std::string photo = vptest::FacePhoto("selfie-2.jpg");
        if (vptest::FileExists(photo)) {
            EXPECT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(photo), 1));
            EXPECT_TRUE(frame->imageLoaded);
        }
    }

    // Not a video at all: the probe fails.
    messages.clear();
    std::ofstream(home.file("text.mp4")) << "plain text\n";
    EXPECT_FALSE(frame->OpenMediaWithTools(wxString::FromUTF8(home.file("text.mp4")), 3));
    EXPECT_EQ(frame->lastOpenFailure, 2);
    EXPECT_FALSE(frame->imageLoaded || frame->videoLoaded);
}

// A damaged video and a text file named .mp4, chosen in the file selector: one message with the
// program's words and the tool's own reason.
TEST_F(MediaOpen, ADamagedVideoIsRefusedInOneMessageWithTheToolsReason) {
    const std::string video = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(video);
    mediatest::WriteDamagedMedia(video, home);
    for (const auto& c : mediatest::kDamagedMedia) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const wxString path = wxString::FromUTF8(home.file(c.name));
        frame->fileChooserHook = [&](int) { return path; };
        frame->ChooseAndOpenMedia(3, false);
        EXPECT_EQ(frame->lastOpenFailure, 2);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].StartsWith("Cannot open the video file\nError code when opening file: 2\n" + path))
            << messages[0];
        EXPECT_NE(messages[0].Find(c.reason), wxNOT_FOUND) << messages[0];
    }
}

// The decoder refuses a file the tools read (here: tools that read a good clip in its place):
// the audio copy goes, and the message gives the decoder's own reason after the program's words.
TEST_F(MediaOpen, ADecoderRefusalLeavesNoCopiesAndSaysWhy) {
    const std::string good = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(good);
    const std::string video = home.file("garbage.mp4");
    std::ofstream(video) << "not a video at all";
    vptest::TempDir bin;
    for (const char* tool : {"ffmpeg", "ffprobe"}) {
        const std::string script = bin.file(tool);
        std::ofstream(script) << "#!/bin/sh\n"
                                 "n=$#\n"
                                 "for a; do\n"
                                 "  [ \"$a\" = 'file:" + video + "' ] && a='file:" + good + "'\n"
                                 "  set -- \"$@\" \"$a\"\n"
                                 "done\n"
                                 "shift $n\n"
                                 "exec /usr/bin/" + tool + " \"$@\"\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    vptest::ScopedEnv path("PATH", (bin.path() + ":/usr/bin:/bin").c_str());
    ASSERT_EQ(FindMediaTools().ffmpeg, bin.file("ffmpeg"));
    EXPECT_FALSE(frame->OpenMediaWithTools(wxString::FromUTF8(video), 3));
    EXPECT_EQ(frame->lastOpenFailure, 8);
    EXPECT_EQ(TempVideoCount(UserFolder()), 0) << "the copies stayed in the per-user folder";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].StartsWith(
        "Error code when opening file: 8. Perhaps because of an invalid character in the file name\n" +
        wxString::FromUTF8(video) + "\nThe video decoder could not read the file (error "))
        << messages[0];
    EXPECT_NE(messages[0].Find("Invalid data found when processing input"), wxNOT_FOUND) << messages[0];
}

// A restart (after a language change) reopens the media that was open at the frame shown: the
// restart's command line names both, and the start opens the file there.
TEST_F(MediaOpen, ARestartReopensTheMediaAtTheFrameShown) {
    const std::string video = vptest::Fixture("h264_noaudio.mp4");
    VP_REQUIRE_FILE(video);
    ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(video), 3));
    const int shown = std::min(17, frame->GetFrameCount() - 1);
    ASSERT_GT(shown, 0);
    frame->GoToFrame(shown);
    const std::vector<std::string> arguments = RestartArguments(frame->mediaPath, frame->GetCurrentFrame());
    EXPECT_EQ(arguments, (std::vector<std::string>{"--frame", std::to_string(shown), video}));
    frame->CloseMediaWithTools();
    std::vector<const char*> argv{"veilpix"};
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    StartWithCommandLineMedia(*frame, MediaFileFromArguments(static_cast<int>(argv.size()), argv.data()));
    EXPECT_TRUE(frame->videoLoaded);
    EXPECT_EQ(frame->mediaPath, wxString::FromUTF8(video));
    EXPECT_EQ(frame->GetCurrentFrame(), shown);
    // The one-argument command line opens at the first frame, as it always did; a frame past the
    // end shows the last one.
    const char* one[] = {"veilpix", video.c_str()};
    StartWithCommandLineMedia(*frame, MediaFileFromArguments(2, one));
    EXPECT_EQ(frame->GetCurrentFrame(), 0);
    const char* past[] = {"veilpix", "--frame", "99999", video.c_str()};
    StartWithCommandLineMedia(*frame, MediaFileFromArguments(4, past));
    EXPECT_EQ(frame->GetCurrentFrame(), frame->GetFrameCount() - 1);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// Names the libraries could read as a protocol open their own file, by its absolute path; a file
// that is not a regular one is refused before anything reads it.
TEST_F(MediaOpen, HostileNamesOpenTheirOwnFileAndFilesThatAreNotRegularAreRefused) {
    const std::string video = vptest::Fixture("h264_noaudio.mp4");
    const std::string other = vptest::Fixture("h264_odd.mkv");
    VP_REQUIRE_FILE(video);
    VP_REQUIRE_FILE(other);
    const Probed expected = ProbeFixture(video);
    fs::copy_file(other, home.file("a"));
    fs::copy_file(other, home.file("b.mp4"));
    fs::copy_file(other, home.file("x.mp4"));
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(home.path().c_str()), 0);
    for (const char* name : {"concat:a|b.mp4", "http:x.mp4", "pipe:0.mp4"}) {
        SCOPED_TRACE(name);
        fs::copy_file(video, home.file(name));
        messages.clear();
        ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(name), 3)) << (messages.empty() ? "" : messages.back());
        EXPECT_EQ(frame->GetFrameCount(), expected.frames);
        EXPECT_EQ(frame->width, expected.width);
        EXPECT_EQ(frame->recentVideos->GetHistoryFile(0), wxString::FromUTF8(home.file(name)));
        EXPECT_TRUE(messages.empty());
    }
    frame->CloseMediaWithTools();
    ASSERT_EQ(chdir(old), 0);

    ASSERT_EQ(::mkfifo(home.file("fifo.mp4").c_str(), 0600), 0);
    const wxString fifo = wxString::FromUTF8(home.file("fifo.mp4"));
    const struct {
        int kind;
        int code;
    } cases[] = {{3, 2}, {0, 2}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        messages.clear();
        EXPECT_FALSE(frame->OpenMediaWithTools(fifo, c.kind));
        EXPECT_EQ(frame->lastOpenFailure, c.code);
        // One message: the reason, then the code line and the file.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].StartsWith(fifo + " is not a regular file and cannot be opened.\n" +
                                           wxString::Format("Error code when opening file: %d\n", c.code) + fifo))
            << messages[0];
        EXPECT_FALSE(frame->imageLoaded || frame->videoLoaded);
    }
    messages.clear();
    EXPECT_FALSE(frame->OpenMediaWithTools(wxString::FromUTF8(home.path()), 3));
    EXPECT_EQ(frame->lastOpenFailure, 2);
}

// Closing and reopening media of the same size and rate shows the size again (the field itself
// is read, not the window's remembered copy).
TEST_F(MediaOpen, ReopeningTheSameMediaShowsItsSizeAgain) {
    const std::string video = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(video);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(video), 3));
        frame->RefreshInterfaceState();
        EXPECT_NE(frame->statusTexts[1]->GetText(), "");
        EXPECT_EQ(frame->statusTexts[1]->GetText(),
                  MediaSizeText(frame->width, frame->height, frame->fps, frame->GetFrameCount(), frame->mediaKind));
        frame->CloseMediaWithTools();
        EXPECT_EQ(frame->statusTexts[1]->GetText(), "");
    }
}

// Both frame-count probes answer nothing usable: the decoder's own parse pass counts the frames.
TEST_F(MediaOpen, FrameCountZeroFromTheProbesUsesTheDecodersCount) {
    const std::string video = vptest::Fixture("h264_noaudio.mp4");
    VP_REQUIRE_FILE(video);
    vptest::TempDir bin;
    const std::string fake = mediatest::WriteStandInTool(bin, "ffprobe",
                                                         "case \"$*\" in\n"
                                                         "  *nb_frames*|*nb_read_packets*) echo N/A ;;\n"
                                                         "  *) exec /usr/bin/ffprobe \"$@\" ;;\n"
                                                         "esac\n",
                                                         "ffmpeg");
    const Probed expected = ProbeFixture(video);
    vptest::ScopedEnv path("PATH", (bin.path() + ":/usr/bin:/bin").c_str());
    ASSERT_EQ(FindMediaTools().ffprobe, fake);
    EXPECT_EQ(GetFrameCount(FindMediaTools(), video), 0);
    ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(video), 3));
    EXPECT_EQ(frame->GetFrameCount(), expected.frames);
    frame->GoToFrame(expected.frames - 1);
    EXPECT_EQ(frame->GetCurrentFrame(), expected.frames - 1);
}

TEST_F(MediaOpen, ProgressValues) {
    std::vector<int> seen;
    MyFrame::progressHook = [&](int v) { seen.push_back(v); };
    const std::string two = vptest::Fixture("h264_aac.mp4"), one = vptest::Fixture("h264_noaudio.mp4");
    VP_REQUIRE_FILE(two);
    VP_REQUIRE_FILE(one);
    ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(two), 3));
    EXPECT_EQ(seen, (std::vector<int>{15, 30, 45, 60, 75, 90, 100}));
    seen.clear();
    ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(one), 3));
    EXPECT_EQ(seen, (std::vector<int>{15, 30, 45, 60, 90, 100}));
}

TEST_F(MediaOpen, ProgressWindowsCloseAfterTheOpen) {
    const std::string video = vptest::Fixture("mjpeg_pcm.avi");
    VP_REQUIRE_FILE(video);
    {
        // As under the program's main loop: the progress windows are shown and updated.
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(video), 3));
        ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(vptest::Fixture("h264_aac.mp4")), 3));
    }
    mwtest::Pump(100);
    for (wxWindow* window : wxTopLevelWindows)
        EXPECT_FALSE(window->IsShown() && window != frame && window->GetLabel() == " ")
            << "a progress window is still shown";
    EXPECT_EQ(frame->videoPath, wxString::FromUTF8(vptest::Fixture("h264_aac.mp4")));
    EXPECT_EQ(frame->audioPath, wxString::FromUTF8(UserFolder() + "/_plovex_video_2.m4a"));
}

TEST_F(MediaOpen, OpenDuringPlaybackStopsTheWorkerFirst) {
    const std::string first = vptest::Fixture("h264_aac.mp4"), second = vptest::Fixture("mpeg4_mp3.avi");
    VP_REQUIRE_FILE(first);
    VP_REQUIRE_FILE(second);
    ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(first), 3));
    EXPECT_TRUE(fs::exists(UserFolder() + "/_plovex_video_2.m4a"));
    frame->CreatePlayThread(kPlaybackMode, frame->fps);
    ASSERT_TRUE(mwtest::PumpUntil([&] { return frame->GetCurrentFrame() >= 3; }, 8000));
    ASSERT_TRUE(frame->IsPlaying());
    ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(second), 0));
    EXPECT_FALSE(frame->IsPlaying());
    EXPECT_FALSE(fs::exists(UserFolder() + "/_plovex_video_2.m4a"));
    EXPECT_TRUE(fs::exists(UserFolder() + "/_plovex_video_2.mp3"));
    EXPECT_EQ(frame->GetCurrentFrame(), 0);
    mwtest::Pump(100);
}

TEST_F(MediaOpen, SettingsSurviveARestart) {
    const std::string video = vptest::Fixture("h264_noaudio.mp4");
    VP_REQUIRE_FILE(video);
    frame->playerContainer->SetStrength(7);
    frame->playerContainer->SetFeather(13);
    frame->playerContainer->SetPadding(2);
    frame->player->exportSettings.defaultSaveFolder = wxString::FromUTF8("/tmp/sortie \xC3\xA9");
    frame->lastVersionProposed = "1.2.3";
    ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(video), 3));  // saves the settings
    frame->recentImages->AddFileToHistory("/i/evil\nstrength=1.png");
    frame->recentImages->AddFileToHistory("/i/b.png");
    frame->SaveSettingsFile();
    SettingsValues saved;
    ASSERT_TRUE(ReadSettingsFile(SettingsFilePath(), &saved));
    EXPECT_EQ(saved.strength, 7);
    EXPECT_EQ(saved.recentImages, (std::vector<wxString>{"/i/b.png"}));

    frame->CloseMediaWithTools();
    frame->Destroy();
    frame = new MyFrame("Veilpix", wxPoint(0, 0), wxSize(1000, 700), nullptr, vptest::ProgramDir(),
                        vptest::ProgramDir() + "/data/", 2);
    frame->Show();
    mwtest::Pump(100);
    EXPECT_FALSE(frame->LoadSettingsFile());
    EXPECT_EQ(frame->playerContainer->GetStrength(), 7);
    EXPECT_EQ(frame->playerContainer->GetFeather(), 13);
    EXPECT_EQ(frame->playerContainer->GetPadding(), 2);
    EXPECT_EQ(frame->player->exportSettings.defaultSaveFolder, wxString::FromUTF8("/tmp/sortie \xC3\xA9"));
    EXPECT_EQ(frame->lastVersionProposed, "1.2.3");
    EXPECT_EQ(frame->recentVideos->GetHistoryFile(0), wxString::FromUTF8(video));
    EXPECT_EQ(frame->recentImages->GetHistoryFile(0), "/i/b.png");

    // Out-of-range values are clamped by the sliders; a missing file gives 4, 4, 4.
    std::ofstream(SettingsFilePath().utf8_string()) << "strength=50\nfeather=-3\npadding=abc\n";
    frame->LoadSettingsFile();
    EXPECT_EQ(frame->playerContainer->GetStrength(), 10);
    EXPECT_EQ(frame->playerContainer->GetFeather(), 0);
    EXPECT_EQ(frame->playerContainer->GetPadding(), 0);
    fs::remove(SettingsFilePath().utf8_string());
    EXPECT_TRUE(frame->LoadSettingsFile());
    EXPECT_EQ(frame->playerContainer->GetStrength(), 4);
}

TEST_F(MediaOpen, ExportAsksInCheckModeOnly) {
    const std::string photo = vptest::FacePhoto("selfie-1.jpg");
    VP_REQUIRE_FILE(photo);
    ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(photo), 1));
    ASSERT_EQ(frame->GetEffectIndex(), 0);
    frame->ExportCommand(false);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Do you really want to export in check mode?");
}

TEST_F(MediaOpen, UpdateCheckWithoutEndpointMakesNoRequest) {
    // The default build has no endpoint: code 2, and the command says so.
    EXPECT_EQ(frame->RunUpdateCheckNow(), 2);
    frame->ShowUpdateCheckOutcome();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot connect to download server. Please check your internet connection");
}

// The extracted audio track reaches the export: the exported video has its audio.
TEST_F(MediaOpen, ExportedVideoKeepsTheAudio) {
    PTEST_REQUIRE_DETECTOR();
    for (const char* name : {"h264_aac.mp4", "theora_vorbis.ogv"}) {
        SCOPED_TRACE(name);
        const std::string path = vptest::Fixture(name);
        VP_REQUIRE_FILE(path);
        ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(path), 3));
        ExportEnvironment& env = frame->player->GetExportEnvironment();
        EXPECT_EQ(env.audioPath, frame->audioPath);
        ASSERT_FALSE(env.audioPath.empty());
        env.showBusyInfo = false;
        env.progress = [](int, const wxString&) { return true; };
        env.showMessage = [this](const wxString& text) { messages.push_back(text); };
        const std::string out = home.file("out.mp4");
        ASSERT_EQ(frame->player->ExportFrames(wxString::FromUTF8(out)), 0)
            << (messages.empty() ? "" : messages.back());
        ProcessResult r = RunProcess({"/usr/bin/ffprobe", "-v", "error", "-show_entries", "stream=codec_type",
                                      "-of", "default=nw=1:nk=1", "file:" + out});
        EXPECT_NE(r.output.find("video"), std::string::npos);
        EXPECT_NE(r.output.find("audio"), std::string::npos) << "the export lost the audio track";
    }
}

// The per-user folder removed while the video is open: the export makes it again and takes the
// audio track from the source again, so the video has its audio and nothing is said; where the
// source is gone too, the message names it and the reason instead of saying it has no audio.
TEST_F(MediaOpen, AnExportAfterThePerUserFolderWasRemovedTakesTheAudioAgain) {
    PTEST_REQUIRE_DETECTOR();
    const std::string fixture = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(fixture);
    const std::string source = home.file("with audio.mp4");
    fs::copy_file(fixture, source);
    ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(source), 3));
    ExportEnvironment& env = frame->player->GetExportEnvironment();
    ASSERT_FALSE(env.audioPath.empty());
    env.showBusyInfo = false;
    env.progress = [](int, const wxString&) { return true; };
    env.showMessage = [this](const wxString& text) { messages.push_back(text); };
    auto audioIn = [](const std::string& path) {
        return RunProcess({"/usr/bin/ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of",
                           "default=nw=1:nk=1", "file:" + path})
                   .output.find("audio") != std::string::npos;
    };
    struct Case {
        const char* label;
        bool sourceGone;
    } cases[] = {{"the source is there", false}, {"the source is gone too", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        messages.clear();
        fs::remove_all(UserFolder());
        if (c.sourceGone) fs::rename(source, home.file("moved away.mp4"));
        const std::string out = home.file(std::string("out ") + (c.sourceGone ? "2" : "1") + ".mp4");
        ASSERT_EQ(frame->player->ExportFrames(wxString::FromUTF8(out)), 0) << (messages.empty() ? "" : messages.back());
        EXPECT_EQ(audioIn(out), !c.sourceGone);
        if (!c.sourceGone) {
            EXPECT_TRUE(messages.empty()) << messages.front();
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_TRUE(messages[0].StartsWith("The audio track of " + wxString::FromUTF8(source) +
                                               " could not be read again: the video has no audio."))
                << messages[0];
            EXPECT_NE(messages[0].Find("No such file or directory"), wxNOT_FOUND) << messages[0];
        }
    }
}

// A recent image that was deleted, or whose name cannot be followed, is refused with the system's
// reason (as a missing video is), not as a file that is no image; in English and Russian.
TEST_F(MediaOpen, AnUnreadableRecentImageIsRefusedWithTheSystemsReason) {
    struct Language {
        const char* code;
        int language;
    };
    for (const Language& l : {Language{"en", wxLANGUAGE_ENGLISH}, Language{"ru", wxLANGUAGE_RUSSIAN}}) {
        SCOPED_TRACE(l.code);
        TearDown();
        ASSERT_TRUE(LoadInterfaceCatalogs(l.language, wxString::FromUTF8(vptest::ProgramDir() + "/Languages")));
        SetUp();
        const std::string deleted = home.file("deleted.png");
        ASSERT_TRUE(wxImage(8, 8).SaveFile(wxString::FromUTF8(deleted), wxBITMAP_TYPE_PNG));
        const std::string loop = home.file("loop.png"), other = home.file("other.png");
        fs::remove(loop);
        fs::remove(other);
        fs::create_symlink(other, loop);
        fs::create_symlink(loop, other);
        struct Case {
            std::string path;
            int error;
        };
        for (const Case& c : {Case{deleted, ENOENT}, Case{loop, ELOOP}}) {
            SCOPED_TRACE(c.path);
            frame->recentImages->AddFileToHistory(wxString::FromUTF8(c.path));
            if (c.error == ENOENT) fs::remove(c.path);
            messages.clear();
            frame->OpenRecentEntry(frame->recentImages->GetBaseId());
            ASSERT_EQ(1u, messages.size());
            EXPECT_NE(messages[0].find(wxString::FromUTF8(std::strerror(c.error))), wxString::npos) << messages[0];
            EXPECT_EQ(messages[0].find(_("The file is not an image.")), wxString::npos) << messages[0];
            EXPECT_NE(messages[0].find(_("The image will be removed from the recent image list")), wxString::npos);
            EXPECT_FALSE(frame->imageLoaded);
        }
    }
    TearDown();
    wxTranslations::Set(nullptr);
    SetUp();
}

// A tool the open waits for that stops answering (here: the audio track's copy, after writing
// part of its file): the progress window answers, its Cancel ends the tool at once, removes what
// it wrote and leaves the media closed without a message. Then the decoder's own pass: Cancel in
// its window leaves the media closed too.
TEST_F(MediaOpen, CancelInTheOpensProgressWindowStopsTheToolAndLeavesTheMediaClosed) {
    const std::string video = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(video);
    {
        vptest::TempDir bin;
        const std::string pidFile = bin.file("copy.pid");
        mediatest::WriteStandInTool(bin, "ffmpeg",
                                    "for last; do :; done\n"
                                    "case \"$last\" in\n"
                                    "  *_plovex_video_2.*) echo $$ > '" + pidFile + "'; printf 'part' > \"${last#file:}\";"
                                    " exec sleep 60 ;;\n"
                                    "esac\n"
                                    "exec /usr/bin/ffmpeg \"$@\"\n",
                                    "ffprobe");
        vptest::ScopedEnv path("PATH", (bin.path() + ":/usr/bin:/bin").c_str());
        // Pressed while the copy runs (it has written its number).
        mwtest::CancelPresser press(100, [&pidFile] { return fs::exists(pidFile) && fs::file_size(pidFile) > 0; });
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_FALSE(frame->OpenMediaWithTools(wxString::FromUTF8(video), 3));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_TRUE(press.pressed) << "no progress window with Cancel was shown";
        EXPECT_LT(seconds, 20.0) << "the open waited for the stopped tool";
        EXPECT_FALSE(frame->videoLoaded);
        EXPECT_EQ(frame->decoder, nullptr);
        EXPECT_EQ(TempVideoCount(UserFolder()), 0) << "the stopped copy's file stayed";
        EXPECT_TRUE(messages.empty()) << messages.front();
        std::ifstream pid(pidFile);
        int child = 0;
        ASSERT_TRUE(pid >> child);
        std::ifstream status("/proc/" + std::to_string(child) + "/status");
        std::string line;
        bool alive = false;
        while (std::getline(status, line))
            if (line.rfind("State:", 0) == 0) alive = line.find('Z') == std::string::npos;
        EXPECT_FALSE(alive) << "the stopped tool still runs";
    }
    // The decoder's pass on a file it must decode in full (a transport stream, one stream).
    const std::string ts = home.file("long.ts");
    ASSERT_TRUE(RunProcess({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc2=size=320x240:rate=25:duration=40", "-c:v", "mpeg2video", "-q:v", "4", ts},
                           {})
                    .ok());
    mwtest::CancelPresser press(200);
    EXPECT_FALSE(frame->OpenMediaWithTools(wxString::FromUTF8(ts), 3));
    EXPECT_TRUE(press.pressed);
    EXPECT_FALSE(frame->videoLoaded);
    EXPECT_EQ(frame->decoder, nullptr);
    EXPECT_TRUE(messages.empty()) << messages.front();
    // And the next open works.
    ASSERT_TRUE(frame->OpenMediaWithTools(wxString::FromUTF8(video), 3));
    EXPECT_TRUE(frame->videoLoaded);
}
