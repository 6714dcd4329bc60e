// The real detector model on the shared face photos, fed as the player feeds it (R, G, B).
#include <filesystem>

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

}  // namespace
