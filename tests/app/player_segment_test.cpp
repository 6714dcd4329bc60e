// The player's interpolate / remove-interpolation command over a layer store.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>

#include "app/player.h"
#include "core/layer_buffers.h"
#include "core/vertex_list.h"
#include "gui_support.h"
#include "layers/layer_store.h"
#include "player_test_support.h"

namespace {

constexpr int W = 120, H = 100;

VertexList* Square(LayerBuffers* buffers, float x) {
    const cv::Point2f points[4] = {{x, 20}, {x + 40, 20}, {x + 40, 60}, {x, 60}};
    VertexList* list = VertexList::FromPoints(FindLayerBuffer(buffers, 1), points, 4);
    list->SetLayerId(1);
    return list;
}

}  // namespace

// At the left key of a segment the command removes the segment after it; between two keys without
// one it makes one.
TEST(PlayerSegmentCommand, TogglesTheInterpolationAtALeftKey) {
    VertexList::SetFrameSize(W, H);
    auto buffers = std::make_unique<LayerBuffers>(W, H);
    auto store = std::make_unique<LayerStore>(30, 25.0f, W, H, buffers.get());
    AddLayerBuffer(buffers.get(), 1, W, H);
    store->NewLayer(1, 0);
    store->AddKeyShape(1, 10, Square(buffers.get(), 20));
    store->AddKeyShape(1, 14, Square(buffers.get(), 40));
    ASSERT_NE(store->CreateSegment(1, 10, 14), nullptr);
    ASSERT_EQ(store->GetTotalShapeCount(), 5);

    ptest::FakeHost host;
    ptest::OneRowPanel panel{1, 30};
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "player", wxPoint(0, 0), wxSize(400, 300));
    Player* player = new Player(frame, &host, wxDefaultPosition);
    player->layerStore = store.get();
    player->layerManager = &panel;
    player->frameCount = 30;

    player->currentFrame = 10;  // the left key
    player->HandleCommand(103);
    EXPECT_EQ(store->GetTotalShapeCount(), 2);
    EXPECT_FALSE(store->IsLeftKeyFrame(1, 10));
    EXPECT_FALSE(store->IsRightKeyFrame(1, 14));
    for (int f = 11; f <= 13; ++f) EXPECT_EQ(store->GetShape(1, f), nullptr);
    EXPECT_EQ(panel.refreshes, 1);

    player->currentFrame = 12;  // between the keys again: a new segment
    player->HandleCommand(103);
    EXPECT_EQ(store->GetTotalShapeCount(), 5);
    EXPECT_TRUE(store->IsLeftKeyFrame(1, 10));

    player->layerStore = nullptr;
    player->layerManager = nullptr;
    frame->Destroy();
    vptest::Pump(20);
}
