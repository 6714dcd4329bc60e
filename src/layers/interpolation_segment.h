// The interpolation between two key shapes of one layer: the keys, the best rotation between them
// and, for every vertex of the left key, the displacement towards its partner on the right key
// after both rings were brought to one vertex count and aligned cyclically. The segment owns the
// working list that every in-between frame of the segment shows.
#pragma once

#include <opencv2/core.hpp>

class VertexList;
struct LayerBuffers;

struct InterpolationSegment {
    InterpolationSegment() = default;
    // Frees the displacements, then the working list.
    ~InterpolationSegment();
    InterpolationSegment(const InterpolationSegment&) = delete;
    InterpolationSegment& operator=(const InterpolationSegment&) = delete;

    // Fills `shape` with the in-between shape of `frame`.
    void ShapeAt(LayerBuffers* buffers, int frame);

    int layerId = 0;
    int firstKeyFrame = 0;
    int lastKeyFrame = 0;
    VertexList* leftKey = nullptr;    // not owned
    VertexList* rightKey = nullptr;   // not owned
    VertexList* shape = nullptr;      // owned: the working in-between shape
    cv::Point2f leftCentre{0.0f, 0.0f};
    cv::Point2f rightCentre{0.0f, 0.0f};
    float angle = 0.0f;               // degrees, left key to right key
    cv::Point2f rotationCentre{0.0f, 0.0f};
    cv::Point2f offset{0.0f, 0.0f};
    cv::Point2f scaleChange{0.0f, 0.0f};
    cv::Point2f* displacements = nullptr;  // owned, displacementCount entries
    int displacementCount = 0;
    bool withRotation = false;
};

// Builds `segment` between the key lists `left` (at firstKeyFrame) and `right` (at lastKeyFrame).
// The left key gains vertices (on its own edges) when it has fewer than the right key. The lists
// the construction makes share the raster of the layer's buffer. Returns `segment`.
InterpolationSegment* MakeInterpolationSegment(InterpolationSegment* segment, int layerId,
                                               VertexList* left, VertexList* right, int firstKeyFrame,
                                               int lastKeyFrame, LayerBuffers* buffers,
                                               bool withRotation);

// Rotates `list` by angle x t degrees about the rotation centre (when the angle is not 0) and adds
// t x displacement k to vertex k; marks the list as interpolated.
void ApplyTransition(VertexList& list, const InterpolationSegment& segment, float t);
// Adds t x displacement k to vertex k of `list`.
void AddDisplacement(VertexList& list, const InterpolationSegment& segment, float t);
// Adds vertices to `list`, on its own edges, until it has as many as `other`.
void EqualizeCount(VertexList& list, const VertexList& other);
// The displacements from `source` vertex k to the target (`list`) vertex (best + k) mod n for the
// cyclic offset that pairs the rings best. A new array of n entries (the caller frees it with
// delete[]); `count` receives n, the smaller of the two counts. Different counts are reported
// through the log.
cv::Point2f* AlignTo(const VertexList& list, const VertexList& source, int* count);
// The rotation of `source` about `centre`, in degrees within (-180, 180], that covers `list` best.
float FindBestRotation(VertexList& list, const VertexList& source, cv::Point2f centre);
// The raster point of the edge from a to b nearest to p.
cv::Point2f NearestPointOnEdge(cv::Point2f a, cv::Point2f p, cv::Point2f b);
