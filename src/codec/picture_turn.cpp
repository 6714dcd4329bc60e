#include "codec/picture_turn.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#include <algorithm>

extern "C" {
#include <libavutil/display.h>
}

namespace {

// Pixels are turned in square tiles, so that reads and writes both stay within a few cache lines.
const int kTile = 32;
// Sample aspect ratios this close to 1:1 are square pixels: a scale to a slightly other size leaves
// such ratios in a file (1081:1080), no display shows the difference, and scaling every picture
// for it would only blur it. The least anamorphic ratio in use (16:15) is 6.7 % off.
const double kSquareEnough = 0.01;

}  // namespace

PictureTurn pictureTurnFromMatrix(const int32_t* matrix)
{
    PictureTurn turn;
    if (!matrix)
        return turn;
    const double angle = av_display_rotation_get(matrix);
    if (!isfinite(angle))
        return turn;
    // Clockwise degrees in [0, 360), as ffmpeg's decode reads them.
    double theta = -round(angle);
    theta -= 360.0 * floor(theta / 360.0 + 0.9 / 360.0);
    if (fabs(theta - 90.0) < 1.0) {
        // Clockwise, or (matrix[3] > 0) the plain transpose of a mirrored picture.
        turn.transpose = true;
        turn.flipY = matrix[3] <= 0;
    } else if (fabs(theta - 180.0) < 1.0) {
        turn.flipX = matrix[0] < 0;
        turn.flipY = matrix[4] < 0;
    } else if (fabs(theta - 270.0) < 1.0) {
        // Anticlockwise, or (matrix[3] < 0) mirrored both ways.
        turn.transpose = true;
        turn.flipX = true;
        turn.flipY = matrix[3] < 0;
    } else if (fabs(theta) < 1.0) {
        turn.flipY = matrix[4] < 0;
    }
    return turn;
}

bool pictureTurnNone(const PictureTurn& turn)
{
    return !turn.transpose && !turn.flipX && !turn.flipY;
}

void pictureShownSize(int width, int height, AVRational sampleAspect, const PictureTurn& turn, int* shownWidth,
                      int* shownHeight)
{
    int w = width;
    const int h = height;
    const double ratio = sampleAspect.num > 0 && sampleAspect.den > 0 ? av_q2d(sampleAspect) : 1.0;
    if (fabs(ratio - 1.0) > kSquareEnough) {
        const double scaled = static_cast<double>(width) * ratio;
        if (isfinite(scaled) && scaled < 65536.0)
            w = std::max(2, 2 * static_cast<int>(lrint(scaled / 2.0)));
    }
    *shownWidth = turn.transpose ? h : w;
    *shownHeight = turn.transpose ? w : h;
}

namespace {

// One output row of `count` pixels read from `in`, stepping `step` bytes from one pixel to the next.
template <int kBytes>
void copyPixels(const uint8_t* in, ptrdiff_t step, uint8_t* out, int count)
{
    for (int i = 0; i < count; ++i, in += step, out += kBytes)
        for (int b = 0; b < kBytes; ++b)
            out[b] = in[b];
}

void copyPixels(const uint8_t* in, ptrdiff_t step, uint8_t* out, int count, int pixelBytes)
{
    if (pixelBytes == 1)
        copyPixels<1>(in, step, out, count);
    else if (pixelBytes == 3)
        copyPixels<3>(in, step, out, count);
    else
        for (int i = 0; i < count; ++i, in += step, out += pixelBytes)
            memcpy(out, in, pixelBytes);
}

}  // namespace

void pictureTurnApply(const PictureTurn& turn, const uint8_t* src, int srcStride, int width, int height, int pixelBytes,
                      uint8_t* dst, int dstStride)
{
    const ptrdiff_t pixel = pixelBytes;
    if (!turn.transpose) {
        // Row y comes from one stored row, read forwards or (mirrored) backwards.
        const size_t rowBytes = static_cast<size_t>(width) * pixelBytes;
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = src + static_cast<ptrdiff_t>(turn.flipY ? height - 1 - y : y) * srcStride;
            uint8_t* out = dst + static_cast<ptrdiff_t>(y) * dstStride;
            if (!turn.flipX)
                memcpy(out, row, rowBytes);
            else
                copyPixels(row + (width - 1) * pixel, -pixel, out, width, pixelBytes);
        }
        return;
    }
    // Transposed: output row y is stored column sx, read down or (flipY) up; in square tiles, so
    // that the column reads stay within a few cache lines.
    const int outWidth = height, outHeight = width;
    const ptrdiff_t step = turn.flipY ? -static_cast<ptrdiff_t>(srcStride) : srcStride;
    for (int ty = 0; ty < outHeight; ty += kTile) {
        const int yEnd = std::min(ty + kTile, outHeight);
        for (int tx = 0; tx < outWidth; tx += kTile) {
            const int count = std::min(tx + kTile, outWidth) - tx;
            const int sy = turn.flipY ? height - 1 - tx : tx;
            for (int y = ty; y < yEnd; ++y) {
                const int sx = turn.flipX ? width - 1 - y : y;
                const uint8_t* in = src + static_cast<ptrdiff_t>(sy) * srcStride + sx * pixel;
                copyPixels(in, step, dst + static_cast<ptrdiff_t>(y) * dstStride + tx * pixel, count, pixelBytes);
            }
        }
    }
}
