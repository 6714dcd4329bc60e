#include "app/file_patterns.h"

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

bool HasEntryExtension(const wxString& path, const FilePatternEntry& entry) {
    const wxString extension = wxFileName(path).GetExt().Lower();
    for (const wxString& e : entry.extensions)
        if (extension == e) return true;
    return false;
}

wxString PathForEntry(const wxString& path, const FilePatternEntry& entry) {
    if (path.empty() || entry.extensions.empty() || HasEntryExtension(path, entry)) return path;
    return ForceExtension(path, entry.extensions.front());
}
