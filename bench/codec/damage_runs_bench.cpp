// Whether damaged files give one picture per frame number: each file is decoded in order several
// times (each from a fresh open), frames are asked for from fresh opens, and runs of frames are
// stepped through after a seek; every picture is compared with the first linear decode's. Prints
// one line per file and a total; exits with 1 when any picture differed.
// Usage: codec_damage_runs [--runs N] [--every K] [--picture F] FILE...
//   --runs: linear decodes per file (default 3); --every: fresh opens for every K-th frame
//   (default 7), each followed by a step over the next 3 frames; --picture: frame F of the first
//   linear decode of each file is written beside it as FILE.F.ppm.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench_util.h"
#include "codec/decode.h"
#include "codec/frame_checksum.h"
#include "codec/simple_decoder.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

// A fresh open as the program makes it (the caller's rescan where a request asks for one).
DecoderContext* Open(const std::string& path)
{
    DecoderContext* dc = nullptr;
    DecodeOptions options{};
    options.rescanByCaller = true;
    options.rgbOnly = true;
    int ret = decodeOpen(&dc, path.c_str(), false, nullptr, 1, nullptr, &options);
    for (int round = 0; ret == DECODE_ERROR_RESCAN && dc && round < 4; ++round) {
        ret = decodeRescan(dc, nullptr);
        if (ret == 0)
            ret = decodeGetFrame(dc, 0) == 0 ? 0 : DECODE_ERROR_RESCAN;
    }
    if (ret < 0 && dc)
        decodeClose(&dc);
    return dc;
}

int64_t Get(DecoderContext* dc, int64_t frame)
{
    int64_t got = -1;
    for (int round = 0; round < 4; ++round) {
        got = decodeGetFrame(dc, frame);
        if (got != DECODE_ERROR_RESCAN || decodeRescan(dc, nullptr) < 0)
            break;
    }
    return got;
}

void WritePicture(const VideoProps* props, const std::string& path)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return;
    fprintf(f, "P6\n%d %d\n255\n", props->width, props->height);
    fwrite(props->rgb, 3, static_cast<size_t>(props->width) * props->height, f);
    fclose(f);
}

std::vector<uint64_t> Linear(const std::string& path, std::string* how = nullptr, int64_t picture = -1)
{
    std::vector<uint64_t> sums;
    DecoderContext* dc = Open(path);
    if (dc && how)
        *how = dc->packetTableReason ? dc->packetTableReason : "table from the packets";
    if (!dc)
        return sums;
    for (int64_t i = 0; i < decodeGetProps(dc)->frameCount; ++i) {
        if (Get(dc, i) != i)
            break;
        sums.push_back(pictureChecksum(decodeGetProps(dc)));
        if (i == picture)
            WritePicture(decodeGetProps(dc), path + "." + std::to_string(i) + ".ppm");
    }
    if (how)
        *how += ", damage counted " + std::to_string(dc->sd->decodeErrors) + ", decoding threads " +
                std::to_string(sdDecodeThreads(dc->sd));
    decodeClose(&dc);
    return sums;
}

}  // namespace

int main(int argc, char** argv)
{
    av_log_set_level(AV_LOG_QUIET);
    const int runs = codecbench::OptionValue(argc, argv, "--runs", 3);
    const int every = codecbench::OptionValue(argc, argv, "--every", 7);
    int64_t picture = -1;
    for (int a = 1; a + 1 < argc; ++a)
        if (strcmp(argv[a], "--picture") == 0)
            picture = atoll(argv[a + 1]);
    int badFiles = 0, files = 0;
    for (int a = 1; a < argc; ++a) {
        if (strcmp(argv[a], "--runs") == 0 || strcmp(argv[a], "--every") == 0 || strcmp(argv[a], "--picture") == 0) {
            ++a;
            continue;
        }
        const std::string path = argv[a];
        ++files;
        std::string how;
        const std::vector<uint64_t> first = Linear(path, &how, picture);
        int linearDiffer = 0, seekDiffer = 0, stepDiffer = 0, failed = 0;
        for (int r = 1; r < runs; ++r)
            linearDiffer += Linear(path) != first;
        const int64_t count = static_cast<int64_t>(first.size());
        for (int64_t f = 0; f < count; f += every) {
            DecoderContext* dc = Open(path);
            if (!dc) {
                ++failed;
                continue;
            }
            if (Get(dc, f) != f)
                ++failed;
            else if (pictureChecksum(decodeGetProps(dc)) != first[f])
                ++seekDiffer;
            for (int64_t s = f + 1; s < f + 4 && s < count; ++s) {
                if (Get(dc, s) != s)
                    ++failed;
                else if (pictureChecksum(decodeGetProps(dc)) != first[s])
                    ++stepDiffer;
            }
            decodeClose(&dc);
        }
        const bool bad = first.empty() || linearDiffer || seekDiffer || stepDiffer || failed;
        badFiles += bad;
        printf("%s %s: %lld frames, linear runs differing %d/%d, seeks differing %d, steps differing %d, failed %d (%s)\n",
               bad ? "BAD " : "ok  ", path.c_str(), static_cast<long long>(count), linearDiffer, runs - 1, seekDiffer,
               stepDiffer, failed, how.c_str());
        fflush(stdout);
    }
    printf("%d of %d files gave other pictures by some path\n", badFiles, files);
    return badFiles ? 1 : 0;
}
