// The playback worker against the fakes: playing to the end, stopping, tracking runs, seeking
// from the GUI thread during playback, closing during playback, and the overlapped loop (the next
// frame detected while the GUI thread paints the shown one; never a frame with another's mask). Built with
// -DVEILPIX_SANITIZE=thread it also checks the locking for data races.
#include "dispatcher_fakes.h"

#include <random>

using dtest::Rig;

namespace {

::testing::Environment* const wxEnvironment = ::testing::AddGlobalTestEnvironment(new dtest::WxBaseEnvironment);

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

TEST(DispatcherThreads, SeekingDuringPlaybackNeverInterleavesFetchAndCopy) {
    Rig rig;
    rig.LoadVideo(100000);
    rig.decoder.fetchDelayUs = 50;
    rig.player.copyDelayUs = 100;
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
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

TEST(DispatcherThreads, OverlappedPlaybackPaintsEachFrameWithItsOwnMaskAndCounter) {
    Rig rig;
    rig.LoadVideo(60);
    rig.player.detectDelayUs = 1500;
    rig.player.paintDelayUs = 1000;
    // Failed detections keep the last good mask: frames 10 and 11 show frame 9's, 30 frame 29's.
    rig.player.failingDetection = {10, 11, 30};
    struct Shown {
        dtest::FakeSlot slot;
        int counter;
    };
    std::vector<Shown> paints;
    rig.view.onRepaint = [&] {
        paints.push_back({rig.player.Paint(), rig.view.counters.empty() ? -1 : rig.view.counters.back().first});
    };
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    ASSERT_TRUE(rig.view.RunUntil([&] { return !rig.dispatcher.HasWorker(); }, 20000));
    rig.view.RunAll();
    ASSERT_GE(paints.size(), 59u);
    int expectedFrame = 1, lastGood = 0;
    for (const Shown& shown : paints) {
        if (shown.slot.picture != expectedFrame) continue;  // the repaint at the stop
        SCOPED_TRACE(expectedFrame);
        if (!rig.player.failingDetection.count(expectedFrame)) lastGood = expectedFrame;
        EXPECT_EQ(shown.slot.mask, lastGood);
        EXPECT_EQ(shown.counter, expectedFrame) << "the counter and the picture disagree";
        ++expectedFrame;
    }
    EXPECT_EQ(expectedFrame, 60) << "every frame is shown once, in order";
    // The worker detected frames while the GUI thread painted: the two overlapped.
    EXPECT_GT(rig.player.paintsDuringDetection.load(), 0);
    EXPECT_EQ(rig.view.offGuiCalls, 0);
}

TEST(DispatcherThreads, TheNextFrameIsDecodedBesideTheDetectionOfTheShownOne) {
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
    // Every frame decoded once, in order, and (timing allowing) beside the detection of the frame
    // before; without the decode ahead no fetch ever meets a detection.
    std::vector<int> expected;
    for (int i = 1; i < 30; ++i) expected.push_back(i);
    EXPECT_EQ(rig.decoder.Fetched(), expected);
    EXPECT_GT(rig.decoder.fetchesDuringDetection.load(), 0);
    // The picture copied for each frame is still its own (never the one decoded ahead).
    EXPECT_EQ(rig.player.interleaves.load(), 0);
    int expectedFrame = 1;
    for (const dtest::FakeSlot& shown : paints)
        if (shown.picture == expectedFrame && shown.mask == expectedFrame) ++expectedFrame;
    EXPECT_EQ(expectedFrame, 30);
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
