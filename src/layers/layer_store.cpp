/*
 * Owns the layers in one ordered list and edits their key shapes and the segments that interpolate
 * between keys. Callers name a layer by id, which FindLayer looks up by linear search.
 * BuildSegment makes a segment and fills the frames between its keys with shapes that borrow its
 * working list. The keys' leftKeyFrame and rightKeyFrame flags and the left key's `outgoing` link
 * must stay in step with the segments, because removal, copying and the layer destructor find
 * segments through them.
 */
#include "layers/layer_store.h"

#include <algorithm>
#include <cstdlib>

#include <wx/intl.h>
#include <wx/log.h>

#include "core/layer_buffers.h"
#include "core/vertex_list.h"
#include "layers/interpolation_segment.h"

const unsigned char LAYER_COLOURS[LAYER_COLOUR_COUNT][3] = {
    {0, 250, 6},     {248, 0, 0},     {250, 158, 1},   {0, 137, 250},
    {232, 1, 245},   {248, 243, 43},  {255, 255, 181}, {236, 234, 234},
    {243, 176, 195}, {204, 173, 178}, {147, 179, 194}, {254, 225, 232},
};

namespace {

constexpr int MAX_CAPTION_CHARACTERS = 31;

// True when `format` holds exactly one conversion and that conversion is a plain "%d" ("%%" is a
// literal percent sign and allowed).
bool HasSingleIntegerConversion(const wxString& format) {
    // "Layer %d" and "%d%%" pass. "%5d" fails, as only a d directly after the percent sign is
    // accepted, and so does a percent sign at the end.
    int conversions = 0;
    for (size_t i = 0; i < format.length(); ++i) {
        if (format[i] != '%') continue;
        if (i + 1 >= format.length()) return false;
        if (format[i + 1] == '%') {
            // Steps over the second percent sign, or "%%d" would count as a conversion.
            ++i;
            continue;
        }
        if (format[i + 1] != 'd') return false;
        ++conversions;
        ++i;
    }
    return conversions == 1;
}

}  // namespace

LayerStore::LayerStore(int frameCount, float frameRate, int width, int height, LayerBuffers* buffers)
    : buffers(buffers), frameCount(frameCount < 0 ? 0 : frameCount), frameRate(frameRate), width(width),
      height(height) {}

LayerStore::~LayerStore() {
    delete[] cachedPoints;
    cachedPoints = nullptr;
    delete[] cachedExtra;
    cachedExtra = nullptr;
    for (Layer* layer : layers) delete layer;
    layers.clear();
}

Layer* LayerStore::FindLayer(int id) const {
    for (Layer* layer : layers)
        if (layer->id == id) return layer;
    return nullptr;
}

int LayerStore::IndexOfLayer(int id) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i]->id == id) return static_cast<int>(i);
    return -1;
}

int LayerStore::GetLayerIdAt(unsigned long long position) const {
    if (position >= layers.size()) return -1;
    return layers[static_cast<size_t>(position)]->id;
}

// The position is clamped: with 3 layers, -1 inserts at the front and 9 at the end.
Layer* LayerStore::NewLayer(int id, int position) {
    Layer* layer = new Layer(frameCount);
    // The translated caption is used only when it is a format for exactly one integer.
    const wxString english = wxTRANSLATE("Layer %d");
    // wxTRANSLATE only marks the text for the message catalogue; the lookup happens here. The
    // result serves as a format for one int, so a translation with another conversion would not
    // match the argument.
    wxString format = wxGetTranslation(english);
    if (!HasSingleIntegerConversion(format)) format = english;
    wxString caption = wxString::Format(format, id);
    if (caption.length() > MAX_CAPTION_CHARACTERS) caption.Truncate(MAX_CAPTION_CHARACTERS);
    layer->InitEffects();
    layer->id = id;
    layer->caption = caption;
    unsigned char rgb[3];
    // The new layer is not in the list yet, so its own initial colour does not count as used.
    PickLayerColour(rgb);
    layer->SetColour(rgb);
    const int count = static_cast<int>(layers.size());
    const int at = std::clamp(position, 0, count);
    layers.insert(layers.begin() + at, layer);
    return layer;
}

