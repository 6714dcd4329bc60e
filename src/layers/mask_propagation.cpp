/*
 * Two kinds of pixel work share this code. MaskAligner copies its input buffers into matrices,
 * cuts out the box plus a margin, runs ECC alignment there and either warps the mask, hands out
 * the warp, or compares four motion models. Its matrices, warps, errors and output buffer are
 * members overwritten by later calls, so one object serves one call at a time. The free functions
 * keep no state: they relabel a mask or mix pictures into a frame in place, skipping pixels that
 * fall outside it.
 */
#include "layers/mask_propagation.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "core/image_processing.h"
#include "core/vertex_list.h"
#include "layers/geometry_effects.h"

namespace {

constexpr double FAILED_ERROR = 2147483647.0;

// ECC refines the matrix it is given, so each run starts from an identity of the shape its model
// needs: 3x3 for the homography, 2x3 for the others, in 32-bit floats.
cv::Mat IdentityWarp(int model) {
    return model == 3 ? cv::Mat::eye(3, 3, CV_32F) : cv::Mat::eye(2, 3, CV_32F);
}

// ECC yields a warp from reference to next coordinates. Without WARP_INVERSE_MAP OpenCV inverts it
// while sampling, so content moves forward: a shift of +5 in x takes a pixel from x = 10 to x =
// 15. Nearest-neighbour sampling keeps a 0/255 mask free of in-between values, and uncovered
// pixels become 0.
cv::Mat ApplyWarp(const cv::Mat& source, const cv::Mat& warp, int model) {
    cv::Mat result;
    if (model == 3)
        cv::warpPerspective(source, result, warp, source.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar(0));
    else
        cv::warpAffine(source, result, warp, source.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar(0));
    return result;
}

cv::Mat Roi(const cv::Mat& source, cv::Rect rect) {
    cv::Mat out;
    CopyRoi(source, &out, &rect);
    return out;
}

}  // namespace

// Sizes below 1 are raised to 1, so the buffer and matrices are never empty. The body uses
// this->width because the parameters hide the members and still hold the unclamped values.
MaskAligner::MaskAligner(int width, int height, int iterations, double epsilon)
    : width(std::max(width, 1)), height(std::max(height, 1)), iterations(iterations), epsilon(epsilon) {
    buffer = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(this->width) * this->height, 1));
    reference = cv::Mat::zeros(this->height, this->width, CV_8UC1);
    next = cv::Mat::zeros(this->height, this->width, CV_8UC1);
    mask = cv::Mat::zeros(this->height, this->width, CV_8UC1);
    for (int m = 0; m < 4; ++m) warps[m] = IdentityWarp(m);
}

MaskAligner::~MaskAligner() { std::free(buffer); }

// PropagateMask also uses reference as its output canvas, so its size is checked before it is
// filled again.
void MaskAligner::Fill(const unsigned char* ref, const unsigned char* nxt, const unsigned char* msk) {
    if (reference.size() != cv::Size(width, height)) reference = cv::Mat::zeros(height, width, CV_8UC1);
    BufferToMat(ref, reference);
    BufferToMat(nxt, next);
    BufferToMat(msk, mask);
}

// Grows the box by 40 pixels a side to give the alignment some surroundings, then clips it to the
// frame. Both box ends are inclusive, hence the + 1: with width 640, x from 20 to 100 gives 0 to
// 140, 141 columns. A box far outside gives a negative extent, which becomes 0 and makes the
// callers give up.
cv::Rect MaskAligner::Region(const VertexBox& box) const {
    const int x0 = std::max(0, box.minX - 40);
    const int x1 = std::min(width - 1, box.maxX + 40);
    const int y0 = std::max(0, box.minY - 40);
    const int y1 = std::min(height - 1, box.maxY + 40);
    return cv::Rect(x0, y0, std::max(0, x1 - x0 + 1), std::max(0, y1 - y0 + 1));
}

