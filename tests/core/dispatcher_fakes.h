// A fake decoder, player and window set for the dispatcher tests. The decoder counts fetches and
// records any fetch after its close or out of range; its picture has two halves, written one after
// the other, so a copy that meets a fetch is seen torn. The player keeps what it really copied and
// checks that it is the picture of its frame; the view queues the worker's window updates for the
// test's own thread, which plays the GUI thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/init.h>

#include "core/command_dispatcher.h"
#include "core/playback_thread.h"

namespace dtest {

// wxThread needs the toolkit's base initialised.
class WxBaseEnvironment : public ::testing::Environment {
public:
    void SetUp() override { wxInitialize(); }
    void TearDown() override { wxUninitialize(); }
};

struct FakeDecoder : DispatchDecoder {
    bool FetchFrame(int index) override {
        if (!open) {
            ++violations;
            return false;
        }
        if (index < 0 || index >= frameCount) ++violations;
        ++fetches;
        bool duringDetection = detecting && *detecting > 0;
        picture = index;
        if (fetchDelayUs) std::this_thread::sleep_for(std::chrono::microseconds(fetchDelayUs));
        pictureBottom = index;
        if (duringDetection || (detecting && *detecting > 0)) ++fetchesDuringDetection;
        std::lock_guard<std::mutex> guard(mutex);
        fetched.push_back(index);
        return failing.count(index) == 0;
    }
    std::vector<int> Fetched() {
        std::lock_guard<std::mutex> guard(mutex);
        return fetched;
    }

