// The colour theme: the 29 colour keys, the four built-in themes, the custom theme derived from
// one of them, and the current theme that every control paints with.
#pragma once

#include <wx/colour.h>
#include <wx/string.h>

// The colour keys, spelled exactly as in the theme file.
enum MyAppThemeColor {
    SPECIAL_COLOR = 0,
    SCROLLBAR_MARGIN_COLOR,
    SCROLLBAR_COLOR,
    WINDOW_BACKGROUND_COLOR,
    WINDOW_SASH_COLOR,
    DARK_BACKGROUND_COLOR,
    TITLE_BACKGROUND_COLOR_FOR_HELP,
    DISABLED_WIDGET_COLOR,
    ACTIVE_WIDGET_COLOR,
    VOP_EMPTY_COLOR,
    VOP_GRID_COLOR,
    SLIDER_BAR_COLOR,
    SLIDER_THUMB_COLOR,
    LAYER_NAME_COLOR,
    TOOL_PANEL_CAPTION_TEXT_COLOR,
    DARK_PANEL_CAPTION_COLOR,
    EFFECT_PARAMETER_BACKGROUND_COLOR,
    LOCKED_LAYER_COLOR,
    MY_MESSAGE_BOX_BACKGROUND_COLOR,
    SPLINE_ENABLED_TANGENT_COLOR,
    SPLINE_ENABLED_SPLINE_POINT_CONTOUR_COLOR,
    SPLINE_ENABLED_CONTROL_POINT_CONTOUR_COLOR,
    SPLINE_ENABLE_POINT_INNER_COLOR,
    SPLINE_DISABLED_COLOR,
    INIT_GRID_COLOR,
    ERROR_BACKGROUND_COLOR,
    TEXT_ENABLED_COLOR,
    TEXT_DISABLED_COLOR,
    DISABLED_BACKGROUND_COLOR
};

constexpr int kThemeColorCount = 29;
constexpr int kBuiltInThemeCount = 4;

// The 29 key names in key order, followed by a null entry.
extern const char* const themeColorKeys[kThemeColorCount + 1];

struct MyAppTheme {
    wxString name;
    wxColour colours[kThemeColorCount];
};

// "Dark", "Light", "Red", "Cocoa".
extern MyAppTheme builtInThemes[kBuiltInThemeCount];
// A built-in theme plus the keys set since it was copied; its name is the built-in theme's.
extern MyAppTheme customTheme;
// The theme in use: one of the built-in themes or customTheme.
extern MyAppTheme* currentTheme;
// Where SaveThemeName and SaveSpecialColor write; empty when there is no per-user folder.
extern wxString themeFilePath;

// The current theme's colour for a key (no range test: keys are 0..28).
inline const wxColour& GetThemeColor(MyAppThemeColor key) { return currentTheme->colours[key]; }

MyAppTheme* GetCurrentTheme();
// The built-in theme of that index; any index above 3 gives "Dark".
MyAppTheme* GetTheme(unsigned index);
// Index 0..3 of the built-in theme with exactly that (UTF-8) name, or -1.
int FindTheme(const char* name);
// FindTheme of the current theme's name (for the custom theme: the theme it was copied from).
int GetCurrentThemeIndex();
// Makes the built-in theme of that name current; false (and no change) when there is none.
bool SelectTheme(const char* name);
// Sets one colour of the custom theme (copying the current theme into it first when the current
// theme is a built-in one); each of r, g, b is taken modulo 256. False for an unknown key name.
bool SetThemeColor(const char* keyName, int r, int g, int b);
MyAppTheme& CopyCurrentTheme(MyAppTheme& destination);
const wxColour& GetBuiltInSpecialColor(int index);

// Replace the theme file with "THEME <name>" for built-in theme `index` (0..3). Returns false when
// nothing was written: a bad index, no theme-file path, or a file that cannot be written.
bool SaveThemeName(int index);
// Appends "\nSPECIAL_COLOR r g b" to the theme file; false when it could not be written.
bool SaveSpecialColor(const wxColour& colour);

// Writes the theme file in one step: "THEME <name>" for built-in theme `index`, followed by
// "\nSPECIAL_COLOR r g b" when special is not null (the bytes SaveThemeName and SaveSpecialColor
// write). The text goes to a temporary file beside it that replaces the old file only when it was
// written completely, so a failure leaves the old file as it was. False when nothing was written.
bool SaveThemeChoice(int index, const wxColour* special);

// Stores the path as themeFilePath and reads the file (LoadThemeFile); the result is ignored.
void SetThemeFile(const wxString& path);

// Start-up: the theme file "theme.txt" of the per-user folder. With no per-user folder the
// current theme stays "Dark" and saving writes nothing.
void LoadUserThemeFile();

// Back to the start-up state ("Dark" current, empty custom theme, no theme-file path).
void ResetThemeState();
