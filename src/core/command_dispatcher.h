// The main window's command dispatcher: navigation, playback, screen modes and mask refreshes are
// asked for through one operation, called directly by the editor panel, the video toolbar, the
// player, the layer panels and the playback worker. The dispatcher reaches the decoder, the player
// and the windows through three small interfaces, so that it can run against fakes.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/string.h>

#include "core/command_ids.h"
#include "core/playback_thread.h"

class VertexList;

// The payload of a command; it lives on the sender's stack for the duration of the call.
struct CommandData {
    int kind = 0;                    // a layer id or another index chosen by the sender
    int frame = 0;                   // frame index (commands 0 and 1)
    VertexList* vertices = nullptr;  // not owned
    wxString texts[4];
    int otherLayerId = 0;            // command 11: the neighbouring layer's id, -1 when none
    int subCode = 0;                 // command 34: 249, 250 or 251
};

// Worker mode of playback; 0 to 4 are tracking runs.
constexpr int kPlaybackMode = 5;
// The worker's priority (the toolkit's default).
constexpr int kPlaybackPriority = 50;

// The tracking mode of commands 14 to 18 (3, 0, 1, 2, 4); -1 for any other id.
int TrackingModeForCommand(int id);

// Fetching frames from the open video. Called with the decoder lock held, on either thread.
class DispatchDecoder {
public:
    virtual ~DispatchDecoder() = default;
    // Decodes frame `index` into the picture the player copies; false when no decoder is open or
    // the frame could not be decoded.
    virtual bool FetchFrame(int index) = 0;
};

// The player as the dispatcher drives it. On the GUI thread a frame change is SetCurrentFrame. The
// playback worker overlaps with the GUI thread instead: it prepares the next frame (picture and
// face masks, beside the shown one) with PrepareFrame, or with PrepareAhead from a frame detected
// ahead, while the GUI thread paints the shown one, and the GUI thread brings it in with
// PresentPreparedFrame, shows its counters and repaints in the same call, so the counters and the
// picture always show the same frame. PrepareFrame and PrepareAhead run with the dispatcher's frame
// lock held; a prepared frame is not prepared over until presented, except by the GUI thread's own
// frame change (which presents at once).
//
// Frames detected ahead: a playing worker keeps as many frames' detections going at once as the
// player has lanes for: the frame it prepares and the frames after it, each of these in a slot of
// its own (a picture beside the prepared one; one slot fewer than lanes). For each frame, on a
// thread of the dispatcher's: the frames are fetched one after another in frame order,
// CopyAhead(slot, lane, index) takes the picture of frame `index` into the slot right after its
// fetch (the decoder lock held) and gives it to the lane, then DetectAhead(lane) detects its faces
// (no lock of the dispatcher held, beside the other lanes' detections). In frame order the worker takes each frame
// with TakeAhead(slot, index) as soon as it is fetched: its picture becomes the prepared frame's
// (the prepared slot's memory going to the slot, which then takes the next frame) while its lane
// may still detect on it; once that detection ended, PrepareAhead(lane, index) gives the prepared
// frame its masks as PrepareFrame would have (built with the settings of that moment, a failed
// detection taking the shown frame's masks), after which the lane is free again.
class DispatchPlayer {
public:
    virtual ~DispatchPlayer() = default;
    virtual void SetCurrentFrame(int index) = 0;
    // False when there is nothing to present (the frame is the one shown).
    virtual bool PrepareFrame(int index) = 0;
    // The index of the frame brought in, or -1 when none waited.
    virtual int PresentPreparedFrame() = 0;
    virtual void UpdateMasks() = 0;
    virtual void ResetMasks() = 0;
    virtual void SetTrackingMode(int mode) = 0;
    // The lanes (and the slots, one fewer) for frames detected ahead, made ready for the media now
    // open (GUI thread, before a playing worker starts, or the playing worker with no frame ahead
    // under way: see WantedAheadLanes); below 2: the worker prepares each frame in its turn.
    virtual int AheadLanes() { return 0; }
    virtual void CopyAhead(int /*slot*/, int /*lane*/, int /*index*/) {}
    virtual void DetectAhead(int /*lane*/) {}
    // False when there is nothing to present (the frame is the one shown): the slot keeps its
    // picture.
    virtual bool TakeAhead(int /*slot*/, int /*index*/) { return false; }
    // After a TakeAhead that was true, once the lane's detection ended.
    virtual void PrepareAhead(int /*lane*/, int /*index*/) {}
    // The playing worker ends (on its thread, every frame ahead ended): the slots' memory may go.
    virtual void ReleaseAheadSlots() {}
    // The lanes the player would make now (the machine's load changes the detection time): when
    // more than the worker has, the worker lets every frame ahead end and calls AheadLanes again on
    // its own thread (then no frame ahead runs and the GUI thread does not touch the slots).
    virtual int WantedAheadLanes() { return 0; }
};

