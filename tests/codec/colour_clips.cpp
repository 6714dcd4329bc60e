/*
 * Makes the clips of the colour tests from a table and measures how far two decoded pictures
 * differ. A row gives the source, the filter and encoder arguments for ffmpeg and the colour
 * values that the tests expect back from the decoder. CachedColourClip joins these into one
 * command line, and CachedClip runs it through a callback when the clip has to be made. The tests
 * then decode the clip with the decoder and with FfmpegDecode, and compare both by
 * ChannelDifference.
 */
#include "colour_clips.h"

#include <stdio.h>
#include <stdlib.h>

#include <cstring>

#include "codec_test_util.h"
#include "test_support.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace codectest {

// These literals join with the literal after them, so each needs its trailing space: without it
// "-bf 1" and "-pix_fmt" would run together.
#define X264 "-c:v libx264 -preset ultrafast -crf 10 -g 2 -bf 1 "
// x265 gets its key frame distance and thread count through -x265-params, where keyint=2 does the
// work of -g 2 in the other two.
#define X265 "-c:v libx265 -preset ultrafast -crf 10 -x265-params log-level=none:frame-threads=1:keyint=2 -tag:v hvc1 "
#define VP9 "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -crf 10 -b:v 0 -g 2 "
// The tags describe the colours, while the scale options in `convert` make them, so both must name
// the same matrix and range within a row.
#define TAGS709 "-colorspace bt709 -color_primaries bt709 -color_trc bt709 "
#define TAGS2020 "-colorspace bt2020nc -color_primaries bt2020 "

// Rows without a colour tag expect the decoder's fallback: h264_untagged.mp4 names no matrix, and
// sdFrameColours then gives BT470BG. The number of rows must equal kColourClipCount, since a
// missing one would be a zeroed entry whose null name FindColourClip would compare.
const ColourClip kColourClips[kColourClipCount] = {
    {"h264_bt601_tv.mp4", nullptr, "320x180", "out_color_matrix=bt601:out_range=tv",
     X264 "-pix_fmt yuv420p -colorspace smpte170m -color_primaries smpte170m -color_trc smpte170m -color_range tv",
     AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG, AVCOL_PRI_SMPTE170M, AVCOL_TRC_SMPTE170M, nullptr},
    {"h264_untagged.mp4", "selfie-1.jpg", "240x320", "out_color_matrix=bt601:out_range=tv", X264 "-pix_fmt yuv420p",
     AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, AVCOL_PRI_UNSPECIFIED, AVCOL_TRC_UNSPECIFIED, nullptr},
    {"h264_bt709_tv.mp4", nullptr, "320x180", "out_color_matrix=bt709:out_range=tv",
     X264 "-pix_fmt yuv420p " TAGS709 "-color_range tv", AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, AVCOL_PRI_BT709,
     AVCOL_TRC_BT709, nullptr},
    {"h264_bt709_tv_face.mkv", "selfie-2.jpg", "240x320", "out_color_matrix=bt709:out_range=tv",
     X264 "-pix_fmt yuv420p " TAGS709 "-color_range tv", AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, AVCOL_PRI_BT709,
     AVCOL_TRC_BT709, nullptr},
    {"h264_bt709_pc.mov", "selfie-1.jpg", "240x320", "out_color_matrix=bt709:out_range=pc",
     X264 "-pix_fmt yuv420p " TAGS709 "-color_range pc", AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, AVCOL_PRI_BT709,
     AVCOL_TRC_BT709, nullptr},
    {"h264_bt709_turned.mp4", "selfie-1.jpg", "240x320", "out_color_matrix=bt709:out_range=tv",
     X264 "-pix_fmt yuv420p " TAGS709 "-color_range tv", AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, AVCOL_PRI_BT709,
     AVCOL_TRC_BT709, &kDisplayTurns[0]},
    {"h264_bt709_4k.mp4", nullptr, "3840x2160", "out_color_matrix=bt709:out_range=tv",
     X264 "-pix_fmt yuv420p " TAGS709 "-color_range tv", AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, AVCOL_PRI_BT709,
     AVCOL_TRC_BT709, nullptr},
    {"h264_smpte240m.mp4", nullptr, "320x180", "out_color_matrix=smpte240m:out_range=tv",
     X264 "-pix_fmt yuv420p -colorspace smpte240m -color_primaries smpte240m -color_trc smpte240m",
     AVCOL_SPC_SMPTE240M, AVCOL_RANGE_MPEG, AVCOL_PRI_SMPTE240M, AVCOL_TRC_SMPTE240M, nullptr},
    {"h264_fcc.mkv", nullptr, "320x180", "out_color_matrix=fcc:out_range=tv", X264 "-pix_fmt yuv420p -colorspace fcc",
     AVCOL_SPC_FCC, AVCOL_RANGE_MPEG, AVCOL_PRI_UNSPECIFIED, AVCOL_TRC_UNSPECIFIED, nullptr},
    {"hevc10_bt709_pc.mp4", "selfie-2.jpg", "240x320", "out_color_matrix=bt709:out_range=pc",
     X265 "-pix_fmt yuv420p10le " TAGS709 "-color_range pc", AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, AVCOL_PRI_BT709,
     AVCOL_TRC_BT709, nullptr},
    {"hevc10_pq_tv.mp4", nullptr, "320x180", "out_color_matrix=bt2020:out_range=tv",
     X265 "-pix_fmt yuv420p10le " TAGS2020 "-color_trc smpte2084 -color_range tv", AVCOL_SPC_BT2020_NCL,
     AVCOL_RANGE_MPEG, AVCOL_PRI_BT2020, AVCOL_TRC_SMPTE2084, nullptr},
    {"hevc8_bt2020_pc.mkv", nullptr, "320x180", "out_color_matrix=bt2020:out_range=pc",
     X265 "-pix_fmt yuv420p " TAGS2020 "-color_trc bt2020-10 -color_range pc", AVCOL_SPC_BT2020_NCL,
     AVCOL_RANGE_JPEG, AVCOL_PRI_BT2020, AVCOL_TRC_BT2020_10, nullptr},
    {"vp9_bt709_pc.webm", nullptr, "320x180", "out_color_matrix=bt709:out_range=pc",
     VP9 "-pix_fmt yuv420p " TAGS709 "-color_range pc", AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, AVCOL_PRI_BT709,
     AVCOL_TRC_BT709, nullptr},
    {"vp9_10_hlg_tv.webm", "selfie-1.jpg", "240x320", "out_color_matrix=bt2020:out_range=tv",
     VP9 "-pix_fmt yuv420p10le " TAGS2020 "-color_trc arib-std-b67 -color_range tv", AVCOL_SPC_BT2020_NCL,
     AVCOL_RANGE_MPEG, AVCOL_PRI_BT2020, AVCOL_TRC_ARIB_STD_B67, nullptr},
};

