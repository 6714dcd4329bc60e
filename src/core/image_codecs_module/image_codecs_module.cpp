// The image-file module: OpenCV's imread and imencode behind plain entry points.
#include "image_codecs_module.h"

#include <opencv2/imgcodecs.hpp>

// C linkage and default visibility export the name unmangled, so it matches the string in
// VEILPIX_IMAGE_CODECS_READ.
extern "C" __attribute__((visibility("default"))) bool veilpix_image_read(const char* path, int flags,
                                                                          cv::Mat* image, std::string* error) {
    try {
        *image = cv::imread(path, flags);
        // True even for a file that did not decode: imread then gives an empty matrix without
        // throwing, and *error stays untouched.
        return true;
    } catch (const cv::Exception& e) {
        // A throw skips the assignment, so this drops whatever picture the caller's matrix held
        // before.
        image->release();
        *error = e.what();
        return false;
    }
}

extern "C" __attribute__((visibility("default"))) bool veilpix_image_encode(const char* extension,
                                                                            const cv::Mat* image,
                                                                            std::vector<uchar>* bytes,
                                                                            std::string* error) {
    try {
        // A plain false from imencode leaves *error unwritten; only the catch below fills it.
        return cv::imencode(extension, *image, *bytes);
    } catch (const cv::Exception& e) {
        bytes->clear();
        *error = e.what();
        return false;
    }
}

// The types the loader casts the symbols to are these entries' own.
[[maybe_unused]] static const ImageCodecsReadFunction kReadMatches = veilpix_image_read;
// An entry whose signature drifts from its alias stops the build here.
[[maybe_unused]] static const ImageCodecsEncodeFunction kEncodeMatches = veilpix_image_encode;
