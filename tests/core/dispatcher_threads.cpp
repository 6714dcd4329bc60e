// The playback worker against the fakes: playing to the end, stopping, tracking runs, seeking
// from the GUI thread during playback, closing during playback, the overlapped loop (the next
// frames detected while the GUI thread paints the shown one; never a frame with another's mask),
// and the frames detected ahead, several at once. Built with -DVEILPIX_SANITIZE=thread it also
// checks the locking for data races.
#include "dispatcher_fakes.h"

#include <mutex>
#include <random>

using dtest::Rig;

namespace {

::testing::Environment* const wxEnvironment = ::testing::AddGlobalTestEnvironment(new dtest::WxBaseEnvironment);

// Plays the loaded video from the first frame to its end, recording what each repaint shows, and
// checks that every frame after the first was shown in order with its own picture and counter and
// its own mask (the frame of a failed detection the last good one). The frames shown so, counting
// the first.
int PlayAndCheckEveryFrame(Rig& rig, int timeoutMs) {
    struct Shown {
        dtest::FakeSlot slot;
        int counter;
    };
    std::vector<Shown> paints;
    rig.view.onRepaint = [&] {
        paints.push_back({rig.player.Paint(), rig.view.counters.empty() ? -1 : rig.view.counters.back().first});
    };
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    EXPECT_TRUE(rig.view.RunUntil([&] { return !rig.dispatcher.HasWorker(); }, timeoutMs));
    rig.view.RunAll();
    rig.view.onRepaint = nullptr;
    int expectedFrame = 1, lastGood = 0;
    for (const Shown& shown : paints) {
        if (shown.slot.picture != expectedFrame) continue;  // the repaint at the stop
        SCOPED_TRACE(expectedFrame);
        if (!rig.player.failingDetection.count(expectedFrame)) lastGood = expectedFrame;
        EXPECT_EQ(shown.slot.frame, expectedFrame);
        EXPECT_EQ(shown.slot.mask, lastGood);
        EXPECT_EQ(shown.counter, expectedFrame) << "the counter and the picture disagree";
        ++expectedFrame;
    }
    return expectedFrame;
}

TEST(DispatcherThreads, PlaysEveryFrameInOrderAndStopsAtTheLast) {
    Rig rig;
    rig.LoadVideo(12);
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    EXPECT_TRUE(rig.dispatcher.HasWorker());
    EXPECT_EQ(rig.dispatcher.GetPlayMode(), kPlaybackMode);
    EXPECT_FALSE(rig.view.closeEnabled);
    ASSERT_TRUE(rig.view.RunUntil([&] { return !rig.dispatcher.HasWorker(); }));
    rig.view.RunAll();
    EXPECT_EQ(rig.dispatcher.GetCurrentFrame(), 11);
    std::vector<int> expected;
    for (int i = 1; i < 12; ++i) expected.push_back(i);
    EXPECT_EQ(rig.decoder.Fetched(), expected);
    // The stop at the last frame: toggle released, message emptied, close button back, masks.
    EXPECT_EQ(rig.view.toggleReleases, 1);
    EXPECT_TRUE(rig.view.closeEnabled);
    ASSERT_FALSE(rig.view.messages.empty());
    EXPECT_TRUE(rig.view.messages.back().empty());
    EXPECT_GE(rig.player.updates, 12);
    // The counters were shown for every frame, on the GUI thread only.
    EXPECT_EQ(rig.view.counters.back(), std::make_pair(11, 12));
    EXPECT_EQ(rig.view.offGuiCalls, 0);
}

TEST(DispatcherThreads, StartingAtTheLastFrameStopsAtOnce) {
    Rig rig;
    rig.LoadVideo(5);
    rig.dispatcher.GoToFrame(4);
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    ASSERT_TRUE(rig.view.RunUntil([&] { return !rig.dispatcher.HasWorker(); }));
    EXPECT_EQ(rig.decoder.Fetched(), (std::vector<int>{4}));
    EXPECT_EQ(rig.view.toggleReleases, 1);
}

TEST(DispatcherThreads, PlayPauseStopsAndWaitsForTheWorker) {
    Rig rig;
    rig.LoadVideo(100000);
    rig.decoder.fetchDelayUs = 200;
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    ASSERT_TRUE(rig.view.RunUntil([&] { return rig.decoder.fetches >= 5; }));
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    EXPECT_FALSE(rig.dispatcher.HasWorker());
    const int fetches = rig.decoder.fetches;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    rig.view.RunAll();
    EXPECT_EQ(rig.decoder.fetches, fetches) << "a fetch after the worker was waited for";
    EXPECT_GE(rig.view.repaints, 1);
    EXPECT_TRUE(rig.view.closeEnabled);
}

TEST(DispatcherThreads, TrackingRunEndsWithTheStoredFrame) {
    for (int id = 14; id <= 18; ++id) {
        SCOPED_TRACE(id);
        Rig rig;
        rig.LoadVideo(20);
        rig.dispatcher.SetStoredFrame(7);
        rig.dispatcher.Dispatch(id, nullptr);
        EXPECT_EQ(rig.player.tracking, TrackingModeForCommand(id));
        EXPECT_EQ(rig.dispatcher.GetPlayMode(), TrackingModeForCommand(id));
        EXPECT_TRUE(rig.dispatcher.HasWorker());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Any worker is stopped by 12; the worker then shows the stored frame.
        rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
        EXPECT_FALSE(rig.dispatcher.HasWorker());
        rig.view.RunAll();
        EXPECT_EQ(rig.dispatcher.GetCurrentFrame(), 7);
        EXPECT_EQ(rig.player.shown, 7);
    }
}

// Starts playing a long clip whose fetches and copies take the given times.
void PlayALongClip(Rig& rig, int fetchDelayUs, int copyDelayUs) {
    rig.LoadVideo(100000);
    rig.decoder.fetchDelayUs = fetchDelayUs;
    rig.player.copyDelayUs = copyDelayUs;
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
}

TEST(DispatcherThreads, SeekingDuringPlaybackNeverInterleavesFetchAndCopy) {
    Rig rig;
    PlayALongClip(rig, 50, 100);
    std::mt19937 random(7);
    int mismatches = 0, counterMismatches = 0;
    for (int i = 0; i < 200; ++i) {
        rig.view.RunOne();
        CommandData data;
        data.frame = static_cast<int>(random() % 100000);
        rig.dispatcher.Dispatch(EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE, &data);
        // A paint of the toolkit's own at any moment: the shown picture has its own mask, and the
        // counter names it.
        const dtest::FakeSlot painted = rig.player.Paint();
        mismatches += painted.mask != painted.picture;
        counterMismatches += rig.view.counters.back().first != painted.picture;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(counterMismatches, 0);
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    rig.view.RunAll();
    EXPECT_EQ(rig.player.interleaves, 0);
    EXPECT_EQ(rig.decoder.violations, 0);
    EXPECT_GT(rig.decoder.fetches, 200);
    EXPECT_EQ(rig.view.offGuiCalls, 0);
}

// The frame decoded ahead during playback never lands in the picture a seek copies: with fakes
// that detect at once the worker starts a decode ahead on every frame, and a seek from the GUI
// thread meets it; the picture shown is always the frame its counter names, never torn.
TEST(DispatcherThreads, ASeekDuringPlaybackNeverCopiesTheFrameDecodedAhead) {
    Rig rig;
    PlayALongClip(rig, 20, 20);
    std::mt19937 random(31);
    int wrongPictures = 0, seeks = 0;
    for (; seeks < 1500 && rig.dispatcher.HasWorker(); ++seeks) {
        // A few frames of playback (from the second on the worker decodes ahead), then a seek a
        // moment later (at times while the worker prepares a frame and starts the decode ahead).
        const size_t played = rig.view.counters.size() + 2 + random() % 3;
        if (!rig.view.RunUntil([&] { return rig.view.counters.size() >= played || !rig.dispatcher.HasWorker(); }))
            break;
        const auto seekAt = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 80);
        while (std::chrono::steady_clock::now() < seekAt) {
        }
        CommandData data;
        data.frame = static_cast<int>(random() % 90000);
        rig.dispatcher.Dispatch(EVT_GET_RANDOM_FRAME, &data);
        const dtest::FakeSlot painted = rig.player.Paint();
        wrongPictures += painted.picture != rig.view.counters.back().first || painted.picture != painted.frame;
    }
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    rig.view.RunAll();
    EXPECT_EQ(seeks, 1500);
    EXPECT_EQ(wrongPictures, 0) << "of " << seeks << " seeks";
    EXPECT_EQ(rig.player.interleaves, 0);
    EXPECT_EQ(rig.decoder.violations, 0);
    EXPECT_EQ(rig.view.offGuiCalls, 0);
}

TEST(DispatcherThreads, OverlappedPlaybackPaintsEachFrameWithItsOwnMaskAndCounter) {
    Rig rig;
    rig.LoadVideo(60);
    rig.player.detectDelayUs = 1500;
    rig.player.paintDelayUs = 1000;
    // Failed detections keep the last good mask: frames 10 and 11 show frame 9's, 30 frame 29's.
    rig.player.failingDetection = {10, 11, 30};
    EXPECT_EQ(PlayAndCheckEveryFrame(rig, 20000), 60) << "every frame is shown once, in order";
    // The worker detected frames while the GUI thread painted: the two overlapped.
    EXPECT_GT(rig.player.paintsDuringDetection.load(), 0);
    EXPECT_EQ(rig.view.offGuiCalls, 0);
}

TEST(DispatcherThreads, TheFramesAheadAreFetchedOnceInOrderBesideTheDetections) {
    Rig rig;
    rig.LoadVideo(30);
    rig.player.detectDelayUs = 1500;
    rig.decoder.fetchDelayUs = 500;
    rig.decoder.detecting = &rig.player.detecting_;
    std::vector<dtest::FakeSlot> paints;
    rig.view.onRepaint = [&] { paints.push_back(rig.player.Paint()); };
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    ASSERT_TRUE(rig.view.RunUntil([&] { return !rig.dispatcher.HasWorker(); }, 20000));
    rig.view.RunAll();
    // Every frame fetched once, in order, and (timing allowing) beside the detection of a frame
    // before it; without fetches ahead no fetch ever meets a detection.
    std::vector<int> expected;
    for (int i = 1; i < 30; ++i) expected.push_back(i);
    EXPECT_EQ(rig.decoder.Fetched(), expected);
    EXPECT_GT(rig.decoder.fetchesDuringDetection.load(), 0);
    // The picture copied for each frame is still its own (never one fetched after it).
    EXPECT_EQ(rig.player.interleaves.load(), 0);
    int expectedFrame = 1;
    for (const dtest::FakeSlot& shown : paints)
        if (shown.picture == expectedFrame && shown.mask == expectedFrame) ++expectedFrame;
    EXPECT_EQ(expectedFrame, 30);
}

// Detections at once: with lanes for frames detected ahead the worker keeps that many detections
// going (the first frames wait for each other, so that they certainly run at once), each taking its
// own time (every third frame is slow, so that later frames are done before it); every frame is
// still shown once, in order, to the last, with its own picture, its own mask (a failed detection
// the last good one, in frame order) and its own counter, and no frame past the last is fetched.
TEST(DispatcherDetectionsAhead, EachFrameIsShownInOrderWithItsOwnMaskAndCounter) {
    for (int lanes : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(testing::Message() << lanes << " lanes");
        Rig rig;
        const int frames = 80;
        rig.LoadVideo(frames);
        rig.player.aheadLanes = lanes;
        rig.player.detectDelayOf = [](int frame) { return frame % 3 == 1 ? 3000 : 300; };
        rig.player.detectDelayUs = 300;
        const int atOnce = std::max(1, lanes);
        rig.player.onDetectAhead = [&rig, atOnce](int frame) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (frame <= atOnce && rig.player.detecting_ < atOnce && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        };
        rig.player.failingDetection = {7, 8, 20};
        EXPECT_EQ(PlayAndCheckEveryFrame(rig, 60000), frames) << "every frame is shown once, in order, to the last";
        EXPECT_EQ(rig.dispatcher.GetCurrentFrame(), frames - 1);
        std::vector<int> expected;
        for (int i = 1; i < frames; ++i) expected.push_back(i);
        EXPECT_EQ(rig.decoder.Fetched(), expected) << "each frame fetched once, in order";
        EXPECT_EQ(rig.player.mostDetecting.load(), atOnce) << "as many detections at once as lanes";
        EXPECT_EQ(rig.player.detecting_.load(), 0);
        EXPECT_EQ(rig.player.interleaves.load(), 0);
        EXPECT_EQ(rig.player.cellsOverwritten.load(), 0) << "a picture written while detected or shown";
        EXPECT_EQ(rig.player.releases.load(), 1) << "the lanes and slots freed when the worker ended";
        EXPECT_EQ(rig.decoder.violations.load(), 0);
        EXPECT_EQ(rig.view.offGuiCalls.load(), 0);
    }
}

// A seek during playback, with frames detected ahead or without: the sought frame is shown at once
// with its own picture, mask and counter, none of the frames of the old place is shown after it
// (the worker's next frame is read after the seek, not before it), and playback goes on from the
// sought frame, one frame after another.
TEST(DispatcherDetectionsAhead, ASeekShowsTheSoughtFrameAndPlaybackGoesOnFromIt) {
    for (int lanes : {0, 2, 3}) {
        SCOPED_TRACE(testing::Message() << lanes << " lanes");
        Rig rig;
        rig.LoadVideo(100000);
        rig.player.aheadLanes = lanes;
        rig.player.detectDelayOf = [](int frame) { return frame % 3 == 1 ? 1200 : 200; };
        rig.player.detectDelayUs = 300;
        std::mutex presentedMutex;
        std::vector<int> presented;  // -1 marks a seek
        rig.player.onPresent = [&](int frame) {
            std::lock_guard<std::mutex> guard(presentedMutex);
            presented.push_back(frame);
        };
        auto presentedCount = [&] {
            std::lock_guard<std::mutex> guard(presentedMutex);
            return presented.size();
        };
        rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
        std::mt19937 random(5);
        int wrong = 0;
        for (int seek = 0; seek < 150; ++seek) {
            const size_t until = presentedCount() + 1 + random() % 4;
            ASSERT_TRUE(rig.view.RunUntil([&] { return presentedCount() >= until; }));
            // At times while the worker waits, or frames ahead are fetched, detected or prepared.
            const auto seekAt = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 1500);
            while (std::chrono::steady_clock::now() < seekAt) {
            }
            CommandData data;
            data.frame = static_cast<int>(random() % 90000);
            {
                std::lock_guard<std::mutex> guard(presentedMutex);
                presented.push_back(-1);
            }
            rig.dispatcher.Dispatch(EVT_GET_RANDOM_FRAME, &data);
            const dtest::FakeSlot painted = rig.player.Paint();
            wrong += painted.frame != data.frame || painted.picture != data.frame || painted.mask != data.frame ||
                     rig.view.counters.back().first != data.frame;
        }
        const size_t more = presentedCount() + 3;
        ASSERT_TRUE(rig.view.RunUntil([&] { return presentedCount() >= more; }));
        rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
        rig.view.RunAll();
        EXPECT_EQ(wrong, 0);
        // After each seek mark: the sought frame (checked above), then the frames after it, one by one.
        int outOfOrder = 0;
        std::string first;
        for (size_t i = 0; i + 1 < presented.size(); ++i) {
            if (presented[i] < 0 || presented[i + 1] < 0 || presented[i + 1] == presented[i] + 1) continue;
            if (outOfOrder++ == 0)
                for (size_t j = i < 4 ? 0 : i - 4; j < std::min(presented.size(), i + 4); ++j)
                    first += std::to_string(presented[j]) + " ";
        }
        EXPECT_EQ(outOfOrder, 0) << "frames shown (-1 a seek): " << first;
        EXPECT_GT(presented.size(), 300u);
        EXPECT_EQ(rig.player.interleaves.load(), 0);
        EXPECT_EQ(rig.player.cellsOverwritten.load(), 0);
        EXPECT_EQ(rig.decoder.violations.load(), 0);
        EXPECT_EQ(rig.view.offGuiCalls.load(), 0);
    }
}

