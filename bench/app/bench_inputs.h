// What the application benchmarks share: the toolkit started without a main loop, their inputs
// from the command line ([seconds] [model] [photo]), defaulting to the program folder's model
// (else the shared one) and the shared face photo, the main window with a clip opened, a clip with
// three faces, the peak memory of child processes, and the pacing clock that never waits.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/init.h>

#include <wx/xrc/xmlres.h>

#include "app/display_setup.h"
#include "app/editor_panel.h"
#include "app/main_frame.h"
#include "controls/radio_button.h"
#include "core/playback_thread.h"
#include "detector/face_detector.h"
#include "resources/application_resources.h"
#include "platform/child_process.h"
#include "platform/process_memory.h"

namespace benchapp {

using Clock = std::chrono::steady_clock;
inline double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }
inline bool Exists(const std::string& p) { return std::ifstream(p).good(); }

// A pacing clock that never waits: playback as fast as the machine goes.
class UnpacedClock : public PlaybackClock {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
    void WaitUntil(TimePoint, PlaybackShared&) override {}
};

// The peak resident memory of this process so far (VmHWM), in MiB; 0 when unreadable.
inline double PeakResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}
// One line of /proc/self/status in MiB (VmRSS: resident now, RssAnon: of it the process's own
// memory, RssFile: of it mapped files such as libraries); 0 when unreadable.
inline double StatusMb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::atof(line.c_str() + prefix.size()) / 1024.0;
    return 0;
}
inline double ResidentMb() { return StatusMb("VmRSS"); }
// Starts a new peak from the memory used now.
inline void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The peak resident memory (VmHWM) of another process, in MiB; 0 when it is gone or unreadable.
inline double ProcessPeakMb(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// The pids of this process's children (of every thread) whose command line holds `word`.
inline std::vector<int> ChildrenWith(const std::string& word) {
    std::vector<int> pids;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* t = readdir(tasks)) {
            if (t->d_name[0] == '.') continue;
            std::ifstream children(std::string("/proc/self/task/") + t->d_name + "/children");
            int pid;
            while (children >> pid) {
                std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
                const std::string text((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
                if (text.find(word) != std::string::npos) pids.push_back(pid);
            }
        }
        closedir(tasks);
    }
    return pids;
}

// Watches, while it lives, the children whose command line holds `word` and keeps the highest
// peak resident memory read from any of them before it ended (read every 10 ms).
class ChildPeakWatch {
public:
    explicit ChildPeakWatch(std::string word) : word_(std::move(word)), thread_([this] { Run(); }) {}
    ~ChildPeakWatch() { Stop(); }
    double Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return peakMb_;
    }

private:
    void Run() {
        while (!stop_) {
            for (int pid : ChildrenWith(word_)) {
                const double mb = ProcessPeakMb(pid);
                if (mb > peakMb_) peakMb_ = mb;
            }
            usleep(10 * 1000);
        }
    }
    std::string word_;
    std::atomic<bool> stop_{false};
    double peakMb_ = 0;
    std::thread thread_;
};

// A clip of `seconds` at `fps` (25 unless given), w x h, with three faces: the two shared selfies and the first one
// mirrored, side by side, panned slowly to the right, with a sine tone.
inline bool MakeThreeFaceClip(const std::string& ffmpeg, const std::string& facesFolder, int w, int h, int seconds,
                       const std::string& clip, std::string* error, int fps = 25) {
    const std::string rate = std::to_string(fps);
    const int cell = w / 3, wide = w + w / 20;
    const std::string each = "scale=" + std::to_string(cell) + ":" + std::to_string(h) +
                             ":force_original_aspect_ratio=decrease,pad=" + std::to_string(cell) + ":" +
                             std::to_string(h) + ":(ow-iw)/2:(oh-ih)/2,setsar=1";
    const std::string filter = "[0:v]" + each + "[a];[1:v]" + each + "[b];[0:v]hflip," + each +
                               "[c];[a][b][c]hstack=inputs=3,scale=" + std::to_string(wide) + ":" +
                               std::to_string(h * wide / w / 2 * 2) + ",crop=" + std::to_string(w) + ":" +
                               std::to_string(h) + ":x='(iw-ow)*t/" + std::to_string(seconds) +
                               "':y=(ih-oh)/2,fps=" + rate + ",format=yuv420p[v]";
    const std::string first = facesFolder + "/selfie-1.jpg", second = facesFolder + "/selfie-2.jpg";
    ProcessResult made = RunProcess({ffmpeg, "-nostdin", "-loglevel", "error", "-loop", "1", "-framerate", rate, "-i",
                                     first, "-loop", "1", "-framerate", rate, "-i", second, "-f", "lavfi", "-i",
                                     "sine=frequency=440:sample_rate=44100", "-filter_complex", filter, "-map", "[v]",
                                     "-map", "2:a", "-t", std::to_string(seconds), "-c:v", "libx264", "-preset",
                                     "veryfast", "-g", rate, "-bf", "2", "-c:a", "aac", "-b:a", "64k", "-shortest",
                                     "-y", clip});
    if (!made.ok() || !Exists(clip)) {
        *error = made.error;
        return false;
    }
    return true;
}

