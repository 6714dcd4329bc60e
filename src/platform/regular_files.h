// Reading files that come from outside without being stopped by them: a FIFO, a device or a link
// to one would block a reader or never end, so only regular files are read, and only up to a
// size limit. Paths are UTF-8. Pure functions of the file system, safe on any thread.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// How a read went.
enum class RegularFileRead {
    Missing,     // no such file, or it cannot be opened
    NotRegular,  // a FIFO, a device, a folder, a socket (also behind a link): nothing was read
    Read,        // the first `limit` bytes (or all of a smaller file) are in the text
};

// Reads at most `limit` bytes of the regular file at `path` into *text (emptied first). The open
// never waits for a writer.
RegularFileRead ReadRegularFile(const std::string& path, std::size_t limit, std::string* text);

// The same read into a stream of its own (for readers that take a FILE*); null unless the result
// is Read. The caller closes the stream with fclose.
std::FILE* OpenRegularFileCopy(const std::string& path, std::size_t limit, RegularFileRead* result = nullptr);

// True when `path` names a regular file (following links).
bool IsRegularFile(const std::string& path);

// True when something exists at `path` that is not a regular file (following links): a FIFO, a
// device, a folder, a socket. False for a regular file and for a missing one.
bool IsExistingNonRegularFile(const std::string& path);

// The absolute form of a path: a relative one is taken from the current folder; an absolute one
// and the empty path are returned as they are. Nothing else is changed (no link is resolved).
std::string AbsolutePath(const std::string& path);
