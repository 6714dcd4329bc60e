// Playback of the main window on 1080p clips made at run time with ffmpeg, beside the stages
// measured alone. The playback is the real one: the main window opens the clip through the tools,
// the play command starts the worker, and the program's own kind of event loop runs until the
// worker stops at the last frame.
// First a clip with three faces (the shared selfies side by side, slowly panned) plays at its own
// pace: the pace row, and the peak resident memory of the process right after it, the program's
// own (nothing else ran before it), with the split of where it went. Each paced playback also
// tells its pace after the clip's first second, how many frames the playing worker rendered (and
// its time a render) against those the GUI thread's paint rendered, and the worker thread's
// processor time a frame against the frame's length. Then a clip with one face (a
// slow zoom over a face photo) plays unpaced (the pacing clock replaced by one that never waits),
// so that its rows measure throughput, and its stages are measured alone: decoding, face detection,
// and the player's rendering and painting. Last a 10 s 4K clip with three faces plays to its end:
// its peak resident memory (counted from its opening, the memory freed by the clips before given
// back to the system first) against the 1080p peak of the three-face clip. Needs a display
// (xvfb-run).
//
//   app_bench_playback [seconds=5] [model] [photo]
//
// Result rows: the playback frame time against the slowest stage alone (goal <= 1.25), the paint
// of a new 1080p frame into the view without the effect against 5 ms (goal <= 1), the peak
// resident memory of the three-face playback against 400 MiB plus a lane's stated cost for each
// lane beyond two that playback kept or made a session for (goal <= 1), a lane's memory as
// measured (the sessions and maskers of the lanes beyond two, made and run) against its stated
// cost (goal <= 1), the shown
// frames per second of paced playback of the 25 fps and of a 60 fps 1080p clip against what the
// machine lets it show, and the peak after the 4K clip against the 1080p peak (goal <= 1.60). What
// the machine lets the paced playback show: the clip's rate where the frames of the three-face clip
// are detected at least that fast with as many detections in flight as the usable cores give
// playback (the masker of each lane on its own thread, as playback runs them; goal 0.97 to 1.03),
// else that detection rate (goal >= 0.80, the share the frame time row leaves to decoding,
// rendering and painting beside the detections).
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <malloc.h>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <unistd.h>

#include <opencv2/core.hpp>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dir.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include "core/command_dispatcher.h"
#include "core/playback_thread.h"
#include "app/editor_panel.h"
#include "core/image_processing.h"
#include "bench_inputs.h"
#include "app/main_frame.h"
#include "app/player.h"
#include "resources/application_resources.h"
#include "codec/decode.h"
#include "controls/radio_button.h"
#include "detector/detection_lanes.h"
#include "detector/face_detector.h"
#include "detector/face_masker.h"
#include "platform/child_process.h"
#include "bench_report.h"

