// Sequential decoding speed: a 10 s 1080p H.264 clip through decodeGetFrame, against the
// ffmpeg program decoding the same clip to RGB24 in the same run.
#include <stdio.h>

#include "bench_util.h"
#include "codec/decode.h"

extern "C" {
#include <libavutil/log.h>
}

// Times three things in turn on one generated clip: opening it, fetching its frames in ascending
// order, and a separate ffmpeg process decoding the same file. Opening is kept out of the frame
// rate because it includes the parse pass. The decoder is closed before ffmpeg starts, so the two
// never hold the clip at once, and the folder goes only after both are done.
int main()
{
    av_log_set_level(AV_LOG_ERROR);
    std::string dir;
    const std::string clip = codecbench::MakeClipInTempFolder("clip1080.mp4", "1920x1080", 10, &dir);
    if (clip.empty())
        return 1;
    double t0 = codecbench::NowSeconds();
    DecoderContext* dc = nullptr;
    int ret = decodeOpen(&dc, clip.c_str(), false, nullptr, 250);
    if (ret < 0) {
        fprintf(stderr, "decodeOpen failed: %d\n", ret);
        codecbench::RemoveFolder(dir);
        return 1;
    }
    const double openSeconds = codecbench::NowSeconds() - t0;
    const int64_t frames = dc->props->frameCount;
    t0 = codecbench::NowSeconds();
    for (int64_t n = 0; n < frames; ++n) {
        if (decodeGetFrame(dc, n) != n) {
            fprintf(stderr, "frame %lld failed\n", static_cast<long long>(n));
            break;
        }
    }
    const double decodeSeconds = codecbench::NowSeconds() - t0;
    decodeClose(&dc);

    t0 = codecbench::NowSeconds();
    // Raw RGB24 makes ffmpeg convert the pixels too, and /dev/null keeps disk writing out of its
    // time.
    const bool ok = codecbench::Run({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-i", clip, "-f",
                                     "rawvideo", "-pix_fmt", "rgb24", "-y", "/dev/null"});
    const double ffmpegSeconds = codecbench::NowSeconds() - t0;
    codecbench::RemoveFolder(dir);

    // The double divisor keeps the fraction: 300 frames in 2.0 s give 150 fps.
    const double ours = frames / decodeSeconds;
    const double theirs = frames / ffmpegSeconds;
    printf("clip: 1920x1080 H.264, %lld frames\n", static_cast<long long>(frames));
    printf("decodeOpen (with the parse pass): %.2f s\n", openSeconds);
    printf("decodeGetFrame, frames in order: %.1f fps (RGB24 and YUV 4:4:4 per frame)\n", ours);
    if (ok) {
        printf("ffmpeg -f rawvideo -pix_fmt rgb24:  %.1f fps (program start included)\n", theirs);
        // Above 1 means decodeGetFrame was faster; 120 fps against 150 prints 0.80. The target is
        // only printed and does not change the exit status.
        printf("ratio: %.2f (target >= 0.8)\n", ours / theirs);
    } else {
        printf("ffmpeg failed; no ratio\n");
    }
    return 0;
}