bool MaskAligner::Align(const cv::Mat& templ, const cv::Mat& input, cv::Mat& warp, int model, const cv::Mat& mask,
                        int iterations, double epsilon) {
    if (templ.empty() || input.empty()) return false;
    // An unknown model falls back to affine, which fits the 2x3 identity the callers prepare for
    // everything but model 3.
    const int motion = model >= 0 && model <= 3 ? model : cv::MOTION_AFFINE;
    try {
        const double result = cv::findTransformECC(
            templ, input, warp, motion,
            cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, iterations, epsilon), mask);
        return result != -1;
    } catch (const cv::Exception&) {
        // OpenCV throws when the correlation does not converge or the input is unsuitable; that
        // counts as an ordinary failed alignment.
        return false;
    }
}

unsigned char* MaskAligner::PropagateMask(const unsigned char* ref, const unsigned char* nxt,
                                          const unsigned char* msk, const VertexBox* box, int model) {
    if (!ref || !nxt || !msk || !box) return nullptr;
    Fill(ref, nxt, msk);
    const cv::Rect region = Region(*box);
    if (region.area() <= 0) return nullptr;
    const cv::Mat refRegion = Roi(reference, region), nextRegion = Roi(next, region), maskRegion = Roi(mask, region);
    const int kind = model == 3 ? 3 : model;
    cv::Mat warp = IdentityWarp(model == 3 ? 3 : 0);
    if (!Align(refRegion, nextRegion, warp, kind, maskRegion, iterations, epsilon)) return nullptr;
    const cv::Mat moved = ApplyWarp(maskRegion, warp, model == 3 ? 3 : 0);
    // The margins restore the full frame around the region. With height 480, region.y 60 and
    // region.height 200, the bottom margin is 480 - 259 - 1 = 220, and 60 + 200 + 220 = 480.
    PadInto(moved, reference, region.y, height - (region.y + region.height - 1) - 1, region.x,
            width - (region.x + region.width - 1) - 1);
    MatToBuffer(reference, buffer);
    // The aligner keeps ownership: the caller must not free this pointer, and the next successful
    // call overwrites its bytes.
    return buffer;
}

bool MaskAligner::EstimateWarp(const unsigned char* ref, const unsigned char* nxt, const unsigned char* msk,
                               const VertexBox* box, int model, cv::Mat& warp) {
    if (!ref || !nxt || !msk || !box) return false;
    Fill(ref, nxt, msk);
    const cv::Rect region = Region(*box);
    if (region.area() <= 0) return false;
    // Slot 0 is used whatever the model is. Assigning a fresh matrix also leaves a warp handed out
    // earlier with its own data.
    warps[0] = IdentityWarp(model == 3 ? 3 : 0);
    if (!Align(Roi(reference, region), Roi(next, region), warps[0], model, Roi(mask, region), iterations, epsilon))
        return false;
    warp = warps[0];
    return true;
}

bool MaskAligner::FindBestMotion(const unsigned char* ref, const unsigned char* nxt, const unsigned char* msk,
                                 const VertexBox* box, int* model, cv::Mat& warp) {
    if (!ref || !nxt || !msk || !box) return false;
    Fill(ref, nxt, msk);
    // Shrinks the mask by about 2% of the box's shorter side, so that pixels near its edge do not
    // influence the choice. A 200 x 150 box gives 150 * 0.02 + 0.5 = 3.5, so 3 passes; below 25
    // pixels there is none.
    const int n = static_cast<int>(std::min(box->maxX - box->minX, box->maxY - box->minY) * 0.02 + 0.5);
    if (n > 0)
        cv::erode(mask, mask, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)), cv::Point(-1, -1), n,
                  cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    const cv::Rect region = Region(*box);
    if (region.area() <= 0) return false;
    const cv::Mat refRegion = Roi(reference, region), nextRegion = Roi(next, region), maskRegion = Roi(mask, region);
    for (int m = 0; m < 4; ++m) {
        warps[m] = IdentityWarp(m);
        const int motion = m;
        double result;
        try {
            result = cv::findTransformECC(
                refRegion, nextRegion, warps[m], motion,
                cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, iterations, epsilon), maskRegion);
        } catch (const cv::Exception&) {
            // An exception ends the whole search with model and warp untouched, whereas a result
            // of -1 only rules out this one model.
            return false;
        }
        if (result == -1) {
            errors[m] = FAILED_ERROR;
            continue;
        }
        // The reference picture, not the mask, is moved here, to be compared with the next frame.
        // The squared differences are summed without averaging, which is fair because every model
        // is measured over the same mask pixels.
        const cv::Mat warped = ApplyWarp(refRegion, warps[m], m);
        double error = 0;
        for (int y = 0; y < warped.rows; ++y) {
            const uchar* w = warped.ptr<uchar>(y);
            const uchar* t = nextRegion.ptr<uchar>(y);
            const uchar* k = maskRegion.ptr<uchar>(y);
            for (int x = 0; x < warped.cols; ++x) {
                if (!k[x]) continue;
                const double d = static_cast<double>(w[x]) - t[x];
                error += d * d;
            }
        }
        errors[m] = error;
    }
    auto lowest = [this](int m) {
        for (int o = 0; o < 4; ++o)
            if (o != m && !(errors[m] < errors[o])) return false;
        return true;
    };
    // Models 0 to 2 must be strictly lower than all the others to win; model 3 is what remains.
    // Errors 50, 40, 30, 35 choose 2.
    int chosen = 3;
    for (int m = 0; m < 3; ++m) {
        if (lowest(m)) {
            chosen = m;
            break;
        }
    }
    if (model) *model = chosen;
    warp = warps[chosen];
    for (double e : errors)
        if (e != FAILED_ERROR) return true;
    return false;
}