    std::atomic<bool> open{true};
    std::atomic<int> frameCount{10};
    std::atomic<int> fetches{0};
    std::atomic<int> violations{0};
    std::atomic<int> picture{-1};        // the picture's top half
    std::atomic<int> pictureBottom{-1};  // and its bottom half
    int fetchDelayUs = 0;
    // When set: a fetch made while this is above 0 (the player detecting) is counted.
    const std::atomic<int>* detecting = nullptr;
    std::atomic<int> fetchesDuringDetection{0};
    std::set<int> failing;
    std::mutex mutex;
    std::vector<int> fetched;
};

// A frame slot: the frame it holds (the index its counter shows), and the picture copied and the
// mask made from it, named by the frames they came from.
struct FakeSlot {
    int frame = -1;
    int picture = -1;
    int mask = -1;
};

// The player: SetCurrentFrame (GUI thread) copies and detects at once; PrepareFrame (worker)
// copies the fetched picture and "detects" into the prepared slot without the player lock, and
// PresentPreparedFrame swaps it in under the lock. Paint reads the shown slot under the lock.
// Playing, the frames are detected ahead on `aheadLanes` lanes (below 2: none) with a slot fewer:
// CopyAhead copies the picture into the slot, DetectAhead "detects" it on the lane (taking
// detectDelayUs, or detectDelayOf(frame) when given), TakeAhead moves the slot's picture into the
// prepared slot and PrepareAhead gives it the lane's mask. Detection of the frames in
// `failingDetection` fails: the shown mask is kept. The pictures are memory cells handed around as
// the player's are (the shown one, the prepared one and the slots'), so a cell written while its
// frame is still detected or shown is seen.
struct FakePlayer : DispatchPlayer {
    explicit FakePlayer(FakeDecoder* decoder_) : decoder(decoder_) {}
    // Copies and updates on every call, the same frame again too.
    void SetCurrentFrame(int index) override {
        Prepare(index, true);
        PresentPreparedFrame();
    }
    bool PrepareFrame(int index) override { return Prepare(index, false); }
    int AheadLanes() override {
        lanes.assign(static_cast<size_t>(std::max(0, aheadLanes)), FakeLane());
        slotCells.clear();
        for (int i = 1; i < aheadLanes; ++i) slotCells.push_back(NewCell());
        return aheadLanes;
    }
    void CopyAhead(int slot, int lane, int index) override {
        ++aheadCalls;
        std::atomic<int>* cell = slotCells.at(static_cast<size_t>(slot));
        {
            std::lock_guard<std::mutex> slots(slotLock);  // a present swaps the two
            if (cell == shownCell || cell == preparedCell) ++cellsOverwritten;
        }
        *cell = CopyPicture(index);
        lanes.at(static_cast<size_t>(lane)).cell = cell;
        lanes[static_cast<size_t>(lane)].frame = index;
    }
    void DetectAhead(int lane) override {
        ++aheadCalls;
        FakeLane& l = lanes.at(static_cast<size_t>(lane));
        const int now = ++detecting_;
        mostDetecting = std::max(mostDetecting.load(), now);
        if (onDetectAhead) onDetectAhead(l.frame);
        const int delay = detectDelayOf ? detectDelayOf(l.frame) : detectDelayUs;
        if (delay) std::this_thread::sleep_for(std::chrono::microseconds(delay));
        // The mask is made from the picture as it is at the end of the detection.
        const int picture = *l.cell;
        if (picture != l.frame) ++cellsOverwritten;
        --detecting_;
        l.mask = failingDetection.count(l.frame) ? -1 : picture;
    }
    bool TakeAhead(int slot, int index) override {
        std::lock_guard<std::mutex> slots(slotLock);
        if (index == shownSlot.frame && index != 0) return false;
        waiting = false;
        std::swap(preparedCell, slotCells.at(static_cast<size_t>(slot)));
        return true;
    }
    void PrepareAhead(int lane, int index) override {
        const FakeLane& l = lanes.at(static_cast<size_t>(lane));
        if (l.frame != index || l.cell != preparedCell) ++cellsOverwritten;
        if (onPrepare) onPrepare();
        std::lock_guard<std::mutex> slots(slotLock);
        prepared.frame = index;
        prepared.picture = *preparedCell;
        prepared.mask = l.mask < 0 ? shownSlot.mask : l.mask;
        ++updates;
        waiting = true;
    }
    void ReleaseAheadSlots() override { ++releases; }
    // The copy: the top half, then the bottom half; a torn copy is kept as -2.
    int CopyPicture(int index) {
        const int top = decoder->picture;
        if (copyDelayUs) std::this_thread::sleep_for(std::chrono::microseconds(copyDelayUs));
        const int bottom = decoder->pictureBottom;
        const int copied = top == bottom ? top : -2;
        if (copied != index || decoder->picture != index) ++interleaves;
        return copied;
    }
    bool Prepare(int index, bool sameFrameToo) {
        std::lock_guard<std::mutex> detecting(detectLock);
        {
            std::lock_guard<std::mutex> slots(slotLock);  // not the player lock (a paint holds it)
            if (!sameFrameToo && index == shownSlot.frame && index != 0) return false;
            waiting = false;  // an older prepared frame is dropped
        }
        const int copied = CopyPicture(index);
        *preparedCell = copied;
        if (onPrepare) onPrepare();
        prepared.frame = index;
        prepared.picture = copied;
        mostDetecting = std::max(mostDetecting.load(), ++detecting_);
        if (detectDelayUs) std::this_thread::sleep_for(std::chrono::microseconds(detectDelayUs));
        --detecting_;
        std::lock_guard<std::mutex> slots(slotLock);
        prepared.mask = failingDetection.count(index) ? shownSlot.mask : prepared.picture;
        ++updates;
        waiting = true;
        return true;
    }
    int PresentPreparedFrame() override {
        std::lock_guard<std::mutex> guard(lock);
        std::lock_guard<std::mutex> slots(slotLock);
        if (!waiting) return -1;
        std::swap(shownSlot, prepared);
        std::swap(shownCell, preparedCell);
        waiting = false;
        shown = shownSlot.frame;
        if (onPresent) onPresent(shownSlot.frame);
        ++copies;
        return shownSlot.frame;
    }
    void UpdateMasks() override {
        std::lock_guard<std::mutex> detecting(detectLock);
        std::lock_guard<std::mutex> guard(lock);
        ++updates;
    }
    void ResetMasks() override {
        std::lock_guard<std::mutex> guard(lock);
        ++resets;
    }
    void SetTrackingMode(int mode) override { tracking = mode; }
    // The GUI thread's paint: what it shows, and whether a detection ran meanwhile.
    FakeSlot Paint() {
        std::lock_guard<std::mutex> guard(lock);
        bool overlapped = detecting_ > 0;
        if (paintDelayUs) std::this_thread::sleep_for(std::chrono::microseconds(paintDelayUs));
        overlapped = overlapped || detecting_ > 0;
        if (overlapped) ++paintsDuringDetection;
        if (*shownCell != shownSlot.picture) ++cellsOverwritten;
        return shownSlot;
    }
    std::atomic<int>* NewCell() {
        cells.emplace_back(-1);
        return &cells.back();
    }
    // A lane's frame, the cell it detects on, and the mask it made (-1: the detection failed).
    struct FakeLane {
        int frame = -1;
        std::atomic<int>* cell = nullptr;
        int mask = -1;
    };

