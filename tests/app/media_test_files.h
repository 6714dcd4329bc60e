// Files the open tests refuse: a truncated copy of an MP4 fixture and a text file named .mp4,
// each with the words the tools give for it; and a folder of stand-in tools.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "test_support.h"

namespace mediatest {

struct DamagedMedia {
    const char* name;    // the file's name in the test's folder
    const char* reason;  // what the tool says of it
};

inline constexpr DamagedMedia kDamagedMedia[] = {{"truncated.mp4", "moov atom not found"},
                                                 {"text.mp4", "Invalid data found when processing input"}};

// Writes the files of kDamagedMedia into `folder`, the truncated one from `mp4` (whose index
// comes last: its first 20 kB hold no index).
inline void WriteDamagedMedia(const std::string& mp4, const vptest::TempDir& folder) {
    std::ifstream in(mp4, std::ios::binary);
    std::string head(20000, '\0');
    in.read(&head[0], static_cast<std::streamsize>(head.size()));
    std::ofstream(folder.file("truncated.mp4"), std::ios::binary) << head;
    std::ofstream(folder.file("text.mp4")) << "plain text\n";
}

// Makes `folder` a place on the PATH where the tool `name` is the shell script `script` and the
// other tool (`other`) is the system's own.
inline std::string WriteStandInTool(const vptest::TempDir& folder, const char* name, const std::string& script,
                                    const char* other) {
    const std::string path = folder.file(name);
    std::ofstream(path) << "#!/bin/sh\n" << script;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    std::filesystem::create_symlink(std::string("/usr/bin/") + other, folder.file(other));
    return path;
}

}  // namespace mediatest
