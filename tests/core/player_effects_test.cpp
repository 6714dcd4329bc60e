#include "core/player_effects.h"

#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "core/image_processing.h"
#include "player_effects_reference.h"

namespace {

cv::Mat FaceMask(cv::Size size, cv::Rect face, int index) {
    cv::Mat m(size, CV_8UC1, cv::Scalar(255));
    m(face).setTo(index);
    return m;
}

TEST(BuildEffectMasks, FacesBecome255AndPaddingDilates) {
    const cv::Mat faces = FaceMask({100, 80}, {40, 30, 10, 10}, 0);
    cv::Mat effect, inverted;
    BuildEffectMasks(faces, 0, effect, inverted);
    EXPECT_EQ(cv::countNonZero(effect), 100);
    EXPECT_EQ(effect.at<unsigned char>(35, 45), 255);
    EXPECT_EQ(inverted.at<cv::Vec3b>(35, 45), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(inverted.at<cv::Vec3b>(0, 0), cv::Vec3b(255, 255, 255));
    // Padding p is p dilations with a 5 x 5 ellipse.
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5));
    for (int p : {1, 3, 20}) {
        BuildEffectMasks(faces, p, effect, inverted);
        cv::Mat expected;
        cv::dilate(~(faces > 254), expected, element, cv::Point(-1, -1), p);
        EXPECT_EQ(cv::countNonZero(effect != expected), 0) << p;
    }
    // Any face index (every value below 255) is a face.
    BuildEffectMasks(FaceMask({50, 50}, {10, 10, 5, 5}, 254), 0, effect, inverted);
    EXPECT_EQ(cv::countNonZero(effect), 25);
}

TEST(BuildEffectMasks, TheEffectMaskAloneIsTheSameAndTheInverseShrinksWithPadding) {
    cv::Mat faces(120, 160, CV_8UC1, cv::Scalar(255));
    faces(cv::Rect(20, 20, 30, 40)).setTo(0);
    faces(cv::Rect(45, 50, 40, 30)).setTo(1);  // touching the first
    faces(cv::Rect(150, 110, 10, 10)).setTo(2);  // at the frame's corner
    const int faceArea = cv::countNonZero(faces < 255);
    for (int p : {0, 1, 4, 12}) {
        cv::Mat both, inverted, alone;
        BuildEffectMasks(faces, p, both, inverted);
        BuildEffectMask(faces, p, alone);
        ASSERT_EQ(alone.size(), faces.size());
        EXPECT_EQ(cv::countNonZero(alone != both), 0) << p;
        // Without padding the two masks are twins; with it the inverse's background grows.
        const cv::Mat zero = inverted == 0;
        const int invertedFaces = cv::countNonZero(zero.reshape(1)) / 3;
        if (p == 0) {
            EXPECT_EQ(invertedFaces, faceArea);
        } else {
            EXPECT_LT(invertedFaces, faceArea) << p;
        }
    }
}

TEST(RenderEffect, NoMaskLeavesTheFrameAndEveryEffectWorksOnTinyFrames) {
    cv::Mat frame(24, 20, CV_8UC3);
    cv::randu(frame, 0, 255);
    const cv::Mat source = frame.clone();
    const cv::Mat none = cv::Mat::zeros(frame.size(), CV_8UC1);
    for (int effect = 0; effect < 4; ++effect)
        for (int s : {1, 10}) {
            cv::Mat f = source.clone();
            ASSERT_NO_THROW(RenderEffect(f, none, effect, s, 20)) << effect << " " << s;
            const cv::Mat diff = f != source;
            EXPECT_EQ(cv::countNonZero(diff.reshape(1)), 0);
        }
    const cv::Mat all(frame.size(), CV_8UC1, cv::Scalar(255));
    cv::Mat f = source.clone();
    RenderEffect(f, all, EFFECT_PIXELATE, 10, 0);  // one block: the whole frame is one colour
    EXPECT_EQ(f.at<cv::Vec3b>(0, 0), f.at<cv::Vec3b>(23, 19));
    f = source.clone();
    RenderEffect(f, all, EFFECT_CHECK, 9, 0);  // opacity -15: beyond the plain mix, clamped
    EXPECT_EQ(f.at<cv::Vec3b>(5, 5)[1], 255);
    EXPECT_EQ(f.at<cv::Vec3b>(5, 5)[0], 0);
}

