// A fake main window for the player tests, and the shared face detector.
#pragma once

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "app/player_host.h"
#include "detector/face_detector.h"
#include "detector/face_masker.h"
#include "test_support.h"

namespace ptest {

// The real detector, loaded once per test program; null when the model is absent or fails.
inline FaceDetector* SharedDetector() {
    static std::unique_ptr<FaceDetector> detector;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::string path = vptest::ProgramDir() + "/data/data6l.dat";
        if (!vptest::FileExists(path)) path = vptest::SharedModel();
        if (vptest::FileExists(path)) {
            auto d = std::make_unique<FaceDetector>();
            if (d->ReadModel(path)) detector = std::move(d);
        }
    }
    return detector.get();
}

// Where SharedDetector looks for the model, for the message of a skipped test.
inline std::string DetectorModelPlaces() {
    return vptest::ProgramDir() + "/data/data6l.dat or " + vptest::SharedModel();
}

}  // namespace ptest

// Skips the current test, naming the model files looked for, when the real detector cannot be
// loaded (the shared folder with the model is absent): the main window then reports every frame's
// detection as failed, which such a test does not expect.
#define PTEST_REQUIRE_DETECTOR()                                                                  \
    do {                                                                                          \
        if (!::ptest::SharedDetector())                                                           \
            GTEST_SKIP() << "detector model absent, test skipped: " << ::ptest::DetectorModelPlaces(); \
    } while (0)

namespace ptest {

class FakeHost : public PlayerHost {
public:
    void Dispatch(int id, PlayerCommand* data) override { dispatched.emplace_back(id, data ? *data : PlayerCommand{}); }
    AIFaceMasker* GetFaceMasker() override { return masker.get(); }
    bool ProcessFrame(AIFaceMasker& m, const cv::Mat& frame) override {
        ++processCalls;
        if (throwInDetection) throw std::runtime_error("runtime failure in the detector");
        if (failDetection) return false;
        if (fakeFace.area() > 0) {
            // One "face" where the test says, without the detector.
            m.mask.setTo(255);
            m.mask(fakeFace).setTo(0);
            m.faceCount = 1;
            return true;
        }
        return PlayerHost::ProcessFrame(m, frame);
    }
    int GetEffectIndex() override { return effect; }
    int GetStrength() override { return strength; }
    int GetFeather() override { return feather; }
    int GetPadding() override { return padding; }
    void LockDecoder() override { ++decoderLocks; }
    void UnlockDecoder() override {}
    bool IsPlaying() override { return playing; }
    int GetTrackingBaseFrame() override { return baseFrame; }
    void ReportDetectionFailure(const wxString& text) override { reports.push_back(text); }

    void MakeMasker(int width, int height, FaceDetector* detector) {
        masker = std::make_unique<AIFaceMasker>(width, height, detector);
    }

    std::unique_ptr<AIFaceMasker> masker;
    // Read by a playing worker as well (it renders the frames it prepares).
    std::atomic<int> effect{1}, strength{4}, feather{4}, padding{4};
    bool playing = false;
    int baseFrame = 0;
    bool failDetection = false;
    cv::Rect fakeFace;  // when not empty, every detection finds one face there
    bool throwInDetection = false;
    // Counted on every thread that detects or locks (the export detects on several at once).
    std::atomic<int> processCalls{0};
    std::atomic<int> decoderLocks{0};
    std::vector<std::pair<int, PlayerCommand>> dispatched;
    std::vector<wxString> reports;
};

// The layer panels with one selected row of layer `layerId`, over a timeline of `frames` frames.
class OneRowPanel : public PlayerLayerPanel {
public:
    OneRowPanel(int layerId, int frames) : layer(layerId), timelineFrames(frames) {}
    int GetSelectedRow() override { return 0; }
    int GetRowLayerId(int) override { return layer; }
    int GetSelectionStart() override { return 0; }
    int GetSelectionEnd() override { return 0; }
    void SetSelection(int, int) override {}
    int GetTimelineFrameCount() override { return timelineFrames; }
    void RefreshManager() override { ++refreshes; }
    void RefreshCurrentRow() override {}
    int layer;
    int timelineFrames;
    int refreshes = 0;
};

}  // namespace ptest
