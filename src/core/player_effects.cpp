#include "core/player_effects.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "core/image_processing.h"

namespace {

// The parts of a mask that hold its pixels other than `background`: boxes around groups of
// neighbouring 16 x 16 tiles that hold such a pixel, widened by `margin` and merged while they
// overlap, then kept inside the mask. The parts do not overlap, and no such pixel lies within
// `margin` of a part's edge from outside (except at the mask's own edges). Finding them reads the
// mask once; the work done in the parts then follows the faces' area, not the frame's.
std::vector<cv::Rect> MaskParts(const cv::Mat& mask, unsigned char background, int margin) {
    constexpr int kTile = 16;
    const int gw = (mask.cols + kTile - 1) / kTile, gh = (mask.rows + kTile - 1) / kTile;
    cv::Mat grid = cv::Mat::zeros(gh, gw, CV_8UC1);
    unsigned char pattern[kTile];
    std::memset(pattern, background, sizeof pattern);
    for (int y = 0; y < mask.rows; ++y) {
        const unsigned char* row = mask.ptr<unsigned char>(y);
        unsigned char* cells = grid.ptr<unsigned char>(y / kTile);
        for (int t = 0; t < gw; ++t) {
            if (cells[t]) continue;
            const int x0 = t * kTile, n = std::min(kTile, mask.cols - x0);
            if (std::memcmp(row + x0, pattern, static_cast<size_t>(n)) != 0) cells[t] = 1;
        }
    }
    std::vector<cv::Rect> parts;
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(grid, labels, stats, centroids, 8, CV_32S);
    for (int i = 1; i < count; ++i) {
        const int x = stats.at<int>(i, cv::CC_STAT_LEFT) * kTile, y = stats.at<int>(i, cv::CC_STAT_TOP) * kTile;
        const int w = std::min(stats.at<int>(i, cv::CC_STAT_WIDTH) * kTile, mask.cols - x);
        const int h = std::min(stats.at<int>(i, cv::CC_STAT_HEIGHT) * kTile, mask.rows - y);
        parts.emplace_back(x - margin, y - margin, w + 2 * margin, h + 2 * margin);
    }
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < parts.size() && !merged; ++i)
            for (size_t j = i + 1; j < parts.size() && !merged; ++j)
                if ((parts[i] & parts[j]).area() > 0) {
                    parts[i] |= parts[j];
                    parts.erase(parts.begin() + static_cast<long>(j));
                    merged = true;
                }
    }
    const cv::Rect frame(0, 0, mask.cols, mask.rows);
    for (cv::Rect& r : parts) r &= frame;
    return parts;
}

}  // namespace

namespace {

// Both masks, or the effect mask alone when invertedRGB is null.
void BuildMasks(const cv::Mat& faceMask, int padding, cv::Mat& effect, cv::Mat* invertedRGB) {
    CV_Assert(faceMask.type() == CV_8UC1);
    // Off the faces and beyond the padding's reach the masks are plain: 0 in the effect mask, 255
    // in its inverse. Each dilation grows a region by 2 pixels; a margin beyond that keeps the
    // parts' edges free of faces in both masks, so dilating a part equals dilating the whole mask.
    effect.create(faceMask.size(), CV_8UC1);
    effect.setTo(cv::Scalar(0));
    if (invertedRGB) {
        invertedRGB->create(faceMask.size(), CV_8UC3);
        invertedRGB->setTo(cv::Scalar::all(255));
    }
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5));
    // The parts' working pictures share memory that a thread keeps between its calls.
    thread_local std::vector<unsigned char> store;
    for (const cv::Rect& part : MaskParts(faceMask, 255, 2 * std::max(0, padding) + 4)) {
        const size_t area = static_cast<size_t>(part.area());
        if (store.size() < 2 * area) store.resize(2 * area);
        cv::Mat background(part.size(), CV_8UC1, store.data()), grown(part.size(), CV_8UC1, store.data() + area);
        cv::Mat faces = effect(part);
        cv::threshold(faceMask(part), background, 254, 255, cv::THRESH_BINARY);  // 255 off the faces
        cv::bitwise_not(background, faces);                                      // 255 on the faces
        if (padding > 0) {
            if (invertedRGB) {
                // In the inverse the background grows.
                cv::dilate(background, grown, element, cv::Point(-1, -1), padding, cv::BORDER_CONSTANT,
                           cv::morphologyDefaultBorderValue());
                grown.copyTo(background);
            }
            cv::dilate(faces, grown, element, cv::Point(-1, -1), padding, cv::BORDER_CONSTANT,
                       cv::morphologyDefaultBorderValue());
            grown.copyTo(faces);
        }
        if (invertedRGB) {
            cv::Mat target = (*invertedRGB)(part);
            cv::cvtColor(background, target, cv::COLOR_GRAY2RGB);  // 0 on the faces
        }
    }
}

}  // namespace

