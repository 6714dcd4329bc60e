// The program's name and the version it shows.
#pragma once

// Display version of this build; its numeric part (1.0.0) is what version checks compare.
extern const char* const kVeilpixVersion;
extern const char* const kVeilpixProductName;
