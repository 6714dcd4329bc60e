// The frame pipeline of the video export. The GUI thread detects the faces of frame n + 1 while
// worker threads render frame n (or earlier ones) and encode it as JPEG; one writer thread takes
// the encoded frames in frame order and hands them on (to their files and the encoder's input).
//
// Ownership: each frame handed to Push is moved into the pipeline and freed once written; at most
// `capacity` frames are held at any time, so memory does not grow with the length of the clip.
// Errors: the first frame whose render or write fails stops the pipeline; later frames are
// dropped unwritten and Push returns false from then on. Failed() and FailedFrame() tell which.
// Threads: Push, Finish and the destructor on one thread (the export's); the render function runs
// on the worker threads (several at once, each on its own frame), the write function on the
// writer thread only, always in frame order. Finish joins every thread, so what the two functions
// wrote is visible to the caller afterwards.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

// One frame on its way: the source picture and effect mask copied on the GUI thread, with the
// effect settings read there.
struct ExportFrame {
    int number = 0;  // the file number, from 1
    int index = 0;   // the frame index in the video, from 0
    cv::Mat picture;  // packed RGB of the source frame
    cv::Mat mask;     // the effect mask shown with it
    int effect = 0, strength = 0, feather = 0;
};

class ExportPipeline {
public:
    // Renders and encodes one frame into `bytes`; false for a failure. Runs on a worker thread.
    using RenderFunction = std::function<bool(ExportFrame& frame, std::vector<unsigned char>& bytes)>;
    // Writes one encoded frame; false for a failure. Runs on the writer thread, in frame order.
    using WriteFunction = std::function<bool(const ExportFrame& frame, const std::vector<unsigned char>& bytes)>;

    enum Failure { NONE = 0, RENDER_FAILED, WRITE_FAILED };

    ExportPipeline(int workers, int capacity, RenderFunction render, WriteFunction write);
    ~ExportPipeline();  // stops as Abort does when Finish was not called
    ExportPipeline(const ExportPipeline&) = delete;
    ExportPipeline& operator=(const ExportPipeline&) = delete;

    // Hands a frame over; waits while `capacity` frames are held. False (the frame dropped) once
    // a failure happened or after Abort.
    bool Push(ExportFrame frame);
    // Waits until every frame handed over is written (or dropped after a failure) and joins the
    // threads. True when every frame was written.
    bool Finish();
    // Drops the frames not yet written and joins the threads.
    void Abort();

    Failure Failed() const;
    int FailedIndex() const;  // the video frame index of the failed frame; -1 without a failure
    int Held() const;         // frames held now
    int MostHeld() const;     // the most frames held at one time

private:
    struct Slot {
        ExportFrame frame;
        std::vector<unsigned char> bytes;
        bool taken = false, done = false, ok = false;
    };
    void WorkerLoop();
    void WriterLoop();
    void Stop(bool drop);

    RenderFunction render_;
    WriteFunction write_;
    const int capacity_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Slot>> slots_;
    bool closing_ = false;  // no more frames come
    bool dropping_ = false;  // a failure or an abort: frames are dropped
    Failure failure_ = NONE;
    int failedIndex_ = -1;
    int mostHeld_ = 0;
    bool joined_ = false;
    std::vector<std::thread> workers_;
    std::thread writer_;
};
