/*
 * Applies pixel effects to OpenCV images, from tone, dithering and relief to inpainting and mask
 * blends, and takes a few measurements from raw byte buffers. Some functions change the image in
 * place, others write to a destination; RetroVideoLook chains several with one matrix as both. The
 * direct pixel loops treat the data as 8-bit, and those using Vec3b need exactly three channels,
 * so callers must pass such images. No state is kept here, but the noise and confetti draw on the
 * random generators of OpenCV and the C library. Buffers made with malloc belong to the caller.
 */
#include "layers/colour_effects.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "core/image_processing.h"

namespace {

// The cast drops the fraction, so a caller that wants rounding adds 0.5 beforehand.
uchar ClampByte(float v) { return static_cast<uchar>(std::clamp(v, 0.0f, 255.0f)); }

cv::Mat EllipseElement() { return cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)); }

// Hue in degrees of the components (0..1); the hue of a grey is 0.
float HueOf(float r, float g, float b, float max, float min) {
    // Without this test a grey would divide zero by zero below.
    if (max == min) return 0.0f;
    float h;
    if (max == r) h = 60.0f * (g - b) / (max - min);
    else if (max == g) h = 60.0f * (b - r) / (max - min) + 120.0f;
    else h = 60.0f * (r - g) / (max - min) + 240.0f;
    // The red sector reaches below zero for colours leaning to blue: (1, 0, 0.5) gives -30, which
    // becomes 330.
    if (h < 0.0f) h += 360.0f;
    return h;
}

}  // namespace

// The first channel stays as it is. Values outside a byte saturate, so 300 is stored as 255 and -5
// as 0.
void SetSecondAndThirdChannels(cv::Mat& image, int a, int b) {
    for (int y = 0; y < image.rows; ++y) {
        cv::Vec3b* p = image.ptr<cv::Vec3b>(y);
        for (int x = 0; x < image.cols; ++x) {
            p[x][1] = cv::saturate_cast<uchar>(a);
            p[x][2] = cv::saturate_cast<uchar>(b);
        }
    }
}

void AddToChannels(cv::Mat& image, int a, int b, int c) {
    for (int y = 0; y < image.rows; ++y) {
        cv::Vec3b* p = image.ptr<cv::Vec3b>(y);
        for (int x = 0; x < image.cols; ++x) {
            // The sum is an int, so 250 + 10 is clamped to 255; in byte arithmetic it would wrap
            // to 4.
            p[x][0] = static_cast<uchar>(std::clamp(p[x][0] + a, 0, 255));
            p[x][1] = static_cast<uchar>(std::clamp(p[x][1] + b, 0, 255));
            p[x][2] = static_cast<uchar>(std::clamp(p[x][2] + c, 0, 255));
        }
    }
}

// Stretches or flattens the tones around 128, which stays fixed. With x = 64 the values 64 to 192
// spread over the whole range; with x = -64 the range 0 to 255 shrinks to 64 to 192. The upper
// limit of 127 keeps the divisor at 1 or more, and -128 turns everything into 128.
void AdjustContrast(cv::Mat& image, float x) {
    x = std::clamp(x, -128.0f, 127.0f);
    uchar table[256];
    for (int v = 0; v < 256; ++v) {
        const float r = x >= 0.0f ? (v - x) * 128.0f / (128.0f - x) + 0.5f : v * (x + 128.0f) / 128.0f - x + 0.5f;
        table[v] = ClampByte(r);
    }
    // Counts bytes, not pixels, so all channels pass through the same table. Working row by row
    // also allows for padding between rows.
    const int bytes = image.cols * image.channels();
    for (int y = 0; y < image.rows; ++y) {
        uchar* p = image.ptr<uchar>(y);
        for (int i = 0; i < bytes; ++i) p[i] = table[p[i]];
    }
}

