// A layer's shape at one frame. A key shape owns its vertex list; an interpolated shape between two
// keys shows (borrows) the working list of its interpolation segment.
#pragma once

class Layer;
class VertexList;
struct InterpolationSegment;

class LayerShape {
public:
    // A key shape that takes ownership of `list`.
    LayerShape(int frame, VertexList* list, int layerId, int depth, Layer* layer);
    // An interpolated shape of `segment`, showing the segment's working list.
    LayerShape(int frame, InterpolationSegment* segment, int layerId, int depth, Layer* layer);
    ~LayerShape();
    LayerShape(const LayerShape&) = delete;
    LayerShape& operator=(const LayerShape&) = delete;

    int GetState() const { return state; }
    void ResetState() { state = 0; }
    VertexList* GetVertexList() const { return vertices; }
    bool HasRunA() const { return runA; }
    bool HasRunB() const { return runB; }
    int GetRunALength() const { return runALength; }
    int GetRunBLength() const { return runBLength; }
    void SetRunA(bool flag, int length) { runA = flag; runALength = length; }
    void SetRunB(bool flag, int length) { runB = flag; runBLength = length; }
    // Frees the list it held (unless borrowed) and takes the new one.
    void SetVertexList(VertexList* list);
    bool IsKey() const { return !borrowed; }

    Layer* layer;
    int frame;
    bool runA = false;
    bool runB = false;
    int runALength = 0;
    int runBLength = 0;
    int state = 0;
    int layerId;
    VertexList* vertices;
    InterpolationSegment* segment;   // the segment of an interpolated shape; null on a key
    bool borrowed;
    bool leftKeyFrame = false;       // a segment starts at this key
    bool rightKeyFrame = false;      // a segment ends at this key
    int depth;
    // On a left key: the segment that starts here. It is the only link to a segment between two
    // adjacent keys, which has no interpolated shape, so that such a segment can be removed and is
    // freed with its keys.
    InterpolationSegment* outgoing = nullptr;
};

// Ordering for sorting shapes by decreasing depth.
bool CompareShapeDepth(const LayerShape* a, const LayerShape* b);
