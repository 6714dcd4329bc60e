// Clips of the face photos as a phone stores them: pixels turned, with a display matrix that turns
// them back upright (or mirrors them); a clip with non-square pixels; a variable-rate clip. Made
// with ffmpeg at test time; every maker returns false when it cannot make its clip.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace codectest {

// One way a stored picture is shown: the display matrix's rotation (anticlockwise degrees, as
// av_display_rotation_get gives them) and mirror (av_display_matrix_flip after the rotation), the ffmpeg filters that make the stored pixels
// from the upright picture, and those that show the stored pixels upright (the turn a player makes).
struct DisplayTurn {
    const char* name;
    double anticlockwise;
    bool mirrored;
    const char* storeFilter;
    const char* showFilter;
};
extern const DisplayTurn kDisplayTurns[5];

// How a clip is encoded: the file's extension and ffmpeg's encoder arguments.
struct ClipCodec {
    const char* name;
    const char* extension;
    const char* encoder;
};
extern const ClipCodec kClipCodecs[4];  // H.264 and HEVC, each in MP4 and MOV

// A clip of `frames` frames at 25 fps of a face photo of the shared fixtures, scaled to `size`
// ("WxH") after `filter` ("null" for none), encoded as `codec` says; with sound as long as the
// picture when `audio` is set.
bool MakePhotoClip(const std::string& path, const std::string& photo, const std::string& size, const char* filter,
                   int frames, const ClipCodec& codec, bool audio);
// A stream copy of src with the display matrix of `turn` on its video stream (every stream kept).
bool CopyWithDisplayMatrix(const std::string& src, const std::string& dst, const DisplayTurn& turn);

// Frames 0 .. frames - 1 of ffmpeg's own decode of path as packed RGB24, or in another raw pixel
// format of 3 bytes a pixel (pixFmt, e.g. "yuv444p": its three planes one after the other), with
// `filter` after the decode unless it is null; `noAutorotate` leaves the display matrix out of
// ffmpeg's decode. Each picture is width * height * 3 bytes; empty when ffmpeg fails.
std::vector<std::vector<uint8_t>> FfmpegPictures(const std::string& path, const char* filter, bool noAutorotate,
                                                 int width, int height, int frames, const char* pixFmt = "rgb24");
// The mean absolute difference of two pictures of the same size (a large number when they differ in
// size).
double MeanDifference(const uint8_t* a, const uint8_t* b, size_t bytes);

// The presentation times (seconds) of the decoded video frames as ffprobe reports them, in order.
std::vector<double> ProbeFrameTimes(const std::string& path);
// The display rotation and size of the first video stream as ffprobe shows them: the rotation of
// its display matrix (0 without one), width, height and sample aspect ratio.
struct ProbedPicture {
    double rotation = 0;
    int width = 0;
    int height = 0;
    bool hasMatrix = false;
    std::string sampleAspect;  // as ffprobe writes it ("1:1", "64:45", "N/A" ...)
};
ProbedPicture ProbePicture(const std::string& path);

}  // namespace codectest
