/*
 * Carries the handshake between the GUI thread and the playback worker. One mutex and one
 * condition variable guard the count of queued window updates and the finished flag, and a change
 * that can end a wait notifies after the lock is released. The worker runs the dispatcher's loop
 * in Entry and then signals its end, which lets Join go on to reap the thread. The pacer turns the
 * number of frames since the last start into an absolute due time and sleeps through the clock, so
 * a stop request cuts the sleep short.
 */
#include "core/playback_thread.h"

#include "core/command_dispatcher.h"

void PlaybackShared::RequestStop() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Set under the lock although it is atomic: a waiter that has just tested its condition
        // and is about to sleep would otherwise miss the notification.
        stopRequested = true;
    }
    changed_.notify_all();
}

void PlaybackShared::AddPending() {
    std::lock_guard<std::mutex> guard(mutex_);
    ++pending_;
}

void PlaybackShared::DonePending() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // The count stops at 0, since WaitForGui tests for exactly 0 and a negative count would
        // keep it waiting.
        if (pending_ > 0) --pending_;
    }
    changed_.notify_all();
}

void PlaybackShared::WaitForGui() {
    std::unique_lock<std::mutex> guard(mutex_);
    changed_.wait(guard, [this] { return pending_ == 0 || stopRequested; });
}

void PlaybackShared::SignalFinished() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

void PlaybackShared::WaitFinished() {
    std::unique_lock<std::mutex> guard(mutex_);
    changed_.wait(guard, [this] { return finished_; });
}

bool PlaybackShared::IsFinished() {
    std::lock_guard<std::mutex> guard(mutex_);
    return finished_;
}

void PlaybackShared::Join() {
    WaitFinished();
    // Joined, so that nothing of the thread runs on after the caller goes on (the program may
    // end, or the toolkit shut down, right after).
    if (thread) {
        thread->Wait();
        delete thread;
        thread = nullptr;
    }
}

void PlaybackShared::WaitUntil(std::chrono::steady_clock::time_point until) {
    std::unique_lock<std::mutex> guard(mutex_);
    changed_.wait_until(guard, until, [this] { return stopRequested.load(); });
}

namespace {

class SteadyClock : public PlaybackClock {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
    void WaitUntil(TimePoint until, PlaybackShared& shared) override { shared.WaitUntil(until); }
};

}  // namespace

PlaybackClock& SteadyPlaybackClock() {
    static SteadyClock clock;
    return clock;
}

PlaybackPacer::PlaybackPacer(PlaybackClock& clock, float fps, std::function<double(int)> frameTime)
    : clock_(clock), frameSeconds_(fps > 0.0f ? 1.0 / fps : 0.0), frameTime_(std::move(frameTime)), start_(clock.Now()) {}

void PlaybackPacer::Restart(int frame) {
    start_ = clock_.Now();
    startFrame_ = frame;
    shown_ = 0;
}

void PlaybackPacer::WaitForNextFrame(PlaybackShared& shared) {
    ++shown_;
    if (frameSeconds_ <= 0.0) return;
    // Offsets are measured from the start, not from the previous frame, so delays do not add up:
    // at 25 fps the tenth frame is due 0.4 s after start_, however late the ninth was.
    const double offset = frameTime_ ? frameTime_(startFrame_ + static_cast<int>(shown_)) - frameTime_(startFrame_)
                                     : frameSeconds_ * static_cast<double>(shown_);
    const auto due = start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(offset));
    if (clock_.Now() < due) clock_.WaitUntil(due, shared);
}

DisplayThread::DisplayThread(CommandDispatcher* owner_, std::shared_ptr<PlaybackShared> shared, int mode_)
    : wxThread(wxTHREAD_JOINABLE), mode(mode_), owner(owner_), shared_(std::move(shared)) {}

wxThread::ExitCode DisplayThread::Entry() {
    // The shared state is held by a local copy: the thread object may be gone by the time the
    // GUI thread looks at it.
    std::shared_ptr<PlaybackShared> shared = shared_;
    SetNameForCurrent("playback");  // in a profile, a debugger and the system's lists
    owner->RunWorker(shared, mode);
    shared->SignalFinished();
    return 0;
}
