/*
 * Computes the outline of a mask between two key frames. MakeInterpolationSegment runs first: it
 * gives both keys the same orientation, optionally searches for the turn that best lays one over
 * the other, evens out the vertex counts and stores a displacement per vertex. ShapeAt then
 * rebuilds the shape for a frame from the left key by rotating it and adding a share of the
 * displacements, or blends the boxes if both keys are ellipses. The segment frees its
 * displacements and shape but only points to the keys, which must stay alive, with the left key's
 * vertex order unchanged, as long as ShapeAt is used.
 */
#include "layers/interpolation_segment.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>

#include "core/layer_buffers.h"
#include "core/vertex_list.h"

namespace {

constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;

struct BoxSize {
    float width;
    float height;
};

// Bounds are inclusive, so 10 to 19 is 10 wide. A single-point box still has size 1, which keeps
// the ratios in MakeInterpolationSegment from dividing by zero.
BoxSize SizeOf(const VertexBox& box) {
    return {static_cast<float>(box.maxX - box.minX + 1), static_cast<float>(box.maxY - box.minY + 1)};
}

std::vector<cv::Point2f> PointsOf(const VertexList& list) {
    std::vector<cv::Point2f> points;
    points.reserve(list.GetCount());
    for (const Vertex& v : list.Vertices()) points.emplace_back(v.x, v.y);
    return points;
}

void AddDisplacements(VertexList& list, const InterpolationSegment& segment, float t) {
    int k = 0;
    for (Vertex& v : list.Vertices()) {
        if (k >= segment.displacementCount || !segment.displacements) break;
        v.x += t * segment.displacements[k].x;
        v.y += t * segment.displacements[k].y;
        ++k;
    }
}

}  // namespace

InterpolationSegment::~InterpolationSegment() {
    delete[] displacements;
    displacements = nullptr;
    DeleteVertexList(shape);
    shape = nullptr;
}

// Walks from a to b in whole-pixel steps, as in Bresenham's line algorithm, and keeps the step
// closest to p, the earlier one on a tie. From (0, 0) to (4, 2) it visits (1, 1), (2, 1), (3, 2)
// and (4, 2); for p = (3, 0) it returns (2, 1). An edge shorter than one pixel on both axes
// returns a.
cv::Point2f NearestPointOnEdge(cv::Point2f a, cv::Point2f p, cv::Point2f b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const int adx = static_cast<int>(std::fabs(dx));
    const int ady = static_cast<int>(std::fabs(dy));
    const bool alongX = ady < adx;
    const int major = alongX ? adx : ady;
    const int minor = alongX ? ady : adx;
    const float stepMajor = (alongX ? dx : dy) < 0 ? -1.0f : 1.0f;
    const float stepMinor = (alongX ? dy : dx) < 0 ? -1.0f : 1.0f;

    cv::Point2f best = a;
    float bestDistance = (a.x - p.x) * (a.x - p.x) + (a.y - p.y) * (a.y - p.y);
    cv::Point2f cur = a;
    int error = 2 * minor - major;
    for (int i = 1; i <= major; ++i) {
        if (error >= 0) {
            if (alongX) cur.y += stepMinor; else cur.x += stepMinor;
            error += 2 * (minor - major);
        } else {
            error += 2 * minor;
        }
        if (alongX) cur.x += stepMajor; else cur.y += stepMajor;
        const float d = (cur.x - p.x) * (cur.x - p.x) + (cur.y - p.y) * (cur.y - p.y);
        if (d < bestDistance) {
            bestDistance = d;
            best = cur;
        }
    }
    return best;
}

