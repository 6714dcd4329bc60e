// The player's tracking step with the real face masker on a shared face photo: what it sends to
// the dispatcher (the shape at the tracked frame and the shape update), and the cases that send
// nothing.
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <wx/frame.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/player.h"
#include "core/image_processing.h"
#include "core/layer_buffers.h"
#include "core/vertex_list.h"
#include "gui_support.h"
#include "player_test_support.h"

namespace {

class PlayerTrackStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        PTEST_REQUIRE_DETECTOR();
        const std::string photo = vptest::FacePhoto("selfie-1.jpg");
        if (!vptest::FileExists(photo)) GTEST_SKIP() << "shared face photo absent, test skipped: " << photo;
        cv::Mat bgr = cv::imread(photo, cv::IMREAD_COLOR);
        ASSERT_FALSE(bgr.empty()) << photo;
        const double scale = 640.0 / bgr.cols;
        cv::resize(bgr, bgr, cv::Size(640, static_cast<int>(bgr.rows * scale) / 2 * 2));
        cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
        w = rgb.cols;
        h = rgb.rows;
        cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);

        frame = new wxFrame(nullptr, wxID_ANY, "player", wxPoint(0, 0), wxSize(800, 600));
        player = new Player(frame, &host, wxDefaultPosition);
        player->fps = 25.0f;
        player->SetSourceKind(3);
        ASSERT_TRUE(player->AttachVideoFrame(w, h, rgb.data));
        player->SetFrameCount(100);
        host.MakeMasker(w, h, ptest::SharedDetector());
        // Where the face is: the masker's own detection on the photo.
        ASSERT_TRUE(host.masker->Process(rgb));
        ASSERT_GE(host.masker->faces.size(), 1u) << "no face found in " << photo;
        faceBox = host.masker->faces[0].box;
        buffers = std::make_unique<LayerBuffers>(w, h);
        AddLayerBuffer(buffers.get(), 4, w, h);
        player->SetLayerBuffers(buffers.get());
        player->layerManager = &panel;
        player->SetTrackingMode(2);
        host.baseFrame = 20;
    }
    void TearDown() override {
        if (player) {
            player->currentList = nullptr;
            player->layerManager = nullptr;
            player->SetLayerBuffers(nullptr);
        }
        DeleteVertexList(shape);
        ClearSent();
        if (frame) frame->Destroy();
        vptest::Pump(20);
    }

    // A rectangular shape over `box` as the current shape.
    void ShapeOver(const cv::Rect& box) {
        const cv::Point2f points[4] = {{static_cast<float>(box.x), static_cast<float>(box.y)},
                                       {static_cast<float>(box.br().x - 1), static_cast<float>(box.y)},
                                       {static_cast<float>(box.br().x - 1), static_cast<float>(box.br().y - 1)},
                                       {static_cast<float>(box.x), static_cast<float>(box.br().y - 1)}};
        DeleteVertexList(shape);
        shape = VertexList::FromPoints(nullptr, points, 4);
        player->currentList = shape;
    }
    void Step(const cv::Mat& previousGrey, int offset) {
        unsigned char* previous = previousGrey.data;
        unsigned char* current = grey.data;
        player->TrackStep(rgb.data, &previous, &current, offset);
    }
    // Forgets what was sent, freeing the shapes handed over.
    void ClearSent() {
        for (auto& sent : host.dispatched)
            if (sent.first == EVT_SHAPE_AT_FRAME) DeleteVertexList(sent.second.list);
        host.dispatched.clear();
    }
    std::vector<int> SentIds() const {
        std::vector<int> ids;
        for (const auto& sent : host.dispatched) ids.push_back(sent.first);
        return ids;
    }

    ptest::FakeHost host;
    ptest::OneRowPanel panel{4, 100};
    wxFrame* frame = nullptr;
    Player* player = nullptr;
    cv::Mat rgb, grey;
    int w = 0, h = 0;
    cv::Rect faceBox;
    std::unique_ptr<LayerBuffers> buffers;
    VertexList* shape = nullptr;
};

