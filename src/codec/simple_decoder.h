// The stream reader: opens one media file (or a numbered image sequence), decodes the frames
// of its video stream in file order, seeks, and converts a decoded frame into the two pictures
// of VideoProps (packed RGB24 and planar YUV 4:4:4, longer side at most 1920). The pictures are
// the frames as a player shows them: turned upright by the stream's display matrix, and scaled to
// the display aspect where the pixels are not square (see picture_turn.h); video files only. Their
// colours are those of ffmpeg's own decode: each frame is converted with its own colour matrix and
// range (else the stream's), as ffmpeg's scaler reads them (sdConversionMatrix); no tone mapping.
#pragma once

#include <stdint.h>

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "codec/picture_turn.h"
#include "codec/video_props.h"

#define MEDIATYPE_SEQUENCE 1

// sdReadFrame flags.
#define SD_READ_VIDEO 1
#define SD_READ_OTHER 2

struct FrameBufferPool;
struct JoinedParts;

struct StreamDecoder {
    AVCodecContext* codecCtx;
    AVStream* stream;
    double fps;  // average frame rate (video stream only)
    int (*send)(AVCodecContext*, const AVPacket*);
    int (*receive)(AVCodecContext*, AVFrame*);
};

struct SimpleDecoder {
    uint32_t mediaType;          // 0 = video file, MEDIATYPE_SEQUENCE = image sequence
    AVFormatContext* format;     // the open input; null between two images of a sequence
    StreamDecoder** streams;     // one slot per stream, null where there is no decoder
    StreamDecoder* video;        // the decoder of the video stream
    float fps;
    uint32_t streamCount;
    AVPacket* packet;            // the packet being decoded
    int32_t framesFromPacket;    // frames received since the last packet was accepted
    VideoProps* props;
    SwsContext* rgbScaler;
    AVFrame* rgbFrame;
    SwsContext* yuvScaler;
    AVFrame* yuvFrame;
    // The turn from the stored frames to the pictures (the display matrix), and the size the
    // scalers write: the pictures' size, its sides swapped by a transposing turn. With a turn the
    // scalers write into the two pictures below (null without one), which are then turned into
    // the pictures of VideoProps.
    PictureTurn turn;
    int scaledWidth;
    int scaledHeight;
    AVFrame* rgbStored;
    AVFrame* yuvStored;
    int scalerWidth;             // source size and format the two scalers were made for
    int scalerHeight;
    int scalerFormat;
    int scalerMatrix;            // the colour matrix (AVColorSpace, as sdConversionMatrix gives it)
    int scalerRange;             // and range (AVColorRange; unspecified: the format's own) they convert with
    int convertedRange;          // the range they read the source as (AVCOL_RANGE_JPEG or AVCOL_RANGE_MPEG)
    int conversionThreads;       // threads of each scaler (1 = the calling thread only)
    char pattern[256];           // a sequence's file-name pattern for av_get_frame_filename
    int64_t seqIndex;            // position of the image read last; -1 before the first
    int64_t seqFirst;
    int64_t seqLast;
    // Decoding state of the current input.
    bool packetPending;          // packet holds data the decoder has not accepted yet
    bool draining;               // the input ended and the decoder was told so
    int videoIndex;              // stream index of video, -1 when there is none
    int64_t lastStamp;           // timestamp of the frame delivered last since the open or seek
    char* fileName;              // the name the reader was opened with (for sdRewind)
    FrameBufferPool* framePool;  // what the video decoders decode into (see frame_buffers.h)
    // Packets the video decoder refused or failed on, damage it told of in its log (also from its
    // frame threads, see damage_log.h), and pictures it left partly unwritten (see frame_buffers.h:
    // counted as the frames after them are delivered), since the open.
    int64_t decodeErrors;
    int decodeThreads;           // decoding threads of the next open of the file; 0 = the default
    int openedThreads;           // decoding threads the video decoder was opened with (asked for)
    int64_t seekWay;             // frames the next seek decodes up to its frame (sdSetSeekWay)
    // After a seek, video packets before the first key packet are left out (at most
    // kMaxPacketsBeforeKey of them): a seek by time or by bytes in a transport or program stream
    // lands on any packet, and the packets before the key frame decode only to frames the seek
    // drops, from references the decoder does not hold, with errors that would read as damage.
    bool untilKeyPacket;
    int packetsBeforeKey;        // left out since the seek
    // Key packets handed to the decoder since the seek, until the second (then -1, as after the open):
    // while the first group after a seek is decoded, its pictures may refer to pictures before its
    // key frame, and the decoder's word of such a missing picture is neither damage nor printed.
    int keyPacketsSinceSeek;
    // Matroska files joined end to end (see joined_parts.h): read part by part, their timestamps made
    // to follow each other and their packets' positions counted from the file's start; null for any
    // other file. Found at the first open.
    JoinedParts* parts;
    bool partsProbed;
    // Whether a video packet was read since the open (at the first, HEVC pictures of several slice
    // segments make the reader decode as for a damaged stream: see sdDecodeAsDamaged).
    bool packetsSent;
};

