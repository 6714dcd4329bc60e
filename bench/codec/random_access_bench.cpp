// Random access: median and worst time of decodeGetFrame for random frame numbers, and the
// parse pass of a 60 s clip against ffprobe -count_packets.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bench_util.h"
#include "codec/decode.h"

extern "C" {
#include <libavutil/log.h>
}

// Generates a clip in a temporary folder, opens it once and keeps that one decoder through 100
// random reads, so each read starts from wherever the previous one left the decoder. The decoder's
// own counters are sampled around the reads to show how much decoding a random access costs. A
// failed clip or open ends the run with 1, while a failed frame or a failed ffprobe is only
// reported and the exit status stays 0.
int main()
{
    av_log_set_level(AV_LOG_ERROR);
    std::string dir;
    const std::string clip = codecbench::MakeClipInTempFolder("clip60.mp4", "1920x1080", 60, &dir);
    if (clip.empty())
        return 1;
    double t0 = codecbench::NowSeconds();
    DecoderContext* dc = nullptr;
    int ret = decodeOpen(&dc, clip.c_str(), false, nullptr, 1500);
    const double openSeconds = codecbench::NowSeconds() - t0;
    if (ret < 0) {
        fprintf(stderr, "decodeOpen failed: %d\n", ret);
        codecbench::RemoveFolder(dir);
        return 1;
    }
    t0 = codecbench::NowSeconds();
    const bool probed = codecbench::Run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets",
                                         "-show_entries", "stream=nb_read_packets", clip});
    const double probeSeconds = codecbench::NowSeconds() - t0;

    const int64_t frames = dc->props->frameCount;
    // The fixed seed repeats the same frame numbers from run to run, so timings can be compared.
    std::mt19937 rng(1);
    // Both bounds are inclusive, hence frames - 1 as the last valid frame number.
    std::uniform_int_distribution<int64_t> pick(0, frames - 1);
    std::vector<double> times;
    // Baselines taken after decodeOpen, so that its own seeks and reads stay out of the
    // differences printed below.
    const int64_t seeks = dc->seeks, reads = dc->framesRead;
    for (int i = 0; i < 100; ++i) {
        const int64_t n = pick(rng);
        const int64_t before = dc->framesRead;
        const double s = codecbench::NowSeconds();
        if (decodeGetFrame(dc, n) != n)
            fprintf(stderr, "frame %lld failed\n", static_cast<long long>(n));
        times.push_back(codecbench::NowSeconds() - s);
        if (getenv("CODEC_BENCH_VERBOSE"))
            printf("  frame %5lld: %7.1f ms, %lld frames decoded\n", static_cast<long long>(n), times.back() * 1e3,
                   static_cast<long long>(dc->framesRead - before));
    }
    std::sort(times.begin(), times.end());
    printf("clip: 1920x1080 H.264, 60 s, %lld frames, key frame every 50\n", static_cast<long long>(frames));
    printf("parse pass (decodeOpen): %.2f s; ffprobe -count_packets: %.2f s%s\n", openSeconds, probeSeconds,
           probed ? "" : " (failed)");
    // With 100 sorted times, index 50 is the upper of the two middle values and back() is the
    // slowest.
    printf("decodeGetFrame of 100 random frames: median %.1f ms, worst %.1f ms (%lld seeks, %lld of them missed, "
           "%lld rewinds; %.1f frames decoded each)\n",
           times[times.size() / 2] * 1e3, times.back() * 1e3, static_cast<long long>(dc->seeks - seeks),
           static_cast<long long>(dc->missedSeeks), static_cast<long long>(dc->rewinds),
           (dc->framesRead - reads) / 100.0);
    decodeClose(&dc);
    codecbench::RemoveFolder(dir);
    return 0;
}
