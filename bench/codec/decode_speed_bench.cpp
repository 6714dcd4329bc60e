// Decoding speed of a 4K H.264 clip scaled to 1920 wide, frames in order through
// decodeGetFrame, against the ffmpeg program decoding and scaling the same clip to the same size
// and pixel format with the same number of decoding threads (like for like: the RGB24 picture
// alone, as the program opens its videos; the decoder's default of RGB24 and YUV 4:4:4 is
// printed beside it).
//
//   codec_bench_decode_speed [--runs N] [--conversion-threads N] [--seconds S]
//
// The best of N runs of each side counts (the machine may be shared); processor times are
// printed beside the wall-clock times.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>

#include "bench_report.h"
#include "bench_util.h"
#include "codec/decode.h"
#include "codec/simple_decoder.h"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/log.h>
}

namespace {

double ProcessSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Seconds to decode every frame in order (the open is not counted); negative on failure.
// rgbOnly: the RGB picture alone, as the program opens its videos; decoderFrames: the cache holds
// the decoder's frames instead of the converted pictures.
double DecodeSeconds(const std::string& clip, int conversionThreads, bool rgbOnly, int64_t* frames, double* cpu,
                     bool decoderFrames = false)
{
    DecoderContext* dc = nullptr;
    DecodeOptions options{};
    options.rgbOnly = rgbOnly;
    options.cacheDecoderFrames = decoderFrames;
    if (decodeOpen(&dc, clip.c_str(), false, nullptr, 125, nullptr, &options) < 0)
        return -1;
    if (conversionThreads > 0 && sdSetConversionThreads(dc->sd, conversionThreads) < 0) {
        decodeClose(&dc);
        return -1;
    }
    // Start from the file's start, as the ffmpeg program does: frame 0 is read again.
    decodeGetFrame(dc, std::min<int64_t>(dc->props->frameCount - 1, 100));
    *frames = dc->props->frameCount;
    const double cpu0 = ProcessSeconds(RUSAGE_SELF);
    const double t0 = codecbench::NowSeconds();
    for (int64_t n = 0; n < *frames; ++n) {
        if (decodeGetFrame(dc, n) != n) {
            decodeClose(&dc);
            return -1;
        }
    }
    const double seconds = codecbench::NowSeconds() - t0;
    *cpu = ProcessSeconds(RUSAGE_SELF) - cpu0;
    decodeClose(&dc);
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = codecbench::OptionValue(argc, argv, "--runs", 3);
    const int conversionThreads = codecbench::OptionValue(argc, argv, "--conversion-threads", 0);  // 0: the decoder's default
    const int seconds = codecbench::OptionValue(argc, argv, "--seconds", 5);
    av_log_set_level(AV_LOG_ERROR);
    std::string dir;
    const std::string clip = codecbench::MakeClipInTempFolder("clip4k.mp4", "3840x2160", seconds, &dir);
    if (clip.empty())
        return 1;
    // The decoder's own thread count (see the stream reader): one per core, at most 4.
    const int decodeThreads = std::min(std::max(av_cpu_count(), 1), 4);
    const codecbench::Command ffmpeg = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-threads",
                                        std::to_string(decodeThreads), "-i", clip, "-vf", "scale=1920:-2",
                                        "-pix_fmt", "rgb24", "-f", "null", "-"};
    double best = 1e30, bestCpu = 0, bestBoth = 1e30, bestBothCpu = 0, bestFfmpeg = 1e30, bestFfmpegCpu = 0;
    double bestFrames = 1e30;
    int64_t frames = 0;
    for (int run = 0; run < runs; ++run) {
        double cpu = 0, bothCpu = 0;
        const double s = DecodeSeconds(clip, conversionThreads, true, &frames, &cpu);
        const double both = DecodeSeconds(clip, conversionThreads, false, &frames, &bothCpu);
        double framesCpu = 0;
        const double decoderFrames = DecodeSeconds(clip, conversionThreads, true, &frames, &framesCpu, true);
        bestFrames = std::min(bestFrames, decoderFrames);
        if (s < 0 || both < 0 || decoderFrames < 0) {
            fprintf(stderr, "our decoder failed\n");
            codecbench::RemoveFolder(dir);
            return 1;
        }
        if (s < best) {
            best = s;
            bestCpu = cpu;
        }
        if (both < bestBoth) {
            bestBoth = both;
            bestBothCpu = bothCpu;
        }
        const double c0 = ProcessSeconds(RUSAGE_CHILDREN);
        const double t0 = codecbench::NowSeconds();
        if (!codecbench::Run(ffmpeg)) {
            fprintf(stderr, "ffmpeg failed: %s\n", codecbench::Describe(ffmpeg).c_str());
            codecbench::RemoveFolder(dir);
            return 1;
        }
        const double f = codecbench::NowSeconds() - t0;
        if (f < bestFfmpeg) {
            bestFfmpeg = f;
            bestFfmpegCpu = ProcessSeconds(RUSAGE_CHILDREN) - c0;
        }
    }
    codecbench::RemoveFolder(dir);
    const double ours = frames / best;
    const double theirs = frames / bestFfmpeg;
    printf("clip: 3840x2160 H.264, %lld frames, output 1920x1080; %d decoding threads\n",
           static_cast<long long>(frames), decodeThreads);
    printf("ours:   %.1f fps (%.2f s, processor %.2f s; RGB24 per frame, as the program opens videos)\n", ours, best,
           bestCpu);
    printf("        %.1f fps (%.2f s, processor %.2f s; RGB24 and YUV 4:4:4 per frame, the decoder's default)\n",
           frames / bestBoth, bestBoth, bestBothCpu);
    printf("        %.1f fps (%.2f s; RGB24 per frame, the cache holding the decoder's frames instead of the pictures)\n",
           frames / bestFrames, bestFrames);
    printf("ffmpeg: %.1f fps (%.2f s, processor %.2f s; program start included)\n  %s\n", theirs, bestFfmpeg,
           bestFfmpegCpu, codecbench::Describe(ffmpeg).c_str());
    benchreport::Row("decode 4K H.264 to 1920", benchreport::Figure(ours, "fps"),
                     benchreport::Figure(theirs, "fps ffmpeg"), ours / theirs, benchreport::Bound::AtLeast, 0.80);
    return 0;
}
