// The export's move into place across file systems when the target's folder is renamed while the
// bytes are copied: the clean-up and the rename act on the folder written into, so nothing hidden
// is left there, and a finished copy takes the target's name in that folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/export_tools.h"
#include "small_disk.h"
#include "test_support.h"

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Copies everything from one descriptor to the other; false with errno set on failure.
bool CopyAllBytes(int from, int to) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(from, buffer, sizeof buffer)) != 0;) {
        if (n < 0) return false;
        if (::write(to, buffer, static_cast<size_t>(n)) != n) return false;
    }
    return true;
}

}  // namespace

TEST(ExportMove, AFolderRenamedDuringTheCopyKeepsNoHiddenCopyAndGetsTheFile) {
    vptest::SmallDisk disk(256);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << disk.why();
    vptest::TempDir here;
    struct Case {
        const char* label;
        bool copyFails;  // the copy fails part way (the disk full) after the rename
        bool existing;   // a file is at the target's name
    } cases[] = {{"the copy fails", true, true}, {"the copy ends, a file replaced", false, true},
                 {"the copy ends, a new file", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string folder = disk.file("videos"), renamed = disk.file("videos-renamed");
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        if (c.existing) std::ofstream(folder + "/clip.mp4") << "old";
        const std::string from = here.file("finished.mp4");
        std::ofstream(from) << "new bytes of the video";
        SetExportCopyFunction([&](int fromFd, int toFd) {
            if (::rename(folder.c_str(), renamed.c_str()) != 0) return false;
            if (!CopyAllBytes(fromFd, toFd)) return false;
            if (c.copyFails) errno = ENOSPC;
            return !c.copyFails;
        });
        wxString reason;
        const bool moved = MoveIntoPlace(wxString::FromUTF8(from), wxString::FromUTF8(folder + "/clip.mp4"), &reason);
        SetExportCopyFunction({});
        EXPECT_EQ(moved, !c.copyFails) << reason;
        ASSERT_FALSE(vptest::FileExists(folder)) << "the folder was renamed";
        std::vector<std::string> expected;
        if (c.existing || !c.copyFails) expected.push_back("clip.mp4");
        EXPECT_EQ(Names(renamed), expected) << "what the renamed folder holds";
        if (c.copyFails) {
            EXPECT_FALSE(reason.empty());
            EXPECT_EQ(Bytes(renamed + "/clip.mp4"), c.existing ? "old" : "");
            EXPECT_EQ(Bytes(from), "new bytes of the video") << "the source stays";
        } else {
            EXPECT_EQ(Bytes(renamed + "/clip.mp4"), "new bytes of the video");
            EXPECT_FALSE(vptest::FileExists(from)) << "the source was moved";
        }
        for (const std::string& name : Names(renamed)) ::unlink((renamed + "/" + name).c_str());
        ASSERT_EQ(::rmdir(renamed.c_str()), 0);
        ::unlink(from.c_str());
    }
}
