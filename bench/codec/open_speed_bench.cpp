// Opening speed: decodeOpen (its parse pass builds the seek table) against the time the ffprobe
// program takes to read the same clip's packets (-count_packets), in the same run, for a 60 s
// 1080p H.264 clip (with, for comparison, the open with the pass that decodes every frame), a
// 20 s 4K HEVC clip as phones make them (30 frames/s, B-frames, a random access point every
// second, open groups of pictures) and a 30 s 1080i H.264 transport stream as camcorders make
// them (AVCHD's .mts: interlaced, top field first). For the last two also the slower of two seeks
// right after the open: to the middle frame and to the last one.
//
// The HEVC and interlaced clips take long to make: they are made once and kept in the build's
// bench-work folder (beside bin/), and made again only when missing.
//
//   codec_bench_open_speed [--runs N] [--seconds S]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "bench_report.h"
#include "bench_util.h"
#include "codec/decode.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

// Seconds of one decodeOpen (frame 0 decoded included); negative on failure. With seekSeconds,
// also the slower of the seeks to the middle frame and to the last one, after the open.
double OpenSeconds(const std::string& clip, int frames, const DecodeOptions* options, bool* fromPackets,
                   double* seekSeconds = nullptr, const char** reason = nullptr)
{
    const double t0 = codecbench::NowSeconds();
    DecoderContext* dc = nullptr;
    if (decodeOpen(&dc, clip.c_str(), false, nullptr, frames, nullptr, options) < 0)
        return -1;
    const double seconds = codecbench::NowSeconds() - t0;
    *fromPackets = dc->tableFromPackets;
    if (reason)
        *reason = dc->packetTableReason;
    bool ok = true;
    if (seekSeconds) {
        *seekSeconds = 0;
        const int64_t count = dc->props->frameCount;
        for (int64_t target : {count / 2, count - 1}) {
            const double s0 = codecbench::NowSeconds();
            ok = ok && decodeGetFrame(dc, target) == target;
            *seekSeconds = std::max(*seekSeconds, codecbench::NowSeconds() - s0);
        }
    }
    decodeClose(&dc);
    return ok ? seconds : -1;
}

codecbench::Command ListPackets(const std::string& clip)
{
    return {"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets",
            "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", clip};
}

// The build's bench-work folder (beside the folder of this program), made when missing.
std::string WorkFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::filesystem::path dir = error ? std::filesystem::temp_directory_path() / "veilpix-bench-work"
                                      : self.parent_path().parent_path() / "bench-work";
    std::filesystem::create_directories(dir, error);
    return error ? std::string() : dir.string();
}

// Makes the clip at path (through a temporary name, so that a stopped run leaves none) unless it
// is there; false when ffmpeg fails.
bool CachedClip(const std::string& path, const std::string& source, const codecbench::Command& encoder)
{
    if (std::filesystem::exists(path))
        return true;
    printf("making %s (once; kept for the next runs)...\n", path.c_str());
    fflush(stdout);
    const std::string ext = path.substr(path.rfind('.'));
    const std::string part = path + ".part" + std::to_string(getpid()) + ext;
    codecbench::Command command = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                   "-f", "lavfi", "-i", source};
    command.insert(command.end(), encoder.begin(), encoder.end());
    command.push_back(part);
    std::error_code ignored;
    if (!codecbench::Run(command)) {
        std::filesystem::remove(part, ignored);
        return false;
    }
    std::filesystem::rename(part, path, ignored);
    return !ignored;
}

