/*
 * Moves or redraws pixels in one pass per call, without keeping state in memory between calls. The
 * warps fill two float maps with source positions and hand them to Remap, while rotation and
 * translation use an affine matrix. The halftones walk a rotated square lattice through
 * ForEachLatticePoint and draw a dot per point, sized by darkness or ink amount. The mosaics thin
 * the Sobel edge image to a set of points, subdivide the plane around them and fill the triangles
 * or Voronoi cells with one sampled colour. Warps, halftones and mosaics build their output apart
 * from the source and assign it last, so both arguments may be the same image.
 */
#include "layers/geometry_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "core/vertex_list.h"
#include "layers/colour_effects.h"
#include "platform/folders.h"

namespace {

// The maps give, for each destination pixel, the source position to sample. cv::remap cannot work
// in place, hence the local Mat. Positions outside the source are mirrored back in, so a warp
// leaves no blank areas.
void Remap(const cv::Mat& source, cv::Mat& destination, const cv::Mat& mapX, const cv::Mat& mapY) {
    cv::Mat result;
    cv::remap(source, result, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REFLECT);
    destination = result;
}

cv::Scalar PackedColour(int packed) {
    return cv::Scalar((packed >> 16) & 0xFF, (packed >> 8) & 0xFF, packed & 0xFF);
}

// Visits every point of the square lattice of pitch p rotated by (cosine, sine) that lies in the
// image, once, lattice row by lattice row.
void ForEachLatticePoint(int cols, int rows, int pitch, double cosine, double sine,
                         const std::function<void(double, double)>& visit) {
    const double p = std::max(pitch, 1);
    const double ux = p * cosine, uy = p * sine;    // along a lattice row
    const double vx = -p * sine, vy = p * cosine;   // from one lattice row to the next
    if (sine == 0.0 && cosine == 1.0) {
        for (double y = 0; y < rows; y += p)
            for (double x = 0; x < cols; x += p) visit(x, y);
        return;
    }
    // Lattice coordinates of the image corners bound the rows and columns to walk.
    const double corners[4][2] = {{0, 0}, {double(cols), 0}, {0, double(rows)}, {double(cols), double(rows)}};
    // n counts along a lattice row and k across the rows. Both are linear in x and y, so their
    // extremes over the image lie at its corners. For 100 x 50 pixels, pitch 10 and 45 degrees, n
    // spans 0 to 10.6 and k spans -7.07 to 3.54, so the loops run k from -9 to 5 and n from -1 to
    // 12.
    double nMin = 1e18, nMax = -1e18, kMin = 1e18, kMax = -1e18;
    for (const auto& c : corners) {
        const double n = (c[0] * cosine + c[1] * sine) / p;
        const double k = (-c[0] * sine + c[1] * cosine) / p;
        nMin = std::min(nMin, n);
        nMax = std::max(nMax, n);
        kMin = std::min(kMin, k);
        kMax = std::max(kMax, k);
    }
    for (long k = static_cast<long>(std::floor(kMin)) - 1; k <= static_cast<long>(std::ceil(kMax)) + 1; ++k) {
        for (long n = static_cast<long>(std::floor(nMin)) - 1; n <= static_cast<long>(std::ceil(nMax)) + 1; ++n) {
            const double x = n * ux + k * vx;
            const double y = n * uy + k * vy;
            // Lattice points that miss the image are dropped here, so a visitor can truncate x and
            // y to int and index a pixel directly.
            if (x >= 0 && x < cols && y >= 0 && y < rows) visit(x, y);
        }
    }
}

// A square lattice looks the same after a quarter turn, so 0 to 89 degrees is enough. Adding 90
// handles negative input: -30 becomes 60, and 135 becomes 45.
int ScreenAngle(int angle) { return ((angle % 90) + 90) % 90; }

// s is margin, threshold and spacing at once: the scan starts s pixels in from the top and left, a
// pixel needs an edge value of at least s, and accepted points lie roughly s or more apart. A
// larger s gives fewer points, and above 255 none.
std::vector<cv::Point2f> EdgeVertices(const cv::Mat& source, int s) {
    cv::Mat edges;
    SobelEdges(source, edges);
    std::vector<cv::Point2f> points;
    for (int y = s; y < edges.rows; ++y) {
        for (int x = s; x < edges.cols; ++x) {
            if (edges.at<uchar>(y, x) >= s) {
                points.emplace_back(static_cast<float>(x), static_cast<float>(y));
                // Blanking a disc in the image still being scanned keeps later pixels of the same
                // edge from being taken too.
                cv::circle(edges, cv::Point(x, y), s, cv::Scalar(0), -1);
            }
        }
    }
    return points;
}

bool InsideImage(const cv::Vec6f& t, int cols, int rows) {
    for (int i = 0; i < 3; ++i) {
        const float x = t[2 * i], y = t[2 * i + 1];
        if (x < 0 || y < 0 || x >= cols || y >= rows) return false;
    }
    return true;
}

// Coordinates are floored before the integer average, so the result is a whole pixel: (0, 0), (10,
// 0), (5, 9) gives (5, 3). For triangles that passed InsideImage it lies in the image as well.
cv::Point TriangleCentroid(const cv::Vec6f& t) {
    const int x = (static_cast<int>(std::floor(t[0])) + static_cast<int>(std::floor(t[2])) +
                   static_cast<int>(std::floor(t[4]))) / 3;
    const int y = (static_cast<int>(std::floor(t[1])) + static_cast<int>(std::floor(t[3])) +
                   static_cast<int>(std::floor(t[5]))) / 3;
    return cv::Point(x, y);
}

cv::Scalar PixelColour(const cv::Mat& image, cv::Point p) {
    p.x = std::clamp(p.x, 0, image.cols - 1);
    p.y = std::clamp(p.y, 0, image.rows - 1);
    if (image.channels() == 1) return cv::Scalar(image.at<uchar>(p));
    const cv::Vec3b c = image.at<cv::Vec3b>(p);
    return cv::Scalar(c[0], c[1], c[2]);
}

}  // namespace

