// A checksum of a decoded frame's pictures: the visible bytes of every plane (rows without their
// padding), the palette of a paletted format, the size and the pixel format. Two frames with the
// same pictures have the same checksum whatever their buffers' padding or alignment.
#pragma once

#include <stdint.h>

struct AVFrame;

uint64_t frameChecksum(const AVFrame* frame);
