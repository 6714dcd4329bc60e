/*
 * Holds the code table; an entry's position is its action index.
 */
#include "layers/action_codes.h"

const wxString ACTION_CODES[ACTION_CODE_COUNT] = {
    "OI", "OS", "OA", "OV", "EM", "EG", "EV", "ES", "EI", "EF", "ET", "EN",
    "TT", "TF", "TP", "TD", "TY",
};