// Pausing, or closing the media, while frames are detected ahead: the stop returns once they have
// ended, and nothing of the player or the decoder is touched after it.
TEST(DispatcherDetectionsAhead, StoppingWaitsForTheDetectionsAheadAndNothingRunsAfter) {
    for (const bool close : {false, true}) {
        for (int round = 0; round < 10; ++round) {
            SCOPED_TRACE(testing::Message() << (close ? "close" : "pause") << " round " << round);
            Rig rig;
            rig.LoadVideo(100000);
            rig.player.detectDelayOf = [](int frame) { return frame % 2 ? 2500 : 400; };
            rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
            const size_t shownBefore = static_cast<size_t>(1 + round % 4);
            ASSERT_TRUE(rig.view.RunUntil([&] { return rig.view.counters.size() >= shownBefore; }));
            std::this_thread::sleep_for(std::chrono::microseconds(300 * round));
            if (close) {
                rig.dispatcher.StopPlayback();
                rig.dispatcher.ClearMedia();
                std::lock_guard<std::mutex> guard(rig.dispatcher.DecoderLock());
                rig.decoder.open = false;
            } else {
                rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
            }
            EXPECT_FALSE(rig.dispatcher.HasWorker());
            EXPECT_EQ(rig.player.detecting_.load(), 0) << "a detection ahead outlived the stop";
            const int calls = rig.player.aheadCalls, fetches = rig.decoder.fetches;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            rig.view.RunAll();
            EXPECT_EQ(rig.player.aheadCalls.load(), calls);
            EXPECT_EQ(rig.decoder.fetches.load(), fetches);
            EXPECT_EQ(rig.decoder.violations.load(), 0);
        }
    }
}

