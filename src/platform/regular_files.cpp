/*
 * Reads regular files up to a size limit and answers questions about paths. ReadRegularFile does
 * the actual reading; OpenRegularFileCopy calls it and wraps the resulting text in a FILE* whose
 * callbacks are those of MemoryCopy. The reader of that stream therefore never touches the file
 * itself.
 */
#include "platform/regular_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <climits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The state behind one stream, owned by it once fopencookie succeeds: fclose calls Close, which
// deletes it.
struct MemoryCopy {
    std::string text;
    std::size_t position;

    static ssize_t Read(void* cookie, char* buffer, std::size_t size) {
        auto* self = static_cast<MemoryCopy*>(cookie);
        // position never passes the size of the text, so the subtraction cannot wrap. At the end n
        // is 0, which stdio takes as end of file.
        const std::size_t n = std::min(size, self->text.size() - self->position);
        std::memcpy(buffer, self->text.data() + self->position, n);
        self->position += n;
        return static_cast<ssize_t>(n);
    }
    static int Close(void* cookie) {
        delete static_cast<MemoryCopy*>(cookie);
        return 0;
    }
};

}  // namespace

RegularFileRead ReadRegularFile(const std::string& path, std::size_t limit, std::string* text) {
    text->clear();
    if (path.empty()) return RegularFileRead::Missing;
    // O_NONBLOCK: opening a FIFO does not wait for a writer; O_NOCTTY: a terminal is not taken.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return RegularFileRead::Missing;
    struct stat info;
    // The open descriptor is checked rather than the path, so the file examined is the one that is
    // read, even if the name changes hands meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return RegularFileRead::NotRegular;
    }
    char buffer[4096];
    while (text->size() < limit) {
        // The last request shrinks to what the limit leaves: with a limit of 5000, a large file is
        // read as 4096 and then 904 bytes.
        const std::size_t want = std::min(sizeof buffer, limit - text->size());
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text->append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return RegularFileRead::Read;
}

std::FILE* OpenRegularFileCopy(const std::string& path, std::size_t limit, RegularFileRead* result) {
    std::string text;
    const RegularFileRead read = ReadRegularFile(path, limit, &text);
    if (result) *result = read;
    if (read != RegularFileRead::Read) return nullptr;
    // A stream over the copy in memory (nothing is written anywhere); closing it frees the copy.
    auto* copy = new MemoryCopy{std::move(text), 0};
    cookie_io_functions_t functions{};
    functions.read = &MemoryCopy::Read;
    functions.close = &MemoryCopy::Close;
    std::FILE* file = ::fopencookie(copy, "r", functions);
    // Without a stream nothing will call Close, so the copy is freed here.
    if (!file) delete copy;
    return file;
}

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Not the plain opposite of IsRegularFile: both are false when stat fails or the path is empty.
bool IsExistingNonRegularFile(const std::string& path) {
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    std::vector<char> folder(PATH_MAX);
    // When the current folder cannot be had, the path goes back still relative.
    if (!::getcwd(folder.data(), folder.size())) return path;
    std::string absolute(folder.data());
    // The root folder already ends in a slash and gets no second one.
    if (absolute.empty() || absolute.back() != '/') absolute += '/';
    return absolute + path;
}
