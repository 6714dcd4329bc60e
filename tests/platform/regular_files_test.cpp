// Reading outside files: only regular files, never waiting on a FIFO, never past the limit.
#include "platform/regular_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "test_support.h"

namespace {

TEST(RegularFiles, OnlyRegularFilesAreReadUpToTheLimit) {
    vptest::TempDir temp;
    std::ofstream(temp.file("plain"), std::ios::binary) << "line one\nline two\n";
    std::ofstream(temp.file("empty"), std::ios::binary);
    ASSERT_EQ(0, ::mkfifo(temp.file("fifo").c_str(), 0600));
    ASSERT_EQ(0, ::symlink("/dev/zero", temp.file("zero").c_str()));
    // One link leads to a regular file and the other to the FIFO. The table below expects the
    // first to be read and the second refused, so the kind of the target decides, not the link
    // itself.
    ASSERT_EQ(0, ::symlink(temp.file("plain").c_str(), temp.file("link").c_str()));
    ASSERT_EQ(0, ::symlink(temp.file("fifo").c_str(), temp.file("fifo-link").c_str()));
    ::mkdir(temp.file("folder").c_str(), 0700);
    const struct {
        const char* name;
        // A longer file is cut at this many bytes, not refused: "plain" holds 18 bytes, and a
        // limit of 5 gives "line ".
        size_t limit;
        RegularFileRead result;
        const char* text;
    } cases[] = {
        {"plain", 1000, RegularFileRead::Read, "line one\nline two\n"},
        {"plain", 5, RegularFileRead::Read, "line "},
        {"link", 1000, RegularFileRead::Read, "line one\nline two\n"},
        {"empty", 1000, RegularFileRead::Read, ""},
        {"fifo", 1000, RegularFileRead::NotRegular, ""},  // no writer: an open would wait for ever
        {"fifo-link", 1000, RegularFileRead::NotRegular, ""},
        {"zero", 1000, RegularFileRead::NotRegular, ""},  // would never end
        {"folder", 1000, RegularFileRead::NotRegular, ""},
        {"missing", 1000, RegularFileRead::Missing, ""},
    };
    for (const auto& c : cases) {
        // Not empty at the start, so the rows that expect "" also prove that the call clears what
        // the string held.
        std::string text = "old";
        EXPECT_EQ(c.result, ReadRegularFile(temp.file(c.name), c.limit, &text)) << c.name;
        EXPECT_EQ(c.text, text) << c.name;
        EXPECT_EQ(c.result == RegularFileRead::Read, IsRegularFile(temp.file(c.name))) << c.name;
    }
    std::string text;
    EXPECT_EQ(RegularFileRead::Missing, ReadRegularFile("", 10, &text));
    EXPECT_FALSE(IsRegularFile(""));
}

TEST(RegularFiles, ACopyStreamHoldsTheFirstBytes) {
    vptest::TempDir temp;
    std::ofstream(temp.file("plain"), std::ios::binary) << "abcdef";
    ASSERT_EQ(0, ::mkfifo(temp.file("fifo").c_str(), 0600));
    // Starts as something other than Read, so the check after the first call shows that the call
    // set it.
    RegularFileRead result = RegularFileRead::Missing;
    std::FILE* file = OpenRegularFileCopy(temp.file("plain"), 4, &result);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(RegularFileRead::Read, result);
    // The zero fill ends the four bytes read as a C string for the comparison below, and the room
    // for 16 shows that it is the stream that stops at 4.
    char buffer[16] = {};
    EXPECT_EQ(4u, std::fread(buffer, 1, sizeof buffer, file));
    EXPECT_STREQ("abcd", buffer);
    EXPECT_EQ(EOF, std::fgetc(file));
    std::fclose(file);
    EXPECT_EQ(nullptr, OpenRegularFileCopy(temp.file("fifo"), 4, &result));
    EXPECT_EQ(RegularFileRead::NotRegular, result);
    EXPECT_EQ(nullptr, OpenRegularFileCopy(temp.file("missing"), 4, &result));
    EXPECT_EQ(RegularFileRead::Missing, result);
}

TEST(RegularFiles, RelativePathsAreTakenFromTheCurrentFolder) {
    char old[4096];
    // The current folder belongs to the whole process, so it is kept here and put back at the end
    // for whatever runs next.
    ASSERT_NE(nullptr, ::getcwd(old, sizeof old));
    ASSERT_EQ(0, ::chdir("/tmp"));
    // The folder is simply put in front: a name that looks like a protocol becomes a plain path,
    // and "./" is not folded away.
    EXPECT_EQ("/tmp/concat:a|b.mp4", AbsolutePath("concat:a|b.mp4"));
    EXPECT_EQ("/tmp/./x", AbsolutePath("./x"));
    ASSERT_EQ(0, ::chdir("/"));
    // In the root folder the join must not double the slash.
    EXPECT_EQ("/pipe:0", AbsolutePath("pipe:0"));
    EXPECT_EQ("/abs/name", AbsolutePath("/abs/name"));
    EXPECT_EQ("", AbsolutePath(""));
    ASSERT_EQ(0, ::chdir(old));
}

}  // namespace
