// A mask layer of the layer store: one effect slot per catalogue effect, an id, a caption and
// three further texts, a colour, a selection flag, the user flags unlocked and visible, and at most
// one shape per video frame.
#pragma once

#include <vector>

#include <wx/string.h>

#include "layers/effect_catalogue.h"
#include "layers/layer_effect.h"

class LayerShape;
class VertexList;

class Layer {
public:
    // 106 cleared slots, empty texts, frameCount empty shape slots; unlocked and visible.
    explicit Layer(int frameCount);
    // Frees every shape (a segment that starts at a key first), then the rest.
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // Fills the effect slots from EFFECT_DEFINITIONS; parameter names are translated into the
    // current language, effect names stay English.
    void InitEffects();

    int GetId() const { return id; }
    void SetId(int value) { id = value; }
    void GetColour(unsigned char rgb[3]) const;
    void SetColour(const unsigned char rgb[3]);
    bool IsUnlocked() const { return unlocked; }
    bool IsVisible() const { return visible; }
    void SetSelected(unsigned char value) { selected = value; }
    wxString GetCaption() const { return caption; }
    void SetCaption(wxString text) { caption = text; }
    wxString GetDescription() const { return description; }
    void SetDescription(wxString text) { description = text; }
    wxString GetUrl() const { return url; }
    void SetUrl(wxString text) { url = text; }
    wxString GetEffectsText() const { return effectsText; }
    void SetEffectsText(wxString text) { effectsText = text; }
    void SetReservedB(int value) { reservedB = value; }

    bool HasEnabledEffect() const;

    // Stores `shape` at `frame` (used to fill an empty slot or to empty a filled one).
    void SetShape(int frame, LayerShape* shape);
    // The shape at `frame`, null when there is none or `frame` is outside the layer.
    LayerShape* GetShape(int frame) const;
    VertexList* GetVertexList(int frame) const;
    LayerShape* GetPreviousShape(int frame) const;
    LayerShape* GetNextShape(int frame) const;
    int GetFrameCount() const { return frameCount; }
    int GetShapeCount() const { return shapeCount; }

    // The effect id at the start of `text` (before the first "|"): -1 for an empty text, a single
    // blank, a text that is not a number, or an id outside 0..105.
    static int ParseEffectId(wxString text);

    LayerEffect effectSlots[EFFECT_COUNT];
    int reservedA = 0;
    int reservedB = 1;
    int id = 0;
    unsigned char selected = 0;
    wxString caption;
    wxString description;
    wxString url;
    wxString effectsText;
    unsigned char unlocked = 1;
    unsigned char visible = 1;
    int frameCount;
    std::vector<LayerShape*> shapes;
    int shapeCount = 0;
    unsigned char colour[3] = {0, 0, 0};
};
