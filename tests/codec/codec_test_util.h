// Helpers of the decoder tests: picture checksums, clips made with ffmpeg at test time.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "codec/decode.h"

namespace codectest {

// FNV-1a over the RGB picture and the three YUV planes now held in props.
uint64_t PictureChecksum(const VideoProps* props);

// Runs ffmpeg with the given arguments (quietly, overwriting); true when it succeeded.
bool Ffmpeg(const std::string& args);

// Makes a clip from ffmpeg's test source: "<size>", "<rate>", frames, then encoder arguments.
// Returns false when ffmpeg fails.
bool MakeClip(const std::string& path, const std::string& size, int frames, const std::string& encoder,
              const std::string& rate = "25");

// The number of frames ffprobe decodes from the video stream, -1 when it cannot tell.
int64_t ProbeDecodedFrames(const std::string& path);

// Checksums of frames 0 .. frameCount - 1 decoded in order through decodeGetFrame.
std::vector<uint64_t> LinearChecksums(DecoderContext* dc);

// Silences FFmpeg's log for the test program.
void QuietFfmpeg();

}  // namespace codectest
