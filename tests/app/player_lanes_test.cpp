// The real player's detection lanes under the real dispatcher's playing worker: at 2, 3 and this
// machine's count of lanes, every frame shown carries its own faces. The fake detector's faces name
// their frame (a box whose place and a face count that follow the frame's number, read from its
// picture), and its detections take a time of their own per frame and per lane, so that later
// frames are often done before earlier ones. Played to the clip's end, paused and played on,
// sought while playing, and stopped at once: the frames come in order, each with its picture, its
// face mask and its face count together; a detection that fails keeps the last good faces. In the
// render tests every repaint paints the player, and its picture must be the render of the frame
// shown, with that frame's masks and the effect settings of the paint (the playing worker renders
// the frames it prepares; the GUI thread renders only what the worker could not).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "../core/dispatcher_fakes.h"
#include "../core/player_effects_reference.h"
#include "../detector/detector_test_support.h"
#include "app/player.h"
#include "core/command_dispatcher.h"
#include "detector/detection_lanes.h"
#include "detector/face_detector.h"
#include "player_test_support.h"

namespace {

constexpr int kWidth = 160, kHeight = 90, kFrames = 60;

// Frame n's one face: a box whose place follows n (no two of 16 neighbours overlap), and its count.
cv::Rect FaceOf(int n) { return cv::Rect(4 + (n % 16) * 9, 30, 8, 8); }
int FaceCountOf(int n) { return 1 + n % 3; }
// Frame n's picture: noise of its own (so that every effect setting gives other bytes), its number
// in the green channel of its first pixel.
int FrameOfPicture(const unsigned char* rgb) { return rgb[1]; }

// The clip's frames, decoded up front; a fetch hands the player the frame's picture.
struct ClipDecoder : DispatchDecoder {
    explicit ClipDecoder(Player* p) : player(p) {
        for (int n = 0; n < kFrames; ++n) {
            cv::Mat picture(kHeight, kWidth, CV_8UC3);
            cv::RNG noise(static_cast<uint64_t>(n) + 1);
            noise.fill(picture, cv::RNG::UNIFORM, 0, 256);
            picture.at<cv::Vec3b>(0, 0) = cv::Vec3b(static_cast<uchar>(n * 37 % 256), static_cast<uchar>(n), 90);
            frames.push_back(picture);
        }
    }
    bool FetchFrame(int index) override {
        if (index < 0 || index >= kFrames) return false;
        player->SetDecodedPicture(frames[static_cast<size_t>(index)].data);
        return true;
    }
    Player* player;
    std::vector<cv::Mat> frames;
};

// The player as the dispatcher drives it, as the main window hands the calls on.
struct PlayerAsDispatched : DispatchPlayer {
    explicit PlayerAsDispatched(Player* p) : player(p) {}
    void SetCurrentFrame(int index) override { player->SetCurrentFrame(index); }
    bool PrepareFrame(int index) override { return player->PrepareFrame(index); }
    int PresentPreparedFrame() override { return player->PresentPreparedFrame(); }
    void UpdateMasks() override { player->UpdateMasks(); }
    void ResetMasks() override { player->ResetMasks(); }
    void SetTrackingMode(int mode) override { player->SetTrackingMode(mode); }
    int AheadLanes() override { return player->AheadLanes(); }
    void CopyAhead(int slot, int lane, int index) override { player->CopyAhead(slot, lane, index); }
    void DetectAhead(int lane) override { player->DetectAhead(lane); }
    bool TakeAhead(int slot, int index) override { return player->TakeAhead(slot, index); }
    void PrepareAhead(int lane, int index) override { player->PrepareAhead(lane, index); }
    void ReleaseAheadSlots() override { player->ReleaseAheadSlots(); }
    int WantedAheadLanes() override { return player->WantedAheadLanes(); }
    Player* player;
};

// The fake detector: frame n takes (n % 4) x 1.5 ms, and 1 ms more per lane number, on a lane's
// masker; the faces of the frame whose picture it is.
class LanesHost : public ptest::FakeHost {
public:
    bool ProcessFrame(AIFaceMasker& m, const cv::Mat& picture) override {
        const int n = FrameOfPicture(picture.data);
        int lane = -1;
        // The host's own masker (the GUI thread's detections) is no lane; the list of lanes is
        // the playback thread's while it runs, and it frees it as it ends.
        if (&m != GetFaceMasker())
            for (size_t i = 0; i < player->laneMaskers.size(); ++i)
                if (player->laneMaskers[i].get() == &m) lane = static_cast<int>(i);
        if (lane >= 0) {
            const int now = ++detecting;
            int most = mostDetecting.load();
            while (now > most && !mostDetecting.compare_exchange_weak(most, now)) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds((n % 4) * 1500 + lane * 1000 + extraMicros));
            --detecting;
        }
        if (failing.count(n)) return false;
        m.mask.setTo(255);
        m.mask(FaceOf(n)).setTo(0);
        m.faceCount = FaceCountOf(n);
        return true;
    }
    Player* player = nullptr;
    std::set<int> failing;
    std::atomic<int> detecting{0}, mostDetecting{0};
    std::atomic<int> extraMicros{0};  // added to every lane's detection
};