void WaveWarp(const cv::Mat& source, cv::Mat& destination, float amplitude, float frequency) {
    // The phase advances with the column but is scaled by the row count: one full wave spans 2 *
    // rows / frequency columns, so 200 rows and frequency 4 give a wave of 100 columns. The factor
    // s below is about 0.309, so amplitude 10 shifts a column by at most about 3.1 pixels.
    const float w = frequency / static_cast<float>(std::max(source.rows, 1)) * 3.1415927f;
    const float s = std::sin(0.31415927f);
    cv::Mat mapX(source.size(), CV_32F), mapY(source.size(), CV_32F);
    for (int i = 0; i < source.rows; ++i) {
        float* mx = mapX.ptr<float>(i);
        float* my = mapY.ptr<float>(i);
        for (int j = 0; j < source.cols; ++j) {
            mx[j] = static_cast<float>(j);
            my[j] = static_cast<float>(i) + amplitude * s * std::sin(static_cast<float>(j) * w);
        }
    }
    Remap(source, destination, mapX, mapY);
}

void LensWarp(const cv::Mat& source, cv::Mat& destination, float strength, float offsetX, float offsetY,
              int mode) {
    const float cx = source.cols * 0.5f + offsetX;
    const float cy = source.rows * 0.5f + offsetY;
    // Avoids a division by zero below. With the tiny value r is close to 0 and atan(r) / r close
    // to 1, so mode 0 returns practically the same image.
    const float k = strength == 0.0f ? 0.00001f : strength;
    const double diagonal = std::sqrt(static_cast<double>(source.rows) * source.rows +
                                      static_cast<double>(source.cols) * source.cols);
    const float scale = static_cast<float>(diagonal / k);
    cv::Mat mapX(source.size(), CV_32F), mapY(source.size(), CV_32F);
    for (int i = 0; i < source.rows; ++i) {
        float* mx = mapX.ptr<float>(i);
        float* my = mapY.ptr<float>(i);
        for (int j = 0; j < source.cols; ++j) {
            const float dx = j - cx, dy = i - cy;
            const float r = std::sqrt(dx * dx + dy * dy) / scale;
            float g = 1.0f;
            // g is the source distance from the centre divided by the destination distance. With
            // 800 x 600 pixels and strength 1 the scale is 1000, so a pixel 400 from the centre
            // has r = 0.4: mode 0 gives 0.951 and samples at 380, mode 1 gives 0.8 and samples at
            // 320. At r = 0 the quotient would be 0 / 0, and g has no effect there because dx and
            // dy are 0.
            if (r != 0.0f) {
                if (mode == 0) g = std::atan(r) / r;
                else if (mode == 1) g = 5.0f * r * r;
            }
            mx[j] = g * dx + cx;
            my[j] = g * dy + cy;
        }
    }
    Remap(source, destination, mapX, mapY);
}