// Window updates; every call except IsGuiThread and PostToGui runs on the GUI thread.
class DispatchView {
public:
    virtual ~DispatchView() = default;
    // The editor panel's frame count, the video toolbar's counters and the face count for `frame`,
    // without a paint of their own: the repaint of the player that follows draws them in the
    // same paint as the frame's picture.
    virtual void ShowFrameCounters(int frame, int frameCount) = 0;
    virtual void ReleasePlayToggle() = 0;
    virtual void SetMessage(const wxString& text) = 0;
    virtual void SetCloseButtonEnabled(bool enable) = 0;
    virtual void ApplyScreenMode(int subCode) = 0;
    virtual void RepaintPlayer() = 0;
    // Told once per media that a frame could not be decoded.
    virtual void ReportFetchFailure(int frame) = 0;
    virtual bool IsGuiThread() = 0;
    // Queues a call to the GUI thread (any thread may call this).
    virtual void PostToGui(std::function<void()> call) = 0;
};

class CommandDispatcher {
public:
    CommandDispatcher(DispatchDecoder* decoder, DispatchPlayer* player, DispatchView* view);
    // Stops a worker still running and waits for it.
    ~CommandDispatcher();
    CommandDispatcher(const CommandDispatcher&) = delete;
    CommandDispatcher& operator=(const CommandDispatcher&) = delete;

    // Runs one command (GUI thread or worker). Nothing happens while no media is loaded.
    void Dispatch(int id, const CommandData* data);
    // Shows frame n, clamped to the frame count. A frame that cannot be decoded is not shown: the
    // previous index stays and the failure is reported once per media.
    void GoToFrame(int n);

    // Creates and starts the worker (GUI thread). A playing worker (kPlaybackMode) keeps the
    // frame rate `fps` and the player's slots of frames detected ahead; a tracking run is not
    // paced and prepares each frame in its turn.
    void CreatePlayThread(int mode, float fps);
    // The clock playback is paced by (the steady clock unless a test or benchmark gives another);
    // set while no worker runs. Not owned.
    void SetPlaybackClock(PlaybackClock* clock) { clock_ = clock ? clock : &SteadyPlaybackClock(); }
    // Asks the worker to stop, forgets it and brings the windows back to the stopped state (GUI
    // thread; does not wait).
    void KillPlayThread();
    // Returns when every worker stopped by KillPlayThread has left its loop (GUI thread, holding
    // neither the player lock nor the decoder lock).
    void WaitForPlayThread();
    // Stops any worker and waits for it.
    void StopPlayback();
    // Stops any worker and waits for it without touching a window (the frame's destruction).
    void AbandonWorker();

    // The media state the dispatcher works on (written on the GUI thread while no worker runs).
    void SetMedia(bool imageLoaded, bool videoLoaded, int frameCount, float fps, int mediaKind);
    // The time of frame n in seconds from frame 0, by which playback shows each frame for its own
    // length (variable-rate videos); null, the default of every media: n / fps. Called on the
    // worker thread. Set after SetMedia (which forgets it, as ClearMedia does), while no worker runs.
    void SetFrameTimes(std::function<double(int)> frameTime) { frameTime_ = std::move(frameTime); }
    // Forgets the media: later window updates of the old media are dropped. Stop playback first.
    void ClearMedia();
    bool IsMediaLoaded() const { return imageLoaded_ || videoLoaded_; }
    bool IsImageLoaded() const { return imageLoaded_; }
    bool IsVideoLoaded() const { return videoLoaded_; }
    int GetFrameCount() const { return frameCount_; }
    // A count the decoder corrected (GUI thread, no worker running). Its frames are those of a
    // new table: a fetch that fails after it is reported again (a failure met while the table was
    // being made again is not one the user was told of).
    void SetFrameCount(int count) {
        frameCount_ = count;
        fetchFailureReported_ = false;
    }
    float GetFps() const { return fps_; }
    int GetMediaKind() const { return mediaKind_; }
    int GetCurrentFrame() const { return currentFrame_; }
    void SetCurrentFrameIndex(int n) { currentFrame_ = n; }
    int GetStoredFrame() const { return storedFrame_; }
    void SetStoredFrame(int n) { storedFrame_ = n; }
    // The frame a tracking run counts its steps from (nothing sets it in this program: 0).
    int GetTrackingBaseFrame() const { return trackingBaseFrame_; }
    void SetTrackingBaseFrame(int n) { trackingBaseFrame_ = n; }
    bool HasWorker() const { return hasWorker_; }
    int GetPlayMode() const { return playMode_; }

