// The wide run over broken input: many cut-short copies and copies with replaced bytes of every
// fixture, each opened and asked for frames in a mixed order. Prints what happened; a crash,
// a hang or an assertion stops it (run it under a time limit).
// Usage: codec_broken_input FIXTURE_DIR [copies per fixture]
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench_util.h"
#include "codec/decode.h"

extern "C" {
#include <libavutil/log.h>
}

#include <fstream>
#include <iterator>
#include <random>

namespace {

// False only when the file cannot be opened; an empty file gives true and empty data.
bool ReadFile(const std::string& path, std::string& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Truncates, because the copies of a fixture share one path and a shorter copy must not keep the
// tail of a longer one.
bool WriteFile(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

// Each copy adds one to either `opened` or `refused`. Each copy that left a context to ask also
// adds 40 to `delivered` and `failed` together.
struct Tally {
    int copies = 0, opened = 0, refused = 0, delivered = 0, failed = 0;
};

// The seed fixes the order of the requests, so a copy that causes trouble can be run again with
// the same ones.
void Exercise(const std::string& path, unsigned seed, Tally& t)
{
    ++t.copies;
    DecoderContext* dc = nullptr;
    int ret = decodeOpen(&dc, path.c_str(), false, nullptr, 50);
    if (!dc) {
        ++t.refused;
        return;
    }
    // A failed open that still leaves a context counts as refused, yet is asked for frames like
    // the others.
    if (ret == 0)
        ++t.opened;
    else
        ++t.refused;
    const int64_t count = dc->props->frameCount;
    if (getenv("CODEC_BROKEN_VERBOSE"))
        fprintf(stderr, "%s: open %d, %lld frames\n", path.c_str(), ret, static_cast<long long>(count));
    std::mt19937 rng(seed);
    for (int i = 0; i < 40; ++i) {
        // The first ten requests go in order as far as there are frames, the rest anywhere: with 4
        // frames, 0 to 3 and then 36 random ones.
        const int64_t n = i < 10 && i < count ? i : std::uniform_int_distribution<int64_t>(0, count - 1)(rng);
        const int64_t got = decodeGetFrame(dc, n);
        if (got == n) {
            ++t.delivered;
        } else {
            ++t.failed;
            // An error is an accepted answer for broken input, but another frame's number is not.
            // The run ends here with 2, and the broken copy stays in the temporary folder.
            if (got >= 0) {
                fprintf(stderr, "%s: frame %lld asked, %lld delivered\n", path.c_str(), static_cast<long long>(n),
                        static_cast<long long>(got));
                exit(2);
            }
        }
    }
    decodeClose(&dc);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s FIXTURE_DIR [copies per fixture]\n", argv[0]);
        return 1;
    }
    av_log_set_level(AV_LOG_QUIET);
    const std::string fixtures = argv[1];
    const int copies = argc > 2 ? atoi(argv[2]) : 30;
    const char* names[] = {"h264_aac.mp4", "mpeg4_mp3.avi", "mjpeg_pcm.avi", "mjpeg_pcm.mov", "vp9_opus.webm",
                           "mpeg2_mp2.mpg", "h264_ac3.mts", "theora_vorbis.ogv", "h264_noaudio.mp4",
                           "h264_odd.mkv", "seq/img_0003.png"};
    const std::string dir = codecbench::MakeTempFolder();
    const double t0 = codecbench::NowSeconds();
    Tally total;
    for (const char* name : names) {
        std::string data;
        // The minimum size also keeps the range of cut lengths below, 16 to size - 1, valid.
        if (!ReadFile(fixtures + "/" + name, data) || data.size() < 128) {
            printf("%-20s missing, skipped\n", name);
            continue;
        }
        Tally t;
        // Seeded anew for each fixture, so its copies do not depend on which other fixtures are
        // present.
        std::mt19937 rng(42);
        std::string ext = name;
        // The copy keeps the extension, as in ".png" from "seq/img_0003.png", since FFmpeg's
        // format probing may take the file name into account.
        ext = ext.substr(ext.rfind('.'));
        for (int i = 0; i < copies; ++i) {
            std::string broken = data;
            // Even copies are cut short by at least one byte, odd ones keep their length and get
            // replaced bytes; 30 copies make 15 of each.
            if (i % 2 == 0) {
                broken.resize(std::uniform_int_distribution<size_t>(16, data.size() - 1)(rng));
            } else {
                // This is an upper limit on the changed bytes: a position can be drawn twice, or
                // be given the value it had.
                const int flips = std::uniform_int_distribution<int>(1, 200)(rng);
                for (int k = 0; k < flips; ++k)
                    broken[std::uniform_int_distribution<size_t>(0, data.size() - 1)(rng)] =
                        static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
            }
            const std::string path = dir + "/copy_0001" + ext;
            if (!WriteFile(path, broken))
                continue;
            Exercise(path, static_cast<unsigned>(i), t);
        }
        printf("%-20s %3d copies: %3d opened, %3d refused; frames: %5d delivered, %5d failed with an error\n", name,
               t.copies, t.opened, t.refused, t.delivered, t.failed);
        fflush(stdout);
        total.copies += t.copies;
        total.opened += t.opened;
        total.refused += t.refused;
        total.delivered += t.delivered;
        total.failed += t.failed;
    }
    codecbench::RemoveFolder(dir);
    // Reached only when no copy ended the process, which is what the closing words rest on.
    printf("all: %d copies, %d opened, %d refused, %d frames delivered, %d failed cleanly, %.1f s; no crash\n",
           total.copies, total.opened, total.refused, total.delivered, total.failed, codecbench::NowSeconds() - t0);
    return 0;
}
