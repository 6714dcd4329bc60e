#include "app/export_yuv_converter.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {
// The encoder filter's flags of before: the colour planes averaged over each 2 x 2 block from
// full-resolution colour, rounded exactly.
constexpr int kFlags = SWS_AREA | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;
}  // namespace

ExportYuvConverter::~ExportYuvConverter() { sws_freeContext(context_); }

size_t ExportYuvConverter::Bytes(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    const size_t luma = static_cast<size_t>(width) * static_cast<size_t>(height);
    return luma + 2 * (luma / 4);
}

bool ExportYuvConverter::Convert(const cv::Mat& rgb, std::vector<unsigned char>& yuv) {
    if (rgb.type() != CV_8UC3 || rgb.cols <= 0 || rgb.rows <= 0 || rgb.cols % 2 || rgb.rows % 2) return false;
    if (!context_ || width_ != rgb.cols || height_ != rgb.rows) {
        sws_freeContext(context_);
        // No colour details given: the library's defaults (BT.601, limited range), which are
        // those the filter set for frames that name no colour space.
        context_ = sws_getContext(rgb.cols, rgb.rows, AV_PIX_FMT_RGB24, rgb.cols, rgb.rows, AV_PIX_FMT_YUV420P, kFlags,
                                  nullptr, nullptr, nullptr);
        width_ = context_ ? rgb.cols : 0;
        height_ = context_ ? rgb.rows : 0;
        if (!context_) return false;
    }
    const size_t luma = static_cast<size_t>(rgb.cols) * static_cast<size_t>(rgb.rows);
    yuv.resize(Bytes(rgb.cols, rgb.rows));
    uint8_t* planes[4] = {yuv.data(), yuv.data() + luma, yuv.data() + luma + luma / 4, nullptr};
    const int strides[4] = {rgb.cols, rgb.cols / 2, rgb.cols / 2, 0};
    const uint8_t* source[4] = {rgb.data, nullptr, nullptr, nullptr};
    const int sourceStrides[4] = {static_cast<int>(rgb.step[0]), 0, 0, 0};
    return sws_scale(context_, source, sourceStrides, 0, rgb.rows, planes, strides) == rgb.rows;
}