#undef X264
#undef X265
#undef VP9
#undef TAGS709
#undef TAGS2020

// Compares the whole name, extension included. The result points into the static table, so it
// stays valid and is not to be freed.
const ColourClip* FindColourClip(const std::string& name)
{
    for (const ColourClip& c : kColourClips)
        if (name == c.name)
            return &c;
    return nullptr;
}

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const ColourClip& c, std::ostream* os)
{
    *os << c.name;
}

namespace {

// Both sources are endless (-loop 1 repeats the photo), so the command must limit them with
// -frames:v. Only the bars get their size here; a photo is sized by the filter.
std::string Source(const ColourClip& c)
{
    if (c.photo)
        return "-loop 1 -framerate 25 -i '" + vptest::FacePhoto(c.photo) + "'";
    return std::string("-f lavfi -i smptehdbars=size=") + c.size + ":rate=25";
}

// Carries the arguments through CachedClip's const void*, because a plain function pointer cannot
// have captures. It points to the caller's ColourClip and does not copy it.
struct ClipArgs {
    const ColourClip* clip;
    int frames;
};

}  // namespace

std::string CachedColourClip(const ColourClip& c, int frames)
{
    const ClipArgs args{&c, frames};
    // The frame count is part of the name, as in "colour_4_h264_fcc.mkv", so clips of different
    // lengths do not share a file. The encoder arguments are not: after changing a row, a clip
    // kept in the build folder is still used. The name ends in the row's extension, from which
    // ffmpeg picks the container.
    return CachedClip(
        "colour_" + std::to_string(frames) + "_" + c.name,
        [](const std::string& path, const void* a) {
            const ClipArgs& args = *static_cast<const ClipArgs*>(a);
            const ColourClip& c = *args.clip;
            const std::string size(c.size);
            const std::string w = size.substr(0, size.find('x')), h = size.substr(size.find('x') + 1);
            // For "240x320" the photo is scaled to 264x352 and a 240x320 window is asked for at
            // (n, n), n being the frame number, which makes the drift. The margin is 24 pixels
            // wide, so the sideways drift ends by frame 24. setsar=1 resets the pixel shape that
            // the scaling may have altered.
            std::string filter = c.photo ? "scale=" + w + "*1.1:" + h + "*1.1,crop=" + w + ":" + h + ":n:n,setsar=1,"
                                         : std::string();
            if (c.turn)
                filter += std::string(c.turn->storeFilter) + ",";
            // The colour conversion comes last, so the encoder receives pictures already in the
            // row's colours.
            filter += std::string("scale=") + c.convert;
            const std::string encode = Source(c) + " -vf \"" + filter + "\" -frames:v " + std::to_string(args.frames) +
                                       " " + c.encoder;
            // The quoted output has to end the arguments, as Ffmpeg puts -threads 1 before it.
            if (!c.turn)
                return Ffmpeg(encode + " '" + path + "'");
            // A turned clip takes two steps: the turned pictures are encoded to a temporary file,
            // then copied to `path` with the display matrix. A failed encode skips the copy, and
            // the temporary file is removed either way.
            const std::string stored = path + ".stored.mp4";
            const bool ok = Ffmpeg(encode + " '" + stored + "'") && CopyWithDisplayMatrix(stored, path, *c.turn);
            remove(stored.c_str());
            return ok;
        },
        &args);
}

std::vector<std::vector<uint8_t>> FfmpegDecode(const std::string& path, const char* pixFmt, int width, int height,
                                               int frames)
{
    const std::string scale = "scale=" + std::to_string(width) + ":" + std::to_string(height);
    return FfmpegPictures(path, scale.c_str(), false, width, height, frames, pixFmt);
}

double ChannelDifference(const uint8_t* a, const uint8_t* b, size_t pixels, int channels, int channel,
                         const uint8_t* keep)
{
    double sum = 0;
    size_t counted = 0;
    for (size_t i = 0; i < pixels; ++i) {
        if (keep && !keep[i])
            continue;
        // Channel 1 of pixel 2 in an RGB picture is byte 2 * 3 + 1 = 7; for a plane (1 channel,
        // channel 0) the index is the pixel's own.
        const size_t k = i * channels + channel;
        sum += std::abs(static_cast<int>(a[k]) - static_cast<int>(b[k]));
        ++counted;
    }
    // With no pixel counted the result is 0.0, the same as for equal pictures, so a `keep` of all
    // zeros passes any upper limit.
    return counted ? sum / static_cast<double>(counted) : 0.0;
}

}  // namespace codectest