// Takes components from 0 to 1 and gives the hue in degrees and the other two from 0 to 1. Black
// gets saturation 0 instead of a division by zero.
void RgbToHsv(float r, float g, float b, float* hue, float* saturation, float* value) {
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    *value = max;
    *saturation = max == 0.0f ? 0.0f : (max - min) / max;
    *hue = HueOf(r, g, b, max, min);
}

void HsvToRgb(float hue, float saturation, float value, float* r, float* g, float* b) {
    // Without saturation the hue has no effect, so the result is a plain grey.
    if (saturation == 0.0f) {
        *r = *g = *b = value;
        return;
    }
    float h = hue / 60.0f;
    int sector = static_cast<int>(std::floor(h));
    const float f = h - static_cast<float>(sector);
    // A hue of exactly 360 gives sector 6 with fraction 0, which is the same red as hue 0.
    if (sector >= 6) sector = 0;
    if (sector < 0) sector = 0;
    // Within a sector one component holds the full value, p is the lowest, and q falls or t rises
    // with the fraction. Hue 90 at full saturation and value lies halfway through sector 1: q is
    // 0.5 and the colour (0.5, 1, 0).
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - f * saturation);
    const float t = value * (1.0f - (1.0f - f) * saturation);
    switch (sector) {
        case 0: *r = value; *g = t; *b = p; break;
        case 1: *r = q; *g = value; *b = p; break;
        case 2: *r = p; *g = value; *b = t; break;
        case 3: *r = p; *g = q; *b = value; break;
        case 4: *r = t; *g = p; *b = value; break;
        default: *r = value; *g = p; *b = q; break;
    }
}

// The hue shift is in degrees, the other two are percentage points. The image is in BGR order, so
// channel 2 is passed as red.
void AdjustHsv(cv::Mat& image, int hue, int saturation, int value) {
    for (int y = 0; y < image.rows; ++y) {
        cv::Vec3b* px = image.ptr<cv::Vec3b>(y);
        for (int x = 0; x < image.cols; ++x) {
            float h, s, v;
            RgbToHsv(px[x][2] / 255.0f, px[x][1] / 255.0f, px[x][0] / 255.0f, &h, &s, &v);
            h += static_cast<float>(hue);
            // One correction is enough for shifts from -360 to 360: 350 + 20 = 370 becomes 10.
            if (h < 0.0f) h += 360.0f;
            if (h > 360.0f) h -= 360.0f;
            s = std::clamp(s + saturation / 100.0f, 0.0f, 1.0f);
            v = std::clamp(v + value / 100.0f, 0.0f, 1.0f);
            float r, g, b;
            HsvToRgb(h, s, v, &r, &g, &b);
            // Adding 0.5 rounds to the nearest byte; a full component gives 255.5, which still
            // truncates to 255.
            px[x][2] = static_cast<uchar>(r * 255.0f + 0.5f);
            px[x][1] = static_cast<uchar>(g * 255.0f + 0.5f);
            px[x][0] = static_cast<uchar>(b * 255.0f + 0.5f);
        }
    }
}

// Expects RGB order: the grey stays whole in red and is reduced in green and blue, which gives the
// warm tone. A grey of 200 becomes (200, 180, 140).
void ApplySepia(cv::Mat& image) {
    cv::Mat grey;
    cv::cvtColor(image, grey, cv::COLOR_RGB2GRAY);
    cv::cvtColor(grey, image, cv::COLOR_GRAY2RGB);
    for (int y = 0; y < image.rows; ++y) {
        cv::Vec3b* p = image.ptr<cv::Vec3b>(y);
        for (int x = 0; x < image.cols; ++x) {
            const uchar g = p[x][0];
            p[x][1] = static_cast<uchar>(0.9 * g);
            p[x][2] = static_cast<uchar>(0.7 * g);
        }
    }
}

