// Speed and memory of the video export on the program's real path: the main window opens a 1080p
// clip with three faces (made at run time from the shared face photos) through the tools, the
// export runs with its progress window, fetching the frames through the main window's dispatch.
// Beside it, in the same run: the playback of the same clip with the same effect (the playback
// worker with the pacing clock that never waits), the face detection alone, and an encoder-only
// ffmpeg run on the same clip with the export's options.
// Needs a display (xvfb-run).
//
//   app_bench_export [seconds=8] [model]
//
// Result rows: export vs unpaced playback (frames per second), export vs detection (wall time against
// frames x the detection of one frame), the export's peak memory with the encoder's against the
// playback peak plus the encoder-only run, the end to end time against decode + detection +
// encode alone, the export's cores busy (its processor time and its encoder's over its wall time)
// against the cores it may use (goal >= 0.80), the export against ffmpeg's own decode and encode of
// the same clip at the same quality (goal <= 2.0), and the program's peak memory against the
// playback limit plus the export's frames and its lanes (a lane's stated cost for each beyond two).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <sys/resource.h>

#include <opencv2/core.hpp>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/image.h>

#include "app/export_tools.h"
#include "app/main_frame.h"
#include "app/player.h"
#include "bench_inputs.h"
#include "detector/detection_lanes.h"
#include "bench_report.h"
#include "codec/decode.h"
#include "core/command_dispatcher.h"
#include "core/image_processing.h"
#include "detector/face_detector.h"
#include "detector/face_masker.h"
#include "platform/child_process.h"

namespace {

// Processor time of this process and of its children that ended (the encoder), in seconds.
double ProcessorSeconds() {
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        getrusage(who, &u);
        total += u.ru_utime.tv_sec + u.ru_stime.tv_sec + 1e-6 * (u.ru_utime.tv_usec + u.ru_stime.tv_usec);
    }
    return total;
}

using benchapp::Clock;
using benchapp::Exists;
using benchapp::RunLoopFor;
using benchapp::RunLoopUntil;
using benchapp::Seconds;

void Line(const char* name, double seconds, int frames) {
    std::printf("  %-44s %7.2f s  %6.1f frames/s  %7.2f ms/frame\n", name, seconds, frames / seconds,
                1000.0 * seconds / frames);
}

}  // namespace

