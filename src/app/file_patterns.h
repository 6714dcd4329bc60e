// The wildcards of every open and save dialog of the program. Each entry lists extensions; the
// patterns made of them match a name in any letter case (the toolkit's file chooser on GTK
// compares patterns case-sensitively, so "*.jpg" alone would hide "CAM_0001.JPG": the pattern is
// written "*.[jJ][pP][gG]", which the chooser's own matcher reads as one letter of either case).
// Pure functions, any thread; the texts are translated when they are built.
#pragma once

#include <vector>

#include <wx/string.h>

// One entry of a dialog's filter: the text shown and the extensions it takes (lower case, without
// the dot; the first one is the entry's own, given to a name that has none of them).
struct FilePatternEntry {
    wxString description;
    std::vector<wxString> extensions;
};

// The pattern of one extension matching any case: "jpg" gives "*.[jJ][pP][gG]" (digits and other
// characters stay as they are).
wxString AnyCasePattern(const wxString& extension);

// The wildcard string of a file dialog: each entry as "<description> (*.a, *.b)|<patterns>", then
// "All files (*.*)|*" when allFiles is set.
wxString BuildWildcard(const std::vector<FilePatternEntry>& entries, bool allFiles);

// The entries of the open dialogs (one entry each; the dialogs add "All files").
FilePatternEntry OpenImageEntry();
FilePatternEntry OpenVideoEntry();
wxString OpenImageWildcard();
wxString OpenVideoWildcard();

// The entries of the image export's save dialog, in the dialog's order (BMP, GIF, JPEG, PNG,
// TIFF, XPM); the dialog adds "All files" after them.
std::vector<FilePatternEntry> ImageSaveEntries();
// The entry of a video export in the container `format` ("MP4", "AVI", "MOV", "MKV").
FilePatternEntry VideoSaveEntry(const wxString& format);
// The entry of the animated GIF export.
FilePatternEntry GifSaveEntry();

// True when the file name of `path` ends in one of the entry's extensions, in any case.
bool HasEntryExtension(const wxString& path, const FilePatternEntry& entry);
// The path as the entry wants it: kept when its extension is one of the entry's, else given the
// entry's own extension (replacing another one). The folder part never changes.
wxString PathForEntry(const wxString& path, const FilePatternEntry& entry);
