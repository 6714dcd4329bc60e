// The encoder of the video export reading its frames as they are written: ffmpeg runs in the
// background from its argument vector and reads a named pipe (FIFO) in the per-user folder, and
// the export writes each encoded frame into the pipe.
//
// Ownership: the stream creates the pipe at Start and removes it in Finish (and the destructor).
// Errors: Start reports why the pipe cannot be made; Write returns false once the encoder stopped
// reading (it ended or failed: Finish then gives its result); no signal reaches the program.
// Threads: Start, Finish, Abort and the destructor on one thread; Write on one thread at a time
// (the export's writer thread), which may differ from the first.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"

class ExportEncoderStream {
public:
    ExportEncoderStream() = default;
    ~ExportEncoderStream();
    ExportEncoderStream(const ExportEncoderStream&) = delete;
    ExportEncoderStream& operator=(const ExportEncoderStream&) = delete;

    // Makes the pipe at pipePath (replacing a leftover one) and starts the encoder, whose argv
    // reads that path. False (with the reason) when the pipe cannot be made.
    bool Start(const std::vector<std::string>& argv, const std::string& pipePath, std::string* error);
    // Writes bytes into the pipe, opening it on the first call (waiting for the encoder to open its
    // end). False when the encoder ended or never opened it.
    bool Write(const unsigned char* data, size_t size);
    // Closes the pipe (the encoder sees the end of its input), waits for the encoder and returns
    // its result.
    ProcessResult Finish();
    // Stops the encoder and waits for it.
    void Abort();

private:
    bool OpenPipe();
    void ClosePipe();

    std::string pipePath_;
    int fd_ = -1;
    bool broken_ = false;
    std::thread runner_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    ProcessResult result_;
};
