/*
 * Creates, finds and frees mask rasters: a bundle owns its list and pixel array, and the list owns
 * each raster, so the returned pointers are borrowed and die with their list entry.
 */
#include "core/layer_buffers.h"

#include <atomic>

namespace {
std::atomic<int> liveBundles{0};
}

// The mask is declared before maskData, so its memory exists when the pointer is taken; 1920 x
// 1080 gives 518400 points.
LayerBuffer::LayerBuffer(int width, int height)
    : mask(height, width, CV_8UC1), maskData(mask.data),
      points(static_cast<size_t>(width) * static_cast<size_t>(height) / 4) {}

LayerBuffer::~LayerBuffer() = default;

// A negative side counts as 0 for the allocation only; width and height keep the value given.
LayerBuffers::LayerBuffers(int w, int h)
    : list(new LayerBuffer_List), width(w), height(h),
      pixels(new uint32_t[static_cast<size_t>(w > 0 ? w : 0) * static_cast<size_t>(h > 0 ? h : 0)]) {
    ++liveBundles;
}

LayerBuffers::~LayerBuffers() {
    delete list;
    delete[] pixels;
    --liveBundles;
}

int LayerBuffers::LiveCount() { return liveBundles.load(); }

LayerBuffer* AddLayerBuffer(LayerBuffers* buffers, int layerId, int width, int height) {
    if (!buffers || !buffers->list) return nullptr;
    // Ids are not checked for duplicates; FindLayerBuffer returns the earlier raster.
    buffers->list->push_back(std::make_unique<LayerBuffer>(width, height));
    LayerBuffer* buffer = buffers->list->back().get();
    buffer->layerId = layerId;
    return buffer;
}

LayerBuffer* FindLayerBuffer(LayerBuffers* buffers, int layerId) {
    if (!buffers || !buffers->list) return nullptr;
    for (auto& buffer : *buffers->list)
        if (buffer->layerId == layerId) return buffer.get();
    return nullptr;
}