TEST(RenderEffect, PixelateMakesBlocksOfThreeTimesTheStrength) {
    cv::Mat frame(1080, 1920, CV_8UC3);
    cv::randu(frame, 0, 255);
    const cv::Mat all(frame.size(), CV_8UC1, cv::Scalar(255));
    RenderEffect(frame, all, EFFECT_PIXELATE, 10, 0);  // 64 x 36 blocks of 30 pixels
    EXPECT_EQ(frame.at<cv::Vec3b>(0, 0), frame.at<cv::Vec3b>(29, 29));
    EXPECT_NE(frame.at<cv::Vec3b>(0, 0), frame.at<cv::Vec3b>(0, 30));
}

}  // namespace

namespace {

// The effects exactly as the whole-frame rule says, through the program's own blend, to hold the
// faster code that renders only around the faces to the same bytes.
void ReferenceRender(cv::Mat& src, const cv::Mat& mask, int effect, int s, int f) {
    int opacity = 0;
    const cv::Mat eff = effectref::EffectImage(src, effect, s, &opacity);
    BlendThroughMask(eff, mask, src, f, opacity);
}

TEST(RenderEffect, EqualsTheWholeFrameRuleByteForByte) {
    cv::Mat frame(270, 480, CV_8UC3);
    cv::randu(frame, 0, 255);
    cv::GaussianBlur(frame, frame, cv::Size(0, 0), 1.5);
    cv::Mat faces(frame.size(), CV_8UC1, cv::Scalar(255));
    cv::ellipse(faces, cv::Point(200, 120), cv::Size(40, 55), 20, 0, 360, cv::Scalar(0), cv::FILLED);
    cv::ellipse(faces, cv::Point(470, 260), cv::Size(30, 30), 0, 0, 360, cv::Scalar(1), cv::FILLED);  // at the corner
    cv::circle(faces, cv::Point(330, 120), 12, cv::Scalar(2), cv::FILLED);  // close to the first face
    cv::circle(faces, cv::Point(60, 220), 8, cv::Scalar(3), cv::FILLED);
    cv::circle(faces, cv::Point(100, 225), 8, cv::Scalar(4), cv::FILLED);
    for (int padding : {0, 4, 20}) {
        cv::Mat effect, inverted;
        BuildEffectMasks(faces, padding, effect, inverted);
        // The masks equal whole-frame dilations.
        const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5));
        cv::Mat bg = faces > 254, fg = ~bg;
        if (padding > 0) {
            cv::dilate(bg, bg, element, cv::Point(-1, -1), padding);
            cv::dilate(fg, fg, element, cv::Point(-1, -1), padding);
        }
        ASSERT_EQ(cv::countNonZero(effect != fg), 0) << padding;
        cv::Mat bg3;
        cv::cvtColor(bg, bg3, cv::COLOR_GRAY2RGB);
        const cv::Mat diff3 = inverted != bg3;
        ASSERT_EQ(cv::countNonZero(diff3.reshape(1)), 0) << padding;
        for (int e = 0; e < 3; ++e)
            for (int s : {1, 4, 10})
                for (int f : {0, 1, 4, 20}) {
                    cv::Mat fast = frame.clone(), reference = frame.clone();
                    RenderEffect(fast, effect, e, s, f);
                    ReferenceRender(reference, effect, e, s, f);
                    const cv::Mat d = fast != reference;
                    ASSERT_EQ(cv::countNonZero(d.reshape(1)), 0) << "effect " << e << " s " << s << " f " << f << " p " << padding;
                }
    }
}