// Opens fileName (a path, never a URL: relative paths are taken from the current folder); only a
// regular file is read. 0, or a negative error.
int sdOpen(SimpleDecoder** sd, const char* fileName);
void sdClose(SimpleDecoder** sd);
// Decodes until a video frame is in frame; returns its stream index, AVERROR_EOF at the end
// of the media, or another negative error.
int sdReadFrame(SimpleDecoder* sd, int flags, AVFrame* frame);
// Adds the damage the video decoder told of in its log since the last read to decodeErrors (every
// read, seek and rewind does it too). Frame threads tell of it as they decode, which may be after
// the frame was delivered; once the decoder is flushed or closed (a seek, sdRewind) it has told of
// every packet it was given.
void sdTakeLoggedDamage(SimpleDecoder* sd);
// Converts frame into the pictures (RGB, and YUV unless turned off) and sets currentFrame and the
// colour description of VideoProps; 0, or a negative error when the frame cannot be converted (the
// pictures are then unchanged).
int sdConvertFrame(SimpleDecoder* sd, AVFrame* frame, int64_t frameNumber);
// The pictures converted ahead of their showing (a cache that keeps pictures instead of the decoder's
// frames): sdConvertFrameInto converts frame, with the same scalers and the very bytes of
// sdConvertFrame, into buffer (at least sdPicturesSize bytes: the RGB picture, then the YUV planes
// while the YUV picture is made) and makes `pictures` refer to it (data[0] the RGB picture,
// data[1..3] the YUV planes or null; its colour fields the colour description of VideoProps); 0, or
// a negative error. sdShowPictures copies such pictures into the reader's own and sets currentFrame
// and the colour description.
size_t sdPicturesSize(const SimpleDecoder* sd);
int sdConvertFrameInto(SimpleDecoder* sd, AVFrame* frame, AVBufferRef* buffer, AVFrame* pictures);
void sdShowPictures(SimpleDecoder* sd, const AVFrame* pictures, int64_t frameNumber);
// The video decoder's threads (unless set: sdDecodeThreadCount, for the way of the last seek, 0
// after an open); sdSetDecodeThreads sets the number for the next open of the file (sdRewind), and
// returns 0.
int sdDecodeThreads(const SimpleDecoder* sd);
int sdSetDecodeThreads(SimpleDecoder* sd, int threads);
// How many frames the next sdSeek or sdSeekBytes decodes up to the frame it is made for (from the
// key frame it lands on; 0 when not known). A long way takes more decoding threads (see
// sdDecodeThreadCount): the decoder is then made again at the seek, with them, in place of the
// flush a seek makes anyway (nothing the old one holds serves the frames after the seek); a later
// seek of a short way makes it again with fewer. The count is kept for the decoding after that
// seek, up to the next seek or open.
void sdSetSeekWay(SimpleDecoder* sd, int64_t frames);
// Decodes a damaged stream so that its pictures do not depend on thread timing or on what was
// decoded before: one thread (from the next open, sdRewind), and zeroed frame buffers (from now).
// 0, or a negative error.
int sdDecodeAsDamaged(SimpleDecoder* sd);
// Sets the number of threads each colour conversion splits its rows over (at least 1; the
// default is one per core, at most 4; sdConversionThreadCount tells how many are used). The
// pictures are the same with any number. 0, or a negative error when the scalers cannot be made
// again.
int sdSetConversionThreads(SimpleDecoder* sd, int threads);
// Whether conversions also make the YUV 4:4:4 picture (they do after sdOpen). Turned off, the
// YUV picture and its scaler are freed and props->yuv is null, for callers that read only the
// RGB picture; turned on again, the picture is made anew and holds the next converted frame.
// 0, or a negative error (the YUV picture then stays off).
int sdSetYuvPicture(SimpleDecoder* sd, bool make);
// Video file: seeks the video stream to timestamp (its time base) and flushes the decoder (joined
// Matroska files: in the part that holds the timestamp). Sequence: the next read delivers the image
// at that position.
int sdSeek(SimpleDecoder* sd, int64_t timestamp);
// Whether the reader can seek to byte positions of the file: a container whose timestamps may
// start again within the file (MPEG program and transport streams: files joined end to end), whose
// reader finds its way from any position. sdSeekBytes seeks there (the next packets read are
// those at or after `position`) and flushes the decoder; 0, or a negative error.
bool sdCanSeekBytes(const SimpleDecoder* sd);
// Whether the file is Matroska files joined end to end, read part by part (the input open is the
// part now read: what reads it directly sees that part alone).
bool sdJoinedParts(const SimpleDecoder* sd);
int sdSeekBytes(SimpleDecoder* sd, int64_t position);

