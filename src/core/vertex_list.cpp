/*
 * Builds, edits and hit-tests an outline kept as a list of vertices and read as a closed polygon,
 * next to the mask pixels of the layer buffer it points to. The static factories return a list
 * made with new, which DeleteVertexList frees, and some of them also write the owner's mask.
 * Moving or scaling vertices does not touch that mask, while Contains prefers the mask to the
 * vertices, so the two have to be kept in step by the caller. The frame size and the dirty mark
 * are shared by all lists, and SetFrameSize must run before methods that clamp, centre, insert or
 * test against the frame.
 */
#include "core/vertex_list.h"

#include "core/line_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "core/layer_buffers.h"

int VertexList::s_frameWidth = 0;
int VertexList::s_frameHeight = 0;
bool VertexList::s_maskDirty = false;
float VertexList::s_simplifyEpsilon = 1.4848480224609375f;

namespace {

// Adds a half and cuts toward zero: 2.5 gives 3, while -1.2 gives 0.
inline int Rounded(float v) { return static_cast<int>(static_cast<double>(v) + 0.5); }

// Distance as the hit tests compare it: single precision from the absolute differences, truncated.
inline int TruncatedDistance(const Vertex& v, cv::Point2f p) {
    const float a = std::fabs(v.x - p.x);
    const float b = std::fabs(v.y - p.y);
    return static_cast<int>(std::sqrt(a * a + b * b));
}

}  // namespace

VertexList::VertexList() = default;

VertexList::VertexList(LayerBuffer* buffer) : owner(buffer) {}

VertexList::~VertexList() { FreeVertices(); }

void DeleteVertexList(VertexList* list) {
    if (!list) return;
    list->FreeVertices();
    delete list;
}

void VertexList::AppendVertex(float x, float y) {
    Vertex v;
    v.x = x;
    v.y = y;
    vertices.push_back(v);
}

// The list owns its own copy. The old vector is deleted before the source is read, so the source
// must not be this list's own pointVector; AssignFrom and AppendCopy turn away a source that is
// the list itself before they get here.
void VertexList::ReplacePointVector(const PointVector* source) {
    delete pointVector;
    pointVector = source ? new PointVector(*source) : nullptr;
}

void VertexList::FillOwnerMask(unsigned char value) {
    if (owner && !owner->mask.empty()) owner->mask.setTo(value);
}

void VertexList::FreeVertices() {
    vertices.clear();
    delete pointVector;
    // Null again because this runs twice when DeleteVertexList is used: once from there and once
    // from the destructor.
    pointVector = nullptr;
}

VertexList* VertexList::FromMaskBuffer(LayerBuffer* owner, const unsigned char* buffer, unsigned flags) {
    auto* list = new VertexList(owner);
    if (owner && buffer && !owner->mask.empty()) {
        const size_t frameBytes = static_cast<size_t>(std::max(0, s_frameWidth)) * std::max(0, s_frameHeight);
        // The smaller of the frame and the mask is copied, so the mask is not overrun; the buffer
        // must hold that many bytes in row order without gaps. A frame size that is not positive
        // copies nothing.
        std::memcpy(owner->maskData, buffer, std::min(frameBytes, owner->mask.total()));
    }
    list->editFlags = flags;
    return list;
}

VertexList* VertexList::FromMat(LayerBuffer* owner, const cv::Mat& mask, unsigned flags) {
    auto* list = new VertexList(owner);
    // A mask that does not match leaves the owner's pixels as they are, and the list is returned
    // with its flags all the same.
    if (owner && !mask.empty() && mask.type() == CV_8UC1 && mask.size() == owner->mask.size())
        mask.copyTo(owner->mask);  // same size and type: copied into the owner's own pixels
    list->editFlags = flags;
    return list;
}

VertexList* VertexList::FromEllipseBox(LayerBuffer* owner, cv::Point2f c1, cv::Point2f c2) {
    auto* list = new VertexList(owner);
    if (owner && !owner->mask.empty()) {
        owner->mask.setTo(0);
        // The corners may come in any order: (10, 20) and (50, 40) give the centre (30, 30) and
        // half axes of 20 and 10. The list gets no vertices; the shape exists only as mask pixels
        // and the ellipse mark.
        const cv::Point centre(static_cast<int>((c1.x + c2.x) / 2 + 0.5), static_cast<int>((c1.y + c2.y) / 2 + 0.5));
        const cv::Size axes(static_cast<int>(std::fabs(c1.x - c2.x) / 2 + 0.5),
                            static_cast<int>(std::fabs(c1.y - c2.y) / 2 + 0.5));
        cv::ellipse(owner->mask, centre, axes, 0.0, 0.0, 360.0, cv::Scalar(255), cv::FILLED, cv::LINE_8);
    }
    list->editFlags = EDIT_ELLIPSE;
    list->ellipse = true;
    return list;
}

