// A test fixture holding a shown layer manager over a sample store: the host that records the
// manager's commands (cleared once the manager is built), the store and the frame.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "panels/layer_manager.h"
#include "panels_test_support.h"

namespace paneltest {

class ManagerFixture : public ::testing::Test {
protected:
    // A store of `frames` frames with layers 1..layers, shown in a manager.
    void Make(int frames, int layers) {
        sample = std::make_unique<SampleStore>(frames, layers);
        view = std::make_unique<ManagerFrame>(&host, sample->store());
        host.Clear();
    }
    void TearDown() override {
        view.reset();
        sample.reset();
    }
    LayerManager* m() const { return view->manager(); }

    RecordingHost host;
    std::unique_ptr<SampleStore> sample;
    std::unique_ptr<ManagerFrame> view;
};

}  // namespace paneltest
