// The tracking step with a stand-in face search and receiver.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "core/layer_buffers.h"
#include "core/vertex_list.h"
#include "layers/layer_store.h"
#include "layers/tracking_step.h"

namespace {

constexpr int W = 160;
constexpr int H = 120;

class TrackingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The frame size is set on the VertexList class, not on one object, so it is in place
        // before the first shape is built.
        VertexList::SetFrameSize(W, H);
        buffers = std::make_unique<LayerBuffers>(W, H);
        // The buffers are added under id 4, the same id as selectedLayer below.
        AddLayerBuffer(buffers.get(), 4, W, H);
        grey = cv::Mat(H, W, CV_8UC1);
        // Blocks of 16 pixels alternate between 30 and 220. Against a uniform grey frame this
        // counts as a cut; against itself it does not.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) grey.at<uchar>(y, x) = ((x / 16 + y / 16) % 2) ? 220 : 30;
        colour = cv::Mat(H, W, CV_8UC3, cv::Scalar(50, 60, 70));
        const cv::Point2f points[4] = {{40, 30}, {100, 30}, {100, 90}, {40, 90}};
        current = VertexList::FromPoints(nullptr, points, 4);
        context.currentList = current;
        context.trackingMode = 2;
        context.selectedLayer = 4;
        context.baseFrame = 10;
        context.width = W;
        context.height = H;
        context.layerBuffers = buffers.get();
        // The lock callbacks count up and down, so a value of 0 after a step means that every lock
        // was matched by an unlock.
        context.lockPlayer = [this] { ++locks; };
        context.unlockPlayer = [this] { --locks; };
        // The search succeeds only when a test has prepared a face mask. The assignment shares the
        // pixels of that mask rather than copying them.
        context.findFaceInRect = [this](const cv::Mat& frame, const cv::Rect& rect, cv::Mat* mask) {
            ++searches;
            searchedRect = rect;
            EXPECT_EQ(frame.at<cv::Vec3b>(0, 0), cv::Vec3b(50, 60, 70));
            if (face.empty()) return false;
            *mask = face;
            return true;
        };
        // The receiver takes ownership of the list: each new shape frees the previous one through
        // DeleteVertexList.
        context.sendShapeAtFrame = [this](int layer, int frame, VertexList* list) {
            sentLayer = layer;
            sentFrame = frame;
            received.reset(list);
        };
        context.sendShapeUpdate = [this](int, int frame) { updatedFrame = frame; };
    }
    // The fixture still owns the shape being edited after a step; the context only borrows it.
    void TearDown() override { DeleteVertexList(current); }

    // The planes go in as pointers to pointers, with the previous frame first and the checkerboard
    // as the next one. The offset is added to baseFrame 10, so the default of 3 reports frame 13.
    TrackStepResult Step(const cv::Mat& previous, int offset = 3) {
        unsigned char* p = previous.data;
        unsigned char* n = grey.data;
        return TrackStep(context, colour.data, &p, &n, offset);
    }

    void FaceDisc(int x, int y, int r) {
        face = cv::Mat::zeros(H, W, CV_8UC1);
        cv::circle(face, cv::Point(x, y), r, cv::Scalar(255), -1);
    }
    void FaceRect(int x, int y, int w, int h) {
        face = cv::Mat::zeros(H, W, CV_8UC1);
        face(cv::Rect(x, y, w, h)).setTo(255);
    }

    struct Deleter {
        void operator()(VertexList* l) const { DeleteVertexList(l); }
    };
    std::unique_ptr<LayerBuffers> buffers;
    cv::Mat grey, colour, face;
    VertexList* current = nullptr;
    TrackingContext context;
    // The value -9 matches no layer or frame used in these tests, so finding it afterwards means
    // that nothing was sent.
    int locks = 0, searches = 0, sentLayer = -9, sentFrame = -9, updatedFrame = -9;
    cv::Rect searchedRect;
    std::unique_ptr<VertexList, Deleter> received;
};

}  // namespace

