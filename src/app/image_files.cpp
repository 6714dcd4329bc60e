#include "app/image_files.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

#include <opencv2/imgproc.hpp>
#include <wx/image.h>
#include <wx/log.h>

#include "core/image_codecs.h"
#include "platform/regular_files.h"
#include "platform/whole_file_write.h"

namespace {

void EnsureImageHandlers() {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF)) wxImage::AddHandler(new wxGIFHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
}

bool LoadWithToolkit(const wxString& path, wxImage* image) {
    EnsureImageHandlers();
    wxLogNull quiet;  // a file that does not decode is an answer here, not an error to show
    return image->LoadFile(path, wxBITMAP_TYPE_ANY) && image->IsOk();
}

// Whether the file starts like a video container (ISO media, Matroska, AVI, MPEG streams, Ogg,
// FLV, ASF). None of these signatures is one the image codecs read (their decoders are chosen by
// the first bytes, DICOM by "DICM" at byte 128), so for these files the codecs would find no
// decoder: the answer is the same without opening them (a video session then never loads them).
bool StartsLikeAVideo(const std::string& name) {
    unsigned char head[200] = {};
    FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) return false;
    const size_t n = std::fread(head, 1, sizeof(head), file);
    std::fclose(file);
    if (n >= 132 && std::memcmp(head + 128, "DICM", 4) == 0) return false;
    auto at = [&](size_t offset, const char* bytes, size_t size) {
        return n >= offset + size && std::memcmp(head + offset, bytes, size) == 0;
    };
    for (const char* box : {"ftyp", "moov", "mdat", "free", "wide", "skip", "pnot"})
        if (at(4, box, 4)) return true;
    return at(0, "\x1A\x45\xDF\xA3", 4) || (at(0, "RIFF", 4) && at(8, "AVI ", 4)) ||
           (at(0, "\x47", 1) && at(188, "\x47", 1)) || (at(4, "\x47", 1) && at(196, "\x47", 1)) ||
           at(0, "\x00\x00\x01\xBA", 4) || at(0, "\x00\x00\x01\xB3", 4) || at(0, "OggS", 4) ||
           at(0, "FLV\x01", 4) || at(0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8);
}

// The first bytes of a file (fewer when it is shorter; none when it cannot be read).
std::string FileHead(const std::string& name, size_t size) {
    std::string head(size, '\0');
    FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) return std::string();
    head.resize(std::fread(&head[0], 1, size, file));
    std::fclose(file);
    return head;
}

