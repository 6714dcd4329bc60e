// The frame-accurate video decoder: any frame of a video file (or of a numbered image
// sequence), by number, as a packed RGB24 picture and a planar YUV 4:4:4 picture (the YUV one
// can be left out, see DecodeOptions).
//
// Frame numbers count decoded frames from 0 in presentation order. A frame comes from a
// 32-frame cache, from decoding forward, or from a seek to the key frame of its interval
// (the key-frame seek table is built by a parse pass over the whole file at open time). The
// cache keeps the decoder's frames, or, for sources whose frames are larger than the converted
// pictures (above 1920 on the longer side), the converted pictures themselves (24 of them).
//
// The numbers are the linear decode's (the frames decoded in order from the start) on every
// file: after a seek a frame is known by the key it had in the parse pass (its packet's position
// in the file, else its presentation timestamp; see frame_identity.h). Damage is what the packets'
// headers show, what the decoder tells of as it decodes (a packet it refuses, an error or a
// concealment in its log, also from its frame threads: see damage_log.h), and what it leaves undone
// (a picture it left partly unwritten, as an HEVC slice that ends early without a word: see
// frame_buffers.h; known when the first frame decoded after it is delivered, so before a frame shown
// earlier than it and made from it), so damage inside the picture data of any codec is found by
// decoding it, unless the decoder makes a whole picture of it and says nothing (that picture then
// depends on its own bits alone, as an intact one does). After a seek the packets before the first key
// packet are not decoded, and what the decoder says of the first group's pictures that refer to
// pictures before its key frame (an open group) is no damage. The table is read from the packets only where
// their headers show every packet sound and the frames decoded to check it met no damage (asked
// once the decoder has told of every packet it was given, so every open gives the same answer);
// damage they show, and damage met by the decoding pass, make the frames be decoded by one thread
// from the start of the pass (frame threads decode what follows damage differently from run to
// run). Near the frames where that
// pass met damage, a seek to an interval's key frame may give other frames than the linear decode
// (a frame referring to a lost one, a spoiled key frame concealed from the frames before it): the
// open checks the frames each such seek gives against the linear decode's (by checksums of the
// decoded frames) and reaches each interval by the first way proven equal, a seek for its own key
// frame or for one of the two before it, else by decoding from the start; a frame reached by a
// seek that later proves different is not served, and its way is given up. A table read from the
// packets that a decode then contradicts (a packet that decodes to no frame although its headers
// are sound), or where a request's decode meets damage (a step, a seek or playback, also frame 0's
// request at the open), is made again by decoding every frame on one thread, with the checksums and
// the checked ways above, and the frame count with it: inside the frame request, or, with
// DecodeOptions::rescanByCaller, by the caller through decodeRescan (the request fails with
// DECODE_ERROR_RESCAN, and so may decodeOpen for frame 0).
//
// In a file whose timestamps start again within it (MPEG program and transport streams joined end
// to end), a timestamp names a place in each part: there the intervals are kept by their key
// frames' byte positions (SeekTable::bytePositions) and a seek goes to the position. A program
// stream's demuxer gives some packets no position: the frames are then known by the positions that
// are known (and by their timestamps between them), a key frame without one opens no interval (its
// frames are reached from the key frame before), and where no frame has a position the frames are
// reached by decoding from the start. Matroska files joined end to end are read part by part, each
// part's timestamps following the part before and each part decoded with its own parameter sets
// (see joined_parts.h): their intervals are kept by timestamps, as in any file, and their table
// comes from decoding every frame.
//
// How much one request decodes: from the key frame of the frame's interval (as in any file), and
// on a way around damage at most 120 frames before that key frame (and no more pixels than 120
// frames of 1920 x 1080): with DecodeOptions::rescanByCaller a longer way is left to the caller's
// decodeRescan, with its progress; without it the request decodes it.
//
// Conventions: create functions fill an out-pointer; destroy functions free the record and
// set the pointer to null; pointer arguments and preconditions are checked by assertions that
// stay on in release builds; failures are negative: the negated errno after a failed
// allocation, FFmpeg's error codes passed through (AVERROR_EOF, ...), -1 otherwise.
//
// No locks: calls must be serialised by the caller (one thread at a time); only the count of the
// damage the decoders log, which their threads write, has a lock of its own (damage_log.h). The
// library needs no display; the parse pass reports its progress through DecodeProgress.
#pragma once

