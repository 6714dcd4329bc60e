#include "core/image_processing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

void BufferToMat(const unsigned char* buffer, cv::Mat mat) {
    if (!(mat.type() == CV_8UC1 || mat.type() == CV_8UC3))
        cv::error(cv::Error::StsAssert, "mat.type() == CV_8UC1 || mat.type() == CV_8UC3", "BufferToMat",
                  __FILE__, __LINE__);
    const size_t step = mat.step[0];
    for (int r = 0; r < mat.rows; ++r) std::memcpy(mat.ptr(r), buffer + r * step, step);
}

void MatToBuffer(const cv::Mat mat, unsigned char* buffer) {
    const size_t step = mat.step[0];
    for (int r = 0; r < mat.rows; ++r) std::memcpy(buffer + r * step, mat.ptr(r), step);
}

void CopyRoi(const cv::Mat& source, cv::Mat* destination, cv::Rect* rect) {
    if (!destination || !rect) return;
    if (source.cols <= 0 || source.rows <= 0 || rect->width <= 0 || rect->height <= 0) return;
    if (rect->x < 0) rect->x = 0;
    if (rect->y < 0) rect->y = 0;
    if (rect->x + rect->width > source.cols) rect->width = source.cols - rect->x;
    if (rect->y + rect->height > source.rows) rect->height = source.rows - rect->y;
    // A rectangle that starts at or past the right or bottom edge has nothing to copy.
    if (rect->width <= 0 || rect->height <= 0) return;
    if (source.depth() != CV_8U) return;
    source(*rect).copyTo(*destination);
}

// The loops that carry nearly all of the pixel work are written for the vectoriser, and the
// machine's wider vector unit is used where it has one (without fused multiply-add, so every
// result stays the plain arithmetic's to the bit).
// The thread sanitizer's build keeps one plain copy of each loop: the loader picks a clone by
// calling its resolver while it binds the library, before the sanitizer's runtime is up, and the
// sanitizer's instrumented resolver then stops the program before main. The plain loop gives the
// same bytes; only the sanitizer's (already slow) build does without the wider unit.
#if defined(__SANITIZE_THREAD__)
#define VEILPIX_VECTOR_LOOPS __attribute__((optimize("O3")))
#else
#define VEILPIX_VECTOR_LOOPS __attribute__((optimize("O3"), target_clones("avx2", "default")))
#endif

namespace {

inline int RoundSum(int sum, float k) {
    const float product = static_cast<float>(sum) * k;
    return static_cast<int>(static_cast<double>(product) + 0.5);
}

// The running-sum box pass along one line of `count` values `stride` apart.
void BoxLine(const unsigned char* in, unsigned char* out, int count, int stride, int r) {
    const float k = static_cast<float>(1.0 / (2 * r + 1));
    const int f = in[0];
    const int l = in[(count - 1) * stride];
    int sum = (r + 1) * f;
    for (int j = 0; j < r; ++j) sum += in[j * stride];
    for (int x = 0; x <= r; ++x) {
        sum += in[(x + r) * stride] - f;
        out[x * stride] = static_cast<unsigned char>(RoundSum(sum, k));
    }
    for (int x = r + 1; x <= count - r - 1; ++x) {
        sum += in[(x + r) * stride] - in[(x - r - 1) * stride];
        out[x * stride] = static_cast<unsigned char>(RoundSum(sum, k));
    }
    for (int x = std::max(count - r, r + 1); x < count; ++x) {
        sum += l - in[(x - r - 1) * stride];
        out[x * stride] = static_cast<unsigned char>(RoundSum(sum, k));
    }
}

// The widest radius a line of `count` values can hold without reading or writing past its end.
inline int LimitRadius(int radius, int count) { return std::max(0, std::min(radius, (count - 1) / 2)); }

}  // namespace

void BoxBlurHorizontal(const unsigned char* input, unsigned char* output, int width, int height, int radius) {
    if (width <= 0 || height <= 0) return;
    const int r = LimitRadius(radius, width);
    for (int y = 0; y < height; ++y) BoxLine(input + static_cast<size_t>(y) * width, output + static_cast<size_t>(y) * width, width, 1, r);
}