class PlayerLanes : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "lanes", wxDefaultPosition, wxSize(400, 300));
        player = new Player(frame, &host);
        host.player = player;
        host.padding = 0;
        decoder = std::make_unique<ClipDecoder>(player);
        player->SetSourceKind(3);
        player->fps = 25.0f;
        ASSERT_TRUE(player->AttachVideoFrame(kWidth, kHeight, decoder->frames[0].data));
        player->SetFrameCount(kFrames);
        host.MakeMasker(kWidth, kHeight, nullptr);
        dispatched = std::make_unique<PlayerAsDispatched>(player);
        dispatcher = std::make_unique<CommandDispatcher>(decoder.get(), dispatched.get(), &view);
        dispatcher->SetPlaybackClock(&clock);
        dispatcher->SetMedia(false, true, kFrames, 25.0f, 3);
        view.onRepaint = [this] { CheckShown(); };
    }
    void TearDown() override {
        if (dispatcher) dispatcher->StopPlayback();
        view.RunAll();
        dispatcher.reset();
        frame->Destroy();
    }

    // The frame the counters name is shown with its own picture, mask and face count (a frame
    // whose detection failed with the last good frame's); frames come in order but after a seek.
    // With checkPaint, the player is painted: its picture is the render of that picture through
    // that mask with the settings of the paint, and the GUI thread's renders while playing are
    // counted (off elsewhere: a slow machine's paints would leave the lanes nothing to overlap).
    void CheckShown() {
        if (view.counters.empty()) return;
        const int n = view.counters.back().first;
        const int renders = player->paintRenders;
        if (checkPaint) {
            wxBitmap target(200, 120, 24);
            wxMemoryDC dc(target);
            player->PaintView(dc, target.GetSize());
        }
        if (dispatcher->HasWorker()) rendersWhilePlaying += player->paintRenders - renders;
        PlayerLockGuard guard(player->GetLock());
        ++checks;
        // A repaint of the frame shown (the pause's) checks it again.
        if (!host.failing.count(n) && n != lastShown) facesFrame = n;
        if (n < lastShown && !sought) ++outOfOrder;
        sought = false;
        lastShown = n;
        const int picture = FrameOfPicture(player->sourceBuffer);
        if (picture != n) {
            if (++wrong <= 5) detail += " frame " + std::to_string(n) + " showed picture " + std::to_string(picture) + ";";
            return;
        }
        if (player->ShownFaceCount() != FaceCountOf(facesFrame) || !player->effectMask) {
            if (++wrong <= 5)
                detail += " frame " + std::to_string(n) + " counted " + std::to_string(player->ShownFaceCount()) + ";";
            return;
        }
        const cv::Mat& effect = *player->effectMask;
        const uchar outside = effect.at<uchar>(kHeight - 1, 0);
        auto centre = [](int k) { return (FaceOf(k).tl() + FaceOf(k).br()) / 2; };
        bool own = effect.at<uchar>(centre(facesFrame)) != outside;
        for (int k = facesFrame - 15; k <= facesFrame + 15; ++k)
            if (k != facesFrame) own = own && effect.at<uchar>(centre(k)) == outside;
        if (!own && ++wrong <= 5) detail += " frame " + std::to_string(n) + " masked another frame's face;";
        if (!checkPaint) return;
        cv::Mat reference(kHeight, kWidth, CV_8UC3, player->sourceBuffer);
        reference = reference.clone();
        effectref::Render(reference, effect, host.effect, host.strength, host.feather);
        const cv::Mat painted(kHeight, kWidth, CV_8UC3, player->displayBuffer);
        const cv::Mat differs = painted != reference;
        if (cv::countNonZero(differs.reshape(1)) != 0 && ++wrong <= 5)
            detail += " frame " + std::to_string(n) + " painted another picture than its render;";
    }

    // Plays from the frame shown until `until` holds (on the GUI thread's queue).
    void PlayUntil(const std::function<bool()>& until) {
        dispatcher->Dispatch(EVT_PLAY_PAUSE, nullptr);
        ASSERT_TRUE(dispatcher->HasWorker());
        ASSERT_TRUE(view.RunUntil(until, 20000));
    }
    void Pause() {
        if (dispatcher->HasWorker()) dispatcher->Dispatch(EVT_PLAY_PAUSE, nullptr);
        view.RunAll();
        EXPECT_FALSE(dispatcher->HasWorker());
        EXPECT_EQ(host.detecting.load(), 0) << "a detection outlived the pause";
    }
    void GoTo(int n) {
        sought = true;
        dispatcher->GoToFrame(n);
        view.RunAll();
        CheckShown();
    }
    size_t Shown() const { return view.counters.size(); }

    LanesHost host;
    wxFrame* frame = nullptr;
    Player* player = nullptr;
    std::unique_ptr<ClipDecoder> decoder;
    std::unique_ptr<PlayerAsDispatched> dispatched;
    dtest::FakeView view;
    dtest::FakeClock clock;
    std::unique_ptr<CommandDispatcher> dispatcher;
    int checks = 0, wrong = 0, outOfOrder = 0, lastShown = -1, facesFrame = 0, rendersWhilePlaying = 0;
    bool sought = true;
    bool checkPaint = false;
    std::string detail;
};