TEST(DispatcherThreads, ClosingDuringPlaybackReturnsAfterTheWorkerEnded) {
    for (int round = 0; round < 20; ++round) {
        Rig rig;
        rig.LoadVideo(100000);
        rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
        std::this_thread::sleep_for(std::chrono::microseconds(200 * round));
        // The media closing: stop the worker (holding no lock), forget the media, close.
        rig.dispatcher.StopPlayback();
        rig.dispatcher.ClearMedia();
        {
            std::lock_guard<std::mutex> guard(rig.dispatcher.DecoderLock());
            rig.decoder.open = false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const size_t shown = rig.view.counters.size();
        rig.view.RunAll();  // late updates of the closed media are dropped
        EXPECT_EQ(rig.view.counters.size(), shown);
        EXPECT_EQ(rig.decoder.violations, 0);
        EXPECT_FALSE(rig.dispatcher.HasWorker());
    }
}

TEST(DispatcherThreads, AFailedFetchDuringPlaybackStopsPlayback) {
    Rig rig;
    rig.LoadVideo(50);
    rig.decoder.failing = {6};
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    ASSERT_TRUE(rig.view.RunUntil([&] { return !rig.dispatcher.HasWorker(); }));
    rig.view.RunAll();
    EXPECT_EQ(rig.dispatcher.GetCurrentFrame(), 5);
    EXPECT_EQ(rig.view.failures, (std::vector<int>{6}));
}

TEST(DispatcherThreads, DestroyingTheDispatcherDuringPlaybackWaits) {
    auto rig = std::make_unique<Rig>();
    rig->LoadVideo(100000);
    rig->dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    rig->dispatcher.AbandonWorker();
    EXPECT_FALSE(rig->dispatcher.HasWorker());
    rig.reset();
}

}  // namespace