VertexList* VertexList::FromRect(LayerBuffer* owner, const VertexRect& r) {
    auto* list = new VertexList(owner);
    list->AppendVertex(static_cast<float>(r.left), static_cast<float>(r.top));
    // The right and bottom edges lie just outside the rectangle: left 10 and right 20 give
    // vertices at x 10 and 19.
    list->AppendVertex(static_cast<float>(r.right - 1), static_cast<float>(r.top));
    list->AppendVertex(static_cast<float>(r.right - 1), static_cast<float>(r.bottom - 1));
    list->AppendVertex(static_cast<float>(r.left), static_cast<float>(r.bottom - 1));
    list->visible = false;
    list->editable = false;
    list->editFlags = EDIT_RECTANGLE;
    return list;
}

VertexList* VertexList::FromClearedMask(LayerBuffer* owner, unsigned flags) {
    auto* list = new VertexList(owner);
    if (owner && !owner->mask.empty()) {
        const cv::Rect frame(0, 0, std::min(s_frameWidth, owner->mask.cols), std::min(s_frameHeight, owner->mask.rows));
        if (frame.width > 0 && frame.height > 0) owner->mask(frame).setTo(0);
    }
    // Set even when there was no mask to clear.
    s_maskDirty = true;
    list->editFlags = flags;
    return list;
}

// Visibility, the editable state and the colour are not carried over, so the copy has those of a
// new list; AssignFrom does take them. The mask pixels are not copied either.
VertexList* VertexList::Copy(LayerBuffer* owner, const VertexList& source) {
    auto* list = new VertexList(owner);
    for (const Vertex& v : source.vertices) list->AppendVertex(v.x, v.y);
    list->lastPoint = source.lastPoint;
    list->contourLength = source.contourLength;
    list->ellipse = source.ellipse;
    list->editFlags = source.editFlags;
    list->layerId = source.layerId;
    list->ReplacePointVector(source.pointVector);
    return list;
}

VertexList* VertexList::FromPoints(LayerBuffer* owner, const PointVector& points, const PointVector& vector) {
    auto* list = new VertexList(owner);
    for (const cv::Point2f& p : points) list->AppendVertex(p.x, p.y);
    list->ReplacePointVector(&vector);
    list->editFlags = EDIT_FROM_POINT_VECTOR;
    return list;
}

VertexList* VertexList::FromPoints(LayerBuffer* owner, const cv::Point2f* points, int count) {
    auto* list = new VertexList(owner);
    for (int i = 0; points && i < count; ++i) list->AppendVertex(points[i].x, points[i].y);
    list->pointVector = new PointVector;
    list->editFlags = EDIT_VERTICES;
    return list;
}

// A null vector leaves pointVector null and is recorded by a different flag, whereas the overload
// without a vector creates an empty one.
VertexList* VertexList::FromPoints(LayerBuffer* owner, const cv::Point2f* points, int count, const PointVector* vector) {
    auto* list = new VertexList(owner);
    for (int i = 0; points && i < count; ++i) list->AppendVertex(points[i].x, points[i].y);
    list->ReplacePointVector(vector);
    list->editFlags = vector ? EDIT_FROM_POINT_VECTOR : EDIT_FROM_POINTS;
    return list;
}

// The new list has no vertices even when a source is given: only the source's point vector is
// copied.
VertexList* VertexList::ForLayer(int layerId, LayerBuffer* owner, const VertexList* source) {
    auto* list = new VertexList(owner);
    list->layerId = layerId;
    list->editFlags = EDIT_INTERPOLATED;
    if (source) list->ReplacePointVector(source->pointVector);
    return list;
}

