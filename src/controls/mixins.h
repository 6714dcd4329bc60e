// Empty mixins that tell which kind of value a control bears: a text (MyTextBase) or a number
// (MyNumberBase). Number controls hold signed 32-bit values in an inclusive range given by its
// two ends in either order; every setter clamps, and only user changes notify the parent.
#pragma once

#include <wx/string.h>

class wxDC;
class wxWindow;

class MyTextBase {
public:
    // A copy of the window's (or the DC's) font with that point size; a negative size changes nothing.
    static void SetFontSize(wxWindow* window, int pointSize);
    static void SetFontSize(wxDC& dc, int pointSize);
    // A copy of the font with that face name; an empty name changes nothing.
    static void SetFontFace(wxWindow* window, const wxString& faceName);
    static void SetFontFace(wxDC& dc, const wxString& faceName);
};

class MyNumberBase {};

// The kit's number helpers.
namespace kit {
inline int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace kit
