// The export choices that the export dialogs fill and the player's exports read, the crop ratios
// the dialogs offer, and the crop rule they share (as pure functions).
#pragma once

#include <wx/string.h>

#include <opencv2/core.hpp>

struct ExportSettings {
    int formatIndex = 0;        // "MP4", "AVI", "MOV", "MKV"
    int startFrame = 1;         // 1-based
    int endFrame = 1;           // 1-based, inclusive
    int frameCount = 0;
    int outWidth = 0;
    int outHeight = 0;
    int gifFps = 10;
    float fps = 0.0f;
    int srcWidth = 0;
    int srcHeight = 0;
    int quality = 7;            // 1..10, 10 the best
    int frameStep = 1;          // animated GIF: keep every n-th frame
    bool pingPong = false;
    bool cropOn = false;
    int cropRatioIndex = 0;     // into CROP_RATIOS
    int cropPosition = 0;       // -100 (left/top) .. 0 (centred) .. 100 (right/bottom)
    float scale = 1.0f;         // frame pixels per output pixel
    wxString formatName;
    wxString defaultOpenFolder;
    wxString defaultSaveFolder;
};

struct CropRatio {
    int width;   // 0 for the frame's own ratio
    int height;
};

constexpr int kCropRatioCount = 16;
extern const CropRatio CROP_RATIOS[kCropRatioCount];

// The label of a crop ratio: the translated "Original" for entry 0, else "%d:%d".
wxString CropRatioLabel(int index);

// round(x) of the crop rule: add 0.5 in double precision and truncate toward zero.
inline int CropRound(float x) { return static_cast<int>(static_cast<double>(x) + 0.5); }

// What choosing a crop ratio gives for a W x H frame.
struct CropChoice {
    int index = 0;           // the index used (outside 0..15 counts as 0)
    bool cropOn = false;
    float frameRatio = 1.0f; // R = W / H
    float ratio = 1.0f;      // r
    int outWidth = 0;
    int outHeight = 0;
    int widthMin = 0, widthMax = 0;    // the width arrows' range
    int heightMin = 0, heightMax = 0;  // the height arrows' range
    bool positionEnabled = false;      // false when |R - r| < 0.005
};
CropChoice ChooseCropRatio(int srcWidth, int srcHeight, int index);

// The size fields following each other through the ratio r. The field shown for the other side is
// returned through `shown`; the stored size through outWidth and outHeight.
void FollowWidth(int width, float ratio, int* shownHeight, int* outWidth, int* outHeight);
void FollowHeight(int height, float ratio, int* shownWidth, int* outWidth, int* outHeight);

// Settling on OK: odd sizes are raised by one; returns the scale (frame pixels per output pixel).
float SettleCropOnOk(int srcWidth, int srcHeight, float ratio, int* outWidth, int* outHeight);

// How an export turns a W x H frame into its output: resize the frame to `scaledSize` (bicubic;
// `resize` false when it already has that size), then take `rect` of the scaled frame. The rectangle
// always lies inside the scaled frame and has the settled output size whenever the frame allows it;
// without a crop the frame is scaled to exactly the settled size.
struct ExportGeometry {
    cv::Size scaledSize;
    bool resize = false;
    cv::Rect rect;
};
ExportGeometry ComputeExportGeometry(int srcWidth, int srcHeight, const ExportSettings& settings);

// The bands a crop preview darkens in a bw x bh preview picture: rows (horizontal bands) or columns
// [0, firstEnd) and [secondStart, extent). `any` false when nothing is darkened.
struct CropPreviewBands {
    bool any = false;
    bool rows = true;   // bands above and below (true) or left and right (false)
    int firstEnd = 0;
    int secondStart = 0;
    int extent = 0;
    int previewWidth = 0;   // pw
    int previewHeight = 0;  // ph
};
CropPreviewBands ComputeCropPreviewBands(int srcWidth, int srcHeight, float ratio, bool cropOn, int cropWidth,
                                         int cropHeight, int cropPosition, int bitmapWidth, int bitmapHeight);

// The preview picture's size: the frame scaled so that its longer side is 200 pixels.
cv::Size CropPreviewSize(int srcWidth, int srcHeight);
