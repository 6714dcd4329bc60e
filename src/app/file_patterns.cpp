/*
 * Builds the filter strings of the file dialogs and settles the extension of a path the user
 * picked. Entries pair a translated text with lower-case extensions, and BuildWildcard joins them
 * into one string. After a save dialog, the path's own extension is extracted and looked up in
 * lists derived from those same entries, so a format added to an entry also reaches these checks.
 */
#include "app/file_patterns.h"

#include <algorithm>

#include <wx/filename.h>
#include <wx/intl.h>

#include "app/export_flow.h"

namespace {

FilePatternEntry Entry(const wxString& name, std::vector<wxString> extensions) {
    return FilePatternEntry{wxString::Format(_("%s files"), name), std::move(extensions)};
}

}  // namespace

wxString AnyCasePattern(const wxString& extension) {
    wxString pattern = "*.";
    for (const wxUniChar c : extension) {
        const wxString lower = wxString(c).Lower(), upper = wxString(c).Upper();
        // Characters without case, such as the 4 of "mp4", stay bare: "*.[mM][pP]4".
        if (lower == upper)
            pattern += c;
        else
            pattern += "[" + lower + upper + "]";
    }
    return pattern;
}

wxString BuildWildcard(const std::vector<FilePatternEntry>& entries, bool allFiles) {
    wxString wildcard;
    for (const FilePatternEntry& e : entries) {
        wxString shown, patterns;
        for (const wxString& extension : e.extensions) {
            // One test serves both separators: tif and tiff give "*.tif, *.tiff" to read and
            // patterns joined by ";".
            if (!shown.empty()) {
                shown += ", ";
                patterns += ";";
            }
            shown += "*." + extension;
            patterns += AnyCasePattern(extension);
        }
        if (!wildcard.empty()) wildcard += "|";
        wildcard += e.description + " (" + shown + ")|" + patterns;
    }
    if (allFiles) {
        if (!wildcard.empty()) wildcard += "|";
        // The pattern is "*", not "*.*", so names without a dot are listed too.
        wildcard += wxString(_("All files (*.*)")) + "|*";
    }
    return wildcard;
}

FilePatternEntry OpenImageEntry() {
    return FilePatternEntry{_("Image files"), {"bmp", "gif", "jpg", "jpeg", "png", "tif", "tiff", "pgm"}};
}

FilePatternEntry OpenVideoEntry() {
    return FilePatternEntry{_("Video files"),
                            {"avi", "divx", "flv", "m4v", "mkv", "mov", "mp4", "mpg", "mpeg", "mts", "ogg", "ogv", "vob",
                             "webm"}};
}

wxString OpenImageWildcard() { return BuildWildcard({OpenImageEntry()}, true); }

wxString OpenVideoWildcard() { return BuildWildcard({OpenVideoEntry()}, true); }

std::vector<FilePatternEntry> ImageSaveEntries() {
    return {Entry("BMP", {"bmp"}),         Entry("GIF", {"gif"}),  Entry("JPEG", {"jpg", "jpeg"}),
            Entry("PNG", {"png"}),         Entry("TIFF", {"tif", "tiff"}), Entry("XPM", {"xpm"})};
}

FilePatternEntry VideoSaveEntry(const wxString& format) { return Entry(format, {format.Lower()}); }

FilePatternEntry GifSaveEntry() { return Entry("GIF", {"gif"}); }

namespace {

// Keeps the order of `all` and appends only what it lacks.
std::vector<wxString> Union(std::vector<wxString> all, const std::vector<wxString>& more) {
    for (const wxString& e : more)
        if (std::find(all.begin(), all.end(), e) == all.end()) all.push_back(e);
    return all;
}

bool IsOneOf(const wxString& extension, const std::vector<wxString>& extensions) {
    if (extension.empty()) return false;
    // Only the typed side is lowered, so the lists must already be lower case; VideoSaveEntry
    // lowers its format for this.
    const wxString lower = extension.Lower();
    return std::find(extensions.begin(), extensions.end(), lower) != extensions.end();
}

}  // namespace

const std::vector<wxString>& KnownImageExtensions() {
    // Built once, on first use; only extensions are kept, so the language of the descriptions does
    // not matter. The save entries add xpm to the open list.
    static const std::vector<wxString> known = [] {
        std::vector<wxString> all = OpenImageEntry().extensions;
        for (const FilePatternEntry& e : ImageSaveEntries()) all = Union(all, e.extensions);
        return all;
    }();
    return known;
}

const std::vector<wxString>& KnownVideoExtensions() {
    static const std::vector<wxString> known =
        Union(OpenVideoEntry().extensions, {"mp4", "avi", "mov", "mkv"});
    return known;
}

wxString TypedExtension(const wxString& path) {
    // The folder is cut off first, so "/a.b/clip" has no extension rather than "b/clip".
    const int slash = path.Find('/', true);
    const wxString file = slash == wxNOT_FOUND ? path : path.Mid(slash + 1);
    const int dot = file.Find('.', true);
    return dot == wxNOT_FOUND || dot == 0 ? wxString() : file.Mid(dot + 1);
}

bool HasEntryExtension(const wxString& path, const FilePatternEntry& entry) {
    return IsOneOf(TypedExtension(path), entry.extensions);
}

const std::vector<wxString>& WritableImageExtensions() {
    static const std::vector<wxString> writable = [] {
        std::vector<wxString> all;
        for (const FilePatternEntry& e : ImageSaveEntries()) all = Union(all, e.extensions);
        return all;
    }();
    return writable;
}

wxString PathForEntry(const wxString& path, const FilePatternEntry& entry, const wxString& offered) {
    // Past this line the entry has a first extension, which front() below relies on.
    if (path.empty() || entry.extensions.empty() || HasEntryExtension(path, entry)) return path;
    const int slash = path.Find('/', true);
    const bool kept = !offered.empty() && (slash == wxNOT_FOUND ? path : path.Mid(slash + 1)) == offered;
    // With JPEG selected, a typed "a.png" stays, but an offered "a.png" left unchanged goes on to
    // the next line and becomes "a.jpg".
    if (!kept && IsOneOf(TypedExtension(path), WritableImageExtensions())) return path;
    if (IsOneOf(TypedExtension(path), KnownImageExtensions())) return ForceExtension(path, entry.extensions.front());
    return path + "." + entry.extensions.front();
}

wxString VideoPathForFilter(const wxString& path, const wxString& format, int filterIndex) {
    // Index 0 is the container's entry: for MP4, "clip.mov" stays and "clip.v2" becomes
    // "clip.v2.mp4".
    if (filterIndex != 0 || path.empty() || format.empty()) return path;
    if (IsOneOf(TypedExtension(path), KnownVideoExtensions())) return path;
    return path + "." + format.Lower();
}
