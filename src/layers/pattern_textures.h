// The textures of the 3D-pattern effect: per record a grey mask, a colour pattern and three
// numbers. The images are PNG files of the program's data folder, loaded once on first use.
#pragma once

#include <opencv2/core.hpp>
#include <wx/arrstr.h>
#include <wx/string.h>

struct PatternTexture {
    cv::Mat mask;      // CV_8UC1, the mask file read as grey; empty when it could not be read
    cv::Mat pattern;   // CV_8UC3, the pattern file read in colour; empty when it could not be read
    float values[3];
};

constexpr int PATTERN_TEXTURE_COUNT = 5;
extern PatternTexture PATTERN_TEXTURES[PATTERN_TEXTURE_COUNT];

// The file names of record `index`: its mask and its pattern.
const char* PatternMaskFile(int index);
const char* PatternFile(int index);

// Reads the images of all records from `folder`, replacing what they held. A file that is
// missing or cannot be decoded leaves its image empty; its name is put into `missing` and
// reported once per process through the log. Returns the number of images read.
int LoadPatternTextures(const wxString& folder, wxArrayString* missing = nullptr);

// Loads the records from the program's data folder the first time it is called; later calls do
// nothing. Returns PATTERN_TEXTURES.
const PatternTexture* EnsurePatternTexturesLoaded();
