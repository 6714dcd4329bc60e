#include "core/command_dispatcher.h"

#include <chrono>
#include <utility>

#include <pthread.h>

#include "core/playback_thread.h"

namespace {
// The shared state of the worker whose thread is running this code; null on other threads.
thread_local PlaybackShared* tlsWorker = nullptr;
}  // namespace

int TrackingModeForCommand(int id) {
    switch (id) {
    case 14: return 3;
    case 15: return 0;
    case 16: return 1;
    case 17: return 2;
    case 18: return 4;
    default: return -1;
    }
}

CommandDispatcher::CommandDispatcher(DispatchDecoder* decoder, DispatchPlayer* player, DispatchView* view)
    : decoder_(decoder), player_(player), view_(view), clock_(&SteadyPlaybackClock()) {}

CommandDispatcher::~CommandDispatcher() { AbandonWorker(); }

void CommandDispatcher::AbandonWorker() {
    // The windows may be gone by now: stop the worker without touching them.
    if (worker_) {
        worker_->RequestStop();
        stopped_.push_back(std::move(worker_));
        hasWorker_ = false;
    }
    for (auto& shared : stopped_) shared->Join();
    stopped_.clear();
}

void CommandDispatcher::SetMedia(bool imageLoaded, bool videoLoaded, int frameCount, float fps, int mediaKind) {
    ++generation_;
    frameCount_ = frameCount;
    fps_ = fps;
    frameTime_ = nullptr;
    mediaKind_ = mediaKind;
    currentFrame_ = 0;
    fetchFailureReported_ = false;
    imageLoaded_ = imageLoaded;
    videoLoaded_ = videoLoaded;
}

void CommandDispatcher::ClearMedia() {
    ++generation_;
    imageLoaded_ = false;
    videoLoaded_ = false;
    frameCount_ = 0;
    currentFrame_ = 0;
    frameTime_ = nullptr;
}

void CommandDispatcher::Post(std::function<void()> update, std::function<void()> after) {
    if (view_->IsGuiThread()) {
        update();
        if (after) after();
        return;
    }
    std::shared_ptr<PlaybackShared> worker = tlsWorker ? tlsWorker->shared_from_this() : nullptr;
    if (worker) worker->AddPending();
    const unsigned generation = generation_;
    // The worker cannot end while its GUI updates are counted as pending unless a stop was asked
    // for; the stop path waits for it, so `this` outlives the call.
    view_->PostToGui([this, worker, generation, update = std::move(update), after = std::move(after)] {
        const bool current = generation == generation_;
        if (current) update();
        if (worker) worker->DonePending();
        if (current && after) after();
    });
}

void CommandDispatcher::GoToFrame(int n) {
    std::lock_guard<std::mutex> frameGuard(frameLock_);
    GoToFrameLocked(n);
}

bool CommandDispatcher::GoToNextFrame() {
    // The next frame is read with the frame lock held: a frame change of the GUI thread (a seek)
    // between the reading and the lock would otherwise be undone by the frame after the old one.
    std::lock_guard<std::mutex> frameGuard(frameLock_);
    if (currentFrame_ >= frameCount_ - 1) return false;
    GoToFrameLocked(currentFrame_ + 1);
    return true;
}