// Gives list as many vertices as other by inserting points on its own edges, so the outline hardly
// moves. The places are chosen by distance, so both outlines should already lie over each other.
// If list is not the shorter one, only the flag is set.
void EqualizeCount(VertexList& list, const VertexList& other) {
    const int a = static_cast<int>(list.GetCount());
    const int n = static_cast<int>(other.GetCount());
    if (a == 0) return;  // no edge to put new vertices on
    struct Candidate {
        float distance;
        int node;  // index of the edge's end vertex in the list
        cv::Point2f point;
    };
    const std::vector<cv::Point2f> targets = PointsOf(other);
    for (int i = 0; i < n - a; ++i) {
        const std::vector<cv::Point2f> ring = PointsOf(list);
        const int count = static_cast<int>(ring.size());
        std::vector<Candidate> candidates;
        candidates.reserve(targets.size());
        for (const cv::Point2f& q : targets) {
            Candidate c{FLT_MAX, -1, q};
            for (int l = 1; l <= count; ++l) {
                const cv::Point2f from = ring[l - 1];
                const cv::Point2f to = ring[l % count];
                const cv::Point2f near = NearestPointOnEdge(from, q, to);
                const float d = std::sqrt((near.x - q.x) * (near.x - q.x) + (near.y - q.y) * (near.y - q.y));
                if (d < c.distance) {
                    c.distance = d;
                    // The closing edge yields node 0; inserting before the first vertex still puts
                    // the new one between last and first in the ring.
                    c.node = l % count;
                    c.point = near;
                }
            }
            candidates.push_back(c);
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& x, const Candidate& y) { return x.distance > y.distance; });
        if (i >= static_cast<int>(candidates.size())) break;
        // Distances are measured again against the grown ring, and round i takes entry i: the
        // farthest first, then the second farthest, so that rounds tend to serve different
        // vertices of other.
        const Candidate& pick = candidates[i];
        auto& vertices = list.Vertices();
        auto where = vertices.end();
        if (pick.node >= 0) {
            where = vertices.begin();
            std::advance(where, pick.node);
        }
        Vertex v;
        v.x = pick.point.x;
        v.y = pick.point.y;
        vertices.insert(where, v);
        list.editFlags |= EDIT_VERTICES;
    }
    list.editFlags |= EDIT_EQUALIZE;
}

// Tries each cyclic shift and keeps the one with the smallest sum of squared distances. Source (0,
// 0), (10, 0), (10, 10) against list (10, 10), (0, 0), (10, 0) gives shift 1 and zero vectors.
// Reversed order is not tried, so both outlines need the same orientation. The caller owns the
// array and frees it with delete[], even when the count is 0.
cv::Point2f* AlignTo(const VertexList& list, const VertexList& source, int* count) {
    const std::vector<cv::Point2f> target = PointsOf(list);
    const std::vector<cv::Point2f> src = PointsOf(source);
    if (target.size() != src.size()) {
        wxLogWarning("%s %d vs %d",
                     _("Problem: different number of vertices in the 2 reference masks:"),
                     static_cast<int>(target.size()), static_cast<int>(src.size()));
    }
    const int n = static_cast<int>(std::min(target.size(), src.size()));
    double bestSum = 3.4028234663852886e38;
    int best = 0;
    for (int d = 0; d < n; ++d) {
        double sum = 0.0;
        bool over = false;
        for (int k = 0; k < n; ++k) {
            const cv::Point2f& s = src[k];
            const cv::Point2f& t = target[(d + k) % n];
            const float dist = std::sqrt((s.x - t.x) * (s.x - t.x) + (s.y - t.y) * (s.y - t.y));
            sum += static_cast<double>(dist) * static_cast<double>(dist);
            if (sum > bestSum) {
                over = true;
                break;
            }
        }
        if (!over && sum < bestSum) {
            bestSum = sum;
            best = d;
        }
    }
    cv::Point2f* result = new cv::Point2f[n > 0 ? n : 1];
    for (int k = 0; k < n; ++k) result[k] = target[(best + k) % n] - src[k];
    if (count) *count = n;
    return result;
}

