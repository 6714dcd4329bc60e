// Clips in every colour description the tests meet (SMPTE HD bars or a face photo of the shared
// fixtures, converted into their colours, encoded and tagged), made with ffmpeg at test time, and
// ffmpeg's own decode of them to compare with.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

#include "turned_clips.h"

namespace codectest {

struct ColourClip {
    const char* name;       // the clip's file name (its extension chooses the container)
    const char* photo;      // a face photo of the shared fixtures, or null for SMPTE HD bars
    const char* size;       // "WxH"
    const char* convert;    // the scale filter's options that make its pictures in its colours
    const char* encoder;    // encoder and colour tags
    int matrix;             // the colour description the decoder publishes for its frames
    int range;              // (the libraries' AVColorSpace, AVColorRange, AVColorPrimaries and
    int primaries;          // AVColorTransferCharacteristic values)
    int transfer;
    const DisplayTurn* turn;  // stored turned with this display matrix, or null
};
constexpr size_t kColourClipCount = 14;
// BT.601 tagged and untagged, BT.709 (limited and full range, 8 and 10 bit, turned, 4K), SMPTE
// 240M, FCC, BT.2020 with PQ, HLG and SDR, in H.264, HEVC and VP9, in MP4, MOV, MKV and WebM.
extern const ColourClip kColourClips[kColourClipCount];
// The clip named so; null when there is none.
const ColourClip* FindColourClip(const std::string& name);
void PrintTo(const ColourClip& c, std::ostream* os);

// The clip of `frames` frames (25 fps; a photo drifts a little from frame to frame), made once per
// build folder; empty when ffmpeg cannot make it.
std::string CachedColourClip(const ColourClip& c, int frames);

// Frames 0 .. frames - 1 of ffmpeg's own decode of path (its defaults, the display matrix applied)
// at width x height, in the raw pixel format pixFmt (3 bytes a pixel: "rgb24" or "yuv444p"); empty
// when ffmpeg fails.
std::vector<std::vector<uint8_t>> FfmpegDecode(const std::string& path, const char* pixFmt, int width, int height,
                                               int frames);
// The mean absolute difference of one channel of two pictures of `pixels` pixels whose channels
// are interleaved (`channels` of them; 1 for a plane), over the pixels where `keep` (when given:
// one byte a pixel) is not 0.
double ChannelDifference(const uint8_t* a, const uint8_t* b, size_t pixels, int channels, int channel,
                         const uint8_t* keep = nullptr);

}  // namespace codectest
