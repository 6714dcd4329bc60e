// Opening speed: decodeOpen (its parse pass builds the seek table) against the time the ffprobe
// program takes to read the same clip's packets (-count_packets), in the same run, for a 60 s
// 1080p H.264 clip (with, for comparison, the open with the pass that decodes every frame), a
// 20 s 4K HEVC clip as phones make them (30 frames/s, B-frames, a random access point every
// second, open groups of pictures) and a 30 s 1080i H.264 transport stream as camcorders make
// them (AVCHD's .mts: interlaced, top field first, film grain, a key frame every 25 frames; once
// coded fast, once with the encoder's default preset and moving grain). For the last three also
// the seeks right after the open, to the middle frame and to the last one, each
// against the ffmpeg program's own accurate seek to the same frame in the same run:
//
//   ffmpeg -ss <K> -i clip -ss <T - K> -frames:v 1 -f null -
//
// with T the frame's time and K the time of the key frame of its interval (from the file's start):
// ffmpeg seeks to that key frame and decodes up to the frame, the program's start and the file's
// probe included. (Its seek to T itself lands past the key frame in a transport stream and gives
// a later frame, or none: it finds positions by the timestamps of any packets.) Before it is timed
// the anchor is checked to give exactly one frame, at T; where it does not, K is the key frame
// before (the row names the K taken). The seek row gives the target whose seek is slower against
// ffmpeg's.
//
// The HEVC and interlaced clips take long to make: they are made once and kept in the build's
// bench-work folder (beside bin/), and made again only when missing.
//
//   codec_bench_open_speed [--runs N] [--seconds S] [--clip FILE]
//
// (--clip: only the open and the seeks of that file, against the same anchors.)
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
#include "codec/seek_table.h"
#include "codec/simple_decoder.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

// The frames a seek row goes to, right after an open: the middle frame and the last one.
const int kSeekTargets = 2;

// What one open and its seeks measured.
struct SeekFigures {
    int64_t frame[kSeekTargets] = {};
    double seconds[kSeekTargets] = {};
    // From the file's start (what ffmpeg's -ss counts from): the frame's time, and the times of the
    // key frame of its interval and of the key frame before that one (the first interval's twice).
    double time[kSeekTargets] = {};
    double keyTimes[kSeekTargets][2] = {};
    // What the seek did: frames read from the reader and seeks made.
    int64_t framesRead[kSeekTargets] = {};
    int64_t seeksMade[kSeekTargets] = {};
};

// Seconds of one decodeOpen (frame 0 decoded included); negative on failure. With seeks, also
// each seek after the open, to the middle frame and then to the last one.
double OpenSeconds(const std::string& clip, int frames, const DecodeOptions* options, bool* fromPackets,
                   SeekFigures* seeks = nullptr, const char** reason = nullptr)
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
    if (seeks) {
        const int64_t count = dc->props->frameCount;
        const int64_t start = dc->sd->format->start_time;
        // Frame 0's time from the file's start.
        const double first = decodeStartTime(dc) - (start == AV_NOPTS_VALUE ? 0.0 : start / double(AV_TIME_BASE));
        const int64_t targets[kSeekTargets] = {count / 2, count - 1};
        for (int i = 0; i < kSeekTargets; ++i) {
            const int64_t target = targets[i];
            const double s0 = codecbench::NowSeconds();
            const int64_t read0 = dc->framesRead, seeks0 = dc->seeks;
            ok = ok && decodeGetFrame(dc, target) == target;
            seeks->seconds[i] = codecbench::NowSeconds() - s0;
            seeks->framesRead[i] = dc->framesRead - read0;
            seeks->seeksMade[i] = dc->seeks - seeks0;
            SeekTable* table = decodeGetSeekTable(dc);
            const SeekTableEntry* entry = seekTableFind(table, target);
            ok = ok && entry && table->size > 0;
            seeks->frame[i] = target;
            seeks->time[i] = first + decodeFrameTime(dc, target);
            if (!ok)
                break;
            const SeekTableEntry* before = entry > table->entries ? entry - 1 : entry;
            seeks->keyTimes[i][0] = first + decodeFrameTime(dc, entry->keyframeID);
            seeks->keyTimes[i][1] = first + decodeFrameTime(dc, before->keyframeID);
        }
    }
    decodeClose(&dc);
    return ok ? seconds : -1;
}

