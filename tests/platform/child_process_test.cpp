/*
 * Runs common system programs through RunProcess and reads the outcome from the returned
 * ProcessResult: whether the child started, how it ended and what it wrote. A failed start, a
 * non-zero exit, a time limit and a cancel are told apart by separate fields. FindTool is tried
 * with the real PATH and then with a useless one.
 */
#include "platform/child_process.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

TEST(RunProcess, PassesEveryArgumentAsItIsWithoutAShell) {
    const std::vector<std::string> awkward = {"with blank", "quote\"s", "single'q", "back\\slash", "-leading",
                                              "$(touch /tmp/x)", "semi;colon", "\xc3\xa9t\xc3\xa9", "file:http://x", ""};
    // printf repeats its format for each remaining argument, so every argument comes back on its
    // own line, and the empty one at the end as an empty line.
    std::vector<std::string> argv = {"/usr/bin/printf", "%s\\n"};
    argv.insert(argv.end(), awkward.begin(), awkward.end());
    ProcessResult r = RunProcess(argv);
    ASSERT_TRUE(r.ok()) << r.error;
    std::string expected;
    for (const auto& a : awkward) expected += a + "\n";
    EXPECT_EQ(expected, r.output);
}

TEST(RunProcess, ReportsExitCodeAndStandardError) {
    ProcessResult r = RunProcess({"sh", "-c", "echo oops >&2; exit 3"});
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(3, r.exitCode);
    EXPECT_EQ("oops\n", r.error);
}

TEST(RunProcess, MissingProgramIsReportedNotStarted) {
    ProcessResult r = RunProcess({"/nonexistent/ffmpeg", "-version"});
    EXPECT_FALSE(r.started);
    EXPECT_NE(std::string::npos, r.error.find("not found"));
    EXPECT_FALSE(RunProcess({}).started);
}

TEST(RunProcess, TimeLimitKillsTheChild) {
    ProcessOptions opt;
    opt.timeoutMs = 200;
    ProcessResult r = RunProcess({"sleep", "30"}, opt);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.ok());
}

TEST(RunProcess, CancelKillsTheChild) {
    ProcessOptions opt;
    int polls = 0;
    // Polled while the child runs; the third call returns false and ends the wait long before the
    // 30 seconds are over.
    opt.keepGoing = [&] { return ++polls < 3; };
    ProcessResult r = RunProcess({"sleep", "30"}, opt);
    EXPECT_TRUE(r.cancelled);
}

// cat ends only at the end of its input, so this would hang if the child inherited an open
// terminal.
TEST(RunProcess, InputIsEmpty) {
    ProcessResult r = RunProcess({"cat"});
    EXPECT_TRUE(r.ok());
    EXPECT_EQ("", r.output);
}

TEST(FindTool, FindsOnPathAndNothingForUnknownNames) {

    EXPECT_FALSE(FindTool("sh").empty());
    EXPECT_TRUE(FindTool("no-such-tool-veilpix").empty());
    vptest::ScopedEnv path("PATH", "/nonexistent");
    EXPECT_TRUE(FindTool("sh").empty());
}

}  // namespace