void VertexList::AssignFrom(const VertexList& source) {
    if (&source == this) return;
    visible = source.visible;
    editable = source.editable;
    ellipse = source.ellipse;
    ReplacePointVector(source.pointVector);
    layerId = source.layerId;
    // The owner pointer is taken over, not the pixels, so both lists then refer to the same mask.
    owner = source.owner;
    lastPoint = source.lastPoint;
    std::copy(source.colour, source.colour + 3, colour);
    contourLength = source.contourLength;
    editFlags = source.editFlags;
    for (const Vertex& v : source.vertices) AppendVertex(v.x, v.y);
}

void VertexList::AppendCopy(const VertexList& source) {
    if (&source == this) {
        // Appending while walking the same list would never reach its end, so a snapshot is
        // walked. The list is doubled, and its flags and point vector stay as they were.
        const Container copy = vertices;
        for (const Vertex& v : copy) AppendVertex(v.x, v.y);
        return;
    }
    for (const Vertex& v : source.vertices) AppendVertex(v.x, v.y);
    // A source without a point vector leaves this list's vector in place, but its flags replace
    // this list's flags in either case.
    if (source.pointVector) ReplacePointVector(source.pointVector);
    editFlags = source.editFlags;
}

void VertexList::SetColour(int r, int g, int b) {
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
}

void VertexList::SetColour(const unsigned char* rgb) { SetColour(rgb[0], rgb[1], rgb[2]); }

void VertexList::GetColour(int* r, int* g, int* b) const {
    if (r) *r = colour[0];
    if (g) *g = colour[1];
    if (b) *b = colour[2];
}

void VertexList::SetLastPoint(cv::Point2f point) {
    lastPoint = point;
    editFlags |= EDIT_VERTICES;
}

void VertexList::SetHidden(bool hidden) {
    visible = !hidden;
    // MoveSelectedTo, OffsetSelected and DeleteSelected do not test visible or editable, so the
    // selection is dropped here to keep them from changing the hidden outline. SetLocked does the
    // same.
    if (hidden) SelectNone();
}

void VertexList::SetLocked(bool locked) {
    editable = !locked;
    if (locked) SelectNone();
}

std::vector<cv::Point2f> VertexList::GetPoints() const {
    std::vector<cv::Point2f> points;
    points.reserve(vertices.size());
    for (const Vertex& v : vertices) points.emplace_back(v.x, v.y);
    return points;
}

void VertexList::SetPoints(const std::vector<cv::Point2f>& points) {
    // Pairs points with vertices in order and stops at the shorter of the two. The number of
    // vertices does not change, and neither do their selection and tags.
    size_t i = 0;
    for (Vertex& v : vertices) {
        if (i >= points.size()) break;
        v.x = points[i].x;
        v.y = points[i].y;
        ++i;
    }
}

void VertexList::SetFrameSize(int width, int height) {
    s_frameWidth = width;
    s_frameHeight = height;
}

void VertexList::SetMaskDirty(bool dirty) { s_maskDirty = dirty; }

void VertexList::RandomColour(unsigned char* rgb) {
    // The remainder runs from 0 to 254, so a component is 1 to 255 and never 0.
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<unsigned char>(std::rand() % 255 + 1);
}

float VertexList::PointDistance(cv::Point2f p, cv::Point2f q) {
    const float dx = p.x - q.x, dy = p.y - q.y;
    return std::sqrt(dx * dx + dy * dy);
}

cv::Point2f VertexList::Midpoint(cv::Point2f p, cv::Point2f q) { return {(p.x + q.x) / 2, (p.y + q.y) / 2}; }

void VertexList::GetBoundingBox(VertexBox* box) const {
    if (!box) return;
    *box = VertexBox{};
    // The first vertex sets all four edges, so the default box does not take part in the minimum
    // and maximum. An empty list leaves that default box as the result.
    bool first = true;
    for (const Vertex& v : vertices) {
        const int x = Rounded(v.x), y = Rounded(v.y);
        if (first) {
            box->minX = box->maxX = x;
            box->minY = box->maxY = y;
            first = false;
            continue;
        }
        box->minX = std::min(box->minX, x);
        box->maxX = std::max(box->maxX, x);
        box->minY = std::min(box->minY, y);
        box->maxY = std::max(box->maxY, y);
    }
}

VertexBox VertexList::GetBoundingBox() const {
    VertexBox box;
    GetBoundingBox(&box);
    return box;
}

void VertexList::GetCentre(cv::Point2f* centre) const {
    if (!centre) return;
    const VertexBox b = GetBoundingBox();
    centre->x = static_cast<float>((b.maxX + b.minX) * 0.5);
    centre->y = static_cast<float>((b.maxY + b.minY) * 0.5);
}

