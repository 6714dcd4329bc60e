/*
 * Turns a SettingsValues record into the text of the settings file and back. Saving passes the
 * text from FormatSettings to a single whole-file write; loading passes a size-limited read to
 * ParseSettings, which replaces the caller's record only after walking the text to its end.
 * Integers are limited only to the range of int, so bringing a window onto the display or a slider
 * into its range is a separate step for the caller, through KeepWindowOnDisplay and ClampSetting.
 * Nothing is kept between calls.
 */
#include "app/settings_file.h"

#include "platform/folders.h"
#include "platform/regular_files.h"
#include "platform/whole_file_write.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

const char* const kSettingsFileName = ".veilpix.cfg";

namespace {

constexpr size_t kLineLimit = 1023;
constexpr size_t kMaxFileSize = 64 * 1024;
constexpr int kVisibleMargin = 50;
constexpr int kSmallestWindowWidth = 400;

// A line break ends a line of the file and ParseSettings strips a trailing carriage return, so a
// value with either might not come back as it was written.
bool IsWritable(const wxString& value) {
    return value.find('\n') == wxString::npos && value.find('\r') == wxString::npos;
}

// Gives an empty string for a value that cannot be written. The recent lists test IsWritable
// themselves first, because for them the whole line has to be left out.
std::string Utf8(const wxString& value) {
    if (!IsWritable(value)) return std::string();
    return value.utf8_string();
}

void Line(std::string& out, const char* key, const std::string& value) {
    out += key;
    out += '=';
    out += value;
    out += '\n';
}

void Line(std::string& out, const char* key, int value) { Line(out, key, std::to_string(value)); }

}  // namespace

// The header's extern declaration gives this constant external linkage; a namespace-level const
// without one would be private to this source file.
const size_t kSettingsFileLimit = kMaxFileSize;

// atoi, with values beyond int limited instead of undefined.
int ReadSettingInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\v' ||
                               text[i] == '\f' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The digits are gathered without the sign and held at 2147483648, one past INT_MAX, so that
    // INT_MIN can still be reached by negation. Holding the value at every digit also keeps the
    // multiplication by ten far inside long long, however many digits follow: "99999999999" is
    // held at 2147483648 and ends as 2147483647.
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
        ++i;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return static_cast<int>(value);
}

// On a display 1920 wide, a window 800 wide stays at x = -750, where 50 pixels show, and goes to 0
// from -751; on the right, 1870 stays and 1871 becomes 0.
void KeepWindowOnDisplay(int displayWidth, int displayHeight, int* x, int* y, int* width, int* height) {
    if (displayWidth <= 0 || displayHeight <= 0) return;
    // The size is reduced first because the horizontal test below uses the reduced width.
    if (*width > displayWidth) *width = displayWidth;
    if (*height > displayHeight) *height = displayHeight;
    // A width below 400 is judged as 400 but is not changed for the caller.
    const long long shownWidth = std::max(*width, kSmallestWindowWidth);
    if (*x > displayWidth - kVisibleMargin || static_cast<long long>(*x) + shownWidth < kVisibleMargin) *x = 0;
    // The height plays no part: the title bar, by which the window is moved, is at its top edge.
    if (*y > displayHeight - kVisibleMargin || *y < -kVisibleMargin) *y = 0;
}

namespace {

wxString FromUtf8(const std::string& text) {
    wxString value = wxString::FromUTF8(text.data(), text.size());
    // Bytes that are not UTF-8 (a file written by something else): read them as Latin-1 rather
    // than lose the value.
    if (value.empty() && !text.empty()) value = wxString(text.data(), wxConvISO8859_1, text.size());
    return value;
}

// A path already in the list moves to the front instead of appearing twice; a new one pushes the
// oldest out once there are more than ten.
void AddToTop(std::vector<wxString>& list, const wxString& path) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == path) {
            list.erase(it);
            break;
        }
    }
    list.insert(list.begin(), path);
    if (list.size() > 10) list.resize(10);
}

}  // namespace

