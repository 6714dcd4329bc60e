// The real detector model on the shared face photos, fed as the player feeds it (R, G, B).
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "detector/face_detector.h"
#include "detector/face_masker.h"
#include "detector_test_support.h"
#include "test_support.h"

namespace {

cv::Mat LoadRgb(const std::string& path) {
    cv::Mat bgr = cv::imread(path, cv::IMREAD_COLOR);
    cv::Mat rgb;
    if (!bgr.empty()) cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return rgb;
}

FaceDetector* RealDetector() {
    static std::unique_ptr<FaceDetector> detector = dtest::Loaded(vptest::SharedModel());
    return detector.get();
}

struct Photo {
    const char* name;
    cv::Rect face;  // where the face is (measured by eye on the photo)
};

class RealModel : public testing::TestWithParam<Photo> {};

TEST_P(RealModel, FindsTheOneFaceWithLandmarksInOrder) {
    const Photo& photo = GetParam();
    VP_REQUIRE_FILE(vptest::SharedModel());
    VP_REQUIRE_FILE(vptest::FacePhoto(photo.name));
    ASSERT_NE(RealDetector(), nullptr);
    cv::Mat frame = LoadRgb(vptest::FacePhoto(photo.name));
    ASSERT_FALSE(frame.empty());

    std::vector<FaceDetection> faces;
    ASSERT_TRUE(RealDetector()->Detect(frame, faces));
    ASSERT_EQ(faces.size(), 1u);
    const FaceDetection& face = faces[0];
    EXPECT_GT(face.confidence, 0.5f);
    // Measured by eye: a few pixels, or 2.5 % of the face's height on large faces.
    const int slack = std::max(8, photo.face.height / 40);
    EXPECT_NEAR(face.box.x, photo.face.x, slack);
    EXPECT_NEAR(face.box.y, photo.face.y, slack);
    EXPECT_NEAR(face.box.br().x, photo.face.br().x, slack);
    EXPECT_NEAR(face.box.br().y, photo.face.br().y, slack);

    ASSERT_EQ(face.landmarks.size(), 5u);
    const auto& l = face.landmarks;
    for (const cv::Point& p : l) EXPECT_TRUE(face.box.contains(p)) << p;
    EXPECT_LT(l[0].x, l[1].x);  // eyes, left then right in the picture
    EXPECT_LT(l[3].x, l[4].x);  // mouth corners
    EXPECT_LT(std::max(l[0].y, l[1].y), l[2].y);  // eyes above the nose tip
    EXPECT_LT(l[2].y, std::min(l[3].y, l[4].y));  // nose tip above the mouth
    EXPECT_GT(l[2].x, l[0].x);
    EXPECT_LT(l[2].x, l[1].x);

    // The masker hides the face: its box centre and landmarks are inside the mask.
    AIFaceMasker masker(frame.cols, frame.rows, RealDetector());
    ASSERT_TRUE(masker.Process(frame));
    EXPECT_EQ(masker.faceCount, 1);
    ASSERT_EQ(masker.ellipses.size(), 1u);
    const cv::Point centre(face.box.x + face.box.width / 2, face.box.y + face.box.height / 2);
    EXPECT_EQ(masker.GetValueAt(centre), 0);
    for (const cv::Point& p : l) EXPECT_EQ(masker.GetValueAt(p), 0) << p;
    EXPECT_EQ(masker.GetValueAt({2, 2}), 255);
    cv::Mat written;
    cv::compare(masker.mask, 0, written, cv::CMP_EQ);
    const double covered = cv::countNonZero(written) / static_cast<double>(face.box.area());
    EXPECT_GT(covered, 0.6);
    EXPECT_LT(covered, 1.6);
    cv::imwrite(vptest::ArtifactDir() + "/detector-mask-" + photo.name + ".png", masker.mask);
}

// The model was trained on R, G, B: fed in that order it is surer of the face than fed the
// swapped planes, and the box stays where it was.
TEST_P(RealModel, FramesOwnChannelOrderScoresHigherThanSwappedPlanes) {
    const Photo& photo = GetParam();
    VP_REQUIRE_FILE(vptest::SharedModel());
    VP_REQUIRE_FILE(vptest::FacePhoto(photo.name));
    ASSERT_NE(RealDetector(), nullptr);
    cv::Mat rgb = LoadRgb(vptest::FacePhoto(photo.name));
    ASSERT_FALSE(rgb.empty());
    cv::Mat swapped;
    cv::cvtColor(rgb, swapped, cv::COLOR_RGB2BGR);

    std::vector<FaceDetection> own, other;
    ASSERT_TRUE(RealDetector()->Detect(rgb, own));
    ASSERT_TRUE(RealDetector()->Detect(swapped, other));
    ASSERT_EQ(own.size(), 1u);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_GT(own[0].confidence, other[0].confidence);
    const int few = 12;
    EXPECT_NEAR(own[0].box.x, other[0].box.x, few);
    EXPECT_NEAR(own[0].box.y, other[0].box.y, few);
    EXPECT_NEAR(own[0].box.br().x, other[0].box.br().x, few);
    EXPECT_NEAR(own[0].box.br().y, other[0].box.br().y, few);
}

INSTANTIATE_TEST_SUITE_P(Photos, RealModel,
                         testing::Values(Photo{"selfie-1.jpg", cv::Rect(210, 180, 250, 330)},
                                         Photo{"selfie-2.jpg", cv::Rect(404, 252, 406, 574)}),
                         [](const testing::TestParamInfo<Photo>& info) {
                             return std::string(info.param.name).substr(0, 8) == "selfie-1"
                                        ? std::string("selfie1")
                                        : std::string("selfie2");
                         });


// The graph optimisation level the detector uses finds, on every shared face photo, the faces the
// extended level finds: the same count, boxes and landmarks within a pixel, scores within 0.01.
TEST(RealModelLevels, ChosenLevelMatchesTheExtendedLevelOnEveryPhoto) {
    VP_REQUIRE_FILE(vptest::SharedModel());
    const std::string folder = vptest::SharedDir() + "/fixtures/faces";
    VP_REQUIRE_FILE(folder);
    auto extended = std::make_unique<FaceDetector>();
    extended->graphOptimizationLevel = Ort::kEnableExtended;
    testing::internal::CaptureStdout();
    const bool loaded = extended->ReadModel(vptest::SharedModel());
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded);
    ASSERT_NE(RealDetector(), nullptr);
    ASSERT_NE(RealDetector()->graphOptimizationLevel, Ort::kEnableExtended) << "nothing to compare";
    int photos = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const cv::Mat frame = LoadRgb(entry.path().string());
        if (frame.empty()) continue;
        ++photos;
        std::vector<FaceDetection> chosen, reference;
        ASSERT_TRUE(RealDetector()->Detect(frame, chosen));
        ASSERT_TRUE(extended->Detect(frame, reference));
        const std::string name = entry.path().filename().string();
        ASSERT_EQ(chosen.size(), reference.size()) << name;
        for (const FaceDetection& r : reference) {
            // The same face: the chosen level's box nearest to the reference box.
            const FaceDetection* best = nullptr;
            int bestDistance = 0;
            for (const FaceDetection& c : chosen) {
                const int d = std::abs(c.box.x - r.box.x) + std::abs(c.box.y - r.box.y) +
                              std::abs(c.box.br().x - r.box.br().x) + std::abs(c.box.br().y - r.box.br().y);
                if (!best || d < bestDistance) best = &c, bestDistance = d;
            }
            ASSERT_NE(best, nullptr);
            EXPECT_NEAR(best->box.x, r.box.x, 1) << name;
            EXPECT_NEAR(best->box.y, r.box.y, 1) << name;
            EXPECT_NEAR(best->box.br().x, r.box.br().x, 1) << name;
            EXPECT_NEAR(best->box.br().y, r.box.br().y, 1) << name;
            EXPECT_NEAR(best->confidence, r.confidence, 0.01f) << name;
            ASSERT_EQ(best->landmarks.size(), r.landmarks.size()) << name;
            for (size_t i = 0; i < r.landmarks.size(); ++i) {
                EXPECT_NEAR(best->landmarks[i].x, r.landmarks[i].x, 1) << name << " landmark " << i;
                EXPECT_NEAR(best->landmarks[i].y, r.landmarks[i].y, 1) << name << " landmark " << i;
            }
        }
    }
    EXPECT_GT(photos, 0) << "no readable photo in " << folder;
}