TEST_F(PlayerLanes, EveryFrameIsShownWithItsOwnFacesAtEveryCountOfLanes) {
    // The most lanes this machine's cores give playback.
    const int machine = PlaybackDetectionLanes(1000.0, 1.0, UsableCores());
    for (const int lanes : std::set<int>{2, 3, machine}) {
        SCOPED_TRACE(testing::Message() << lanes << " lanes");
        player->SetDetectionLanes(lanes);
        host.failing = {9, 10, 33};
        host.mostDetecting = 0;
        checks = wrong = outOfOrder = 0;
        GoTo(0);
        // To the clip's end: the worker stops at the last frame.
        PlayUntil([&] { return !dispatcher->HasWorker(); });
        Pause();
        EXPECT_EQ(lastShown, kFrames - 1);
        EXPECT_GE(checks, kFrames - 1);
        EXPECT_GE(host.mostDetecting.load(), std::min(lanes, 2)) << "the lanes never detected at once";
        EXPECT_LE(host.mostDetecting.load(), lanes);
        // Paused part way and played on; sought while playing; stopped at once after the start.
        GoTo(5);
        const size_t before = Shown();
        PlayUntil([&] { return Shown() >= before + 7; });
        Pause();
        PlayUntil([&] { return Shown() >= before + 14; });
        EXPECT_TRUE(dispatcher->HasWorker());
        GoTo(40);
        EXPECT_TRUE(view.RunUntil([&] { return lastShown >= 45; }, 20000));
        Pause();
        dispatcher->Dispatch(EVT_PLAY_PAUSE, nullptr);
        Pause();
        EXPECT_EQ(wrong, 0) << "of " << checks << " frames shown:" << detail;
        EXPECT_EQ(outOfOrder, 0);
        EXPECT_EQ(host.detecting.load(), 0);
    }
}