#include <stdint.h>

#include "codec/video_props.h"

struct SimpleDecoder;
struct FrameCache;
struct SeekTable;

// The messages the passes hand to DecodeProgress::begin; the caller translates them for its
// progress dialog: the parse pass (and the rescan), and the way to a frame (decodeRescan).
#define DECODE_PARSE_MESSAGE "Parsing video..."
#define DECODE_WAY_MESSAGE "Decoding video..."

// Progress of the parse pass. Every callback may be null.
struct DecodeProgress {
    void* user;
    void (*begin)(void* user, const char* message);  // before the first frame is read
    // 0..100, only when the whole percentage changes; the pass may start again from 0 (when it
    // meets damage and goes on with one decoding thread, and when it then checks the seeks near
    // the damage).
    void (*update)(void* user, int percent);
    void (*end)(void* user);                         // after the pass (also when it failed)
    // Asked after every frame the pass decodes; false stops the pass (the open or the rescan then
    // fails with AVERROR_EXIT).
    bool (*keepGoing)(void* user);
};

// What decodeGetFrame returns (with DecodeOptions::rescanByCaller) once the table read from the
// packets was found wrong: every frame request fails with it until decodeRescan has run. Also
// what a request returns whose way to its frame is longer than a request decodes (see the file
// comment): decodeRescan then decodes that way (other requests are served meanwhile).
#define DECODE_ERROR_RESCAN (-0x52534344)  // FFERRTAG-style, no FFmpeg code

struct DecoderContext {
    VideoProps* props;       // the reader's properties; frameCount is the real count after the parse
    SimpleDecoder* sd;       // the stream reader
    FrameCache* cache;       // the decoded frames, 32 slots (24 converted pictures, see cachePictures)
    SeekTable* table;        // the key-frame intervals (owned, also when the caller gave it)
    int64_t lastDecodedID;   // frame the reader delivered last; -1 after the open
    int64_t currentFrameID;  // frame requested last
    // Counters for tests and benchmarks: frames read from the reader, seeks made (rewinds
    // included), seeks that landed past their key frame, and rewinds to the start.
    int64_t framesRead;
    int64_t seeks;
    int64_t missedSeeks;
    int64_t rewinds;
    // How the parse pass built the table: from the packets alone (no frame decoded), or by
    // decoding every frame; packetTableReason tells why the packets could not give it.
    bool readPackets;
    bool tableFromPackets;
    const char* packetTableReason;
    // The cache holds converted pictures instead of the decoder's frames (see the file comment).
    bool cachePictures;
    struct DecodePrivate* priv;  // the decoder's own state
};

// Choices of decodeOpen beyond the parse pass's defaults.
struct DecodeOptions {
    // The parse pass decodes every frame even where the packets give the same table.
    bool decodeEveryFrame;
    // Only the RGB24 picture is made: props->yuv stays null, and no frame pays for the YUV
    // conversion (for callers that never read the YUV picture).
    bool rgbOnly;
    // The cache keeps the decoder's frames also where the converted pictures would take less
    // memory (the pictures are the same either way; for tests and benchmarks that compare).
    bool cacheDecoderFrames;
    // A table found wrong is made again by the caller (decodeRescan, with its progress), not inside
    // the frame request that found it, and a long way to a frame near damage is decoded by the
    // caller too: the request fails with DECODE_ERROR_RESCAN.
    bool rescanByCaller;
};

