// One run per per-user folder, whatever the session's runtime folder is.
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include <sys/stat.h>

#include "small_disk.h"
#include "test_support.h"

namespace {

using Result = InstanceLock::Result;

// A second start while a first one runs, in every pairing of folders.
TEST(SingleInstance, ASecondStartOnTheSamePerUserFolderIsRefusedWhateverItsRuntimeFolder) {
    vptest::TempDir u1, u2, r1, r2, other;
    std::ofstream(other.file("file")) << "";
    const std::string unusable = other.file("file") + "/run";  // its parent is a regular file
    vptest::SmallDisk readOnly(64);
    const bool haveReadOnly = readOnly.Mounted() && readOnly.MakeReadOnly();
    struct Case {
        const char* what;
        std::string firstUser, firstRuntime, secondUser, secondRuntime;
        Result second;
        std::string refusedBy;  // the lock file the refusal names
        bool needsReadOnly = false;
    } cases[] = {
        {"two runtime folders", u1.path(), r1.path(), u1.path(), r2.path(), Result::HeldElsewhere, u1.file("MyApp-u")},
        {"a runtime folder and none", u1.path(), r1.path(), u1.path(), "", Result::HeldElsewhere, u1.file("MyApp-u")},
        {"none and a runtime folder", u1.path(), "", u1.path(), r1.path(), Result::HeldElsewhere, u1.file("MyApp-u")},
        {"no runtime folder", u1.path(), "", u1.path(), "", Result::HeldElsewhere, u1.file("MyApp-u")},
        {"an unusable runtime folder", u1.path(), unusable, u1.path(), unusable, Result::HeldElsewhere,
         u1.file("MyApp-u")},
        {"a read-only runtime folder", u1.path(), readOnly.path(), u1.path(), readOnly.path(), Result::HeldElsewhere,
         u1.file("MyApp-u"), true},
        {"the runtime folder is the per-user folder", u1.path(), u1.path(), u1.path(), r1.path(),
         Result::HeldElsewhere, u1.file("MyApp-u")},
        // One user's runs still refuse each other in the session's folder, as before.
        {"two per-user folders, one runtime folder", u1.path(), r1.path(), u2.path(), r1.path(),
         Result::HeldElsewhere, r1.file("MyApp-u")},
        {"nothing shared", u1.path(), r1.path(), u2.path(), r2.path(), Result::Taken, u2.file("MyApp-u")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsReadOnly && !haveReadOnly) {
            std::cout << "skipped \"" << c.what << "\": cannot mount a read-only file system here: " << readOnly.why()
                      << "\n";
            continue;
        }
        SingleInstance first, second;
        ASSERT_EQ(first.Take(c.firstUser, c.firstRuntime, "MyApp-u"), Result::Taken);
        EXPECT_TRUE(first.GuardsUserFolder());
        EXPECT_EQ(second.Take(c.secondUser, c.secondRuntime, "MyApp-u"), c.second);
        EXPECT_EQ(second.Path(), c.refusedBy);
        EXPECT_EQ(second.Held(), c.second == Result::Taken);
        // Once the first run has ended the second one starts.
        first.Release();
        EXPECT_EQ(second.Take(c.secondUser, c.secondRuntime, "MyApp-u"), Result::Taken);
        EXPECT_TRUE(second.GuardsUserFolder());
    }
}

// A per-user folder that cannot hold the lock: the start goes on (Unavailable, naming the file and
// the reason) but may remove nothing there; the runtime folder's lock still refuses another start.
TEST(SingleInstance, APerUserFolderThatCannotHoldTheLockGuardsNothing) {
    vptest::TempDir other, runtime;
    std::ofstream(other.file("file")) << "";
    vptest::SmallDisk readOnly(64);
    if (readOnly.Mounted()) std::ofstream(readOnly.file("settings")) << "";
    const bool haveReadOnly = readOnly.Mounted() && readOnly.MakeReadOnly();
    struct Case {
        const char* what;
        std::string folder;
        int error;
    } cases[] = {{"a folder under a regular file", other.file("file") + "/veilpix", ENOTDIR},
                 {"a read-only folder", readOnly.path(), EROFS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.error == EROFS && !haveReadOnly) {
            std::cout << "skipped \"" << c.what << "\": cannot mount a read-only file system here: " << readOnly.why()
                      << "\n";
            continue;
        }
        SingleInstance lock, another;
        EXPECT_EQ(lock.Take(c.folder, runtime.path(), "MyApp-u"), Result::Unavailable);
        EXPECT_FALSE(lock.GuardsUserFolder());
        EXPECT_TRUE(lock.Held()) << "the runtime folder's lock";
        EXPECT_EQ(lock.Path(), c.folder + "/MyApp-u");
        EXPECT_EQ(lock.Error(), c.error) << std::strerror(lock.Error());
        EXPECT_EQ(another.Take(c.folder, runtime.path(), "MyApp-u"), Result::HeldElsewhere);
        EXPECT_EQ(another.Path(), runtime.file("MyApp-u"));
    }
    // No per-user folder at all: nothing to name.
    SingleInstance none;
    EXPECT_EQ(none.Take("", "", "MyApp-u"), Result::Unavailable);
    EXPECT_TRUE(none.Path().empty());
    EXPECT_FALSE(none.Held());
}

// Something that is not a regular file under either name refuses the start, naming it, and
// leaves no lock held.
TEST(SingleInstance, AnOddFileUnderEitherNameRefusesTheStart) {
    for (bool inRuntime : {false, true}) {
        SCOPED_TRACE(inRuntime ? "in the runtime folder" : "in the per-user folder");
        vptest::TempDir user, runtime;
        const std::string odd = (inRuntime ? runtime : user).file("MyApp-u");
        ASSERT_EQ(::mkfifo(odd.c_str(), 0600), 0);
        SingleInstance lock;
        EXPECT_EQ(lock.Take(user.path(), runtime.path(), "MyApp-u"), Result::NotALockFile);
        EXPECT_EQ(lock.Path(), odd);
        EXPECT_FALSE(lock.Held());
    }
}

}  // namespace