void CommandDispatcher::GoToFrameLocked(int n) {
    const int count = frameCount_;
    if (count == 1) {
        // A still image: only the counters change; nothing is fetched.
        currentFrame_ = n;
        Post([this, n] { view_->ShowFrameCounters(n, 1); });
        return;
    }
    if (count <= 0) return;
    if (n < 0) n = 0;
    if (n > count - 1) n = count - 1;
    const bool worker = !view_->IsGuiThread();
    if (!worker) ++guiFrameChanges_;
    // On the GUI thread a fetch ahead the worker started may still be waiting for the decoder: it
    // ends first, so that it cannot change the picture between this fetch and the copy (no other
    // starts while the frame lock is held here).
    if (!worker) WaitForAheadFetches();
    // A playing worker takes frame n from the frames detected ahead (started now when it is not one
    // of them: the first frame, a frame after a seek).
    if (worker && playMode_ == kPlaybackMode && aheadLanes_ > 1) GrowAheadLanes();
    const bool ahead = worker && playMode_ == kPlaybackMode && aheadLanes_ > 1;
    AheadFrame taken;
    bool fetched = false;
    if (ahead) {
        if (!ahead_.empty() && ahead_.front().frame != n) DropAhead();
        FillAhead(n, count, -1);
        taken = std::move(ahead_.front());
        ahead_.pop_front();
        fetched = taken.fetched.get();
        if (!fetched) taken.done.wait();
    } else {
        std::lock_guard<std::mutex> decoderGuard(decoderLock_);
        fetched = decoder_->FetchFrame(n);
    }
    if (!fetched) {
        // The picture the decoder holds is not frame n: keep showing the previous index.
        const int previous = currentFrame_;
        if (!fetchFailureReported_.exchange(true)) Post([this, n] { view_->ReportFetchFailure(n); });
        Post([this, previous, count] { view_->ShowFrameCounters(previous, count); });
        if (!view_->IsGuiThread()) RequestStopFromWorker();
        return;
    }
    currentFrame_ = n;
    if (view_->IsGuiThread()) {
        view_->ShowFrameCounters(n, count);
        player_->SetCurrentFrame(n);
        return;
    }
    // The worker: the frame is prepared here, beside the one the GUI thread paints meanwhile, and
    // shown by the GUI thread with its counters in one call. The worker goes on with the next
    // frame as soon as it is swapped in, while the GUI thread paints it. A frame taken from the
    // frames ahead hands its slot on at once to the next frame ahead, while its own detection may
    // still run on its lane.
    bool prepared;
    if (ahead) {
        prepared = player_->TakeAhead(taken.slot, n);
        if (!prepared) taken.done.wait();  // the slot keeps the picture until its detection ended
        FillAhead(n + 1, count, prepared ? taken.lane : -1);
        if (taken.done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) detectionWaited_ = true;
        taken.done.get();
        if (prepared) player_->PrepareAhead(taken.lane, n);
    } else {
        prepared = player_->PrepareFrame(n);
    }
    if (!prepared) return;
    auto shown = std::make_shared<int>(-1);
    // The swap is all the worker waits for; the counters and the repaint follow at once on the GUI
    // thread, with no event handled between, while the worker goes on with the next frame.
    Post([this, shown] { *shown = player_->PresentPreparedFrame(); },
         [this, shown, count] {
             if (*shown < 0) return;
             view_->ShowFrameCounters(*shown, count);
             view_->RepaintPlayer();
         });
}

void CommandDispatcher::FillAhead(int from, int count, int busyLane) {
    while (static_cast<int>(ahead_.size()) < aheadLanes_ - 1) {
        const int frame = ahead_.empty() ? from : ahead_.back().frame + 1;
        if (frame < 0 || frame >= count) return;
        // The slot no frame ahead holds, and a lane none detects on.
        auto taken = [this](int AheadFrame::*member, int value) {
            for (const AheadFrame& a : ahead_)
                if (a.*member == value) return true;
            return false;
        };
        int slot = 0, lane = 0;
        while (taken(&AheadFrame::slot, slot)) ++slot;
        while (lane == busyLane || taken(&AheadFrame::lane, lane)) ++lane;
        std::shared_future<bool> before = ahead_.empty() ? std::shared_future<bool>() : ahead_.back().fetched;
        auto fetchedPromise = std::make_shared<std::promise<bool>>();
        AheadFrame next;
        next.frame = frame;
        next.slot = slot;
        next.lane = lane;
        next.fetched = fetchedPromise->get_future().share();
        next.done = std::async(std::launch::async, [this, frame, slot, lane, before, fetchedPromise] {
            pthread_setname_np(pthread_self(), "playback-detect");  // in a profile and a debugger
            bool ok = false;
            try {
                if (before.valid()) before.wait();  // the frames are fetched in frame order
                std::lock_guard<std::mutex> decoderGuard(decoderLock_);
                ok = decoder_->FetchFrame(frame);
                if (ok) player_->CopyAhead(slot, lane, frame);
            } catch (...) {
                ok = false;
            }
            fetchedPromise->set_value(ok);
            if (!ok) return;
            try {
                player_->DetectAhead(lane);
            } catch (...) {
                // The player keeps its own failures; the frame was fetched.
            }
        });
        ahead_.push_back(std::move(next));
    }
}

