// The video export with several detections at once (three, and as many as this machine's cores
// give the export) writes the very file the export with one detection after another writes: the
// same bytes, the same face count, the same detection failures. The faces come from the real
// detector (which makes the sessions the lanes need), or from a fake one that takes its own time
// on each frame and lane (so that later frames are done before earlier ones), puts one face where
// the frame says and fails on some frames (which then keep the last good mask, in frame order).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "clip_export_fixture.h"
#include "detector/detection_lanes.h"

namespace {

using exporttest::ClipExportTest;
using exporttest::FileBytes;

// The model as the shared detector finds it, loaded with `sessions` detections at once; null when
// it cannot be loaded.
std::unique_ptr<FaceDetector> LoadDetector(int sessions) {
    std::string path = vptest::ProgramDir() + "/data/data6l.dat";
    if (!vptest::FileExists(path)) path = vptest::SharedModel();
    auto detector = std::make_unique<FaceDetector>();
    detector->detectionsAtOnce = sessions;
    if (!vptest::FileExists(path) || !detector->ReadModel(path)) return nullptr;
    return detector;
}

// The clip's frames, detected by a fake: frame i takes 6 ms when i % 3 == 0 and 0.5 ms otherwise,
// and 2 ms more on every other lane's masker, finds one face whose place moves with i, and fails on
// the frames in `failing`.
class TimedFakeHost : public exporttest::ClipHost {
public:
    bool ProcessFrame(AIFaceMasker& m, const cv::Mat& picture) override {
        if (!fake) return ClipHost::ProcessFrame(m, picture);
        const int i = FrameOf(picture);
        if (i < 0) return false;
        const bool slowLane = player && player->LaneMasker(1) == &m;
        {
            std::lock_guard<std::mutex> guard(seenLock);
            maskersSeen.insert(&m);
        }
        std::this_thread::sleep_for(std::chrono::microseconds((i % 3 == 0 ? 6000 : 500) + (slowLane ? 2000 : 0)));
        if (failing.count(i)) return false;
        m.mask.setTo(255);
        const cv::Rect face = cv::Rect(8 + 5 * i, 20 + 2 * (i % 7), 60, 70) & cv::Rect(0, 0, m.mask.cols, m.mask.rows);
        m.mask(face).setTo(0);
        m.faceCount = 1 + i % 2;  // a count of its own, to be summed in frame order or not at all
        return true;
    }
    // The index of the clip frame the picture is, -1 for none.
    int FrameOf(const cv::Mat& picture) const {
        for (size_t i = 0; i < frames.size(); ++i)
            if (frames[i].size() == picture.size() && picture.isContinuous() &&
                std::memcmp(frames[i].data, picture.data, frames[i].total() * 3) == 0)
                return static_cast<int>(i);
        return -1;
    }
    bool fake = false;
    std::set<int> failing;
    std::mutex seenLock;
    std::set<const AIFaceMasker*> maskersSeen;  // the lanes that detected
};

// The fixture's clip opening, with the timed host, its frame size kept in the export.
class ExportLanesE2E : public ClipExportTest {
protected:
    void Open(const std::string& clip, FaceDetector* withDetector, bool fake, int effect) {
        timed.fake = fake;
        timed.realDetection = !fake;
        timed.effect = effect;
        detector = withDetector;
        ASSERT_NO_FATAL_FAILURE(OpenClip(clip, 20, "lanes", false, &timed));
        ExportSettings& s = player->exportSettings;
        s.srcWidth = s.outWidth = timed.frames[0].cols;
        s.srcHeight = s.outHeight = timed.frames[0].rows;
        s.scale = 1.0f;
        s.cropOn = false;
    }
    TimedFakeHost timed;
};

TEST_F(ExportLanesE2E, DetectionsAtOnceWriteTheFileOfOneAfterAnother) {
    std::unique_ptr<FaceDetector> detector = LoadDetector(1);
    if (!detector) GTEST_SKIP() << "detector model absent or not loadable: " << ptest::DetectorModelPlaces();
    ASSERT_EQ(detector->SessionCount(), 1);
    const int machine = ExportDetectionLanes(UsableCores());
    struct Case {
        const char* clip;
        const char* out;
        bool fake;  // the timed fake's faces, else the detector's
        int effect;
        std::vector<int> lanes;  // the first one after another
    } cases[] = {{"face_zoom.mp4", "zoom_blur.mp4", false, 1, {1, machine}},
                 {"face_zoom.mp4", "zoom_pixelate.avi", false, 2, {1, 3}},
                 {"h264_noaudio.mp4", "timed_blur.mp4", true, 1, {1, 2, machine}},
                 {"mpeg4_mp3.avi", "timed_pixelate.avi", true, 2, {1, 3}}};
    timed.failing = {5, 6, 17};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const std::string clip = vptest::Fixture(c.clip);
        if (!vptest::FileExists(clip)) GTEST_SKIP() << "fixture absent: " << clip;
        std::vector<std::string> file;
        std::vector<long> faces;
        std::vector<int> failures;
        for (const int lanes : c.lanes) {
            SCOPED_TRACE(testing::Message() << lanes << " lanes");
            ASSERT_NO_FATAL_FAILURE(Open(clip, detector.get(), c.fake, c.effect));
            player->SetDetectionLanes(lanes);
            const std::string path = outDir.file(std::to_string(lanes) + "_" + c.out);
            ASSERT_EQ(player->ExportFrames(wxString::FromUTF8(path)), 0) << (messages.empty() ? "" : messages[0]);
            if (c.fake && lanes > 1) {
                EXPECT_GT(timed.maskersSeen.size(), 1u) << "the frames were detected on one lane";
            }
            timed.maskersSeen.clear();
            // The lanes' sessions beyond the detector's first ones went with the export.
            EXPECT_LE(detector->SessionCount(), FaceDetector::kSessionsAtLoad);
            file.push_back(FileBytes(path));
            faces.push_back(player->exportFaceCount);
            failures.push_back(player->exportDetectionFailures);
            frame->Destroy();
            frame = nullptr;
            player = nullptr;
        }
        ASSERT_FALSE(file[0].empty());
        EXPECT_GT(faces[0], 0);
        EXPECT_EQ(failures[0], c.fake ? 3 : 0);
        for (size_t k = 1; k < file.size(); ++k) {
            SCOPED_TRACE(testing::Message() << c.lanes[k] << " lanes");
            EXPECT_TRUE(file[k] == file[0]) << "detections at once wrote another file than one after another";
            EXPECT_EQ(faces[k], faces[0]);
            EXPECT_EQ(failures[k], failures[0]);
        }
    }
}

}  // namespace