// Opens fileName (UTF-8), takes frameCount (the probed count, at least 1) as the number of
// frames, builds the seek table by a parse pass (one interval for the whole video when
// parseOneFrame is set) unless a table made earlier for the same file is given, creates the
// cache and decodes frame 0. The parse pass reads only the packets where they tell the same
// table as decoding every frame (H.264, HEVC and Motion JPEG with timestamps and sound headers, see
// packet_table.h), else it decodes every frame. A given table belongs to the context from then on, also when the
// open fails. When the parse pass finds another number of frames than frameCount, the number
// found is reported in props->frameCount.
// Returns 0, or a negative error; *dc stays null when the file cannot be opened or parsed, and
// is set (and must be closed) when only the decode of frame 0 failed. With
// DecodeOptions::rescanByCaller that may be DECODE_ERROR_RESCAN (frame 0's decode met damage the
// open did not see): decodeRescan, then decodeGetFrame of frame 0, open it as for any frame.
int decodeOpen(DecoderContext** dc, const char* fileName, bool parseOneFrame, SeekTable* table,
               int frameCount, const DecodeProgress* progress = nullptr, const DecodeOptions* options = nullptr);

// After a request failed with DECODE_ERROR_RESCAN: decodes the way to the frame of the first
// request that found its way too long (that frame is then served at once), or else makes the table
// and the frame count again by decoding every frame (one thread; also at any time). Reports
// through progress (with DECODE_WAY_MESSAGE or DECODE_PARSE_MESSAGE). 0, or a negative error:
// AVERROR_EXIT when progress->keepGoing stopped it; a stopped way leaves the context as it was,
// a stopped table leaves a context that serves no frame (every request fails with AVERROR_EXIT)
// and is only to be closed.
int decodeRescan(DecoderContext* dc, const DecodeProgress* progress);
// Whether a request failed with DECODE_ERROR_RESCAN and decodeRescan has not run since.
bool decodeNeedsRescan(const DecoderContext* dc);

// Frees the context with its reader, cache and table; sets *dc to null.
void decodeClose(DecoderContext** dc);

// Makes frame frameID (0 .. props->frameCount - 1) the current frame: the pictures of
// VideoProps hold it and props->currentFrame is frameID. Returns frameID, or a negative error
// (AVERROR_EOF when the file ends before the frame); the pictures are then unchanged.
int64_t decodeGetFrame(DecoderContext* dc, int64_t frameID);

// decodeGetFrame of the frame after the one requested last; -1 after the last frame.
int64_t decodeNextFrame(DecoderContext* dc);

// Replaces the context's seek table by table, which the context then owns; the old table is
// freed (unless it is the same table).
void decodeSetSeekTable(DecoderContext* dc, SeekTable* table);

// The context's seek table, e.g. to store it for a later open of the same file.
SeekTable* decodeGetSeekTable(DecoderContext* dc);

// The frames' own times, in seconds (variable-rate videos give each frame its own length):
// decodeFrameTime is the presentation time of frame frameID counted from frame 0's (0 for frame 0;
// frameID may be frameCount, the end of the last frame); decodeFrameDuration how long the frame is
// shown (until the next frame's time; the last frame: the stream's average frame length);
// decodeStartTime frame 0's presentation time on the file's own clock (the container's timeline,
// where the other streams start too), 0 when unknown. Constant-rate videos give frameID / fps.
// The times are the frames' presentation timestamps as the parse pass read them (sorted); where it
// did not read them all (a table given to decodeOpen, an image sequence, frames without
// timestamps or two at one time) the average rate answers. Only the parse pass changes them
// (decodeOpen, decodeParse, decodeRescan, and a frame request that makes the table again): with
// DecodeOptions::rescanByCaller these three may be asked on another thread beside decodeGetFrame.
double decodeFrameTime(const DecoderContext* dc, int64_t frameID);
double decodeFrameDuration(const DecoderContext* dc, int64_t frameID);
double decodeStartTime(const DecoderContext* dc);

// The properties of the open media (the same record as dc->props).
const VideoProps* decodeGetProps(const DecoderContext* dc);

// The parse pass that decodeOpen runs; builds the table and goes back to the start.
int decodeParse(DecoderContext* dc, bool parseOneFrame, const DecodeProgress* progress = nullptr);

// The FFmpeg libraries write their notes and warnings on the standard error for files that are
// fine (a JPEG-range picture format is "deprecated", say): this keeps only their errors (damage
// in a file) for the whole process, as the program wants its terminal. Call it before the first
// open. (Every message still reaches the count of damage, whatever this level; see damage_log.h.)
void decodeKeepLibraryErrorsOnly();

// Does nothing; the main window calls it once while it is constructed.
void emptyInitStub();