// Coordinates from -1 to 1 on both axes turn the inscribed ellipse into a unit circle. A pixel
// samples the source at its own radius e, at an angle advanced by (1 - e)^3 * strength / 10
// radians. Strength 20 gives 2 radians at the centre and 0.25 at e = 0.5; at the rim the turn is
// 0, so the swirl joins the untouched corners without a seam.
void SwirlWarp(const cv::Mat& source, cv::Mat& destination, float strength) {
    const double b = strength / 10.0;
    cv::Mat mapX(source.size(), CV_32F), mapY(source.size(), CV_32F);
    for (int i = 0; i < source.rows; ++i) {
        float* mx = mapX.ptr<float>(i);
        float* my = mapY.ptr<float>(i);
        for (int j = 0; j < source.cols; ++j) {
            const double u = 2.0 * j / source.cols - 1.0;
            const double v = 2.0 * i / source.rows - 1.0;
            const double e = std::sqrt(u * u + v * v);
            if (e >= 0.0 && e <= 1.0) {
                const double a = (1.0 - e) * (1.0 - e) * (1.0 - e) * b + std::atan2(v, u);
                mx[j] = static_cast<float>((std::cos(a) * e + 1.0) * source.cols * 0.5);
                my[j] = static_cast<float>((std::sin(a) * e + 1.0) * source.rows * 0.5);
            } else {
                mx[j] = static_cast<float>(j);
                my[j] = static_cast<float>(i);
            }
        }
    }
    Remap(source, destination, mapX, mapY);
}

