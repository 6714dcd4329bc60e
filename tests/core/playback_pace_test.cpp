// The pace of playback where it starts at a later frame of a clip whose frames do not all last the
// same: each frame is due at its own time counted from the frame play (or a seek) started at,
// for the pacer alone and for the playback worker started from a later frame or sought to one.
#include "dispatcher_fakes.h"

#include "core/playback_thread.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

using dtest::Rig;

namespace {

::testing::Environment* const wxEnvironment = ::testing::AddGlobalTestEnvironment(new dtest::WxBaseEnvironment);

// Frames 0 to 24 at 25 frames a second, then 12.5 (0.08 s each): a phone's variable rate.
double VariableTime(int n) { return n < 25 ? n / 25.0 : 1.0 + (n - 25) / 12.5; }

TEST(PlaybackPacerTest, EachFrameIsDueAtItsTimeFromTheStartFrame) {
    struct Case {
        const char* label;
        int start;
    } cases[] = {{"from frame 0", 0}, {"from a frame of the slower part", 40}, {"across the change of rate", 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dtest::FakeClock clock;
        PlaybackShared shared;
        PlaybackPacer pacer(clock, 18.0f, VariableTime);
        clock.Advance(std::chrono::seconds(3));  // play starts some time after the pacer was made
        pacer.Restart(c.start);
        const auto start = clock.Now();
        for (int k = 1; k <= 20; ++k) {
            pacer.WaitForNextFrame(shared);
            const double at = std::chrono::duration<double>(clock.Now() - start).count();
            EXPECT_NEAR(at, VariableTime(c.start + k) - VariableTime(c.start), 1e-6) << "frame " << c.start + k;
        }
    }
}

// Play started at frame 40 of the clip: frame 40 + k is shown k frames of 0.08 s later, not at the
// 0.04 s of the frames at the start of the clip.
TEST(PlaybackPacerTest, PlayFromALaterFrameKeepsTheFramesOwnLengths) {
    Rig rig;
    const int frames = 60;
    rig.decoder.frameCount = frames;
    rig.dispatcher.SetMedia(false, true, frames, 18.0f, 3);
    rig.dispatcher.SetFrameTimes(VariableTime);
    rig.dispatcher.GoToFrame(40);
    rig.view.RunAll();
    const auto shown = dtest::PlayToTheEnd(rig, std::chrono::microseconds(5000));
    ASSERT_EQ(shown.size(), static_cast<size_t>(frames - 41));
    for (const auto& [frame, at] : shown) {
        EXPECT_GE(at + 1e-9, VariableTime(frame) - VariableTime(40)) << "frame " << frame << " early";
        EXPECT_LT(at, VariableTime(frame) - VariableTime(40) + 0.006) << "frame " << frame << " late";
    }
}

// The rig's clock, which also makes one seek from the GUI thread while the worker waits for its
// `seekAtWait`-th frame (the worker goes on once the GUI thread has made it).
struct SeekingClock : dtest::FakeClock {
    void WaitUntil(TimePoint until, PlaybackShared& shared) override {
        dtest::FakeClock::WaitUntil(until, shared);
        if (++waited != seekAtWait || !seek) return;
        std::atomic<bool> done{false};
        view->PostToGui([this, &done] {
            seek();
            done = true;
        });
        while (!done) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    int waited = 0, seekAtWait = 5;
    dtest::FakeView* view = nullptr;
    std::function<void()> seek;
};

// A seek during playback to a frame of the slower part: the frames after it keep their lengths
// from the frame play went on from.
TEST(PlaybackPacerTest, ASeekToALaterFrameKeepsTheFramesOwnLengths) {
    SeekingClock clock;  // outlives the rig's worker
    Rig rig;
    rig.dispatcher.SetPlaybackClock(&clock);
    const int frames = 200;
    rig.decoder.frameCount = frames;
    rig.dispatcher.SetMedia(false, true, frames, 13.0f, 3);
    rig.dispatcher.SetFrameTimes(VariableTime);
    std::vector<std::pair<int, double>> shown;
    double seekAt = -1;
    clock.view = &rig.view;
    clock.seek = [&] {
        seekAt = clock.SecondsAt(clock.Now());
        CommandData data;
        data.frame = 100;
        rig.dispatcher.Dispatch(EVT_GET_RANDOM_FRAME, &data);
    };
    rig.player.onPresent = [&](int frame) { shown.emplace_back(frame, clock.SecondsAt(clock.Now())); };
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    ASSERT_TRUE(rig.view.RunUntil([&] { return !shown.empty() && shown.back().first >= 130; }));
    rig.dispatcher.Dispatch(EVT_PLAY_PAUSE, nullptr);
    rig.view.RunAll();
    rig.dispatcher.SetPlaybackClock(nullptr);
    ASSERT_GE(seekAt, 0.0);
    const auto sought = std::find_if(shown.begin(), shown.end(), [](const auto& s) { return s.first == 100; });
    ASSERT_NE(sought, shown.end());
    ASSERT_GE(shown.end() - sought, 3);
    EXPECT_EQ((sought + 1)->first, 101) << "playback goes on from the frame sought to";
    // The worker was waiting for its next frame at the seek: that frame (101) comes at once, and the
    // pace starts again from it.
    for (auto it = sought + 2; it != shown.end(); ++it) {
        const auto& [frame, at] = *it;
        EXPECT_GE(at + 1e-9, seekAt + VariableTime(frame) - VariableTime(101)) << "frame " << frame << " early";
        EXPECT_LT(at, seekAt + VariableTime(frame) - VariableTime(101) + 0.006) << "frame " << frame << " late";
    }
}

}  // namespace