// Takes the first palette entry that no layer has. Once all twelve are in use the colour is random
// and may repeat an existing one.
void LayerStore::PickLayerColour(unsigned char rgb[3]) const {
    for (const auto& entry : LAYER_COLOURS) {
        bool used = false;
        for (const Layer* layer : layers) {
            if (layer->colour[0] == entry[0] && layer->colour[1] == entry[1] && layer->colour[2] == entry[2]) {
                used = true;
                break;
            }
        }
        if (!used) {
            rgb[0] = entry[0];
            rgb[1] = entry[1];
            rgb[2] = entry[2];
            return;
        }
    }
    RandomLayerColour(rgb);
}

void LayerStore::RandomLayerColour(unsigned char rgb[3]) {
    // The remainder is 0 to 199, so each channel lies in 56 to 255.
    rgb[0] = static_cast<unsigned char>(std::rand() % 200 + 56);
    rgb[1] = static_cast<unsigned char>(std::rand() % 200 + 56);
    rgb[2] = static_cast<unsigned char>(std::rand() % 200 + 56);
}

wxString LayerStore::LayerListText() const {
    wxString text;
    for (const Layer* layer : layers) {
        text += wxString::Format("id = %d ", layer->id);
        text += wxString::Format("depth = %d ", IndexOfLayer(layer->id));
        text += "\n";
    }
    return text;
}

void LayerStore::ShowLayerList() const { wxLogMessage("%s", LayerListText()); }

// Gives the caller a new array to release with delete[], even for an empty store; the layers in it
// still belong to the store. With a null `out` only the count is returned.
int LayerStore::CopyLayerList(Layer*** out) const {
    const int count = static_cast<int>(layers.size());
    if (out) {
        *out = new Layer*[count > 0 ? count : 1];
        for (int i = 0; i < count; ++i) (*out)[i] = layers[i];
    }
    return count;
}

void LayerStore::GetLayerColour(int id, unsigned char rgb[3]) const {
    const Layer* layer = FindLayer(id);
    rgb[0] = layer ? layer->colour[0] : 0;
    rgb[1] = layer ? layer->colour[1] : 0;
    rgb[2] = layer ? layer->colour[2] : 0;
}

wxString LayerStore::GetLayerCaption(int id) const {
    const Layer* layer = FindLayer(id);
    return layer ? layer->GetCaption() : wxString();
}

wxString LayerStore::GetLayerDescription(int id) const {
    const Layer* layer = FindLayer(id);
    return layer ? layer->GetDescription() : wxString();
}

wxString LayerStore::GetLayerUrl(int id) const {
    const Layer* layer = FindLayer(id);
    return layer ? layer->GetUrl() : wxString();
}

wxString LayerStore::GetLayerEffectsText(int id) const {
    const Layer* layer = FindLayer(id);
    return layer ? layer->GetEffectsText() : wxString();
}

void LayerStore::SetLayerSelected(int id, unsigned char value) {
    if (Layer* layer = FindLayer(id)) layer->SetSelected(value);
}

bool LayerStore::IsLayerUnlocked(int id) const {
    if (id == -1) return true;
    const Layer* layer = FindLayer(id);
    return layer && layer->IsUnlocked();
}

bool LayerStore::IsLayerVisible(int id) const {
    if (id == -1) return true;
    const Layer* layer = FindLayer(id);
    return layer && layer->IsVisible();
}