// ---- The pace of playback, on a fake clock (no assertion on the time the machine takes) ----

namespace pace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

}  // namespace pace

TEST(DispatcherPace, AClipPlaysInItsOwnTimeFrameByFrame) {
    struct Case {
        int frames;
        float fps;
    };
    for (const Case c : {Case{250, 25.0f}, Case{120, 29.97f}, Case{300, 60.0f}}) {
        SCOPED_TRACE(c.fps);
        Rig rig;
        rig.decoder.frameCount = c.frames;
        rig.dispatcher.SetMedia(false, true, c.frames, c.fps, 3);
        const auto shown = dtest::PlayToTheEnd(rig, pace::microseconds(5000));
        ASSERT_EQ(shown.size(), static_cast<size_t>(c.frames - 1));
        for (size_t i = 0; i < shown.size(); ++i) {
            const int frame = static_cast<int>(i) + 1;
            ASSERT_EQ(shown[i].first, frame) << "every frame, in order";
            // Never earlier than its time in the clip.
            ASSERT_GE(shown[i].second + 1e-9, frame / c.fps) << "frame " << frame;
        }
        // Shown frames per second over the clip against the clip's rate, within 3 %.
        const double rate = (c.frames - 1) / shown.back().second;
        EXPECT_NEAR(rate / c.fps, 1.0, 0.03);
    }
}

