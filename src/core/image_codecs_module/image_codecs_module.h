// The entry points of the image-file module (libveilpix_image_codecs.so), the one binary that links
// OpenCV's image codecs: the program loads it on the first picture it reads or writes
// (core/image_codecs.h), so a video session never maps the codecs' many libraries.
// Both sides are built from this tree with the same compiler and OpenCV, so the entries pass C++
// objects by pointer; none lets an exception out: a failure is the return value with its reason.
#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

// cv::imread(path, flags) into *image (empty when the file does not decode). Returns false with
// the library's reason in *error when it threw.
using ImageCodecsReadFunction = bool (*)(const char* path, int flags, cv::Mat* image, std::string* error);
// cv::imencode(extension, image, *bytes) with the extension's default parameters. Returns false
// (with the library's reason in *error when it threw) when it did not encode.
using ImageCodecsEncodeFunction = bool (*)(const char* extension, const cv::Mat* image,
                                           std::vector<uchar>* bytes, std::string* error);

#define VEILPIX_IMAGE_CODECS_READ "veilpix_image_read"
#define VEILPIX_IMAGE_CODECS_ENCODE "veilpix_image_encode"