void RefineMaskWithGrabCut(const cv::Mat& image, cv::Mat& mask) {
    const cv::Mat original = mask.clone();
    // From here the mask holds GrabCut labels: 0 sure background, 1 sure foreground, 2 and 3
    // probable background and foreground. Only the band of thickness 9 drawn along the outer
    // contours gets label 3, so GrabCut may change that band while the rest stays fixed.
    mask.setTo(1, mask == 255);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    cv::drawContours(mask, contours, -1, cv::Scalar(3), 9, cv::LINE_8);
    try {
        cv::Mat background, foreground;
        cv::grabCut(image, mask, cv::Rect(), background, foreground, 2, cv::GC_INIT_WITH_MASK);
    } catch (const cv::Exception&) {
        original.copyTo(mask);  // e.g. only one class in the labelling
        return;
    }
    // Order matters: probable foreground must join label 1 before label 1 becomes 255.
    mask.setTo(1, mask == 3);
    mask.setTo(0, mask == 2);
    mask.setTo(255, mask == 1);
}

bool ReplaceValue(cv::Mat& mat, unsigned char a, unsigned char b) {
    if (mat.depth() != CV_8U) return false;
    mat.setTo(b, mat == a);
    return true;
}

void BlendInRect(const cv::Mat& effect, const cv::Mat& mask, cv::Mat& frame, int opacity, const VertexBox* box) {
    if (!box || box->maxY == box->minY || box->maxX == box->minX) return;
    // A higher opacity keeps more of the frame: 0 applies the full masked effect, 255 leaves the
    // frame unchanged. With effect 200, frame 100, mask 255 and opacity 51, h is 0.2 and v is 200
    // * 0.8 + 100 * 0.2 + 0.5 = 180.5, stored as 180.
    const float h = opacity / 255.0f;
    const int channels = frame.channels();
    for (int y = box->minY; y <= box->maxY; ++y) {
        const int ey = y - box->minY;
        if (y < 0 || y >= frame.rows || ey >= effect.rows || ey >= mask.rows) continue;
        for (int x = box->minX; x <= box->maxX; ++x) {
            const int ex = x - box->minX;
            if (x < 0 || x >= frame.cols || ex >= effect.cols || ex >= mask.cols) continue;
            const float alpha = mask.at<uchar>(ey, ex) / 255.0f;
            const uchar* e = effect.ptr<uchar>(ey) + ex * effect.channels();
            uchar* f = frame.ptr<uchar>(y) + x * channels;
            for (int c = 0; c < channels && c < effect.channels(); ++c) {
                float v = e[c] * alpha + f[c] * (1.0f - alpha);
                v = v * (1.0f - h) + f[c] * h + 0.5f;
                f[c] = static_cast<uchar>(std::clamp(v, 0.0f, 255.0f));
            }
        }
    }
}