// Many small faces spread over a full-size frame (the case a single blur over all of them serves)
// still give the whole-frame rule's bytes.
TEST(RenderEffect, ManyFacesOnAFullFrameEqualTheWholeFrameRule) {
    cv::Mat frame(1080, 1920, CV_8UC3);
    cv::randu(frame, 0, 255);
    cv::Mat faces(frame.size(), CV_8UC1, cv::Scalar(255));
    cv::RNG rng(7);
    for (int i = 0; i < 50; ++i)
        cv::ellipse(faces, cv::Point(rng.uniform(0, 1920), rng.uniform(0, 1080)),
                    cv::Size(rng.uniform(8, 60), rng.uniform(8, 80)), rng.uniform(0, 180), 0, 360, cv::Scalar(i),
                    cv::FILLED);
    cv::Mat effect, inverted;
    BuildEffectMasks(faces, 4, effect, inverted);
    for (int e : {EFFECT_BLUR, EFFECT_PIXELATE})
        for (int s : {1, 4}) {
            cv::Mat fast = frame.clone(), reference = frame.clone();
            RenderEffect(fast, effect, e, s, 4);
            ReferenceRender(reference, effect, e, s, 4);
            const cv::Mat d = fast != reference;
            ASSERT_EQ(cv::countNonZero(d.reshape(1)), 0) << "effect " << e << " s " << s;
        }
}

}  // namespace

namespace {

// Ten faces spread over a 1080p frame in a 5 x 2 grid (the render benchmark's layout, where the
// box around all faces is nearly the whole frame), drawn as the masker draws them, over a picture
// with real structure: every effect at low, default and high strength and feather gives the whole
// frame rule's bytes, and the masks equal whole-frame dilations.
TEST(RenderEffect, TenSpreadFacesAtEveryStrengthAndFeatherEqualTheWholeFrameRule) {
    cv::Mat frame(1080, 1920, CV_8UC3);
    cv::randu(frame, 0, 256);
    cv::GaussianBlur(frame, frame, cv::Size(0, 0), 2.0);
    cv::Mat faces(frame.size(), CV_8UC1, cv::Scalar(255));
    for (int i = 0; i < 10; ++i) {
        const cv::Point centre(384 * (i % 5) + 192 + (i % 3) * 7, 540 * (i / 5) + 270 - (i % 2) * 11);
        cv::ellipse(faces, centre, cv::Size(90 + 4 * i, 130 - 3 * i), 10.0 * i, 0, 360, cv::Scalar(i), cv::FILLED);
    }
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5));
    for (int padding : {0, 4}) {
        cv::Mat effect, inverted;
        BuildEffectMasks(faces, padding, effect, inverted);
        cv::Mat bg = faces > 254, fg = ~bg;
        if (padding > 0) {
            cv::dilate(bg, bg, element, cv::Point(-1, -1), padding);
            cv::dilate(fg, fg, element, cv::Point(-1, -1), padding);
        }
        ASSERT_EQ(cv::countNonZero(effect != fg), 0) << padding;
        cv::Mat bg3;
        cv::cvtColor(bg, bg3, cv::COLOR_GRAY2RGB);
        const cv::Mat diff3 = inverted != bg3;
        ASSERT_EQ(cv::countNonZero(diff3.reshape(1)), 0) << padding;
        if (padding == 0) continue;
        for (int e : {EFFECT_CHECK, EFFECT_BLUR, EFFECT_PIXELATE})
            for (int s : {1, 4, 10})
                for (int f : {0, 4, 12}) {
                    cv::Mat fast = frame.clone(), reference = frame.clone();
                    RenderEffect(fast, effect, e, s, f);
                    ReferenceRender(reference, effect, e, s, f);
                    const cv::Mat d = fast != reference;
                    ASSERT_EQ(cv::countNonZero(d.reshape(1)), 0) << "effect " << e << " s " << s << " f " << f;
                }
    }
}