void VertexList::ScaleAboutCentre(cv::Point2f c, float sx, float sy) {
    if (vertices.size() < 2) return;
    const Vertex& v0 = vertices.front();
    const float x0 = (v0.x - c.x) * sx + c.x;
    const float y0 = (v0.y - c.y) * sy + c.y;
    // A trial run before any vertex is changed: the scaled coordinates are compared with those of
    // the first vertex. With sx = 0 every x becomes c.x, so xDiffers stays false and the list is
    // left as it was, without the edit flag. An outline that is already a horizontal or vertical
    // line is refused too.
    bool xDiffers = false, yDiffers = false;
    for (auto it = std::next(vertices.begin()); it != vertices.end(); ++it) {
        if ((it->x - c.x) * sx + c.x != x0) xDiffers = true;
        if ((it->y - c.y) * sy + c.y != y0) yDiffers = true;
    }
    if (!(xDiffers && yDiffers)) return;  // a scale that flattens the shape is refused
    for (Vertex& v : vertices) {
        v.x = (v.x - c.x) * sx + c.x;
        v.y = (v.y - c.y) * sy + c.y;
    }
    editFlags |= EDIT_SCALE;
}

// Scales about the origin of the coordinates, so the outline also moves, and without the
// flattening test of ScaleAboutCentre.
void VertexList::Scale(float sx, float sy) {
    for (Vertex& v : vertices) {
        v.x *= sx;
        v.y *= sy;
    }
    editFlags |= EDIT_SCALE;
}

// The angle is in radians, and a positive one turns +x toward +y: after a quarter turn a vertex 10
// to the right of the centre lies 10 below it on the screen. As with the translations, no edit
// flag is set.
void VertexList::Rotate(cv::Point2f c, double angle) {
    const double ca = std::cos(angle), sa = std::sin(angle);
    for (Vertex& v : vertices) {
        const double dx = v.x - c.x, dy = v.y - c.y;
        v.x = static_cast<float>(dx * ca - dy * sa + c.x);
        v.y = static_cast<float>(dx * sa + dy * ca + c.y);
    }
}

void VertexList::Translate(float dx, float dy) {
    for (Vertex& v : vertices) {
        v.x += dx;
        v.y += dy;
    }
}

void VertexList::TranslateClamped(float dx, float dy) {
    const float maxX = static_cast<float>(s_frameWidth - 1), maxY = static_cast<float>(s_frameHeight - 1);
    for (Vertex& v : vertices) {
        // Each vertex is clamped on its own, so the outline is squashed at the border: in a frame
        // 100 wide, vertices at x 90 and 95 moved by 20 both end at 99.
        v.x = std::max(0.0f, std::min(v.x + dx, maxX));
        v.y = std::max(0.0f, std::min(v.y + dy, maxY));
    }
}

void VertexList::CentreInFrame() {
    const VertexBox b = GetBoundingBox();
    // Half the free width becomes the new left edge: for a frame of 100 and a box from 10 to 30
    // that is 40, so dx is 30 and the box runs from 40 to 60.
    const float dx = static_cast<float>((s_frameWidth + b.minX - b.maxX) * 0.5 - b.minX);
    const float dy = static_cast<float>((s_frameHeight + b.minY - b.maxY) * 0.5 - b.minY);
    Translate(dx, dy);
}

void VertexList::Transform(cv::Matx33f m, int perspective) {
    for (Vertex& v : vertices) {
        // The bottom row of the matrix counts only when perspective is exactly 1, and must then
        // not give 0 for a vertex. Both results are computed before either coordinate is stored,
        // since y needs the old x.
        const float d = perspective == 1 ? m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) : 1.0f;
        const float x = (m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2)) / d;
        const float y = (m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2)) / d;
        v.x = x;
        v.y = y;
    }
    editFlags |= EDIT_TRANSFORM;
}

void VertexList::RoundCoordinates() {
    for (Vertex& v : vertices) {
        v.x = static_cast<float>(Rounded(v.x));
        v.y = static_cast<float>(Rounded(v.y));
    }
}

int VertexList::Perimeter() const {
    if (vertices.empty()) return 0;
    double sum = 0.0;
    for (auto it = vertices.begin(); it != vertices.end(); ++it) {
        auto next = std::next(it);
        // The last vertex is joined to the first. A single vertex is its own neighbour and adds 0.
        if (next == vertices.end()) next = vertices.begin();
        sum += PointDistance({it->x, it->y}, {next->x, next->y});
    }
    return static_cast<int>(sum);
}

