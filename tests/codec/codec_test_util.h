// Helpers of the decoder tests: picture checksums, clips made with ffmpeg at test time.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "codec/decode.h"

namespace codectest {

// pictureChecksum (codec/frame_checksum.h): the RGB picture and the YUV planes now held in props.
uint64_t PictureChecksum(const VideoProps* props);

// A text made into a test name: every character but letters and digits becomes '_'.
std::string TestName(std::string text);

// Runs ffmpeg with the given arguments (quietly, overwriting); true when it succeeded. Where the
// arguments end in a quoted output, its encoders run on one thread (-threads 1 before it), so that
// a clip is the same on every machine.
bool Ffmpeg(const std::string& args);

// Makes a clip from ffmpeg's test source: "<size>", "<rate>", frames, then encoder arguments,
// encoded by one thread with -bitexact, so that its bytes are the same on every machine (x265 takes
// its threads from its own parameters: frame-threads=1:pools=1). Returns false when ffmpeg fails.
bool MakeClip(const std::string& path, const std::string& size, int frames, const std::string& encoder,
              const std::string& rate = "25");

// A clip made once per build folder and kept. Test programs run in parallel and may make the
// same clip at once, and an encoder with threads does not always make the same bytes (x265 on
// a busy machine): each writes under a name of its own, and the first clip put in place stays
// (the others are dropped), so that a clip never changes under a test that reads it again.
// `make` gets the path to write; the result is the clip's path, empty when it could not be made.
std::string CachedClip(const std::string& name, bool (*make)(const std::string& path, const void* arg), const void* arg);
// The same for a clip of ffmpeg's test source, made with MakeClip's arguments.
std::string CachedTestClip(const std::string& name, const std::string& size, int frames, const std::string& encoder);

// The number of frames ffprobe decodes from the video stream, -1 when it cannot tell.
int64_t ProbeDecodedFrames(const std::string& path);

// Checksums of frames 0 .. frameCount - 1 decoded in order through decodeGetFrame.
std::vector<uint64_t> LinearChecksums(DecoderContext* dc);

// Silences FFmpeg's log for the test program.
void QuietFfmpeg();

}  // namespace codectest

namespace codectest {

// Copies the first `fraction` of src's bytes to dst.
bool TruncatedCopy(const std::string& src, const std::string& dst, double fraction);
// Copies src to dst with `flips` bytes (after the first `keep` bytes) replaced by random ones.
bool FlippedCopy(const std::string& src, const std::string& dst, unsigned seed, int flips, size_t keep = 0);

// What happened to a broken file.
struct BrokenResult {
    int openResult = 0;
    int64_t frameCount = 0;
    int delivered = 0;  // frames asked for and delivered
    int failed = 0;     // frames asked for that failed with an error code
};
// Opens path and asks for frames in a mixed order; every answer must be the frame number or a
// negative error (checked with gtest expectations when `expect` is set).
BrokenResult ExerciseDecoder(const std::string& path, unsigned seed);

}  // namespace codectest

namespace codectest {

// How SpoiledPacketCopy damages a packet: every byte zeroed, the header of its first slice
// (H.264 with 4-byte lengths) zeroed after the NAL header byte, or overwritten by 0xFF bytes (every
// field then reads as a small valid number), the code counts of its first Huffman table (JPEG)
// made impossible (every header marker still in place), the data after its scan header zeroed
// (JPEG; the headers kept), or the first component's sampling factors made 3x3 (a JPEG header
// that reads as sound but that the decoder cannot decode); or, in every slice of the packet
// (H.264), the data after the NAL header byte and the 7 bytes after it zeroed or XOR'ed with 0x55
// (the slice headers read as sound, the macroblocks do not); or, in every slice segment of the packet
// (HEVC), the data after its header zeroed or XOR'ed with 0x55 (every header kept: the decoder reads
// the slices as sound and may end them early, telling nothing), or so in its third slice segment
// only (a picture of several slices); or 200 bytes in the middle of the packet XOR'ed with 0x55
// (any codec, a packet of at least 600 bytes).
enum class PacketDamage {
    Zeroed,
    SliceHeader,
    SliceHeaderOfFF,
    HuffmanTable,
    ScanZeroed,
    Sampling,
    SliceDataZeroed,
    SliceDataFlipped,
    HevcSliceDataZeroed,
    HevcSliceDataFlipped,
    HevcThirdSliceDataZeroed,
    MiddleFlipped
};
// Copies src to dst with video packet `packet` (in file order, from 0) damaged; false when the
// packet is not found.
bool SpoiledPacketCopy(const std::string& src, const std::string& dst, int packet, PacketDamage damage);
// Whether each video packet, in file order, is marked as a key frame.
std::vector<bool> PacketKeys(const std::string& path);

}  // namespace codectest
