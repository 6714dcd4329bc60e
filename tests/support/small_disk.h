// A small file system of its own for tests of full and read-only disks: a tmpfs mounted over a
// fresh folder for the object's lifetime, and a filler file that leaves an exact number of free
// bytes. Mounting
// needs the right to mount (root in CI): Mounted() is false, and why() says what the system
// answered, where it is refused; the test then skips.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"

extern char** environ;

namespace vptest {

// Runs a program from an argument vector; its exit code, or -1 when it could not run or died.
inline int RunQuietly(const std::vector<std::string>& argv, std::string* error = nullptr) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], 2);
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], 1);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(errorPipe[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(errorPipe[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
        if (n > 0) text.append(buffer, static_cast<size_t>(n));
    ::close(errorPipe[0]);
    if (spawned != 0) {
        if (error) *error = argv[0] + ": " + std::strerror(spawned);
        return -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (error) *error = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SmallDisk {
public:
    explicit SmallDisk(int kilobytes) {
        mounted_ = RunQuietly({"mount", "-t", "tmpfs", "-o", "size=" + std::to_string(kilobytes) + "k", "tmpfs",
                               folder_.path()},
                              &why_) == 0;
    }
    ~SmallDisk() {
        if (mounted_) RunQuietly({"umount", folder_.path()});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::string& path() const { return folder_.path(); }
    std::string file(const std::string& name) const { return folder_.file(name); }

    // Mounts the disk again read-only (writing there then fails with EROFS, for root too).
    bool MakeReadOnly() { return mounted_ && RunQuietly({"mount", "-o", "remount,ro", folder_.path()}, &why_) == 0; }

    // Every name at the top of the disk, hidden ones too, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(folder_.path().c_str())) {
            while (dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            ::closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The bytes a program may still write there.
    std::uint64_t FreeBytes() const {
        struct statvfs info;
        if (::statvfs(folder_.path().c_str(), &info) != 0) return 0;
        return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    }
    // The file system's block: free space comes in whole blocks.
    std::uint64_t BlockSize() const {
        struct statvfs info;
        return ::statvfs(folder_.path().c_str(), &info) == 0 ? info.f_frsize : 4096;
    }

    // Grows or shrinks the filler file `name` until exactly `bytes` (a multiple of BlockSize())
    // are free; false when that cannot be reached.
    bool LeaveFree(std::uint64_t bytes, const std::string& name = "filler") {
        const std::string filler = folder_.file(name);
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        struct stat info;
        bool ok = ::fstat(fd, &info) == 0;
        const std::uint64_t free = FreeBytes();
        std::int64_t size = ok ? info.st_size : 0;
        size += static_cast<std::int64_t>(free) - static_cast<std::int64_t>(bytes);
        if (size < 0) ok = false;
        if (ok) ok = ::ftruncate(fd, 0) == 0;
        // Written, not only sized: tmpfs counts the blocks a file holds.
        const std::vector<char> zeros(1 << 16, 0);
        for (std::int64_t done = 0; ok && done < size;) {
            const ssize_t n = ::write(fd, zeros.data(), static_cast<size_t>(std::min<std::int64_t>(size - done, zeros.size())));
            if (n <= 0) ok = false;
            else done += n;
        }
        ::close(fd);
        return ok && FreeBytes() == bytes;
    }

private:
    TempDir folder_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace vptest
