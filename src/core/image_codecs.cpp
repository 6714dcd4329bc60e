/*
 * Reads and encodes image files through a shared library that is loaded at the first use instead
 * of being linked in. The free functions go through one program-wide object, whose path is looked
 * up when it is first needed. Each read or encode first makes sure the library is open, then calls
 * the function pointer found in it and passes back its error text.
 */
#include "image_codecs.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/log.h>

const char* const kImageCodecsModuleName = "libveilpix_image_codecs.so";

ImageCodecs::ImageCodecs(std::string modulePath) : path_(std::move(modulePath)) {}

bool ImageCodecs::Open(std::string* error) {
    // The load is tried once per object, and concurrent first callers wait for it. A failure is
    // remembered too: later calls return the same text without another attempt.
    std::call_once(once_, [this] {
        // Clears any older error, so that the text fetched below belongs to this load.
        dlerror();
        void* module = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* reason = dlerror();
            openError_ = "The image-file module " + path_ + " cannot be loaded: " +
                         (reason ? reason : "unknown reason");
        } else {
            read_ = reinterpret_cast<ImageCodecsReadFunction>(dlsym(module, VEILPIX_IMAGE_CODECS_READ));
            encode_ = reinterpret_cast<ImageCodecsEncodeFunction>(dlsym(module, VEILPIX_IMAGE_CODECS_ENCODE));
            // Both pointers are kept or neither, which lets Open test read_ alone for success.
            if (!read_ || !encode_) {
                read_ = nullptr;
                encode_ = nullptr;
                openError_ = "The library " + path_ + " is not the image-file module (it lacks " +
                             VEILPIX_IMAGE_CODECS_READ " or " VEILPIX_IMAGE_CODECS_ENCODE ")";
                dlclose(module);
            }
        }
        if (!openError_.empty()) wxLogError("%s", wxString::FromUTF8(openError_));
    });
    if (read_) return true;
    if (error) *error = openError_;
    return false;
}

cv::Mat ImageCodecs::Read(const std::string& path, int flags, std::string* error) {
    cv::Mat image;
    std::string reason;
    // When Open fails, read_ is null and must not be called; the short circuit ensures that. The
    // reason then stays empty, so the text Open stored is kept.
    if (!Open(error) || !read_(path.c_str(), flags, &image, &reason)) {
        if (error && !reason.empty()) *error = reason;
        // A failed read gives an empty picture, even if the module had already put something into
        // it.
        image.release();
    }
    return image;
}

bool ImageCodecs::Encode(const std::string& extension, const cv::Mat& image, std::vector<uchar>* bytes,
                         std::string* error) {
    std::string reason;
    if (!Open(error)) return false;
    if (encode_(extension.c_str(), &image, bytes, &reason)) return true;
    if (error && !reason.empty()) *error = reason;
    return false;
}

std::string ImageCodecsModulePath() {
    // The running executable's folder, from /proc/self/exe (no toolkit needed: test programs
    // without an application object read pictures too).
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    const std::string exe = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    const size_t slash = exe.rfind('/');
    if (slash != std::string::npos) {
        const std::string beside = exe.substr(0, slash + 1) + kImageCodecsModuleName;
        struct stat info;
        if (stat(beside.c_str(), &info) == 0) return beside;
    }
    return std::string(VEILPIX_BIN_DIR) + "/" + kImageCodecsModuleName;
}

ImageCodecs& ProgramImageCodecs() {
    // Constructed on the first call, once even with several threads, so all callers share one
    // loaded module.
    static ImageCodecs codecs(ImageCodecsModulePath());
    return codecs;
}

cv::Mat ReadImageFile(const std::string& path, int flags, std::string* error) {
    return ProgramImageCodecs().Read(path, flags, error);
}

bool EncodeImage(const std::string& extension, const cv::Mat& image, std::vector<uchar>* bytes,
                 std::string* error) {
    return ProgramImageCodecs().Encode(extension, image, bytes, error);
}