// A face is ready to be found, so a search count of 0 shows that the cut is detected before the
// search would run.
TEST_F(TrackingTest, ACutRunsNoDetection) {
    FaceRect(50, 40, 30, 50);
    const cv::Mat uniform(H, W, CV_8UC1, cv::Scalar(128));
    EXPECT_EQ(Step(uniform), TrackStepResult::SceneChange);
    EXPECT_EQ(searches, 0);
    EXPECT_EQ(sentFrame, -9);
}

// Of the modes 0 to 4 only mode 2 searches for a face. The others return NoFace even with one
// available, and never take the player lock.
TEST_F(TrackingTest, OtherModesSendNothing) {
    FaceRect(50, 40, 30, 50);
    for (int mode : {0, 1, 3, 4}) {
        context.trackingMode = mode;
        EXPECT_EQ(Step(grey), TrackStepResult::NoFace) << mode;
    }
    EXPECT_EQ(searches, 0);
    EXPECT_EQ(sentFrame, -9);
    EXPECT_EQ(locks, 0);
}

// The missing shape is noticed before the search, which is why two steps leave the search count at
// 1.
TEST_F(TrackingTest, NoShapeOrNoFaceSendsNothing) {
    context.currentList = nullptr;
    EXPECT_EQ(Step(grey), TrackStepResult::NoShape);
    context.currentList = current;
    EXPECT_EQ(Step(grey), TrackStepResult::NoFace);  // the search finds nothing
    EXPECT_EQ(searches, 1);
    // The shape's corners run from 40 to 100 and from 30 to 90 inclusive, which makes the
    // rectangle 61 pixels on each side.
    EXPECT_EQ(searchedRect, cv::Rect(40, 30, 61, 61));
    EXPECT_EQ(sentFrame, -9);
}

TEST_F(TrackingTest, SmallFaceKeepsEveryContourCorner) {
    FaceDisc(70, 60, 21);  // traced area about 1380
    ASSERT_EQ(Step(grey, 3), TrackStepResult::Sent);
    EXPECT_EQ(sentLayer, 4);
    EXPECT_EQ(sentFrame, 13);
    EXPECT_EQ(updatedFrame, 13);
    ASSERT_TRUE(received);
    const size_t exact = received->GetCount();  // tolerance 0: every contour corner stays
    EXPECT_GT(exact, 24u);
    EXPECT_EQ(received->GetEditFlags(), 0x40u);
    EXPECT_EQ(locks, 0);
    const VertexBox box = received->GetBoundingBox();
    // The disc reaches 21 pixels either side of x = 70, hence 49 and 91, with a pixel allowed for
    // tracing.
    EXPECT_NEAR(box.minX, 49, 1);
    EXPECT_NEAR(box.maxX, 91, 1);
    // A disc of more than 2000 pixels is simplified with the tolerance.
    FaceDisc(70, 60, 30);
    ASSERT_EQ(Step(grey, 3), TrackStepResult::Sent);
    EXPECT_LT(received->GetCount(), exact);
}

TEST_F(TrackingTest, LargeFaceIsSimplified) {
    // At 70 x 60 = 4200 pixels the face is above the size where simplification starts, so its
    // outline shrinks to the four corners.
    FaceRect(40, 30, 70, 60);
    LayerStore store(30, 25.0f, W, H, buffers.get());
    context.layerStore = &store;
    ASSERT_EQ(Step(grey, 0), TrackStepResult::Sent);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->GetCount(), 4u);
    EXPECT_EQ(sentFrame, 10);
    EXPECT_EQ(store.GetCachedPointCount(), 4);  // the shape being edited went to the store's cache
}

// Here the search reports success but its mask is blank. That result is kept apart from NoFace,
// and no shape is sent.
TEST_F(TrackingTest, EmptyFaceMaskTracesNothing) {
    face = cv::Mat::zeros(H, W, CV_8UC1);
    EXPECT_EQ(Step(grey), TrackStepResult::EmptyTrace);
    EXPECT_EQ(sentFrame, -9);
}
