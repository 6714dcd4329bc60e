/*
 * Holds the arithmetic that turns an export dialog's crop and size choices into pixel sizes and
 * rectangles. A choice from the ratio table gives starting sizes and limits, the follow functions
 * keep width and height in proportion as one is edited, and settling makes both even and derives
 * the scale. The export geometry then applies that scale and the crop position to the real frame,
 * while the preview functions repeat the placement on a picture whose longer side is 200 pixels.
 * Results depend on the arguments and the constant ratio table alone.
 */
#include "core/export_settings.h"

#include <algorithm>
#include <cmath>

#include <wx/intl.h>

const CropRatio CROP_RATIOS[kCropRatioCount] = {
    {0, 0}, {5, 1}, {4, 1}, {3, 1}, {2, 1}, {16, 9}, {3, 2}, {4, 3},
    {1, 1}, {3, 4}, {2, 3}, {9, 16}, {1, 2}, {1, 3}, {1, 4}, {1, 5},
};

wxString CropRatioLabel(int index) {
    if (index <= 0 || index >= kCropRatioCount) return _("Original");
    return wxString::Format("%d:%d", CROP_RATIOS[index].width, CROP_RATIOS[index].height);
}

CropChoice ChooseCropRatio(int W, int H, int index) {
    CropChoice c;
    c.index = (index < 0 || index >= kCropRatioCount) ? 0 : index;
    const float R = static_cast<float>(W) / static_cast<float>(H);
    c.frameRatio = R;
    // The crop keeps the side that limits it whole and cuts the other. For 1920 x 1080, 2:1
    // exceeds 1.78, so the width stays 1920 and the height becomes 960; 1:1 keeps the height and
    // gives 1080 x 1080.
    if (c.index != 0) {
        const CropRatio& p = CROP_RATIOS[c.index];
        const float r = static_cast<float>(p.width) / static_cast<float>(p.height);
        c.cropOn = true;
        c.ratio = r;
        if (r > R) {
            c.outWidth = W;
            c.outHeight = CropRound(W / r);
            c.widthMin = CropRound(r * 128);
            c.widthMax = W;
            c.heightMin = 128;
            c.heightMax = CropRound(W / r);
        } else {
            c.outHeight = H;
            c.outWidth = CropRound(H * r);
            c.heightMin = CropRound(128 / r);
            c.heightMax = H;
            c.widthMin = 128;
            c.widthMax = CropRound(H * r);
        }
    } else {
        c.cropOn = false;
        c.outWidth = W;
        c.outHeight = H;
        c.widthMax = W;
        c.heightMax = H;
        // Without a crop the shorter side's minimum is 128 and the longer one follows the frame,
        // truncated rather than rounded: 1920 x 1080 gives a minimum of 227 x 128.
        if (R >= 1.0f) {
            c.heightMin = 128;
            c.widthMin = static_cast<int>(R * 128);
        } else {
            c.widthMin = 128;
            c.heightMin = static_cast<int>(128 / R);
        }
        c.ratio = R;
    }
    // A tolerance is needed because near-equal ratios leave nothing to move: 1366 x 768 is 1.7786
    // against 1.7778 for 16:9.
    c.positionEnabled = !(std::fabs(R - c.ratio) < 0.005f);
    return c;
}

// The stored width is recomputed from the rounded height, so it can differ from the one passed in:
// width 102 at 5:1 gives height 20 and a stored width of 100.
void FollowWidth(int width, float r, int* shownHeight, int* outWidth, int* outHeight) {
    const int h = CropRound(width / r);
    if (shownHeight) *shownHeight = h;
    *outHeight = h;
    *outWidth = CropRound(*outHeight * r);
}

void FollowHeight(int height, float r, int* shownWidth, int* outWidth, int* outHeight) {
    const int w = CropRound(height * r);
    if (shownWidth) *shownWidth = w;
    *outWidth = w;
    *outHeight = CropRound(*outWidth / r);
}

float SettleCropOnOk(int W, int H, float r, int* outWidth, int* outHeight) {
    if (*outWidth % 2 != 0) ++*outWidth;
    if (*outHeight % 2 != 0) ++*outHeight;
    const float R = static_cast<float>(W) / static_cast<float>(H);
    // Dividing after the sizes were made even keeps the scale consistent with them. The side used
    // is the one the crop leaves whole: 1920 x 1080 settled to 540 x 540 gives 1080 / 540 = 2.
    return r > R ? static_cast<float>(W) / static_cast<float>(*outWidth)
                 : static_cast<float>(H) / static_cast<float>(*outHeight);
}

