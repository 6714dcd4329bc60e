// The memory a video decoder decodes its frames into: a pool of buffers mapped on large-page
// boundaries and marked for the kernel's transparent large pages, so that filling the frame
// cache (32 decoded frames, 400 MB at 4K) faults in a few hundred large pages instead of a
// hundred thousand small ones. Where large pages are not to be had the buffers are the same,
// in small pages.
//
// The pool serves every decoder context it is attached to, from any of their threads (frame
// threads call it at once; a mutex guards the pool's size). Frames keep their buffers after
// the pool is destroyed: a buffer is unmapped when its last reference goes. Formats the pool
// does not lay out (hardware frames, palettes, codecs that do not decode into caller buffers)
// get the library's default buffers.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

struct FrameBufferPool;

// 0, or a negative error; *pool must be null.
int frameBufferPoolCreate(FrameBufferPool** pool);
// Frees the pool (buffers in use stay valid until released); sets *pool to null.
void frameBufferPoolDestroy(FrameBufferPool** pool);
// Makes ctx (not yet opened) take its frame buffers from the pool, and tells the library that the
// callback is thread-safe; the pool must outlive ctx.
void frameBufferPoolAttach(FrameBufferPool* pool, AVCodecContext* ctx);
// Whether every buffer is zeroed before a decoder gets it (off at first). A damaged stream makes
// the decoder conceal from pictures it lacks, reading what its buffers held: zeroed buffers make
// those pictures the same however the frame was reached.
void frameBufferPoolSetClearing(FrameBufferPool* pool, bool clear);
// Whether the decoder left a part of the frame's picture unwritten (a frame decoded into a buffer
// of the pool, in a planar format): every buffer is marked before a decoder gets it, and a block of
// 32 x 32 pixels whose marks all come back was not decoded. Some decoders end a damaged slice early
// and tell nothing (HEVC): the rest of the picture is then what the buffer held before. False for
// frames in buffers of the library's own.
bool frameBufferUnwritten(const AVFrame* frame);
// Buffers the pool has mapped so far (for tests).
long frameBufferPoolMapped(const FrameBufferPool* pool);