// A variable-rate clip (frames 0 to 24 at 25 fps, then 12.5 fps): each frame is shown at its own
// time, for its own length, not at the average rate.
TEST(DispatcherPace, EachFrameOfAVariableRateClipIsShownForItsOwnLength) {
    Rig rig;
    const int frames = 40;
    rig.decoder.frameCount = frames;
    const auto frameTime = [](int n) { return n < 25 ? n / 25.0 : 1.0 + (n - 25) / 12.5; };
    rig.dispatcher.SetMedia(false, true, frames, 18.2f, 3);
    rig.dispatcher.SetFrameTimes(frameTime);
    const auto shown = dtest::PlayToTheEnd(rig, pace::microseconds(5000));
    ASSERT_EQ(shown.size(), static_cast<size_t>(frames - 1));
    for (size_t i = 0; i < shown.size(); ++i) {
        const int frame = static_cast<int>(i) + 1;
        ASSERT_EQ(shown[i].first, frame);
        ASSERT_GE(shown[i].second + 1e-9, frameTime(frame)) << "frame " << frame;
        ASSERT_LT(shown[i].second, frameTime(frame) + 0.006) << "frame " << frame;
    }
    // A new media plays at its rate again.
    rig.dispatcher.SetMedia(false, true, frames, 25.0f, 3);
    const auto even = dtest::PlayToTheEnd(rig, pace::microseconds(5000));
    ASSERT_EQ(even.size(), static_cast<size_t>(frames - 1));
    EXPECT_NEAR(even.back().second, (frames - 1) / 25.0, 0.006);
}

