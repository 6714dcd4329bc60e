// The in-memory model of the mask layers of one video: the layers in display order, found by id
// with a linear search from the front, their per-frame shapes and the interpolation segments
// between key shapes, and a cache of the vertex positions of the mask being edited. No lock: it is
// used on the GUI thread only.
#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <wx/string.h>

#include "layers/layer.h"
#include "layers/layer_shape.h"

class VertexList;
struct InterpolationSegment;
struct LayerBuffers;

// The colours offered to new layers, red, green, blue.
constexpr int LAYER_COLOUR_COUNT = 12;
extern const unsigned char LAYER_COLOURS[LAYER_COLOUR_COUNT][3];

class LayerStore {
public:
    LayerStore(int frameCount, float frameRate, int width, int height, LayerBuffers* buffers);
    ~LayerStore();
    LayerStore(const LayerStore&) = delete;
    LayerStore& operator=(const LayerStore&) = delete;

    LayerBuffers* GetBuffers() const { return buffers; }
    int GetTotalShapeCount() const { return totalShapeCount; }
    int GetFrameCount() const { return frameCount; }
    int GetLayerCount() const { return static_cast<int>(layers.size()); }

    Layer* FindLayer(int id) const;
    int IndexOfLayer(int id) const;
    int GetLayerIdAt(unsigned long long position) const;
    // Creates a layer with the caption "Layer <id>" (translated), filled effect slots and the first
    // free layer colour, and inserts it before the layer at `position` (clamped to 0..count).
    Layer* NewLayer(int id, int position);
    void PickLayerColour(unsigned char rgb[3]) const;
    static void RandomLayerColour(unsigned char rgb[3]);
    // The debug listing: one "id = <id> depth = <position> " line per layer.
    wxString LayerListText() const;
    // Shows the debug listing with the program's message box.
    void ShowLayerList() const;
    // A new array (free with delete[]) of the layer pointers in display order; returns the count.
    int CopyLayerList(Layer*** out) const;

    void GetLayerColour(int id, unsigned char rgb[3]) const;
    wxString GetLayerCaption(int id) const;
    wxString GetLayerDescription(int id) const;
    wxString GetLayerUrl(int id) const;
    wxString GetLayerEffectsText(int id) const;
    void SetLayerSelected(int id, unsigned char value);
    bool IsLayerUnlocked(int id) const;
    bool IsLayerVisible(int id) const;

    // Caches the x, y of every vertex of `list`; null only sets the count to 0.
    void SetActiveVertexList(const VertexList* list);
    int GetCachedPointCount() const { return cachedPointCount; }
    const cv::Point2f* GetCachedPoints() const { return cachedPoints; }

    // Adding shapes. The layer must exist, the frame lie in the layer and its slot be empty;
    // otherwise nothing is added and null is returned (a key shape's list is then not taken).
    LayerShape* AddKeyShape(int layerId, int frame, VertexList* list);
    LayerShape* AddInterpolatedShape(int layerId, int frame, InterpolationSegment* segment);

    // Segments.
    InterpolationSegment* CreateSegment(int layerId, int first, int last);
    void RemoveSegment(int layerId, int frame);
    void RemoveSegmentAfter(int layerId, int keyFrame);
    VertexList* SplitSegment(int layerId, int frame);
    void RemoveAllSegments(int layerId, int frameCount);
    void CacheUnlinkedKeys(int layerId, int lastFrame);
    void CopyLayerShapes(const Layer* source, int ownerId, int keyId, int frameCount);

    // Queries at one frame of one layer.
    LayerShape* GetShape(int layerId, int frame) const;
    bool HasShape(int layerId, int frame) const;
    VertexList* GetVertexList(int layerId, int frame) const;
    bool IsLeftKeyFrame(int layerId, int frame) const;
    bool IsRightKeyFrame(int layerId, int frame) const;

    // Searches along the frames of one layer.
    int PreviousShapeFrame(int layerId, int frame) const;
    int NextShapeFrame(int layerId, int frame) const;
    int FirstShapeFrame(int layerId) const;
    int LastShapeFrame(int layerId) const;
    int PreviousActiveFrame(int layerId, int frame) const;
    int NextActiveFrame(int layerId, int frame) const;
    void GetShapeRange(int layerId, int start, int end, int* first, int* last) const;

    // Runs. The searches go from `frame` down to frame 0.
    void SetRunA(int layerId, int frame, unsigned char flag, int length);
    void SetRunB(int layerId, int frame, unsigned char flag, int length);
    int FindRunAStart(int layerId, int frame) const;
    int FindRunBStart(int layerId, int frame) const;
    int GetRunALength(int layerId, int frame) const;
    int GetRunBLength(int layerId, int frame) const;
    bool IsInRunA(int layerId, int frame) const;
    bool IsInRunB(int layerId, int frame) const;

    // Across all layers at one frame.
    int CountShapesAt(int frame) const;
    // A new array (free with delete[]) of the shapes at `frame`, last layer first; null when
    // there is none or the frame is outside the store. Returns the count.
    int GetShapesAt(LayerShape*** out, int frame) const;
    int FillShapesAt(LayerShape** array, int frame) const;

    bool IsModified() const { return modified; }

    std::vector<Layer*> layers;
    LayerBuffers* buffers;
    int frameCount;
    wxString text1;
    wxString text2;
    float frameRate;
    int width;
    int height;
    int totalShapeCount = 0;
    void* reserved1 = nullptr;
    void* reserved2 = nullptr;
    unsigned char modified = 0;
    int cachedPointCount = 0;
    unsigned char cachedFlag = 0;
    cv::Point2f* cachedPoints = nullptr;
    cv::Point2f* cachedExtra = nullptr;

private:
    bool InFrameRange(int frame) const { return frame >= 0 && frame < frameCount; }
    // Deletes the interpolated shape at `frame` of `layer` and empties its slot.
    void DeleteInterpolatedShape(Layer* layer, int frame);
    // Destroys `segment`, unlinking it from its left key.
    void DestroySegment(Layer* layer, InterpolationSegment* segment);
    // Empties the frames between the segment's keys, clears the keys' flags, destroys it.
    void RemoveSegmentOf(Layer* layer, InterpolationSegment* segment);
    InterpolationSegment* BuildSegment(Layer* layer, int first, int last, bool withRotation);
    int FindRunStart(int layerId, int frame, bool runB) const;
    int GetRunLength(int layerId, int frame, bool runB) const;
    bool IsInRun(int layerId, int frame, bool runB) const;
};

// The UTF-8 form of a wide text.
std::string ToUtf8(const wchar_t* text, size_t length);
std::string ToUtf8(const std::wstring& text);
