// The playback worker: a thread that gives the dispatcher its next-frame command in a
// loop, unpaced, until it is told to stop, and its shared state with the dispatcher.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <wx/thread.h>

class CommandDispatcher;
class DisplayThread;

// What the worker and the GUI thread share. It outlives the thread object (which deletes itself).
struct PlaybackShared : std::enable_shared_from_this<PlaybackShared> {
    std::atomic<bool> stopRequested{false};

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

    // The joinable thread object; owned here and deleted by Join.
    DisplayThread* thread = nullptr;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int pending_ = 0;
    bool finished_ = false;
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
