#include "bench_util.h"

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

namespace codecbench {

double NowSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

bool Run(const std::string& command)
{
    return system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string MakeTempFolder()
{
    char tmpl[] = "/tmp/veilpix-codec-bench-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    return dir ? dir : "";
}

void RemoveFolder(const std::string& path)
{
    if (!path.empty())
        Run("rm -rf '" + path + "'");
}

bool MakeH264Clip(const std::string& path, const std::string& size, int seconds)
{
    printf("making %s (%s, %d s)...\n", path.c_str(), size.c_str(), seconds);
    fflush(stdout);
    return Run("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=" + size +
               ":rate=25:duration=" + std::to_string(seconds) +
               " -c:v libx264 -preset ultrafast -g 50 -bf 2 -pix_fmt yuv420p '" + path + "'");
}

}  // namespace codecbench
