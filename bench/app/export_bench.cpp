// End-to-end speed of the video export on a 1080p clip with a face (made at run time with ffmpeg),
// beside the same run's stages measured alone: decoding, face detection, rendering with the JPEG
// writes, and the ffmpeg encode and mux. Prints where the time goes, and the result rows: end to
// end against decode + detection + encode alone, and the peak resident memory of the export
// against playback's limit. Needs a display (xvfb-run).
//
//   app_bench_export [seconds=10] [model] [photo]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "app/export_tools.h"
#include "core/image_processing.h"
#include "bench_inputs.h"
#include "bench_report.h"
#include "app/player.h"
#include "codec/decode.h"
#include "detector/face_detector.h"
#include "detector/face_masker.h"
#include "platform/child_process.h"
#include "platform/folders.h"

namespace {

using benchapp::Clock;
using benchapp::Exists;
using benchapp::Seconds;

class DecoderHost : public PlayerHost {
public:
    void Dispatch(int id, PlayerCommand* data) override {
        if (id != EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE || !data || !decoder || !player) return;
        if (decodeGetFrame(decoder, data->frameIndex) != data->frameIndex) return;
        player->decodedPicture = decodeGetProps(decoder)->rgb;
        {
            PlayerLockGuard guard(player->GetLock());
            player->CopyFrameLocked(data->frameIndex, guard);
        }
        player->UpdateMasks();
    }
    AIFaceMasker* GetFaceMasker() override { return masker.get(); }
    int GetEffectIndex() override { return 1; }
    int GetStrength() override { return 4; }
    int GetFeather() override { return 4; }
    int GetPadding() override { return 4; }
    void LockDecoder() override {}
    void UnlockDecoder() override {}
    bool IsPlaying() override { return false; }

    DecoderContext* decoder = nullptr;
    Player* player = nullptr;
    std::unique_ptr<AIFaceMasker> masker;
};

}  // namespace