void BuildEffectMasks(const cv::Mat& faceMask, int padding, cv::Mat& effect, cv::Mat& invertedRGB) {
    BuildMasks(faceMask, padding, effect, &invertedRGB);
}

void BuildEffectMask(const cv::Mat& faceMask, int padding, cv::Mat& effect) {
    BuildMasks(faceMask, padding, effect, nullptr);
}

namespace {

// The enlarged picture of the shrunk frame inside `region`: every pixel takes the small picture's
// pixel that the library's nearest-neighbour enlargement to `full` gives it.
void EnlargeNearest(const cv::Mat& small, cv::Size full, const cv::Rect& region, cv::Mat& out) {
    const double fx = static_cast<double>(full.width) / small.cols, fy = static_cast<double>(full.height) / small.rows;
    const double ifx = 1. / fx, ify = 1. / fy;
    std::vector<int> column(static_cast<size_t>(region.width));
    for (int x = 0; x < region.width; ++x) column[x] = std::min(cvFloor((region.x + x) * ifx), small.cols - 1);
    out.create(region.size(), CV_8UC3);
    for (int y = 0; y < region.height; ++y) {
        const cv::Vec3b* from = small.ptr<cv::Vec3b>(std::min(cvFloor((region.y + y) * ify), small.rows - 1));
        cv::Vec3b* to = out.ptr<cv::Vec3b>(y);
        for (int x = 0; x < region.width; ++x) to[x] = from[column[x]];
    }
}

// Runs `work(i)` for every i below `count`, several at once on the image library's threads.
template <typename Work>
void ForEachRegion(size_t count, const Work& work) {
    if (count == 1) {
        work(0);
        return;
    }
    cv::parallel_for_(cv::Range(0, static_cast<int>(count)), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) work(static_cast<size_t>(i));
    });
}

// Rows top..bottom of the part `region`.
struct Band {
    size_t region;
    int top, bottom;
};

// The bands the parts' blur is cut into for `threads` threads: each part gets about as many bands
// as its share of the parts' area is of one thread's share, but no band is shorter than the
// kernel's reach on both sides (each band reads that many rows more than it writes) nor than 16
// rows. With one thread, or parts too short to cut, every part is one band.
std::vector<Band> BlurBands(const std::vector<cv::Rect>& regions, double sigma, int threads) {
    const int reach = (cvRound(sigma * 3 * 2 + 1) | 1) / 2;
    const int shortest = std::max(16, 2 * reach);
    long long total = 0;
    for (const cv::Rect& r : regions) total += r.area();
    if (total <= 0) total = 1;  // parts without area: each stays one band
    const long long n = std::max(1, threads);
    std::vector<Band> bands;
    for (size_t i = 0; i < regions.size(); ++i) {
        const int h = regions[i].height;
        const long long wanted = (static_cast<long long>(regions[i].area()) * n + total - 1) / total;
        const int count = static_cast<int>(std::max(1LL, std::min(wanted, static_cast<long long>(h / shortest))));
        for (int k = 0; k < count; ++k) bands.push_back({i, h * k / count, h * (k + 1) / count});
    }
    return bands;
}

}  // namespace