// Floyd-Steinberg error diffusion, with each channel reduced to 0 or 255 on its own; three
// channels give eight colours. The rounding error goes to neighbours not yet visited, so the scan
// must run left to right and top to bottom.
void DitherToEightColors(cv::Mat& image) {
    const int channels = image.channels();
    auto spread = [](uchar& n, float e, float w) {
        const float v = std::trunc(n + e * w);
        n = static_cast<uchar>(std::clamp(v, 0.0f, 255.0f));
    };
    for (int y = 0; y < image.rows; ++y) {
        uchar* row = image.ptr<uchar>(y);
        uchar* below = y + 1 < image.rows ? image.ptr<uchar>(y + 1) : nullptr;
        for (int x = 0; x < image.cols; ++x) {
            for (int c = 0; c < channels; ++c) {
                uchar& old = row[x * channels + c];
                // This value already contains the errors from earlier pixels. A 100 becomes 0 and
                // leaves an error of 100: 43.75 goes right, 6.25 below left, 31.25 below and 18.75
                // below right, each cut to a whole byte when stored.
                const int value = old;
                const int chosen = value < 128 ? 0 : 255;
                const float e = static_cast<float>(value - chosen);
                old = static_cast<uchar>(chosen);
                // Shares that would fall outside the image are dropped.
                const bool last = x + 1 >= image.cols;
                if (!last) spread(row[(x + 1) * channels + c], e, 7.0f / 16.0f);
                if (below) {
                    if (x > 0) spread(below[(x - 1) * channels + c], e, 1.0f / 16.0f);
                    spread(below[x * channels + c], e, 5.0f / 16.0f);
                    if (!last) spread(below[(x + 1) * channels + c], e, 3.0f / 16.0f);
                }
            }
        }
    }
}

// The -1 keeps the source depth, and the product saturates: in 8 bits 200 becomes 220 and 240
// becomes 255.
void BoostContrast(const cv::Mat& source, cv::Mat& destination) { source.convertTo(destination, -1, 1.1); }

// Reads packed three-byte pixels without row padding. The caller releases the result with free;
// null means that the allocation failed, since an empty image still gets one byte.
unsigned char* GrayByChannelMean(const unsigned char* pixels, int width, int height) {
    const size_t count = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    unsigned char* out = static_cast<unsigned char*>(std::malloc(count > 0 ? count : 1));
    if (!out) return nullptr;
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<unsigned char>((pixels[3 * i] + pixels[3 * i + 1] + pixels[3 * i + 2]) / 3.0);
    return out;
}

// Results run from 0 to 255 with black first. The others use the third, second and first byte in
// that order: (255, 0, 0) gives 0, 255, 255, 0.
void RgbToKcmy(const unsigned char* pixel, int out[4]) {
    const float c0 = pixel[0] / 255.0f, c1 = pixel[1] / 255.0f, c2 = pixel[2] / 255.0f;
    const float a = 1.0f - c1, b = 1.0f - c2, e = 1.0f - c0;
    float k = std::min({a, b, e});
    // Pure black would make the divisor 1 - k zero.
    if (k == 1.0f) k = 0.999999f;
    out[0] = static_cast<int>(k * 255.0f);
    out[1] = static_cast<int>((b - k) / (1.0f - k) * 255.0f);
    out[2] = static_cast<int>((a - k) / (1.0f - k) * 255.0f);
    out[3] = static_cast<int>((e - k) / (1.0f - k) * 255.0f);
}

