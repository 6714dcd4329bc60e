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
};
