// The memory a video decoder decodes its frames into: a pool of buffers mapped on large-page
// boundaries and marked for the kernel's transparent large pages, so that filling the frame
// cache (32 decoded frames, 400 MB at 4K) faults in a few hundred large pages instead of a
// hundred thousand small ones. Where large pages are not to be had the buffers are the same,
// in small pages.
//
// The pool serves the decoder context it is attached to (and the copies its frame threads decode
// with), from any of their threads (frame threads call it at once; a mutex guards the pool's size
// and the buffers it has handed out). Frames keep their buffers after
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
// Whether every buffer is filled with a neutral grey before a decoder gets it (off at first). A
// damaged stream makes the decoder conceal from pictures it lacks, or leave part of a picture
// undone, showing what its buffers held: filled buffers make those pictures the same however the
// frame was reached, and grey where a picture was left undone.
void frameBufferPoolSetClearing(FrameBufferPool* pool, bool clear);
// How many pictures the decoder left partly unwritten, of those it decoded up to the frame it just
// delivered (in buffers of the pool, in a planar format): every buffer is marked before a decoder
// gets it, and a block of 32 x 32 pixels whose marks all come back was not decoded. Some decoders
// end a damaged slice early and tell nothing (HEVC): the rest of the picture is then what the
// buffer held before. The frame itself is checked, and so is every picture the decoder asked a
// buffer for before it and still holds (its references among them, which a frame shown earlier
// than they are is made of: a B-picture before the damaged picture it refers to); each buffer is
// counted once, at the first frame delivered after it was decoded. Asked of every frame the decoder
// delivers, in order, on the thread that reads them. A decoder with threads of its own (not the
// library's frame or slice threads) has only the frame itself checked. 0 for frames in buffers of
// the library's own.
int frameBufferPoolTakeUnwritten(FrameBufferPool* pool, const AVFrame* frame);
// The marks never reach a picture: a picture found partly unwritten has its marks replaced by the
// pixels beside them (the fill of the undone area). frameBufferPoolMendDecoded does it, and finds
// the pictures partly unwritten (counted by frameBufferPoolTakeUnwritten as before), for a decoder
// that has finished every picture it asked a buffer for: one that decodes on the caller's thread
// (no frame threads), after each packet it was given, before a later picture is predicted from
// them. frameBufferPoolMendFrame does it for a frame delivered by any decoder where marks are left
// (frame threads: the decoder may still read the buffer, so the frame gets a copy of its own);
// 0, or a negative error (the frame is then unchanged).
void frameBufferPoolMendDecoded(FrameBufferPool* pool);
int frameBufferPoolMendFrame(AVFrame* frame);
// Lets go of the buffers handed out and not checked yet (after the decoder was flushed or closed:
// what it decoded before belongs to no frame it delivers after).
void frameBufferPoolForgetHanded(FrameBufferPool* pool);
// Buffers the pool has mapped so far (for tests).
long frameBufferPoolMapped(const FrameBufferPool* pool);