TEST_F(PlayerTrackStepTest, ModeTwoSendsTheFaceFoundInTheShapeAtTheBaseFramePlusTheOffset) {
    ShapeOver(faceBox);
    Step(grey, 3);
    ASSERT_EQ(SentIds(), (std::vector<int>{EVT_SHAPE_AT_FRAME, EVT_SHAPE_UPDATE}));
    const PlayerCommand& shapeSent = host.dispatched[0].second;
    EXPECT_EQ(shapeSent.layerId, 4);
    EXPECT_EQ(shapeSent.frameIndex, 23);
    ASSERT_NE(shapeSent.list, nullptr);
    EXPECT_NE(shapeSent.list, shape);
    EXPECT_EQ(shapeSent.list->GetEditFlags(), 0x40u);
    EXPECT_TRUE(shapeSent.list->visible);
    EXPECT_TRUE(shapeSent.list->editable);
    // The new shape lies on the face: its box overlaps the face's box by most of its area.
    const VertexBox box = shapeSent.list->GetBoundingBox();
    const cv::Rect traced(box.minX, box.minY, box.maxX - box.minX + 1, box.maxY - box.minY + 1);
    EXPECT_GT((traced & faceBox).area(), traced.area() / 2) << traced << " against the face " << faceBox;
    const PlayerCommand& update = host.dispatched[1].second;
    EXPECT_EQ(update.layerId, 4);
    EXPECT_EQ(update.frameIndex, 23);
}

TEST_F(PlayerTrackStepTest, NothingIsSentWhenAStageFails) {
    cv::Mat cut;
    cv::bitwise_not(grey, cut);  // the previous frame is another scene
    const cv::Rect corner(0, 0, std::max(8, faceBox.x / 2), std::max(8, faceBox.y / 2));
    struct Case {
        const char* name;
        int mode;
        bool shape;
        cv::Rect box;
        bool sceneCut;
        bool layerPanels;
    };
    const Case cases[] = {
        {"a scene cut", 2, true, faceBox, true, true},
        {"mode 0", 0, true, faceBox, false, true},
        {"mode 1", 1, true, faceBox, false, true},
        {"mode 3", 3, true, faceBox, false, true},
        {"mode 4", 4, true, faceBox, false, true},
        {"no current shape", 2, false, faceBox, false, true},
        {"a box without a face", 2, true, corner, false, true},
        {"no layer panels (layer -1, no mask to trace into)", 2, true, faceBox, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.dispatched.clear();
        player->SetTrackingMode(c.mode);
        player->layerManager = c.layerPanels ? &panel : nullptr;
        if (c.shape)
            ShapeOver(c.box);
        else
            player->currentList = nullptr;
        Step(c.sceneCut ? cut : grey, 3);
        EXPECT_TRUE(host.dispatched.empty()) << host.dispatched.size() << " commands sent";
    }
}

// The step runs on a thread of its own while the test holds one of the player's locks: it waits
// for the detection lock and then the player lock before it searches the frame, and while it
// waits for the detection lock it holds no player lock (the lock order: detection lock first).
// Once the lock is given back, the step goes on and sends its shape.
TEST_F(PlayerTrackStepTest, TheStepSearchesUnderTheDetectionLockThenThePlayerLock) {
    ShapeOver(faceBox);
    struct Case {
        const char* held;
        bool playerLock;  // the player lock, else the detection lock
    };
    const Case cases[] = {{"the player lock", true}, {"the detection lock", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        ClearSent();
        if (c.playerLock)
            player->GetLock().lock();
        else
            player->detectLock.lock();
        std::atomic<bool> done{false};
        std::thread stepper([&] {
            Step(grey, 3);
            done = true;
        });
        // Long enough for a step that did not wait to end (a detection takes some tens of
        // milliseconds); a step that waits, as it should, cannot end meanwhile on any machine.
        bool playerLockFree = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        while (!done && std::chrono::steady_clock::now() < until) {
            if (!c.playerLock) {
                if (player->GetLock().try_lock())
                    player->GetLock().unlock();
                else
                    playerLockFree = false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const bool endedWhileHeld = done;
        if (c.playerLock)
            player->GetLock().unlock();
        else
            player->detectLock.unlock();
        stepper.join();
        EXPECT_FALSE(endedWhileHeld) << "the step ended while the test held " << c.held;
        EXPECT_TRUE(playerLockFree) << "the step held the player lock while it waited for the detection lock";
        EXPECT_EQ(SentIds(), (std::vector<int>{EVT_SHAPE_AT_FRAME, EVT_SHAPE_UPDATE}));
    }
}

}  // namespace
