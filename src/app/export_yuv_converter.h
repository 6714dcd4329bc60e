// The encoder's pictures, made from the rendered frames in the program: packed RGB becomes planar
// 4:2:0 (the Y plane, then U, then V, each with its rows packed), the layout ffmpeg reads as raw
// "yuv420p", in the colour matrix and range of the export (ExportColours). The conversion is the
// one the encoder's own filter makes of RGB frames, "scale=flags=area+accurate_rnd+full_chroma_int:
// out_color_matrix=<matrix>:out_range=<range>,format=yuv420p": the same library with the same flags
// and colour details, so the encoded file is the same to the byte (with the default colours, BT.601
// at limited range, the filter's of before without colour options). Made in the program (on the
// export's render threads, several frames at once), the conversion leaves the encoder's one input
// thread and the export's writer, and the pipe carries half the bytes.
//
// Ownership: each converter owns its scaler context, made on the first picture and again when the
// size changes. Errors: Convert returns false (the output untouched) for a picture that is not
// 8-bit three-channel with an even, positive width and height, or when the scaler cannot be made.
// Threads: one converter per thread; different converters may run at once.
#pragma once

#include <cstddef>
#include <vector>

#include <opencv2/core.hpp>

#include "app/export_colours.h"

struct SwsContext;

class ExportYuvConverter {
public:
    explicit ExportYuvConverter(const ExportColours& colours = ExportColours{}) : colours_(colours) {}
    ~ExportYuvConverter();
    ExportYuvConverter(const ExportYuvConverter&) = delete;
    ExportYuvConverter& operator=(const ExportYuvConverter&) = delete;

    // The bytes of one width x height picture in the encoder's layout.
    static size_t Bytes(int width, int height);

    // Converts `rgb` (CV_8UC3, R, G, B) into `yuv`, resized to Bytes(width, height).
    bool Convert(const cv::Mat& rgb, std::vector<unsigned char>& yuv);

private:
    ExportColours colours_;
    SwsContext* context_ = nullptr;
    int width_ = 0, height_ = 0;
};