    // The decoder lock, held around every fetch (and by the player's resize handling).
    void LockDecoder() { decoderLock_.lock(); }
    void UnlockDecoder() { decoderLock_.unlock(); }
    std::mutex& DecoderLock() { return decoderLock_; }

    // Called on entry of every Dispatch, before the media check (tests count commands with it).
    void SetCommandObserver(std::function<void(int id)> observer) { observer_ = std::move(observer); }

    // The worker's loop (DisplayThread::Entry).
    void RunWorker(const std::shared_ptr<PlaybackShared>& shared, int mode);

private:
    // Runs `update` on the GUI thread (at once when called there). A worker's update counts as
    // pending until it ran; `after` runs next on the GUI thread, once the worker may go on.
    void Post(std::function<void()> update, std::function<void()> after = nullptr);
    // The frame after the current one, or false at the last frame (nothing changes then).
    bool GoToNextFrame();
    void GoToFrameLocked(int n);  // frameLock_ held
    void StopAtLastFrame();
    void RequestStopFromWorker();

    DispatchDecoder* decoder_;
    DispatchPlayer* player_;
    DispatchView* view_;
    std::function<void(int)> observer_;
    std::function<double(int)> frameTime_;  // GUI thread; copied into each playing worker

    // The frames a playing worker has detected ahead, in frame order, each on a thread of its own:
    // fetched one after another (each waits for the fetch of the one before), copied into its slot
    // under decoderLock_, then detected on its lane. Only the worker starts, takes and drops them,
    // and only while it holds frameLock_; the GUI thread waits for their fetches (holding
    // frameLock_) before its own, so a fetch ahead never changes the picture between a fetch and
    // its copy. The worker drops them when its next frame is another (after a seek) and before it
    // ends.
    struct AheadFrame {
        int frame = -1;
        int slot = -1;
        int lane = -1;
        std::shared_future<bool> fetched;  // its fetch (and copy) ended; false: no picture
        std::future<void> done;            // its detection too
    };
    // Starts frames ahead from `from` on until every slot has one (none past the last frame), each
    // on a lane no other frame ahead and not `busyLane` (the taken frame's) detects on.
    void FillAhead(int from, int count, int busyLane);
    // Waits for every frame ahead to end and forgets them (frameLock_ held).
    void DropAhead();
    // Once a second of the clip, and at the next frame after the worker waited for a frame's
    // detection (the detections fall behind: as at a play's start, before the sessions asked for
    // are made), makes the player's lanes again when it wants more (the worker, frameLock_ held).
    void GrowAheadLanes();
    int framesSinceLanesLooked_ = 0;  // the running worker's
    bool detectionWaited_ = false;    // likewise
    // Waits until no fetch ahead runs (frameLock_ held).
    void WaitForAheadFetches();
    std::deque<AheadFrame> ahead_;
    int aheadLanes_ = 0;  // the running worker's (its slots: one fewer)
    PlaybackClock* clock_;
    std::atomic<unsigned> guiFrameChanges_{0};  // frame changes asked for on the GUI thread

    // Lock order: frameLock_, then the player's own locks, then decoderLock_.
    std::mutex frameLock_;    // held for the whole of GoToFrame, before any other lock
    std::mutex decoderLock_;  // held around every fetch

    std::atomic<bool> imageLoaded_{false};
    std::atomic<bool> videoLoaded_{false};
    std::atomic<int> frameCount_{0};
    std::atomic<float> fps_{0.0f};
    std::atomic<int> mediaKind_{0};
    std::atomic<int> currentFrame_{0};
    std::atomic<int> storedFrame_{0};
    std::atomic<int> trackingBaseFrame_{0};
    std::atomic<unsigned> generation_{0};  // changes with every media; stale updates are dropped
    std::atomic<bool> fetchFailureReported_{false};

    // GUI thread only.
    std::shared_ptr<PlaybackShared> worker_;
    std::vector<std::shared_ptr<PlaybackShared>> stopped_;
    std::atomic<bool> hasWorker_{false};
    std::atomic<int> playMode_{0};
};