// Runs an event loop of the kind the program's main loop is until the predicate holds (checked
// every few milliseconds) or the time is over; returns the predicate's last value.
inline bool RunLoopUntil(const std::function<bool()>& done, int timeoutMs) {
    wxGUIEventLoop loop;
    wxTimer timer;
    const auto start = Clock::now();
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done() || Seconds(start, Clock::now()) * 1000 > timeoutMs) loop.Exit();
    });
    timer.Start(5);
    loop.Run();
    timer.Stop();
    return done();
}

inline void RunLoopFor(int ms) {
    const auto start = Clock::now();
    RunLoopUntil([&] { return Seconds(start, Clock::now()) * 1000 >= ms; }, ms + 1000);
}

// The program's main window, shown; its messages and questions (answered No) go to the error
// output.
inline MyFrame* ShownMainWindow(FaceDetector& detector) {
    wxXmlResource::Get()->InitAllHandlers();
    InitXmlResource();
    MyFrame::messageHook = [](const wxString& text) { std::fprintf(stderr, "message: %s\n", text.utf8_str().data()); };
    MyFrame::questionHook = [](const wxString& text) {
        std::fprintf(stderr, "question (answered no): %s\n", text.utf8_str().data());
        return static_cast<int>(wxID_NO);
    };
    const wxString programFolder = wxString::FromUTF8(VEILPIX_BIN_DIR);
    auto* window = new MyFrame("Veilpix", wxPoint(0, 0), wxSize(1280, 800), nullptr, programFolder,
                               programFolder + "/data/", 2);
    window->SetFaceDetector(&detector);
    window->Show();
    RunLoopFor(200);
    return window;
}

// "Blur" chosen at the default strength, feather and padding, and the clip opened through the
// tools as the program opens a video; false (said why) when the clip cannot be opened.
inline bool OpenClipWithBlur(MyFrame* window, const std::string& clip) {
    window->playerContainer->GetEffectChoice()->SetSelection(1);
    wxCommandEvent choice(wxEVT_CHECKBOX, ID_EFFECT_CHOICE + 1);
    window->playerContainer->GetEventHandler()->ProcessEvent(choice);
    if (!window->OpenMediaWithTools(wxString::FromUTF8(clip), 3)) {
        std::fprintf(stderr, "the main window cannot open the clip\n");
        return false;
    }
    RunLoopFor(300);
    return true;
}

// The main window, shown, with the clip open under "Blur"; null (said why) when the clip cannot be
// opened.
inline MyFrame* MainWindowWithClip(FaceDetector& detector, const std::string& clip) {
    MyFrame* window = ShownMainWindow(detector);
    return OpenClipWithBlur(window, clip) ? window : nullptr;
}

struct Inputs {
    int seconds = 0;
    std::string model;
    std::string photo;
};

inline Inputs ReadInputs(int argc, char** argv, int defaultSeconds) {
    Inputs in;
    in.seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultSeconds;
    in.model = argc > 2 ? argv[2] : std::string(VEILPIX_BIN_DIR) + "/data/data6l.dat";
    if (!Exists(in.model)) in.model = std::string(VEILPIX_SHARED_DIR) + "/models/yolov8-face-lite-t.onnx";
    in.photo = argc > 3 ? argv[3] : std::string(VEILPIX_SHARED_DIR) + "/fixtures/faces/selfie-1.jpg";
    return in;
}

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// Starts the toolkit (a display is needed: run under xvfb-run -a); false when it cannot start.
inline bool StartToolkit(int& argc, char** argv) {
    SetUpProcessMemory();         // as the program starts
    PrepareDisplayEnvironment();
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the GUI toolkit (run under xvfb-run -a)\n");
        return false;
    }
    wxTheApp->CallOnInit();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    return true;
}

}  // namespace benchapp