namespace {

VEILPIX_VECTOR_LOOPS void VerticalRow(const unsigned char* add, const unsigned char* sub, int* sum, unsigned char* out,
                                      size_t w, float k) {
    for (size_t x = 0; x < w; ++x) {
        sum[x] += add[x] - sub[x];
        out[x] = static_cast<unsigned char>(RoundSum(sum[x], k));
    }
}

}  // namespace

void BoxBlurVertical(const unsigned char* input, unsigned char* output, int width, int height, int radius) {
    if (width <= 0 || height <= 0) return;
    const int r = LimitRadius(radius, height);
    // The running sums of every column advance together, one row at a time (the same sums as
    // walking each column on its own, in a cache-friendly order).
    const float k = static_cast<float>(1.0 / (2 * r + 1));
    const size_t w = static_cast<size_t>(width);
    const unsigned char* first = input;
    const unsigned char* last = input + (height - 1) * w;
    std::vector<int> sum(w);
    for (size_t x = 0; x < w; ++x) {
        int s = (r + 1) * first[x];
        for (int j = 0; j < r; ++j) s += input[j * w + x];
        sum[x] = s;
    }
    auto row = [&](int y) { return input + static_cast<size_t>(y) * w; };
    for (int y = 0; y < height; ++y) {
        const unsigned char* add = y + r <= height - 1 ? row(y + r) : last;
        const unsigned char* sub = y - r - 1 >= 0 ? row(y - r - 1) : first;
        VerticalRow(add, sub, sum.data(), output + static_cast<size_t>(y) * w, w, k);
    }
}

void BoxBlur(unsigned char* source, unsigned char* target, int width, int height, int radius) {
    if (width <= 0 || height <= 0) return;
    // The horizontal pass is the vertical pass of the transposed picture (the same sums in the same
    // order), which advances every line at once.
    cv::Mat in(height, width, CV_8UC1, source), turned, passed;
    cv::transpose(in, turned);
    passed.create(width, height, CV_8UC1);
    BoxBlurVertical(turned.data, passed.data, height, width, radius);
    cv::transpose(passed, in);
    BoxBlurVertical(source, target, width, height, radius);
}

void FeatherMask(cv::Mat& source, cv::Mat& destination, int radius) {
    CV_Assert(source.type() == CV_8UC1 && source.isContinuous());
    if (destination.data != source.data &&
        (destination.size() != source.size() || destination.type() != source.type() || !destination.isContinuous()))
        destination.create(source.size(), source.type());
    const bool inPlace = destination.data == source.data;
    cv::Mat scratch;
    cv::Mat kept;
    if (inPlace)
        scratch.create(source.size(), source.type());
    else
        kept = source.clone();

    const float s = static_cast<float>(radius);
    const float wIdeal = std::sqrt(12.0f * s * s / 3.0f + 1.0f);
    int wl = static_cast<int>(std::floor(wIdeal));
    if (wl % 2 == 0) wl -= 1;
    const int wu = wl + 2;
    float mf = (12.0f * s * s - 3.0f * wl * wl - 12.0f * wl - 9.0f) / (-4.0f * wl - 4.0f);
    const int m = static_cast<int>(static_cast<double>(mf) + 0.5);
    int radii[3];
    for (int i = 0; i < 3; ++i) radii[i] = ((m > i ? wl : wu) - 1) / 2;

    unsigned char* a = source.data;
    unsigned char* b = inPlace ? scratch.data : destination.data;
    const int w = source.cols, h = source.rows;
    BoxBlur(a, b, w, h, radii[0]);
    BoxBlur(b, a, w, h, radii[1]);
    BoxBlur(a, b, w, h, radii[2]);

    if (inPlace)
        std::memcpy(destination.data, scratch.data, static_cast<size_t>(w) * h);
    else
        std::memcpy(source.data, kept.data, static_cast<size_t>(w) * h);
}