void BlendLogoAndImage(cv::Mat logo, cv::Mat& frame, int opacity, const VertexBox* box) {
    cv::Mat mat1 = logo;
    // Brings 16-bit channels down to 8 bits; the conversion allocates new pixels, so the caller's
    // logo is not altered.
    if (mat1.type() == CV_16UC4) mat1.convertTo(mat1, CV_8UC4, 1.0 / 256.0);
    CV_Assert(mat1.type() == CV_8UC4);
    if (!box || box->minY == box->maxY || box->minX == box->maxX || box->maxY < box->minY) return;
    // Weighs the frame as in BlendInRect, with the logo's own alpha in place of a mask.
    const float l = opacity / 255.0f;
    const int channels = std::min(frame.channels(), 3);
    for (int y = box->minY; y <= box->maxY; ++y) {
        const int ly = y - box->minY;
        if (y < 0 || y >= frame.rows || ly >= mat1.rows) continue;
        for (int x = box->minX; x <= box->maxX; ++x) {
            const int lx = x - box->minX;
            if (x < 0 || x >= frame.cols || lx >= mat1.cols) continue;
            const cv::Vec4b p = mat1.at<cv::Vec4b>(ly, lx);
            const float a = p[3] / 255.0f;
            uchar* f = frame.ptr<uchar>(y) + x * frame.channels();
            for (int c = 0; c < channels; ++c) {
                float v = p[c] * a + f[c] * (1.0f - a);
                v = v * (1.0f - l) + f[c] * l + 0.5f;
                f[c] = static_cast<uchar>(std::clamp(v, 0.0f, 255.0f));
            }
        }
    }
}

void BlendImageAndSubImage(cv::Mat& image, const cv::Mat& subImage, int x, int y, unsigned char transparency) {
    CV_Assert(image.type() == CV_8UC3);
    CV_Assert(subImage.type() == CV_8UC4);
    // Clipping first lets x and y be negative: at x = -10 the loop starts at column 0 and reads
    // sub-image column 10.
    const int x0 = std::max(x, 0), x1 = std::min(x + subImage.cols, image.cols);
    const int y0 = std::max(y, 0), y1 = std::min(y + subImage.rows, image.rows);
    for (int row = y0; row < y1; ++row) {
        cv::Vec3b* out = image.ptr<cv::Vec3b>(row);
        const cv::Vec4b* in = subImage.ptr<cv::Vec4b>(row - y);
        for (int col = x0; col < x1; ++col) {
            const cv::Vec4b& s = in[col - x];
            // Transparency scales the alpha down: alpha 255 with transparency 51 gives w = 0.8,
            // and 255 hides the sub-image.
            const float w = (s[3] / 255.0f) * (1.0f - transparency / 255.0f);
            for (int c = 0; c < 3; ++c) out[col][c] = static_cast<uchar>(s[c] * w + out[col][c] * (1.0f - w) + 0.5f);
        }
    }
}

void BufferToMatRGBA(const unsigned char* colour, const unsigned char* alpha, cv::Mat mat) {
    CV_Assert(mat.type() == CV_8UC4);
    std::vector<cv::Mat> planes;
    cv::split(mat, planes);
    size_t i = 0;
    for (int row = 0; row < mat.rows; ++row) {
        for (int col = 0; col < mat.cols; ++col, ++i) {
            planes[0].at<uchar>(row, col) = colour[3 * i];
            planes[1].at<uchar>(row, col) = colour[3 * i + 1];
            planes[2].at<uchar>(row, col) = colour[3 * i + 2];
            planes[3].at<uchar>(row, col) = alpha[i];
        }
    }
    // The matrix header is passed by value but shares its pixels. As size and type already match,
    // merge writes into the caller's memory instead of allocating.
    cv::merge(planes, mat);
}

// The caller owns the result and must delete it.
cv::Mat* CloneToHeap(const cv::Mat& mat) { return new cv::Mat(mat.clone()); }

// The centre of the picture is the text's bottom-left corner, so the number extends up and to the
// right of it.
void DrawNumber(cv::Mat mat, int n) {
    cv::putText(mat, std::to_string(n), cv::Point(mat.cols / 2, mat.rows / 2), cv::FONT_HERSHEY_DUPLEX, 1.0,
                cv::Scalar(0, 255, 0), 2, cv::LINE_8);
}
