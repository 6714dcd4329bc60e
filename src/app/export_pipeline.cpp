/*
 * Moves frames through prepare, settle, render and write by flags on shared slots kept in frame
 * order. One mutex guards the queue and the flags, and every change wakes all waiters on a single
 * condition variable, since producers, workers and the writer wait there for different things. The
 * prepare, render and write functions run unlocked on a slot its stage has claimed; settling runs
 * locked. A failed frame stays in the queue until the writer reaches it, and the writer alone
 * records failures.
 */
#include "app/export_pipeline.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <pthread.h>

ExportPipeline::ExportPipeline(int workers, int capacity, RenderFunction render, WriteFunction write)
    : ExportPipeline(workers, capacity, 0, PrepareFunction(), SettleFunction(), std::move(render), std::move(write)) {}

ExportPipeline::ExportPipeline(int workers, int capacity, int preparers, PrepareFunction prepare,
                               SettleFunction settle, RenderFunction render, WriteFunction write)
    : prepare_(std::move(prepare)), settle_(std::move(settle)), render_(std::move(render)), write_(std::move(write)),
      capacity_(std::max(1, capacity)) {
    // Threads start in the body, when every member they use is already initialised.
    if (prepare_)
        for (int lane = 0; lane < std::max(1, preparers); ++lane)
            preparers_.emplace_back([this, lane] { PrepareLoop(lane); });
    for (int i = 0; i < std::max(1, workers); ++i) workers_.emplace_back([this] { WorkerLoop(); });
    writer_ = std::thread([this] { WriterLoop(); });
}

ExportPipeline::~ExportPipeline() { Stop(true); }

bool ExportPipeline::Push(ExportFrame frame) {
    for (;;) {
        // TryPush moves the frame out only when it accepts it, so the same frame can be offered
        // again after FULL.
        const PushResult r = TryPush(frame, 1000);
        if (r != FULL) return r == ACCEPTED;
    }
}

ExportPipeline::PushResult ExportPipeline::TryPush(ExportFrame& frame, int waitMs) {
    std::unique_lock<std::mutex> guard(mutex_);
    const bool room = changed_.wait_for(guard, std::chrono::milliseconds(std::max(0, waitMs)), [&] {
        return dropping_ || closing_ || static_cast<int>(slots_.size()) < capacity_;
    });
    if (dropping_ || closing_) return STOPPED;
    if (!room) return FULL;
    auto slot = std::make_shared<Slot>();
    slot->frame = std::move(frame);
    // Without a prepare stage the frame counts as prepared at once, and SettleInOrder below
    // settles it on the calling thread.
    slot->prepared = slot->prepareOk = !prepare_;
    slots_.push_back(std::move(slot));
    SettleInOrder();
    mostHeld_ = std::max(mostHeld_, static_cast<int>(slots_.size()));
    changed_.notify_all();
    return ACCEPTED;
}

// A dropping pipeline ends the wait as well, even while slots are still held, so true does not by
// itself mean that the frames were written.
bool ExportPipeline::WaitWritten(int waitMs) {
    std::unique_lock<std::mutex> guard(mutex_);
    return changed_.wait_for(guard, std::chrono::milliseconds(std::max(0, waitMs)),
                             [&] { return dropping_ || slots_.empty(); });
}

bool ExportPipeline::Finish() {
    Stop(false);
    std::lock_guard<std::mutex> guard(mutex_);
    return failure_ == NONE && !dropping_;
}

void ExportPipeline::Abort() { Stop(true); }

// Closing alone lets the stages work off what is queued; dropping makes them leave after the call
// they are in. A second call returns early, which lets the destructor follow Finish or Abort.
void ExportPipeline::Stop(bool drop) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (joined_) return;
        closing_ = true;
        if (drop) dropping_ = true;
        changed_.notify_all();
    }
    // The lock is released before joining, because the threads need it to finish their last slot
    // and leave.
    for (std::thread& t : preparers_) t.join();
    for (std::thread& t : workers_) t.join();
    writer_.join();
    std::lock_guard<std::mutex> guard(mutex_);
    joined_ = true;
    slots_.clear();
}

// The predicates run with the lock held, and the caller must set its claiming flag before
// unlocking, or another thread would take the same slot. When closing, a slot that is merely
// pending keeps the caller waiting: a worker must not leave while the last frame is still being
// prepared.
std::shared_ptr<ExportPipeline::Slot> ExportPipeline::NextSlot(std::unique_lock<std::mutex>& guard,
                                                               bool (*ready)(const Slot&),
                                                               bool (*pending)(const Slot&)) {
    std::shared_ptr<Slot> slot;
    changed_.wait(guard, [&] {
        slot.reset();
        if (dropping_) return true;
        bool waiting = false;
        for (const auto& s : slots_) {  // the oldest first: frame order
            if (ready(*s)) {
                slot = s;
                return true;
            }
            waiting = waiting || (pending && pending(*s));
        }
        return closing_ && !waiting;
    });
    return slot;
}