// A frame rendered right after another (the same thread reuses its scratch pictures) gives the
// same bytes as a first render: nothing of the previous frame's faces leaks into the next.
TEST(RenderEffect, ConsecutiveFramesWithMovingFacesEqualTheWholeFrameRule) {
    cv::Mat frame(360, 640, CV_8UC3);
    cv::randu(frame, 0, 256);
    for (int step = 0; step < 4; ++step) {
        cv::Mat faces(frame.size(), CV_8UC1, cv::Scalar(255));
        cv::circle(faces, cv::Point(60 + 150 * step, 80 + 60 * step), 40, cv::Scalar(0), cv::FILLED);
        cv::circle(faces, cv::Point(600 - 120 * step, 300), 25, cv::Scalar(1), cv::FILLED);
        cv::Mat effect, inverted;
        BuildEffectMasks(faces, 4, effect, inverted);
        cv::Mat fast = frame.clone(), reference = frame.clone();
        RenderEffect(fast, effect, EFFECT_PIXELATE, 3, 4);
        ReferenceRender(reference, effect, EFFECT_PIXELATE, 3, 4);
        const cv::Mat d = fast != reference;
        ASSERT_EQ(cv::countNonZero(d.reshape(1)), 0) << "step " << step;
    }
}

}  // namespace

namespace {

// Small frames with faces at every edge and corner and two crowded in the middle, where every
// part of the mask meets the frame's border or another part: the masks and the rendered pixels
// equal the plain reference (whole-frame filters, scalar feather and blend) byte for byte.
TEST(RenderEffect, SmallFramesWithFacesAtEveryEdgeEqualThePlainReference) {
    const cv::Size sizes[] = {{24, 18}, {40, 30}, {65, 47}, {97, 33}};
    for (const cv::Size& size : sizes) {
        cv::Mat frame(size, CV_8UC3);
        cv::randu(frame, 0, 256);
        cv::GaussianBlur(frame, frame, cv::Size(0, 0), 0.8);
        const cv::Mat faces = effectref::FacesAtEveryEdge(size);
        for (int padding : {0, 1, 4, 20}) {
            const std::string label = std::to_string(size.width) + "x" + std::to_string(size.height) + " p " +
                                      std::to_string(padding);
            cv::Mat effect, inverted, alone, refEffect, refInverted;
            BuildEffectMasks(faces, padding, effect, inverted);
            BuildEffectMask(faces, padding, alone);
            effectref::Masks(faces, padding, refEffect, refInverted);
            ASSERT_EQ(cv::countNonZero(effect != refEffect), 0) << label;
            ASSERT_EQ(cv::countNonZero(alone != refEffect), 0) << label;
            const cv::Mat diff3 = inverted != refInverted;
            ASSERT_EQ(cv::countNonZero(diff3.reshape(1)), 0) << label;
            for (int e = 0; e < 3; ++e)
                for (int s : {1, 4, 10})
                    for (int f : {0, 1, 4, 20}) {
                        cv::Mat fast = frame.clone(), reference = frame.clone();
                        RenderEffect(fast, effect, e, s, f);
                        effectref::Render(reference, refEffect, e, s, f);
                        const cv::Mat d = fast != reference;
                        ASSERT_EQ(cv::countNonZero(d.reshape(1)), 0)
                            << label << " effect " << e << " s " << s << " f " << f;
                    }
        }
    }
}

// Crowded small frames (many faces close together, parts that touch, merge and meet the border):
// both masks equal the plain reference at every padding.
TEST(BuildEffectMasks, CrowdedSmallFramesEqualThePlainReference) {
    cv::RNG rng(31);
    for (int round = 0; round < 200; ++round) {
        const cv::Size size(rng.uniform(8, 90), rng.uniform(8, 70));
        cv::Mat faces(size, CV_8UC1, cv::Scalar(255));
        const int count = rng.uniform(1, 12);
        for (int i = 0; i < count; ++i)
            cv::ellipse(faces, cv::Point(rng.uniform(-3, size.width + 3), rng.uniform(-3, size.height + 3)),
                        cv::Size(rng.uniform(1, 9), rng.uniform(1, 9)), rng.uniform(0, 180), 0, 360, cv::Scalar(i),
                        cv::FILLED);
        for (int padding : {0, 1, 2, 3, 6, 20}) {
            cv::Mat effect, inverted, refEffect, refInverted;
            BuildEffectMasks(faces, padding, effect, inverted);
            effectref::Masks(faces, padding, refEffect, refInverted);
            ASSERT_EQ(cv::countNonZero(effect != refEffect), 0) << "round " << round << " p " << padding;
            const cv::Mat diff3 = inverted != refInverted;
            ASSERT_EQ(cv::countNonZero(diff3.reshape(1)), 0) << "round " << round << " p " << padding;
        }
    }
}

// The blend and the feather on their own, with every mask value, against the plain reference.
TEST(RenderEffect, TheBlendAndTheFeatherEqualThePlainReference) {
    cv::Mat effect(31, 45, CV_8UC3), frame(31, 45, CV_8UC3), mask(31, 45, CV_8UC1);
    cv::randu(effect, 0, 256);
    cv::randu(frame, 0, 256);
    for (int i = 0; i < mask.cols * mask.rows; ++i) mask.data[i] = static_cast<unsigned char>(i % 256);
    mask(cv::Rect(10, 5, 12, 9)).setTo(255);  // a block the feather keeps at 255 inside
    for (int f : {0, 1, 3, 20})
        for (int opacity : {0, 135, 255, -45}) {
            cv::Mat fast = frame.clone(), reference = frame.clone();
            BlendThroughMask(effect, mask, fast, f, opacity);
            effectref::Blend(effect, mask, reference, f, opacity);
            const cv::Mat d = fast != reference;
            ASSERT_EQ(cv::countNonZero(d.reshape(1)), 0) << "f " << f << " opacity " << opacity;
        }
}

}  // namespace