void CommandDispatcher::GrowAheadLanes() {
    // Looked at once a second of the clip (the detections slow down when the machine gets busier),
    // and as soon as a frame had to wait for its detection: the sessions asked for are taken as
    // soon as they are made (a look that finds none new costs nothing).
    if (++framesSinceLanesLooked_ < std::max(1, static_cast<int>(fps_)) && !detectionWaited_) return;
    framesSinceLanesLooked_ = 0;
    detectionWaited_ = false;
    if (player_->WantedAheadLanes() <= aheadLanes_) return;
    // The frames under way end first; the frame wanted now is fetched again on the new lanes (a
    // player that cannot make them prepares each frame in its turn from here on).
    DropAhead();
    aheadLanes_ = player_->AheadLanes();
}

void CommandDispatcher::DropAhead() {
    for (AheadFrame& a : ahead_) a.done.wait();
    ahead_.clear();
}

void CommandDispatcher::WaitForAheadFetches() {
    if (!ahead_.empty()) ahead_.back().fetched.wait();
}

void CommandDispatcher::RequestStopFromWorker() {
    if (!tlsWorker) return;
    std::shared_ptr<PlaybackShared> worker = tlsWorker->shared_from_this();
    Post([this, worker] {
        // A stop request whose worker is no longer the running one is dropped.
        if (worker_ != worker) return;
        KillPlayThread();
        WaitForPlayThread();
    });
}

void CommandDispatcher::StopAtLastFrame() {
    if (view_->IsGuiThread()) {
        KillPlayThread();
        WaitForPlayThread();
    } else {
        RequestStopFromWorker();
    }
}

void CommandDispatcher::Dispatch(int id, const CommandData* data) {
    if (observer_) observer_(id);
    if (!imageLoaded_ && !videoLoaded_) return;
    switch (id) {
    case EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE:
        if (!data) return;
        GoToFrame(data->frame);
        player_->UpdateMasks();
        break;
    case EVT_GET_RANDOM_FRAME:
        if (!data) return;
        GoToFrame(data->frame);
        break;
    case EVT_GET_NEXT_FRAME:
        if (!GoToNextFrame()) StopAtLastFrame();
        break;
    case EVT_PLAY_PAUSE:
        if (!view_->IsGuiThread()) return;
        if (!worker_) {
            CreatePlayThread(kPlaybackMode, fps_);
            view_->SetMessage(wxEmptyString);
        } else {
            KillPlayThread();
            WaitForPlayThread();
            view_->SetMessage(wxEmptyString);
            view_->RepaintPlayer();
        }
        break;
    case 14: case 15: case 16: case 17: case 18:
        if (!view_->IsGuiThread()) return;
        if (!worker_) {
            const int mode = TrackingModeForCommand(id);
            player_->SetTrackingMode(mode);
            CreatePlayThread(mode, 0.0f);
            view_->SetMessage(wxEmptyString);
        } else {
            KillPlayThread();
            WaitForPlayThread();
            GoToFrame(currentFrame_);
            view_->RepaintPlayer();
        }
        break;
    case EVT_SCREEN_MODE:
        if (!data || !view_->IsGuiThread()) return;
        view_->ApplyScreenMode(data->subCode);
        view_->RepaintPlayer();
        break;
    case EVT_TRACK_END:
        GoToFrame(storedFrame_);
        Post([this] { view_->RepaintPlayer(); });
        break;
    case EVT_PERFORM_AI_UPDATE:
        player_->UpdateMasks();
        break;
    case EVT_RESET_MASKS:
        player_->ResetMasks();
        break;
    default:
        break;
    }
}