ExportGeometry ComputeExportGeometry(int W, int H, const ExportSettings& s) {
    ExportGeometry g;
    const float scale = s.scale > 0.0f ? s.scale : 1.0f;
    const float scaledW = W / scale, scaledH = H / scale;
    int sw = CropRound(scaledW), sh = CropRound(scaledH);
    if (sw % 2 != 0) ++sw;
    if (sh % 2 != 0) ++sh;
    const int outW = s.outWidth > 0 ? s.outWidth : sw;
    const int outH = s.outHeight > 0 ? s.outHeight : sh;
    if (!s.cropOn) {
        // Without a crop the output is the whole frame at exactly the settled size (the rounded
        // scaled size can be a pixel or two larger than what the dialog settled).
        g.scaledSize = cv::Size(outW, outH);
        g.resize = g.scaledSize != cv::Size(W, H);
        g.rect = cv::Rect(0, 0, outW, outH);
        return g;
    }
    g.scaledSize = cv::Size(sw, sh);
    g.resize = !(scale == 1.0f && sw == W && sh == H);
    // Half the surplus on each axis is the offset of a centred crop. With 1920 x 1080, scale 2 and
    // output 540 x 540, mx is (960 - 540) / 2 = 210 and my is 0.
    const int mx = CropRound((scaledW - outW) * 0.5f);
    const int my = CropRound((scaledH - outH) * 0.5f);
    int x = 0, y = 0;
    if (mx != 0) {
        // The position shifts the crop by a percentage of the margin: with mx 210, -100 gives x 0,
        // 0 gives 210 and 100 gives 420, the last x that fits in 960.
        x = static_cast<int>(s.cropPosition * mx / 100.0 + mx + 0.5);
        y = my;
    } else if (my != 0) {
        y = static_cast<int>(s.cropPosition * my / 100.0 + my + 0.5);
        x = 0;
    }
    // Keep the rectangle inside the scaled frame.
    const int w = std::min(outW, sw), h = std::min(outH, sh);
    x = std::max(0, std::min(x, sw - w));
    y = std::max(0, std::min(y, sh - h));
    g.rect = cv::Rect(x, y, w, h);
    return g;
}

cv::Size CropPreviewSize(int W, int H) {
    auto even = [](int v) { return v % 2 != 0 ? v + 1 : v; };
    // The short side is rounded, then raised to even: 1920 x 1080 gives 112.5, then 113, then 114.
    if (W > H) return cv::Size(200, even(CropRound(static_cast<float>(H) * 200 / W)));
    return cv::Size(even(CropRound(static_cast<float>(W) * 200 / H)), 200);
}

CropPreviewBands ComputeCropPreviewBands(int W, int H, float r, bool cropOn, int cropWidth, int cropHeight,
                                         int cropPosition, int bw, int bh) {
    CropPreviewBands b;
    const float R = static_cast<float>(W) / static_cast<float>(H);
    const int L = R > 1.0f ? W : H;
    const float k = static_cast<float>(L) / 200.0f;
    int pw = CropRound(cropWidth / k), ph = CropRound(cropHeight / k);
    if (pw % 2 != 0) ++pw;
    if (ph % 2 != 0) ++ph;
    b.previewWidth = pw;
    b.previewHeight = ph;
    if (!cropOn || r == R) return b;
    const float hm = (bw - pw) * 0.5f, vm = (bh - ph) * 0.5f;
    auto nearest = [](double v) { return static_cast<int>(std::floor(v + 0.5)); };
    // The larger margin decides the direction of the bands; equal margins darken nothing. For a
    // 2000 x 1000 frame cropped to 1000 x 1000 on a 200 x 100 picture, hm is 50 and vm 0, so at
    // position 0 columns 0 to 49 and 150 to 199 are darkened.
    if (vm > hm) {
        const double b1 = vm + cropPosition * vm / 100.0;
        b.rows = true;
        b.extent = bh;
        b.firstEnd = std::max(0, std::min(bh, nearest(b1)));
        b.secondStart = std::max(0, std::min(bh, nearest(b1) + ph));  // the row after the kept window
        b.any = true;
    } else if (hm > vm) {
        const double b1 = hm + cropPosition * hm / 100.0;
        b.rows = false;
        b.extent = bw;
        b.firstEnd = std::max(0, std::min(bw, nearest(b1)));
        b.secondStart = std::max(0, std::min(bw, nearest(b1) + pw));
        b.any = true;
    }
    return b;
}