// Copies the positions, so later edits of the list do not reach the cache. A null list only sets
// the count to 0 and leaves the arrays allocated, so readers must go by the count.
void LayerStore::SetActiveVertexList(const VertexList* list) {
    if (!list) {
        cachedPointCount = 0;
        return;
    }
    delete[] cachedPoints;
    cachedPoints = nullptr;
    delete[] cachedExtra;
    cachedExtra = nullptr;
    cachedPointCount = static_cast<int>(list->GetCount());
    cachedFlag = 0;
    cv::Point2f* points = new cv::Point2f[cachedPointCount > 0 ? cachedPointCount : 1];
    int i = 0;
    for (const Vertex& v : list->Vertices()) points[i++] = cv::Point2f(v.x, v.y);
    cachedPoints = points;
}

// --- Shapes ------------------------------------------------------------------------------------

LayerShape* LayerStore::AddKeyShape(int layerId, int frame, VertexList* list) {
    Layer* layer = FindLayer(layerId);
    // After a null result the list still belongs to the caller, which frees it, as SplitSegment
    // and CopyLayerShapes do. On success the shape owns it. A filled frame is refused, not
    // replaced.
    if (!layer || frame < 0 || frame >= layer->frameCount || layer->shapes[frame]) return nullptr;
    // Counted before the shape is stored: a frame with 3 shapes gives the new one depth 3.
    const int depth = CountShapesAt(frame);
    LayerShape* shape = new LayerShape(frame, list, layerId, depth, layer);
    ++totalShapeCount;
    layer->SetShape(frame, shape);
    modified = 1;
    return shape;
}

LayerShape* LayerStore::AddInterpolatedShape(int layerId, int frame, InterpolationSegment* segment) {
    Layer* layer = FindLayer(layerId);
    if (!layer || !segment || frame < 0 || frame >= layer->frameCount || layer->shapes[frame])
        return nullptr;
    const int depth = CountShapesAt(frame);
    LayerShape* shape = new LayerShape(frame, segment, layerId, depth, layer);
    ++totalShapeCount;
    layer->SetShape(frame, shape);
    modified = 1;
    return shape;
}

// Leaves key shapes alone. An in-between shape only borrows its list, so this also works once the
// segment is freed, which SplitSegment relies on.
void LayerStore::DeleteInterpolatedShape(Layer* layer, int frame) {
    if (frame < 0 || frame >= layer->frameCount) return;
    LayerShape* shape = layer->shapes[frame];
    if (!shape || !shape->borrowed) return;
    delete shape;
    layer->SetShape(frame, nullptr);
    --totalShapeCount;
}

// Clears the left key's link first, as the layer destructor would otherwise free the segment
// again. Removing the in-between shapes is left to the caller.
void LayerStore::DestroySegment(Layer* layer, InterpolationSegment* segment) {
    if (!segment) return;
    if (LayerShape* key = layer->GetShape(segment->firstKeyFrame))
        if (key->outgoing == segment) key->outgoing = nullptr;
    delete segment;
}

// For keys 3 and 7 the shapes at 4, 5 and 6 go. Each key loses only the flag for this segment,
// since its other flag may belong to a neighbouring one. The segment is freed last, because its
// frame numbers are read until then.
void LayerStore::RemoveSegmentOf(Layer* layer, InterpolationSegment* segment) {
    for (int f = segment->firstKeyFrame + 1; f < segment->lastKeyFrame; ++f) {
        LayerShape* shape = layer->GetShape(f);
        if (shape && shape->segment == segment) DeleteInterpolatedShape(layer, f);
    }
    if (LayerShape* left = layer->GetShape(segment->firstKeyFrame)) left->leftKeyFrame = false;
    if (LayerShape* right = layer->GetShape(segment->lastKeyFrame)) right->rightKeyFrame = false;
    DestroySegment(layer, segment);
}

