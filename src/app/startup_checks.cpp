/*
 * Builds the message for a missing face detector model and shows it. The message takes its paths
 * from ModelSearchPaths, so it names the same places in the same order.
 */
#include "app/startup_checks.h"

#include <cstdio>

#include <wx/arrstr.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

wxArrayString ModelSearchPaths(const wxString& programFolder, const wxString& currentFolder) {
    wxArrayString paths;
    paths.Add(programFolder + "/data/data6l.dat");
    paths.Add(currentFolder + "/data/data6l.dat");
    return paths;
}

wxString MissingModelMessage(const wxString& programFolder, const wxString& currentFolder) {
    wxString text = _("Some components of the application are missing. Please re-install Veilpix");
    text += "\n\n";
    text += _("The face detector model data6l.dat was not found. It was looked for at:");
    for (const wxString& path : ModelSearchPaths(programFolder, currentFolder)) text += "\n" + path;
    return text;
}

void ReportMissingModel(const wxString& programFolder) {
    const wxString text = MissingModelMessage(programFolder, wxGetCwd());
    std::fprintf(stderr, "%s\n", static_cast<const char*>(text.utf8_str()));
    // Flushed before the message box opens, because wxMessageBox waits for the user and the text
    // should already be out by then.
    std::fflush(stderr);
    wxMessageBox(text, "Message", wxOK | wxCENTRE);
}