bool VertexList::IsOutsideFrame() const {
    const VertexBox b = GetBoundingBox();
    // The box edges are inclusive pixels: a box that ends at x 0 still touches the frame, one that
    // ends at -1 does not. Only the box is tested, so an outline may count as inside although none
    // of its edges crosses the frame.
    return !(b.minX < s_frameWidth && b.minY < s_frameHeight && b.maxX >= 0 && b.maxY >= 0);
}

void VertexList::NormalizeOrientation() {
    if (vertices.empty()) return;
    const std::vector<cv::Point2f> p = GetPoints();
    const size_t n = p.size();
    double s = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const cv::Point2f& a = p[i];
        const cv::Point2f& b = p[(i + 1) % n];
        // Adds up twice the signed area. The square (0,0), (10,0), (10,10), (0,10), clockwise on
        // the screen, gives -200 and is reversed; its reverse gives 200 and is kept. An outline
        // without area gives 0 and is reversed on each call.
        s += static_cast<float>((b.x - a.x) * (b.y + a.y));
    }
    if (s > 0.0) return;
    // Only the coordinates are written back in reverse; the selection and tags stay at their
    // places in the list.
    size_t i = n;
    for (Vertex& v : vertices) {
        --i;
        v.x = p[i].x;
        v.y = p[i].y;
    }
}

VertexList::Container::iterator VertexList::IteratorOf(const Vertex* vertex) {
    for (auto it = vertices.begin(); it != vertices.end(); ++it)
        if (&*it == vertex) return it;
    // A pointer that does not belong to this list ends up here, and InsertVertexBefore then
    // appends at the end.
    return vertices.end();
}

VertexList::Container::iterator VertexList::NearestVertex(cv::Point2f point) {
    auto best = vertices.begin();
    if (best == vertices.end()) return best;
    int bestDistance = TruncatedDistance(*best, point);
    for (auto it = std::next(vertices.begin()); it != vertices.end(); ++it) {
        const int d = TruncatedDistance(*it, point);
        // The distances are whole numbers, so 3.2 and 3.9 tie at 3, and the strict comparison
        // keeps the earlier vertex.
        if (d < bestDistance) {
            bestDistance = d;
            best = it;
        }
    }
    return best;
}

// Makes the nearest vertex the only selected one, however far away it is and even in a hidden or
// locked list. HitVertex applies those tests and leaves the selection alone.
Vertex* VertexList::FindNearestVertex(cv::Point2f point) {
    if (vertices.empty()) return nullptr;
    auto best = NearestVertex(point);
    SelectNone();
    best->selected = true;
    return &*best;
}

Vertex* VertexList::HitVertex(cv::Point2f point, bool limited, int limit) {
    if (vertices.empty()) return nullptr;
    auto best = NearestVertex(point);
    if (!visible || !editable) return nullptr;
    // With a limit of 5 a distance of 4.9 is cut to 4 and hits, while 5.0 does not.
    if (limited && !(TruncatedDistance(*best, point) < limit)) return nullptr;
    return &*best;
}

void VertexList::RemoveNearestVertex(cv::Point2f point) {
    // At least three vertices must remain for a closed outline.
    if (vertices.size() < 4) return;
    SelectNone();
    vertices.erase(NearestVertex(point));
    editFlags |= EDIT_VERTICES;
}

int VertexList::DeleteSelected() {
    vertices.remove_if([](const Vertex& v) { return v.selected; });
    // One or two vertices left over do not enclose anything, so they go too; a return of 0 tells
    // the caller that the outline is gone.
    if (vertices.size() < 3) vertices.clear();
    editFlags |= EDIT_VERTICES;
    return static_cast<int>(vertices.size());
}

void VertexList::MoveSelectedTo(cv::Point2f point) {
    for (Vertex& v : vertices)
        if (v.selected) {
            v.x = point.x;
            v.y = point.y;
        }
    editFlags |= EDIT_VERTICES;
}

void VertexList::OffsetSelected(int dx, int dy) {
    for (Vertex& v : vertices)
        if (v.selected) {
            v.x += dx;
            v.y += dy;
        }
    editFlags |= EDIT_VERTICES;
}

