// Peak resident memory while decoding a 1080p clip, the same picture over a clip four times
// as long (nothing may grow with the length), and a 4K clip; then 10 s of 1080p and of 4K opened
// as the program opens its videos (the RGB picture only), the 4K one also with the cache holding
// the decoder's frames, as it did before it held the converted pictures of large sources. Each
// in a child process of its own, so that one figure does not hide the other.
//
//   codec_bench_memory
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "bench_report.h"
#include "bench_util.h"
#include "codec/decode.h"
#include "codec/seek_table.h"
#include "codec/simple_decoder.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
}

namespace {

// Opens the clip, decodes every frame in order, then 50 random frames.
int DecodeAll(const std::string& clip, const DecodeOptions* options)
{
    av_log_set_level(AV_LOG_ERROR);
    DecoderContext* dc = nullptr;
    if (decodeOpen(&dc, clip.c_str(), false, nullptr, 250, nullptr, options) < 0)
        return 1;
    for (int64_t n = 0; n < dc->props->frameCount; ++n)
        if (decodeGetFrame(dc, n) != n)
            return 2;
    // Where it goes: the 32 cached frames (and the spare) in the decoder's own format, the two
    // converted pictures; the rest is the decoder's reference frames, its threads and the libraries.
    const AVCodecContext* codec = dc->sd->video->codecCtx;
    const double mb = 1024.0 * 1024.0;
    const double frame = av_image_get_buffer_size(codec->pix_fmt, codec->width, codec->height, 1) / mb;
    const bool yuv = dc->props->yuv[0] != nullptr;
    const double pictures = (yuv ? 6.0 : 3.0) * dc->props->width * dc->props->height / mb;
    const double cached = dc->cachePictures ? pictures : frame;
    printf("  %s: %lld frames; cache 33 x %.1f MiB = %.0f MiB (%s), pictures %.0f MiB (%s), seek table %d entries\n",
           clip.c_str() + clip.rfind('/') + 1, static_cast<long long>(dc->props->frameCount), cached, 33 * cached,
           dc->cachePictures ? "converted pictures" : "source format", pictures, yuv ? "RGB24 + YUV 4:4:4" : "RGB24",
           dc->table->size);
    fflush(stdout);
    std::mt19937 rng(3);
    for (int i = 0; i < 50; ++i) {
        int64_t n = std::uniform_int_distribution<int64_t>(0, dc->props->frameCount - 1)(rng);
        if (decodeGetFrame(dc, n) != n)
            return 3;
    }
    decodeClose(&dc);
    return 0;
}

// Peak resident memory in MiB of a child that decodes the clip; negative when it failed.
double PeakMegabytes(const std::string& clip, const DecodeOptions* options = nullptr)
{
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0)
        _exit(DecodeAll(clip, options));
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
    const std::string hdLong = dir + "/clip1080long.mp4";
    const std::string uhd = dir + "/clip4k.mp4";
    if (!codecbench::MakeH264Clip(hd, "1920x1080", 10) || !codecbench::MakeH264Clip(hdLong, "1920x1080", 40) ||
        !codecbench::MakeH264Clip(uhd, "3840x2160", 10)) {
        fprintf(stderr, "could not make the clips with ffmpeg\n");
        codecbench::RemoveFolder(dir);
        return 1;
    }
    const double hdPeak = PeakMegabytes(hd);
    const double hdLongPeak = PeakMegabytes(hdLong);
    const double uhdPeak = PeakMegabytes(uhd);
    DecodeOptions program{};
    program.rgbOnly = true;
    DecodeOptions programFrames = program;
    programFrames.cacheDecoderFrames = true;
    const double hdProgram = PeakMegabytes(hd, &program);
    const double uhdProgram = PeakMegabytes(uhd, &program);
    const double uhdProgramFrames = PeakMegabytes(uhd, &programFrames);
    codecbench::RemoveFolder(dir);
    printf("peak resident memory, 1920x1080 H.264 (10 s): %.0f MiB\n", hdPeak);
    printf("peak resident memory, 1920x1080 H.264 (40 s): %.0f MiB\n", hdLongPeak);
    printf("peak resident memory, 3840x2160 H.264 (10 s, output 1920x1080): %.0f MiB\n", uhdPeak);
    printf("RGB picture only, as the program opens videos: 1080p %.0f MiB, 4K %.0f MiB "
           "(4K with the decoder's frames cached: %.0f MiB)\n",
           hdProgram, uhdProgram, uhdProgramFrames);
    if (hdPeak < 0 || hdLongPeak < 0 || uhdPeak < 0 || hdProgram < 0 || uhdProgram < 0 || uhdProgramFrames < 0)
        return 1;
    benchreport::Row("decoder peak memory 1080p", benchreport::Figure(hdPeak, "MiB"), "400 MiB", hdPeak / 400.0,
                     benchreport::Bound::AtMost, 1.00);
    benchreport::Row("decoder memory, 40 s against 10 s 1080p", benchreport::Figure(hdLongPeak, "MiB"),
                     benchreport::Figure(hdPeak, "MiB"), hdLongPeak / hdPeak, benchreport::Bound::AtMost, 1.10);
    // The program's goal: a 4K clip played to its end takes at most 1.6 times what a 1080p one
    // does (about 400 MiB, 230 MiB of it outside the decoder), which leaves the decoder 2.4 times
    // its own 1080p figure.
    benchreport::Row("decoder peak memory 4K against 1080p", benchreport::Figure(uhdProgram, "MiB"),
                     benchreport::Figure(hdProgram, "MiB 1080p"), uhdProgram / hdProgram, benchreport::Bound::AtMost,
                     2.40);
    return 0;
}
