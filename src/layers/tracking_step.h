// One step of a tracking run: carries the shape being edited from one frame to the next. It stops
// at a scene cut, looks for a face inside the shape's bounding box in the new frame, traces the
// found face mask into a new shape and hands that to the receiver as the selected layer's shape
// at the tracked frame. The player supplies its state and its face search through the context.
#pragma once

#include <functional>

#include <opencv2/core.hpp>

class LayerStore;
class VertexList;
struct LayerBuffers;

struct TrackingContext {
    VertexList* currentList = nullptr;  // the shape being edited; null: nothing to track
    int trackingMode = 0;               // only mode 2 detects
    int selectedLayer = -1;             // the layer panels' selected layer, -1 when none
    int baseFrame = 0;                  // the tracking run's base frame
    float simplifyTolerance = 1.2878780364990234f;
    int width = 0;
    int height = 0;
    LayerBuffers* layerBuffers = nullptr;
    LayerStore* layerStore = nullptr;   // may be null
    cv::Mat* frameMat = nullptr;        // receives the new frame (CV_8UC3); a local matrix when null
    std::function<void()> lockPlayer;   // the player lock (optional)
    std::function<void()> unlockPlayer;
    // Looks for a face in `rect` of `frame`; on success fills `faceMask` (CV_8UC1, frame size).
    std::function<bool(const cv::Mat& frame, const cv::Rect& rect, cv::Mat* faceMask)> findFaceInRect;
    // Receivers of the new shape (it passes to them) and of the shape update.
    std::function<void(int layer, int frame, VertexList* list)> sendShapeAtFrame;
    std::function<void(int layer, int frame)> sendShapeUpdate;
};

enum class TrackStepResult { NoShape, SceneChange, NoFace, EmptyTrace, SimplifyFailed, Sent };

// `frame` is the new frame (width x height x 3 bytes); the grey buffers are width x height bytes.
TrackStepResult TrackStep(TrackingContext& context, const unsigned char* frame,
                          unsigned char* const* previousGrey, unsigned char* const* newGrey, int frameOffset);
