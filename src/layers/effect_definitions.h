// The parameter sets of all effects as one constant text: for every effect its id, its parameter
// count and, per parameter, seven tokens (name index, kind, default, minimum, maximum, flag,
// factor); every token is followed by "|". Layer::InitEffects parses it into a layer's slots.
#pragma once

#include <cstddef>

extern const char EFFECT_DEFINITIONS[];

// Length of EFFECT_DEFINITIONS in characters, without the terminating zero.
constexpr std::size_t EFFECT_DEFINITIONS_LENGTH = 10556;
// Number of effect records in the text; the parse reads exactly this many.
constexpr int EFFECT_DEFINITION_RECORDS = 106;