// The open (best of `runs`) against ffprobe's packet listing (best of `runs`) and the slower seek
// (best of `runs`): two rows. false when something failed.
bool MeasureOpenAndSeek(const std::string& clip, const std::string& label, int frames, int runs)
{
    double best = 1e30, bestProbe = 1e30, bestSeek = 1e30;
    bool fromPackets = false;
    const char* reason = nullptr;
    for (int run = 0; run < runs; ++run) {
        double seek = 0;
        const double s = OpenSeconds(clip, frames, nullptr, &fromPackets, &seek, &reason);
        const double t0 = codecbench::NowSeconds();
        if (!codecbench::Run(ListPackets(clip)) || s < 0)
            return false;
        bestProbe = std::min(bestProbe, codecbench::NowSeconds() - t0);
        best = std::min(best, s);
        bestSeek = std::min(bestSeek, seek);
    }
    printf("clip: %s; table read from %s%s%s\n", label.c_str(), fromPackets ? "the packets" : "decoding every frame",
           reason ? ": " : "", reason ? reason : "");
    printf("decodeOpen: %.3f s; ffprobe -count_packets: %.3f s; slower seek (middle, last frame): %.3f s\n", best,
           bestProbe, bestSeek);
    benchreport::Row("open " + label, benchreport::Figure(best, "s"), benchreport::Figure(bestProbe, "s ffprobe"),
                     best / bestProbe, benchreport::Bound::AtMost, 3.00);
    benchreport::Row("seek " + label + " (middle, last)", benchreport::Figure(bestSeek, "s"), "0.5 s limit",
                     bestSeek / 0.5, benchreport::Bound::AtMost, 1.00);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = codecbench::OptionValue(argc, argv, "--runs", 3);
    const int seconds = codecbench::OptionValue(argc, argv, "--seconds", 60);
    av_log_set_level(AV_LOG_ERROR);
    std::string dir;
    const std::string clip = codecbench::MakeClipInTempFolder("clip1080.mp4", "1920x1080", seconds, &dir);
    if (clip.empty())
        return 1;
    const int frames = seconds * 25;
    const codecbench::Command ffprobe = ListPackets(clip);
    const DecodeOptions decodeAll{true, false, false, false};
    double best = 1e30, bestProbe = 1e30, bestDecoded = 1e30;
    bool fromPackets = false, ok = true;
    for (int run = 0; run < runs && ok; ++run) {
        const double s = OpenSeconds(clip, frames, nullptr, &fromPackets);
        double t0 = codecbench::NowSeconds();
        ok = codecbench::Run(ffprobe) && s >= 0;
        const double p = codecbench::NowSeconds() - t0;
        best = std::min(best, s);
        bestProbe = std::min(bestProbe, p);
    }
    bool decodedFromPackets = true;
    const double d = ok ? OpenSeconds(clip, frames, &decodeAll, &decodedFromPackets) : -1;
    codecbench::RemoveFolder(dir);
    if (!ok || d < 0) {
        fprintf(stderr, "the open or ffprobe failed\n");
        return 1;
    }
    bestDecoded = d;
    printf("clip: 1920x1080 H.264, %d s, %d frames; table read from %s\n", seconds, frames,
           fromPackets ? "the packets" : "decoding every frame");
    printf("decodeOpen: %.3f s; with the pass decoding every frame: %.3f s\n", best, bestDecoded);
    printf("ffprobe -count_packets: %.3f s (program start included)\n", bestProbe);
    benchreport::Row("open 60 s 1080p", benchreport::Figure(best, "s"), benchreport::Figure(bestProbe, "s ffprobe"),
                     best / bestProbe, benchreport::Bound::AtMost, 3.00);

    const std::string work = WorkFolder();
    if (work.empty()) {
        fprintf(stderr, "no work folder for the HEVC and interlaced clips\n");
        return 1;
    }
    const std::string hevc = work + "/phone_4k_hevc_20s.mov";
    const std::string mts = work + "/camcorder_1080i_30s.mts";
    if (!CachedClip(hevc, "testsrc2=size=3840x2160:rate=30:duration=20",
                    {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params",
                     "log-level=none:keyint=30:min-keyint=30:bframes=3", "-pix_fmt", "yuv420p", "-tag:v", "hvc1"}) ||
        !CachedClip(mts, "testsrc2=size=1920x1080:rate=25:duration=30",
                    {"-c:v", "libx264", "-preset", "ultrafast", "-flags", "+ildct+ilme", "-x264-params", "tff=1",
                     "-g", "25", "-bf", "2", "-pix_fmt", "yuv420p"})) {
        fprintf(stderr, "could not make the HEVC or the interlaced clip with ffmpeg\n");
        return 1;
    }
    if (!MeasureOpenAndSeek(hevc, "20 s 4K HEVC", 600, runs) || !MeasureOpenAndSeek(mts, "30 s 1080i MTS", 750, runs)) {
        fprintf(stderr, "the open, a seek or ffprobe failed\n");
        return 1;
    }
    return 0;
}
