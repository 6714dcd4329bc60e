#include "layers/social_presets.h"

#include <wx/intl.h>

const SocialExportPreset SOCIAL_PRESETS_1[SOCIAL_PRESETS_1_COUNT] = {
    {wxTRANSLATE("Story 9:16 (1080 x 1920)"), 9, 16, 1080, 1920, 15},
    {wxTRANSLATE("Post 1:1 (1080 x 1080)"), 1, 1, 1080, 1080, 60},
    {wxTRANSLATE("16:9 (1080 x 608)"), 16, 9, 1080, 608, -1},
    {wxTRANSLATE("4:5 (1080 x 1350)"), 4, 5, 1080, 1350, -1},
};

// The first label names the ratio its numbers give (16:9 for 1280 x 720).
const SocialExportPreset SOCIAL_PRESETS_2[SOCIAL_PRESETS_2_COUNT] = {
    {wxTRANSLATE("Video 16:9 (1280 x 720)"), 16, 9, 1280, 720, -1},
    {wxTRANSLATE("Story ad 9:16 (1080 x 1920)"), 9, 16, 1080, 1920, 15},
    {wxTRANSLATE("Reel 4:5 (1080 x 1350)"), 4, 5, 1080, 1350, 60},
};

const SocialExportPreset SOCIAL_PRESETS_3[SOCIAL_PRESETS_3_COUNT] = {
    {wxTRANSLATE("1080 x 1920"), 9, 16, 1080, 1920, 600},
};

const SocialExportPreset SOCIAL_PRESETS_4[SOCIAL_PRESETS_4_COUNT] = {
    {wxTRANSLATE("1080 x 1920"), 9, 16, 1080, 1920, 60},
};

bool PresetAdmitsDuration(const SocialExportPreset& preset, double seconds) {
    return preset.limit == -1 || seconds <= preset.limit;
}
