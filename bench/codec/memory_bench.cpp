// Peak resident memory while decoding a 1080p clip and a 4K clip (each in a child process of
// its own, so that one figure does not hide the other).
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "bench_util.h"
#include "codec/decode.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

// Opens the clip, decodes every frame in order, then 50 random frames.
int DecodeAll(const std::string& clip)
{
    av_log_set_level(AV_LOG_ERROR);
    DecoderContext* dc = nullptr;
    if (decodeOpen(&dc, clip.c_str(), false, nullptr, 250) < 0)
        return 1;
    for (int64_t n = 0; n < dc->props->frameCount; ++n)
        if (decodeGetFrame(dc, n) != n)
            return 2;
    std::mt19937 rng(3);
    for (int i = 0; i < 50; ++i) {
        int64_t n = std::uniform_int_distribution<int64_t>(0, dc->props->frameCount - 1)(rng);
        if (decodeGetFrame(dc, n) != n)
            return 3;
    }
    decodeClose(&dc);
    return 0;
}

// Peak resident memory in MB of a child that decodes the clip; negative when it failed.
double PeakMegabytes(const std::string& clip)
{
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0)
        _exit(DecodeAll(clip));
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss / 1024.0;
}

}  // namespace

int main()
{
    const std::string dir = codecbench::MakeTempFolder();
    const std::string hd = dir + "/clip1080.mp4";
    const std::string uhd = dir + "/clip4k.mp4";
    if (!codecbench::MakeH264Clip(hd, "1920x1080", 10) || !codecbench::MakeH264Clip(uhd, "3840x2160", 4)) {
        fprintf(stderr, "could not make the clips with ffmpeg\n");
        codecbench::RemoveFolder(dir);
        return 1;
    }
    const double hdPeak = PeakMegabytes(hd);
    const double uhdPeak = PeakMegabytes(uhd);
    codecbench::RemoveFolder(dir);
    printf("peak resident memory, 1920x1080 H.264 (10 s): %.0f MB (target < 400 MB)\n", hdPeak);
    printf("peak resident memory, 3840x2160 H.264 (4 s, output 1920x1080): %.0f MB\n", uhdPeak);
    return hdPeak < 0 || uhdPeak < 0 ? 1 : 0;
}
