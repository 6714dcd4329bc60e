// A plain reference of the face effects for the render tests, written from the effect's own rules
// and sharing no code with the program's: the masks by whole-frame thresholds and dilations, the
// effect images by whole-frame library filters, and the feathering and the blend pixel by pixel
// in scalar code (three box blurs of clamped windows, the blend formula per channel).
#pragma once

#include <algorithm>
#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace effectref {

// The effect mask and its three-channel inverse from the masker's face picture (255: no face).
inline void Masks(const cv::Mat& faces, int padding, cv::Mat& effect, cv::Mat& inverted) {
    cv::Mat background;
    cv::threshold(faces, background, 254, 255, cv::THRESH_BINARY);
    cv::Mat foreground;
    cv::bitwise_not(background, foreground);
    if (padding > 0) {
        const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5));
        cv::dilate(background, background, element, cv::Point(-1, -1), padding, cv::BORDER_CONSTANT,
                   cv::morphologyDefaultBorderValue());
        cv::dilate(foreground, foreground, element, cv::Point(-1, -1), padding, cv::BORDER_CONSTANT,
                   cv::morphologyDefaultBorderValue());
    }
    effect = foreground;
    cv::cvtColor(background, inverted, cv::COLOR_GRAY2RGB);
}

// One box pass along rows (horizontal) or columns: every value becomes the rounded mean of the
// 2r + 1 values around it, a value beyond an edge standing for the edge value. The radius is kept
// to what the line can hold ((length - 1) / 2), as the program documents.
inline cv::Mat BoxPass(const cv::Mat& in, int radius, bool horizontal) {
    const int length = horizontal ? in.cols : in.rows;
    const int r = std::max(0, std::min(radius, (length - 1) / 2));
    const float k = static_cast<float>(1.0 / (2 * r + 1));
    cv::Mat out(in.size(), CV_8UC1);
    for (int y = 0; y < in.rows; ++y)
        for (int x = 0; x < in.cols; ++x) {
            int sum = 0;
            for (int j = -r; j <= r; ++j) {
                const int at = std::min(std::max((horizontal ? x : y) + j, 0), length - 1);
                sum += horizontal ? in.at<unsigned char>(y, at) : in.at<unsigned char>(at, x);
            }
            const float product = static_cast<float>(sum) * k;
            const int rounded = static_cast<int>(static_cast<double>(product) + 0.5);
            out.at<unsigned char>(y, x) = static_cast<unsigned char>(rounded);
        }
    return out;
}

// The feathered alpha: three box blurs (each a horizontal then a vertical pass) whose widths
// approximate a Gaussian of standard deviation `sigma`.
inline cv::Mat Feather(const cv::Mat& mask, int sigma) {
    const float s = static_cast<float>(sigma);
    const float ideal = std::sqrt(12.0f * s * s / 3.0f + 1.0f);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const float mf = (12.0f * s * s - 3.0f * lower * lower - 12.0f * lower - 9.0f) / (-4.0f * lower - 4.0f);
    const int m = static_cast<int>(static_cast<double>(mf) + 0.5);
    cv::Mat alpha = mask.clone();
    for (int i = 0; i < 3; ++i) {
        const int radius = ((m > i ? lower : upper) - 1) / 2;
        alpha = BoxPass(BoxPass(alpha, radius, true), radius, false);
    }
    return alpha;
}

// The blend of the effect into the frame through the (feathered) mask, value by value.
inline void Blend(const cv::Mat& effect, const cv::Mat& mask, cv::Mat& frame, int feather, int opacity) {
    const cv::Mat alpha = feather < 1 ? mask.clone() : Feather(mask, feather);
    const float h = static_cast<float>(opacity / 255.0);
    for (int y = 0; y < frame.rows; ++y)
        for (int x = 0; x < frame.cols; ++x) {
            const float a = static_cast<float>(alpha.at<unsigned char>(y, x) / 255.0);
            for (int c = 0; c < frame.channels(); ++c) {
                unsigned char& f = frame.ptr<unsigned char>(y)[x * frame.channels() + c];
                const float e = effect.ptr<unsigned char>(y)[x * effect.channels() + c];
                const float keep = f;
                float v = e * a + keep * (1.0f - a);
                v = v * (1.0f - h) + keep * h;
                v = static_cast<float>(static_cast<double>(v) + 0.5);
                v = std::min(std::max(v, 0.0f), 255.0f);
                f = static_cast<unsigned char>(static_cast<int>(v));
            }
        }
}

// The effect image of the whole frame and its opacity: effect 0 a green tint, 1 a blur, 2 a
// pixelation; an empty image for any other effect.
inline cv::Mat EffectImage(const cv::Mat& frame, int effect, int strength, int* opacity) {
    cv::Mat image;
    *opacity = 0;
    if (effect == 0) {
        image = cv::Mat(frame.size(), CV_8UC3, cv::Scalar(0, 255, 0));
        *opacity = 255 - 30 * strength;
    } else if (effect == 1) {
        cv::GaussianBlur(frame, image, cv::Size(0, 0), 3.0 * strength, 3.0 * strength, cv::BORDER_REFLECT_101);
    } else if (effect == 2) {
        cv::Mat blurred;
        cv::GaussianBlur(frame, blurred, cv::Size(0, 0), 3.0, 3.0, cv::BORDER_REFLECT_101);
        const float k = 3.0f * static_cast<float>(strength);
        // A side shorter than one block still gets one block (the program's choice).
        const int w = std::max(1, static_cast<int>(frame.cols / k + 0.5));
        const int h = std::max(1, static_cast<int>(frame.rows / k + 0.5));
        cv::Mat small;
        cv::resize(blurred, small, cv::Size(w, h), 0, 0, cv::INTER_CUBIC);
        cv::resize(small, image, frame.size(), 0, 0, cv::INTER_NEAREST);
    }
    return image;
}

// The rendered frame: the effect image laid in through the effect mask; any other effect leaves
// the frame as it is.
inline void Render(cv::Mat& frame, const cv::Mat& effectMask, int effect, int strength, int feather) {
    int opacity = 0;
    const cv::Mat image = EffectImage(frame, effect, strength, &opacity);
    if (!image.empty()) Blend(image, effectMask, frame, feather, opacity);
}

// Faces (grey levels 0, 1, 2, ... as the masker draws them) at every edge and corner of a frame
// of `size`, and two crowded together in the middle; the rest is 255.
inline cv::Mat FacesAtEveryEdge(cv::Size size) {
    cv::Mat faces(size, CV_8UC1, cv::Scalar(255));
    const int w = size.width, h = size.height;
    const int rx = std::max(2, w / 10), ry = std::max(2, h / 10);
    const cv::Point centres[] = {{0, 0},         {w / 2, 0},     {w - 1, 0},     {w - 1, h / 2}, {w - 1, h - 1},
                                 {w / 2, h - 1}, {0, h - 1},     {0, h / 2},     {w / 2 - rx, h / 2},
                                 {w / 2 + rx, h / 2 + 1}};
    int level = 0;
    for (const cv::Point& c : centres) {
        cv::ellipse(faces, c, cv::Size(rx, ry), 15.0 * level, 0, 360, cv::Scalar(level), cv::FILLED);
        ++level;
    }
    return faces;
}

}  // namespace effectref