TEST(DispatcherPace, AMachineThatCannotKeepUpPlaysAsFastAsItCan) {
    Rig rig;
    rig.LoadVideo(100);  // 25 fps: 40 ms a frame
    const auto shown = dtest::PlayToTheEnd(rig, pace::microseconds(70000));
    ASSERT_EQ(shown.size(), 99u);
    for (size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i].first, static_cast<int>(i) + 1);
    // Only the first frame waited (for its time, one frame after play); from then on each frame
    // follows the one before as soon as its work is done.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(rig.clock.waited).count(), 40);
    EXPECT_NEAR(shown.back().second, 0.040 + 99 * 0.070, 1e-6);
}

TEST(DispatcherPace, SteppingAndSeekingAreNotPaced) {
    Rig rig;
    rig.LoadVideo(100);
    dtest::FakeClock& clock = rig.clock;
    for (int i = 0; i < 30; ++i) rig.dispatcher.Dispatch(EVT_GET_NEXT_FRAME, nullptr);
    CommandData data;
    for (int frame : {70, 3, 99, 50}) {
        data.frame = frame;
        rig.dispatcher.Dispatch(EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE, &data);
    }
    EXPECT_EQ(rig.dispatcher.GetCurrentFrame(), 50);
    EXPECT_EQ(rig.decoder.fetches, 34);
    EXPECT_EQ(clock.waits, 0);
    EXPECT_EQ(clock.Now(), dtest::FakeClock::TimePoint{});
}