// Replaces the mask with a band along its outline, reaching inner steps inside and outer steps
// outside. Both copies start from the same mask, and the exclusive or keeps what only the grown
// one covers. With both widths at 0 the result is empty.
void MaskBorderInOut(cv::Mat& mask, int inner, int outer) {
    const cv::Mat element = EllipseElement();
    cv::Mat grown = mask.clone();
    cv::Mat shrunk = mask.clone();
    // The default border value keeps the area outside the image from eroding a mask that touches
    // the edge.
    if (inner > 0)
        cv::erode(shrunk, shrunk, element, cv::Point(-1, -1), inner, cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    if (outer > 0)
        cv::dilate(grown, grown, element, cv::Point(-1, -1), outer, cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    cv::bitwise_xor(shrunk, grown, mask);
}

void MaskBorder(cv::Mat& mask, int n) { MaskBorderInOut(mask, n, n); }

void SobelEdges(const cv::Mat& source, cv::Mat& destination) {
    cv::Mat blurred, grey, dx, dy;
    cv::GaussianBlur(source, blurred, cv::Size(3, 3), 0);
    if (blurred.channels() == 3) cv::cvtColor(blurred, grey, cv::COLOR_BGR2GRAY);
    else grey = blurred;
    // The derivatives keep the source depth, so with 8-bit input a negative slope saturates to 0
    // and brightening to the right or downwards is what registers.
    cv::Sobel(grey, dx, grey.depth(), 1, 0, 3, 1);
    cv::Sobel(grey, dy, grey.depth(), 0, 1, 3, 1);
    cv::addWeighted(dx, 0.5, dy, 0.5, 0, destination);
}

void SharpenImage(const cv::Mat& source, cv::Mat& destination) {
    cv::Mat blurred;
    cv::GaussianBlur(source, blurred, cv::Size(9, 9), 5);
    // The weights add up to 1, so flat areas stay the same while differences from the blur grow:
    // 120 over a blurred 100 becomes 130.
    cv::addWeighted(source, 1.5, blurred, -0.5, 0, destination);
}

void AddGaussianNoise(const cv::Mat& source, cv::Mat& destination) {
    cv::Mat noise(source.size(), source.type());
    // Mean and deviation are both 5, so the noise also brightens the picture by about 5 levels.
    cv::randn(noise, cv::Scalar::all(5), cv::Scalar::all(5));
    cv::add(source, noise, destination);
}

void BlurOuterChannels(const cv::Mat& source, cv::Mat& destination) {
    std::vector<cv::Mat> planes;
    cv::split(source, planes);
    // The middle channel stays sharp while its neighbours smear, which leaves colour fringes at
    // edges. Images with fewer than three channels pass through as they are.
    if (planes.size() >= 3) {
        cv::GaussianBlur(planes[2], planes[2], cv::Size(51, 51), 0, 0, cv::BORDER_REFLECT_101);
        cv::GaussianBlur(planes[0], planes[0], cv::Size(51, 51), 0, 0, cv::BORDER_REFLECT_101);
    }
    cv::merge(planes, destination);
}

void DrawSideBars(const cv::Mat& source, cv::Mat& destination, float fraction) {
    cv::Mat result = source.clone();
    // The fraction applies to half the width: 640 columns at 0.15 give bars of about 48 pixels on
    // each side.
    const int w = static_cast<int>((result.cols / 2) * fraction);
    const cv::Point left[4] = {{0, 0}, {w, 0}, {w, result.rows}, {0, result.rows}};
    const cv::Point right[4] = {{result.cols, 0}, {result.cols - w, 0}, {result.cols - w, result.rows}, {result.cols, result.rows}};
    cv::fillConvexPoly(result, left, 4, cv::Scalar(0, 0, 0), cv::LINE_8);
    cv::fillConvexPoly(result, right, 4, cv::Scalar(0, 0, 0), cv::LINE_8);
    destination = result;
}

void RetroVideoLook(const cv::Mat& source, cv::Mat& destination) {
    // Working on a copy leaves the source intact. The bars come first so that the noise, blur and
    // sharpening affect them too.
    cv::Mat work = source.clone();
    DrawSideBars(work, work, 0.15f);
    AddGaussianNoise(work, work);
    BlurOuterChannels(work, work);
    SharpenImage(work, work);
    work.convertTo(destination, -1, 1.1);
}

// Derives a surface direction from brightness differences. A positive detail mixes in a sharpened
// version, a negative one blurs first, and 0 uses the source as it is.
void MakeNormalMap(const cv::Mat& source, cv::Mat& destination, double detail, bool invertX, bool invertY) {
    cv::Mat s;
    if (detail > 0) {
        cv::Mat kernel(3, 3, CV_32F, cv::Scalar(-1.0f));
        // The kernel sums to 1 (9 minus eight neighbours), so flat areas keep their brightness.
        kernel.at<float>(1, 1) = 9.0f;
        cv::Mat filtered;
        cv::filter2D(source, filtered, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT_101);
        cv::addWeighted(filtered, detail, source, 1.0 - detail, 0, s);
    } else if (detail < 0) {
        // The side is always odd, as GaussianBlur requires: a detail of -0.5 gives 21.
        const int side = 2 * static_cast<int>(-20.0 * detail) + 1;
        cv::GaussianBlur(source, s, cv::Size(side, side), 0);
    } else {
        s = source.clone();
    }
    cv::Mat grey;
    if (s.channels() == 3) cv::cvtColor(s, grey, cv::COLOR_BGR2GRAY);
    else grey = s;
    // The outermost pixels lack a neighbour on one side, so the loops skip them and they keep this
    // fill colour.
    cv::Mat result(source.size(), CV_8UC3, cv::Scalar(255, 128, 128));
    for (int y = 1; y + 1 < grey.rows; ++y) {
        const uchar* above = grey.ptr<uchar>(y - 1);
        const uchar* row = grey.ptr<uchar>(y);
        const uchar* below = grey.ptr<uchar>(y + 1);
        cv::Vec3b* out = result.ptr<cv::Vec3b>(y);
        for (int x = 1; x + 1 < grey.cols; ++x) {
            const double dx = (row[x - 1] - row[x + 1]) / 255.0;
            const double dy = (above[x] - below[x]) / 255.0;
            // Steep slopes both ways can push the sum of squares past 1; without the lower bound
            // the root would be NaN.
            const double dz = std::sqrt(std::max(0.0, 1.0 - dx * dx - dy * dy));
            // Maps -1..1 to a byte: a slope of 0.4 becomes 178, and no slope becomes 127.
            out[x][0] = static_cast<uchar>(127.5 * dx + 127.5);
            out[x][1] = static_cast<uchar>(127.5 * dy + 127.5);
            out[x][2] = static_cast<uchar>(127.5 * dz + 127.5);
            // Inverting the bits equals 255 minus the value, which reverses the slope: 178 becomes
            // 77.
            if (invertX) out[x][0] = static_cast<uchar>(~out[x][0]);
            if (invertY) out[x][1] = static_cast<uchar>(~out[x][1]);
        }
    }
    destination = result;
}

// Filters with a line of +1 on one side of the centre and -1 on the other, so flat areas cancel to
// 0. A size of 0 or less just copies the source.
void EmbossImage(const cv::Mat& source, cv::Mat& destination, int size, int direction, bool gray) {
    if (size <= 0) {
        destination = source.clone();
        return;
    }
    cv::Mat kernel = cv::Mat::zeros(size, size, CV_32F);
    const int c = size / 2;
    // Directions repeat after 8, and those from 4 to 7 are 0 to 3 with the signs swapped.
    // Remainders modulo 4 pick the line: 0 and 2 the diagonals, 1 vertical, 3 horizontal.
    // Direction 5 with size 3 gives the pixel below minus the one above.
    const int d = direction % 8;
    const int d2 = d % 4;
    const float e = d < 4 ? 1.0f : -1.0f;
    const float f = -e;
    if (d % 2 != 0 && d2 == 1) {
        for (int i = 0; i < c; ++i) {
            kernel.at<float>(i, c) = e;
            kernel.at<float>(size - 1 - i, c) = f;
        }
    } else if (d % 2 != 0) {
        for (int i = 0; i < c; ++i) {
            kernel.at<float>(c, i) = f;
            kernel.at<float>(c, size - 1 - i) = e;
        }
    } else if (d2 != 0) {
        for (int i = 0; i < c; ++i) {
            kernel.at<float>(i, size - 1 - i) = e;
            kernel.at<float>(size - 1 - i, i) = f;
        }
    } else {
        for (int i = 0; i < c; ++i) {
            kernel.at<float>(i, i) = e;
            kernel.at<float>(size - 1 - i, size - 1 - i) = f;
        }
    }
    cv::Mat result;
    cv::filter2D(source, result, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT_101);
    if (gray && result.channels() == 3) {
        cv::Mat g;
        cv::cvtColor(result, g, cv::COLOR_RGB2GRAY);
        // Halves the relief and lifts it, so that a flat area shows as mid-grey 127 instead of
        // black.
        g.convertTo(g, -1, 0.5, 127);
        cv::cvtColor(g, result, cv::COLOR_GRAY2RGB);
    }
    destination = result;
}

void ConcealWithInpainting(const cv::Mat& image, const cv::Mat& mask, cv::Mat& destination, int blurRadius,
                           bool shrink) {
    cv::Mat p = image.clone();
    cv::Mat q = mask.clone();
    const cv::Mat element = EllipseElement();
    // Inpainting fills the nonzero pixels. Without shrink the mask marks what to keep, so it is
    // inverted and the area to fill grows by one step; with shrink the mask itself is filled, one
    // step smaller.
    if (!shrink) {
        cv::bitwise_not(q, q);
        cv::dilate(q, q, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    } else {
        cv::erode(q, q, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    }
    cv::Mat filled;
    cv::inpaint(p, q, filled, 3, cv::INPAINT_TELEA);
    const int side = 2 * std::max(blurRadius, 0) + 1;
    // Softens the whole picture, not just the filled part; a radius of 0 gives a 1 by 1 kernel and
    // no change.
    cv::GaussianBlur(filled, filled, cv::Size(side, side), 0);
    filled.copyTo(destination);
}

void TintThroughMask(cv::Mat& image, const cv::Mat& maskImage, const cv::Scalar& colour) {
    cv::Mat m;
    if (maskImage.channels() == 3) cv::cvtColor(maskImage, m, cv::COLOR_BGR2GRAY);
    else m = maskImage.clone();
    const cv::Mat fill(image.size(), image.type(), colour);
    cv::Mat t;
    // The tint goes into its own matrix, so image still holds the plain picture when the blend
    // starts. A channel of 100 under a colour value of 200 becomes 160.
    cv::addWeighted(image, 0.4, fill, 0.6, 0, t);
    BlendThroughMask(t, m, image, 0, 0);
}

// The mask is blurred in place, so the caller's copy changes. It must have one channel and, like
// effect, cover the whole frame; effect also needs the frame's channel count.
void BlendThroughBlurredMask(const cv::Mat& effect, cv::Mat& frame, cv::Mat& mask, int radius) {
    const int side = 2 * std::max(radius, 0) + 1;
    cv::GaussianBlur(mask, mask, cv::Size(side, side), 0, 0, cv::BORDER_REFLECT_101);
    const int channels = frame.channels();
    for (int y = 0; y < frame.rows; ++y) {
        const uchar* e = effect.ptr<uchar>(y);
        const uchar* m = mask.ptr<uchar>(y);
        uchar* f = frame.ptr<uchar>(y);
        for (int x = 0; x < frame.cols; ++x) {
            const float alpha = m[x] / 255.0f;
            for (int c = 0; c < channels; ++c) {
                const int i = x * channels + c;
                // The mask sets the share of the effect: at 51 the weight is 0.2, so 200 over 100
                // gives about 120.
                const float v = e[i] * alpha + f[i] * (1.0f - alpha);
                f[i] = static_cast<uchar>(std::clamp(static_cast<int>(v), 0, 255));
            }
        }
    }
}

void DrawConfetti(cv::Mat& image, int colour, int maxRadius, int hueSpread, int saturationSpread, int valueSpread,
                  int spacing) {
    if (spacing < 1 || image.empty()) return;
    const int radius = std::max(maxRadius, 1);
    hueSpread = std::abs(hueSpread);
    saturationSpread = std::abs(saturationSpread);
    valueSpread = std::abs(valueSpread);
    // Red is in the lowest byte, so a colour of 255 is pure red.
    const float red = (colour & 0xFF) / 255.0f;
    const float green = ((colour >> 8) & 0xFF) / 255.0f;
    const float blue = ((colour >> 16) & 0xFF) / 255.0f;
    float baseHue, baseSaturation, baseValue;
    RgbToHsv(red, green, blue, &baseHue, &baseSaturation, &baseValue);
    const bool grey = red == green && green == blue;
    // Serves as margin and as the range of the random offset, which keeps the centres inside the
    // image. An image no larger than twice this in either direction gets no dots.
    const int m = std::max({maxRadius, 10, spacing});
    std::vector<unsigned char> passOf(static_cast<size_t>(image.cols) * image.rows, 0);
    for (int pass = 0; pass < 50; ++pass) {
        for (int y = m; y < image.rows - m; y += spacing) {
            for (int x = m; x < image.cols - m; x += spacing) {
                unsigned char& cell = passOf[static_cast<size_t>(y) * image.cols + x];
                // The first pass gives each grid point a random pass number, and the point is
                // drawn in that pass alone. Overlapping dots are therefore stacked in scattered
                // order instead of row by row.
                if (pass == 0) cell = static_cast<unsigned char>(std::rand() % 50);
                if (cell != pass) continue;
                const cv::Point centre(x + std::rand() % m, y + std::rand() % m);
                const int r = std::rand() % radius + 1;
                if (centre.x < 0 || centre.y < 0 || centre.x >= image.cols || centre.y >= image.rows) continue;
                float h = baseHue, s = baseSaturation, v = baseValue;
                // A spread of 20 shifts the value by -0.20 to +0.19.
                if (valueSpread != 0)
                    v = std::clamp(v + (std::rand() % (2 * valueSpread) - valueSpread) / 100.0f, 0.0f, 1.0f);
                // A grey has no real hue, so only its brightness varies and the dots stay grey.
                if (!grey) {
                    if (saturationSpread != 0)
                        s = std::clamp(s + (std::rand() % (2 * saturationSpread) - saturationSpread) / 100.0f, 0.0f, 1.0f);
                    if (hueSpread != 0) {
                        // The spread is a percentage of the colour circle and moves the hue
                        // forward only: 100 allows up to 99 steps of 3.6 degrees.
                        h += (std::rand() % hueSpread) * 3.6f;
                        while (h >= 360.0f) h -= 360.0f;
                        while (h < 0.0f) h += 360.0f;
                    }
                }
                float cr, cg, cb;
                HsvToRgb(h, s, v, &cr, &cg, &cb);
                cv::circle(image, centre, r, cv::Scalar(cb * 255.0f, cg * 255.0f, cr * 255.0f), -1, cv::LINE_AA);
            }
        }
    }
}

int BorderMean(const cv::Mat& image) {
    if (image.empty()) return 0;
    double sum = 0;
    for (int x = 0; x < image.cols; ++x) sum += image.at<uchar>(0, x) + image.at<uchar>(image.rows - 1, x);
    for (int y = 0; y < image.rows; ++y) sum += image.at<uchar>(y, 0) + image.at<uchar>(y, image.cols - 1);
    // The corners are counted twice in the sum and in the divisor alike: 4 columns and 3 rows give
    // 14 samples. Adding 0.5 rounds to the nearest level.
    return static_cast<int>(std::floor(sum / (2.0 * (image.rows + image.cols)) + 0.5));
}

// Compares every 64th byte to save time, so 640 by 480 needs 4800 comparisons. An empty size
// counts as no difference.
float SampledMeanAbsDiff(const unsigned char* a, const unsigned char* b, int width, int height) {
    const long count = static_cast<long>(width) * height;
    if (count <= 0) return 0.0f;
    long sum = 0;
    for (long i = 0; i < count; i += 64) sum += std::abs(a[i] - b[i]);
    return static_cast<float>(sum) / (static_cast<float>(count) / 64.0f);
}

// Compares how much fine horizontal detail two buffers hold, ignoring the outer tenth on each
// side. The larger sum is divided by the smaller, so the result is at least 1 and does not tell
// which buffer has more.
float GradientRatio(const unsigned char* a, const unsigned char* b, int rowLength, int rows) {
    auto energy = [rowLength, rows](const unsigned char* p) {
        double g = 0;
        const int y0 = static_cast<int>(0.1 * rows), y1 = static_cast<int>(0.9 * rows);
        const int x0 = static_cast<int>(0.1 * rowLength) + 1, x1 = static_cast<int>(0.9 * rowLength);
        for (int y = y0; y <= y1 - 1; ++y) {
            const unsigned char* row = p + static_cast<long>(y) * rowLength;
            for (int x = std::max(x0, 1); x <= x1 && x < rowLength; ++x) g += std::abs(row[x - 1] - row[x]);
        }
        return g;
    };
    const double g1 = energy(a), g2 = energy(b);
    // Two nearly flat pictures count as equal, since a ratio of tiny sums would mean little. For
    // 640 by 480 the limit is 3072.
    const double threshold = rowLength * rows * 0.01;
    if ((g1 < threshold && g2 < threshold) || g1 == g2) return 1.0f;
    if (g1 > g2 && g2 != 0) return static_cast<float>(g1 / g2);
    if (g1 < g2 && g1 != 0) return static_cast<float>(g2 / g1);
    // Reached when one buffer has no differences at all and the other is above the limit.
    return FLT_MAX;
}

// Both ends can occur, but for non-negative bounds each has half the chance of a value between
// them: with 1 and 3, the range 1.5 to 3.5 is truncated.
int RandomInRange(int a, int b) {
    return static_cast<int>(static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX) * (b - a) + a + 0.5f);
}

// Gives the widths of three box blurs that together approximate a Gaussian blur. The caller
// releases the array with free, and null means that the allocation failed.
int* GaussianBoxSizes(float sigma) {
    int* sizes = static_cast<int*>(std::malloc(3 * sizeof(int)));
    if (!sizes) return nullptr;
    const float s = sigma;
    const float ideal = std::sqrt(12.0f * s * s / 3.0f + 1.0f);
    int wl = static_cast<int>(std::floor(ideal));
    // Widths must be odd to have a centre pixel. Sigma 2 gives 4.12, thus 4 and then 3, with 5 as
    // the wider size.
    if (wl % 2 == 0) wl -= 1;
    const int wu = wl + 2;
    float m = (12.0f * s * s - 3.0f * wl * wl - 12.0f * wl - 9.0f) / (-4.0f * wl - 4.0f);
    const int mi = static_cast<int>(static_cast<double>(m) + 0.5);
    // The first mi boxes take the narrow width. For sigma 2, m is 1.5 and mi is 2, which gives 3,
    // 3, 5.
    for (int i = 0; i < 3; ++i) sizes[i] = mi > i ? wl : wu;
    return sizes;
}

int AngleBetweenPoints(cv::Point p1, cv::Point p2) {
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    // Multiplying both arguments by dy makes the second one non-negative, so the angle stays
    // within 90 degrees of zero and swapping the points changes nothing. From (0, 0) to (10, 10)
    // it is 45, and the function returns 135; equal points return 180.
    const double degrees = std::atan2(dy * dx, dy * dy) * 180.0 / 3.14159265358979323846;
    return 180 - static_cast<int>(std::floor(degrees + 0.5));
}