// Finds the angle in degrees that turns source onto list. The owner's mask is the drawing surface
// and is left holding the last difference.
float FindBestRotation(VertexList& list, const VertexList& source, cv::Point2f centre) {
    if (source.IsEmpty()) return 0.0f;
    LayerBuffer* owner = list.GetOwner();
    if (!owner || owner->mask.empty()) return 0.0f;
    list.RenderToMask();
    const cv::Mat fixed = owner->mask.clone();
    long bestCount = static_cast<long>(VertexList::s_frameWidth) * VertexList::s_frameHeight;
    float bestAngle = 0.0f;

    auto tryAngle = [&](float angle) {
        VertexList* copy = VertexList::Copy(owner, source);
        copy->Rotate(centre, angle * DEGREES_TO_RADIANS);
        copy->RenderToMask();
        cv::Mat difference;
        // Counts what the turned copy covers beyond the fixed mask; parts of the fixed mask left
        // uncovered become 0 and do not count.
        cv::subtract(owner->mask, fixed, difference);  // saturates at 0
        difference.copyTo(owner->mask);
        const long nonZero = cv::countNonZero(difference);
        DeleteVertexList(copy);
        if (nonZero < bestCount) {
            bestCount = nonZero;
            bestAngle = angle;
        }
    };

    for (int i = 0; i < 72; ++i) tryAngle(5.0f * i);
    const float steps[2] = {0.5f, 0.05f};
    float previous = 5.0f;
    // Two finer passes surround the best angle so far: a coarse best of 40 is refined from 35 to
    // 44.5 by 0.5, and a best of 41.5 then from 41 to 41.95 by 0.05. That takes 112 renderings in
    // total instead of 7200 for a full circle at the finest step.
    for (float step : steps) {
        const float centreAngle = bestAngle;
        float angle = centreAngle - previous;
        for (int i = 0; i < 20; ++i) {
            tryAngle(angle);
            angle += step;
        }
        previous = step;
    }
    // 350 is returned as -10, so the transition turns the shorter way round.
    return bestAngle > 180.0f ? bestAngle - 360.0f : bestAngle;
}

void ApplyTransition(VertexList& list, const InterpolationSegment& segment, float t) {
    // The displacements were measured from the left key after its full turn, so the rotation has
    // to come first; at t = 1 the sum then lands on the right key's vertices.
    if (segment.angle != 0.0f)
        list.Rotate(segment.rotationCentre, segment.angle * t * DEGREES_TO_RADIANS);
    AddDisplacements(list, segment, t);
    list.editFlags |= EDIT_INTERPOLATED;
}

void AddDisplacement(VertexList& list, const InterpolationSegment& segment, float t) {
    AddDisplacements(list, segment, t);
}

InterpolationSegment* MakeInterpolationSegment(InterpolationSegment* seg, int layerId, VertexList* left,
                                               VertexList* right, int firstKeyFrame, int lastKeyFrame,
                                               LayerBuffers* buffers, bool withRotation) {
    if (!seg) return nullptr;
    LayerBuffer* owner = buffers ? FindLayerBuffer(buffers, layerId) : nullptr;
    seg->layerId = layerId;
    seg->firstKeyFrame = firstKeyFrame;
    seg->lastKeyFrame = lastKeyFrame;
    seg->withRotation = withRotation;
    delete[] seg->displacements;
    seg->displacements = nullptr;
    seg->displacementCount = 0;
    DeleteVertexList(seg->shape);
    seg->shape = VertexList::ForLayer(layerId, owner, left);
    seg->leftKey = left;
    seg->rightKey = right;
    if (!left || !right) return seg;

    // This changes the caller's keys themselves; AlignTo needs both outlines to run the same way
    // round.
    left->NormalizeOrientation();
    right->NormalizeOrientation();
    const VertexBox leftBox = left->GetBoundingBox();
    const VertexBox rightBox = right->GetBoundingBox();
    const BoxSize s1 = SizeOf(leftBox);
    const BoxSize s2 = SizeOf(rightBox);

    // Vertices are added to the copy r2 rather than to the right key. The left key itself may gain
    // some below, because ShapeAt starts from it.
    VertexList* r2 = VertexList::Copy(owner, *right);
    if (owner) {
        left->RenderToMask();
        r2->RenderToMask();
    }
    VertexList* l2 = VertexList::Copy(owner, *left);
    VertexList* r3 = VertexList::Copy(owner, *r2);

    // The centres of the two keys are the centres of their bounding boxes.
    left->GetCentre(&seg->leftCentre);
    right->GetCentre(&seg->rightCentre);
    seg->offset = seg->rightCentre - seg->leftCentre;
    seg->scaleChange = cv::Point2f((s2.width - s1.width) / s1.width, (s2.height - s1.height) / s1.height);
    seg->rotationCentre = seg->leftCentre;

    // Lay each copy over the other key's place and size.
    l2->Translate(seg->offset.x, seg->offset.y);
    r3->Translate(-seg->offset.x, -seg->offset.y);
    l2->ScaleAboutCentre(seg->rightCentre, 1.0f + (s2.width - s1.width) / s1.width,
                         1.0f + (s2.height - s1.height) / s1.height);
    r3->ScaleAboutCentre(seg->leftCentre, 1.0f + (s1.width - s2.width) / s2.width,
                         1.0f + (s1.height - s2.height) / s2.height);

    if (withRotation) {
        seg->angle = FindBestRotation(*r2, *l2, seg->rightCentre);
        l2->Rotate(seg->rightCentre, seg->angle * DEGREES_TO_RADIANS);
        r3->Rotate(seg->leftCentre, -seg->angle * DEGREES_TO_RADIANS);
    } else {
        seg->angle = 0.0f;
    }

    // The shorter outline is compared with the longer one in its own place: r3 is the right key
    // laid over the left, l2 the left key laid over the right.
    if (left->GetCount() < r2->GetCount())
        EqualizeCount(*left, *r3);
    else if (left->GetCount() > r2->GetCount())
        EqualizeCount(*r2, *l2);

    if (withRotation) {
        // l4 is copied after EqualizeCount so that it has the final vertex count. r2 keeps the
        // right key's real place and size, so the displacements already contain the move and the
        // scaling.
        VertexList* l4 = VertexList::Copy(owner, *left);
        l4->Rotate(seg->leftCentre, seg->angle * DEGREES_TO_RADIANS);
        seg->displacements = AlignTo(*r2, *l4, &seg->displacementCount);
        DeleteVertexList(l4);
    } else {
        seg->displacements = AlignTo(*r2, *left, &seg->displacementCount);
    }

    DeleteVertexList(l2);
    DeleteVertexList(r3);
    DeleteVertexList(r2);
    return seg;
}

