// Opening speed: decodeOpen of a 60 s 1080p H.264 clip (its parse pass builds the seek table)
// against the time the ffprobe program takes to read the clip's packets (-count_packets), and,
// for comparison, the open with the pass that decodes every frame.
//
//   codec_bench_open_speed [--runs N] [--seconds S]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "bench_report.h"
#include "bench_util.h"
#include "codec/decode.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

// Seconds of one decodeOpen (frame 0 decoded included); negative on failure.
double OpenSeconds(const std::string& clip, int frames, const DecodeOptions* options, bool* fromPackets)
{
    const double t0 = codecbench::NowSeconds();
    DecoderContext* dc = nullptr;
    if (decodeOpen(&dc, clip.c_str(), false, nullptr, frames, nullptr, options) < 0)
        return -1;
    const double seconds = codecbench::NowSeconds() - t0;
    *fromPackets = dc->tableFromPackets;
    decodeClose(&dc);
    return seconds;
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
    const codecbench::Command ffprobe = {"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets",
                                         "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", clip};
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
    return 0;
}
