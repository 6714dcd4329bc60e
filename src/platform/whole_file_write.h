// Writing a file whole, so that a failure never spoils the file that was there: the bytes go into
// a new hidden file beside it, every write, the flush to the disk and the close are checked and
// the size written is compared with the size given; only then does the new file take the name
// (a rename, which replaces the old file in one step). On any failure the new file is removed and
// the old one is left byte for byte as it was. The target itself is never opened for writing.
// Libraries that write through a buffered stream (an image writer, a text stream) may lose the
// last buffer without telling; encode into memory and write it here instead.
// Paths are UTF-8. Safe on any thread.
#pragma once

#include <cstddef>
#include <string>

struct FileWriteResult {
    int error = 0;            // the errno of the step that failed (ENOSPC, EROFS, EACCES, ...); 0: written
    bool notRegular = false;  // something else than a regular file has the name (error EISDIR for a
                              // folder, EINVAL for a FIFO, a device, a socket): nothing was written
    std::string folder;       // the folder written into: the target's own (after its links)

    bool ok() const { return error == 0; }
};

// The file a name stands for: where a link at `path` leads (every link followed), else `path`
// itself. Empty, with *error set, when a link leads nowhere.
std::string FileBehindLink(const std::string& path, int* error);

// Writes `size` bytes as the whole new content of the file at `path`. A link is followed: the
// file it names is replaced and the link stays. A file that exists keeps its permission bits; a
// new one gets 0666 less the umask. A file without any write bit is not replaced (EACCES), for
// root too. After the rename the folder is flushed as well.
FileWriteResult WriteWholeFile(const std::string& path, const void* data, std::size_t size);
FileWriteResult WriteWholeFile(const std::string& path, const std::string& bytes);

// Copies the regular file `from` onto `to` the same way (nothing is written when `from` cannot be
// read: ENOENT when it is missing, notRegular when it is not a regular file, EFBIG when it holds
// more than `limit` bytes).
FileWriteResult CopyWholeFile(const std::string& from, const std::string& to, std::size_t limit = 16u << 20);
