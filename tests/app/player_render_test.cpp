// Mask update and rendering with the real detector on a face photo.
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <wx/frame.h>

#include <cstring>
#include <memory>

#include "../core/player_effects_reference.h"
#include "app/player.h"
#include "player_test_support.h"

namespace {

// Checks how a player turns a detected face into an effect mask and then into displayed pixels.
// UpdateMasks runs the host's detection and stores the mask, nonzero on faces; Render then
// combines that mask with the source buffer and the host's current effect, strength and feather,
// so it needs a mask stored beforehand. The fixture loads a photo and hands out copies of the
// player's buffers, which lets a test compare states across later calls. Further tests use a
// picture without faces, and a host that draws its own faces so the output can be matched with a
// reference renderer.
class PlayerRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        VP_REQUIRE_FILE(vptest::FacePhoto("selfie-1.jpg"));
        detector = ptest::SharedDetector();
        if (!detector) GTEST_SKIP() << "detector model absent or not loadable";
        frame = new wxFrame(nullptr, wxID_ANY, "player", wxDefaultPosition, wxSize(800, 600));
        player = new Player(frame, &host, wxDefaultPosition);
        player->SetSourceKind(1);
        ASSERT_TRUE(player->LoadImage(vptest::FacePhoto("selfie-1.jpg")));
        // Comes after LoadImage because the masker is built for the dimensions the loaded picture
        // gave the player.
        host.MakeMasker(player->width, player->height, detector);
    }
    void TearDown() override {
        // A skip in SetUp still leads here, with frame null if it came before the window was made.
        if (frame) frame->Destroy();
    }

    // The cv::Mat only wraps the player's buffer, with rows of width x 3 bytes and no gaps; clone
    // gives the caller pixels that later player calls cannot change.
    cv::Mat Source() const { return cv::Mat(player->height, player->width, CV_8UC3, player->sourceBuffer).clone(); }
    cv::Mat Display() const { return cv::Mat(player->height, player->width, CV_8UC3, player->displayBuffer).clone(); }
    // An empty Mat stands for "no mask stored yet", which differs from a mask of zeros, meaning no
    // faces.
    cv::Mat Mask() const { return player->effectMask ? player->effectMask->clone() : cv::Mat(); }

    // Pixels at least `distance` away from the mask.
    cv::Mat FarFromMask(const cv::Mat& mask, int distance) const {
        cv::Mat grown;
        // A square kernel of side 2 x distance + 1 grows the mask by distance pixels each way,
        // diagonals included: distance 14 gives 29 x 29.
        cv::dilate(mask, grown, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * distance + 1, 2 * distance + 1)));
        cv::Mat far;
        cv::bitwise_not(grown, far);
        return far;
    }

    FaceDetector* detector = nullptr;
    ptest::FakeHost host;
    wxFrame* frame = nullptr;
    Player* player = nullptr;
};

