/*
 * Defines the two text constants that the header declares extern.
 */
#include "app/version_info.h"

const char* const kVeilpixVersion = "1.0.0.beta6";
const char* const kVeilpixProductName = "Veilpix";
