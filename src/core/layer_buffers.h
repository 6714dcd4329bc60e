// The per-layer rasters that mask shapes are drawn into and traced from, and the per-media bundle
// that holds them.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>

// One layer's raster: an 8-bit single-channel mask of the frame size (0 outside, 255 inside the
// shape) and a scratch buffer for a traced contour.
struct LayerBuffer {
    LayerBuffer(int width, int height);
    ~LayerBuffer();
    LayerBuffer(const LayerBuffer&) = delete;
    LayerBuffer& operator=(const LayerBuffer&) = delete;

    int layerId = 0;
    cv::Mat mask;                       // width x height, CV_8UC1, contents not initialised
    unsigned char* maskData = nullptr;  // mask.data
    // Points of the last traced contour; room for (width x height) / 4 points at first. It grows
    // when a contour has more points, so a trace never writes past its end.
    std::vector<cv::Point2f> points;
};

// The rasters of the layers, in the order they were added; the list owns them.
using LayerBuffer_List = std::list<std::unique_ptr<LayerBuffer>>;

// The rasters of one open media with its frame size and a frame-size 32-bit buffer.
struct LayerBuffers {
    LayerBuffers(int width, int height);
    ~LayerBuffers();
    LayerBuffers(const LayerBuffers&) = delete;
    LayerBuffers& operator=(const LayerBuffers&) = delete;

    // How many bundles exist now (for leak checks).
    static int LiveCount();

    LayerBuffer_List* list = nullptr;
    int width = 0;
    int height = 0;
    uint32_t* pixels = nullptr;  // width x height values, not initialised
};

// Creates a raster of the given size, appends it to the list and gives it the layer id.
LayerBuffer* AddLayerBuffer(LayerBuffers* buffers, int layerId, int width, int height);
// The first raster in list order with that layer id, or null.
LayerBuffer* FindLayerBuffer(LayerBuffers* buffers, int layerId);