// Goes back to the very start of the media, as it was right after sdOpen (a video file is
// opened again: a seek cannot promise to land on the first frame of every container).
int sdRewind(SimpleDecoder* sd);

// Pure helpers (tested on their own).
// Decoding threads for pictures of width x height on `cores` cores when the decoder decodes
// `way` frames up to the one asked for: one per core, at most 4, which decode a video in order
// faster than it plays; a seek's way of at least 8 frames in pictures of up to 1920 x 1088 takes up
// to 8 (the frames of a key interval, each costly in grainy footage, are decoded the sooner by
// more threads at once). Each thread holds pictures and tables of its own (about 6 MiB at 1080p),
// so the extra four are taken only for such a seek.
int sdDecodeThreadCount(int width, int height, int cores, int64_t way);
// How the scaler's threads split a conversion, as the library does: slice k of `threads` holds
// the output rows [k * r, min((k + 1) * r, outHeight)) with r = ceil(outHeight / threads) rounded
// up to `align` (1 << the output's vertical chroma shift; 1 for RGB24 and YUV 4:4:4), so slices
// never share a row. sdConversionSliceRows is r; sdConversionSlices the number of slices that
// hold rows (at most `threads`).
int sdConversionSliceRows(int outHeight, int threads, int align);
int sdConversionSlices(int outHeight, int threads, int align);
// The threads a conversion to an output of this size may run on when `threads` are asked for:
// one where rows are not whole vector blocks (64 pixels: some converters write a little past the
// end of such a row, into the first row of the next slice), else one per slice.
int sdConversionThreadCount(int outWidth, int outHeight, int threads);
// The colour matrix a frame that names `colorspace` (an AVColorSpace) is converted with, as
// ffmpeg's own decode converts it: the matrices the scaler has (BT.709, FCC, BT.601 named BT.470 BG
// or SMPTE 170M, SMPTE 240M, BT.2020 with non-constant or constant luminance) as named, and
// AVCOL_SPC_BT470BG (BT.601) for every other value (none named, RGB, YCgCo, reserved ...).
int sdConversionMatrix(int colorspace);
// The colour description a frame is converted with: its matrix, range, primaries and transfer, each
// the frame's own, else the stream's (`stream`, the decoder context; may be null) where the frame
// names none. The range stays unspecified when neither names one (the format's own then holds:
// full for the yuvj formats, else limited); the matrix is sdConversionMatrix's.
void sdFrameColours(const AVFrame* frame, const AVCodecContext* stream, int* matrix, int* range, int* primaries,
                    int* transfer);
// The output size for a W x H source (the size it is shown at): unchanged up to 1920, else the
// longer side 1920.
void sdOutputSize(int srcWidth, int srcHeight, int* outWidth, int* outHeight);
// The frame rate: the average rate, else (when it is 0/0) the first stream's base rate.
float sdFrameRate(AVRational averageRate, AVRational firstStreamBaseRate);
double rationalToDouble(AVRational r);
// The absolute form of a path (the current folder before a relative one); 0, or a negative error.
int sdAbsolutePath(const char* fileName, std::string* absolute);
int fileExists(const char* path);
// Image-sequence helpers; sd->mediaType must be MEDIATYPE_SEQUENCE.
int sdSequencePattern(SimpleDecoder* sd, const char* fileName);
int sdSequenceFrameExists(SimpleDecoder* sd, int64_t frameID);