namespace {

using benchapp::Clock;
using benchapp::Exists;
using benchapp::RunLoopFor;
using benchapp::RunLoopUntil;
using benchapp::Seconds;
using benchapp::UnpacedClock;

// Processor time of the whole process so far, in seconds.
double ProcessCpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Where the resident memory lies now, from /proc/self/smaps: mapped files (the libraries), the
// main heap, and the other anonymous mappings (thread heaps, the detector's arena, the decoder's
// frame pool), these grouped by their resident size (so that N equal mappings show as one line).
void PrintMemorySplit() {
    std::ifstream maps("/proc/self/smaps");
    std::string line, mapping;
    double files = 0, heap = 0, anonymous = 0;
    std::map<int, int> bySize;  // resident size in tenths of a MiB -> mappings
    while (std::getline(maps, line)) {
        const size_t dash = line.find('-');
        if (dash != std::string::npos && dash < 17 && std::isxdigit(static_cast<unsigned char>(line[0]))) {
            mapping = line;
            continue;
        }
        if (line.rfind("Rss:", 0) != 0) continue;
        const double mb = std::atof(line.c_str() + 4) / 1024.0;
        const bool file = mapping.find('/') != std::string::npos && mapping.find("/SYSV") == std::string::npos;
        if (mapping.find("[heap]") != std::string::npos) {
            heap += mb;
        } else if (file) {
            files += mb;
        } else {
            anonymous += mb;
            if (mb >= 1.0) ++bySize[static_cast<int>(mb * 10 + 0.5)];
        }
    }
    std::printf("  resident now: %.1f MiB mapped files, %.1f MiB main heap, %.1f MiB other anonymous memory, of which\n   ",
                files, heap, anonymous);
    for (auto it = bySize.rbegin(); it != bySize.rend(); ++it)
        std::printf(" %d x %.1f MiB", it->second, it->first / 10.0);
    std::printf("\n");
}

// Frames per second of `lanes` maskers detecting at once, each on a thread of its own, `perLane`
// detections each of the frames in turn.
double DetectionsInFlight(FaceDetector& detector, const std::vector<cv::Mat>& frames, int lanes, int perLane) {
    std::vector<std::unique_ptr<AIFaceMasker>> maskers;
    for (int i = 0; i < lanes; ++i)
        maskers.push_back(std::make_unique<AIFaceMasker>(frames[0].cols, frames[0].rows, &detector));
    std::vector<std::thread> threads;
    const auto t0 = Clock::now();
    for (int i = 0; i < lanes; ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < perLane; ++k) maskers[i]->Process(frames[(k * lanes + i) % frames.size()]);
        });
    for (std::thread& t : threads) t.join();
    return lanes * perLane / Seconds(t0, Clock::now());
}

