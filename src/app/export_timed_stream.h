// Raw frames with their own times, for an encoder that reads them from a byte stream: each frame
// (planar 4:2:0, width x height, as ExportYuvConverter makes it) becomes one packet of a NUT
// stream (FFmpeg's own container, which carries any time base and a time stamp per packet), and
// the stream's bytes go to a sink (the export's pipe to ffmpeg, which reads it with "-f nut"). A
// variable-rate video keeps each frame's time this way; raw frames alone would all get one length.
// NUT keeps no packet durations: a frame lasts until the next frame's time stamp, and the last
// frame's length is the reader's guess (ffmpeg takes it from the frame rate it estimates from the
// first frames' time stamps; its encoder would not carry a given length of the last frame into the
// encoded file either).
//
// Ownership: the stream owns its muxer; the sink is called only inside WriteFrame.
// Errors: WriteFrame returns false once the sink refused bytes (the reader went away) or the muxer
// failed; nothing is written after that. Threads: one thread at a time (WriteFrame may run on
// another thread than the constructor).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class ExportTimedStream {
public:
    // Takes bytes of the stream; false when they cannot be written.
    using Sink = std::function<bool(const unsigned char* data, size_t size)>;

    // Frames of width x height, time stamps counted in timeBaseNum / timeBaseDen seconds.
    ExportTimedStream(int width, int height, int timeBaseNum, int timeBaseDen, Sink sink);
    ~ExportTimedStream();
    ExportTimedStream(const ExportTimedStream&) = delete;
    ExportTimedStream& operator=(const ExportTimedStream&) = delete;

    // One frame of ExportYuvConverter::Bytes(width, height) bytes, shown at pts (time-base units;
    // pts increasing from frame to frame); `duration` goes to the muxer with it, which does not
    // keep it (see above). The stream's header goes before the first frame. Every frame reaches the
    // sink before the call returns. The stream needs no end of its own: the reader takes the end of
    // the bytes (the pipe closed) as the end of the frames.
    bool WriteFrame(const unsigned char* data, size_t size, int64_t pts, int64_t duration);

private:
    struct Muxer;
    std::unique_ptr<Muxer> muxer_;
};