// Without the runtime's memory pattern (the detector's default) every shared face photo gives
// exactly the faces, boxes, landmarks and scores found with it.
TEST(RealModelLevels, TheMemoryPatternChangesNoDetection) {
    VP_REQUIRE_FILE(vptest::SharedModel());
    const std::string folder = vptest::SharedDir() + "/fixtures/faces";
    VP_REQUIRE_FILE(folder);
    auto withPattern = std::make_unique<FaceDetector>();
    withPattern->memoryPattern = true;
    testing::internal::CaptureStdout();
    const bool loaded = withPattern->ReadModel(vptest::SharedModel());
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded);
    ASSERT_NE(RealDetector(), nullptr);
    ASSERT_FALSE(RealDetector()->memoryPattern) << "nothing to compare";
    int photos = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const cv::Mat frame = LoadRgb(entry.path().string());
        if (frame.empty()) continue;
        ++photos;
        const std::string name = entry.path().filename().string();
        std::vector<FaceDetection> without, with;
        ASSERT_TRUE(RealDetector()->Detect(frame, without)) << name;
        ASSERT_TRUE(withPattern->Detect(frame, with)) << name;
        ASSERT_EQ(without.size(), with.size()) << name;
        for (size_t i = 0; i < with.size(); ++i) {
            EXPECT_EQ(without[i].box, with[i].box) << name;
            EXPECT_EQ(without[i].landmarks, with[i].landmarks) << name;
            EXPECT_EQ(without[i].confidence, with[i].confidence) << name;
        }
    }
    EXPECT_GT(photos, 0) << "no readable photo in " << folder;
}