// The ffmpeg program's accurate seek to the frame at `time` through a key frame at `keyTime` (see
// the file comment): it decodes the one frame there and writes it in `format` (null: nowhere).
codecbench::Command FfmpegSeek(const std::string& clip, double keyTime, double time, const char* format = "null")
{
    char key[32], after[32];
    snprintf(key, sizeof key, "%.6f", keyTime);
    snprintf(after, sizeof after, "%.6f", time - keyTime);
    return {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-ss", key, "-i", clip, "-ss", after,
            "-frames:v", "1", "-f", format, "-"};
}

// Whether that seek gives exactly one frame, at the time asked for (its frame list shows the frame's
// time from the seek's: 0).
bool FfmpegSeekHitsTheFrame(const std::string& clip, double keyTime, double time)
{
    std::string list;
    if (!codecbench::RunOutput(FfmpegSeek(clip, keyTime, time, "framecrc"), &list))
        return false;
    int frames = 0;
    bool atTime = false;
    size_t from = 0;
    while (from < list.size()) {
        size_t end = list.find('\n', from);
        if (end == std::string::npos)
            end = list.size();
        const std::string line = list.substr(from, end - from);
        from = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        // stream index, decoding timestamp, presentation timestamp, duration, size, checksum
        long long stream = -1, dts = -1, pts = -1;
        frames += 1;
        atTime = sscanf(line.c_str(), "%lld, %lld, %lld", &stream, &dts, &pts) == 3 && pts == 0;
    }
    return frames == 1 && atTime;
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

// The open (best of `runs`) against ffprobe's packet listing (best of `runs`), and the seeks to the
// middle and the last frame (best of `runs` each) against ffmpeg's seeks to the same frames (best
// of `runs` each), all taken in turn: two rows. false when something failed.
bool MeasureOpenAndSeek(const std::string& clip, const std::string& label, int frames, int runs)
{
    double best = 1e30, bestProbe = 1e30;
    double bestSeek[kSeekTargets], bestFfmpeg[kSeekTargets];
    std::fill(bestSeek, bestSeek + kSeekTargets, 1e30);
    std::fill(bestFfmpeg, bestFfmpeg + kSeekTargets, 1e30);
    SeekFigures seeks;
    // The key frame ffmpeg's seek to each target goes through: the one of the target's interval, or
    // where that seek does not give the target, the one before.
    double keyTime[kSeekTargets] = {};
    bool fromPackets = false;
    const char* reason = nullptr;
    for (int run = 0; run < runs; ++run) {
        const double s = OpenSeconds(clip, frames, nullptr, &fromPackets, &seeks, &reason);
        if (s < 0)
            return false;
        for (int i = 0; run == 0 && i < kSeekTargets; ++i) {
            int hit = 0;
            while (hit < 2 && !FfmpegSeekHitsTheFrame(clip, seeks.keyTimes[i][hit], seeks.time[i]))
                ++hit;
            if (hit == 2) {
                fprintf(stderr, "%s: ffmpeg's seek to frame %lld does not give that one frame: %s\n", label.c_str(),
                        static_cast<long long>(seeks.frame[i]),
                        codecbench::Describe(FfmpegSeek(clip, seeks.keyTimes[i][0], seeks.time[i])).c_str());
                return false;
            }
            keyTime[i] = seeks.keyTimes[i][hit];
        }
        const double t0 = codecbench::NowSeconds();
        if (!codecbench::Run(ListPackets(clip)))
            return false;
        bestProbe = std::min(bestProbe, codecbench::NowSeconds() - t0);
        best = std::min(best, s);
        for (int i = 0; i < kSeekTargets; ++i) {
            bestSeek[i] = std::min(bestSeek[i], seeks.seconds[i]);
            const double f0 = codecbench::NowSeconds();
            if (!codecbench::Run(FfmpegSeek(clip, keyTime[i], seeks.time[i])))
                return false;
            bestFfmpeg[i] = std::min(bestFfmpeg[i], codecbench::NowSeconds() - f0);
        }
    }
    printf("clip: %s; table read from %s%s%s\n", label.c_str(), fromPackets ? "the packets" : "decoding every frame",
           reason ? ": " : "", reason ? reason : "");
    printf("decodeOpen: %.3f s; ffprobe -count_packets: %.3f s\n", best, bestProbe);
    int worse = 0;
    for (int i = 0; i < kSeekTargets; ++i) {
        printf("seek to frame %lld (%.6f s, through the key frame at %.6f s): %.3f s (%lld frames read, %lld seeks); "
               "%s: %.3f s\n",
               static_cast<long long>(seeks.frame[i]), seeks.time[i], keyTime[i], bestSeek[i],
               static_cast<long long>(seeks.framesRead[i]), static_cast<long long>(seeks.seeksMade[i]),
               codecbench::Describe(FfmpegSeek(clip, keyTime[i], seeks.time[i])).c_str(), bestFfmpeg[i]);
        if (bestSeek[i] / bestFfmpeg[i] > bestSeek[worse] / bestFfmpeg[worse])
            worse = i;
    }
    benchreport::Row("open " + label, benchreport::Figure(best, "s"), benchreport::Figure(bestProbe, "s ffprobe"),
                     best / bestProbe, benchreport::Bound::AtMost, 3.00);
    char frame[64], anchor[160];
    snprintf(frame, sizeof frame, " (frame %lld)", static_cast<long long>(seeks.frame[worse]));
    snprintf(anchor, sizeof anchor, "%.2f s ffmpeg -ss %.6f -i clip -ss %.6f -frames:v 1 -f null -", bestFfmpeg[worse],
             keyTime[worse], seeks.time[worse] - keyTime[worse]);
    benchreport::Row("seek " + label + " (middle, last)", benchreport::Figure(bestSeek[worse], "s") + frame, anchor,
                     bestSeek[worse] / bestFfmpeg[worse], benchreport::Bound::AtMost, 1.25);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = codecbench::OptionValue(argc, argv, "--runs", 3);
    const int seconds = codecbench::OptionValue(argc, argv, "--seconds", 60);
    av_log_set_level(AV_LOG_ERROR);
    // --clip FILE: the open and the seeks of that file alone.
    for (int i = 1; i + 1 < argc; ++i)
        if (strcmp(argv[i], "--clip") == 0)
            return MeasureOpenAndSeek(argv[i + 1], argv[i + 1], 1, runs) ? 0 : 1;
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
    const std::string mts = work + "/camcorder_1080i_grain_30s.mts";
    if (!CachedClip(hevc, "testsrc2=size=3840x2160:rate=30:duration=20",
                    {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params",
                     "log-level=none:keyint=30:min-keyint=30:bframes=3", "-pix_fmt", "yuv420p", "-tag:v", "hvc1"}) ||
        // Grain that changes in every frame, as a camcorder's sensor gives it (the test source
        // alone compresses to almost nothing): about 110 Mbit/s, the packets' bytes weigh.
        !CachedClip(mts, "testsrc2=size=1920x1080:rate=25:duration=30,noise=alls=24:allf=t+u",
                    {"-c:v", "libx264", "-preset", "ultrafast", "-flags", "+ildct+ilme", "-x264-params", "tff=1",
                     "-g", "25", "-bf", "2", "-pix_fmt", "yuv420p"})) {
        fprintf(stderr, "could not make the HEVC or the interlaced clip with ffmpeg\n");
        return 1;
    }
    // Film grain that moves from frame to frame, coded as the encoder's default preset codes it
    // (CABAC, three B-frames, 8x8 transforms): every frame on the way to a seek's frame is costly to
    // decode, unlike the test source's flat areas.
    const std::string grain = work + "/camcorder_1080i_film_grain_30s.mts";
    if (!CachedClip(grain, "testsrc2=size=1920x1080:rate=25:duration=30,noise=alls=20:allf=t",
                    {"-c:v", "libx264", "-flags", "+ildct+ilme", "-x264-params", "tff=1", "-g", "25", "-pix_fmt",
                     "yuv420p"})) {
        fprintf(stderr, "could not make the film grain clip with ffmpeg\n");
        return 1;
    }
    if (!MeasureOpenAndSeek(hevc, "20 s 4K HEVC", 600, runs) || !MeasureOpenAndSeek(mts, "30 s 1080i MTS", 750, runs) ||
        !MeasureOpenAndSeek(grain, "30 s 1080i MTS, film grain", 750, runs)) {
        fprintf(stderr, "the open, a seek or ffprobe failed\n");
        return 1;
    }
    return 0;
}