void RotateToFit(const cv::Mat& source, cv::Mat& destination, float angle) {
    const cv::Point2f centre(source.cols / 2.0f, source.rows / 2.0f);
    cv::Mat m = cv::getRotationMatrix2D(centre, angle, 1.0);
    const cv::Rect box = cv::RotatedRect(centre, cv::Size2f(source.cols, source.rows), angle).boundingRect();
    // The matrix turns about the old centre; this moves that centre to the middle of the new
    // canvas. A 100 x 50 image turned by 90 degrees needs about 50 x 100, so the shift is about
    // -25 in x and 25 in y.
    m.at<double>(0, 2) += box.width / 2.0 - source.cols / 2.0;
    m.at<double>(1, 2) += box.height / 2.0 - source.rows / 2.0;
    cv::Mat result;
    cv::warpAffine(source, result, m, box.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    destination = result;
}

void TranslateImage(cv::Mat& image, float dx, float dy) {
    if (dx == 0.0f && dy == 0.0f) return;
    const cv::Matx23f m(1, 0, dx, 0, 1, dy);
    cv::Mat result;
    cv::warpAffine(image, result, m, image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    image = result;
}

// Scaling comes first, then width and height are fitted separately, so one axis can be padded
// while the other is cropped. A target of 0 or less leaves its axis alone, and a scale of 0 or
// less skips the scaling.
void ScaleAndFit(cv::Mat& image, int width, int height, float scale) {
    if (image.empty()) return;
    if (scale != 1.0f && scale > 0.0f) {
        if (scale < 1.0f) cv::GaussianBlur(image, image, cv::Size(3, 3), 0);
        const cv::Size size(static_cast<int>(image.cols * scale + 0.5), static_cast<int>(image.rows * scale + 0.5));
        if (size.width > 0 && size.height > 0) {
            cv::Mat resized;
            cv::resize(image, resized, size, 0, 0, cv::INTER_LINEAR);
            image = resized;
        }
    }
    if (image.cols < width) {
        // An odd surplus goes to the left: 5 missing columns give left = 3 and right = 2. As right
        // is the remainder, the sum meets the width exactly.
        const int left = static_cast<int>(std::max(0.0, (width - image.cols) * 0.5 + 0.5));
        const int right = width - image.cols - left;
        cv::Mat padded;
        cv::copyMakeBorder(image, padded, 0, 0, left, right, cv::BORDER_WRAP);
        image = padded;
    } else if (image.cols > width && width > 0) {
        const int x = static_cast<int>((image.cols - width) * 0.5 + 0.5);
        image = image(cv::Rect(x, 0, width, image.rows)).clone();
    }
    if (image.rows < height) {
        const int top = static_cast<int>(std::max(0.0, (height - image.rows) * 0.5 + 0.5));
        const int bottom = height - image.rows - top;
        cv::Mat padded;
        cv::copyMakeBorder(image, padded, top, bottom, 0, 0, cv::BORDER_WRAP);
        image = padded;
    } else if (image.rows > height && height > 0) {
        const int y = static_cast<int>((image.rows - height) * 0.5 + 0.5);
        image = image(cv::Rect(0, y, image.cols, height)).clone();
    }
}

void CropInPlace(cv::Mat& image, cv::Rect* rect) {
    if (image.empty() || !rect) return;
    // A negative origin is moved to 0 without shortening the size, so x = -10 with width 50
    // selects columns 0 to 49. The size is limited afterwards because the limit depends on the
    // corrected origin.
    if (rect->x < 0) rect->x = 0;
    if (rect->y < 0) rect->y = 0;
    rect->width = std::min(rect->width, image.cols - rect->x);
    rect->height = std::min(rect->height, image.rows - rect->y);
    if (rect->width <= 0 || rect->height <= 0) return;
    image = image(*rect).clone();
}

bool CropCenterSquare(const cv::Mat& source, cv::Mat& destination) {
    if (source.cols == 0 || source.rows == 0 || source.depth() != CV_8U) return false;
    const int side = std::min(source.cols, source.rows);
    const int x = source.cols > source.rows ? (source.cols - source.rows) / 2 : 0;
    const int y = source.rows > source.cols ? (source.rows - source.cols) / 2 : 0;
    destination = source(cv::Rect(x, y, side, side)).clone();
    return true;
}

void PadInto(const cv::Mat& source, cv::Mat& destination, int top, int bottom, int left, int right) {
    // With shared pixels and zero margins, create would keep the buffer and setTo would erase the
    // source before it is copied, so the source is cloned first.
    const cv::Mat copy = source.data == destination.data ? source.clone() : source;
    destination.create(top + copy.rows + bottom, left + copy.cols + right, copy.type());
    destination.setTo(cv::Scalar::all(0));
    copy.copyTo(destination(cv::Rect(left, top, copy.cols, copy.rows)));
}

// With y pointing down, a positive angle turns clockwise on screen: (1, 0) about the origin by a
// quarter turn gives (0, 1).
cv::Point2f RotatePoint(cv::Point2f point, float angle, cv::Point2f centre) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float dx = point.x - centre.x, dy = point.y - centre.y;
    return cv::Point2f(dx * c - dy * s + centre.x, dy * c + dx * s + centre.y);
}

// The caller's array must hold eight floats. If the log path is empty or the file cannot be
// opened, the corners are still computed.
void RotatedBoxCorners(const VertexBox& box, float* corners, float angle) {
    const wxString log = UserDataFile("log.txt");
    if (!log.empty()) {
        if (FILE* f = std::fopen(log.utf8_str(), "a")) {
            std::fprintf(f, "%3.1f\n", angle);
            std::fclose(f);
        }
    }
    const float gx = (box.minX + box.maxX) * 0.5f;
    const float gy = (box.minY + box.maxY) * 0.5f;
    const float points[4][2] = {{float(box.minX), float(box.minY)}, {float(box.maxX), float(box.minY)},
                                {float(box.maxX), float(box.maxY)}, {float(box.minX), float(box.maxY)}};
    const float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
        const float dx = points[i][0] - gx, dy = points[i][1] - gy;
        corners[2 * i] = std::round(dx * c - dy * s) + gx;
        corners[2 * i + 1] = std::round(dy * c + dx * s) + gy;
    }
}

