// The start-up's component check, as text: what is missing and where it was looked for.
// Pure functions of their arguments (no GUI, no globals); any thread.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// The files where the detector model is looked for, in order: beside the program
// ("<program>/data/data6l.dat"), then under the current folder ("<cwd>/data/data6l.dat"), both
// as full paths.
wxArrayString ModelSearchPaths(const wxString& programFolder, const wxString& currentFolder);

// The message shown when the model is missing: the re-install request, then which file is
// missing and every full path where it was looked for, one a line.
wxString MissingModelMessage(const wxString& programFolder, const wxString& currentFolder);

// Shows MissingModelMessage for the program's folder and the current folder, and writes it to the
// standard error as well (the program may run where nobody sees a window).
void ReportMissingModel(const wxString& programFolder);
