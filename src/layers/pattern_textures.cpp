#include "layers/pattern_textures.h"

#include <mutex>
#include <set>
#include <string>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "core/image_codecs.h"
#include "platform/folders.h"

namespace {

const char* const MASK_FILES[PATTERN_TEXTURE_COUNT] = {
    "wool-mask.png", "cube-mask.png", "angle-mask.png", "osier-mask-2.png", "osier-mask-3.png"};
const char* const PATTERN_FILES[PATTERN_TEXTURE_COUNT] = {
    "wool-pattern.png", "cube-pattern.png", "angle-pattern.png", "osier-pattern-2.png",
    "osier-pattern-3.png"};

std::mutex g_reportLock;
std::set<std::string> g_reported;

cv::Mat ReadImage(const wxString& folder, const char* name, int flags, wxArrayString* missing) {
    wxFileName file(folder, wxString::FromUTF8(name));
    const std::string path(file.GetFullPath().utf8_str());
    cv::Mat image;
    try {
        image = ReadImageFile(path, flags);
    } catch (const cv::Exception&) {
        image.release();
    }
    if (image.empty()) {
        if (missing) missing->Add(wxString::FromUTF8(name));
        bool first;
        {
            std::lock_guard<std::mutex> lock(g_reportLock);
            first = g_reported.insert(name).second;
        }
        if (first)
            wxLogWarning(_("The texture image \"%s\" is missing or cannot be read."),
                         file.GetFullPath());
    }
    return image;
}

}  // namespace

PatternTexture PATTERN_TEXTURES[PATTERN_TEXTURE_COUNT] = {
    {cv::Mat(), cv::Mat(), {0.0f, 1.0f, 18.0f / 37.0f}},
    {cv::Mat(), cv::Mat(), {0.5f, 1.0f, 0.75f}},
    {cv::Mat(), cv::Mat(), {0.75f, 1.5f, 3.0f / 7.0f}},
    {cv::Mat(), cv::Mat(), {14.0f / 23.0f, 28.0f / 23.0f, 0.5f}},
    {cv::Mat(), cv::Mat(), {14.0f / 23.0f, 28.0f / 23.0f, 0.5f}},
};

const char* PatternMaskFile(int index) {
    return index >= 0 && index < PATTERN_TEXTURE_COUNT ? MASK_FILES[index] : "";
}

const char* PatternFile(int index) {
    return index >= 0 && index < PATTERN_TEXTURE_COUNT ? PATTERN_FILES[index] : "";
}

int LoadPatternTextures(const wxString& folder, wxArrayString* missing) {
    int read = 0;
    for (int i = 0; i < PATTERN_TEXTURE_COUNT; ++i) {
        PATTERN_TEXTURES[i].mask = ReadImage(folder, MASK_FILES[i], cv::IMREAD_GRAYSCALE, missing);
        PATTERN_TEXTURES[i].pattern = ReadImage(folder, PATTERN_FILES[i], cv::IMREAD_COLOR, missing);
        read += !PATTERN_TEXTURES[i].mask.empty();
        read += !PATTERN_TEXTURES[i].pattern.empty();
    }
    return read;
}

const PatternTexture* EnsurePatternTexturesLoaded() {
    static std::once_flag once;
    std::call_once(once, [] {
        wxFileName data(GetApplicationFolder(), wxString());
        data.AppendDir("data");
        LoadPatternTextures(data.GetPath());
    });
    return PATTERN_TEXTURES;
}