// Leaves the key flags to CreateSegment and SplitSegment. The left key's own list may gain
// vertices here. With first 3 and last 4 the loop adds no shape.
InterpolationSegment* LayerStore::BuildSegment(Layer* layer, int first, int last, bool withRotation) {
    LayerShape* left = layer->GetShape(first);
    LayerShape* right = layer->GetShape(last);
    if (!left || !right || !left->vertices || !right->vertices || first >= last) return nullptr;
    InterpolationSegment* segment = new InterpolationSegment;
    MakeInterpolationSegment(segment, layer->id, left->vertices, right->vertices, first, last, buffers,
                             withRotation);
    left->outgoing = segment;
    for (int f = first + 1; f < last; ++f) AddInterpolatedShape(layer->id, f, segment);
    return segment;
}

// A left key that already has an `outgoing` segment is refused, because overwriting the link would
// lose that segment. A key that ends one segment may still start the next.
InterpolationSegment* LayerStore::CreateSegment(int layerId, int first, int last) {
    Layer* layer = FindLayer(layerId);
    if (!layer) return nullptr;
    LayerShape* left = layer->GetShape(first);
    LayerShape* right = layer->GetShape(last);
    if (!left || !right || !left->IsKey() || !right->IsKey() || !left->vertices || !right->vertices ||
        first >= last || left->outgoing)
        return nullptr;
    for (int f = first + 1; f < last; ++f)
        if (layer->GetShape(f)) return nullptr;  // the run between the keys must be empty
    InterpolationSegment* segment = BuildSegment(layer, first, last, false);
    if (!segment) return nullptr;
    left->leftKeyFrame = true;
    right->rightKeyFrame = true;
    return segment;
}

// `frame` has to lie between the keys: a key's `segment` is null, so nothing happens there.
// RemoveSegmentAfter takes the left key instead.
void LayerStore::RemoveSegment(int layerId, int frame) {
    Layer* layer = FindLayer(layerId);
    if (!layer) return;
    LayerShape* shape = layer->GetShape(frame);
    if (!shape || !shape->segment) return;
    RemoveSegmentOf(layer, shape->segment);
}

void LayerStore::RemoveSegmentAfter(int layerId, int keyFrame) {
    Layer* layer = FindLayer(layerId);
    if (!layer) return;
    LayerShape* key = layer->GetShape(keyFrame);
    if (!key || !key->leftKeyFrame) return;
    InterpolationSegment* segment = key->outgoing;
    // Without the link, the first in-between shape leads to the segment.
    if (!segment) {
        LayerShape* next = layer->GetShape(keyFrame + 1);
        if (next) segment = next->segment;
    }
    if (!segment) return;
    RemoveSegmentOf(layer, segment);
}

// Turns the in-between shape at `frame` into a key and replaces the segment by up to two new ones.
// Splitting 0 to 10 at 4 gives 0 to 4 and 4 to 10; splitting at 1 gives only 1 to 10, as no frame
// lies between 0 and 1. The returned list belongs to the new key.
VertexList* LayerStore::SplitSegment(int layerId, int frame) {
    Layer* layer = FindLayer(layerId);
    if (!layer) return nullptr;
    LayerShape* shape = layer->GetShape(frame);
    if (!shape || !shape->borrowed || !shape->segment || !shape->segment->shape) return nullptr;
    InterpolationSegment* segment = shape->segment;

    // The new key is the in-between shape of this frame.
    segment->ShapeAt(buffers, frame);
    LayerBuffer* owner = buffers ? FindLayerBuffer(buffers, layerId) : nullptr;
    // The working list is shared by the whole segment and freed with it, so the key needs its own
    // copy before DestroySegment.
    VertexList* list = VertexList::Copy(owner, *segment->shape);
    const int first = segment->firstKeyFrame;
    const int last = segment->lastKeyFrame;
    const bool withRotation = segment->withRotation;
    DestroySegment(layer, segment);

    // The slot must be empty first, as AddKeyShape refuses a filled frame.
    DeleteInterpolatedShape(layer, frame);
    LayerShape* key = AddKeyShape(layerId, frame, list);
    if (!key) {
        DeleteVertexList(list);
        return nullptr;
    }
    // These shapes still point to the freed segment, and their frames must be empty before
    // BuildSegment can fill them again.
    for (int f = first + 1; f < frame; ++f) DeleteInterpolatedShape(layer, f);
    for (int f = frame + 1; f < last; ++f) DeleteInterpolatedShape(layer, f);

    if (frame > first + 1) BuildSegment(layer, first, frame, withRotation);
    if (frame + 1 < last) BuildSegment(layer, frame, last, withRotation);

    key->borrowed = false;
    key->segment = nullptr;
    // If the shape before has leftKeyFrame set, it is the old left key, directly beside the new
    // one. Nothing was built between them, so that flag is cleared. Otherwise it is an in-between
    // shape, and the new key ends its segment.
    LayerShape* before = layer->GetShape(frame - 1);
    if (before && before->leftKeyFrame) {
        before->leftKeyFrame = false;
        key->rightKeyFrame = false;
    } else {
        key->rightKeyFrame = true;
    }
    // The mirror case: with 0 to 10 split at 9, key 10 loses its flag and key 9 starts no segment.
    LayerShape* after = layer->GetShape(frame + 1);
    if (after && after->rightKeyFrame) {
        after->rightKeyFrame = false;
        key->leftKeyFrame = false;
    } else {
        key->leftKeyFrame = true;
    }
    return list;
}