void InterpolationSegment::ShapeAt(LayerBuffers* buffers, int frame) {
    if (!shape || !leftKey || !rightKey) return;
    const int span = lastKeyFrame - firstKeyFrame;
    // Key frames 10 and 20 give t = 0.5 for frame 15. Frames outside the span are not clamped and
    // extrapolate; a zero span yields the left key.
    const float t = span != 0 ? static_cast<float>(frame - firstKeyFrame) / static_cast<float>(span) : 0.0f;
    if (leftKey->IsEllipse() && rightKey->IsEllipse()) {
        const VertexBox a = leftKey->GetBoundingBox();
        const VertexBox b = rightKey->GetBoundingBox();
        // Blending the box edges keeps the shape an ellipse at each frame: edges at 10 and 20 give
        // 12.5 for t = 0.25. Without an owner the shape stays empty.
        auto mix = [t](int l, int r) { return static_cast<float>(r - l) * t + static_cast<float>(l); };
        LayerBuffer* owner = shape->GetOwner();
        if (!owner && buffers) owner = FindLayerBuffer(buffers, layerId);
        shape->FreeVertices();
        if (owner) {
            VertexList* ellipse = VertexList::FromEllipseBox(owner, cv::Point2f(mix(a.minX, b.minX), mix(a.minY, b.minY)),
                                                             cv::Point2f(mix(a.maxX, b.maxX), mix(a.maxY, b.maxY)));
            shape->AppendCopy(*ellipse);
            DeleteVertexList(ellipse);
            shape->ellipse = true;
            shape->Simplify(std::min(0.7f, VertexList::s_simplifyEpsilon));
        }
    } else {
        shape->FreeVertices();
        for (const Vertex& v : leftKey->Vertices()) {
            Vertex copy;
            copy.x = v.x;
            copy.y = v.y;
            shape->Vertices().push_back(copy);
        }
        if (!shape->IsEmpty()) {
            if (angle != 0.0f) shape->Rotate(rotationCentre, angle * t * DEGREES_TO_RADIANS);
            AddDisplacements(*shape, *this, t);
            shape->editFlags |= EDIT_INTERPOLATED;
        }
    }
    // Thinning comes last and touches only the shape, since removing a vertex earlier would shift
    // the pairing with the displacements.
    shape->RemoveNearCollinear();
}