std::string FormatSettings(const SettingsValues& values) {
    std::string out;
    Line(out, "mainFrameX", values.mainFrameX);
    Line(out, "mainFrameY", values.mainFrameY);
    Line(out, "mainFrameWidth", values.mainFrameWidth > 0 ? values.mainFrameWidth : 1280);
    Line(out, "mainFrameHeight", values.mainFrameHeight > 0 ? values.mainFrameHeight : 780);
    Line(out, "mainFrameMaximized", values.mainFrameMaximized ? 1 : 0);
    Line(out, "defaultOpenFolder", Utf8(values.defaultOpenFolder));
    Line(out, "defaultSaveFolder", Utf8(values.defaultSaveFolder));
    Line(out, "lastVersionProposed", Utf8(values.lastVersionProposed));
    Line(out, "strength", values.strength);
    Line(out, "feather", values.feather);
    Line(out, "padding", values.padding);
    // The lists are newest first, so they are walked backwards: C, B, A is written as A, B, C, and
    // AddToTop rebuilds C, B, A on reading. The test compares before it decrements, which ends the
    // loop at zero although size_t has no negative values.
    for (size_t i = values.recentVideos.size(); i-- > 0;)
        if (!values.recentVideos[i].empty() && IsWritable(values.recentVideos[i]))
            Line(out, "recentVideo", Utf8(values.recentVideos[i]));
    for (size_t i = values.recentImages.size(); i-- > 0;)
        if (!values.recentImages[i].empty() && IsWritable(values.recentImages[i]))
            Line(out, "recentImage", Utf8(values.recentImages[i]));
    return out;
}

bool ParseSettings(const std::string& text, SettingsValues* values) {
    // Work on a copy, so that a false result leaves the caller's record untouched and a key
    // missing from the text keeps its value. Recent paths are added on top of those already in the
    // record.
    SettingsValues read = *values;
    size_t position = 0;
    int lines = 0;
    while (position < text.size()) {
        size_t end = text.find('\n', position);
        if (end == std::string::npos) break;  // a last line without a line break is dropped
        std::string line = text.substr(position, std::min(end - position, kLineLimit));
        position = end + 1;
        // Lines of any content count, so a text of one empty line is accepted and changes nothing.
        ++lines;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only the first "=" separates, so a value may contain more of them:
        // "defaultOpenFolder=/a=b" gives "/a=b".
        size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        if (key == "mainFrameX") {
            read.mainFrameX = ReadSettingInteger(value);
            // The flags follow the order x, y, width, height, maximized. They are only set here,
            // so one already true in the caller's record stays true.
            read.hasGeometry[0] = true;
        } else if (key == "mainFrameY") {
            read.mainFrameY = ReadSettingInteger(value);
            read.hasGeometry[1] = true;
        } else if (key == "mainFrameWidth") {
            read.mainFrameWidth = ReadSettingInteger(value);
            read.hasGeometry[2] = true;
        } else if (key == "mainFrameHeight") {
            read.mainFrameHeight = ReadSettingInteger(value);
            read.hasGeometry[3] = true;
        } else if (key == "mainFrameMaximized") {
            read.mainFrameMaximized = ReadSettingInteger(value) != 0;
            read.hasGeometry[4] = true;
        } else if (key == "defaultOpenFolder") {
            read.defaultOpenFolder = FromUtf8(value);
        } else if (key == "defaultSaveFolder") {
            read.defaultSaveFolder = FromUtf8(value);
        } else if (key == "lastVersionProposed") {
            read.lastVersionProposed = FromUtf8(value);
        } else if (key == "strength") {
            read.strength = ReadSettingInteger(value);
        } else if (key == "feather") {
            read.feather = ReadSettingInteger(value);
        } else if (key == "padding") {
            read.padding = ReadSettingInteger(value);
        } else if (key == "recentVideo") {
            if (!value.empty()) AddToTop(read.recentVideos, FromUtf8(value));
        } else if (key == "recentImage") {
            if (!value.empty()) AddToTop(read.recentImages, FromUtf8(value));
        }
    }
    if (lines == 0) return false;
    *values = read;
    return true;
}

int ClampSetting(int value, int minimum, int maximum) {
    if (value < minimum) return minimum;
    if (value > maximum) return maximum;
    return value;
}

wxString SettingsFilePath() { return UserDataFile(kSettingsFileName); }

bool ReadSettingsFile(const wxString& path, SettingsValues* values) {
    if (path.empty()) return false;
    // A FIFO or a link to a device would block the start-up or never end: such a file counts
    // as missing, like one without a complete first line.
    std::string text;
    if (ReadRegularFile(path.utf8_string(), kMaxFileSize, &text) != RegularFileRead::Read) return false;
    return ParseSettings(text, values);
}

bool WriteSettingsFile(const wxString& path, const SettingsValues& values) {
    if (path.empty()) return false;
    return WriteWholeFile(path.utf8_string(), FormatSettings(values)).ok();
}