void HalftoneTwoColors(const cv::Mat& source, cv::Mat& destination, int angle, int pitch, int maxRadius,
                       int dotColour, int backgroundColour) {
    cv::Mat grey;
    cv::cvtColor(source, grey, cv::COLOR_BGR2GRAY);
    cv::Mat result(source.size(), source.type(), PackedColour(backgroundColour));
    const int theta = ScreenAngle(angle);
    const double rad = theta * 3.14159265358979323846 / 180.0;
    const cv::Scalar dot = PackedColour(dotColour);
    ForEachLatticePoint(source.cols, source.rows, pitch, theta == 0 ? 1.0 : std::cos(rad), theta == 0 ? 0.0 : std::sin(rad),
                        [&](double x, double y) {
                            const int v = grey.at<uchar>(static_cast<int>(y), static_cast<int>(x));
                            // Black gives a dot of maxRadius, white one of radius 0. The unrotated
                            // screen truncates the radius and the rotated one rounds it: grey 55
                            // with maxRadius 10 gives 7 or 8.
                            if (theta == 0) {
                                cv::circle(result, cv::Point(static_cast<int>(x), static_cast<int>(y)),
                                           (255 - v) * maxRadius / 255, dot, -1, cv::LINE_8);
                            } else {
                                const int r = static_cast<int>((255 - v) * maxRadius / 255.0 + 0.5);
                                cv::circle(result, cv::Point(static_cast<int>(x + 0.5), static_cast<int>(y + 0.5)), r, dot,
                                           -1, cv::LINE_8);
                            }
                        });
    destination = result;
}

void DrawBlackDot(const cv::Mat&, cv::Mat& destination, int x, int y, int radius) {
    cv::circle(destination, cv::Point(x, y), radius, cv::Scalar(0, 0, 0), -1, cv::LINE_8);
}

void DrawGrayDot(const cv::Mat& source, cv::Mat& destination, int x, int y, int radius) {
    const int v = source.at<uchar>(y, x);
    cv::circle(destination, cv::Point(x, y), radius, cv::Scalar(v, v, v), -1, cv::LINE_8);
}

void DrawColorDot(const cv::Mat& source, cv::Mat& destination, int x, int y, int radius) {
    const cv::Vec3b c = source.at<cv::Vec3b>(y, x);
    cv::circle(destination, cv::Point(x, y), radius, cv::Scalar(c[0], c[1], c[2]), -1, cv::LINE_8);
}

void HalftoneDots(const cv::Mat& source, cv::Mat& destination, int angle, int pitch, int maxRadius, int mode) {
    cv::Mat grey;
    cv::cvtColor(source, grey, cv::COLOR_BGR2GRAY);
    cv::Mat result(source.size(), source.type(), cv::Scalar(255, 255, 255));
    const int theta = ScreenAngle(angle);
    const double rad = theta * 3.14159265358979323846 / 180.0;
    ForEachLatticePoint(source.cols, source.rows, pitch, theta == 0 ? 1.0 : std::cos(rad), theta == 0 ? 0.0 : std::sin(rad),
                        [&](double x, double y) {
                            // Centres are truncated at every angle here, so a dot sits on the very
                            // pixel its size and colour were read from.
                            const int px = static_cast<int>(x), py = static_cast<int>(y);
                            const int r = (255 - grey.at<uchar>(py, px)) * maxRadius / 255;
                            if (mode == 0) DrawBlackDot(source, result, px, py, r);
                            else if (mode == 1) DrawGrayDot(grey, result, px, py, r);
                            else DrawColorDot(source, result, px, py, r);
                        });
    destination = result;
}

void ColorHalftone(const cv::Mat& source, cv::Mat& destination, int pitch, int maxRadius) {
    // The colour is white with the byte that the ink absorbs set to 0, or all three bytes for
    // black. Four different angles keep the dot grids from lining up.
    struct Screen {
        int ink;  // 0: black, 1: byte 2, 2: byte 1, 3: byte 0
        double cosine, sine;
        cv::Scalar colour;
    };
    const Screen screens[4] = {
        {0, 0.7071067811865476, 0.7071067811865475, cv::Scalar(0, 0, 0)},
        {1, 0.9659258262890683, 0.25881904510252074, cv::Scalar(255, 255, 0)},
        {2, 0.25881904510252074, 0.9659258262890683, cv::Scalar(255, 0, 255)},
        {3, 1.0, 0.0, cv::Scalar(0, 255, 255)},
    };
    cv::Mat result(source.size(), source.type(), cv::Scalar(255, 255, 255));
    for (const Screen& screen : screens) {
        cv::Mat layer(source.size(), source.type(), cv::Scalar(255, 255, 255));
        ForEachLatticePoint(source.cols, source.rows, pitch, screen.cosine, screen.sine, [&](double x, double y) {
            const cv::Point p(static_cast<int>(x), static_cast<int>(y));
            int inks[4];
            RgbToKcmy(source.ptr<uchar>(p.y) + 3 * p.x, inks);
            cv::circle(layer, p, maxRadius * inks[screen.ink] / 255, screen.colour, -1, cv::LINE_8);
        });
        // The sheets hold only 0 and 255 per byte. 255 * 255 saturates to 255 and anything times 0
        // is 0, so a byte survives only where no ink has cleared it: overlapping (255, 255, 0) and
        // (255, 0, 255) give (255, 0, 0).
        result = result.mul(layer, 1.0);
    }
    destination = result;
}