TEST_F(PlayerRenderTest, EachEffectChangesTheFaceAndLeavesTheRestAlone) {
    // One update serves all three effects below, since only Render depends on the effect index.
    player->UpdateMasks();
    const cv::Mat mask = Mask();
    ASSERT_FALSE(mask.empty());
    ASSERT_GT(cv::countNonZero(mask), 1000) << "no face found in the photo";
    const cv::Rect face = cv::boundingRect(mask);
    const cv::Point centre(face.x + face.width / 2, face.y + face.height / 2);
    const cv::Mat src = Source();
    // The margin leaves room for the feathered edge: with the default feather of 4 it is 14
    // pixels.
    const cv::Mat far = FarFromMask(mask, 3 * host.feather + 2);
    ASSERT_GT(cv::countNonZero(far), 1000);

    for (int effect = 0; effect < 3; ++effect) {
        SCOPED_TRACE(effect);
        host.effect = effect;
        ASSERT_TRUE(player->Render());
        const cv::Mat out = Display();
        // Far outside the face every pixel is the source's.
        cv::Mat diff;
        cv::absdiff(out, src, diff);
        cv::Mat changed;
        cv::cvtColor(diff, changed, cv::COLOR_RGB2GRAY);
        cv::Mat farChanged;
        cv::bitwise_and(changed, far, farChanged);
        EXPECT_EQ(cv::countNonZero(farChanged), 0);

        // The middle third of the face box, clear of the soft border: a box 90 wide gives 30
        // columns starting 15 left of the centre.
        const cv::Rect inner(centre.x - face.width / 6, centre.y - face.height / 6, face.width / 3, face.height / 3);
        const cv::Mat in = out(inner), sin = src(inner);
        if (effect == 0) {
            // Strength 4: opacity 135, the face is tinted towards pure green.
            const cv::Scalar m = cv::mean(in), sm = cv::mean(sin);
            EXPECT_GT(m[1], sm[1] + 40);
            EXPECT_LT(m[0], sm[0] - 20);
            const cv::Vec3b s0 = sin.at<cv::Vec3b>(0, 0), o0 = in.at<cv::Vec3b>(0, 0);
            // h is the share of the source that remains, about 0.53. A source value of 100 becomes
            // about 120 + 53 = 173 in green and 53 in channel 0; the tolerance of 1.5 absorbs
            // rounding.
            const float h = 135.0f / 255.0f;
            EXPECT_NEAR(o0[1], 255 * (1 - h) + s0[1] * h, 1.5);
            EXPECT_NEAR(o0[0], s0[0] * h, 1.5);
        } else {
            // Blur and pixelation: the face loses its detail.
            cv::Mat lapIn, lapSrc;
            // Float output keeps the negative responses, which 8 bits would clip; their standard
            // deviation (si, ss) then measures detail.
            cv::Laplacian(in, lapIn, CV_32F);
            cv::Laplacian(sin, lapSrc, CV_32F);
            cv::Scalar mi, si, ms, ss;
            cv::meanStdDev(lapIn, mi, si);
            cv::meanStdDev(lapSrc, ms, ss);
            // Only blur must halve the deviation, because pixelation adds hard block edges that
            // the Laplacian also picks up.
            if (effect == 1) {
                EXPECT_LT(si[0], ss[0] * 0.5);
            }
            EXPECT_GT(cv::countNonZero(changed(inner)), inner.area() / 2);
        }
        if (effect == 2) {
            // Blocks of 3 x strength pixels: inside the face, many horizontal neighbours are equal.
            int equal = 0, total = 0;
            for (int x = inner.x; x < inner.x + inner.width - 1; ++x, ++total)
                if (out.at<cv::Vec3b>(centre.y, x) == out.at<cv::Vec3b>(centre.y, x + 1)) ++equal;
            // At strength 4 the blocks are 12 wide, so about 11 of 12 neighbouring pairs match,
            // well above the three quarters asked for.
            EXPECT_GT(equal, total * 3 / 4);
        }
    }
}

TEST_F(PlayerRenderTest, PaddingWidensTheChangedArea) {
    host.padding = 0;
    player->UpdateMasks();
    const int area0 = cv::countNonZero(Mask());
    host.padding = 10;
    player->UpdateMasks();
    const int area10 = cv::countNonZero(Mask());
    EXPECT_GT(area10, area0 + 1000);
}

TEST_F(PlayerRenderTest, FailedDetectionKeepsThePreviousMask) {
    player->UpdateMasks();
    const cv::Mat good = Mask();
    ASSERT_GT(cv::countNonZero(good), 1000);
    host.failDetection = true;
    // Two failures in a row show that each one is counted while the host hears of it once.
    player->UpdateMasks();
    player->UpdateMasks();
    cv::Mat diff = Mask() != good;
    EXPECT_EQ(cv::countNonZero(diff), 0) << "the mask was converted again";
    EXPECT_EQ(host.reports.size(), 1u);  // reported once
    EXPECT_EQ(player->detectionFailures.load(), 2);

    host.failDetection = false;
    // Covers the other way to fail: the host throws instead of returning false, and UpdateMasks
    // has to contain the exception, keep the mask and release its lock.
    host.throwInDetection = true;
    player->UpdateMasks();
    diff = Mask() != good;
    EXPECT_EQ(cv::countNonZero(diff), 0);
    ASSERT_TRUE(player->lock.try_lock()) << "the player lock stayed held";
    player->lock.unlock();
    // Rendering still blurs the face with the kept mask.
    ASSERT_TRUE(player->Render());
    const cv::Rect face = cv::boundingRect(good);
    cv::Mat diffImg;
    cv::absdiff(Display()(face), Source()(face), diffImg);
    EXPECT_GT(cv::mean(diffImg)[0], 1.0);
}

TEST_F(PlayerRenderTest, FirstFrameFailingRendersNothing) {
    host.failDetection = true;
    player->UpdateMasks();
    EXPECT_EQ(player->effectMask, nullptr);
    // Clears whatever the display held, so any nonzero byte afterwards must have been written by
    // Render.
    std::memset(player->displayBuffer, 0, static_cast<size_t>(player->width) * player->height * 3);
    EXPECT_FALSE(player->Render());
    // countNonZero accepts one channel only, hence the reshape.
    EXPECT_EQ(cv::countNonZero(Display().reshape(1)), 0);  // the unmasked face is never shown
}

TEST_F(PlayerRenderTest, ExportCountsTheFaces) {
    // Set before the update, because the faces and failures are tallied during UpdateMasks itself.
    player->exporting = true;
    player->UpdateMasks();
    EXPECT_GE(player->exportFaceCount, 1);
    host.failDetection = true;
    player->UpdateMasks();
    EXPECT_EQ(player->exportDetectionFailures, 1);
}