namespace {

// One row of the blend, `count` = pixels x channels values; `alpha` holds each value's mask share.
VEILPIX_VECTOR_LOOPS void BlendRow(const unsigned char* e, const float* alpha, const unsigned char* keep,
                                   unsigned char* f, int count, float h) {
    for (int i = 0; i < count; ++i) {
        const float a = alpha[i];
        const float fi = static_cast<float>(f[i]);
        float v = static_cast<float>(e[i]) * a + fi * (1.0f - a);
        v = v * (1.0f - h) + fi * h;
        // Adding 0.5 in double precision and rounding to float is the float sum, rounded once.
        v = v + 0.5f;
        v = v < 0.0f ? 0.0f : v;
        v = v > 255.0f ? 255.0f : v;
        const unsigned char mixed = static_cast<unsigned char>(static_cast<int>(v));
        // Where the mask is 0 the frame keeps its own value.
        f[i] = keep[i] ? mixed : f[i];
    }
}

}  // namespace

void BlendThroughMask(cv::Mat effect, cv::Mat mask, cv::Mat frame, int feather, int opacity) {
    cv::Mat alpha;
    if (feather < 1) {
        alpha = mask.clone();
    } else {
        cv::Mat maskCopy = mask.clone();  // FeatherMask uses its source as scratch; keep the caller's intact
        alpha.create(mask.size(), CV_8UC1);
        FeatherMask(maskCopy, alpha, feather);
    }
    const float h = static_cast<float>(opacity / 255.0);
    float alphaOf[256];
    for (int i = 0; i < 256; ++i) alphaOf[i] = static_cast<float>(i / 255.0);
    const int channels = frame.channels();
    const int count = effect.cols * channels;
    std::vector<float> shares(static_cast<size_t>(count));
    std::vector<unsigned char> keep(static_cast<size_t>(count));
    for (int r = 0; r < effect.rows; ++r) {
        const unsigned char* ar = alpha.ptr<unsigned char>(r);
        for (int c = 0, i = 0; c < effect.cols; ++c)
            for (int ch = 0; ch < channels; ++ch, ++i) {
                shares[i] = alphaOf[ar[c]];
                keep[i] = ar[c] != 0;
            }
        BlendRow(effect.ptr<unsigned char>(r), shares.data(), keep.data(), frame.ptr<unsigned char>(r), count, h);
    }
}

bool IsSceneChange(cv::Mat& previous, cv::Mat& current) {
    cv::resize(previous, previous, cv::Size(previous.cols / 4, previous.rows / 4), 0, 0, cv::INTER_LINEAR);
    cv::resize(current, current, cv::Size(current.cols / 4, current.rows / 4), 0, 0, cv::INTER_LINEAR);
    // The corner detector needs one channel; colour frames are looked at in grey.
    cv::Mat p = previous, c = current;
    if (p.channels() == 3) cv::cvtColor(previous, p, cv::COLOR_RGB2GRAY);
    if (c.channels() == 3) cv::cvtColor(current, c, cv::COLOR_RGB2GRAY);
    std::vector<cv::Point2f> corners;
    cv::goodFeaturesToTrack(p, corners, 100, 0.3, 7.0, cv::noArray(), 7, false, 0.04);
    if (corners.empty()) return true;
    std::vector<cv::Point2f> next;
    std::vector<unsigned char> status;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(p, c, corners, next, status, error, cv::Size(15, 15), 10,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 100, 0.01), 0, 1e-4);
    int tracked = 0;
    for (unsigned char s : status)
        if (s == 1) ++tracked;
    return static_cast<double>(tracked) / static_cast<double>(corners.size()) < 0.6;
}

