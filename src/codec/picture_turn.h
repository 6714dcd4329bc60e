// How a video's pictures are shown: the turn (a quarter, half or three-quarter rotation, maybe
// mirrored) that the stream's display matrix asks for, and the shown size of a stream whose
// pixels are not square. The decoder makes its pictures as every player shows them: upright, at
// the display aspect. Pure functions, any thread.
#pragma once

#include <stdint.h>

extern "C" {
#include <libavutil/rational.h>
}

// Picture (x, y) of the turned picture comes from the stored picture at (sx, sy): with
// `transpose` sx = y and sy = x (the turned picture is the stored one's height wide), else sx = x
// and sy = y; then `flipX` mirrors sx (sx = storedWidth - 1 - sx) and `flipY` mirrors sy.
struct PictureTurn {
    bool transpose = false;
    bool flipX = false;
    bool flipY = false;
};

// The turn a display matrix (nine 16.16 and 2.30 fixed-point numbers, as FFmpeg keeps it) asks
// for, decided as ffmpeg's own decode does: the rotation angle of the matrix rounded to whole
// degrees, and at a quarter or half turn the signs of the matrix show a mirror image. No turn for
// a null matrix, the identity, and angles that are no multiple of 90 degrees (left as stored).
PictureTurn pictureTurnFromMatrix(const int32_t* matrix);
bool pictureTurnNone(const PictureTurn& turn);

// The size a stored width x height picture is shown at: the width scaled by the sample aspect
// ratio (the height kept, the width rounded to an even number, as players show it) when that is
// known and more than 1 % away from 1:1 (closer ratios are taken for square pixels), then the
// sides swapped by a transposing turn. Before any size limit.
void pictureShownSize(int width, int height, AVRational sampleAspect, const PictureTurn& turn, int* shownWidth,
                      int* shownHeight);

// Writes the turned picture of a stored picture of width x height pixels of `pixelBytes` bytes
// each (rows `srcStride` bytes apart) into dst (rows `dstStride` bytes apart; width and height
// swapped when the turn transposes).
void pictureTurnApply(const PictureTurn& turn, const uint8_t* src, int srcStride, int width, int height, int pixelBytes,
                      uint8_t* dst, int dstStride);
