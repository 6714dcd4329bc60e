/*
 * Holds the colour tables and the state behind GetThemeColor: currentTheme points at one of
 * builtInThemes or at customTheme. SelectTheme moves the pointer, and SetThemeColor switches to
 * customTheme before it changes a colour, which leaves the built-in colours intact for comparison
 * and reset. Loading goes from LoadUserThemeFile through SetThemeFile to LoadThemeFile, which
 * calls back into SelectTheme and SetThemeColor. The save functions write the theme file only and
 * do not touch the theme in use.
 */
#include "controls/theme.h"

#include "controls/theme_file.h"
#include "platform/folders.h"

#include <cstdio>
#include <cstring>

// A name's position is its MyAppThemeColor value, and SetThemeColor uses it as the index into
// colours. A new key therefore needs the same place here, in the enum and in kThemeTable, plus a
// higher kThemeColorCount. The closing null ends the search loop.
const char* const themeColorKeys[kThemeColorCount + 1] = {
    "SPECIAL_COLOR",
    "SCROLLBAR_MARGIN_COLOR",
    "SCROLLBAR_COLOR",
    "WINDOW_BACKGROUND_COLOR",
    "WINDOW_SASH_COLOR",
    "DARK_BACKGROUND_COLOR",
    "TITLE_BACKGROUND_COLOR_FOR_HELP",
    "DISABLED_WIDGET_COLOR",
    "ACTIVE_WIDGET_COLOR",
    "VOP_EMPTY_COLOR",
    "VOP_GRID_COLOR",
    "SLIDER_BAR_COLOR",
    "SLIDER_THUMB_COLOR",
    "LAYER_NAME_COLOR",
    "TOOL_PANEL_CAPTION_TEXT_COLOR",
    "DARK_PANEL_CAPTION_COLOR",
    "EFFECT_PARAMETER_BACKGROUND_COLOR",
    "LOCKED_LAYER_COLOR",
    "MY_MESSAGE_BOX_BACKGROUND_COLOR",
    "SPLINE_ENABLED_TANGENT_COLOR",
    "SPLINE_ENABLED_SPLINE_POINT_CONTOUR_COLOR",
    "SPLINE_ENABLED_CONTROL_POINT_CONTOUR_COLOR",
    "SPLINE_ENABLE_POINT_INNER_COLOR",
    "SPLINE_DISABLED_COLOR",
    "INIT_GRID_COLOR",
    "ERROR_BACKGROUND_COLOR",
    "TEXT_ENABLED_COLOR",
    "TEXT_DISABLED_COLOR",
    "DISABLED_BACKGROUND_COLOR",
    nullptr,
};

