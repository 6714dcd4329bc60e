/*
 * Works out the per-user folder from the environment, making it when needed, and the folder of the
 * executable. Nothing is cached: GetUserDataFolder looks again on every call, and UserDataFile
 * builds on it. The two share g_failureState with TakeUserDataFolderFailure, which moves only
 * forward, from 0 to 1 to 2.
 */
#include "platform/folders.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include <wx/filename.h>
#include <wx/stdpaths.h>

namespace {
std::atomic<int> g_failureState{0};  // 0: no failure, 1: failed and not yet reported, 2: reported

// Empty when neither variable holds an absolute path.
std::string ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config";
    return std::string();
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

wxString GetUserDataFolder() {
    std::string base = ConfigHome();
    if (!base.empty()) {
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        std::string folder = base + "/veilpix";
        if (IsDirectory(folder)) return wxString::FromUTF8(folder);
        // The configuration home itself may be missing on a fresh account.
        if (!IsDirectory(base)) ::mkdir(base.c_str(), 0700);
        // Another process may make the folder after the check above; EEXIST is then a success,
        // provided that the name belongs to a folder.
        if (::mkdir(folder.c_str(), 0700) == 0 || (errno == EEXIST && IsDirectory(folder)))
            return wxString::FromUTF8(folder);
    }
    int expected = 0;
    // Only 0 becomes 1, so a failure after the report (2) does not bring up a second one.
    g_failureState.compare_exchange_strong(expected, 1);
    return wxString();
}

bool TakeUserDataFolderFailure() {
    int expected = 1;
    return g_failureState.compare_exchange_strong(expected, 2);
}

wxString UserDataFile(const wxString& name) {
    wxString folder = GetUserDataFolder();
    if (folder.empty()) return wxString();
    return folder + "/" + name;
}

wxString GetApplicationFolder() {
    wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    wxString path = exe.GetPath();
    while (path.size() > 1 && path.EndsWith("/")) path.RemoveLast();
    return path;
}
