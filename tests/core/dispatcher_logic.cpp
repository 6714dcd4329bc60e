// The dispatcher on the GUI thread: clamping, the commands it acts on, the ids it ignores, no
// media, and a frame that cannot be decoded.
#include "dispatcher_fakes.h"

using dtest::Rig;

namespace {

TEST(DispatcherLogic, GoToFrameClampsToTheFrameRange) {
    Rig rig;
    rig.LoadVideo(10);
    // Three calls give three fetches, 4, 0 and 9, so a request outside the range is clamped before
    // the decoder sees it.
    rig.dispatcher.GoToFrame(4);
    rig.dispatcher.GoToFrame(-5);
    EXPECT_EQ(rig.dispatcher.GetCurrentFrame(), 0);
    EXPECT_EQ(rig.player.shown, 0);
    // Index 20 is past the end of a 10-frame clip and lands on 9, the frame count minus one.
    rig.dispatcher.GoToFrame(10 + 10);
    EXPECT_EQ(rig.dispatcher.GetCurrentFrame(), 9);
    EXPECT_EQ(rig.decoder.Fetched(), (std::vector<int>{4, 0, 9}));
    // The size is asserted first because back() on an empty vector is undefined.
    ASSERT_EQ(rig.view.counters.size(), 3u);
    EXPECT_EQ(rig.view.counters.back(), std::make_pair(9, 10));
    EXPECT_EQ(rig.decoder.violations, 0);
}

TEST(DispatcherLogic, StillImageOnlyUpdatesTheCounters) {
    Rig rig;
    // A still image has no frame range to clamp to: index 3 is kept although the count is 1, and
    // the counter shows the pair (3, 1).
    rig.dispatcher.SetMedia(true, false, 1, 0.0f, 1);
    rig.dispatcher.GoToFrame(3);
    EXPECT_EQ(rig.decoder.fetches, 0);
    EXPECT_EQ(rig.player.copies, 0);
    EXPECT_EQ(rig.dispatcher.GetCurrentFrame(), 3);
    ASSERT_EQ(rig.view.counters.size(), 1u);
    EXPECT_EQ(rig.view.counters[0], std::make_pair(3, 1));
}

TEST(DispatcherLogic, CommandZeroComputesTheMasksAgainForTheSameFrame) {
    Rig rig;
    rig.LoadVideo(10);
    CommandData data;
    data.frame = 2;
    rig.dispatcher.Dispatch(EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE, &data);
    // The first dispatch moves to frame 2, so the difference taken from here on covers only
    // requests for the frame already shown.
    const int before = rig.player.updates;
    rig.dispatcher.Dispatch(EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE, &data);
    // The fake player copies and updates on every call; the dispatcher adds its own update.
    EXPECT_EQ(rig.player.updates - before, 2);
    rig.dispatcher.Dispatch(EVT_GET_RANDOM_FRAME, &data);
    // This request adds a single update, the fake player's own, taking the difference from 2 to 3.
    EXPECT_EQ(rig.player.updates - before, 3);
    EXPECT_EQ(rig.dispatcher.GetCurrentFrame(), 2);
}

TEST(DispatcherLogic, CommandsWithoutTheirRecordDoNothing) {
    Rig rig;
    rig.LoadVideo(10);
    // These ids take their arguments from the record, so a null one must be turned away before it
    // is read. Next frame and play/pause need no record and do act on null.
    for (int id : {0, 1, 34}) rig.dispatcher.Dispatch(id, nullptr);
    EXPECT_EQ(rig.decoder.fetches, 0);
    EXPECT_EQ(rig.view.ViewCalls(), 0);
    EXPECT_EQ(rig.player.updates, 0);
}

TEST(DispatcherLogic, IgnoredIdsChangeNothing) {
    const int ids[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 25, 27, 28, 29, 31, 50, 51, 52, 53, 54, 56, 19, 33, 59, 185, -1};
    for (int id : ids) {
        SCOPED_TRACE(id);
        // A fresh rig for each id keeps the effect of one from hiding in, or being blamed on, the
        // next.
        Rig rig;
        rig.LoadVideo(10);
        // The index is set without a fetch, so the decoder count stays at zero. The record asks
        // for frame 7, so an id wrongly treated as a seek would move the index off 4.
        rig.dispatcher.SetCurrentFrameIndex(4);
        CommandData data;
        data.frame = 7;
        data.subCode = SCREEN_FULL;
        rig.dispatcher.Dispatch(id, &data);
        EXPECT_EQ(rig.decoder.fetches, 0);
        EXPECT_EQ(rig.player.copies + rig.player.updates + rig.player.resets, 0);
        EXPECT_EQ(rig.view.ViewCalls(), 0);
        EXPECT_EQ(rig.dispatcher.GetCurrentFrame(), 4);
        EXPECT_FALSE(rig.dispatcher.HasWorker());
    }
}

TEST(DispatcherLogic, NoMediaMeansNoCommandActs) {
    // With a video loaded, ids such as 14 to 18 start a worker. The record is filled in here, so a
    // missing record cannot be the reason they do nothing.
    for (int id : {0, 1, 2, 12, 14, 15, 16, 17, 18, 34, 55, 57, 58}) {
        SCOPED_TRACE(id);
        Rig rig;
        CommandData data;
        data.frame = 1;
        data.subCode = SCREEN_RESTORE;
        rig.dispatcher.Dispatch(id, &data);
        EXPECT_EQ(rig.decoder.fetches, 0);
        EXPECT_EQ(rig.player.copies + rig.player.updates + rig.player.resets, 0);
        EXPECT_EQ(rig.view.ViewCalls(), 0);
        EXPECT_FALSE(rig.dispatcher.HasWorker());
    }
}

TEST(DispatcherLogic, ScreenModesMaskCommandsAndStoredFrame) {
    Rig rig;
    rig.LoadVideo(10);
    CommandData data;
    // The code 0 is passed on to the view like the three named ones, and each dispatch repaints
    // once.
    for (int code : {int(SCREEN_RESTORE), int(SCREEN_FULL), int(SCREEN_FULL_FIT), 0}) {
        data.subCode = code;
        rig.dispatcher.Dispatch(EVT_SCREEN_MODE, &data);
    }
    EXPECT_EQ(rig.view.screenModes, (std::vector<int>{249, 250, 251, 0}));
    EXPECT_EQ(rig.view.repaints, 4);

    rig.dispatcher.Dispatch(EVT_PERFORM_AI_UPDATE, &data);
    EXPECT_EQ(rig.player.updates, 1);
    rig.dispatcher.Dispatch(EVT_RESET_MASKS, &data);
    EXPECT_EQ(rig.player.resets, 1);
    // Updating and resetting the masks work on the picture already held, so nothing is copied.
    EXPECT_EQ(rig.player.copies, 0);

    rig.dispatcher.SetStoredFrame(6);
    rig.dispatcher.Dispatch(EVT_TRACK_END, &data);
    EXPECT_EQ(rig.dispatcher.GetCurrentFrame(), 6);
    EXPECT_EQ(rig.player.shown, 6);
    // Four repaints came from the screen modes, and the mask update, the reset and the track end
    // together add just one.
    EXPECT_EQ(rig.view.repaints, 5);
}

TEST(DispatcherLogic, NextFrameStepsAndStopsAtTheLast) {
    Rig rig;
    rig.LoadVideo(3);
    rig.dispatcher.Dispatch(EVT_GET_NEXT_FRAME, nullptr);
    rig.dispatcher.Dispatch(EVT_GET_NEXT_FRAME, nullptr);
    // Starting from index 0, two steps reach 2, the last of three frames, so this third one must
    // not fetch.
    rig.dispatcher.Dispatch(EVT_GET_NEXT_FRAME, nullptr);  // last frame, no worker: nothing
    EXPECT_EQ(rig.dispatcher.GetCurrentFrame(), 2);
    EXPECT_EQ(rig.decoder.Fetched(), (std::vector<int>{1, 2}));
}

TEST(DispatcherLogic, FailedFetchKeepsThePreviousFrameAndReportsOnce) {
    Rig rig;
    rig.LoadVideo(10);
    rig.decoder.failing = {5, 6};
    rig.dispatcher.GoToFrame(2);
    rig.dispatcher.GoToFrame(5);
    EXPECT_EQ(rig.dispatcher.GetCurrentFrame(), 2);
    EXPECT_EQ(rig.player.shown, 2);
    ASSERT_EQ(rig.view.failures, (std::vector<int>{5}));
    // The counter still names frame 2, the picture on screen, and not the frame that failed.
    EXPECT_EQ(rig.view.counters.back(), std::make_pair(2, 10));
    rig.dispatcher.GoToFrame(6);
    // Frame 6 fails too, but one report per media is enough, so a run of bad frames does not flood
    // the user.
    EXPECT_EQ(rig.view.failures.size(), 1u);
    // A new media reports again.
    rig.LoadVideo(10);
    // The fake decoder's failing set outlives the reload, so frame 6 fails again and the list
    // grows to two.
    rig.dispatcher.GoToFrame(6);
    EXPECT_EQ(rig.view.failures.size(), 2u);
}

// The fetch that finds the decoder's table wrong fails while the table is made again; once the
// decoder has told the corrected count, a frame that still cannot be fetched is reported.
TEST(DispatcherLogic, AFailureAfterACorrectedCountIsReportedAgain) {
    Rig rig;
    rig.LoadVideo(10);
    rig.decoder.failing = {9};
    rig.dispatcher.GoToFrame(9);
    ASSERT_EQ(rig.view.failures, (std::vector<int>{9}));
    rig.decoder.frameCount = 9;
    // Setting the count allows a new report without reloading the media. Frame 7 lies inside the
    // new range 0 to 8, so it is fetched as asked and not clamped.
    rig.dispatcher.SetFrameCount(9);
    rig.decoder.failing = {7};
    rig.dispatcher.GoToFrame(7);
    EXPECT_EQ(rig.view.failures, (std::vector<int>{9, 7}));
    // No fetch succeeded in this test, so the index never left its starting value.
    EXPECT_EQ(rig.dispatcher.GetCurrentFrame(), 0);
}

TEST(DispatcherLogic, TrackingModesOfTheCommands) {
    // The modes do not follow the order of the ids: 15 to 17 give the id minus 15, while 14 and 18
    // break that pattern.
    EXPECT_EQ(TrackingModeForCommand(14), 3);
    EXPECT_EQ(TrackingModeForCommand(15), 0);
    EXPECT_EQ(TrackingModeForCommand(16), 1);
    EXPECT_EQ(TrackingModeForCommand(17), 2);
    EXPECT_EQ(TrackingModeForCommand(18), 4);
    // An id that starts no tracking run gives -1, which cannot be confused with mode 0.
    EXPECT_EQ(TrackingModeForCommand(13), -1);
}

}  // namespace