void RenderEffect(cv::Mat& src, const cv::Mat& effectMask, int effect, int s, int f) {
    if (effect < EFFECT_CHECK || effect > EFFECT_PIXELATE) return;
    // Only pixels within the feather's reach of the mask can change (the three box blurs reach
    // 3 x feather pixels at most); the rest of the frame is left as it is.
    const std::vector<cv::Rect> regions = MaskParts(effectMask, 0, f >= 1 ? 3 * f + 2 : 1);
    if (regions.empty()) return;
    const cv::Rect frame(0, 0, src.cols, src.rows);
    int opacity = 0;
    // Every part's effect image comes from the untouched frame before any part is blended. The
    // images share one block of memory that a thread keeps between its calls (the parts do not
    // overlap, so it never needs more than a frame).
    thread_local std::vector<unsigned char> store;
    size_t bytes = 0;
    for (const cv::Rect& r : regions) bytes += static_cast<size_t>(r.area()) * 3;
    if (store.size() < bytes) store.resize(bytes);
    std::vector<cv::Mat> effects;
    effects.reserve(regions.size());
    for (size_t i = 0, at = 0; i < regions.size(); at += static_cast<size_t>(regions[i].area()) * 3, ++i)
        effects.emplace_back(regions[i].size(), CV_8UC3, store.data() + at);
    if (effect == EFFECT_CHECK) {
        opacity = 255 - 30 * s;
        for (cv::Mat& image : effects) image.setTo(cv::Scalar(0, 255, 0));
    } else if (effect == EFFECT_BLUR) {
        // The whole frame's blur inside each part, from the part and the kernel's reach around it.
        // A band of rows of a part blurs to the same bytes as those rows of the whole part, so
        // large parts are cut into bands and the bands are blurred side by side (each writes only
        // its own rows), letting the threads share one big face.
        const std::vector<Band> bands = BlurBands(regions, 3.0 * s, cv::getNumThreads());
        ForEachRegion(bands.size(), [&](size_t b) {
            const Band& band = bands[b];
            const cv::Rect& r = regions[band.region];
            cv::Mat rows = effects[band.region].rowRange(band.top, band.bottom);
            GaussianBlurPart(src, cv::Rect(r.x, r.y + band.top, r.width, band.bottom - band.top), 3.0 * s, rows);
        });
    } else {
        const float k = 3.0f * static_cast<float>(s);
        // A side shorter than the block still gets one block.
        const int sw = std::max(1, static_cast<int>(src.cols / k + 0.5));
        const int sh = std::max(1, static_cast<int>(src.rows / k + 0.5));
        // The shrink reads the blurred frame only a few pixels around each block's centre, so the
        // blur is needed only a block and a few pixels around the parts; elsewhere the picture
        // holds 0. The frame-sized picture is kept between calls of a thread and cleared where the
        // last call wrote.
        thread_local cv::Mat blurred;
        thread_local std::vector<cv::Rect> written;
        if (blurred.size() != src.size() || blurred.type() != CV_8UC3) {
            blurred = cv::Mat::zeros(src.size(), CV_8UC3);
            written.clear();
        }
        for (const cv::Rect& r : written) blurred(r).setTo(cv::Scalar::all(0));
        written.clear();
        const int blockX = (src.cols + sw - 1) / sw, blockY = (src.rows + sh - 1) / sh;
        std::vector<cv::Rect> needs;
        for (const cv::Rect& region : regions)
            needs.push_back(cv::Rect(region.x - blockX - 4, region.y - blockY - 4, region.width + 2 * blockX + 8,
                                     region.height + 2 * blockY + 8) & frame);
        cv::Mat part;
        for (const cv::Rect& need : needs) {
            GaussianBlurPart(src, need, 3.0, part);
            part.copyTo(blurred(need));
            written.push_back(need);
        }
        cv::Mat small;
        cv::resize(blurred, small, cv::Size(sw, sh), 0, 0, cv::INTER_CUBIC);
        ForEachRegion(regions.size(), [&](size_t i) { EnlargeNearest(small, src.size(), regions[i], effects[i]); });
    }
    // The parts do not overlap: each blend writes only its own part of the frame.
    ForEachRegion(regions.size(), [&](size_t i) {
        cv::Mat target = src(regions[i]);
        BlendThroughMask(effects[i], effectMask(regions[i]), target, f, opacity);
    });
}
