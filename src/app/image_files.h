// Still-image files: measuring, testing and loading an image with the player's size limit, a
// matrix to image conversion, and reading and writing the netpbm grey and colour formats.
#pragma once

#include <wx/string.h>

#include <opencv2/core.hpp>

class wxImage;

// The longest side a still image keeps; larger images are scaled down to it.
constexpr int kMaxStillImageSide = 2560;

// The size an image of width x height gets under the size limit.
void LimitStillImageSize(int* width, int* height);

// True when the path ends in ".gif", in any letter case.
bool IsGifPath(const wxString& path);

// The size of the image file after the size limit; -1 x -1 when it cannot be read.
void GetImageSize(const wxString& path, int* width, int* height);
// True when the file can be read as an image.
bool IsImageFile(const wxString& path);
// True when the file starts like a video container (ISO media, Matroska, AVI, MPEG streams, Ogg,
// FLV, ASF) and is not a picture held in ISO media (HEIF, AVIF).
bool LooksLikeAVideoFile(const wxString& path);
// The name of the picture format the file is in ("HEIF", "AVIF", "JPEG XL", ...) when the program
// knows the format by its first bytes but has no reader for it; empty otherwise. Asked once the
// file did not read as an image (a format whose reader is present then is not refused by name).
wxString UnreadPictureFormat(const wxString& path);
// A new RGB image (owned by the caller) of the file, reduced by the size limit; null when the file
// cannot be read.
wxImage* LoadImageFile(const wxString& path);
// A new image of the matrix's columns x rows holding a copy of its bytes (no channel swap); null
// when the matrix has no data or is not 8-bit with three channels.
wxImage* CreateWxImageFromMat(const cv::Mat& mat);
// A new heap image holding a copy of an 8-bit three-channel matrix's pixels (no channel swap).
wxImage* MatToWxImage(const cv::Mat& mat);

// Reads a "P2", "P3", "P5" or "P6" file with maximum value 255 and sides 1 to 4096. Returns a new
// buffer (free with free()) of width x height x samples bytes, or null (sizes -1 when the size was
// refused). A header line longer than the line buffer is refused.
unsigned char* ReadPnm(const wxString& path, int* width, int* height);
// Write "P5" (grey) or "P6" (RGB) files, whole (WriteWholeFile: a failed write keeps the file that
// was there); 0 on success.
int WritePgm(const unsigned char* buffer, const wxString& path, int width, int height);
int WritePpm(const unsigned char* buffer, const wxString& path, int width, int height);