// Processor seconds so far of the process's threads named `name` (the playing worker is
// "playback"), from /proc/self/task.
double ThreadCpuSeconds(const std::string& name) {
    double ticks = 0;
    wxDir tasks("/proc/self/task");
    wxString task;
    for (bool more = tasks.GetFirst(&task); more; more = tasks.GetNext(&task)) {
        const std::string dir = "/proc/self/task/" + std::string(task.utf8_str());
        std::ifstream comm(dir + "/comm");
        std::string threadName;
        std::getline(comm, threadName);
        if (threadName != name) continue;
        std::ifstream stat(dir + "/stat");
        std::string line;
        std::getline(stat, line);
        // After the name in parentheses: state is field 3, utime and stime fields 14 and 15.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string field;
        for (int i = 3; i <= 15 && fields >> field; ++i)
            if (i >= 14) ticks += std::atof(field.c_str());
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The lanes the player holds memory for: its lanes' maskers, or the detector's sessions where it
// has made more for lanes the playing worker is about to take (a session asked for while the
// detections slowed, made beside the playback): each holds a lane's session, so each counts.
size_t HeldLanes(Player* player) {
    const FaceDetector* detector = player->LoadedLaneDetector();
    const size_t sessions = detector ? static_cast<size_t>(detector->SessionCount()) : 0;
    return std::max(player->laneMaskers.size(), sessions);
}

// A paced playback of the open clip from its start to its end: the frames shown, over what time,
// the faces a frame, and the most lanes the player kept; where the frames were rendered (by the
// playing worker ahead, or by the GUI thread's paint) and the worker's time a frame.
struct Paced {
    int shown = 0;
    double span = 0, fps = 0, facesPerFrame = 0;
    float clipFps = 0;
    int lanes = 0;
    bool ended = false;
    double laterFps = 0;  // over the frames after the clip's first second (the lanes grown by then)
    int guiRenders = 0, aheadPaints = 0, aheadRenders = 0;
    double aheadRenderMs = 0, workerCpuMs = 0;
    double cores = 0;  // the process's processor time over the play's wall time
};
Paced PlayPaced(MyFrame* window) {
    Paced p;
    Player* player = window->player;
    const int guiRenders0 = player->paintRenders, aheadPaints0 = player->paintsRenderedAhead;
    const int aheadRenders0 = player->aheadRenders;
    const long long aheadMicros0 = player->aheadRenderMicros;
    double workerCpu = 0;
    std::vector<Clock::time_point> shownAt;
    long faces = 0;
    size_t lanes = 0;
    MyFrame::countersHook = [&](int) {
        shownAt.push_back(Clock::now());
        faces += window->player->ShownFaceCount();
        lanes = std::max(lanes, HeldLanes(window->player));
    };
    p.clipFps = window->GetDispatcher().GetFps();
    const double cpu0 = ProcessCpuSeconds();
    const auto start = Clock::now();
    window->Dispatch(EVT_PLAY_PAUSE, static_cast<const CommandData*>(nullptr));
    // The worker's processor time, read while it runs (its thread is gone after the end).
    wxTimer sampler;
    sampler.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { workerCpu = std::max(workerCpu, ThreadCpuSeconds("playback")); });
    sampler.Start(100);
    p.ended = RunLoopUntil([&] { return !window->IsPlaying(); }, 600000);
    sampler.Stop();
    lanes = std::max(lanes, HeldLanes(player));
    p.cores = (ProcessCpuSeconds() - cpu0) / std::max(1e-9, Seconds(start, Clock::now()));
    MyFrame::countersHook = nullptr;
    p.guiRenders = player->paintRenders - guiRenders0;
    p.aheadPaints = player->paintsRenderedAhead - aheadPaints0;
    p.aheadRenders = player->aheadRenders - aheadRenders0;
    p.aheadRenderMs = p.aheadRenders > 0 ? (player->aheadRenderMicros - aheadMicros0) / 1000.0 / p.aheadRenders : 0.0;
    p.shown = static_cast<int>(shownAt.size());
    p.span = p.shown > 1 ? Seconds(shownAt.front(), shownAt.back()) : 0.0;
    p.fps = p.span > 0 ? (p.shown - 1) / p.span : 0.0;
    const size_t second = static_cast<size_t>(std::max(1.0f, p.clipFps));
    if (shownAt.size() > second + 1)
        p.laterFps = (shownAt.size() - second - 1) / std::max(1e-9, Seconds(shownAt[second], shownAt.back()));
    p.facesPerFrame = p.shown > 0 ? static_cast<double>(faces) / p.shown : 0.0;
    p.lanes = static_cast<int>(lanes);
    p.workerCpuMs = p.shown > 0 ? 1000 * workerCpu / p.shown : 0.0;
    return p;
}

// Where the paced playback's frames were rendered, and the playing worker's time a frame.
void PrintRenders(const Paced& p) {
    std::printf("  after the clip's first second %.2f frames/s\n", p.laterFps);
    std::printf("  rendered by the playing worker %d (%.2f ms each), shown so %d; rendered by the GUI thread's paint %d; "
                "worker processor time %.2f ms a frame shown (a frame lasts %.2f ms); the process kept %.2f of %d "
                "cores busy\n",
                p.aheadRenders, p.aheadRenderMs, p.aheadPaints, p.guiRenders, p.workerCpuMs,
                p.clipFps > 0 ? 1000.0 / p.clipFps : 0.0, p.cores, UsableCores());
}

// The pace row: the clip's rate where the detections in flight reach it (goal 0.97 to 1.03),
// else that detection rate (goal >= 0.80).
void PaceRow(const std::string& name, const Paced& p, double inFlightFps) {
    using benchreport::Figure;
    const bool detectionKeepsUp = inFlightFps >= p.clipFps;
    const double anchor = detectionKeepsUp ? p.clipFps : inFlightFps;
    const double pace = anchor > 0 ? p.fps / anchor : 0.0;
    const bool met = p.ended && (detectionKeepsUp ? pace >= 0.97 && pace <= 1.03 : pace >= 0.80);
    const std::string label =
        detectionKeepsUp ? "clip rate " + Figure(p.clipFps, "frames/s") + " (detections in flight " +
                               Figure(inFlightFps, "frames/s") + ")"
                         : "detections in flight " + Figure(inFlightFps, "frames/s") + " (below the clip rate " +
                               Figure(p.clipFps, "frames/s") + ")";
    std::printf("RESULT | %s | %s | %s | %.2f | %s | %s\n", name.c_str(), Figure(p.fps, "frames/s").c_str(),
                label.c_str(), pace, detectionKeepsUp ? "0.97-1.03" : ">= 0.80", met ? "met" : "NOT met");
}

void Line(const char* name, double seconds, int frames) {
    std::printf("  %-42s %7.2f s  %6.1f frames/s  %7.2f ms/frame\n", name, seconds, frames / seconds,
                1000.0 * seconds / frames);
}

}  // namespace

