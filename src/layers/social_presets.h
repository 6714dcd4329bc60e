// The choices of the social-network export: label, aspect ratio, output size and the longest
// allowed clip duration in seconds (-1: no limit).
#pragma once

#include <wx/string.h>

struct SocialExportPreset {
    wxString label;  // English; translated where it is shown
    int ratioW;
    int ratioH;
    int width;
    int height;
    int limit;
};

constexpr int SOCIAL_PRESETS_1_COUNT = 4;
constexpr int SOCIAL_PRESETS_2_COUNT = 3;
constexpr int SOCIAL_PRESETS_3_COUNT = 1;
constexpr int SOCIAL_PRESETS_4_COUNT = 1;

extern const SocialExportPreset SOCIAL_PRESETS_1[SOCIAL_PRESETS_1_COUNT];
extern const SocialExportPreset SOCIAL_PRESETS_2[SOCIAL_PRESETS_2_COUNT];
extern const SocialExportPreset SOCIAL_PRESETS_3[SOCIAL_PRESETS_3_COUNT];
extern const SocialExportPreset SOCIAL_PRESETS_4[SOCIAL_PRESETS_4_COUNT];

// True when a clip of `seconds` may be exported with the preset.
bool PresetAdmitsDuration(const SocialExportPreset& preset, double seconds);
