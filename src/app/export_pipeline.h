// The frame pipeline of the video export. The GUI thread fetches the next frame while preparing
// threads detect the faces of the frames before it (several frames at once, each on a thread of
// its own), the prepared frames are settled in frame order (a frame whose detection failed takes
// the last good mask), worker threads render the settled frames and convert them for the encoder,
// and one writer thread takes the converted frames in frame order and hands them on (to the
// encoder's input).
//
// Ownership: each frame handed to Push is moved into the pipeline and freed once written; at most
// `capacity` frames are held at any time, so memory does not grow with the length of the clip.
// Errors: the first frame whose render or write fails stops the pipeline; later frames are
// dropped unwritten and Push returns false from then on. Failed() and FailedFrame() tell which.
// Threads: Push, TryPush, WaitWritten, Finish and the destructor on one thread (the export's); the
// prepare function runs on the preparing threads (several at once, each on its own frame, taken in
// frame order; each thread always with its own lane number); the settle function on a preparing
// thread with the pipeline's lock held, one frame at a time and always in frame order; the render
// function on the worker threads (several at once, each on its own frame, taken in frame order),
// the write function on the writer thread only, always in frame order. Finish joins every thread, so what the functions wrote is visible
// to the caller afterwards. TryPush and WaitWritten wait at most the time they are given, so the
// caller can keep its window alive while a stage is stuck.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

// One frame on its way: the source picture copied on the GUI thread, with the effect settings
// read there; its mask comes from the prepare function.
struct ExportFrame {
    // The padding of a mask that is an effect mask already (nothing to build from it).
    static constexpr int kEffectMask = -1;
    int number = 0;  // the file number, from 1
    int index = 0;   // the frame index in the video, from 0
    double time = 0.0, end = 0.0;  // when the frame is shown and until when, seconds from frame 0
    cv::Mat picture;  // packed RGB of the source frame
    cv::Mat mask;     // the face mask of the frame (the effect mask is made from it with `padding`)
    int effect = 0, strength = 0, feather = 0, padding = 0;
    int faces = 0;    // set by the prepare function
    bool detected = false;  // whether the prepare function found the faces (else `mask` is empty)
};

class ExportPipeline {
public:
    // Renders and encodes one frame into `bytes` (or, leaving `bytes` empty, into the frame's
    // picture); false for a failure. Runs on a worker thread.
    using RenderFunction = std::function<bool(ExportFrame& frame, std::vector<unsigned char>& bytes)>;
    // Writes one encoded frame; false for a failure. Runs on the writer thread, in frame order.
    using WriteFunction = std::function<bool(const ExportFrame& frame, const std::vector<unsigned char>& bytes)>;
    // Prepares one frame (its mask) before it is rendered; false for a failure. Runs on the
    // preparing thread `lane` (0 to the number of preparing threads - 1), beside the other lanes.
    using PrepareFunction = std::function<bool(ExportFrame& frame, int lane)>;
    // Finishes a prepared frame before it is rendered, in frame order; false for a failure. Runs
    // with the pipeline's lock held: it must be short and must not call the pipeline.
    using SettleFunction = std::function<bool(ExportFrame& frame)>;

    enum Failure { NONE = 0, RENDER_FAILED, WRITE_FAILED, PREPARE_FAILED };

    ExportPipeline(int workers, int capacity, RenderFunction render, WriteFunction write);
    // The same with a prepare stage of `preparers` threads and a settle step in front of the render
    // (no prepare stage when prepare is empty; no settle step when settle is empty).
    ExportPipeline(int workers, int capacity, int preparers, PrepareFunction prepare, SettleFunction settle,
                   RenderFunction render, WriteFunction write);
    ~ExportPipeline();  // stops as Abort does when Finish was not called
    ExportPipeline(const ExportPipeline&) = delete;
    ExportPipeline& operator=(const ExportPipeline&) = delete;

    // Hands a frame over; waits while `capacity` frames are held. False (the frame dropped) once
    // a failure happened or after Abort.
    bool Push(ExportFrame frame);
    enum PushResult { ACCEPTED, FULL, STOPPED };
    // Hands a frame over when there is room within `waitMs` milliseconds: ACCEPTED (the frame
    // moved in), FULL (the frame stays with the caller; try again) or STOPPED (a failure happened
    // or the pipeline was aborted; the frame stays with the caller).
    PushResult TryPush(ExportFrame& frame, int waitMs);
    // Waits at most waitMs milliseconds for every frame handed over to be written (or dropped);
    // true when none is left.
    bool WaitWritten(int waitMs);
    // Waits until every frame handed over is written (or dropped after a failure) and joins the
    // threads. True when every frame was written.
    bool Finish();
    // Drops the frames not yet written and joins the threads.
    void Abort();

    Failure Failed() const;
    int FailedIndex() const;  // the video frame index of the failed frame; -1 without a failure
    int Held() const;         // frames held now
    int MostHeld() const;     // the most frames held at one time
    int MostPreparing() const;  // the most frames prepared at one time

private:
    struct Slot {
        ExportFrame frame;
        std::vector<unsigned char> bytes;
        bool preparing = false, prepared = false, prepareOk = false, settled = false;
        bool taken = false, done = false, ok = false, prepareFailed = false;
    };
    // Waits for the oldest slot that `ready` takes; null once the frames are dropped, or when the
    // pipeline closes and no slot is `pending` (could still become ready). The lock is held.
    std::shared_ptr<Slot> NextSlot(std::unique_lock<std::mutex>& guard, bool (*ready)(const Slot&),
                                   bool (*pending)(const Slot&));
    void PrepareLoop(int lane);
    void SettleInOrder();  // the lock held
    void WorkerLoop();
    void WriterLoop();
    void Stop(bool drop);

    PrepareFunction prepare_;
    SettleFunction settle_;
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
    int preparing_ = 0, mostPreparing_ = 0;
    bool joined_ = false;
    std::vector<std::thread> workers_;
    std::vector<std::thread> preparers_;
    std::thread writer_;
};
