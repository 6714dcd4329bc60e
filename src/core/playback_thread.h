// The playback worker: a thread that gives the dispatcher its next-frame command in a loop until
// it is told to stop, its shared state with the dispatcher, and the pace of playback: a playing
// worker shows each frame no earlier than its time in the clip (the frame's own time, so each frame
// of a variable-rate video stays on the screen for its own length; at the clip's frame rate where
// the frames' times are not given), counted from the start of play (or from the last seek), and as
// fast as it can when it falls behind. A tracking run is not paced, nor is anything outside the
// worker (stepping, seeking, export).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <wx/thread.h>

class CommandDispatcher;
class DisplayThread;

// What the worker and the GUI thread share. It outlives the thread object (which deletes itself).
struct PlaybackShared : std::enable_shared_from_this<PlaybackShared> {
    std::atomic<bool> stopRequested{false};
    // The frame rate a playing worker keeps (set before the thread starts); 0 does not pace.
    float fps = 0.0f;
    // The time of frame n in seconds from frame 0 (set before the thread starts); null: n / fps.
    // Called on the worker thread.
    std::function<double(int)> frameTime;

    // Asks the worker to leave its loop and wakes it from its wait.
    void RequestStop();
    // One more window update queued to the GUI thread for the current frame.
    void AddPending();
    // The GUI thread has carried out one queued update.
    void DonePending();
    // Worker: waits until every queued update was carried out or a stop was asked for.
    void WaitForGui();
    // Worker: its last act.
    void SignalFinished();
    // GUI thread: returns when the worker has signalled its end.
    void WaitFinished();
    bool IsFinished();
    // GUI thread: waits for the end, then joins and deletes the thread object.
    void Join();
    // Worker: waits until `until` on the steady clock, or less when a stop is asked for.
    void WaitUntil(std::chrono::steady_clock::time_point until);

    // The joinable thread object; owned here and deleted by Join.
    DisplayThread* thread = nullptr;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int pending_ = 0;
    bool finished_ = false;
};

// The clock playback is paced by; tests give a fake one.
class PlaybackClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~PlaybackClock() = default;
    virtual TimePoint Now() = 0;
    // Waits until `until`, or less when `shared` is asked to stop (worker thread).
    virtual void WaitUntil(TimePoint until, PlaybackShared& shared) = 0;
};

// The steady clock, waiting on the worker's shared state (so a stop wakes it at once).
PlaybackClock& SteadyPlaybackClock();

// The pace of one playing worker: frame s + k, k frames after the start frame s, is due at
// start + frameTime(s + k) - frameTime(s) (k / fps without frameTime). The start is the moment of
// Restart; a frame that is late is shown at once, and the frames after it keep their own times
// (they are never due earlier than their time in the clip).
class PlaybackPacer {
public:
    // A rate that is not positive does not pace.
    PlaybackPacer(PlaybackClock& clock, float fps, std::function<double(int)> frameTime = nullptr);
    // Frame `frame`, shown now, is the start (at play and after a seek).
    void Restart(int frame = 0);
    // Waits until the next frame is due (or a stop is asked for).
    void WaitForNextFrame(PlaybackShared& shared);

private:
    PlaybackClock& clock_;
    double frameSeconds_;
    std::function<double(int)> frameTime_;
    PlaybackClock::TimePoint start_;
    int startFrame_ = 0;
    long long shown_ = 0;  // frames since the start
};

class DisplayThread : public wxThread {
public:
    DisplayThread(CommandDispatcher* owner, std::shared_ptr<PlaybackShared> shared, int mode);

    int mode;
    CommandDispatcher* owner;

protected:
    ExitCode Entry() override;

private:
    std::shared_ptr<PlaybackShared> shared_;
};