// A segment cannot start at the last frame, so with 10 frames the loop ends at 8. Afterwards the
// cache is refilled from the keys left without a segment.
void LayerStore::RemoveAllSegments(int layerId, int frames) {
    Layer* layer = FindLayer(layerId);
    if (!layer) return;
    for (int i = 0; i <= frames - 2; ++i) {
        LayerShape* shape = layer->GetShape(i);
        if (shape && shape->leftKeyFrame) RemoveSegmentAfter(layerId, i);
    }
    CacheUnlinkedKeys(layerId, frames - 1);
}

// Each match overwrites the cache, so the last key up to `lastFrame` that no segment touches
// decides what it holds.
void LayerStore::CacheUnlinkedKeys(int layerId, int lastFrame) {
    Layer* layer = FindLayer(layerId);
    if (!layer) return;
    for (int f = 0; f <= lastFrame; ++f) {
        LayerShape* shape = layer->GetShape(f);
        if (shape && !shape->borrowed && !shape->leftKeyFrame && !shape->rightKeyFrame && !shape->segment)
            SetActiveVertexList(shape->vertices);
    }
}

// The copied keys go to layer `keyId`, while `ownerId` selects their buffer and the layer id of
// their lists. In-between shapes are not copied; CreateSegment makes them anew.
void LayerStore::CopyLayerShapes(const Layer* source, int ownerId, int keyId, int frames) {
    if (!source) return;
    // `frames` means that no left key has been met, since i stays below it.
    int lastLeft = frames;
    for (int i = 0; i < frames; ++i) {
        VertexList* list = InFrameRange(i) ? GetVertexList(source->id, i) : nullptr;
        const LayerShape* shape = source->GetShape(i);
        if (!shape) continue;
        if (list && !shape->borrowed) {
            LayerBuffer* owner = buffers ? FindLayerBuffer(buffers, ownerId) : nullptr;
            VertexList* copy = VertexList::Copy(owner, *list);
            if (AddKeyShape(keyId, i, copy))
                copy->SetLayerId(ownerId);
            else
                DeleteVertexList(copy);
        }
        // The segments are rebuilt on the layer that received the keys; a segment whose keys
        // did not arrive there is left out.
        if (shape->rightKeyFrame && lastLeft < i) CreateSegment(keyId, lastLeft, i);
        // Set after the right-key test, so that one key can serve two segments: with keys 0, 5 and
        // 9, frame 5 first closes 0 to 5 and then becomes the left end for 9.
        if (shape->leftKeyFrame) lastLeft = i;
    }
}

// --- Queries -----------------------------------------------------------------------------------