// Detections at once (two sessions, one thread each, called from three threads so that one call
// also waits for a free session) find exactly the faces, boxes, landmarks and scores one detection
// after another finds with the runtime's own pool: on every shared face photo at its own size and
// scaled to a landscape and a portrait frame, each frame detected many times in varying company.
TEST(RealModelLevels, DetectionsAtOnceFindExactlyTheFacesOfOneAfterAnother) {
    VP_REQUIRE_FILE(vptest::SharedModel());
    const std::string folder = vptest::SharedDir() + "/fixtures/faces";
    VP_REQUIRE_FILE(folder);
    std::vector<cv::Mat> frames;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const cv::Mat photo = LoadRgb(entry.path().string());
        if (photo.empty()) continue;
        frames.push_back(photo);
        for (const cv::Size size : {cv::Size(1920, 1080), cv::Size(720, 1280)}) {
            cv::Mat scaled;
            cv::resize(photo, scaled, size, 0, 0, cv::INTER_AREA);
            frames.push_back(scaled);
        }
    }
    ASSERT_FALSE(frames.empty()) << "no readable photo in " << folder;
    auto load = [](int sessions, int threads) {
        auto d = std::make_unique<FaceDetector>();
        d->detectionsAtOnce = sessions;
        d->threadsPerDetection = threads;
        testing::internal::CaptureStdout();
        const bool loaded = d->ReadModel(vptest::SharedModel());
        testing::internal::GetCapturedStdout();
        return loaded ? std::move(d) : nullptr;
    };
    const std::unique_ptr<FaceDetector> oneAfterAnother = load(1, 0), atOnce = load(2, 1);
    ASSERT_TRUE(oneAfterAnother && atOnce);
    EXPECT_EQ(oneAfterAnother->SessionCount(), 1);
    EXPECT_EQ(atOnce->SessionCount(), 2);
    std::vector<std::vector<FaceDetection>> expected(frames.size());
    int withFaces = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_TRUE(oneAfterAnother->Detect(frames[i], expected[i]));
        withFaces += !expected[i].empty();
    }
    EXPECT_GT(withFaces, 0);
    const int callers = 3, rounds = 4;
    std::vector<std::vector<std::vector<FaceDetection>>> found(callers);
    std::vector<int> failed(callers, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < callers; ++t)
        threads.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r)
                for (size_t k = 0; k < frames.size(); ++k) {
                    // Each caller goes through the frames from a place of its own.
                    const size_t i = (k + static_cast<size_t>(t * 2 + r)) % frames.size();
                    std::vector<FaceDetection> faces;
                    if (!atOnce->Detect(frames[i], faces)) ++failed[t];
                    found[t].push_back(faces);
                }
        });
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < callers; ++t) {
        EXPECT_EQ(failed[t], 0);
        ASSERT_EQ(found[t].size(), static_cast<size_t>(rounds) * frames.size());
        for (size_t n = 0; n < found[t].size(); ++n) {
            const size_t i = (n % frames.size() + static_cast<size_t>(t * 2 + static_cast<int>(n / frames.size()))) %
                             frames.size();
            SCOPED_TRACE(testing::Message() << "caller " << t << ", detection " << n << ", frame " << i);
            const std::vector<FaceDetection>& got = found[t][n];
            ASSERT_EQ(got.size(), expected[i].size());
            for (size_t f = 0; f < got.size(); ++f) {
                EXPECT_EQ(got[f].box, expected[i][f].box);
                EXPECT_EQ(got[f].landmarks, expected[i][f].landmarks);
                EXPECT_EQ(got[f].confidence, expected[i][f].confidence);
            }
        }
    }
}

}  // namespace