namespace {

struct Rgb {
    unsigned char r, g, b;
};

// One row per key: Dark, Light, Red, Cocoa.
constexpr Rgb kThemeTable[kThemeColorCount][kBuiltInThemeCount] = {
    {{102, 185, 255}, {98, 40, 12}, {255, 162, 145}, {186, 128, 119}},     // SPECIAL_COLOR
    {{57, 57, 57}, {198, 198, 198}, {92, 34, 42}, {87, 57, 57}},           // SCROLLBAR_MARGIN_COLOR
    {{30, 30, 30}, {160, 160, 160}, {74, 27, 34}, {60, 30, 30}},           // SCROLLBAR_COLOR
    {{53, 53, 53}, {230, 230, 230}, {103, 38, 48}, {83, 53, 53}},          // WINDOW_BACKGROUND_COLOR
    {{79, 79, 79}, {176, 176, 176}, {150, 40, 60}, {109, 79, 79}},         // WINDOW_SASH_COLOR
    {{30, 30, 30}, {190, 190, 190}, {61, 20, 20}, {60, 30, 30}},           // DARK_BACKGROUND_COLOR
    {{30, 30, 30}, {225, 225, 225}, {60, 30, 40}, {60, 30, 30}},           // TITLE_BACKGROUND_COLOR_FOR_HELP
    {{130, 130, 130}, {140, 140, 140}, {143, 104, 93}, {160, 130, 130}},   // DISABLED_WIDGET_COLOR
    {{220, 220, 220}, {105, 105, 105}, {220, 220, 220}, {250, 220, 220}},  // ACTIVE_WIDGET_COLOR
    {{60, 60, 60}, {160, 160, 160}, {80, 40, 40}, {90, 60, 60}},           // VOP_EMPTY_COLOR
    {{53, 53, 53}, {180, 180, 180}, {103, 38, 48}, {83, 53, 53}},          // VOP_GRID_COLOR
    {{130, 130, 130}, {125, 125, 125}, {150, 120, 120}, {160, 130, 130}},  // SLIDER_BAR_COLOR
    {{180, 180, 180}, {75, 75, 75}, {238, 221, 192}, {210, 180, 180}},     // SLIDER_THUMB_COLOR
    {{40, 40, 40}, {0, 0, 0}, {40, 40, 40}, {70, 40, 40}},                 // LAYER_NAME_COLOR
    {{230, 230, 230}, {25, 25, 25}, {230, 230, 230}, {255, 230, 230}},     // TOOL_PANEL_CAPTION_TEXT_COLOR
    {{25, 25, 25}, {190, 190, 190}, {55, 15, 25}, {55, 25, 25}},           // DARK_PANEL_CAPTION_COLOR
    {{45, 45, 45}, {210, 210, 210}, {123, 46, 58}, {75, 45, 45}},          // EFFECT_PARAMETER_BACKGROUND_COLOR
    {{190, 190, 190}, {65, 65, 65}, {190, 190, 190}, {220, 190, 190}},     // LOCKED_LAYER_COLOR
    {{40, 40, 40}, {215, 215, 215}, {50, 25, 25}, {70, 40, 40}},           // MY_MESSAGE_BOX_BACKGROUND_COLOR
    {{110, 110, 110}, {145, 145, 145}, {110, 110, 110}, {140, 110, 110}},  // SPLINE_ENABLED_TANGENT_COLOR
    {{250, 250, 250}, {5, 5, 5}, {250, 250, 250}, {255, 250, 250}},        // SPLINE_ENABLED_SPLINE_POINT_CONTOUR_COLOR
    {{180, 180, 180}, {75, 75, 75}, {180, 180, 180}, {210, 180, 180}},     // SPLINE_ENABLED_CONTROL_POINT_CONTOUR_COLOR
    {{180, 180, 180}, {75, 75, 75}, {180, 180, 180}, {210, 180, 180}},     // SPLINE_ENABLE_POINT_INNER_COLOR
    {{79, 79, 79}, {176, 176, 176}, {100, 69, 69}, {109, 79, 79}},         // SPLINE_DISABLED_COLOR
    {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {30, 0, 0}},                   // INIT_GRID_COLOR
    {{100, 40, 40}, {150, 80, 80}, {180, 40, 40}, {130, 40, 40}},          // ERROR_BACKGROUND_COLOR
    {{220, 220, 220}, {0, 0, 0}, {220, 220, 220}, {250, 220, 220}},        // TEXT_ENABLED_COLOR
    {{130, 130, 130}, {140, 140, 140}, {143, 104, 93}, {160, 130, 130}},   // TEXT_DISABLED_COLOR
    {{73, 73, 73}, {220, 220, 220}, {123, 58, 68}, {103, 73, 73}},         // DISABLED_BACKGROUND_COLOR
};

// In the column order of kThemeTable. The names are also what the theme file stores and FindTheme
// compares, so a renamed theme is no longer found in files saved earlier.
constexpr const char* kThemeNames[kBuiltInThemeCount] = {"Dark", "Light", "Red", "Cocoa"};

MyAppTheme MakeBuiltInTheme(int index) {
    MyAppTheme theme;
    theme.name = wxString::FromUTF8(kThemeNames[index]);
    for (int k = 0; k < kThemeColorCount; ++k) {
        // Rows are keys and columns are themes: for SPECIAL_COLOR (k = 0) and index 1 this reads
        // {98, 40, 12}.
        const Rgb& c = kThemeTable[k][index];
        theme.colours[k] = wxColour(c.r, c.g, c.b, 255);
    }
    return theme;
}

}  // namespace

// Filled at run time, while currentTheme starts as a constant address: static initialisers in
// another source file may find the pointer set but the colours still empty.
MyAppTheme builtInThemes[kBuiltInThemeCount] = {MakeBuiltInTheme(0), MakeBuiltInTheme(1),
                                                MakeBuiltInTheme(2), MakeBuiltInTheme(3)};
MyAppTheme customTheme;
MyAppTheme* currentTheme = &builtInThemes[0];
wxString themeFilePath;

MyAppTheme* GetCurrentTheme() { return currentTheme; }

