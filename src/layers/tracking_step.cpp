#include "layers/tracking_step.h"

#include <algorithm>
#include <memory>

#include "core/image_processing.h"
#include "core/layer_buffers.h"
#include "core/vertex_list.h"
#include "layers/layer_store.h"

namespace {

constexpr unsigned TRACKED_FLAGS = 0x40;

class PlayerLockScope {
public:
    explicit PlayerLockScope(TrackingContext& c) : context(c) {
        if (context.lockPlayer) context.lockPlayer();
    }
    ~PlayerLockScope() {
        if (context.unlockPlayer) context.unlockPlayer();
    }
    PlayerLockScope(const PlayerLockScope&) = delete;
    PlayerLockScope& operator=(const PlayerLockScope&) = delete;

private:
    TrackingContext& context;
};

struct ListDeleter {
    void operator()(VertexList* list) const { DeleteVertexList(list); }
};

}  // namespace

TrackStepResult TrackStep(TrackingContext& context, const unsigned char* frame,
                          unsigned char* const* previousGrey, unsigned char* const* newGrey, int frameOffset) {
    if (!context.currentList) return TrackStepResult::NoShape;
    unsigned flags = context.currentList->GetEditFlags();
    const int w = context.width, h = context.height;
    if (w <= 0 || h <= 0 || !frame || !previousGrey || !newGrey || !*previousGrey || !*newGrey)
        return TrackStepResult::NoShape;

    cv::Mat previous(h, w, CV_8UC1), current(h, w, CV_8UC1);
    BufferToMat(*previousGrey, previous);
    BufferToMat(*newGrey, current);
    if (IsSceneChange(previous, current)) return TrackStepResult::SceneChange;

    cv::Mat faceMask;
    bool found = false;
    int layer;
    {
        PlayerLockScope lock(context);
        layer = context.selectedLayer;
        if (context.trackingMode == 2 && context.findFaceInRect) {
            const VertexBox box = context.currentList->GetBoundingBox();
            const cv::Rect rect(box.minX, box.minY, box.maxX - box.minX + 1, box.maxY - box.minY + 1);
            cv::Mat local;
            cv::Mat& frameMat = context.frameMat ? *context.frameMat : local;
            if (frameMat.rows != h || frameMat.cols != w || frameMat.type() != CV_8UC3) frameMat.create(h, w, CV_8UC3);
            BufferToMat(frame, frameMat);
            if (context.findFaceInRect(frameMat, rect, &faceMask) && faceMask.type() == CV_8UC1 &&
                faceMask.isContinuous() && faceMask.total() >= static_cast<size_t>(w) * h) {
                found = true;
                flags = TRACKED_FLAGS;
            }
        }
    }
    if (!found) return TrackStepResult::NoFace;

    LayerBuffer* owner = context.layerBuffers ? FindLayerBuffer(context.layerBuffers, layer) : nullptr;
    std::unique_ptr<VertexList, ListDeleter> list(VertexList::FromMaskBuffer(owner, faceMask.data, flags));
    list->visible = true;
    list->editable = true;
    list->ellipse = false;
    const int area = list->FromMask();
    if (area == 0) return TrackStepResult::EmptyTrace;

    bool simplified;
    {
        PlayerLockScope lock(context);
        if (context.currentList && context.layerStore) context.layerStore->SetActiveVertexList(context.currentList);
        const bool ellipse = context.currentList && context.currentList->IsEllipse();
        float tolerance;
        if (ellipse) tolerance = std::min(0.7f, context.simplifyTolerance);
        else if (area < 2000) tolerance = 0.0f;
        else tolerance = context.simplifyTolerance;
        simplified = list->Simplify(tolerance);
    }
    if (!simplified) return TrackStepResult::SimplifyFailed;

    const int target = context.baseFrame + frameOffset;
    // The flags are set before the list is handed over: the receiver owns it from then on.
    list->SetEditFlags(flags);
    VertexList* handed = list.release();
    if (context.sendShapeAtFrame) context.sendShapeAtFrame(layer, target, handed);
    else DeleteVertexList(handed);
    if (context.sendShapeUpdate) context.sendShapeUpdate(layer, target);
    return TrackStepResult::Sent;
}