LayerShape* LayerStore::GetShape(int layerId, int frame) const {
    if (!InFrameRange(frame)) return nullptr;
    const Layer* layer = FindLayer(layerId);
    return layer ? layer->GetShape(frame) : nullptr;
}

bool LayerStore::HasShape(int layerId, int frame) const { return GetShape(layerId, frame) != nullptr; }

VertexList* LayerStore::GetVertexList(int layerId, int frame) const {
    const LayerShape* shape = GetShape(layerId, frame);
    return shape ? shape->vertices : nullptr;
}

bool LayerStore::IsLeftKeyFrame(int layerId, int frame) const {
    const LayerShape* shape = GetShape(layerId, frame);
    return shape && shape->leftKeyFrame;
}

bool LayerStore::IsRightKeyFrame(int layerId, int frame) const {
    const LayerShape* shape = GetShape(layerId, frame);
    return shape && shape->rightKeyFrame;
}

int LayerStore::PreviousShapeFrame(int layerId, int frame) const {
    if (!FindLayer(layerId)) return -1;
    // `frame` itself is not examined; one beyond the end starts the search at the last frame.
    for (int f = std::min(frame - 1, frameCount - 1); f >= 0; --f)
        if (GetShape(layerId, f)) return f;
    return -1;
}

int LayerStore::NextShapeFrame(int layerId, int frame) const {
    if (!FindLayer(layerId)) return -1;
    for (int f = std::max(frame + 1, 0); f < frameCount; ++f)
        if (GetShape(layerId, f)) return f;
    return -1;
}

int LayerStore::FirstShapeFrame(int layerId) const {
    if (!FindLayer(layerId)) return -1;
    for (int f = 0; f < frameCount; ++f)
        if (GetShape(layerId, f)) return f;
    return -1;
}

int LayerStore::LastShapeFrame(int layerId) const {
    if (!FindLayer(layerId)) return -1;
    for (int f = frameCount - 1; f >= 0; --f)
        if (GetShape(layerId, f)) return f;
    return -1;
}

// Passes over shapes whose state is 2. It answers 0 when it finds none, so 0 does not prove that a
// shape is there.
int LayerStore::PreviousActiveFrame(int layerId, int frame) const {
    if (!FindLayer(layerId)) return 0;
    for (int f = std::min(frame - 1, frameCount - 1); f >= 0; --f) {
        const LayerShape* shape = GetShape(layerId, f);
        if (shape && shape->state != 2) return f;
    }
    return 0;
}

// The fallback is the last frame, whether or not it has a shape.
int LayerStore::NextActiveFrame(int layerId, int frame) const {
    if (!FindLayer(layerId)) return frameCount - 1;
    for (int f = std::max(frame + 1, 0); f < frameCount; ++f) {
        const LayerShape* shape = GetShape(layerId, f);
        if (shape && shape->state != 2) return f;
    }
    return frameCount - 1;
}

// The range is cut to the existing frames: with shapes at 3, 4 and 8, asking for -5 to 7 gives 3
// and 4. Without a match both results are -1. Either pointer may be null.
void LayerStore::GetShapeRange(int layerId, int start, int end, int* first, int* last) const {
    if (first) *first = -1;
    if (last) *last = -1;
    if (!FindLayer(layerId)) return;
    const int from = std::max(start, 0);
    const int to = std::min(end, frameCount - 1);
    for (int f = from; f <= to; ++f) {
        if (!GetShape(layerId, f)) continue;
        if (first && *first < 0) *first = f;
        if (last) *last = f;
    }
}

// --- Runs --------------------------------------------------------------------------------------

void LayerStore::SetRunA(int layerId, int frame, unsigned char flag, int length) {
    if (LayerShape* shape = GetShape(layerId, frame)) shape->SetRunA(flag != 0, length);
}

void LayerStore::SetRunB(int layerId, int frame, unsigned char flag, int length) {
    if (LayerShape* shape = GetShape(layerId, frame)) shape->SetRunB(flag != 0, length);
}

