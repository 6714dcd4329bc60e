/*
 * Turns the coefficients and prototypes of a segmentation network into a binary mask per
 * detection, and draws detections for inspection. Both mask builders multiply coefficients by
 * flattened prototypes, pass the result through the logistic function, scale it to source pixels
 * and compare it with the threshold. BuildInstanceMasks does this on whole prototypes for a list,
 * BuildInstanceMask only on the window under one box. DrawDetections then paints the finished
 * boxMask of each instance, so the masks have to be built before it is called.
 */
#include "detector/detector_utils.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include <opencv2/imgproc.hpp>

namespace {

cv::Mat Logistic(const cv::Mat& m) {
    cv::Mat e;
    cv::exp(-m, e);
    return 1.0 / (1.0 + e);
}

}  // namespace

bool CheckStride(int netHeight, int netWidth, const int* strides, int count) {
    if (count <= 0) return false;
    // The count is tested first, since a count of 0 would read strides[-1].
    const int maxStride = strides[count - 1];
    // With a largest stride of 32, 640 passes and 650 fails (remainder 10). The test for a
    // positive stride comes first because a remainder by 0 is undefined.
    if (maxStride > 0 && netHeight % maxStride == 0 && netWidth % maxStride == 0) return true;
    std::cout << "Error:_netHeight and _netWidth must be multiple of max stride " << maxStride << "!"
              << std::endl;
    return false;
}

float Sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

void BuildInstanceMasks(const cv::Mat& coefficients, const cv::Mat& prototypes,
                        std::vector<InstanceDetection>& instances, const InstanceMaskParams& params) {
    const int n = static_cast<int>(instances.size());
    // With fewer coefficient rows than instances no mask is touched, as rowRange would reach past
    // the matrix.
    if (n == 0 || coefficients.rows < n) return;
    // Each prototype becomes one row, so that the product below (n x segChannels times segChannels
    // x pixels) holds one value per instance and pixel.
    const cv::Mat protos = prototypes.reshape(0, {params.segChannels, params.segWidth * params.segHeight});
    const cv::Mat product = (coefficients.rowRange(0, n) * protos).t();
    // After the transpose the n instance values of a pixel lie side by side, which is the layout
    // of an n-channel image; split then gives one map per instance.
    const cv::Mat joined = product.reshape(n, params.segWidth);
    std::vector<cv::Mat> maps;
    cv::split(joined, maps);

    const float left = static_cast<float>(params.letterbox[2]);
    const float top = static_cast<float>(params.letterbox[3]);
    // The part of the map that holds the picture without its letterbox bars. With a 640 input, 160
    // prototypes and a top bar of 140, it starts at row 140 / 640 * 160 = 35 and is 160 - 70 = 90
    // rows high.
    cv::Rect region(static_cast<int>(left / params.netWidth * params.segWidth),
                    static_cast<int>(top / params.netHeight * params.segHeight),
                    static_cast<int>(params.segWidth - left * 0.5f),
                    static_cast<int>(params.segHeight - top * 0.5f));
    const cv::Rect image(0, 0, params.sourceSize.width, params.sourceSize.height);
    for (int i = 0; i < n; ++i) {
        cv::Mat map = Logistic(maps[i]);
        // A rectangle that reaches outside the map would make the crop throw.
        const cv::Rect inside = region & cv::Rect(0, 0, map.cols, map.rows);
        cv::Mat scaled;
        cv::resize(map(inside), scaled, params.sourceSize, 0, 0, cv::INTER_LINEAR);
        // A box that crosses the image edge gets a mask of its visible part only, smaller than the
        // box.
        const cv::Rect box = instances[i].box & image;
        if (box.empty())
            instances[i].boxMask = cv::Mat();
        else
            instances[i].boxMask = scaled(box) > params.maskThreshold;
    }
}

