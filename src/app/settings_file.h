// ".veilpix.cfg" in the per-user folder: one "key=value" line per setting, UTF-8 whatever the
// locale, written whole and read back line by line.
//
// Keys in the order they are written: mainFrameX, mainFrameY, mainFrameWidth, mainFrameHeight,
// mainFrameMaximized, defaultOpenFolder, defaultSaveFolder, lastVersionProposed, strength,
// feather, padding, then one recentVideo line per recent video and one recentImage line per
// recent image, oldest first. A value holding a line break or a carriage return is never
// written: such a folder or version is written empty and such a recent path is left out, so no
// file name can add lines to the file.
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

extern const char* const kSettingsFileName;  // ".veilpix.cfg"

struct SettingsValues {
    // The window's last normal position and size, and whether it is maximized.
    int mainFrameX = 0;
    int mainFrameY = 0;
    int mainFrameWidth = 0;   // written as 1280 when 0 or less
    int mainFrameHeight = 0;  // written as 780 when 0 or less
    bool mainFrameMaximized = false;
    wxString defaultOpenFolder;
    wxString defaultSaveFolder;
    wxString lastVersionProposed;
    // The editor panel's three sliders, as read (the reader of the values clamps them).
    int strength = 4;
    int feather = 4;
    int padding = 4;
    // Newest first, at most 10 each (the order of the recent-files menus).
    std::vector<wxString> recentVideos;
    std::vector<wxString> recentImages;

    // Which keys a read found (a key the file lacks keeps its default).
    bool hasGeometry[5] = {false, false, false, false, false};
};

// The file's text for the values (UTF-8).
std::string FormatSettings(const SettingsValues& values);

// Reads the text as the file's lines: a line is cut at 1023 bytes (the rest up to its line break
// is dropped), a last line without a line break is ignored, a line ending in "\r" loses it; the
// key is the text before the first "=" and is compared exactly; unknown keys and lines without
// "=" are skipped; integers are read like atoi (leading blanks and a sign, digits up to the first
// other character, 0 without digits; out-of-range values are limited to int). Recent lines are
// added to the top of their list, so that the file's oldest-first order gives the menu's order.
// False when the text has no complete first line (it then counts as a missing file).
bool ParseSettings(const std::string& text, SettingsValues* values);

// An integer value of the file, read like atoi but limited to int instead of wrapping
// ("-99999999999" gives INT_MIN, not -1215752191).
int ReadSettingInteger(const std::string& text);

// The most bytes read of the file.
extern const size_t kSettingsFileLimit;  // 64 KiB

// Keeps a window of the given size at a place where it can be seen and moved on a display of
// the given size: a coordinate that would leave less than 50 pixels of the window's width (at
// least 400, the window's smallest) or its title bar on the display becomes 0. A size larger
// than the display is reduced to it. A display without a size changes nothing.
void KeepWindowOnDisplay(int displayWidth, int displayHeight, int* x, int* y, int* width, int* height);

// A value clamped into a slider's range.
int ClampSetting(int value, int minimum, int maximum);

// The path of the file in the per-user folder; empty when there is no per-user folder.
wxString SettingsFilePath();

// Reads the file; false (values untouched) when it is missing, unreadable or has no complete first
// line. At most 64 KiB are read.
bool ReadSettingsFile(const wxString& path, SettingsValues* values);

// Writes the file anew, whole (WriteWholeFile: a failed write, a full disk too, keeps the previous
// file byte for byte). False when it cannot be written.
bool WriteSettingsFile(const wxString& path, const SettingsValues& values);
