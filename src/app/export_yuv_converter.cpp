#include "app/export_yuv_converter.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {
// The encoder filter's flags of before: the colour planes averaged over each 2 x 2 block from
// full-resolution colour, rounded exactly.
constexpr int kFlags = SWS_AREA | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;

// The scaler of a width x height picture with the export's colours, as the encoder's filter sets
// them: the output range before the scaler is made, then the matrix (the library's defaults,
// BT.601 at limited range, are those the filter kept for frames without colour options).
SwsContext* MakeContext(int width, int height, const ExportColours& colours) {
    SwsContext* context = sws_alloc_context();
    if (!context) return nullptr;
    const bool set = av_opt_set_int(context, "srcw", width, 0) >= 0 && av_opt_set_int(context, "srch", height, 0) >= 0 &&
                     av_opt_set_int(context, "src_format", AV_PIX_FMT_RGB24, 0) >= 0 &&
                     av_opt_set_int(context, "dstw", width, 0) >= 0 && av_opt_set_int(context, "dsth", height, 0) >= 0 &&
                     av_opt_set_int(context, "dst_format", AV_PIX_FMT_YUV420P, 0) >= 0 &&
                     av_opt_set_int(context, "sws_flags", kFlags, 0) >= 0 &&
                     av_opt_set_int(context, "dst_range", colours.fullRange ? 1 : 0, 0) >= 0;
    if (!set || sws_init_context(context, nullptr, nullptr) < 0) {
        sws_freeContext(context);
        return nullptr;
    }
    int* sourceTable = nullptr;
    int* outputTable = nullptr;
    int sourceFull = 0, outputFull = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(context, &sourceTable, &sourceFull, &outputTable, &outputFull, &brightness, &contrast,
                                 &saturation) >= 0) {
        const int* table = sws_getCoefficients(colours.matrix);
        sws_setColorspaceDetails(context, sourceTable, sourceFull, table, colours.fullRange ? 1 : 0, brightness,
                                 contrast, saturation);
    }
    return context;
}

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
        width_ = height_ = 0;
        context_ = MakeContext(rgb.cols, rgb.rows, colours_);
        if (!context_) return false;
        width_ = rgb.cols;
        height_ = rgb.rows;
    }
    const size_t luma = static_cast<size_t>(rgb.cols) * static_cast<size_t>(rgb.rows);
    yuv.resize(Bytes(rgb.cols, rgb.rows));
    uint8_t* planes[4] = {yuv.data(), yuv.data() + luma, yuv.data() + luma + luma / 4, nullptr};
    const int strides[4] = {rgb.cols, rgb.cols / 2, rgb.cols / 2, 0};
    const uint8_t* source[4] = {rgb.data, nullptr, nullptr, nullptr};
    const int sourceStrides[4] = {static_cast<int>(rgb.step[0]), 0, 0, 0};
    return sws_scale(context_, source, sourceStrides, 0, rgb.rows, planes, strides) == rgb.rows;
}
