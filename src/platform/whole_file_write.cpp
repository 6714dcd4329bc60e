/*
 * Replaces a file's content by building a complete sibling file and renaming it over the target.
 * CopyWholeFile reads its source into memory and passes the bytes through the string overload to
 * the pointer overload of WriteWholeFile, where the file work is done. That one resolves links
 * first, so the folder, the checks, the temporary name and the rename all concern the same final
 * path. The temporary must lie in the target's own folder, because a rename cannot cross file
 * systems.
 */
#include "platform/whole_file_write.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/regular_files.h"

namespace {

// Longest part of the target's name that goes into the new file's name, so that ".<name>.<tag>"
// stays within the folder's limit on a name's length.
constexpr std::size_t kNamePart = 200;

// "clip" gives ".", "/clip" gives "/" and "/a/clip" gives "/a", so the result can be opened as a
// folder and is not empty for these forms.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name for the new file that no other writer uses: the process, a count and the clock.
std::string TemporaryName(const std::string& folder, const std::string& name) {
    static std::atomic<unsigned> count{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    // The count separates calls that read the same clock value within one process, and the process
    // id separates processes. Unsigned arithmetic makes the overflow of the product harmless.
    const unsigned long long tag = (static_cast<unsigned long long>(now) * 2654435761ull) ^
                                   (static_cast<unsigned long long>(::getpid()) << 20) ^ count.fetch_add(1);
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    // Eight base-36 digits, lowest first and padded with zeros: a tag of 37 gives "11000000". With
    // both dots the name has at most 1 + 200 + 1 + 8 = 210 bytes.
    for (unsigned long long v = tag; suffix.size() < 8; v /= 36) suffix.push_back(digits[v % 36]);
    return (folder == "/" ? std::string() : folder) + "/." + name.substr(0, kNamePart) + "." + suffix;
}

// Writes everything; false with errno set when a write fails or writes nothing.
bool WriteAll(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // A write may take fewer bytes than asked, so each pass continues from `done`, with at
        // most 1 MiB per call.
        const ssize_t n = ::write(fd, data + done, std::min<std::size_t>(size - done, 1u << 20));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A zero return does not set errno, so a value is given here; the caller takes errno as
        // its error, where 0 would mean success.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string FileBehindLink(const std::string& path, int* error) {
    struct stat info;
    // lstat looks at the link itself. A missing path also comes back unchanged, which lets the
    // caller create a new file there.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) {
        if (error) *error = errno;
        return std::string();
    }
    const std::string target = real;
    std::free(real);
    return target;
}

FileWriteResult WriteWholeFile(const std::string& path, const void* data, std::size_t size) {
    FileWriteResult result;
    if (path.empty()) {
        result.error = ENOENT;
        return result;
    }
    // The file the name stands for: a link's target is replaced, the link stays.
    const std::string target = FileBehindLink(path, &result.error);
    if (target.empty()) {
        result.folder = FolderOf(path);
        return result;
    }
    struct stat info;
    result.folder = FolderOf(target);
    bool exists = false;
    mode_t mode = 0;
    if (::stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            result.notRegular = true;
            result.error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
            return result;
        }
        // A rename needs write permission on the folder, not on the file it replaces, so a
        // read-only target has to be refused explicitly.
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            result.error = EACCES;
            return result;
        }
        exists = true;
        mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        result.error = errno;
        return result;
    }

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryName(result.folder, NameOf(target));
        // 0666: the kernel applies the umask, as for any new file.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        // Only a name already taken is worth another attempt; a full disk or a forbidden folder
        // would fail the same way again.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    int error = 0;
    if (!WriteAll(fd, static_cast<const char*>(data), size)) error = errno;
    // Set after the writing, since the umask cut the bits at creation (0666 under umask 022 opens
    // as 0644) and a write can clear set-id bits.
    if (!error && exists && ::fchmod(fd, mode) != 0) error = errno;
    if (!error && ::fsync(fd) != 0) error = errno;
    if (!error) {
        if (::fstat(fd, &info) != 0)
            error = errno;
        else if (info.st_size != static_cast<off_t>(size))
            error = EIO;  // the file is not what was written
    }
    // The descriptor is closed on every path, but an earlier error is kept as the cause. The
    // rename comes after it, so a failed close still leaves the target untouched.
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(temporary.c_str());
        result.error = error;
        return result;
    }
    // The new name on the disk too, not only the bytes.
    const int folder = ::open(result.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return result;
}

FileWriteResult WriteWholeFile(const std::string& path, const std::string& bytes) {
    return WriteWholeFile(path, bytes.data(), bytes.size());
}

FileWriteResult CopyWholeFile(const std::string& from, const std::string& to, std::size_t limit) {
    FileWriteResult result;
    std::string bytes;
    // One byte past the limit tells a full file from an oversized one: with limit 10, a size of 11
    // is refused below and 10 passes.
    const RegularFileRead read = ReadRegularFile(from, limit + 1, &bytes);
    if (read != RegularFileRead::Read) {
        result.notRegular = read == RegularFileRead::NotRegular;
        result.error = result.notRegular ? EINVAL : ENOENT;
        result.folder = FolderOf(to);
        return result;
    }
    if (bytes.size() > limit) {
        result.error = EFBIG;
        result.folder = FolderOf(to);
        return result;
    }
    return WriteWholeFile(to, bytes);
}
