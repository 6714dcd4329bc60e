// Reading and encoding image files through OpenCV's image codecs, which live in a module of their
// own (libveilpix_image_codecs.so) that is opened on the first picture read or written: the codecs
// pull in many large libraries a video session never uses.
//
// Ownership: a loader keeps its module open for the life of the process once it opened it.
// Errors: a module that cannot be opened makes every call fail like an unreadable file (an empty
// picture, false) with the reason (the module's path and the system's words) in *error, and the
// reason is logged once per loader (wxLogError). The codecs' own exceptions come back the same way.
// Threads: every function may be called from any thread; the module is opened once.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>  // the flags (cv::IMREAD_*); its functions are the module's alone

#include "image_codecs_module/image_codecs_module.h"

// The module's file name.
extern const char* const kImageCodecsModuleName;

// A loader of the module at one path.
class ImageCodecs {
public:
    explicit ImageCodecs(std::string modulePath);
    ImageCodecs(const ImageCodecs&) = delete;
    ImageCodecs& operator=(const ImageCodecs&) = delete;

    // cv::imread(path, flags): empty when the file cannot be read (the reason in *error when the
    // module or the codec gave one).
    cv::Mat Read(const std::string& path, int flags, std::string* error = nullptr);
    // cv::imencode(extension, image, *bytes), extension with its dot (".png"): false when it did
    // not encode.
    bool Encode(const std::string& extension, const cv::Mat& image, std::vector<uchar>* bytes,
                std::string* error = nullptr);

    const std::string& ModulePath() const { return path_; }

private:
    // Opens the module on the first call; false with the reason when it cannot be opened.
    bool Open(std::string* error);

    const std::string path_;
    std::once_flag once_;
    ImageCodecsReadFunction read_ = nullptr;
    ImageCodecsEncodeFunction encode_ = nullptr;
    std::string openError_;
};

// Where the program's module is: beside the running executable when it is there, else in the
// program folder of the build this was compiled in (where test programs find it).
std::string ImageCodecsModulePath();

// The program's loader (of ImageCodecsModulePath()).
ImageCodecs& ProgramImageCodecs();

// ProgramImageCodecs().Read / Encode.
cv::Mat ReadImageFile(const std::string& path, int flags, std::string* error = nullptr);
bool EncodeImage(const std::string& extension, const cv::Mat& image, std::vector<uchar>* bytes,
                 std::string* error = nullptr);