namespace {

// The image library's 8-bit Gaussian blur is exact integer arithmetic: every tap k of the 1-D
// kernel is a whole number of 1/256 (the taps sum to 256), a row pass sums tap x pixel, a column
// pass sums tap x row-pass value, and the result is (sum + 2^15) >> 16. The taps are read back
// from the library itself (a blur of one bright pixel along a row) and checked against its blur
// of a random picture, so the result is the library's own to the byte.
struct GaussianTaps {
    std::vector<uint16_t> taps;  // 2 * reach + 1 values
    int reach = 0;
    bool exact = false;  // false: the taps could not be read back; use the library's blur
};

int KernelSize(double sigma) { return cvRound(sigma * 3 * 2 + 1) | 1; }


// Row pass of one source row (already gathered with its reach on both sides, `channels`
// interleaved) into `count` values.
VEILPIX_VECTOR_LOOPS void RowPass(const uint8_t* in, uint16_t* out, int count, int channels, const uint16_t* taps, int reach) {
    const uint16_t centre = taps[reach];
    for (int i = 0; i < count; ++i) out[i] = static_cast<uint16_t>(centre * in[i + reach * channels]);
    for (int k = 0; k < reach; ++k) {
        const uint16_t t = taps[k];
        if (t == 0) continue;
        const uint8_t* a = in + k * channels;
        const uint8_t* b = in + (2 * reach - k) * channels;
        for (int i = 0; i < count; ++i) out[i] = static_cast<uint16_t>(out[i] + t * (a[i] + b[i]));
    }
}

// Column pass: `rows` points to 2 * reach + 1 row-pass rows; writes `count` bytes.
VEILPIX_VECTOR_LOOPS void ColumnPass(const uint16_t* const* rows, uint8_t* out, uint32_t* sum, int count, const uint16_t* taps,
                int reach) {
    const uint32_t centre = taps[reach];
    const uint16_t* c = rows[reach];
    for (int i = 0; i < count; ++i) sum[i] = centre * c[i] + (1u << 15);
    for (int k = 0; k < reach; ++k) {
        const uint32_t t = taps[k];
        if (t == 0) continue;
        const uint16_t* a = rows[k];
        const uint16_t* b = rows[2 * reach - k];
        for (int i = 0; i < count; ++i) sum[i] += t * (static_cast<uint32_t>(a[i]) + b[i]);
    }
    for (int i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(std::min<uint32_t>(sum[i] >> 16, 255u));
}

void BlurPartWithTaps(const cv::Mat& frame, const cv::Rect& part, const GaussianTaps& g, cv::Mat& out) {
    const int ch = frame.channels(), R = g.reach;
    const int w = part.width, h = part.height;
    const int count = w * ch;
    const int span = 2 * R + 1;
    // The memory of a thread's calls is kept between them (fresh large blocks cost a page fault
    // per page); the row passes live in a ring of 2 x reach + 1 rows.
    thread_local std::vector<int> column;
    thread_local std::vector<uint8_t> gathered;
    thread_local std::vector<uint16_t> ring;
    thread_local std::vector<const uint16_t*> rows;
    thread_local std::vector<uint32_t> sum;
    column.resize(static_cast<size_t>(w + 2 * R));
    gathered.resize(static_cast<size_t>(w + 2 * R) * ch);
    ring.resize(static_cast<size_t>(span) * count);
    rows.resize(static_cast<size_t>(span));
    sum.resize(static_cast<size_t>(count));
    // Source columns of the part with their reach, mirrored at the frame's edges.
    for (int i = 0; i < w + 2 * R; ++i)
        column[i] = cv::borderInterpolate(part.x - R + i, frame.cols, cv::BORDER_REFLECT_101);
    const bool inside = part.x - R >= 0 && part.x + w + R <= frame.cols;
    auto rowPass = [&](int r) {
        const int y = cv::borderInterpolate(part.y - R + r, frame.rows, cv::BORDER_REFLECT_101);
        const uint8_t* src = frame.ptr<uint8_t>(y);
        const uint8_t* in;
        if (inside) {
            in = src + (part.x - R) * ch;
        } else {
            for (int i = 0; i < w + 2 * R; ++i)
                for (int c = 0; c < ch; ++c) gathered[static_cast<size_t>(i) * ch + c] = src[column[i] * ch + c];
            in = gathered.data();
        }
        RowPass(in, ring.data() + static_cast<size_t>(r % span) * count, count, ch, g.taps.data(), R);
    };
    out.create(h, w, frame.type());
    for (int r = 0; r < span - 1; ++r) rowPass(r);
    for (int y = 0; y < h; ++y) {
        rowPass(y + span - 1);
        for (int k = 0; k < span; ++k) rows[k] = ring.data() + static_cast<size_t>((y + k) % span) * count;
        ColumnPass(rows.data(), out.ptr<uint8_t>(y), sum.data(), count, g.taps.data(), R);
    }
}

GaussianTaps ReadTaps(double sigma) {
    GaussianTaps g;
    const int size = KernelSize(sigma);
    g.reach = size / 2;
    // One bright pixel in a row, blurred along the row only (the column kernel is then 1, 256/256):
    // each output is (255 x tap + 128) >> 8, the tap itself for every tap up to 128.
    cv::Mat probe = cv::Mat::zeros(1, 2 * size + 1, CV_8UC1);
    probe.at<uint8_t>(0, size) = 255;
    cv::Mat line;
    cv::GaussianBlur(probe, line, cv::Size(size, 1), sigma, sigma, cv::BORDER_REFLECT_101);
    int total = 0;
    g.taps.resize(static_cast<size_t>(size));
    for (int k = 0; k < size; ++k) {
        g.taps[k] = line.at<uint8_t>(0, size - g.reach + k);
        total += g.taps[k];
    }
    if (total != 256 || g.taps[g.reach] > 128) return g;
    // The check: a random picture with edges inside and at the border, blurred both ways.
    const int side = std::max(3 * size, 48);
    cv::Mat test(side, side + 7, CV_8UC3);
    cv::RNG rng(12345);
    rng.fill(test, cv::RNG::UNIFORM, 0, 256);
    cv::Mat expected, mine;
    cv::GaussianBlur(test, expected, cv::Size(0, 0), sigma, sigma, cv::BORDER_REFLECT_101);
    g.exact = true;
    BlurPartWithTaps(test, cv::Rect(0, 0, test.cols, test.rows), g, mine);
    const cv::Mat differ = (mine != expected);
    g.exact = cv::countNonZero(differ.reshape(1)) == 0;
    return g;
}

const GaussianTaps& TapsFor(double sigma) {
    static std::mutex guard;
    static std::map<double, GaussianTaps> known;
    std::lock_guard<std::mutex> lock(guard);
    auto it = known.find(sigma);
    if (it == known.end()) it = known.emplace(sigma, ReadTaps(sigma)).first;
    return it->second;
}

}  // namespace

void GaussianBlurPart(const cv::Mat& frame, const cv::Rect& part, double sigma, cv::Mat& out) {
    CV_Assert(frame.depth() == CV_8U && (frame.channels() == 1 || frame.channels() == 3));
    CV_Assert((part & cv::Rect(0, 0, frame.cols, frame.rows)) == part && part.area() > 0);
    const GaussianTaps& g = TapsFor(sigma);
    // The mirrored reach must fit into the frame (a frame narrower than the kernel reflects more
    // than once); otherwise, and when the taps could not be read back, the library blurs the box
    // around the part with its reach (inside it, the whole frame's blur).
    if (!g.exact || frame.cols <= g.reach || frame.rows <= g.reach) {
        const int reach = g.reach + 2;
        const cv::Rect box = cv::Rect(part.x - reach, part.y - reach, part.width + 2 * reach, part.height + 2 * reach) &
                             cv::Rect(0, 0, frame.cols, frame.rows);
        cv::Mat blurred;
        cv::GaussianBlur(frame(box), blurred, cv::Size(0, 0), sigma, sigma,
                         cv::BORDER_REFLECT_101 | cv::BORDER_ISOLATED);
        blurred(cv::Rect(part.x - box.x, part.y - box.y, part.width, part.height)).copyTo(out);
        return;
    }
    BlurPartWithTaps(frame, part, g, out);
}