int main(int argc, char** argv) {
    if (!benchapp::StartToolkit(argc, argv)) return 2;
    const benchapp::Inputs inputs = benchapp::ReadInputs(argc, argv, 10);
    const int seconds = inputs.seconds;
    const std::string& model = inputs.model;
    const std::string& photo = inputs.photo;
    const std::string ffmpeg = FindTool("ffmpeg");
    if (ffmpeg.empty() || !Exists(model) || !Exists(photo)) {
        std::fprintf(stderr, "needs ffmpeg, the model (%s) and the photo (%s)\n", model.c_str(), photo.c_str());
        return 2;
    }

    char tmpl[] = "/tmp/veilpix-export-bench-XXXXXX";
    const std::string work = mkdtemp(tmpl);
    setenv("XDG_CONFIG_HOME", work.c_str(), 1);
    const std::string clip = work + "/clip.mp4";
    const std::string n = std::to_string(seconds);
    auto t0 = Clock::now();
    ProcessResult made = RunProcess({ffmpeg, "-nostdin", "-loglevel", "error", "-loop", "1", "-i", photo, "-f", "lavfi",
                                     "-i", "sine=frequency=440:sample_rate=48000", "-t", n, "-r", "25", "-vf",
                                     "scale=1920:1080:force_original_aspect_ratio=decrease,pad=1920:1080:(ow-iw)/2:(oh-ih)/2,"
                                     "zoompan=z='1+0.002*on':d=1:s=1920x1080:fps=25",
                                     "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                     "-shortest", "-y", clip});
    if (!made.ok()) {
        std::fprintf(stderr, "cannot make the clip: %s\n", made.error.c_str());
        return 2;
    }
    const std::string audio = work + "/audio.aac";
    RunProcess({ffmpeg, "-nostdin", "-loglevel", "error", "-i", clip, "-vn", "-acodec", "copy", "-y", audio});
    std::printf("clip: %d s of 1920x1080 at 25 fps made in %.1f s\n", seconds, Seconds(t0, Clock::now()));

    FaceDetector detector;
    if (!detector.ReadModel(model)) {
        std::fprintf(stderr, "cannot load the model\n");
        return 2;
    }
    DecoderHost host;
    const int opened = decodeOpen(&host.decoder, clip.c_str(), false, nullptr, 25 * seconds);
    if (opened < 0 || !host.decoder) {
        std::fprintf(stderr, "cannot open the clip (%d)\n", opened);
        return 2;
    }
    const VideoProps* props = decodeGetProps(host.decoder);
    const int frames = static_cast<int>(props->frameCount), w = props->width, h = props->height;

    // Stage 1: decoding alone.
    t0 = Clock::now();
    for (int i = 0; i < frames; ++i) decodeGetFrame(host.decoder, i);
    const double decode = Seconds(t0, Clock::now());

    std::printf("decoded %d frames alone in %.2f s\n", frames, decode);
    // Stage 2: detection alone (the masker, as the export runs it).
    double detect = 0;
    int withFace = 0;
    {  // its own masker and frame, freed before the export
        AIFaceMasker masker(w, h, &detector);
        cv::Mat frame(h, w, CV_8UC3);
        for (int i = 0; i < frames; ++i) {
            decodeGetFrame(host.decoder, i);
            BufferToMat(props->rgb, frame);
            const auto a = Clock::now();
            masker.Process(frame);
            detect += Seconds(a, Clock::now());
            withFace += masker.faceCount > 0;
        }
    }

    std::printf("detected alone in %.2f s\n", detect);
    // The whole export.
    auto* window = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(640, 480));
    auto* player = new Player(window, &host);
    host.player = player;
    host.masker = std::make_unique<AIFaceMasker>(w, h, &detector);
    decodeGetFrame(host.decoder, 0);
    player->SetSourceKind(3);
    player->fps = props->fps > 0 ? props->fps : 25.0f;
    player->AttachVideoFrame(w, h, props->rgb);
    player->SetFrameCount(frames);
    player->exportSettings.outWidth = w;
    player->exportSettings.outHeight = h;
    player->exportSettings.scale = 1.0f;
    ExportEnvironment& env = player->GetExportEnvironment();
    env.audioPath = wxString::FromUTF8(audio);
    env.showBusyInfo = false;
    env.showMessage = [](const wxString& t) { std::fprintf(stderr, "message: %s\n", t.utf8_str().data()); };
    double loopEnd = 0;
    const auto exportStart = Clock::now();
    env.progress = [&](int percent, const wxString&) {
        if (percent >= 100) loopEnd = Seconds(exportStart, Clock::now());
        return true;
    };
    const std::string out = work + "/out.mp4";
    benchapp::ResetPeakMemory();
    const double before = benchapp::PeakResidentMb();
    const int result = player->ExportFrames(wxString::FromUTF8(out));
    const double total = Seconds(exportStart, Clock::now());
    const double peak = benchapp::PeakResidentMb();

    // Stage 3: the encode and mux alone, on frames written again (the export removed its own).
    const wxString folder = GetUserDataFolder();
    double writeAlone = 0;
    for (int i = 0; i < frames; ++i) {
        decodeGetFrame(host.decoder, i);
        const auto a = Clock::now();
        cv::Mat bgr = ExportPicture(props->rgb, w, h, player->exportSettings, true);
        cv::imwrite(std::string(ExportFrameFile(folder, i + 1).utf8_str()), bgr, {cv::IMWRITE_JPEG_QUALITY, 95});
        writeAlone += Seconds(a, Clock::now());
    }
    t0 = Clock::now();
    // The player's rendering (effect through the feathered mask) alone, on the frame now shown.
    t0 = Clock::now();
    for (int i = 0; i < frames; ++i) player->Render();
    const double render = Seconds(t0, Clock::now());
    t0 = Clock::now();
    const wxString encoded = ExportEncodedVideo(folder, "mp4");
    RunProcess(EncodeArgv(ffmpeg, player->fps, ExportFramePattern(folder), 7, false, encoded));
    const double encode = Seconds(t0, Clock::now());
    t0 = Clock::now();
    RunProcess(MuxArgv(ffmpeg, encoded, env.audioPath, folder + "/muxed.mp4"));
    const double mux = Seconds(t0, Clock::now());
    RemoveExportFrames(folder);

    const double stages = decode + detect + encode;
    const double allStages = stages + writeAlone + mux + render;
    std::printf("export result %d, %d frames, %d with a face\n", result, frames, withFace);
    std::printf("end to end          %7.2f s  %6.1f frames/s\n", total, frames / total);
    std::printf("  frame loop        %7.2f s  (decode, detect, render, JPEG)\n", loopEnd);
    std::printf("  tools after loop  %7.2f s  (encode, mux, move)\n", total - loopEnd);
    std::printf("stages alone:\n");
    std::printf("  decode            %7.2f s  %6.1f frames/s\n", decode, frames / decode);
    std::printf("  detection         %7.2f s  %6.1f frames/s\n", detect, frames / detect);
    std::printf("  scale+JPEG write  %7.2f s  %6.1f frames/s\n", writeAlone, frames / std::max(writeAlone, 1e-9));
    std::printf("  render (Blur)     %7.2f s  %6.1f frames/s\n", render, frames / render);
    std::printf("  ffmpeg encode     %7.2f s  %6.1f frames/s\n", encode, frames / encode);
    std::printf("  ffmpeg mux        %7.2f s\n", mux);
    std::printf("end to end / (decode + detection + encode) = %.2f (target <= 1.30)\n", total / stages);
    std::printf("end to end / (all stages above)            = %.2f\n", total / allStages);
    std::printf("the rest (mask conversion, copies, repaints): %.2f s\n", total - allStages);
    std::printf("resident memory: %.0f MB before the export, peak during it %.0f MB\n", before, peak);
    using benchreport::Bound;
    using benchreport::Figure;
    benchreport::Row("export " + n + " s 1080p Blur", Figure(total, "s"),
                     "decode + detection + encode alone " + Figure(stages, "s"), total / stages, Bound::AtMost, 1.30);
    benchreport::Row("export peak memory", Figure(peak, "MB"), "playback limit 400 MB + 50 MB", peak / 450.0,
                     Bound::AtMost, 1.0);

    decodeClose(&host.decoder);
    wxFileName::Rmdir(wxString::FromUTF8(work), wxPATH_RMDIR_RECURSIVE);
    // No toolkit shutdown: without a main loop the frame's destruction never completes.
    std::fflush(stdout);
    std::_Exit(result == 0 ? 0 : 1);
}