// The playing worker renders each frame it prepares, one frame at a time and from frames detected
// ahead: with the settings unchanged the GUI thread renders none while playing, and every paint
// shows the render of its own frame (a frame whose detection failed with the last good faces).
// Paused, a seek is rendered by the GUI thread as before.
TEST_F(PlayerLanes, ThePlayingWorkerRendersTheFramesItShowsAndTheGuiThreadNone) {
    checkPaint = true;
    for (const int lanes : {1, 3}) {
        SCOPED_TRACE(testing::Message() << lanes << " lane(s)");
        player->SetDetectionLanes(lanes);
        host.failing = {20, 21};
        GoTo(0);
        checks = wrong = rendersWhilePlaying = 0;
        const int paintedAhead = player->paintsRenderedAhead, renderedAhead = player->aheadRenders;
        PlayUntil([&] { return !dispatcher->HasWorker(); });
        Pause();
        EXPECT_EQ(lastShown, kFrames - 1);
        EXPECT_EQ(rendersWhilePlaying, 0) << "the GUI thread rendered frames while playing";
        EXPECT_GE(player->paintsRenderedAhead - paintedAhead, kFrames - 1);
        EXPECT_GE(player->aheadRenders - renderedAhead, kFrames - 1);
        const int renders = player->paintRenders;
        GoTo(12);
        EXPECT_EQ(player->paintRenders, renders + 1) << "a seek while paused was not rendered by its paint";
        EXPECT_EQ(wrong, 0) << "of " << checks << " frames shown:" << detail;
    }
}

// An effect setting changed while playing shows on the next paint: the frames the worker rendered
// before the change (at most the one shown and the one after it) are rendered again by the GUI
// thread with the new settings, the frames after them are the worker's again.
TEST_F(PlayerLanes, ASettingChangedWhilePlayingShowsOnTheNextPaint) {
    struct Settings {
        int effect, strength, feather;
    };
    const std::vector<Settings> changes = {{1, 7, 4}, {1, 7, 9}, {2, 3, 9}, {0, 3, 9}, {1, 2, 0}};
    checkPaint = true;
    for (const int lanes : {1, 3}) {
        SCOPED_TRACE(testing::Message() << lanes << " lane(s)");
        player->SetDetectionLanes(lanes);
        host.failing.clear();
        host.effect = 1;
        host.strength = 4;
        host.feather = 4;
        GoTo(0);
        checks = wrong = rendersWhilePlaying = 0;
        const int paintedAhead = player->paintsRenderedAhead;
        size_t made = 0;
        view.onRepaint = [&] {
            // Every ten frames from frame 5 the next change, made right before the frame's paint.
            if (made < changes.size() && !view.counters.empty() &&
                view.counters.back().first >= 5 + 10 * static_cast<int>(made)) {
                host.effect = changes[made].effect;
                host.strength = changes[made].strength;
                host.feather = changes[made].feather;
                ++made;
            }
            CheckShown();
        };
        PlayUntil([&] { return !dispatcher->HasWorker(); });
        Pause();
        view.onRepaint = [this] { CheckShown(); };
        EXPECT_EQ(made, changes.size());
        EXPECT_EQ(lastShown, kFrames - 1);
        EXPECT_GE(rendersWhilePlaying, static_cast<int>(changes.size())) << "a frame rendered before a change was shown";
        EXPECT_LE(rendersWhilePlaying, 2 * static_cast<int>(changes.size()));
        EXPECT_GE(player->paintsRenderedAhead - paintedAhead, kFrames - 1 - 2 * static_cast<int>(changes.size()));
        EXPECT_EQ(wrong, 0) << "of " << checks << " frames shown:" << detail;
    }
}

// Playing with two lanes, the player comes to want five (as when the machine gets busier and its
// detections slower): the worker lets its frames ahead end, makes the lanes again on its own thread
// and plays on with five at once, every frame still with its own faces, in order.
TEST_F(PlayerLanes, ThePlayingWorkerTakesMoreLanesWhenThePlayerWantsThem) {
    player->SetDetectionLanes(2);
    GoTo(0);
    PlayUntil([&] { return Shown() >= 5; });
    EXPECT_LE(host.mostDetecting.load(), 2);
    player->SetDetectionLanes(5);
    EXPECT_TRUE(view.RunUntil([&] { return host.mostDetecting.load() > 2 || !dispatcher->HasWorker(); }, 20000));
    EXPECT_GT(host.mostDetecting.load(), 2) << "the worker kept its two lanes";
    EXPECT_TRUE(view.RunUntil([&] { return !dispatcher->HasWorker(); }, 20000));
    Pause();
    EXPECT_EQ(lastShown, kFrames - 1);
    EXPECT_EQ(wrong, 0) << "of " << checks << " frames shown:" << detail;
    EXPECT_EQ(outOfOrder, 0);
}

