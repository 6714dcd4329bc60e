// Writing a file whole: a complete new file takes the name, or nothing changes at all.
#include "platform/whole_file_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "small_disk.h"
#include "test_support.h"

namespace {

// A file that is missing or cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file when
// this returns.
void WriteAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Every name in a folder, hidden ones too.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
        ::closedir(dir);
    }
    // readdir promises no order; sorting lets the callers compare the list with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

// Follows links, so for a link these are the bits of its target. The mask drops the file type, and
// 0 also stands for a name that cannot be looked up.
mode_t ModeOf(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Sets the process's file mode mask for one scope. umask hands back the mask it replaces, which is
// the one way to learn it, and the destructor restores that.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(WholeFileWrite, WhatLiesAtTheNameDecides) {
    // The modes in the table depend on this mask: a file created with 0666 comes out as 0644,
    // whatever mask the test was started with.
    ScopedUmask mask(022);
    struct Case {
        const char* what;
        void (*make)(const vptest::TempDir&);  // puts it at "target"
        int error;
        bool notRegular;
        const char* after;   // the bytes read through "target" afterwards (null: not a file to read)
        mode_t mode;         // its permission bits after a write (a failed one changes none)
        const char* folder = nullptr;  // the folder written into, when not the test's own
    } cases[] = {
        {"nothing", [](const vptest::TempDir&) {}, 0, false, "new", 0644},
        {"a file", [](const vptest::TempDir& d) { WriteAll(d.file("target"), "old bytes"); ::chmod(d.file("target").c_str(), 0640); },
         0, false, "new", 0640},
        {"a file without write bits",
         [](const vptest::TempDir& d) { WriteAll(d.file("target"), "old bytes"); ::chmod(d.file("target").c_str(), 0444); },
         EACCES, false, "old bytes", 0},
        {"a link to a file",
         [](const vptest::TempDir& d) { WriteAll(d.file("real"), "old bytes"); (void)!::symlink("real", d.file("target").c_str()); },
         0, false, "new", 0644},
        {"a folder", [](const vptest::TempDir& d) { ::mkdir(d.file("target").c_str(), 0755); }, EISDIR, true, nullptr, 0},
        {"a FIFO", [](const vptest::TempDir& d) { ::mkfifo(d.file("target").c_str(), 0600); }, EINVAL, true, nullptr, 0},
        {"a link to a device", [](const vptest::TempDir& d) { (void)!::symlink("/dev/null", d.file("target").c_str()); },
         EINVAL, true, nullptr, 0, "/dev"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vptest::TempDir dir;
        c.make(dir);
        // Taken after make has run, so it holds what the case itself put there, such as "real"
        // beside the link.
        const std::vector<std::string> before = Names(dir.path());
        const mode_t modeBefore = ModeOf(dir.file("target"));
        const FileWriteResult r = WriteWholeFile(dir.file("target"), std::string("new"));
        EXPECT_EQ(r.error, c.error) << std::strerror(r.error);
        EXPECT_EQ(r.ok(), c.error == 0);
        EXPECT_EQ(r.notRegular, c.notRegular);
        // For a link the folder reported is that of the file it leads to: "/dev" for the link to
        // the device, and the test's own folder for the link to "real".
        EXPECT_EQ(r.folder, c.folder ? c.folder : dir.path());
        if (c.after) {
            EXPECT_EQ(ReadAll(dir.file("target")), c.after);
        }
        // A failed write is compared with the mode seen before it, so the 0 in the failing rows is
        // a filler that is not looked at.
        EXPECT_EQ(ModeOf(dir.file("target")), c.error ? modeBefore : c.mode);
        // The name's kind stays (a link stays a link), and nothing is left beside it.
        std::vector<std::string> expected = before;
        // The "nothing" row is the one that starts with an empty folder; there the write adds the
        // name.
        if (expected.empty()) expected = {"target"};
        EXPECT_EQ(Names(dir.path()), expected);
        struct stat info;
        // The row's description selects this check, so a new row about a link needs the word
        // "link" in it. lstat looks at the name itself, where stat would follow it.
        if (std::string(c.what).find("link") != std::string::npos) {
            ASSERT_EQ(::lstat(dir.file("target").c_str(), &info), 0);
            EXPECT_TRUE(S_ISLNK(info.st_mode));
        }
    }
    // A folder that does not exist.
    vptest::TempDir dir;
    // A missing parent and an empty name give the same error, and the missing parent is not
    // created.
    EXPECT_EQ(WriteWholeFile(dir.file("missing/target"), std::string("new")).error, ENOENT);
    EXPECT_EQ(WriteWholeFile("", std::string("new")).error, ENOENT);
    EXPECT_TRUE(Names(dir.path()).empty());
}

// The longest name a folder takes: the new file's own name beside it still fits.
TEST(WholeFileWrite, ALongNameIsWritten) {
    vptest::TempDir dir;
    // The length is 255, or less where the file system allows less. A temporary name built by
    // adding to this one would be too long.
    const std::string name(std::min<long>(255, ::pathconf(dir.path().c_str(), _PC_NAME_MAX)), 'n');
    ASSERT_TRUE(WriteWholeFile(dir.file(name), std::string("bytes")).ok());
    EXPECT_EQ(ReadAll(dir.file(name)), "bytes");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{name});
}

