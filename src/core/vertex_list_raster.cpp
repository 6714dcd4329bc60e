// The operations that move a shape between its vertex ring and its owner's mask raster.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "core/image_codecs.h"
#include "core/image_processing.h"
#include "core/layer_buffers.h"
#include "core/vertex_list.h"

#include "core/line_steps.h"
#include "platform/folders.h"
#include "platform/whole_file_write.h"

namespace {

inline int Rounded(float v) { return static_cast<int>(static_cast<double>(v) + 0.5); }

bool HasMask(const LayerBuffer* owner) { return owner && !owner->mask.empty(); }

// Stops after `limit` vertices, so a longer ring is drawn as if it closed at the last point taken.
// An empty ring gives an empty vector, which is why callers test for that before using data() or
// back().
std::vector<cv::Point> RoundedPoints(const VertexList::Container& vertices, size_t limit) {
    std::vector<cv::Point> points;
    points.reserve(std::min(limit, vertices.size()));
    for (const Vertex& v : vertices) {
        if (points.size() >= limit) break;
        points.emplace_back(Rounded(v.x), Rounded(v.y));
    }
    return points;
}

// The mask inside a zero border of `border` pixels on every side.
cv::Mat Bordered(const cv::Mat& mask, int border) {
    // The result is a separate image, so callers can trace or redraw it without touching the mask.
    // Mask pixel (0, 0) lands at (border, border), and a shape that touches the frame edge still
    // has background all round it.
    cv::Mat image = cv::Mat::zeros(mask.rows + 2 * border, mask.cols + 2 * border, CV_8UC1);
    mask.copyTo(image(cv::Rect(border, border, mask.cols, mask.rows)));
    return image;
}

// Undoes Bordered by copying only the part inside the border. With a mask 100 wide and a border of
// 4, the image is 108 wide and min(100, 104) copies exactly 100 columns. The clipping keeps both
// rectangles inside their images if the sizes differ.
void CopyBack(const cv::Mat& bordered, int border, cv::Mat& mask) {
    const int w = std::min(mask.cols, bordered.cols - border), h = std::min(mask.rows, bordered.rows - border);
    if (w <= 0 || h <= 0) return;
    bordered(cv::Rect(border, border, w, h)).copyTo(mask(cv::Rect(0, 0, w, h)));
}

// The comparison is strictly greater: 128 becomes 0 and 129 becomes 255. The cutoffs in Dilate,
// Erode and Smooth depend on this.
void Threshold128(cv::Mat& m) { cv::threshold(m, m, 128, 255, cv::THRESH_BINARY); }

}  // namespace

// Replaces the whole mask with the filled ring. While s_maskDirty is set it does nothing, so
// pixels in the mask are not overwritten before FromMask clears the flag. An empty ring also
// leaves the mask as it was.
void VertexList::RenderToMask() {
    if (s_maskDirty || vertices.empty() || !HasMask(owner)) return;
    const std::vector<cv::Point> points = RoundedPoints(vertices, 10000);
    owner->mask.setTo(0);
    const cv::Point* polygon = points.data();
    const int count = static_cast<int>(points.size());
    cv::fillPoly(owner->mask, &polygon, &count, 1, cv::Scalar(255), cv::LINE_8, 0);
}

// Unlike RenderToMask, this ignores s_maskDirty and the owner, and an empty ring leaves the target
// cleared rather than untouched. The caller must allocate the target, because its size sets the
// drawing area.
void VertexList::RenderToMat(cv::Mat& mat) const {
    if (mat.empty()) return;
    mat.setTo(0);
    if (vertices.empty()) return;
    const std::vector<cv::Point> points = RoundedPoints(vertices, 9999);
    const cv::Point* polygon = points.data();
    const int count = static_cast<int>(points.size());
    cv::fillPoly(mat, &polygon, &count, 1, cv::Scalar(255), cv::LINE_8, 0);
}