void TrianglePatchwork(const cv::Mat& source, cv::Mat& destination, int size, int thickness) {
    const int s = std::max(size, 1);
    cv::Subdiv2D subdiv(cv::Rect(0, 0, source.cols, source.rows));
    for (const cv::Point2f& p : EdgeVertices(source, s)) subdiv.insert(p);
    // Points along the borders stretch the triangulation towards the image edges, which edge
    // points alone would not reach. The far coordinates are cols - 1 and rows - 1, since Subdiv2D
    // rejects points outside its rectangle.
    for (int x = 0; x < source.cols; x += s) {
        subdiv.insert(cv::Point2f(static_cast<float>(x), 0.0f));
        subdiv.insert(cv::Point2f(static_cast<float>(x), static_cast<float>(source.rows - 1)));
    }
    for (int y = 0; y < source.rows; y += s) {
        subdiv.insert(cv::Point2f(0.0f, static_cast<float>(y)));
        subdiv.insert(cv::Point2f(static_cast<float>(source.cols - 1), static_cast<float>(y)));
    }
    std::vector<cv::Vec6f> triangles;
    subdiv.getTriangleList(triangles);
    // Starting from a copy leaves the original pixels wherever no triangle is drawn.
    cv::Mat result = source.clone();
    for (const cv::Vec6f& t : triangles) {
        if (!InsideImage(t, source.cols, source.rows)) continue;  // triangles of the outer frame
        const cv::Point corners[3] = {cv::Point(cvRound(t[0]), cvRound(t[1])), cv::Point(cvRound(t[2]), cvRound(t[3])),
                                      cv::Point(cvRound(t[4]), cvRound(t[5]))};
        cv::fillConvexPoly(result, corners, 3, PixelColour(source, TriangleCentroid(t)), cv::LINE_8);
        if (thickness != 0) {
            const cv::Point* ring = corners;
            const int n = 3;
            cv::polylines(result, &ring, &n, 1, true, cv::Scalar(16, 16, 16), thickness);
        }
    }
    destination = result;
}

// The triangles over the edge points are only a means here: their centroids become the sites of a
// second subdivision, whose Voronoi cells are drawn. No border points are added, unlike in
// TrianglePatchwork, and cells reaching past the image are clipped when drawn.
void PolygonPatchwork(const cv::Mat& source, cv::Mat& destination, int size, int thickness) {
    const int s = std::max(size, 1);
    const cv::Rect frame(0, 0, source.cols, source.rows);
    cv::Subdiv2D first(frame);
    for (const cv::Point2f& p : EdgeVertices(source, s)) first.insert(p);
    std::vector<cv::Vec6f> triangles;
    first.getTriangleList(triangles);
    cv::Subdiv2D second(frame);
    bool any = false;
    for (const cv::Vec6f& t : triangles) {
        if (!InsideImage(t, source.cols, source.rows)) continue;
        second.insert(cv::Point2f(TriangleCentroid(t)));
        any = true;
    }
    cv::Mat result = source.clone();
    // Without a usable triangle, for instance with fewer than three edge points, the second
    // subdivision has no sites and the result is a plain copy of the source.
    if (any) {
        std::vector<std::vector<cv::Point2f>> facets;
        std::vector<cv::Point2f> centres;
        second.getVoronoiFacetList(std::vector<int>(), facets, centres);
        for (size_t i = 0; i < facets.size(); ++i) {
            std::vector<cv::Point> cell;
            for (const cv::Point2f& p : facets[i]) cell.emplace_back(cvRound(p.x), cvRound(p.y));
            if (cell.size() < 3) continue;
            const cv::Point centre(cvRound(centres[i].x), cvRound(centres[i].y));
            cv::fillConvexPoly(result, cell, PixelColour(source, centre), cv::LINE_8);
            if (thickness != 0) cv::polylines(result, cell, true, cv::Scalar(16, 16, 16), thickness);
        }
    }
    destination = result;
}
