// The encoder of the video export reading its frames as they are written: ffmpeg runs in the
// background from its argument vector and reads a named pipe (FIFO) in the per-user folder, and
// the export writes each rendered frame into the pipe (its raw pixels, or the stream of
// ExportTimedStream that carries each frame's own time).
//
// Ownership: the stream creates the pipe at Start and removes it in Finish (and the destructor).
// Errors: Start reports why the pipe cannot be made; Write returns false once the encoder stopped
// reading (it ended or failed: Finish then gives its result) or Cancel was called; no signal
// reaches the program. No call waits without bound for an encoder that stops reading: Write waits
// for room in the pipe only until Cancel, CloseInput returns at once, Running tells whether the
// encoder still runs, and Abort kills it (a stopped process too).
// Threads: Start, CloseInput, Running, WaitEnded, Finish, Abort and the destructor on one thread;
// Write on one thread at a time (the export's writer thread), which may differ from the first;
// Cancel on any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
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
    // Closes the pipe, so that the encoder sees the end of its input; does not wait.
    void CloseInput();
    // True while the encoder runs.
    bool Running() const { return running_; }
    // Waits at most waitMs milliseconds for the encoder to end; true once it has.
    bool WaitEnded(int waitMs);
    // Makes a Write in progress (and every later one) give up; any thread, returns at once.
    void Cancel() { stop_ = true; }
    // Stops the encoder (killed) and waits for it: its end is bounded, it does not depend on the
    // encoder reading. Call when no Write runs any more (after Cancel, once the writer left).
    void Abort();

private:
    bool OpenPipe();
    void ClosePipe();

    std::string pipePath_;
    int fd_ = -1;
    bool broken_ = false;
    std::thread runner_;
    std::atomic<bool> running_{false};
    std::mutex endMutex_;
    std::condition_variable ended_;
    std::atomic<bool> stop_{false};
    ProcessResult result_;
};
