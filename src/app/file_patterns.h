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

// Every extension the program knows for pictures (those it opens and writes) and for videos
// (those it opens, which hold every container it writes), lower case.
const std::vector<wxString>& KnownImageExtensions();
const std::vector<wxString>& KnownVideoExtensions();

// The extensions of the image export's entries (those the image writer has), lower case.
const std::vector<wxString>& WritableImageExtensions();

// The extension a name typed into a dialog ends in: the text after the last dot of its file name,
// "" when the file name has no dot or only a leading one (".profile").
wxString TypedExtension(const wxString& path);
// True when the file name of `path` ends in one of the entry's extensions, in any case.
bool HasEntryExtension(const wxString& path, const FilePatternEntry& entry);
// The path as a picture entry of a save dialog wants it: kept when its file name ends in an
// extension the image writer has (WritableImageExtensions, in any case: the typed extension
// decides the format, whichever entry is selected); a name ending in a picture extension the
// writer lacks ("scan.pgm") gets the entry's own in its place; any other name is the name the user
// meant, dots and all ("John.Smith"), and gets the entry's own extension appended. `offered` is
// the file name the dialog proposed: a path whose file name is still that one was not typed, and
// takes the entry's type (the user chose the filter, not the name). The folder part never changes.
wxString PathForEntry(const wxString& path, const FilePatternEntry& entry, const wxString& offered = wxString());
// The path as the video export's save dialog wants it (its one entry is the container `format`,
// then "All files"): with the container's entry a name ending in a video extension
// (KnownVideoExtensions: the container it names) is kept and any other one gets the container's
// extension appended; "All files" (any other index) keeps the name as typed.
wxString VideoPathForFilter(const wxString& path, const wxString& format, int filterIndex);