int main(int argc, char** argv) {
    if (!benchapp::StartToolkit(argc, argv)) return 2;
    wxInitAllImageHandlers();
    const benchapp::Inputs inputs = benchapp::ReadInputs(argc, argv, 5);
    const int seconds = inputs.seconds;
    const std::string& model = inputs.model;
    const std::string& photo = inputs.photo;
    const std::string ffmpeg = FindTool("ffmpeg");
    if (ffmpeg.empty() || FindTool("ffprobe").empty() || !Exists(model) || !Exists(photo)) {
        std::fprintf(stderr, "needs ffmpeg and ffprobe, the model (%s) and the photo (%s)\n", model.c_str(),
                     photo.c_str());
        return 2;
    }

    char tmpl[] = "/tmp/veilpix-playback-bench-XXXXXX";
    const std::string work = mkdtemp(tmpl);
    // The main window's per-user folder (settings, temporary videos) goes into the temporary one.
    setenv("XDG_CONFIG_HOME", work.c_str(), 1);
    const std::string clip = work + "/clip.mp4";
    const int frameTarget = 25 * seconds;
    const std::string facesFolder = photo.substr(0, photo.find_last_of('/'));
    auto t0 = Clock::now();
    // A slow zoom over the photo, letterboxed into 1920 x 1080, with a sine tone.
    const std::string filter =
        "[0:v]scale=1920:1080:force_original_aspect_ratio=decrease,pad=1920:1080:(ow-iw)/2:(oh-ih)/2,"
        "zoompan=z='1+0.002*on':x='iw/2-(iw/zoom/2)':y='ih/2-(ih/zoom/2)':d=" +
        std::to_string(frameTarget) + ":s=1920x1080:fps=25,format=yuv420p[v]";
    ProcessResult made = RunProcess({ffmpeg, "-nostdin", "-loglevel", "error", "-loop", "1", "-framerate", "25", "-i",
                                     photo, "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100",
                                     "-filter_complex", filter, "-map", "[v]", "-map", "1:a", "-t",
                                     std::to_string(seconds), "-c:v", "libx264", "-preset", "veryfast", "-g", "25",
                                     "-bf", "2", "-c:a", "aac", "-b:a", "64k", "-shortest", "-y", clip});
    if (!made.ok() || !Exists(clip)) {
        std::fprintf(stderr, "cannot make the clip: %s\n", made.error.c_str());
        return 2;
    }
    std::printf("clip: %d s of 1920x1080 at 25 fps with one face, made in %.1f s\n", seconds,
                Seconds(t0, Clock::now()));
    std::string error;
    const std::string clip3 = work + "/clip3.mp4";
    t0 = Clock::now();
    if (!benchapp::MakeThreeFaceClip(ffmpeg, facesFolder, 1920, 1080, seconds, clip3, &error)) {
        std::fprintf(stderr, "cannot make the three-face clip from the photos of %s: %s\n", facesFolder.c_str(),
                     error.c_str());
        return 2;
    }
    std::printf("three-face clip: %d s of 1920x1080 at 25 fps, made in %.1f s\n", seconds, Seconds(t0, Clock::now()));

    const double startMb = benchapp::ResidentMb();
    FaceDetector detector;
    if (!detector.ReadModel(model)) {
        std::fprintf(stderr, "cannot load the model %s\n", model.c_str());
        return 2;
    }
    const double modelMb = benchapp::ResidentMb();
    MyFrame* window = benchapp::ShownMainWindow(detector);
    int messages = 0;
    MyFrame::messageHook = [&](const wxString& text) {
        ++messages;
        std::fprintf(stderr, "message: %s\n", text.utf8_str().data());
    };
    const double windowMb = benchapp::ResidentMb();

    // (p) The three-face clip at its own pace: the moment each frame's counters are shown (with
    // its picture, in the same paint), and the peak resident memory of the process after it.
    const double opened3Mb = [&] {
        if (!benchapp::OpenClipWithBlur(window, clip3)) std::_Exit(2);
        return benchapp::PeakResidentMb();
    }();
    const Paced paced25 = PlayPaced(window);
    const float clipFps = paced25.clipFps;
    const double peak1080Mb = benchapp::PeakResidentMb();
    const double anonMb = benchapp::StatusMb("RssAnon"), fileMb = benchapp::StatusMb("RssFile");
    std::printf("(p) three faces, paced: %d frames shown in %.2f s, %.2f frames/s at a clip rate of %.2f, %.2f faces "
                "a frame, %d detection lanes\n",
                paced25.shown, paced25.span, paced25.fps, clipFps, paced25.facesPerFrame, paced25.lanes);
    PrintRenders(paced25);
    std::printf("  peak resident memory %.1f MiB after opening, %.1f MiB after playing\n", opened3Mb, peak1080Mb);
    std::printf("  resident memory %.1f MiB with the toolkit, %.1f MiB with the model, %.1f MiB with the window;\n"
                "  after playing %.1f MiB of the process's own and %.1f MiB of mapped files (libraries)\n",
                startMb, modelMb, windowMb, anonMb, fileMb);
    PrintMemorySplit();
    window->CloseMediaWithTools();
    RunLoopFor(200);
    malloc_trim(0);

    // (i) The three-face clip's frames detected with as many detections in flight as the machine's
    // cores give playback (the detector_bench measure of N at once): eight frames from its start,
    // each lane's masker on a thread of its own.
    const int lanes = PlaybackDetectionLanes(1000.0, 1.0, UsableCores());
    std::vector<cv::Mat> frames3;
    {
        DecoderContext* decoder3 = nullptr;
        if (decodeOpen(&decoder3, clip3.c_str(), false, nullptr, frameTarget) >= 0 && decoder3) {
            const VideoProps* p3 = decodeGetProps(decoder3);
            for (int i = 0; i < 8 && i < static_cast<int>(p3->frameCount); ++i) {
                if (decodeGetFrame(decoder3, i) != i) break;
                cv::Mat frame(p3->height, p3->width, CV_8UC3);
                BufferToMat(p3->rgb, frame);
                frames3.push_back(frame);
            }
            decodeClose(&decoder3);
        }
        if (frames3.empty()) {
            std::fprintf(stderr, "cannot decode the three-face clip\n");
            std::_Exit(1);
        }
    }
    // A lane's memory, measured: the sessions and maskers of the lanes beyond two, made and run.
    malloc_trim(0);
    const double beforeLanesMb = benchapp::ResidentMb();
    detector.EnsureSessions(lanes);
    DetectionsInFlight(detector, frames3, lanes, 2);  // every session warm
    const double inFlightFps = DetectionsInFlight(detector, frames3, lanes, 3 * static_cast<int>(frames3.size()));
    const double lanesMb = benchapp::ResidentMb() - beforeLanesMb;
    const int sessions = detector.SessionCount();
    detector.TrimSessions(FaceDetector::kSessionsAtLoad);
    frames3.clear();
    malloc_trim(0);
    const double laneMb = static_cast<double>(DetectionLaneBytes(1920, 1080)) / (1 << 20);
    std::printf("(i) three faces, %d detection(s) in flight (%d thread(s) each, %d cores usable, detection %.1f ms "
                "measured): %.1f frames/s\n",
                lanes, detector.threadsPerDetection, UsableCores(), 1000 * detector.DetectionSeconds(), inFlightFps);
    std::printf("  %d lanes beyond two (sessions %d) took %.1f MiB: %.1f MiB a lane (stated %.1f MiB with its frame)\n",
                std::max(0, lanes - 2), sessions, lanesMb, lanes > 2 ? lanesMb / (lanes - 2) : 0.0, laneMb);

    // (s) A 60 fps 1080p three-face clip at its own pace.
    const std::string clip60 = work + "/clip60.mp4";
    if (!benchapp::MakeThreeFaceClip(ffmpeg, facesFolder, 1920, 1080, seconds, clip60, &error, 60)) {
        std::fprintf(stderr, "cannot make the 60 fps clip: %s\n", error.c_str());
        std::_Exit(1);
    }
    window->CloseMediaWithTools();
    RunLoopFor(200);
    if (!benchapp::OpenClipWithBlur(window, clip60)) std::_Exit(2);
    const Paced paced60 = PlayPaced(window);
    std::printf("(s) three faces at 60 fps, paced: %d frames shown in %.2f s, %.2f frames/s at a clip rate of %.2f, "
                "%d detection lanes\n",
                paced60.shown, paced60.span, paced60.fps, paced60.clipFps, paced60.lanes);
    PrintRenders(paced60);
    window->CloseMediaWithTools();
    RunLoopFor(200);
    malloc_trim(0);

    // (c) The one-face clip, unpaced.
    if (!benchapp::OpenClipWithBlur(window, clip)) std::_Exit(2);
    Player* player = window->player;
    const wxSize client = player->GetClientSize();
    const int fetches0 = window->fetchCount, paints0 = player->paintCount;
    const int failures0 = player->detectionFailures;
    UnpacedClock unpaced;
    window->GetDispatcher().SetPlaybackClock(&unpaced);
    t0 = Clock::now();
    const double cpu0 = ProcessCpuSeconds();
    window->Dispatch(EVT_PLAY_PAUSE, static_cast<const CommandData*>(nullptr));
    const bool started = window->IsPlaying();
    const bool ended = RunLoopUntil([&] { return !window->IsPlaying(); }, 600000);
    const double playTime = Seconds(t0, Clock::now());
    const double playCpu = ProcessCpuSeconds() - cpu0;
    const int played = window->fetchCount - fetches0, painted = player->paintCount - paints0;
    const int lastFrame = window->GetCurrentFrame();
    const int failures = player->detectionFailures - failures0;
    window->GetDispatcher().SetPlaybackClock(nullptr);

    // Faces of the clip, counted by the detection alone below.
    long facesSeen = 0;

    // (a) Decoding alone, every frame in order.
    DecoderContext* decoder = nullptr;
    if (decodeOpen(&decoder, clip.c_str(), false, nullptr, frameTarget) < 0 || !decoder) {
        std::fprintf(stderr, "cannot open the clip\n");
        return 2;
    }
    const VideoProps* props = decodeGetProps(decoder);
    const int frames = static_cast<int>(props->frameCount), w = props->width, h = props->height;
    t0 = Clock::now();
    int decoded = 0;
    for (int i = 0; i < frames; ++i) decoded += decodeGetFrame(decoder, i) == i;
    const double decodeTime = Seconds(t0, Clock::now());

    // (b) Detection alone: the masker on each decoded frame (decoding not timed).
    double detectTime = 0;
    int withFace = 0;
    {
        AIFaceMasker masker(w, h, &detector);
        cv::Mat frame(h, w, CV_8UC3);
        decodeGetFrame(decoder, 0);
        BufferToMat(props->rgb, frame);
        masker.Process(frame);  // warms the detector once
        for (int i = 0; i < frames; ++i) {
            decodeGetFrame(decoder, i);
            BufferToMat(props->rgb, frame);
            const auto a = Clock::now();
            masker.Process(frame);
            detectTime += Seconds(a, Clock::now());
            withFace += masker.faceCount > 0;
            facesSeen += masker.faceCount;
        }
    }
    decodeClose(&decoder);

    // (r) The player's rendering and painting alone (during playback the render is the playing
    // worker's part of each frame, the paint the GUI thread's), on the frame now shown: a paint of a new frame (the effect through the feathered mask, the scaling
    // to the view and the drawing), the effect alone, and a repaint of the same frame.
    const int renderRuns = std::min(frames, 50);
    wxBitmap target(std::max(1, client.x), std::max(1, client.y), 24);
    auto paintOnce = [&] {
        wxMemoryDC memory(target);
        player->PaintView(memory, client);
    };
    paintOnce();
    // A paint of a new frame renders the effect, scales the picture to the view, draws it and
    // copies the window; the paint figure is that without the effect (the effect alone measured
    // right before each paint; the median of the differences, as the machine may be busy).
    std::vector<double> newFrame, effect, repaint, withoutEffect;
    for (int i = 0; i < renderRuns; ++i) {
        auto a = Clock::now();
        player->Render();
        effect.push_back(Seconds(a, Clock::now()));
        player->InvalidatePaintCache();  // as a frame change does
        a = Clock::now();
        paintOnce();
        newFrame.push_back(Seconds(a, Clock::now()));
        withoutEffect.push_back(std::max(0.0, newFrame.back() - effect.back()));
        a = Clock::now();
        paintOnce();
        repaint.push_back(Seconds(a, Clock::now()));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double newFrameTime = median(newFrame), effectTime = median(effect), repaintTime = median(repaint);
    const double paintMs = 1000 * median(withoutEffect);

    std::printf("%d frames of %dx%d, %d with a face, %.2f faces a frame; player %dx%d (view %dx%d); effect Blur "
                "4/4/4\n",
                frames, w, h, withFace, frames > 0 ? static_cast<double>(facesSeen) / frames : 0.0, client.x, client.y,
                player->GetGeometry().viewWidth, player->GetGeometry().viewHeight);
    std::printf("stages alone:\n");
    Line("(a) decode (decodeGetFrame)", decodeTime, frames);
    Line("(b) detect (AIFaceMasker::Process)", detectTime, frames);
    Line("(r) render + paint of a new frame", newFrameTime * frames, frames);
    Line("    of which the effect (Player::Render)", effectTime * frames, frames);
    std::printf("  paint without the effect %.2f ms; repaint of the same frame %.2f ms\n", paintMs,
                1000 * repaintTime);
    std::printf("playback (worker started by the play command, real event loop):\n");
    if (!started || !ended || played < 1) {
        std::printf("  playback did not %s (frames fetched %d)\n", started ? "end" : "start", played);
        std::_Exit(1);
    }
    Line("(c) worker, unpaced: decode+detect+render+paint", playTime, played);
    std::printf("  processor time %.2f s (%.2f ms a frame)\n", playCpu, 1000 * playCpu / played);
    std::printf("  frames fetched %d, paints %d, last frame shown %d of %d, detection failures %d, messages %d\n",
                played, painted, lastFrame + 1, frames, failures, messages);
    const double stageMs[] = {decodeTime / frames, detectTime / frames, newFrameTime};
    const char* stageNames[] = {"decode", "detect", "render + paint"};
    const int slowest = static_cast<int>(std::max_element(stageMs, stageMs + 3) - stageMs);
    const double frameMs = playTime / played;
    std::printf("slowest single stage: %s, %.2f ms/frame\n", stageNames[slowest], 1000 * stageMs[slowest]);
    std::printf("(c) frame time / (decode + detect + render) = %.2f\n",
                frameMs / (stageMs[0] + stageMs[1] + stageMs[2]));
    using benchreport::Bound;
    using benchreport::Figure;
    benchreport::Row("playback 1080p Blur", Figure(1000 * frameMs, "ms/frame"),
                     std::string(stageNames[slowest]) + " alone " + Figure(1000 * stageMs[slowest], "ms"),
                     frameMs / stageMs[slowest], Bound::AtMost, 1.25);
    benchreport::Row("paint 1080p", Figure(paintMs, "ms"), "5 ms limit", paintMs / 5.0, Bound::AtMost, 1.0);
    // Within 400 MiB at 1080p with two lanes, and a lane's stated cost for each lane beyond two.
    const double memoryLimit = 400.0 + std::max(0, paced25.lanes - 2) * laneMb;
    benchreport::Row("playback peak memory (" + std::to_string(paced25.lanes) + " lanes)", Figure(peak1080Mb, "MiB"),
                     "400 MiB + " + Figure(laneMb, "MiB") + " a lane beyond two " + Figure(memoryLimit, "MiB"),
                     peak1080Mb / memoryLimit, Bound::AtMost, 1.0);
    benchreport::Row("detection lane memory 1080p", Figure(lanes > 2 ? lanesMb / (lanes - 2) : 0.0, "MiB"),
                     "stated " + Figure(laneMb, "MiB"), lanes > 2 ? lanesMb / (lanes - 2) / laneMb : 0.0,
                     Bound::AtMost, 1.0);

    // The pace: shown frames per second over the three-face clips against what the machine lets
    // them show: their rate where their frames are detected at least that fast in flight, else that
    // rate.
    PaceRow("playback pace", paced25, inFlightFps);
    PaceRow("playback pace 60 fps", paced60, inFlightFps);

    // (k) A 10 s 4K clip with three faces played to its end (unpaced): the peak resident memory
    // from its opening, against the peak of the 1080p playback above.
    window->CloseMediaWithTools();
    RunLoopFor(200);
    const std::string clip4k = work + "/clip4k.mp4";
    t0 = Clock::now();
    if (!benchapp::MakeThreeFaceClip(ffmpeg, facesFolder, 3840, 2160, 10, clip4k, &error)) {
        std::fprintf(stderr, "cannot make the 4K clip: %s\n", error.c_str());
        std::_Exit(1);
    }
    std::printf("4K clip: 10 s of 3840x2160 at 25 fps with three faces, made in %.1f s\n", Seconds(t0, Clock::now()));
    malloc_trim(0);
    benchapp::ResetPeakMemory();
    const double before4kMb = benchapp::ResidentMb();
    if (!window->OpenMediaWithTools(wxString::FromUTF8(clip4k), 3)) {
        std::fprintf(stderr, "the main window cannot open the 4K clip\n");
        std::_Exit(1);
    }
    RunLoopFor(300);
    window->GetDispatcher().SetPlaybackClock(&unpaced);
    const int fetches4k = window->fetchCount;
    t0 = Clock::now();
    window->Dispatch(EVT_PLAY_PAUSE, static_cast<const CommandData*>(nullptr));
    const bool ended4k = RunLoopUntil([&] { return !window->IsPlaying(); }, 600000);
    const double time4k = Seconds(t0, Clock::now());
    const double peak4kMb = benchapp::PeakResidentMb();
    window->GetDispatcher().SetPlaybackClock(nullptr);
    const int played4k = window->fetchCount - fetches4k;
    std::printf("(k) 4K: %d frames played in %.2f s (%.1f frames/s), last frame %d of %d; resident %.1f MiB before "
                "opening, peak %.1f MiB after playing\n",
                played4k, time4k, played4k / std::max(time4k, 1e-9), window->GetCurrentFrame() + 1,
                window->GetFrameCount(), before4kMb, peak4kMb);
    if (!ended4k || window->GetCurrentFrame() + 1 != window->GetFrameCount()) {
        std::printf("  the 4K playback did not reach its end\n");
        std::_Exit(1);
    }
    benchreport::Row("playback peak memory 4K", Figure(peak4kMb, "MiB"), "1080p peak " + Figure(peak1080Mb, "MiB"),
                     peak4kMb / peak1080Mb, Bound::AtMost, 1.60);

    window->CloseMediaWithTools();
    MyFrame::messageHook = nullptr;
    MyFrame::questionHook = nullptr;
    wxFileName::Rmdir(wxString::FromUTF8(work), wxPATH_RMDIR_RECURSIVE);
    // No toolkit shutdown: the frame's destruction needs the main loop the program runs.
    std::fflush(stdout);
    std::_Exit(0);
}
