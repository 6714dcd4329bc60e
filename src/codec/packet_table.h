// The seek table read from the packets of a video file, without decoding them, for the files
// whose packets tell the very table the decoding parse pass builds: the table comes from the
// key packets' numbers and decoding timestamps.
//
// Accepted: H.264 in length-prefixed form (MP4, MOV, Matroska, FLV ...) and Motion JPEG, when
// every packet looks like a picture that decodes (a JPEG's markers up to its scan; an H.264
// slice header whose first fields are in range and name a known picture parameter set: a
// packet that decodes to no frame would shift every later frame number), every packet carries
// both timestamps, the decoding timestamps rise, the first packet is a key
// frame, each key frame splits the presentation order (no frame decoded after it is shown before
// it: closed groups of pictures), and for H.264 the key packets are exactly the IDR pictures with
// no recovery points. Everything else (open groups, other codecs, raw streams, streams without
// timestamps, packets marked corrupt or to be discarded) is left to the decoding pass.
#pragma once

#include <stdint.h>

#include <vector>

#include "codec/h264_headers.h"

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
};

// Reads every packet of stream `videoIndex` from format (from where it stands) into out; stops
// early (with reason set) as soon as a packet rules the file out. 0, or a negative read error.
int packetTableRead(AVFormatContext* format, int videoIndex, std::vector<PacketInfo>* out, PacketTableResult* result,
                    void (*progress)(void* user, int64_t packets), void* user);

// The decoder delivers frame i while it is given packet i + lag, and the frame carries that
// packet's decoding timestamp. The lag, from the timestamp the first frame delivered carries;
// -1 when no packet has it.
int packetTableLag(const std::vector<PacketInfo>& packets, int64_t firstFrameStamp);

// Checks the packets of a whole stream and, when they give the table, fills table (empty,
// unfinished) with the same entries the decoding pass adds (frame i carrying the decoding
// timestamp of packet i + lag). The table is left unchanged otherwise.
//
// A decoder whose lag grows later in the stream (more frames held back for reordering) makes
// the decoding pass note later timestamps than these; a seek to such an interval then finds
// its key frame past the timestamp and goes back one interval, so frames stay exact.
PacketTableResult packetTableBuild(const std::vector<PacketInfo>& packets, int lag, struct SeekTable* table);

// H.264 in length-prefixed form: whether the packet holds an IDR slice, a recovery point or an
// extension NAL unit; false when its NAL units do not parse.
struct H264PacketKind {
    bool idr;
    bool recoveryPoint;
    bool extension;
};
bool packetTableH264Kind(const uint8_t* data, int size, int lengthSize, H264PacketKind* kind);

// Reads the parameter sets of an avcC configuration record; false when it does not parse.
bool packetTableH264Config(const uint8_t* data, int size, int width, int height, H264Headers* headers);
// Whether the packet (length-prefixed NAL units) holds one picture whose slice headers read in
// full with every field in range and whose frame number follows the pictures before it (see
// h264_headers.h); the parameter sets it carries are added to headers first. Called for the
// packets of a stream in decoding order.
bool packetTableH264Slices(const uint8_t* data, int size, int lengthSize, H264Headers* headers);
// Whether a Motion JPEG packet starts with an image whose segments parse up to its scan and are
// sound: Huffman tables that can be built, quantisation tables, one frame header with components
// and sampling factors in range, a scan of the frame's components.
bool packetTableJpegHeaders(const uint8_t* data, int size);
