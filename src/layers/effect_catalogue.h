// The effect catalogue: the user-visible names of the effect groups, the effects, their
// descriptions and the effect parameters. Every entry holds the English text; a reader that shows
// one passes it through the translation lookup when it shows it. Texts repeat under different
// indices, so entries are always found by index, never by text.
#pragma once

#include <wx/string.h>

constexpr int EFFECT_GROUP_COUNT = 9;
constexpr int EFFECT_COUNT = 106;
constexpr int PARAMETER_NAME_COUNT = 142;

// Group names, by group number 0-8.
extern const wxString EFFECT_GROUPS[EFFECT_GROUP_COUNT];
// Effect names, by effect id 0-105.
extern const wxString EFFECT_NAMES[EFFECT_COUNT];
// Effect descriptions, by effect id 0-105 (parallel to EFFECT_NAMES).
extern const wxString EFFECT_DESCRIPTIONS[EFFECT_COUNT];
// Parameter names, by the name index of an effect parameter (0-141).
extern const wxString PARAMETER_NAMES[PARAMETER_NAME_COUNT];