    FakeDecoder* decoder;
    std::mutex detectLock;  // held by whoever detects
    std::mutex lock;        // the player lock: the shown slot (a paint holds it)
    std::mutex slotLock;    // the slots' bookkeeping; the swap holds both
    FakeSlot shownSlot;
    FakeSlot prepared;      // the preparer's own
    bool waiting = false;   // a prepared frame waits (under the lock)
    std::deque<std::atomic<int>> cells;  // the pictures' memory
    std::atomic<int>* shownCell = NewCell();
    std::atomic<int>* preparedCell = NewCell();
    std::vector<std::atomic<int>*> slotCells;  // the slots' pictures
    std::vector<FakeLane> lanes;
    int aheadLanes = 2;
    // A picture written while its frame is detected or shown, or a frame prepared from another's.
    std::atomic<int> cellsOverwritten{0};
    std::atomic<int> releases{0};  // ReleaseAheadSlots calls
    std::atomic<int> detecting_{0};     // detections running now
    std::atomic<int> mostDetecting{0};  // the most at one time
    std::atomic<int> aheadCalls{0};     // CopyAhead and DetectAhead calls
    std::atomic<int> shown{-1};
    std::atomic<int> copies{0};
    std::atomic<int> updates{0};
    std::atomic<int> resets{0};
    std::atomic<int> interleaves{0};
    std::atomic<int> tracking{-1};
    std::atomic<int> paintsDuringDetection{0};
    int copyDelayUs = 0;
    int detectDelayUs = 0;
    std::function<int(int frame)> detectDelayOf;  // a detection's time by frame, when given
    int paintDelayUs = 0;
    std::set<int> failingDetection;
    // Called on every frame prepared, in frame order on the preparing thread (the "work" of a
    // frame, on the pace tests' clock).
    std::function<void()> onPrepare;
    std::function<void(int frame)> onDetectAhead;  // at the start of every detection ahead
    std::function<void(int frame)> onPresent;  // called on every frame brought in (player lock held)
};

// A clock for the pace of playback that moves only when told to or when the worker waits: a wait
// returns at once with the clock at the time waited for.
struct FakeClock : PlaybackClock {
    TimePoint Now() override {
        std::lock_guard<std::mutex> guard(mutex);
        return now;
    }
    void WaitUntil(TimePoint until, PlaybackShared&) override {
        std::lock_guard<std::mutex> guard(mutex);
        ++waits;
        if (until > now) {
            waited += until - now;
            now = until;
        }
    }
    void Advance(std::chrono::microseconds by) {
        std::lock_guard<std::mutex> guard(mutex);
        now += by;
    }
    // Seconds since the clock's start.
    double SecondsAt(TimePoint t) const { return std::chrono::duration<double>(t - TimePoint{}).count(); }

