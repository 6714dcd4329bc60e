// What the video decoder tells its callers about the open media.
#pragma once

#include <stdint.h>

struct VideoProps {
    int32_t width;         // output width in pixels, as the picture is shown: upright (the stream's
                           // display matrix) and at the display aspect (longer side at most 1920)
    int32_t height;        // output height in pixels, as shown
    int64_t frameCount;    // number of frames that can be asked for: 0 .. frameCount - 1
    int64_t duration;      // the video stream's duration, in the stream's time base
    int32_t gopSize;       // the decoder context's group-of-pictures size
    float fps;             // frames per second; 0 when the file gives none
    int64_t currentFrame;  // number of the frame now held in the two pictures
    uint8_t* rgb;          // packed RGB24, width * height * 3 bytes, rows without gaps
    uint8_t* yuv[3];       // Y, U and V planes of YUV 4:4:4, width * height bytes each; null when
                           // the decoder makes the RGB picture alone (DecodeOptions::rgbOnly)
    // The colour description of the frame now held in the two pictures, as it was converted (the
    // libraries' AVColorSpace, AVColorRange, AVColorPrimaries and AVColorTransferCharacteristic
    // values; 0 before the first frame):
    int32_t colorMatrix;     // the matrix the RGB picture was made with, which the YUV picture keeps:
                             // BT.709, FCC, BT.601 (BT.470 BG or SMPTE 170M, as named), SMPTE 240M or
                             // BT.2020; BT.470 BG for a source that names none or another one, and
                             // for an RGB source (its YUV picture)
    int32_t colorRange;      // the source's range: AVCOL_RANGE_JPEG full, AVCOL_RANGE_MPEG limited (an
                             // RGB source is full range); the YUV picture is always limited range
    int32_t colorPrimaries;  // as the source names them (unspecified when it does not)
    int32_t colorTransfer;   // as the source names it (unspecified when it does not)
};