namespace {

// The blur cuts large parts into bands of rows for the threads: one big face, one big face beside
// small ones, and a face as large as the frame, at several strengths, frame sizes and thread
// counts, give the bytes of the whole frame's blur (the same as blurring each part whole).
TEST(RenderEffect, BlurOfLargeFacesCutForTheThreadsEqualsTheWholeFrameRule) {
    struct Case {
        cv::Size size;
        std::vector<cv::Rect> faces;
    };
    const std::vector<Case> cases = {
        {{640, 480}, {{120, 40, 380, 400}}},
        {{640, 480}, {{60, 30, 300, 420}, {430, 40, 30, 30}, {500, 300, 60, 90}, {420, 420, 40, 40}}},
        {{320, 200}, {{-40, -30, 400, 260}}},  // beyond the frame's edges
        {{193, 517}, {{20, 5, 150, 500}, {170, 100, 20, 20}}},
    };
    const int threads = cv::getNumThreads();
    for (size_t c = 0; c < cases.size(); ++c) {
        cv::Mat frame(cases[c].size, CV_8UC3);
        cv::randu(frame, 0, 256);
        cv::Mat faces(frame.size(), CV_8UC1, cv::Scalar(255));
        for (size_t i = 0; i < cases[c].faces.size(); ++i) {
            const cv::Rect& box = cases[c].faces[i];
            cv::ellipse(faces, (box.tl() + box.br()) / 2, box.size() / 2, 0, 0, 360, cv::Scalar(static_cast<int>(i)),
                        cv::FILLED);
        }
        cv::Mat effect, inverted;
        BuildEffectMasks(faces, 4, effect, inverted);
        for (int n : {1, 3, 8, 16})
            for (int s : {1, 3, 10}) {
                cv::setNumThreads(n);
                cv::Mat fast = frame.clone(), reference = frame.clone();
                RenderEffect(fast, effect, EFFECT_BLUR, s, 4);
                cv::setNumThreads(threads);
                ReferenceRender(reference, effect, EFFECT_BLUR, s, 4);
                const cv::Mat d = fast != reference;
                ASSERT_EQ(cv::countNonZero(d.reshape(1)), 0) << "case " << c << " threads " << n << " s " << s;
            }
    }
}

}  // namespace
