// The two-letter codes under which the usage statistics count and log the user's actions,
// indexed by action index. First letter: O opening, E export, T tracking.
#pragma once

#include <wx/string.h>

constexpr int ACTION_CODE_COUNT = 17;

// Action indices that the program counts.
enum ActionIndex {
    ACTION_OPEN_IMAGE = 0,     // "OI"
    ACTION_OPEN_VIDEO = 3,     // "OV"
    ACTION_EXPORT_IMAGE = 4,   // "EM"
    ACTION_EXPORT_VIDEO = 6,   // "EV"
    ACTION_TRACK_15 = 12,      // "TT": tracking command 15
    ACTION_TRACK_17 = 13,      // "TF": tracking command 17
    ACTION_TRACK_16 = 14,      // "TP": tracking command 16
    ACTION_TRACK_14 = 15,      // "TD": tracking command 14
    ACTION_TRACK_18 = 16,      // "TY": tracking command 18
};

extern const wxString ACTION_CODES[ACTION_CODE_COUNT];