namespace {
// The stages' threads carry their names (in a profile, a debugger and the system's lists).
void NameThisThread(const char* name) { pthread_setname_np(pthread_self(), name); }

// An exception leaving a thread's function would end the program, so here it becomes an ordinary
// failure of the frame.
template <class F>
bool Guarded(F&& f) {
    try {
        return f();
    } catch (...) {
        return false;
    }
}
}  // namespace

void ExportPipeline::PrepareLoop(int lane) {
    NameThisThread("export-detect");
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
        // No pending test is needed: a frame is claimable from the moment it is pushed, and none
        // are pushed after closing.
        const std::shared_ptr<Slot> slot = NextSlot(guard, [](const Slot& s) { return !s.preparing; }, nullptr);
        if (!slot) return;  // dropping, or closing with every frame taken for its preparation
        slot->preparing = true;
        mostPreparing_ = std::max(mostPreparing_, ++preparing_);
        guard.unlock();
        const bool ok = Guarded([&] { return prepare_(slot->frame, lane); });
        guard.lock();
        --preparing_;
        slot->prepared = true;
        slot->prepareOk = ok;
        SettleInOrder();
        changed_.notify_all();
    }
}

// Stops at the first unprepared slot, which keeps the order when lanes finish out of turn. If
// frame 1 is ready before frame 0, nothing happens; once frame 0 is ready, the same call settles 0
// and then 1, and halts at an unprepared 2.
void ExportPipeline::SettleInOrder() {
    for (const std::shared_ptr<Slot>& slot : slots_) {  // the oldest first: frame order
        if (slot->settled) continue;
        if (!slot->prepared) return;
        slot->settled = true;
        bool ok = slot->prepareOk;
        if (ok && settle_) ok = Guarded([&] { return settle_(slot->frame); });
        // Marking a failed slot both taken and done keeps the workers off it and lets the writer
        // reach it.
        if (!ok) {
            // Not rendered: the writer reports it in its turn.
            slot->taken = slot->done = true;
            slot->ok = false;
            slot->prepareFailed = true;
        }
    }
}

void ExportPipeline::WorkerLoop() {
    NameThisThread("export-render");
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
        const std::shared_ptr<Slot> slot = NextSlot(
            guard, [](const Slot& s) { return s.settled && !s.taken; }, [](const Slot& s) { return !s.settled; });
        if (!slot) return;  // dropping, or closing and nothing left to take
        slot->taken = true;
        guard.unlock();
        const bool ok = Guarded([&] { return render_(slot->frame, slot->bytes); });
        // The inputs are not needed any more: free them before the frame waits for its turn (a
        // render that gives no bytes left its result in the frame's picture).
        if (!slot->bytes.empty()) slot->frame.picture.release();
        guard.lock();
        // Under the lock: the mask may share its memory with a later frame's, whose settle (under
        // the lock too) may drop the last reference.
        slot->frame.mask.release();
        slot->ok = ok;
        slot->done = true;
        changed_.notify_all();
    }
}

void ExportPipeline::WriterLoop() {
    NameThisThread("export-write");
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
        // Only the front slot counts: frame 5 may be done, but it waits while frame 4 is still
        // rendering. Closing ends the loop only when the queue is empty.
        changed_.wait(guard, [&] { return dropping_ || (!slots_.empty() && slots_.front()->done) || (closing_ && slots_.empty()); });
        if (dropping_ || slots_.empty()) return;
        std::shared_ptr<Slot> slot = slots_.front();
        guard.unlock();
        // The slot can be read without the lock, as no other stage touches it once it is done.
        bool ok = slot->ok;
        Failure failure = ok ? NONE : slot->prepareFailed ? PREPARE_FAILED : RENDER_FAILED;
        if (ok) {
            ok = Guarded([&] { return write_(slot->frame, slot->bytes); });
            if (!ok) failure = WRITE_FAILED;
        }
        guard.lock();
        // The slot leaves the queue only after its write returns, so a frame being written still
        // counts towards the capacity, and WaitWritten cannot see an empty queue too early.
        slots_.pop_front();
        // Failures are met in frame order, not in the order they happened: if the render of frame
        // 7 fails first and the write of frame 5 fails later, frame 5 is reported. Dropping then
        // stops the other stages and refuses new frames.
        if (!ok && failure_ == NONE) {
            failure_ = failure;
            failedIndex_ = slot->frame.index;
            dropping_ = true;
        }
        changed_.notify_all();
    }
}

ExportPipeline::Failure ExportPipeline::Failed() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return failure_;
}

int ExportPipeline::FailedIndex() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return failedIndex_;
}

int ExportPipeline::Held() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return static_cast<int>(slots_.size());
}

int ExportPipeline::MostHeld() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return mostHeld_;
}

int ExportPipeline::MostPreparing() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return mostPreparing_;
}