MyAppTheme* GetTheme(unsigned index) {
    if (index >= static_cast<unsigned>(kBuiltInThemeCount)) index = 0;
    return &builtInThemes[index];
}

int FindTheme(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < kBuiltInThemeCount; ++i) {
        if (std::strcmp(builtInThemes[i].name.utf8_str().data(), name) == 0) return i;
    }
    return -1;
}

int GetCurrentThemeIndex() { return FindTheme(currentTheme->name.utf8_str().data()); }

bool SelectTheme(const char* name) {
    int index = FindTheme(name);
    if (index < 0) return false;
    // customTheme keeps its content but is no longer in use, and the next SetThemeColor overwrites
    // it with a fresh copy. A THEME line that follows colour lines in the file therefore discards
    // them.
    currentTheme = &builtInThemes[index];
    return true;
}

bool SetThemeColor(const char* keyName, int r, int g, int b) {
    if (!keyName) return false;
    int key = -1;
    for (int k = 0; themeColorKeys[k]; ++k) {
        if (std::strcmp(themeColorKeys[k], keyName) == 0) {
            key = k;
            break;
        }
    }
    if (key < 0) return false;
    // Copies on the first change only; while customTheme is current, later calls add to it. The
    // copied name lets GetCurrentThemeIndex still find the base theme.
    if (currentTheme != &customTheme) {
        customTheme = *currentTheme;
        currentTheme = &customTheme;
    }
    // The mask keeps the low byte, so 300 becomes 44 and -1 becomes 255.
    customTheme.colours[key] = wxColour(static_cast<unsigned char>(r & 0xFF),
                                        static_cast<unsigned char>(g & 0xFF),
                                        static_cast<unsigned char>(b & 0xFF), 255);
    return true;
}

MyAppTheme& CopyCurrentTheme(MyAppTheme& destination) {
    destination = *currentTheme;
    return destination;
}

// There is no range test, so index must be 0..3. The result is the theme's own accent even while
// customTheme holds another.
const wxColour& GetBuiltInSpecialColor(int index) { return builtInThemes[index].colours[SPECIAL_COLOR]; }

namespace {
// Writes the text to the theme file (truncating or appending); true only when all of it reached
// the disk.
bool WriteThemeFile(const char* mode, const std::string& text) {
    // Only a regular (or a new) file is written, and only replaced whole.
    return WriteThemeText(themeFilePath.utf8_string(), text, mode[0] == 'a');
}
}  // namespace

bool SaveThemeName(int index) {
    // The cast turns a negative index into a large number (-1 becomes 4294967295), so one
    // comparison rejects both ends.
    if (static_cast<unsigned>(index) > 3u) return false;
    // The text has no line break at its end, because SaveSpecialColor starts with one. Since this
    // call replaces the whole file, it has to come before SaveSpecialColor.
    std::string line = "THEME ";
    line += builtInThemes[index].name.utf8_string();
    return WriteThemeFile("w", line);
}

bool SaveSpecialColor(const wxColour& colour) {
    // The longest text, with three channels of 255, takes 26 characters and the terminator, so it
    // fits.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "\nSPECIAL_COLOR %i %i %i", colour.Red(), colour.Green(),
                  colour.Blue());
    return WriteThemeFile("a", buffer);
}

bool SaveThemeChoice(int index, const wxColour* special) {
    if (static_cast<unsigned>(index) > 3u || themeFilePath.empty()) return false;
    std::string text = "THEME ";
    text += builtInThemes[index].name.utf8_string();
    // The file is replaced whole, so a null special also removes an accent line saved earlier, and
    // the theme's own accent applies at the next load.
    if (special) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "\nSPECIAL_COLOR %i %i %i", special->Red(), special->Green(),
                      special->Blue());
        text += buffer;
    }
    return WriteThemeText(themeFilePath.utf8_string(), text, false);
}

void SetThemeFile(const wxString& path) {
    // Stored whether or not the load succeeds, so a later save can create a file that does not
    // exist yet. Entries apply on top of the theme in use; nothing is reset first.
    themeFilePath = path;
    LoadThemeFile(path.utf8_str().data());
}

void LoadUserThemeFile() {
    wxString path = UserDataFile("theme.txt");
    if (path.empty()) {
        themeFilePath.clear();
        return;
    }
    SetThemeFile(path);
}

void ResetThemeState() {
    customTheme = MyAppTheme();
    currentTheme = &builtInThemes[0];
    themeFilePath.clear();
}