// Detections that fall behind (each far slower than the worker's own part of a frame, as while
// the sessions asked for at a play's start are still being made): the worker takes the lanes the
// player comes to want at its next frame, not a second of the clip later.
TEST_F(PlayerLanes, AWorkerWaitingForItsDetectionsTakesTheLanesWantedAtOnce) {
    host.extraMicros = 150000;
    player->SetDetectionLanes(2);
    GoTo(0);
    PlayUntil([&] { return Shown() >= 3; });
    player->SetDetectionLanes(5);
    const int wantedAt = lastShown;
    EXPECT_TRUE(view.RunUntil([&] { return host.mostDetecting.load() > 2 || !dispatcher->HasWorker(); }, 20000));
    EXPECT_GT(host.mostDetecting.load(), 2);
    EXPECT_LE(lastShown, wantedAt + 4) << "the worker took the lanes only at frame " << lastShown;
    Pause();
    EXPECT_EQ(wrong, 0) << "of " << checks << " frames shown:" << detail;
    EXPECT_EQ(outOfOrder, 0);
}

// Without a fixed count the lanes follow the machine: the clip's rate and the measured detection
// time (none without a loaded detector: two), within the usable cores.
TEST_F(PlayerLanes, TheLanesFollowTheMachine) {
    EXPECT_EQ(player->DetectionLanes(Player::LaneUse::Playback), PlaybackDetectionLanes(25.0, 0, UsableCores()));
    EXPECT_EQ(player->DetectionLanes(Player::LaneUse::Export),
              ExportDetectionLanes(UsableCores()));
    EXPECT_EQ(player->AheadLanes(), 2);
    player->ReleaseAheadSlots();
    player->SetDetectionLanes(5);
    EXPECT_EQ(player->AheadLanes(), 5);
    EXPECT_EQ(player->laneMaskers.size(), 5u);
    // The worker's end keeps the lanes for the next play; the media's close frees them.
    player->ReleaseAheadSlots();
    EXPECT_EQ(player->laneMaskers.size(), 5u);
    player->ReleaseFrameBuffers();
    EXPECT_TRUE(player->laneMaskers.empty());
}

// With a loaded detector (a small test model; the fake host still finds the faces), playback takes
// the sessions the detector has and has the others made on the detector's own thread, the worker
// taking them as they come. Paused and played again, nothing is made again: the sessions and the
// lanes' maskers stay while the media is open, and the sessions beyond the ones the detector loads
// with go when it closes.
TEST_F(PlayerLanes, PauseAndPlayAgainMakeNoSessionsAgain) {
    std::unique_ptr<FaceDetector> detector = dtest::Loaded(dtest::Model("mapping.onnx"));
    ASSERT_TRUE(detector) << "the test model did not load";
    host.MakeMasker(kWidth, kHeight, detector.get());
    ASSERT_EQ(detector->SessionCount(), FaceDetector::kSessionsAtLoad);
    constexpr int kLanes = 4;
    player->SetDetectionLanes(kLanes);
    // Played from the start until the worker took them (again when the clip ended first).
    for (int run = 0; run < 5 && host.mostDetecting.load() <= FaceDetector::kSessionsAtLoad; ++run) {
        GoTo(0);
        PlayUntil([&] { return host.mostDetecting.load() > FaceDetector::kSessionsAtLoad || !dispatcher->HasWorker(); });
        Pause();
    }
    EXPECT_GT(host.mostDetecting.load(), FaceDetector::kSessionsAtLoad) << "the worker never took the sessions made beside it";
    EXPECT_EQ(detector->SessionCount(), kLanes);
    const int made = detector->SessionsMade();
    EXPECT_EQ(made, kLanes);
    const AIFaceMasker* firstLane = player->LaneMasker(0);
    for (int round = 0; round < 3; ++round) {
        GoTo(10 * round);
        const size_t before = Shown();
        PlayUntil([&] { return Shown() >= before + 6 || !dispatcher->HasWorker(); });
        Pause();
    }
    EXPECT_EQ(detector->SessionsMade(), made) << "a pause and play made sessions again";
    EXPECT_EQ(player->LaneMasker(0), firstLane) << "a pause and play made the lanes' maskers again";
    EXPECT_EQ(wrong, 0) << "of " << checks << " frames shown:" << detail;
    // The media closes: the lanes and the extra sessions go (before the detector does).
    player->ReleaseFrameBuffers();
    EXPECT_EQ(detector->SessionCount(), FaceDetector::kSessionsAtLoad);
    host.MakeMasker(kWidth, kHeight, nullptr);
}

}  // namespace
