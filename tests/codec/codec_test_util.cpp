#include "codec_test_util.h"

#include <stdio.h>
#include <stdlib.h>

extern "C" {
#include <libavutil/log.h>
}

namespace codectest {

uint64_t PictureChecksum(const VideoProps* props)
{
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    };
    const size_t pixels = static_cast<size_t>(props->width) * props->height;
    add(props->rgb, pixels * 3);
    for (int i = 0; i < 3; ++i)
        add(props->yuv[i], pixels);
    return h;
}

bool Ffmpeg(const std::string& args)
{
    std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y " + args + " >/dev/null 2>&1";
    return system(cmd.c_str()) == 0;
}

bool MakeClip(const std::string& path, const std::string& size, int frames, const std::string& encoder,
              const std::string& rate)
{
    return Ffmpeg("-f lavfi -i testsrc2=size=" + size + ":rate=" + rate + " -frames:v " + std::to_string(frames) +
                  " " + encoder + " '" + path + "'");
}

int64_t ProbeDecodedFrames(const std::string& path)
{
    std::string cmd = "ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames "
                      "-of default=nokey=1:noprint_wrappers=1 '" + path + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return -1;
    long long n = -1;
    if (fscanf(p, "%lld", &n) != 1)
        n = -1;
    pclose(p);
    return n;
}

std::vector<uint64_t> LinearChecksums(DecoderContext* dc)
{
    std::vector<uint64_t> sums;
    const VideoProps* props = decodeGetProps(dc);
    for (int64_t i = 0; i < props->frameCount; ++i) {
        if (decodeGetFrame(dc, i) != i)
            break;
        sums.push_back(PictureChecksum(props));
    }
    return sums;
}

void QuietFfmpeg()
{
    av_log_set_level(AV_LOG_QUIET);
}

}  // namespace codectest