    std::mutex mutex;
    TimePoint now{};
    int waits = 0;
    std::chrono::steady_clock::duration waited{0};
};

struct FakeView : DispatchView {
    FakeView() : gui(std::this_thread::get_id()) {}
    void ShowFrameCounters(int frame, int frameCount) override {
        Check();
        counters.emplace_back(frame, frameCount);
    }
    void ReleasePlayToggle() override {
        Check();
        ++toggleReleases;
    }
    void SetMessage(const wxString& text) override {
        Check();
        messages.push_back(text);
    }
    void SetCloseButtonEnabled(bool enable) override {
        Check();
        closeEnabled = enable;
        ++closeChanges;
    }
    void ApplyScreenMode(int subCode) override {
        Check();
        screenModes.push_back(subCode);
    }
    void RepaintPlayer() override {
        Check();
        ++repaints;
        if (onRepaint) onRepaint();
    }
    void ReportFetchFailure(int frame) override {
        Check();
        failures.push_back(frame);
    }
    bool IsGuiThread() override { return std::this_thread::get_id() == gui; }
    void PostToGui(std::function<void()> call) override {
        std::lock_guard<std::mutex> guard(mutex);
        queue.push_back(std::move(call));
    }

    // Runs the queued calls on the test's thread until pred holds (or the time is over).
    template <class Pred>
    bool RunUntil(Pred pred, int timeoutMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (!RunOne()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    bool RunOne() {
        std::function<void()> call;
        {
            std::lock_guard<std::mutex> guard(mutex);
            if (queue.empty()) return false;
            call = std::move(queue.front());
            queue.pop_front();
        }
        call();
        return true;
    }
    void RunAll() {
        while (RunOne()) {
        }
    }
    int ViewCalls() const {
        return static_cast<int>(counters.size() + messages.size() + screenModes.size() + failures.size()) +
               toggleReleases + closeChanges + repaints;
    }
    void Check() {
        if (!IsGuiThread()) ++offGuiCalls;
    }

    std::thread::id gui;
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    std::vector<std::pair<int, int>> counters;
    std::vector<wxString> messages;
    std::vector<int> screenModes;
    std::vector<int> failures;
    int toggleReleases = 0;
    int closeChanges = 0;
    bool closeEnabled = true;
    int repaints = 0;
    std::function<void()> onRepaint;  // a paint of the player, on the GUI thread
    std::atomic<int> offGuiCalls{0};
};

// The rig plays unpaced in real time: its clock is a fake one that only moves when the worker
// waits for a frame's time (the pace tests read it; SetPlaybackClock(nullptr) gives the real one).
struct Rig {
    Rig() : player(&decoder), dispatcher(&decoder, &player, &view) { dispatcher.SetPlaybackClock(&clock); }
    void LoadVideo(int frames) {
        decoder.frameCount = frames;
        dispatcher.SetMedia(false, true, frames, 25.0f, 3);
    }
    FakeClock clock;
    FakeDecoder decoder;
    FakePlayer player;
    FakeView view;
    CommandDispatcher dispatcher;
};

// Plays the rig's clip from its current frame to the end, each frame taking `work` of the rig's
// clock to prepare; returns the clock's time (seconds from the start of play) at each frame shown,
// by frame.
inline std::vector<std::pair<int, double>> PlayToTheEnd(Rig& rig, std::chrono::microseconds work) {
    FakeClock& clock = rig.clock;
    rig.player.onPrepare = [&clock, work] { clock.Advance(work); };
    const auto start = clock.Now();
    std::vector<std::pair<int, double>> shown;
    rig.player.onPresent = [&](int frame) {
        shown.emplace_back(frame, std::chrono::duration<double>(clock.Now() - start).count());
    };
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    EXPECT_TRUE(rig.view.RunUntil([&] { return !rig.dispatcher.HasWorker(); }, 60000));
    rig.view.RunAll();
    rig.player.onPresent = nullptr;
    return shown;
}

}  // namespace dtest