int main(int argc, char** argv) {
    if (!benchapp::StartToolkit(argc, argv)) return 2;
    wxInitAllImageHandlers();
    const benchapp::Inputs inputs = benchapp::ReadInputs(argc, argv, 8);
    const int seconds = inputs.seconds;
    const std::string& model = inputs.model;
    const std::string faces = std::string(VEILPIX_SHARED_DIR) + "/fixtures/faces";
    const std::string ffmpeg = FindTool("ffmpeg");
    if (ffmpeg.empty() || FindTool("ffprobe").empty() || !Exists(model) || !Exists(faces + "/selfie-2.jpg")) {
        std::fprintf(stderr, "needs ffmpeg and ffprobe, the model (%s) and the face photos (%s)\n", model.c_str(),
                     faces.c_str());
        return 2;
    }
    // The cores the export may use (taskset leaves fewer): the encoder competes with detection there.
    const unsigned cores = static_cast<unsigned>(benchreport::UsableCores());
    std::printf("machine: %u cores, load %s\n", cores, [] {
        std::FILE* f = std::fopen("/proc/loadavg", "r");
        static char text[64] = "?";
        if (f) {
            if (!std::fgets(text, sizeof text, f)) text[0] = 0;
            std::fclose(f);
        }
        return text;
    }());

    char tmpl[] = "/tmp/veilpix-export-bench-XXXXXX";
    const std::string work = mkdtemp(tmpl);
    setenv("XDG_CONFIG_HOME", work.c_str(), 1);
    const std::string clip = work + "/clip.mp4";
    auto t0 = Clock::now();
    std::string error;
    if (!benchapp::MakeThreeFaceClip(ffmpeg, faces, 1920, 1080, seconds, clip, &error)) {
        std::fprintf(stderr, "cannot make the clip: %s\n", error.c_str());
        return 2;
    }
    std::printf("clip: %d s of 1920x1080 at 25 fps with three faces, made in %.1f s\n", seconds,
                Seconds(t0, Clock::now()));

    FaceDetector detector;
    if (!detector.ReadModel(model)) {
        std::fprintf(stderr, "cannot load the model %s\n", model.c_str());
        return 2;
    }
    MyFrame* window = benchapp::MainWindowWithClip(detector, clip);
    if (!window) std::_Exit(2);
    Player* player = window->player;
    const int frames = player->frameCount;
    auto toFirstFrame = [&] {
        PlayerCommand first;
        first.frameIndex = 0;
        player->host->Dispatch(EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE, &first);
        RunLoopFor(100);
    };

    // (1) Playback of the same clip with the same effect, unpaced: the play command (the playback
    // worker, with its decode ahead) from the first frame to the last, the pacing clock replaced by
    // one that never waits, so it goes as fast as the machine lets it.
    toFirstFrame();
    benchapp::ResetPeakMemory();
    benchapp::UnpacedClock unpaced;
    window->GetDispatcher().SetPlaybackClock(&unpaced);
    t0 = Clock::now();
    window->Dispatch(EVT_PLAY_PAUSE, static_cast<const CommandData*>(nullptr));
    RunLoopUntil([&] { return !window->IsPlaying(); }, 600000);
    const double playTime = Seconds(t0, Clock::now());
    window->GetDispatcher().SetPlaybackClock(nullptr);
    const int played = window->GetCurrentFrame();  // frames shown after the first
    const double playbackPeak = benchapp::PeakResidentMb();
    const double playbackFps = played / playTime;

    // (2) The export, through the main window's dispatch and the export's own progress window.
    toFirstFrame();
    ExportEnvironment& env = player->GetExportEnvironment();
    env.showBusyInfo = true;
    const std::string out = work + "/out.mp4";
    benchapp::ResetPeakMemory();
    const double residentBefore = benchapp::ResidentMb();
    double encoderPeak = 0;
    const double cpu0 = ProcessorSeconds();
    t0 = Clock::now();
    int result;
    {
        benchapp::ChildPeakWatch watch("rawvideo");
        result = player->ExportFrames(wxString::FromUTF8(out));
        encoderPeak = watch.Stop();
    }
    const double exportTime = Seconds(t0, Clock::now());
    const double exportCpu = ProcessorSeconds() - cpu0;
    const int exportLanes = player->DetectionLanes(Player::LaneUse::Export);
    const double exportPeak = benchapp::PeakResidentMb();
    const double exportFps = frames / exportTime;
    RunLoopFor(100);

    // (3) Alone: decoding, and the detection of each frame (the masker, as the export runs it).
    DecoderContext* decoder = nullptr;
    if (decodeOpen(&decoder, clip.c_str(), false, nullptr, frames) < 0 || !decoder) {
        std::fprintf(stderr, "cannot open the clip\n");
        std::_Exit(2);
    }
    const VideoProps* props = decodeGetProps(decoder);
    const int w = props->width, h = props->height;
    t0 = Clock::now();
    for (int i = 0; i < frames; ++i) decodeGetFrame(decoder, i);
    const double decodeTime = Seconds(t0, Clock::now());
    double detectTime = 0;
    int withFaces = 0, facesSeen = 0;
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
            withFaces += masker.faceCount >= 3;
            facesSeen += masker.faceCount;
        }
    }
    decodeClose(&decoder);

    // (4) The encoder-only ffmpeg run on the same clip with the export's options.
    const ExportSettings& s = player->exportSettings;
    Argv encodeOnly = {ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-i", MediaArgument(wxString::FromUTF8(clip)),
                       "-an", "-crf", std::to_string(ExportQualityValue(s.quality, false)), "-vf", "format=yuv420p",
                       "-y", MediaArgument(wxString::FromUTF8(work + "/encoder_only.mp4"))};
    double encodeOnlyPeak = 0;
    t0 = Clock::now();
    {
        benchapp::ChildPeakWatch watch("encoder_only");
        RunProcess(encodeOnly);
        encodeOnlyPeak = watch.Stop();
    }
    const double encodeOnlyTime = Seconds(t0, Clock::now());

    const double detectOne = detectTime / frames;
    std::printf("export result %d, %d frames; %d frames with three faces or more (%.1f faces a frame)\n", result,
                frames, withFaces, static_cast<double>(facesSeen) / frames);
    Line("export (progress window, dispatch)", exportTime, frames);
    Line("playback unpaced: the play command (worker)", playTime, played);
    Line("decode alone", decodeTime, frames);
    Line("detection alone", detectTime, frames);
    Line("encoder-only ffmpeg run (decode + encode)", encodeOnlyTime, frames);
    std::printf("memory: playback peak %.0f MiB; export: resident %.0f MiB before, peak %.0f MiB, encoder peak %.0f MiB; "
                "encoder-only run peak %.0f MiB\n",
                playbackPeak, residentBefore, exportPeak, encoderPeak, encodeOnlyPeak);

    using benchreport::Bound;
    using benchreport::Figure;
    const double fpsGoal = cores >= 8 ? 0.90 : 0.75;
    benchreport::Row("export vs playback 1080p (" + std::to_string(cores) + " cores)", Figure(exportFps, "frames/s"),
                     "playback worker unpaced " + Figure(playbackFps, "frames/s"), exportFps / playbackFps, Bound::AtLeast,
                     fpsGoal);
    benchreport::Row("export vs detection 1080p", Figure(exportTime, "s"),
                     std::to_string(frames) + " x detection " + Figure(1000.0 * detectOne, "ms"),
                     exportTime / (frames * detectOne), Bound::AtMost, 1.25);
    // The export's lanes beyond two and its render threads beyond one hold memory the playback
    // does not (the export peak memory row below states it).
    const double laneMb = static_cast<double>(DetectionLaneBytes(w, h)) / (1 << 20);
    const int renders = ExportRenderThreads(static_cast<int>(cores));
    const double frameMb = 4.0 * w * h / (1 << 20);
    const double beyondPlayback = std::max(0, exportLanes - 2) * (laneMb + frameMb) + (renders - 1) * frameMb;
    const double anchor = playbackPeak + beyondPlayback + 1.05 * encodeOnlyPeak;
    benchreport::Row("export peak memory with the encoder", Figure(exportPeak + encoderPeak, "MiB"),
                     "playback peak + lanes beyond two + 1.05 x encoder-only " + Figure(anchor, "MiB"),
                     (exportPeak + encoderPeak) / anchor, Bound::AtMost, 1.0);
    const double stages = decodeTime + detectTime + encodeOnlyTime;
    benchreport::Row("export " + std::to_string(seconds) + " s 1080p Blur", Figure(exportTime, "s"),
                     "decode + detection + encode alone " + Figure(stages, "s"), exportTime / stages, Bound::AtMost,
                     1.30);
    const double busy = exportCpu / exportTime / cores;
    std::printf("export: %d detection lanes, %d render threads, processor time %.1f s (the encoder's included) over %.1f s\n", exportLanes,
                ExportRenderThreads(static_cast<int>(cores)),
                exportCpu, exportTime);
    benchreport::Row("export cores busy (" + std::to_string(cores) + " cores)", Figure(exportCpu / exportTime, "cores"),
                     std::to_string(cores) + " cores usable", busy, Bound::AtLeast, 0.80);
    benchreport::Row("export vs ffmpeg's own decode and encode", Figure(exportTime, "s"),
                     "ffmpeg -crf " + std::to_string(ExportQualityValue(s.quality, false)) + " " +
                         Figure(encodeOnlyTime, "s"),
                     exportTime / encodeOnlyTime, Bound::AtMost, 2.0);
    // The playback limit at 1080p (two lanes), the export's own frames (50 MiB with one render
    // thread), each lane beyond two with a frame waiting its turn, and a frame with its mask for
    // each render thread beyond one.
    const double memoryLimit = 450.0 + beyondPlayback;
    benchreport::Row("export peak memory (" + std::to_string(exportLanes) + " lanes, " + std::to_string(renders) +
                         " render threads)",
                     Figure(exportPeak, "MiB"),
                     "400 MiB + 50 MiB + " + Figure(laneMb + frameMb, "MiB") + " a lane beyond two + " +
                         Figure(frameMb, "MiB") + " a render thread beyond one " + Figure(memoryLimit, "MiB"),
                     exportPeak / memoryLimit, Bound::AtMost, 1.0);

    MyFrame::messageHook = nullptr;
    MyFrame::questionHook = nullptr;
    wxFileName::Rmdir(wxString::FromUTF8(work), wxPATH_RMDIR_RECURSIVE);
    // No toolkit shutdown: without a main loop the frame's destruction never completes.
    std::fflush(stdout);
    std::_Exit(result == 0 ? 0 : 1);
}