TEST(PlayerRenderNoFace, FrameWithoutFacesRendersAsTheSource) {
    FaceDetector* detector = ptest::SharedDetector();
    if (!detector) GTEST_SKIP() << "detector model absent";
    vptest::TempDir dir;
    cv::Mat flat(120, 160, CV_8UC3);
    cv::randu(flat, 60, 200);
    const std::string path = dir.file("flat.png");
    ASSERT_TRUE(cv::imwrite(path, flat));
    ptest::FakeHost host;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "player");
    auto* player = new Player(frame, &host);
    player->SetSourceKind(1);
    ASSERT_TRUE(player->LoadImage(path));
    host.MakeMasker(player->width, player->height, detector);
    for (int effect = 0; effect < 3; ++effect) {
        host.effect = effect;
        player->UpdateMasks();
        // The mask exists but is all zero, so Render succeeds and copies the source; with a null
        // mask it refuses.
        EXPECT_EQ(cv::countNonZero(*player->effectMask), 0);
        ASSERT_TRUE(player->Render());
        EXPECT_EQ(std::memcmp(player->displayBuffer, player->sourceBuffer, 160 * 120 * 3), 0);
    }
    // A tiny frame pixelates at the strongest strength without throwing.
    host.strength = 10;
    host.effect = 2;
    // Strength 10 means blocks of 30 pixels, and the width of 160 is not a multiple of that.
    EXPECT_TRUE(player->Render());
    frame->Destroy();
}

// A host whose "detection" draws faces at every edge and corner of the frame (and two crowded in
// the middle), as the masker draws them.
class EdgeFacesHost : public ptest::FakeHost {
public:
    // Replaces detection entirely, so the masker can be made with a null detector and the failure
    // flags of FakeHost have no effect.
    bool ProcessFrame(AIFaceMasker& m, const cv::Mat& frame) override {
        ++processCalls;
        effectref::FacesAtEveryEdge(frame.size()).copyTo(m.mask);
        m.faceCount = 10;
        return true;
    }
};

// The player's mask update and rendering on small frames with faces at every edge and corner:
// the effect mask and the displayed pixels equal the plain reference byte for byte.
TEST(PlayerRenderReference, SmallFramesWithFacesAtEveryEdgeEqualThePlainReference) {
    vptest::TempDir dir;
    for (const cv::Size size : {cv::Size(40, 30), cv::Size(65, 47), cv::Size(160, 120), cv::Size(211, 90)}) {
        cv::Mat picture(size, CV_8UC3);
        cv::randu(picture, 0, 256);
        // Light smoothing ties neighbouring pixels together, so the picture is not pure noise.
        cv::GaussianBlur(picture, picture, cv::Size(0, 0), 0.8);
        const std::string path = dir.file("small.png");
        ASSERT_TRUE(cv::imwrite(path, picture));
        EdgeFacesHost host;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "player");
        auto* player = new Player(frame, &host);
        player->SetSourceKind(1);
        ASSERT_TRUE(player->LoadImage(path));
        ASSERT_EQ(player->width, size.width);
        host.MakeMasker(player->width, player->height, nullptr);
        // Taken from the player rather than from picture, so the reference starts from the same
        // pixels and channel order that Render reads.
        const cv::Mat source = cv::Mat(size, CV_8UC3, player->sourceBuffer).clone();
        const cv::Mat faces = effectref::FacesAtEveryEdge(size);
        for (int padding : {0, 4, 20}) {
            host.padding = padding;
            // Needed once per padding, as the mask depends on it; effect, strength and feather are
            // picked up by Render.
            player->UpdateMasks();
            ASSERT_NE(player->effectMask, nullptr);
            cv::Mat refEffect, refInverted;
            effectref::Masks(faces, padding, refEffect, refInverted);
            ASSERT_EQ(cv::countNonZero(*player->effectMask != refEffect), 0) << "p " << padding;
            for (int effect = 0; effect < 3; ++effect)
                for (int strength : {1, 10})
                    for (int feather : {0, 4, 20}) {
                        host.effect = effect;
                        host.strength = strength;
                        host.feather = feather;
                        ASSERT_TRUE(player->Render());
                        // The reference renderer draws in place, so each combination needs a fresh
                        // copy.
                        cv::Mat reference = source.clone();
                        effectref::Render(reference, refEffect, effect, strength, feather);
                        const cv::Mat shown(size, CV_8UC3, player->displayBuffer);
                        const cv::Mat d = shown != reference;
                        ASSERT_EQ(cv::countNonZero(d.reshape(1)), 0)
                            << size << " p " << padding << " effect " << effect << " s " << strength << " f "
                            << feather;
                    }
        }
        frame->Destroy();
    }
}

}  // namespace
