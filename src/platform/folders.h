// The program's folder and the per-user folder that holds every file the program writes.
#pragma once

#include <wx/string.h>

// The per-user folder, $XDG_CONFIG_HOME/veilpix (by default ~/.config/veilpix), created with
// mode 0700 when it is missing. Empty when it can be neither found nor made; callers then
// write nothing (see UserDataFile). No trailing separator.
wxString GetUserDataFolder();

// The folder of the program's executable, without a trailing separator.
wxString GetApplicationFolder();

// A file of the per-user folder ("<folder>/<name>"), or the empty string when the folder is
// missing, so that nothing is ever written at the file-system root.
wxString UserDataFile(const wxString& name);

// True once, for the first caller after GetUserDataFolder failed: the program reports the missing
// folder a single time however many places find it missing.
bool TakeUserDataFolderFailure();
