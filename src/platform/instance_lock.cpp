#include "platform/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

InstanceLock::~InstanceLock() { Release(); }

InstanceLock::Result InstanceLock::Take(const std::string& folder, const std::string& name) {
    Release();
    path_.clear();
    error_ = 0;
    if (folder.empty() || name.empty()) {
        error_ = ENOENT;
        return Result::Unavailable;
    }
    const std::string path = folder + "/" + name;
    path_ = path;
    // No link is followed and nothing but a regular file is used (a FIFO would block the open).
    // O_CLOEXEC: a program started from this one does not inherit, and so keep, the lock.
    // Anything else under the lock's name could stand for a lock that another start cannot see:
    // such a lock cannot be taken.
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return Result::NotALockFile;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        if (errno == ELOOP || errno == EISDIR || errno == ENXIO) return Result::NotALockFile;
        error_ = errno;
        return Result::Unavailable;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Result::NotALockFile;
    }
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool busy = errno == EWOULDBLOCK;
        if (!busy) error_ = errno;
        ::close(fd);
        return busy ? Result::HeldElsewhere : Result::Unavailable;
    }
    // The holder's process id, for whoever looks at the file.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
        (void)written;
    }
    fd_ = fd;
    return Result::Taken;
}

void InstanceLock::Release() {
    if (fd_ < 0) return;
    // The file stays: removing it while another start has it open could give two holders.
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

std::string InstanceLock::Folder(const std::string& fallback) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        struct stat info;
        if (::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode)) return runtime;
    }
    return fallback;
}
