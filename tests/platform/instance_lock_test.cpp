// The single-instance lock: judged by a lock the system releases with the process, never by the
// process id a file holds.
#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"

namespace {

TEST(InstanceLock, AFileHoldingALiveUnrelatedProcessIdDoesNotBlock) {
    vptest::TempDir folder;
    // Left behind by a power loss; the id now belongs to another running process (here init,
    // and this test's parent).
    for (pid_t live : {pid_t(1), ::getppid()}) {
        std::ofstream(folder.file("MyApp-user")) << live << "\n";
        InstanceLock lock;
        EXPECT_EQ(InstanceLock::Result::Taken, lock.Take(folder.path(), "MyApp-user")) << live;
        EXPECT_TRUE(lock.Held());
    }
}

TEST(InstanceLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    vptest::TempDir folder;
    InstanceLock first, second;
    ASSERT_EQ(InstanceLock::Result::Taken, first.Take(folder.path(), "lock"));
    EXPECT_EQ(InstanceLock::Result::HeldElsewhere, second.Take(folder.path(), "lock"));
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_EQ(InstanceLock::Result::Taken, second.Take(folder.path(), "lock"));
    std::ifstream in(folder.file("lock"));
    long pid = 0;
    in >> pid;
    EXPECT_EQ(::getpid(), pid);
}

TEST(InstanceLock, TheLockEndsWithTheProcessThatHeldIt) {
    vptest::TempDir folder;
    int ready[2];
    ASSERT_EQ(0, ::pipe(ready));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock lock;
        const char c = lock.Take(folder.path(), "lock") == InstanceLock::Result::Taken ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        for (;;) ::pause();  // killed without any clean-up, as in a crash
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(1, ::read(ready[0], &c, 1));
    ::close(ready[0]);
    ASSERT_EQ('y', c);
    InstanceLock lock;
    EXPECT_EQ(InstanceLock::Result::HeldElsewhere, lock.Take(folder.path(), "lock"));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(InstanceLock::Result::Taken, lock.Take(folder.path(), "lock"));
}

TEST(InstanceLock, OddFilesAndFoldersHoldNoLock) {
    vptest::TempDir folder;
    ASSERT_EQ(0, ::mkfifo(folder.file("fifo").c_str(), 0600));
    ASSERT_EQ(0, ::symlink("/dev/null", folder.file("link").c_str()));
    InstanceLock lock;
    // Something else under the lock's name is a lock that cannot be taken, not a missing one.
    EXPECT_EQ(InstanceLock::Result::NotALockFile, lock.Take(folder.path(), "fifo"));
    EXPECT_EQ(InstanceLock::Result::NotALockFile, lock.Take(folder.path(), "link"));
    EXPECT_EQ(InstanceLock::Result::Unavailable, lock.Take(folder.file("missing"), "lock"));
    EXPECT_EQ(InstanceLock::Result::Unavailable, lock.Take("", "lock"));
    EXPECT_FALSE(lock.Held());
}

TEST(InstanceLock, TheRuntimeFolderFirst) {
    vptest::TempDir runtime;
    {
        vptest::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().c_str());
        EXPECT_EQ(runtime.path(), InstanceLock::Folder("/per/user"));
    }
    for (const char* value : {"", "relative/run", "/no/such/folder"}) {
        vptest::ScopedEnv env("XDG_RUNTIME_DIR", value);
        EXPECT_EQ("/per/user", InstanceLock::Folder("/per/user")) << value;
    }
}

// A FIFO, a link to a device or to a regular file, a folder: none of them can be locked for good,
// so none lets the start go on as if no other instance could run; the path is there to be named.
TEST(InstanceLock, AnythingButARegularFileUnderTheNameCannotBeTaken) {
    vptest::TempDir folder;
    std::ofstream(folder.file("target")) << "";
    ASSERT_EQ(0, ::mkfifo(folder.file("fifo").c_str(), 0600));
    ASSERT_EQ(0, ::symlink("/dev/zero", folder.file("zero").c_str()));
    ASSERT_EQ(0, ::symlink(folder.file("target").c_str(), folder.file("link").c_str()));
    ASSERT_EQ(0, ::mkdir(folder.file("dir").c_str(), 0700));
    for (const char* name : {"fifo", "zero", "link", "dir"}) {
        InstanceLock lock;
        EXPECT_EQ(InstanceLock::Result::NotALockFile, lock.Take(folder.path(), name)) << name;
        EXPECT_FALSE(lock.Held()) << name;
        EXPECT_EQ(lock.Path(), folder.file(name)) << name;
        // Nothing was written through the name.
        struct stat info;
        ASSERT_EQ(0, ::lstat(folder.file(name).c_str(), &info)) << name;
        EXPECT_FALSE(S_ISREG(info.st_mode)) << name;
    }
    struct stat info;
    ASSERT_EQ(0, ::stat(folder.file("target").c_str(), &info));
    EXPECT_EQ(info.st_size, 0);
}

}  // namespace
