// Version texts of the form major.middle.last (1.0.0): validation and comparison.
#pragma once

#include <wx/string.h>

// True when the three parts (before the first '.', between the first and the second '.', after
// the last '.') each parse whole as a signed 32-bit decimal integer; leading white space of a
// part is allowed, nothing may follow its digits.
bool IsValidVersion(const wxString& text);
// a is newer than b (numeric comparison, part by part). Both must be valid.
bool CompareVersions(const wxString& a, const wxString& b);
// a is newer than b or equal to it.
bool CompareVersionsOrEqual(const wxString& a, const wxString& b);
// a is older than b.
bool IsOlderVersion(const wxString& a, const wxString& b);
// a is not newer than b.
bool IsNotNewerVersion(const wxString& a, const wxString& b);

// The numeric part of a display version: the leading dot-separated parts made of digits only
// ("1.0.0.beta6" gives "1.0.0"; "2.1" gives "2.1"). This is what the program compares.
wxString NumericVersion(const wxString& displayVersion);
// A fetched version text without the white space (blanks, line ends) around it.
wxString TrimVersionText(const wxString& fetched);