// Finds the nearest run start at or before `frame`, without testing whether that run reaches
// `frame`; GetRunLength searches the same way. A result of 0 can mean a run from frame 0 or none
// at all.
int LayerStore::FindRunStart(int layerId, int frame, bool runB) const {
    if (!InFrameRange(frame) || !FindLayer(layerId)) return 0;
    for (int f = frame; f >= 0; --f) {
        const LayerShape* shape = GetShape(layerId, f);
        if (shape && (runB ? shape->runB : shape->runA)) return f;
    }
    return 0;
}

int LayerStore::GetRunLength(int layerId, int frame, bool runB) const {
    if (!InFrameRange(frame) || !FindLayer(layerId)) return 0;
    for (int f = frame; f >= 0; --f) {
        const LayerShape* shape = GetShape(layerId, f);
        if (shape && (runB ? shape->runB : shape->runA)) return runB ? shape->runBLength : shape->runALength;
    }
    return 0;
}

// A run at frame 10 with length 5 covers 10 to 14: 14 < 15 holds, 15 < 15 does not. The search
// goes on past a run that ends too early, since a longer one begun before it may still cover the
// frame.
bool LayerStore::IsInRun(int layerId, int frame, bool runB) const {
    if (!InFrameRange(frame) || !FindLayer(layerId)) return false;
    for (int f = frame; f >= 0; --f) {
        const LayerShape* shape = GetShape(layerId, f);
        if (!shape || !(runB ? shape->runB : shape->runA)) continue;
        const int length = runB ? shape->runBLength : shape->runALength;
        if (frame < f + length) return true;
    }
    return false;
}

int LayerStore::FindRunAStart(int layerId, int frame) const { return FindRunStart(layerId, frame, false); }
int LayerStore::FindRunBStart(int layerId, int frame) const { return FindRunStart(layerId, frame, true); }
int LayerStore::GetRunALength(int layerId, int frame) const { return GetRunLength(layerId, frame, false); }
int LayerStore::GetRunBLength(int layerId, int frame) const { return GetRunLength(layerId, frame, true); }
bool LayerStore::IsInRunA(int layerId, int frame) const { return IsInRun(layerId, frame, false); }
bool LayerStore::IsInRunB(int layerId, int frame) const { return IsInRun(layerId, frame, true); }

// --- Across layers -----------------------------------------------------------------------------

int LayerStore::CountShapesAt(int frame) const {
    if (!InFrameRange(frame)) return 0;
    int count = 0;
    for (const Layer* layer : layers) {
        const LayerShape* shape = layer->GetShape(frame);
        if (shape && shape->vertices) ++count;
    }
    return count;
}

// Lists the last layer's shape first. `array` needs room for one entry per layer.
int LayerStore::FillShapesAt(LayerShape** array, int frame) const {
    if (!InFrameRange(frame) || !array) return 0;
    int count = 0;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        LayerShape* shape = (*it)->GetShape(frame);
        if (shape && shape->vertices) array[count++] = shape;
    }
    return count;
}

// With a count above 0 the caller releases the array with delete[], but not the shapes, which
// belong to their layers. Otherwise `*out` is null.
int LayerStore::GetShapesAt(LayerShape*** out, int frame) const {
    if (!out) return 0;
    *out = nullptr;
    if (!InFrameRange(frame) || layers.empty()) return 0;
    LayerShape** array = new LayerShape*[layers.size()];
    const int count = FillShapesAt(array, frame);
    if (count == 0) {
        delete[] array;
        return 0;
    }
    *out = array;
    return count;
}

// `length` counts wchar_t units, so the text needs no terminator; the result counts bytes, and "é"
// grows from 1 to 2.
std::string ToUtf8(const wchar_t* text, size_t length) {
    if (!text || length == 0) return std::string();
    const wxString wide(text, length);
    const wxScopedCharBuffer utf8 = wide.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

std::string ToUtf8(const std::wstring& text) { return ToUtf8(text.data(), text.size()); }
