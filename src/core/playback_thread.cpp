#include "core/playback_thread.h"

#include "core/command_dispatcher.h"

void PlaybackShared::RequestStop() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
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

DisplayThread::DisplayThread(CommandDispatcher* owner_, std::shared_ptr<PlaybackShared> shared, int mode_)
    : wxThread(wxTHREAD_JOINABLE), mode(mode_), owner(owner_), shared_(std::move(shared)) {}

wxThread::ExitCode DisplayThread::Entry() {
    // The shared state is held by a local copy: the thread object may be gone by the time the
    // GUI thread looks at it.
    std::shared_ptr<PlaybackShared> shared = shared_;
    owner->RunWorker(shared, mode);
    shared->SignalFinished();
    return 0;
}