TEST(DispatcherPace, ATrackingRunIsNotPaced) {
    Rig rig;
    rig.LoadVideo(100);
    dtest::FakeClock& clock = rig.clock;
    rig.dispatcher.Dispatch(17, nullptr);  // a tracking run (mode 2)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    rig.view.RunAll();
    EXPECT_EQ(clock.waits, 0);
}

// Records the clock's time of every frame shown, and plays a long clip until `frames` are shown.
bool PlayRecordingTimes(Rig& rig, std::vector<double>& shownAt, size_t frames) {
    rig.player.onPresent = [&rig, &shownAt](int) { shownAt.push_back(rig.clock.SecondsAt(rig.clock.Now())); };
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    return rig.view.RunUntil([&] { return shownAt.size() >= frames; });
}

TEST(DispatcherPace, ASeekDuringPlaybackStartsThePaceAgain) {
    Rig rig;
    rig.LoadVideo(1000);
    dtest::FakeClock& clock = rig.clock;
    std::vector<double> shownAt;
    ASSERT_TRUE(PlayRecordingTimes(rig, shownAt, 20));
    // The seek (and whatever else the GUI thread did) took two seconds; the frames after it keep
    // the clip's rate from the seek on, with no burst to make up for the time lost.
    clock.Advance(std::chrono::seconds(2));
    CommandData data;
    data.frame = 500;
    rig.dispatcher.Dispatch(EVT_GET_RANDOM_FRAME, &data);
    const double seekAt = clock.SecondsAt(clock.Now());
    const size_t before = shownAt.size();
    ASSERT_TRUE(rig.view.RunUntil([&] { return shownAt.size() >= before + 60; }));
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    rig.view.RunAll();
    int inTheFirstSecond = 0;
    for (size_t i = before; i < shownAt.size(); ++i) inTheFirstSecond += shownAt[i] < seekAt + 1.0;
    // 25 frames a second (one more when the worker was already taking a frame at the seek).
    EXPECT_LE(inTheFirstSecond, 26);
    EXPECT_GE(inTheFirstSecond, 24);
}

TEST(DispatcherPace, PausingAndPlayingAgainStartsThePaceAgain) {
    Rig rig;
    rig.LoadVideo(1000);
    dtest::FakeClock& clock = rig.clock;
    std::vector<double> shownAt;
    ASSERT_TRUE(PlayRecordingTimes(rig, shownAt, 10));
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    rig.view.RunAll();
    clock.Advance(std::chrono::seconds(5));  // paused for five seconds
    const double playAt = clock.SecondsAt(clock.Now());
    shownAt.clear();
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    ASSERT_TRUE(rig.view.RunUntil([&] { return shownAt.size() >= 10; }));
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    rig.view.RunAll();
    // The first frame after the pause is due one frame after play, not at once.
    ASSERT_GE(shownAt.size(), 10u);
    EXPECT_GE(shownAt[0], playAt + 0.040 - 1e-9);
    EXPECT_GE(shownAt[9], playAt + 0.400 - 1e-9);
}

// The real clock: a lower bound only (a busy machine makes playback slower, never faster).
TEST(DispatcherPace, TheSteadyClockNeverShowsAFrameEarly) {
    Rig rig;
    rig.decoder.frameCount = 11;
    rig.dispatcher.SetMedia(false, true, 11, 100.0f, 3);
    rig.dispatcher.SetPlaybackClock(nullptr);
    const auto start = std::chrono::steady_clock::now();
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    ASSERT_TRUE(rig.view.RunUntil([&] { return !rig.dispatcher.HasWorker(); }));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(rig.dispatcher.GetCurrentFrame(), 10);
    EXPECT_GE(elapsed, 0.100);  // ten frames at 100 frames a second
}