// A write that stops part way (here the process's file-size limit, as a full disk would stop
// it): the old file stays as it was and the part written goes.
TEST(WholeFileWrite, AWriteCutShortKeepsTheOldFile) {
    vptest::TempDir dir;
    WriteAll(dir.file("settings"), "old bytes");
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG instead.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered; the hard one stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 10000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 50000 bytes against a limit of 10000: the write begins normally and fails part way. The
    // limit is lifted straight afterwards, before the test does anything else.
    const FileWriteResult r = WriteWholeFile(dir.file("settings"), std::string(50000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(r.error, EFBIG);
    EXPECT_EQ(ReadAll(dir.file("settings")), "old bytes");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"settings"});
}

TEST(WholeFileWrite, AFullDiskKeepsTheOldFileAndAFileThatJustFitsIsWritten) {
    vptest::SmallDisk disk(256);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << disk.why();
    const std::uint64_t block = disk.BlockSize();
    WriteAll(disk.file("picture"), "old bytes");
    // One byte more than ten blocks, so the data takes eleven: with blocks of 4096 bytes it is
    // 40961 bytes. Ten free blocks are therefore just too few, and eleven are enough.
    const std::string bytes(10 * block + 1, 'p');
    struct Case {
        std::uint64_t freeBlocks;
        int error;
    } cases[] = {{0, ENOSPC}, {10, ENOSPC}, {11, 0}};
    // The case that succeeds must stay last, because the failing ones expect "old bytes" still to
    // be there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freeBlocks);
        ASSERT_TRUE(disk.LeaveFree(c.freeBlocks * block)) << disk.FreeBytes();
        const FileWriteResult r = WriteWholeFile(disk.file("picture"), bytes);
        EXPECT_EQ(r.error, c.error) << std::strerror(r.error);
        EXPECT_EQ(r.folder, disk.path());
        EXPECT_TRUE(ReadAll(disk.file("picture")) == (c.error ? "old bytes" : bytes));
        // "filler" is what takes up the space on the disk; a third name would be a part-written
        // file left behind.
        EXPECT_EQ(disk.Names(), (std::vector<std::string>{"filler", "picture"}));
    }
}

TEST(WholeFileWrite, ACopyIsWrittenWholeFromARegularFileOnly) {
    vptest::TempDir dir;
    WriteAll(dir.file("language.txt"), "de");
    WriteAll(dir.file("language2.txt"), "fr");
    // The target already exists with other bytes, so this covers replacing a file, not just
    // creating one.
    ASSERT_TRUE(CopyWholeFile(dir.file("language.txt"), dir.file("language2.txt")).ok());
    EXPECT_EQ(ReadAll(dir.file("language2.txt")), "de");

    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    WriteAll(dir.file("big"), std::string(100, 'b'));
    struct Case {
        const char* from;
        std::size_t limit;
        int error;
        bool notRegular;
    } cases[] = {{"missing", 1000, ENOENT, false}, {"fifo", 1000, EINVAL, true}, {"big", 99, EFBIG, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        const FileWriteResult r = CopyWholeFile(dir.file(c.from), dir.file("language2.txt"), c.limit);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.notRegular, c.notRegular);
        EXPECT_EQ(ReadAll(dir.file("language2.txt")), "de") << "the copy there stays";
    }
    // None of the three failed copies left a file of its own behind.
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"big", "fifo", "language.txt", "language2.txt"}));
}

}  // namespace