void BuildInstanceMask(const cv::Mat& coefficients, const cv::Mat& prototypes,
                       InstanceDetection& instance, const InstanceMaskParams& params) {
    const float sx = static_cast<float>(params.letterbox[0]);
    const float sy = static_cast<float>(params.letterbox[1]);
    const float px = static_cast<float>(params.letterbox[2]);
    const float py = static_cast<float>(params.letterbox[3]);
    const int segW = params.segWidth, segH = params.segHeight;
    const cv::Rect& b = instance.box;

    // The start is rounded down and the end up, so the window covers the whole box. A box from x =
    // 320 to 420, with scale 0.5, no bar, a 640 input and 160 prototypes, starts at column 40 and
    // ends at 52.5, which gives ww = 13.
    int x0 = static_cast<int>(std::floor((b.x * sx + px) / params.netWidth * segW));
    int y0 = static_cast<int>(std::floor((b.y * sy + py) / params.netHeight * segH));
    int ww = static_cast<int>(std::ceil(((b.x + b.width) * sx + px) / params.netWidth * segW) - x0);
    int wh = static_cast<int>(std::ceil(((b.y + b.height) * sy + py) / params.netHeight * segH) - y0);
    ww = std::max(ww, 1);
    wh = std::max(wh, 1);
    if (x0 + ww > segW) {
        if (segW - x0 > 0)
            ww = segW - x0;
        else
            x0 -= 1;
    }
    if (y0 + wh > segH) {
        if (segH - y0 > 0)
            wh = segH - y0;
        else
            y0 -= 1;
    }
    // Keep the window on the prototypes (a window moved one column left may still be too wide).
    x0 = std::max(0, std::min(x0, segW - 1));
    y0 = std::max(0, std::min(y0, segH - 1));
    ww = std::min(ww, segW - x0);
    wh = std::min(wh, segH - y0);

    const cv::Range ranges[4] = {cv::Range(0, 1), cv::Range::all(), cv::Range(y0, y0 + wh),
                                 cv::Range(x0, x0 + ww)};
    // The window's rows are not contiguous in the full prototypes; the clone packs them so that
    // reshape can flatten them.
    const cv::Mat block = prototypes(ranges).clone();
    const cv::Mat protos = block.reshape(0, {params.segChannels, ww * wh});
    const cv::Mat product = (coefficients * protos).t();
    const cv::Mat map = Logistic(product.reshape(1, wh));

    const int kx = params.netWidth / segW, ky = params.netHeight / segH;
    // Back to source pixels, continuing the example: kx = 4, left = 4 * 40 / 0.5 = 320 and
    // outWidth = 4 * 13 / 0.5 = 104.
    const int left = static_cast<int>(std::floor((kx * x0 - px) / sx));
    const int top = static_cast<int>(std::floor((ky * y0 - py) / sy));
    const int outWidth = std::max(1, static_cast<int>(std::ceil(kx * ww / sx)));
    const int outHeight = std::max(1, static_cast<int>(std::ceil(ky * wh / sy)));
    cv::Mat scaled;
    cv::resize(map, scaled, cv::Size(outWidth, outHeight), 0, 0, cv::INTER_LINEAR);
    // The box relative to the scaled window: x = 0 and width 100 in the example, so the 4 columns
    // added by rounding fall away.
    const cv::Rect cut = cv::Rect(b.x - left, b.y - top, b.width, b.height) &
                         cv::Rect(0, 0, scaled.cols, scaled.rows);
    if (cut.empty()) {
        instance.boxMask = cv::Mat();  // the box lies beyond the prototypes
        return;
    }
    instance.boxMask = scaled(cut) > params.maskThreshold;
}

void DrawDetections(cv::Mat& image, const std::vector<InstanceDetection>& instances,
                    const std::vector<std::string>& classNames, const std::vector<cv::Scalar>& colours) {
    // Masks are painted on this copy, boxes and labels on the image itself, so the final blend
    // shows both at half strength.
    cv::Mat layer = image.clone();
    const cv::Rect all(0, 0, image.cols, image.rows);
    for (const InstanceDetection& d : instances) {
        if (d.classId < 0 || static_cast<size_t>(d.classId) >= colours.size() ||
            static_cast<size_t>(d.classId) >= classNames.size())
            continue;
        const cv::Scalar& colour = colours[d.classId];
        cv::rectangle(image, d.box, colour, 2, cv::LINE_8);
        if (!d.boxMask.empty()) {
            const cv::Rect box = d.box & all;
            // setTo needs a mask of the same size as its target; a mask of another size is left
            // out.
            if (box.size() == d.boxMask.size()) layer(box).setTo(colour, d.boxMask);
        }
        char label[256];
        std::snprintf(label, sizeof(label), "%s:%.2f", classNames[d.classId].c_str(), d.confidence);
        int baseline = 0;
        const cv::Size size = cv::getTextSize(label, 0, 0.5, 1, &baseline);
        // The text's origin is its baseline, so a box at the top edge has its label pushed down
        // into the image.
        cv::putText(image, label, cv::Point(d.box.x, std::max(d.box.y, size.height)), 0, 1.0, colour, 2,
                    cv::LINE_8);
    }
    cv::addWeighted(image, 0.5, layer, 0.5, 0, image);
}

void DrawFaceDetections(cv::Mat& image, const std::vector<FaceDetection>& faces) {
    for (const FaceDetection& face : faces) {
        cv::rectangle(image, face.box, cv::Scalar(0, 0, 255), 2, cv::LINE_8);
        for (const cv::Point& p : face.landmarks)
            cv::circle(image, p, 1, cv::Scalar(0, 255, 0), cv::FILLED, cv::LINE_8);
    }
}
