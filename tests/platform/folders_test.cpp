/*
 * Points the environment variables at temporary folders and checks which per-user folder results,
 * in order of preference: XDG_CONFIG_HOME, then .config under HOME, then an empty name. The lookup
 * also creates the folder and reads the environment on each call, so the tests can change the
 * variables between calls. The program's own folder is compared with the path the kernel reports.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support.h"

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(0, ::stat(path.c_str(), &st)) << path;
    // Drops the file type and keeps the permission bits, so a private folder reads as 0700.
    return st.st_mode & 0777;
}

TEST(UserDataFolder, FollowsXdgConfigHomeAndCreatesThePrivateFolder) {
    vptest::TempDir tmp;
    vptest::ScopedEnv xdg("XDG_CONFIG_HOME", tmp.path().c_str());
    wxString folder = GetUserDataFolder();
    EXPECT_EQ(tmp.path() + "/veilpix", folder.utf8_string());
    EXPECT_EQ(0700u, ModeOf(folder.utf8_string()));
    // A later call finds the same folder.
    EXPECT_EQ(folder, GetUserDataFolder());
    EXPECT_EQ(tmp.path() + "/veilpix/.veilpix.cfg", UserDataFile(".veilpix.cfg").utf8_string());
}

TEST(UserDataFolder, FallsBackToDotConfigUnderHome) {
    vptest::TempDir tmp;
    vptest::ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    vptest::ScopedEnv home("HOME", tmp.path().c_str());
    EXPECT_EQ(tmp.path() + "/.config/veilpix", GetUserDataFolder().utf8_string());
}

TEST(UserDataFolder, RelativeXdgValueIsIgnored) {
    vptest::TempDir tmp;
    vptest::ScopedEnv xdg("XDG_CONFIG_HOME", "relative/dir");
    vptest::ScopedEnv home("HOME", tmp.path().c_str());
    EXPECT_EQ(tmp.path() + "/.config/veilpix", GetUserDataFolder().utf8_string());
}

TEST(UserDataFolder, UncreatableFolderGivesEmptyNameReportedOnce) {
    if (::geteuid() == 0) {
        // root ignores permission bits; point the folder below a regular file instead.
    }
    vptest::TempDir tmp;
    std::string blocker = tmp.file("not-a-folder");
    FILE* f = fopen(blocker.c_str(), "w");
    ASSERT_NE(nullptr, f);
    fclose(f);
    vptest::ScopedEnv xdg("XDG_CONFIG_HOME", blocker.c_str());
    // HOME points at the same regular file, so the fallback cannot be created either.
    vptest::ScopedEnv home("HOME", blocker.c_str());
    EXPECT_TRUE(GetUserDataFolder().empty());
    EXPECT_TRUE(UserDataFile("theme.txt").empty()) << "nothing may be written at the root";
    EXPECT_TRUE(TakeUserDataFolderFailure());
    // Taking the failure also clears it: two lookups failed above, yet only the first call here
    // returns true.
    EXPECT_FALSE(TakeUserDataFolderFailure());
}

TEST(UserDataFolder, NoHomeAtAllGivesEmptyName) {
    vptest::ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    vptest::ScopedEnv home("HOME", nullptr);
    EXPECT_TRUE(GetUserDataFolder().empty());
}

TEST(ApplicationFolder, IsTheExecutablesFolderWithoutTrailingSlash) {
    char buf[4096];
    // readlink does not end the text with a zero, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    ASSERT_GT(n, 0);
    std::string exe(buf, n);
    std::string expected = exe.substr(0, exe.rfind('/'));
    EXPECT_EQ(expected, GetApplicationFolder().utf8_string());
}

}  // namespace