void CommandDispatcher::CreatePlayThread(int mode, float fps) {
    WaitForPlayThread();  // a worker stopped before has ended (the slots ahead become the new one's)
    view_->SetCloseButtonEnabled(false);
    auto shared = std::make_shared<PlaybackShared>();
    shared->fps = fps;
    if (mode == kPlaybackMode) shared->frameTime = frameTime_;
    // No worker runs now: the lanes and slots are the new worker's.
    aheadLanes_ = mode == kPlaybackMode ? player_->AheadLanes() : 0;
    framesSinceLanesLooked_ = 0;
    detectionWaited_ = false;
    worker_ = shared;
    playMode_ = mode;
    hasWorker_ = true;
    auto* thread = new DisplayThread(this, shared, mode);
    if (thread->Create() != wxTHREAD_NO_ERROR) {
        delete thread;
    } else {
        thread->SetPriority(kPlaybackPriority);
        if (thread->Run() == wxTHREAD_NO_ERROR) {
            shared->thread = thread;
            return;
        }
        delete thread;
    }
    // No thread: back to the stopped state.
    worker_.reset();
    hasWorker_ = false;
    view_->ReleasePlayToggle();
    view_->SetCloseButtonEnabled(true);
}

void CommandDispatcher::KillPlayThread() {
    if (!worker_) return;
    worker_->RequestStop();
    stopped_.push_back(std::move(worker_));
    worker_.reset();
    hasWorker_ = false;
    view_->ReleasePlayToggle();
    view_->SetMessage(wxEmptyString);
    Dispatch(EVT_PLAY_STOPPED, nullptr);
    view_->SetCloseButtonEnabled(true);
    player_->UpdateMasks();
}

void CommandDispatcher::WaitForPlayThread() {
    if (!view_->IsGuiThread()) return;  // the worker never waits for itself
    for (auto& shared : stopped_) shared->Join();
    stopped_.clear();
}

void CommandDispatcher::StopPlayback() {
    KillPlayThread();
    WaitForPlayThread();
}

void CommandDispatcher::RunWorker(const std::shared_ptr<PlaybackShared>& shared, int mode) {
    tlsWorker = shared.get();
    // One payload for every command of the run.
    const CommandData data;
    const int step = mode == kPlaybackMode ? EVT_GET_NEXT_FRAME : EVT_TRACK_STEP;
    // Playback is paced from here: each frame waits for its time in the clip before it is taken.
    PlaybackPacer pacer(*clock_, mode == kPlaybackMode ? shared->fps : 0.0f, shared->frameTime);
    pacer.Restart(currentFrame_);
    unsigned seeks = guiFrameChanges_;
    while (!shared->stopRequested) {
        if (mode == kPlaybackMode) {
            // A frame change of the GUI thread (a seek) starts the pace again from its frame.
            const unsigned now = guiFrameChanges_;
            if (now != seeks) {
                seeks = now;
                pacer.Restart(currentFrame_);
            }
            pacer.WaitForNextFrame(*shared);
            if (shared->stopRequested) break;
        }
        Dispatch(step, &data);
        shared->WaitForGui();
    }
    // The frames ahead that will not be shown end before the worker does (the decoder may be
    // closed, and the player's slots freed, once the worker is joined).
    {
        std::lock_guard<std::mutex> frameGuard(frameLock_);
        DropAhead();
    }
    if (mode == kPlaybackMode) player_->ReleaseAheadSlots();
    if (mode != kPlaybackMode) Dispatch(EVT_TRACK_END, &data);
    tlsWorker = nullptr;
}