bool VertexList::AnySelected() const {
    return std::any_of(vertices.begin(), vertices.end(), [](const Vertex& v) { return v.selected; });
}

void VertexList::SelectInRect(cv::Point2f c1, cv::Point2f c2) {
    float loX = c1.x, hiX = c2.x, loY = c1.y, hiY = c2.y;
    if (c1.x > c2.x) {
        loX = c2.x;
        hiX = static_cast<float>(static_cast<int>(c1.x));
    }
    if (c1.y > c2.y) {
        loY = c2.y;
        hiY = static_cast<float>(static_cast<int>(c1.y));
    }
    // Each vertex is set either way, so the rectangle replaces the earlier selection instead of
    // adding to it.
    for (Vertex& v : vertices) v.selected = loX <= v.x && v.x <= hiX && loY <= v.y && v.y <= hiY;
}

void VertexList::SelectAll() {
    for (Vertex& v : vertices) v.selected = true;
}

void VertexList::SelectNone() {
    for (Vertex& v : vertices) v.selected = false;
}

void VertexList::ClearTags() {
    for (Vertex& v : vertices) v.tagged = false;
}

Vertex* VertexList::InsertVertex(cv::Point2f point) {
    // Larger than any distance between two points inside the frame, so for such a point the first
    // edge pixel visited there already wins.
    float best = static_cast<float>(s_frameWidth + s_frameHeight);
    auto target = vertices.end();
    for (auto it = vertices.begin(); it != vertices.end(); ++it) {
        auto next = std::next(it);
        if (next == vertices.end()) next = vertices.begin();
        const int x = Rounded(it->x), y = Rounded(it->y);
        const int x1 = Rounded(next->x), y1 = Rounded(next->y);
        const int dx = std::abs(x1 - x), dy = std::abs(y1 - y);
        // Equal coordinates give a sign of -1, which is never applied: a minor length of 0 keeps
        // the walk's error term negative, and a major length of 0 takes no step.
        const int sx = x1 > x ? 1 : -1, sy = y1 > y ? 1 : -1;
        const bool xMajor = dy < dx;
        const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
        // Looks for the pixel of the outline nearest to the point, edge by edge. The walk leaves
        // out an edge's first pixel, which the edge before it visits as its last, and the strict
        // comparison keeps the first edge on a tie. The target is the edge's end vertex, because
        // the list inserts before a position; for the closing edge that is the front of the list,
        // which still lies between the last and the first vertex.
        linesteps::Walk(x, y, major, minor, xMajor, sx, sy, [&](int, int px, int py) {
            const float ddx = static_cast<float>(px) - point.x, ddy = static_cast<float>(py) - point.y;
            const float d = std::sqrt(ddx * ddx + ddy * ddy);
            if (d < best) {
                best = d;
                target = next;
            }
        });
    }
    SelectNone();
    editFlags |= EDIT_VERTICES;
    ellipse = false;
    // Nothing was nearer than the starting value, as with an empty list or a single vertex, whose
    // edge has no steps. The selection and the ellipse mark have already been cleared by then.
    if (target == vertices.end()) return nullptr;
    Vertex v;
    v.x = point.x;
    v.y = point.y;
    v.selected = true;
    return &*vertices.insert(target, v);
}

Vertex* VertexList::InsertVertexBefore(Vertex* before, cv::Point2f point) {
    Vertex v;
    v.x = point.x;
    v.y = point.y;
    auto where = before ? IteratorOf(before) : vertices.end();
    editFlags |= EDIT_VERTICES;
    return &*vertices.insert(where, v);
}

bool VertexList::Contains(cv::Point2f p) const {
    if (!visible) return false;
    if (owner && !owner->mask.empty() && p.x >= 0 && p.x < s_frameWidth && p.y >= 0 && p.y < s_frameHeight) {
        const size_t index = static_cast<size_t>(static_cast<float>(s_frameWidth) * p.y + p.x);
        if (index >= owner->mask.total()) return false;
        // Inside the frame the mask alone decides and the vertices are not consulted; a pixel
        // counts as inside only at exactly 255.
        return owner->maskData[index] == 255;
    }
    // Without a mask, or for a point outside the frame, the rounded bounding box decides, edges
    // included.
    const VertexBox b = GetBoundingBox();
    return b.minX <= p.x && p.x <= b.maxX && b.minY <= p.y && p.y <= b.maxY;
}
