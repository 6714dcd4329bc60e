// Crash reporter: on a fatal signal it writes a short report (signal, product, version and a
// backtrace) into the "crashes" folder of the per-user folder and lets the process end. It keeps
// everything on this machine; nothing is ever sent anywhere.
#pragma once

#include <cstdint>
#include <string>

class MiniDmpSender {
public:
    // Same arguments as the crash-reporting service the program was written for: the crash
    // database name, the application name, its version, an application identifier (may be null)
    // and flags. The database name and flags are kept for the report only.
    MiniDmpSender(const wchar_t* database, const wchar_t* application, const wchar_t* version,
                  const wchar_t* appIdentifier, uint32_t flags);
    ~MiniDmpSender();
    MiniDmpSender(const MiniDmpSender&) = delete;
    MiniDmpSender& operator=(const MiniDmpSender&) = delete;

    // Folder the reports go to ("<per-user folder>/crashes"); empty when there is no per-user folder.
    const std::string& reportFolder() const { return folder_; }

    // Writes a report for the given signal now and returns its path (empty when it could not be
    // written). The signal handler calls the same code; tests call it directly.
    std::string WriteReport(int signal);

private:
    std::string folder_;
    std::string header_;
};
