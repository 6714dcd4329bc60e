// A checksum of a decoded frame's pictures: the visible bytes of every plane (rows without their
// padding), the palette of a paletted format, the size and the pixel format. Two frames with the
// same pictures have the same checksum whatever their buffers' padding or alignment.
#pragma once

#include <stdint.h>

struct AVFrame;
struct VideoProps;

uint64_t frameChecksum(const AVFrame* frame);
// A checksum (FNV-1a) of the reader's converted pictures now held: the RGB picture, and the planes
// of the YUV picture where it is made. Equal pictures, equal checksums.
uint64_t pictureChecksum(const VideoProps* props);
