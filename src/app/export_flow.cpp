/*
 * Carries out the shared steps around an export: the dialog and file choice go through the
 * environment's hooks, while ForceExtension and SelectionRange compute their results from their
 * arguments alone.
 */
#include "app/export_flow.h"

#include <algorithm>

#include <wx/dialog.h>
#include <wx/filename.h>

#include "app/export_tools.h"
#include "app/file_patterns.h"

int RunExportDialog(const ExportEnvironment& env, wxDialog& dialog, wxWindow* repaint) {
    dialog.Centre(wxBOTH);
    const int end = ExportRunDialog(env, &dialog);
    if (repaint) repaint->Refresh();
    return end;
}

wxString ChooseExportFile(const ExportEnvironment& env, const wxString& message, const wxString& folder,
                          const wxString& name, const wxString& filter, int* filterIndex,
                          const std::function<wxString(const wxString&, int)>& fixPath, wxWindow* repaint) {
    wxString path = ExportSelectFile(env, message, folder, name, filter, filterIndex);
    if (path.empty()) return path;
    if (fixPath) {
        const wxString fixed = fixPath(path, filterIndex ? *filterIndex : 0);
        // The dialog asked about the name it gave; a name changed here is asked about again.
        if (fixed != path && wxFileName::FileExists(fixed) && !ExportConfirmReplace(env, fixed)) return wxString();
        path = fixed;
    }
    // Refresh only queues the repaint; Update carries it out now, before the caller goes on.
    if (repaint) {
        repaint->Refresh();
        repaint->Update();
    }
    return path;
}

wxString ForceExtension(const wxString& path, const wxString& extension) {
    const int slash = path.Find('/', true);
    // The folder is split off first, so a dot in a folder name is never taken for an extension.
    const wxString folder = slash == wxNOT_FOUND ? wxString() : path.Left(slash + 1);
    wxString file = slash == wxNOT_FOUND ? path : path.Mid(slash + 1);
    const wxString typed = TypedExtension(file);
    const std::vector<wxString>& known = KnownImageExtensions();
    if (!typed.empty() && std::find(known.begin(), known.end(), typed.Lower()) != known.end())
        file.RemoveLast(typed.length() + 1);
    return folder + file + "." + extension;
}

bool SelectionRange(int a, int b, int timelineFrames, int* startFrame, int* endFrame) {
    const int last = std::max(0, timelineFrames - 1);
    // With 10 frames, ends 12 and 3 become 3 and 9, giving the range 4 to 10. Ends 12 and 15 both
    // clamp to 9 and give no range, as does an empty time line.
    const int lo = std::clamp(std::min(a, b), 0, last), hi = std::clamp(std::max(a, b), 0, last);
    if (lo == hi) return false;
    *startFrame = lo + 1;
    *endFrame = hi + 1;
    return true;
}
