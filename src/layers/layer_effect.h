// A layer's slot for one catalogue effect (LayerEffect) and one typed parameter of a slot
// (EffectParameter). A layer holds one slot per effect id, filled by Layer::InitEffects.
#pragma once

#include <opencv2/core.hpp>
#include <wx/string.h>

// Parameter kinds of the effect definitions.
enum EffectParameterKind {
    PARAM_INTEGER = 0,      // integer setting within [min, max]
    PARAM_SWITCH = 1,       // on/off
    PARAM_COLOUR = 2,       // packed 24-bit colour
    PARAM_TEXT = 3,         // a text
    PARAM_FONT = 6,         // a font description
    PARAM_IMAGE_FILE = 7,   // an image file
    PARAM_MASK_HEIGHT = 10, // a value tied to the mask height
    PARAM_PAIR_X = 11,      // first member of a coordinate pair
    PARAM_PAIR_Y = 12,      // second member, always right after its first member
    PARAM_RANGE_LOW = 13,   // lower bound of a range setting
    PARAM_RANGE_HIGH = 14,  // upper bound, always right after its lower bound
    PARAM_IMAGE_LIST = 15,  // choice from a numbered list of images
    PARAM_ALIGNMENT = 16,   // one of three alignments (0 to 2)
};

class EffectParameter {
public:
    EffectParameter();
    ~EffectParameter();

    int nameIndex;       // index into PARAMETER_NAMES
    wxString name;       // the parameter name in the language active when the slot was filled
    int kind;            // EffectParameterKind
    int defaultValue;
    int value;
    int min;
    int max;
    int flag;
    double factor;
    wxString text;       // the default token as written in the definitions
};

class LayerEffect {
public:
    static constexpr int MAX_PARAMETERS = 14;

    LayerEffect();
    ~LayerEffect();

    int effectId;        // equal to the slot's index in the layer
    bool enabled;        // the effect is switched on for the layer
    bool defined;        // Layer::InitEffects has filled the slot
    wxString name;       // the effect name, in English
    int parameterCount;  // used records of parameters, 0 to MAX_PARAMETERS
    cv::Mat image;       // CV_8UC4, empty
    EffectParameter parameters[MAX_PARAMETERS];
};