// The picture format of an ISO media file (an "ftyp" box at the start) from its major and
// compatible brands: HEIF (as phones save their photos, HEVC-coded or not) or AVIF; empty for the
// brands of videos.
wxString IsoMediaPictureFormat(const std::string& head) {
    if (head.size() < 16 || head.compare(4, 4, "ftyp") != 0) return wxString();
    const size_t boxSize = (static_cast<unsigned char>(head[0]) << 24) | (static_cast<unsigned char>(head[1]) << 16) |
                           (static_cast<unsigned char>(head[2]) << 8) | static_cast<unsigned char>(head[3]);
    const size_t end = std::min(head.size(), std::max<size_t>(boxSize, 16));
    bool heif = false, avif = false;
    for (size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {  // the major brand, then the compatible ones
        const std::string brand = head.substr(at, 4);
        if (brand == "avif" || brand == "avis") avif = true;
        for (const char* b : {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs", "mif1", "msf1"})
            if (brand == b) heif = true;
    }
    return avif ? wxString("AVIF") : heif ? wxString("HEIF") : wxString();
}

// GIF files go to the toolkit's reader (the image codecs have none): those named so, and those
// that start like one whatever their name.
bool IsGifFile(const wxString& path) {
    return IsGifPath(path) || FileHead(std::string(path.utf8_str().data()), 4).compare(0, 4, "GIF8") == 0;
}

cv::Mat ReadWithOpenCV(const wxString& path) {
    const std::string name(path.utf8_str().data());
    // A missing file is an answer too (the caller tells the user why): the library would also
    // print a warning of its own on the terminal.
    if (!IsRegularFile(name) || StartsLikeAVideo(name)) return cv::Mat();
    try {
        return ReadImageFile(name, cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        return cv::Mat();
    }
}

}  // namespace

void LimitStillImageSize(int* width, int* height) {
    const int w = *width, h = *height;
    if (w <= kMaxStillImageSide && h <= kMaxStillImageSide) return;
    if (h < w) {
        *width = kMaxStillImageSide;
        *height = static_cast<int>(static_cast<float>(h * kMaxStillImageSide) / static_cast<float>(w) + 0.5);
    } else {
        *height = kMaxStillImageSide;
        *width = static_cast<int>(static_cast<float>(w * kMaxStillImageSide) / static_cast<float>(h) + 0.5);
    }
}

bool IsGifPath(const wxString& path) { return path.Lower().EndsWith(".gif"); }

void GetImageSize(const wxString& path, int* width, int* height) {
    int w = -1, h = -1;
    if (IsGifFile(path)) {
        wxImage image;
        if (LoadWithToolkit(path, &image)) {
            w = image.GetWidth();
            h = image.GetHeight();
        }
    } else {
        const cv::Mat m = ReadWithOpenCV(path);
        if (!m.empty()) {
            w = m.cols;
            h = m.rows;
        }
    }
    if (w > 0 && h > 0) LimitStillImageSize(&w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

bool IsImageFile(const wxString& path) {
    if (IsGifFile(path)) {
        wxImage image;
        return LoadWithToolkit(path, &image);
    }
    return !ReadWithOpenCV(path).empty();
}

bool LooksLikeAVideoFile(const wxString& path) {
    const std::string name(path.utf8_str().data());
    return IsRegularFile(name) && StartsLikeAVideo(name) && IsoMediaPictureFormat(FileHead(name, 256)).empty();
}

wxString UnreadPictureFormat(const wxString& path) {
    const std::string name(path.utf8_str().data());
    if (!IsRegularFile(name)) return wxString();
    const std::string head = FileHead(name, 256);
    if (const wxString iso = IsoMediaPictureFormat(head); !iso.empty()) return iso;
    auto starts = [&head](const char* bytes, size_t size) { return head.compare(0, size, bytes, size) == 0; };
    if (starts("\xFF\x0A", 2) || starts("\0\0\0\x0CJXL \r\n\x87\n", 12)) return "JPEG XL";
    if (starts("8BPS", 4)) return "Photoshop";
    if (starts("\x76\x2F\x31\x01", 4)) return "OpenEXR";
    if (starts("qoif", 4)) return "QOI";
    return wxString();
}

wxImage* LoadImageFile(const wxString& path) {
    wxImage* image = nullptr;
    if (IsGifFile(path)) {
        image = new wxImage;
        if (!LoadWithToolkit(path, image)) {
            delete image;
            return nullptr;
        }
        if (image->HasAlpha()) image->ClearAlpha();
    } else {
        cv::Mat m = ReadWithOpenCV(path);
        if (m.empty()) return nullptr;
        cv::cvtColor(m, m, cv::COLOR_BGR2RGB);
        image = CreateWxImageFromMat(m);
        if (!image) return nullptr;
    }
    int w = image->GetWidth(), h = image->GetHeight();
    LimitStillImageSize(&w, &h);
    if (w != image->GetWidth() || h != image->GetHeight()) image->Rescale(w, h, wxIMAGE_QUALITY_HIGH);
    return image;
}

wxImage* CreateWxImageFromMat(const cv::Mat& mat) {
    if (mat.empty() || mat.type() != CV_8UC3) return nullptr;
    const size_t rowBytes = static_cast<size_t>(mat.cols) * 3;
    auto* data = static_cast<unsigned char*>(std::malloc(rowBytes * mat.rows));
    if (!data) return nullptr;
    for (int r = 0; r < mat.rows; ++r) std::memcpy(data + r * rowBytes, mat.ptr(r), rowBytes);
    return new wxImage(mat.cols, mat.rows, data);
}

wxImage* MatToWxImage(const cv::Mat& mat) {
    CV_Assert(mat.type() == CV_8UC3);
    const size_t rowBytes = static_cast<size_t>(mat.cols) * 3;
    auto* data = static_cast<unsigned char*>(std::malloc(rowBytes * mat.rows + 1));
    if (!data) return nullptr;
    for (int r = 0; r < mat.rows; ++r) std::memcpy(data + r * rowBytes, mat.ptr(r), rowBytes);
    return new wxImage(mat.cols, mat.rows, data);  // the image frees the data
}

namespace {

constexpr int kLineLimit = 8191;  // longest header line accepted (the line buffer holds 8192 bytes)

// Skips the rest of a line; false when the line is longer than the limit.
bool SkipLine(FILE* f) {
    for (int n = 0; n <= kLineLimit; ++n) {
        const int c = std::fgetc(f);
        if (c == '\n' || c == EOF) return true;
    }
    return false;
}

int SkipBlanks(FILE* f) {
    int c;
    do c = std::fgetc(f);
    while (c == ' ' || c == '\t');
    return c;
}

}  // namespace

unsigned char* ReadPnm(const wxString& path, int* width, int* height) {
    FILE* f = std::fopen(path.utf8_str().data(), "rb");
    if (!f) return nullptr;
    char magic[2];
    if (std::fread(magic, 1, 2, f) != 2 || magic[0] != 'P' ||
        (magic[1] != '2' && magic[1] != '3' && magic[1] != '5' && magic[1] != '6')) {
        std::fclose(f);
        return nullptr;
    }
    const int samples = (magic[1] == '3' || magic[1] == '6') ? 3 : 1;
    const bool raw = magic[1] == '5' || magic[1] == '6';

    // Count the comment lines after the magic line.
    int comments = 0;
    bool ok = SkipLine(f);
    if (ok) {
        int c = SkipBlanks(f);
        while (ok && c == '#') {
            ++comments;
            ok = SkipLine(f);
            c = SkipBlanks(f);
        }
    }
    // Read again from the start: skip the magic and comment lines, then the size and maximum.
    if (ok) {
        std::rewind(f);
        for (int i = 0; ok && i < comments + 1; ++i) ok = SkipLine(f);
    }
    if (!ok) {
        std::fclose(f);
        return nullptr;
    }
    int w = 0, h = 0;
    if (std::fscanf(f, "%d %d", &w, &h) != 2) {
        std::fclose(f);
        return nullptr;
    }
    if (w > 4096 || h > 4096 || w < 1 || h < 1) {
        std::fclose(f);
        if (width) *width = -1;
        if (height) *height = -1;
        return nullptr;
    }
    int maxValue = 0;
    if (std::fscanf(f, "%d", &maxValue) != 1 || maxValue != 255) {
        std::fclose(f);
        return nullptr;
    }
    std::fgetc(f);  // the one whitespace character before the samples
    const size_t bytes = static_cast<size_t>(w) * h * samples;
    auto* buffer = static_cast<unsigned char*>(std::calloc(bytes, 1));
    if (!buffer) {
        std::fclose(f);
        return nullptr;
    }
    if (raw) {
        (void)std::fread(buffer, 1, bytes, f);
    } else {
        int value = 0;
        for (size_t i = 0; i < bytes; ++i) {
            if (std::fscanf(f, "%d", &value) != 1) {
                buffer[i] = static_cast<unsigned char>(value & 0xff);  // the failed read repeats the last value
                break;
            }
            buffer[i] = static_cast<unsigned char>(value & 0xff);
        }
    }
    std::fclose(f);
    if (width) *width = w;
    if (height) *height = h;
    return buffer;
}

namespace {

int WritePnm(const char* magic, const unsigned char* buffer, size_t bytes, const wxString& path, int w, int h) {
    char header[96];
    const int length = std::snprintf(header, sizeof header, "%s\n# CREATOR: raster writer\n%d %d\n255\n", magic, w, h);
    std::string file(header, static_cast<size_t>(length));
    file.append(reinterpret_cast<const char*>(buffer), bytes);
    return WriteWholeFile(path.utf8_string(), file).ok() ? 0 : -1;
}

}  // namespace

int WritePgm(const unsigned char* buffer, const wxString& path, int width, int height) {
    return WritePnm("P5", buffer, static_cast<size_t>(width) * height, path, width, height);
}

int WritePpm(const unsigned char* buffer, const wxString& path, int width, int height) {
    return WritePnm("P6", buffer, static_cast<size_t>(width) * 3 * height, path, width, height);
}