// Overwrites the filled shape in the mask with one-pixel edges and a small circle on each vertex.
// The emptiness test at the top also guarantees that back() and front() exist for the closing
// edge.
void VertexList::DrawOutline() {
    if (s_maskDirty || vertices.empty() || !HasMask(owner)) return;
    owner->mask.setTo(0);
    const std::vector<cv::Point> points = RoundedPoints(vertices, 9999);
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0) cv::line(owner->mask, points[i - 1], points[i], cv::Scalar(255), 1, cv::LINE_8);
        cv::circle(owner->mask, points[i], 3, cv::Scalar(255), 1, cv::LINE_8);
    }
    cv::line(owner->mask, points.back(), points.front(), cv::Scalar(255), 1, cv::LINE_8);
}

// Paints a stroke into the mask only; the ring does not change until the mask is traced again.
// Each call continues from lastPoint, so that must be set before a stroke begins. It advances even
// without a mask.
void VertexList::DrawLineTo(cv::Point2f p, int thickness) {
    // Coordinates are truncated here, not passed through Rounded. The thickness is raised to at
    // least 1 because a zero or negative value is not a valid line width.
    if (HasMask(owner))
        cv::line(owner->mask, cv::Point(static_cast<int>(lastPoint.x), static_cast<int>(lastPoint.y)),
                 cv::Point(static_cast<int>(p.x), static_cast<int>(p.y)), cv::Scalar(255), std::max(1, thickness), cv::LINE_8);
    editFlags |= EDIT_VERTICES;
    lastPoint = p;
    ellipse = false;
}

// Works as DrawLineTo does but writes 0, and shares lastPoint with it, so drawing and erasing
// strokes can follow on from each other.
void VertexList::EraseLineTo(cv::Point2f p, int thickness) {
    if (HasMask(owner))
        cv::line(owner->mask, cv::Point(static_cast<int>(lastPoint.x), static_cast<int>(lastPoint.y)),
                 cv::Point(static_cast<int>(p.x), static_cast<int>(p.y)), cv::Scalar(0), std::max(1, thickness), cv::LINE_8);
    editFlags |= EDIT_VERTICES;
    lastPoint = p;
    ellipse = false;
}

// The corners may come in either order and both are included: (2, 2) to (5, 5) fills 4 by 4
// pixels. lastPoint is left alone.
void VertexList::DrawRectangle(cv::Point2f c1, cv::Point2f c2, bool erase) {
    if (HasMask(owner))
        cv::rectangle(owner->mask, cv::Point(static_cast<int>(c1.x), static_cast<int>(c1.y)),
                      cv::Point(static_cast<int>(c2.x), static_cast<int>(c2.y)), cv::Scalar(erase ? 0 : 255), cv::FILLED,
                      cv::LINE_8);
    editFlags |= EDIT_RECTANGLE;
    ellipse = false;
}

void VertexList::DrawEllipse(cv::Point2f c1, cv::Point2f c2, bool erase) {
    // The shape counts as an ellipse only if no contour of two or more points has been traced for
    // this list. Later strokes and rectangles clear the flag.
    ellipse = contourLength < 2;
    if (HasMask(owner)) {
        // The corners give the centre and half-axes: (10, 20) and (30, 60) yield centre (20, 40)
        // and axes (10, 20).
        const cv::Point centre(Rounded((c1.x + c2.x) / 2), Rounded((c1.y + c2.y) / 2));
        const cv::Size axes(Rounded(std::fabs(c1.x - c2.x) / 2), Rounded(std::fabs(c1.y - c2.y) / 2));
        cv::ellipse(owner->mask, centre, axes, 0.0, 0.0, 360.0, cv::Scalar(erase ? 0 : 255), cv::FILLED, cv::LINE_8);
    }
    editFlags |= EDIT_ELLIPSE;
}

