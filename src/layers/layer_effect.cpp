/*
 * Starts effect slots and parameters with zeroed numbers, both slot flags off and an empty
 * four-channel image.
 */
#include "layers/layer_effect.h"

EffectParameter::EffectParameter()
    : nameIndex(0), kind(0), defaultValue(0), value(0), min(0), max(0), flag(0), factor(0.0) {}

EffectParameter::~EffectParameter() = default;

LayerEffect::LayerEffect()
    : effectId(0), enabled(false), defined(false), parameterCount(0), image(0, 0, CV_8UC4) {}

LayerEffect::~LayerEffect() = default;
