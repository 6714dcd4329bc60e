/*
 * Ties the life of a vertex list to the kind of shape that shows it: `borrowed`, set by the
 * constructor used, decides whether the destructor and SetVertexList free the list.
 */
#include "layers/layer_shape.h"

#include "core/vertex_list.h"
#include "layers/interpolation_segment.h"

LayerShape::LayerShape(int frame, VertexList* list, int layerId, int depth, Layer* layer)
    : layer(layer), frame(frame), layerId(layerId), vertices(list), segment(nullptr),
      borrowed(false), depth(depth) {}

LayerShape::LayerShape(int frame, InterpolationSegment* segment, int layerId, int depth, Layer* layer)
    : layer(layer), frame(frame), layerId(layerId), vertices(segment ? segment->shape : nullptr),
      segment(segment), borrowed(true), depth(depth) {}

LayerShape::~LayerShape() {
    if (!borrowed) DeleteVertexList(vertices);
}

void LayerShape::SetVertexList(VertexList* list) {
    // Passing the list already held must not free it, or the shape would keep a dangling pointer.
    if (!borrowed && list != vertices) DeleteVertexList(vertices);
    vertices = list;
}

bool CompareShapeDepth(const LayerShape* a, const LayerShape* b) { return a->depth > b->depth; }