// Stores every outline pixel in owner->points and the count in contourLength. The buffer only
// grows here, so readers must stop at contourLength, not at points.size(). If no contour is found,
// both keep their former values.
bool VertexList::TraceContour() {
    if (!HasMask(owner)) return false;
    cv::Mat bordered = Bordered(owner->mask, 4);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(bordered, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    if (contours.empty()) return false;
    // Takes the first outer contour, not the largest. Running FromMask beforehand reduces the mask
    // to one region, so that the choice does not matter.
    const std::vector<cv::Point>& contour = contours.front();
    // The point buffer grows to the contour, so a long outline is never cut or written past its end.
    if (owner->points.size() < contour.size()) owner->points.resize(contour.size());
    for (size_t i = 0; i < contour.size(); ++i)
        owner->points[i] = cv::Point2f(static_cast<float>(contour[i].x - 4), static_cast<float>(contour[i].y - 4));
    contourLength = static_cast<int>(contour.size());
    // A contour under 10 points is still stored, but is reported as too small to build a ring
    // from.
    return contourLength >= 10;
}

// Rebuilds the ring from the mask, not from the old vertices. These are cleared first, so a failed
// trace leaves the ring empty; any vertex change to be kept must be rendered beforehand.
bool VertexList::Simplify(float tolerance) {
    vertices.clear();
    if (!TraceContour()) return false;
    std::vector<cv::Point> contour(static_cast<size_t>(contourLength));
    for (int i = 0; i < contourLength; ++i)
        contour[i] = cv::Point(static_cast<int>(owner->points[i].x), static_cast<int>(owner->points[i].y));
    std::vector<cv::Point> approx;
    cv::approxPolyDP(contour, approx, tolerance, true);
    for (const cv::Point& p : approx) AppendVertex(static_cast<float>(p.x), static_cast<float>(p.y));
    return vertices.size() > 2;
}

// Walks the contour once, with `a` as the index of the last kept point. When p[i - 1] lies further
// than the tolerance from the line p[a] to p[i], it becomes a vertex and the new anchor. A
// successful trace has at least 10 points, so p[0] exists.
bool VertexList::SimplifyByDeviation(float tolerance) {
    vertices.clear();
    if (!TraceContour()) return false;
    const std::vector<cv::Point2f>& p = owner->points;
    AppendVertex(p[0].x, p[0].y);
    int a = 0;
    for (int i = 2; i < contourLength; ++i) {
        // Equal points two steps apart mean the outline turns back on itself, as at the tip of a
        // one-pixel spur. The tip is kept whatever the tolerance.
        if (PerpendicularDistance(p[a], p[i - 1], p[i]) > tolerance || p[i - 2] == p[i]) {
            AppendVertex(p[i - 1].x, p[i - 1].y);
            a = i - 1;
        }
    }
    return vertices.size() > 2;
}

// Multiplies the length p0-p1 by the sine of the angle at p0. With p0 (0, 0), p1 (3, 4) and p2
// (10, 0), the angles are atan(4/3) and 0, so the result is 5 * 0.8 = 4. Differences are cut to
// whole pixels, and a zero dx uses a right angle to avoid dividing by zero.
float VertexList::PerpendicularDistance(cv::Point2f p0, cv::Point2f p1, cv::Point2f p2) {
    const float halfPi = static_cast<float>(M_PI / 2);
    const int dx1 = static_cast<int>(std::fabs(p1.x - p0.x)), dy1 = static_cast<int>(std::fabs(p1.y - p0.y));
    const int dx2 = static_cast<int>(std::fabs(p2.x - p0.x)), dy2 = static_cast<int>(std::fabs(p2.y - p0.y));
    const float a1 = dx1 == 0 ? halfPi : std::atan(static_cast<float>(dy1) / dx1);
    const float a2 = dx2 == 0 ? halfPi : std::atan(static_cast<float>(dy2) / dx2);
    const bool sameSide = (p1.y > p0.y && p2.y > p0.y) || (p1.y < p0.y && p2.y < p0.y);
    const float angle = sameSide ? std::fabs(a2 - a1) : a1 + a2;
    return std::sqrt(static_cast<float>(dx1 * dx1 + dy1 * dy1)) * std::sin(angle);
}

float VertexList::MaxDeviation(int s, int e, int* out) const {
    int index = s + 1;
    float best = 0.0f;
    if (owner && contourLength > 0 && s >= 0 && e >= 0 && s < contourLength && e < contourLength) {
        // The walk wraps past the end of the closed contour: with length 10, s = 8 and e = 2,
        // count is 4 and points 9, 0 and 1 are tested. Equal indices test every other point.
        const int count = s < e ? e - s : e + contourLength - s;
        const std::vector<cv::Point2f>& p = owner->points;
        for (int k = 1; k < count; ++k) {
            const int i = (s + k) % contourLength;
            const float d = PerpendicularDistance(p[s], p[i], p[e]);
            if (d > best) {
                best = d;
                index = i;
            }
        }
    }
    // For an invalid index, or when no point deviates, the result is 0 and *out receives s + 1.
    if (out) *out = index;
    return best;
}

// Reduces the mask to its largest outer region and returns that area. It does not touch the ring;
// Simplify does that. The area is measured through pixel centres, so a 10 by 10 block counts as 81
// and a one-pixel line as 0.
int VertexList::FromMask() {
    if (!HasMask(owner)) return 0;
    cv::Mat bordered = Bordered(owner->mask, 4);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(bordered, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    int bestArea = 0;
    int bestIndex = -1;
    for (size_t i = 0; i < contours.size(); ++i) {
        const double area = cv::contourArea(contours[i]);
        if (area > bestArea) {
            bestArea = static_cast<int>(area);
            bestIndex = static_cast<int>(i);
        }
    }
    if (bestIndex >= 0) {
        bordered.setTo(0);
        // Filling the outer contour also closes any holes, since only outer contours were
        // collected.
        cv::drawContours(bordered, contours, bestIndex, cv::Scalar(255), cv::FILLED, cv::LINE_8);
    }
    CopyBack(bordered, 4, owner->mask);
    // Clearing the flag lets RenderToMask and DrawOutline write to the mask again. The list owns
    // pointVector, so it is freed here and pointers obtained from GetPointVector become invalid.
    s_maskDirty = false;
    delete pointVector;
    pointVector = nullptr;
    return bestArea;
}

bool VertexList::Dilate(int radius, float tolerance) {
    if (!HasMask(owner)) return false;
    FeatherMask(owner->mask, owner->mask, radius);
    // The sum saturates at 255. With the strict threshold, pixels that FeatherMask leaves at 79 or
    // more survive (79 + 50 = 129), a lower cutoff than the 129 in Smooth, so the shape grows.
    cv::add(owner->mask, cv::Scalar(50), owner->mask);
    Threshold128(owner->mask);
    FromMask();
    editFlags |= EDIT_GROW_SHRINK;
    return Simplify(tolerance);
}

// Here the cutoff is 154 (154 - 25 = 129), so the shape shrinks. FeatherMask works on the bordered
// copy, where zeros lie beyond the frame edge.
bool VertexList::Erode(int radius, float tolerance) {
    if (!HasMask(owner)) return false;
    cv::Mat bordered = Bordered(owner->mask, 8);
    FeatherMask(bordered, bordered, radius);
    cv::subtract(bordered, cv::Scalar(25), bordered);
    Threshold128(bordered);
    CopyBack(bordered, 8, owner->mask);
    FromMask();
    editFlags |= EDIT_GROW_SHRINK;
    return Simplify(tolerance);
}

bool VertexList::Smooth(int radius, float tolerance) {
    if (!HasMask(owner)) return false;
    // An even radius is raised to the next odd number: 4 becomes 5.
    FeatherMask(owner->mask, owner->mask, radius % 2 == 1 ? radius : radius + 1);
    Threshold128(owner->mask);
    FromMask();
    editFlags |= EDIT_SMOOTH;
    return Simplify(tolerance);
}

// Averages each vertex with `radius` neighbours on either side. The sums read the copy `p`, so
// vertices already moved do not affect later ones. The averaged ring is then rendered and traced
// again; if s_maskDirty blocks the rendering, Simplify traces the mask as it stands.
bool VertexList::SmoothAverage(int radius, float tolerance) {
    if (vertices.empty()) return false;
    const std::vector<cv::Point2f> p = GetPoints();
    const int n = static_cast<int>(p.size());
    const int r = std::max(0, radius);
    int i = 0;
    for (Vertex& v : vertices) {
        float sx = 0.0f, sy = 0.0f;
        for (int k = -r; k <= r; ++k) {
            // The double modulo keeps the index in range for negative offsets: with n = 5, i = 0
            // and k = -2, it gives 3.
            const int j = ((i + k) % n + n) % n;
            sx += p[j].x;
            sy += p[j].y;
        }
        v.x = sx / (2 * r + 1);
        v.y = sy / (2 * r + 1);
        ++i;
    }
    RenderToMask();
    editFlags |= EDIT_SMOOTH_AVERAGE;
    return Simplify(tolerance);
}

// Adds vertices along one edge at steps divisible by n, counted on the longer axis. Inserting
// before `to` keeps them in order, and list iterators stay valid. An edge shorter than n on both
// axes is left alone.
void VertexList::ResampleEdge(Container::iterator from, Container::iterator to, int n) {
    if (n <= 0 || from == vertices.end() || to == vertices.end()) return;
    const float x0 = from->x, y0 = from->y, x1 = to->x, y1 = to->y;
    const int dx = static_cast<int>(std::fabs(x1 - x0)), dy = static_cast<int>(std::fabs(y1 - y0));
    if (dx < n && dy < n) return;
    const bool xMajor = dy < dx;
    const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const float sx = x1 >= x0 ? 1.0f : -1.0f, sy = y1 >= y0 ? 1.0f : -1.0f;
    linesteps::Walk(x0, y0, major, minor, xMajor, sx, sy, [&](int i, float x, float y) {
        if (i % n == 0) {
            Vertex v;
            v.x = x;
            v.y = y;
            vertices.insert(to, v);
            editFlags |= EDIT_VERTICES;
        }
    });
}

void VertexList::Resample(int n) {
    if (n <= 0 || vertices.size() < 2) return;
    auto it = vertices.begin();
    while (std::next(it) != vertices.end()) {
        // The successor is fetched before inserting, so new vertices are not split again.
        auto next = std::next(it);
        ResampleEdge(it, next, n);
        it = next;
    }
    // Inserting before begin() puts the closing edge's vertices at the front of the list. In the
    // closed ring that is still between last and first, but the list then starts at a new vertex.
    ResampleEdge(it, vertices.begin(), n);
    editFlags |= EDIT_RESAMPLE;
}

// `p` is the last vertex kept, `q` the candidate and `r` the one after. When q is erased, p stays,
// so the next candidate is compared with a vertex that remains in the ring.
void VertexList::RemoveNearCollinear() {
    if (vertices.size() < 5) return;
    auto removable = [](const Vertex& p, const Vertex& q, const Vertex& r) {
        const int px = Rounded(p.x), py = Rounded(p.y), qx = Rounded(q.x), qy = Rounded(q.y);
        const int rx = Rounded(r.x), ry = Rounded(r.y);
        if (std::abs(qx - px) < 3 && std::abs(qy - py) < 3) return true;
        // The cross product is twice the triangle's area. For (0, 0), (10, 0), (20, 0) it is 0 and
        // the middle vertex goes; moving the third to (20, 1) makes it 10 and the vertex stays.
        const long cross = static_cast<long>(ry - qy) * (qx - px) - static_cast<long>(rx - qx) * (qy - py);
        return std::labs(cross) < 3;
    };
    auto p = vertices.begin();
    auto q = std::next(p);
    while (q != vertices.end() && std::next(q) != vertices.end()) {
        auto r = std::next(q);
        if (removable(*p, *q, *r)) {
            vertices.erase(q);
        } else {
            p = q;
        }
        q = r;
    }
    // The closing vertices: the last against (p, first), then the first against (p, second).
    if (vertices.size() < 3) return;
    auto last = std::prev(vertices.end());
    if (last != p && removable(*p, *last, vertices.front())) {
        vertices.erase(last);
    } else {
        p = last;
    }
    if (vertices.size() < 3) return;
    auto first = vertices.begin();
    if (first != p && removable(*p, *first, *std::next(first))) vertices.erase(first);
}

namespace {

FILE* OpenVertexLog() {
    const wxString path = UserDataFile("log.txt");
    if (path.empty()) return nullptr;
    // The temporary from utf8_str() lives until fopen returns, so the path pointer is valid for
    // the call. The caller closes the file.
    return std::fopen(path.utf8_str().data(), "a");
}

}  // namespace

// Coordinates are truncated, so 2.7 is logged as 2 although the raster methods draw it at 3.
void VertexList::LogVertices() const {
    if (vertices.empty()) return;
    FILE* f = OpenVertexLog();
    if (!f) return;
    std::fputs("----------------------\n", f);
    for (const Vertex& v : vertices) std::fprintf(f, "(%d, %d)\n", static_cast<int>(v.x), static_cast<int>(v.y));
    std::fclose(f);
}

// Unlike the version without a label, this writes its label even for an empty ring.
void VertexList::LogVertices(const std::string& label) const {
    FILE* f = OpenVertexLog();
    if (!f) return;
    std::fprintf(f, "%s\n", label.c_str());
    int i = 0;
    for (const Vertex& v : vertices) std::fprintf(f, "%3d : %d,%d\n", i++, static_cast<int>(v.x), static_cast<int>(v.y));
    std::fputs("\n", f);
    std::fclose(f);
}

// The buffer must hold at least frame width times height bytes with no row padding, since they are
// copied in one block. The two callers below check the mask size first.
bool VertexList::WritePgmBuffer(const unsigned char* buffer, const std::string& path) {
    if (!buffer || s_frameWidth <= 0 || s_frameHeight <= 0) return false;
    char header[96];
    const int length =
        std::snprintf(header, sizeof header, "P5\n# CREATOR: veilpix mask writer\n%d %d\n255\n", s_frameWidth, s_frameHeight);
    std::string file(header, static_cast<size_t>(length));
    file.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(s_frameWidth) * s_frameHeight);
    return WriteWholeFile(path, file).ok();
}

bool VertexList::WriteMaskPgm(const std::string& path) {
    if (!HasMask(owner) || owner->mask.total() < static_cast<size_t>(s_frameWidth) * s_frameHeight) return false;
    RenderToMask();
    return WritePgmBuffer(owner->maskData, path);
}

// The mask holds the outline afterwards; RenderToMask must run before anything relies on the
// filled shape.
bool VertexList::WriteOutlinePgm(const std::string& path) {
    if (!HasMask(owner) || owner->mask.total() < static_cast<size_t>(s_frameWidth) * s_frameHeight) return false;
    DrawOutline();
    return WritePgmBuffer(owner->maskData, path);
}

bool VertexList::SaveMaskImage(const std::string& path) {
    if (!HasMask(owner)) return false;
    RenderToMask();
    cv::Mat image(owner->mask.rows, owner->mask.cols, CV_8UC1);
    BufferToMat(owner->maskData, image);
    try {
        // Encoded in memory and written whole: the image writer would not tell a short write.
        std::vector<uchar> encoded;
        // The format comes from the extension, dot included: "mask.png" gives ".png". A dot
        // followed later by a slash belongs to a folder, so "out.d/mask" is refused.
        const size_t dot = path.rfind('.');
        if (dot == std::string::npos || path.find('/', dot) != std::string::npos ||
            !EncodeImage(path.substr(dot), image, &encoded))
            return false;
        return WriteWholeFile(path, encoded.data(), encoded.size()).ok();
    } catch (const cv::Exception&) {
        return false;
    }
}
