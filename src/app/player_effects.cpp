/*
 * Builds a pair of masks from a face mask, and draws a chosen effect over a whole scratch picture
 * that is then blended into the source through a mask.
 */
#include "app/player_effects.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "app/image_processing.h"

void BuildEffectMasks(const cv::Mat& faceMask, int padding, cv::Mat& effect, cv::Mat& invertedRGB) {
    cv::Mat background;
    // Only the value 255 counts as background; 254 and below is face.
    cv::threshold(faceMask, background, 254, 255, cv::THRESH_BINARY);  // 255 off the faces
    cv::bitwise_not(background, effect);                              // 255 on the faces
    cv::cvtColor(background, invertedRGB, cv::COLOR_GRAY2RGB);         // 0 on the faces
    if (padding > 0) {
        const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5));
        // Each pass grows the white areas by about two pixels, so padding 3 gives about six. Both
        // masks grow, so they overlap along the face edges.
        cv::dilate(invertedRGB, invertedRGB, element, cv::Point(-1, -1), padding, cv::BORDER_CONSTANT,
                   cv::morphologyDefaultBorderValue());
        cv::dilate(effect, effect, element, cv::Point(-1, -1), padding, cv::BORDER_CONSTANT,
                   cv::morphologyDefaultBorderValue());
    }
}

void RenderEffect(cv::Mat& src, const cv::Mat& effectMask, int effect, int s, int f) {
    cv::Mat eff;
    int opacity = 0;
    switch (effect) {
    case EFFECT_CHECK:
        eff = cv::Mat(src.size(), CV_8UC3, cv::Scalar(0, 255, 0));
        // Strength 3 gives 165; the other effects keep 0.
        opacity = 255 - 30 * s;
        break;
    case EFFECT_BLUR:
        cv::GaussianBlur(src, eff, cv::Size(0, 0), 3.0 * s, 3.0 * s, cv::BORDER_REFLECT_101);
        break;
    case EFFECT_PIXELATE: {
        // Smoothing first limits aliasing when the picture is shrunk.
        cv::GaussianBlur(src, eff, cv::Size(0, 0), 3.0, 3.0, cv::BORDER_REFLECT_101);
        // Block side in pixels: with s = 2 it is 6, and 100 columns become 17 blocks.
        const float k = 3.0f * static_cast<float>(s);
        // A side shorter than the block still gets one block.
        const int sw = std::max(1, static_cast<int>(src.cols / k + 0.5));
        const int sh = std::max(1, static_cast<int>(src.rows / k + 0.5));
        cv::Mat small;
        cv::resize(eff, small, cv::Size(sw, sh), 0, 0, cv::INTER_CUBIC);
        cv::resize(small, eff, src.size(), 0, 0, cv::INTER_NEAREST);
        break;
    }
    // An unknown effect leaves src untouched.
    default:
        return;
    }
    BlendThroughMask(eff, effectMask, src, f, opacity);
}
