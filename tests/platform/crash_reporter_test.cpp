/*
 * Makes crash reports in a temporary configuration folder, once by a direct call and once through
 * a real fatal signal, and searches their text for the expected entries. The environment is set
 * before each MiniDmpSender is built, so the sender finds its folder there. Without a per-user
 * folder it stays usable and returns empty names.
 */
#include "platform/crash_reporter.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "test_support.h"

namespace {

// A file that cannot be opened gives an empty string, so the searches in it fail.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CrashReporter, WritesAReportIntoTheCrashesFolder) {
    vptest::TempDir tmp;
    vptest::ScopedEnv xdg("XDG_CONFIG_HOME", tmp.path().c_str());
    MiniDmpSender sender(L"plovex_db", L"Veilpix", L"1.0.0.beta6", nullptr, 0x2014);
    EXPECT_EQ(tmp.path() + "/veilpix/crashes", sender.reportFolder());
    std::string path = sender.WriteReport(SIGSEGV);
    ASSERT_FALSE(path.empty());
    std::string text = ReadFile(path);
    EXPECT_NE(std::string::npos, text.find("application: Veilpix"));
    EXPECT_NE(std::string::npos, text.find("version: 1.0.0.beta6"));
    EXPECT_NE(std::string::npos, text.find("signal: 11 (SIGSEGV)"));
    EXPECT_NE(std::string::npos, text.find("backtrace:"));
}

TEST(CrashReporter, AFatalSignalLeavesAReportAndEndsTheProcess) {
    vptest::TempDir tmp;
    // The signal is raised in a forked child, so the test program survives and can inspect how the
    // child ended.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv("XDG_CONFIG_HOME", tmp.path().c_str(), 1);
        MiniDmpSender sender(L"plovex_db", L"Veilpix", L"1.0.0.beta6", nullptr, 0x2014);
        std::raise(SIGFPE);
        // Reached only if the signal did not end the child. _exit skips the destructors, so the
        // child would not delete the temporary folder the parent still needs.
        _exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The process must still die from the original signal after the report is written, so its
    // parent sees the true cause.
    EXPECT_EQ(SIGFPE, WTERMSIG(status));
    int reports = 0;
    for (auto& e : std::filesystem::directory_iterator(tmp.path() + "/veilpix/crashes")) {
        ++reports;
        EXPECT_NE(std::string::npos, ReadFile(e.path().string()).find("SIGFPE"));
    }
    EXPECT_EQ(1, reports);
}

TEST(CrashReporter, NoPerUserFolderMeansNoReportAndNoCrash) {
    vptest::ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    vptest::ScopedEnv home("HOME", nullptr);
    MiniDmpSender sender(L"plovex_db", L"Veilpix", L"1.0.0.beta6", nullptr, 0x2014);
    EXPECT_TRUE(sender.reportFolder().empty());
    EXPECT_TRUE(sender.WriteReport(SIGSEGV).empty());
}

}  // namespace
