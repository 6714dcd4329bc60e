// The single-instance lock: a file whose lock the system holds for the process and releases
// when the process ends, however it ends (a crash, a kill, a power loss), so a file left behind
// never blocks a start. What the file holds (the process id) is for people only; nothing judges it.
// Used on the GUI thread at start-up and at the end; one object holds at most one lock.
#pragma once

#include <string>

class InstanceLock {
public:
    enum class Result {
        Taken,        // this process holds the lock now
        HeldElsewhere,  // another running process holds it
        NotALockFile,   // something that is not a regular file (a FIFO, a link, a device, a
                        // folder) has the lock's name: the lock cannot be taken, no lock is held
        Unavailable,    // the file cannot be made (no folder, no permission): no lock is held
    };

    InstanceLock() = default;
    ~InstanceLock();  // releases the lock
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock of the file `name` in `folder` (made with mode 0600 when missing).
    Result Take(const std::string& folder, const std::string& name);
    // Gives the lock up (a program started afterwards can take it); harmless when none is held.
    void Release();
    bool Held() const { return fd_ >= 0; }
    // The lock file's path of the last Take (empty before the first).
    const std::string& Path() const { return path_; }
    // Why the last Take gave Unavailable (an errno value); 0 otherwise.
    int Error() const { return error_; }

    // The session's runtime folder: $XDG_RUNTIME_DIR (emptied by the system at log-out) when it
    // names a folder by an absolute path, else `fallback`.
    static std::string Folder(const std::string& fallback);

private:
    int fd_ = -1;
    std::string path_;
    int error_ = 0;
};
