// The seek table read from the packets of a video file, without decoding them, for the files
// whose packets tell the very table the decoding parse pass builds: the table comes from the
// key packets' numbers and decoding timestamps.
//
// Accepted: H.264 (progressive or interlaced frame pictures) and HEVC (8 to 12 bits, the profiles
// hevc_headers.h reads), with a configuration record (MP4, MOV, Matroska, FLV ...) or after start
// codes with the parameter sets in the stream (MPEG transport streams: AVCHD's .mts and .m2ts),
// and Motion JPEG, when every packet looks like a picture that decodes and is shown (a JPEG's
// markers up to its scan; H.264 and HEVC slice headers read in full with every field in range,
// naming known parameter sets: a packet that decodes to no frame would shift every later frame
// number), every packet carries both timestamps (but for the first ones the decoder holds back,
// to which Matroska gives no decoding timestamp), the decoding timestamps rise and the first
// packet is a key frame. For H.264 the key packets must be exactly the IDR pictures with no
// recovery points, and each key frame must split the presentation order (no frame decoded after
// it is shown before it: closed groups of pictures), and field pictures are refused (the
// decoder pairs them into frames). For HEVC the key frames are the random access points (as the
// decoder marks its frames); open groups (clean random access points followed by leading
// pictures) are read, but not leading pictures the decoder drops (those of the first random
// access point), pictures not to be output, layers above the base one (the decoder skips them),
// random access points that drop the pictures still waiting to be shown, and picture order
// counts whose order is not the timestamps'. Everything else (other codecs, raw streams,
// streams without timestamps, packets marked corrupt or to be discarded) is left to the decoding
// pass, with the reason in PacketTableResult.
#pragma once

#include <stdint.h>

#include <vector>

#include "codec/h264_headers.h"
#include "codec/hevc_headers.h"

extern "C" {
#include <libavformat/avformat.h>
}

// What one video packet tells.
struct PacketInfo {
    int64_t pts;
    int64_t dts;
    bool key;
    int64_t pos = -1;  // byte position in the file; -1 when unknown
};

// Why the packets cannot give the table (null when they can).
struct PacketTableResult {
    bool usable;
    const char* reason;  // the first reason found against it, for tests and logs
    int64_t frames;      // the number of frames (packets) when usable
    // The reason is damage (a packet that will not decode as it should), not a feature the
    // packets cannot tell: the frames' decode is then made by one thread (see decode.h).
    bool damaged = false;
    // Key frames may be shown after frames decoded after them (HEVC's clean random access points
    // with their leading pictures): see packetTableBuild.
    bool openGroups = false;
    // The decoder's lag (see packetTableLag) as the stream's headers tell it (HEVC: the pictures
    // its first sequence parameter set holds back for reordering; the decoder delivers a frame as
    // soon as more are waiting), -1 when only the decoder's first frames tell it.
    int lag = -1;
};

// Reads every packet of stream `videoIndex` from format (from where it stands) into out; stops
// early (with reason set) as soon as a packet rules the file out. 0, or a negative read error.
int packetTableRead(AVFormatContext* format, int videoIndex, std::vector<PacketInfo>* out, PacketTableResult* result,
                    void (*progress)(void* user, int64_t packets), void* user);

// The decoder delivers frame i while it is given packet i + lag, and the frame carries that
// packet's decoding timestamp. The lag, from the timestamp the first frame delivered carries;
// -1 when no packet has it.
int packetTableLag(const std::vector<PacketInfo>& packets, int64_t firstFrameStamp);

// Checks the packets of a whole stream (only the first `lag` may lack a decoding timestamp: no
// frame carries theirs) and, when they give the table, fills table (empty,
// unfinished) with the same entries the decoding pass adds (frame i carrying the decoding
// timestamp of packet i + lag). The table is left unchanged otherwise.
//
// A decoder whose lag grows later in the stream (more frames held back for reordering) makes
// the decoding pass note later timestamps than these; a seek to such an interval then finds
// its key frame past the timestamp and goes back one interval, so frames stay exact.
//
// With openGroups, a key frame may be shown after frames decoded after it (leading pictures, which
// the decoder shows in a decode from the start, and drops after a seek to that key frame: the
// frame identity knows the frames it gives): the key frame then opens the interval at its place in
// the presentation order, as in the decoding pass. Without it such a stream is refused.
PacketTableResult packetTableBuild(const std::vector<PacketInfo>& packets, int lag, struct SeekTable* table,
                                   bool openGroups = false);

// H.264 (length-prefixed NAL units of lengthSize bytes, or with lengthSize 0 NAL units after
// start codes): whether the packet holds an IDR slice, a recovery point or an
// extension NAL unit; false when its NAL units do not parse.
struct H264PacketKind {
    bool idr;
    bool recoveryPoint;
    bool extension;
};
bool packetTableH264Kind(const uint8_t* data, int size, int lengthSize, H264PacketKind* kind);

// Reads the parameter sets of an avcC configuration record; false when it does not parse.
bool packetTableH264Config(const uint8_t* data, int size, int width, int height, H264Headers* headers);
// Whether the packet (NAL units as for packetTableH264Kind) holds one picture whose slice headers read in
// full with every field in range and whose frame number follows the pictures before it (see
// h264_headers.h); the parameter sets it carries are added to headers first. Called for the
// packets of a stream in decoding order.
bool packetTableH264Slices(const uint8_t* data, int size, int lengthSize, H264Headers* headers);
// Reads the parameter sets of an hvcC configuration record; false when one does not parse.
bool packetTableHevcConfig(const uint8_t* data, int size, HevcHeaders* headers);
// Whether the HEVC packet (NAL units as for packetTableH264Kind) holds one picture of the base
// layer whose slice segment headers read in full (see hevc_headers.h), and what it is; the
// parameter sets it carries are read on the way. Called for the packets of a stream in decoding
// order.
bool packetTableHevcPicture(const uint8_t* data, int size, int lengthSize, HevcHeaders* headers, HevcPicture* picture);
// Whether a Motion JPEG packet starts with an image whose segments parse up to its scan and are
// sound: Huffman tables that can be built, quantisation tables, one frame header with components
// and sampling factors in range, a scan of the frame's components.
bool packetTableJpegHeaders(const uint8_t* data, int size);
