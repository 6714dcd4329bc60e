#include "core/player_effects.h"

#include <algorithm>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "core/image_processing.h"

namespace {

// The rectangle of the non-zero pixels of a mask widened by `margin` and kept inside the mask;
// empty when the mask has no non-zero pixel.
cv::Rect Around(const cv::Mat& mask, int margin) {
    const cv::Rect box = cv::boundingRect(mask);
    if (box.area() == 0) return cv::Rect();
    cv::Rect r(box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin);
    return r & cv::Rect(0, 0, mask.cols, mask.rows);
}

// Dilates `mask` `iterations` times, working only on the part around the faces: beyond it the
// dilation changes nothing, so the result equals dilating the whole mask.
void DilateAround(cv::Mat& mask, const cv::Rect& region, int iterations) {
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5));
    cv::Mat part = mask(region).clone();
    cv::dilate(part, part, element, cv::Point(-1, -1), iterations, cv::BORDER_CONSTANT,
               cv::morphologyDefaultBorderValue());
    part.copyTo(mask(region));
}

}  // namespace

void BuildEffectMasks(const cv::Mat& faceMask, int padding, cv::Mat& effect, cv::Mat& invertedRGB) {
    cv::Mat background;
    cv::threshold(faceMask, background, 254, 255, cv::THRESH_BINARY);  // 255 off the faces
    cv::bitwise_not(background, effect);                              // 255 on the faces
    if (padding > 0) {
        // Each dilation grows a region by 2 pixels; a margin beyond that keeps the edges of the
        // worked part free of faces in both masks.
        const cv::Rect region = Around(effect, 2 * padding + 4);
        if (region.area() > 0) {
            DilateAround(background, region, padding);  // in the inverse the background grows
            DilateAround(effect, region, padding);
        }
    }
    cv::cvtColor(background, invertedRGB, cv::COLOR_GRAY2RGB);  // 0 on the faces
}

namespace {

// The parts of the frame that an effect through the mask can change: the boxes of the mask's
// separate regions widened by `margin`, merged while they overlap, so that the parts do not
// overlap and no mask pixel lies within `margin` of a part's edge from outside.
std::vector<cv::Rect> MaskRegions(const cv::Mat& mask, int margin) {
    std::vector<cv::Rect> regions;
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
    const cv::Rect frame(0, 0, mask.cols, mask.rows);
    for (int i = 1; i < count; ++i) {
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        regions.emplace_back(box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin);
    }
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < regions.size() && !merged; ++i)
            for (size_t j = i + 1; j < regions.size() && !merged; ++j)
                if ((regions[i] & regions[j]).area() > 0) {
                    regions[i] |= regions[j];
                    regions.erase(regions.begin() + static_cast<long>(j));
                    merged = true;
                }
    }
    for (cv::Rect& r : regions) r &= frame;
    return regions;
}

}  // namespace

void RenderEffect(cv::Mat& src, const cv::Mat& effectMask, int effect, int s, int f) {
    if (effect < EFFECT_CHECK || effect > EFFECT_PIXELATE) return;
    // Only pixels within the feather's reach of the mask can change (the three box blurs reach
    // 3 x feather pixels at most); the rest of the frame is left as it is.
    const std::vector<cv::Rect> regions = MaskRegions(effectMask, f >= 1 ? 3 * f + 2 : 1);
    if (regions.empty()) return;
    int opacity = 0;
    cv::Mat large;
    if (effect == EFFECT_CHECK) {
        opacity = 255 - 30 * s;
    } else if (effect == EFFECT_PIXELATE) {
        const float k = 3.0f * static_cast<float>(s);
        // A side shorter than the block still gets one block.
        const int sw = std::max(1, static_cast<int>(src.cols / k + 0.5));
        const int sh = std::max(1, static_cast<int>(src.rows / k + 0.5));
        // The shrink reads the blurred frame only a few pixels around each block's centre, so the
        // blur is needed only a block and a few pixels around the parts; elsewhere it stays 0.
        // One blur call over the box around every part's need: each call pays a large fixed cost
        // at its edges, and the box's pixels equal the whole frame's blur as the parts' did.
        cv::Mat blurred = cv::Mat::zeros(src.size(), CV_8UC3);
        const int blockX = (src.cols + sw - 1) / sw, blockY = (src.rows + sh - 1) / sh;
        const int reach = (cvRound(3.0 * 3 * 2 + 1) | 1) / 2 + 2;
        const cv::Rect frame(0, 0, src.cols, src.rows);
        std::vector<cv::Rect> needs;
        cv::Rect all;
        for (const cv::Rect& region : regions) {
            needs.push_back(cv::Rect(region.x - blockX - 4, region.y - blockY - 4, region.width + 2 * blockX + 8,
                                     region.height + 2 * blockY + 8) & frame);
            all = all.area() > 0 ? (all | needs.back()) : needs.back();
        }
        const cv::Rect wide = cv::Rect(all.x - reach, all.y - reach, all.width + 2 * reach, all.height + 2 * reach) & frame;
        cv::Mat part;
        cv::GaussianBlur(src(wide).clone(), part, cv::Size(0, 0), 3.0, 3.0, cv::BORDER_REFLECT_101);
        for (const cv::Rect& need : needs)
            part(cv::Rect(need.x - wide.x, need.y - wide.y, need.width, need.height)).copyTo(blurred(need));
        cv::Mat small;
        cv::resize(blurred, small, cv::Size(sw, sh), 0, 0, cv::INTER_CUBIC);
        cv::resize(small, large, src.size(), 0, 0, cv::INTER_NEAREST);
    }
    // Blur: one call over the box around every part with the kernel's reach (the frame's own
    // border where the box meets the frame's edge); inside the box it equals the whole frame's
    // blur, and one call avoids paying the blur's fixed edge cost once per face.
    cv::Mat blurredBox;
    cv::Rect box;
    if (effect == EFFECT_BLUR) {
        const double sigma = 3.0 * s;
        const int reach = (cvRound(sigma * 3 * 2 + 1) | 1) / 2 + 2;
        cv::Rect all = regions.front();
        for (const cv::Rect& region : regions) all |= region;
        box = cv::Rect(all.x - reach, all.y - reach, all.width + 2 * reach, all.height + 2 * reach) &
              cv::Rect(0, 0, src.cols, src.rows);
        cv::GaussianBlur(src(box).clone(), blurredBox, cv::Size(0, 0), sigma, sigma, cv::BORDER_REFLECT_101);
    }
    // Every part's effect image comes from the untouched frame before any part is blended.
    std::vector<cv::Mat> effects;
    effects.reserve(regions.size());
    for (const cv::Rect& region : regions) {
        if (effect == EFFECT_CHECK) {
            effects.emplace_back(region.size(), CV_8UC3, cv::Scalar(0, 255, 0));
        } else if (effect == EFFECT_BLUR) {
            effects.push_back(blurredBox(cv::Rect(region.x - box.x, region.y - box.y, region.width, region.height)));
        } else {
            effects.push_back(large(region));
        }
    }
    for (size_t i = 0; i < regions.size(); ++i) {
        cv::Mat target = src(regions[i]);
        BlendThroughMask(effects[i], effectMask(regions[i]), target, f, opacity);
    }
}
