// The file named on the command line: read as UTF-8 from the raw arguments; a name that is not
// UTF-8 is reported with its bytes shown, never silently dropped.
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, TheNamedFileOrAReportedName) {
    const struct {
        std::vector<const char*> argv;
        const char* path;  // UTF-8
        bool unreadable;
        const char* shown;  // UTF-8, what the message names
    } cases[] = {
        {{"veilpix"}, "", false, ""},
        {{"veilpix", "/v/clip.mp4"}, "/v/clip.mp4", false, ""},
        {{"veilpix", "/v/\xc3\xa9t\xc3\xa9.mp4"}, "/v/\xc3\xa9t\xc3\xa9.mp4", false, ""},
        {{"veilpix", "/v/\xff\xfe.mp4"}, "", true, "/v/\\xFF\\xFE.mp4"},
        {{"veilpix", "/v/caf\xe9.mp4"}, "", true, "/v/caf\\xE9.mp4"},  // Latin-1
        {{"veilpix", "/v/\xc0\xaf.mp4"}, "", true, "/v/\\xC0\\xAF.mp4"},  // an overlong '/'
        {{"veilpix", "/v/\xed\xa0\x80.mp4"}, "", true, "/v/\\xED\\xA0\\x80.mp4"},  // a surrogate
        {{"veilpix", "/a.mp4", "/b.mp4"}, "", false, ""},  // only a single name is opened
    };
    for (const auto& c : cases) {
        const CommandLineFile file = MediaFileFromArguments(static_cast<int>(c.argv.size()), c.argv.data());
        const std::string label = c.argv.size() > 1 ? c.argv[1] : "(none)";
        EXPECT_EQ(file.path, wxString::FromUTF8(c.path)) << label;
        EXPECT_EQ(file.unreadable, c.unreadable) << label;
        if (c.unreadable) {
            EXPECT_NE(file.message.Find("is not valid UTF-8 and cannot be opened"), wxNOT_FOUND) << label;
            EXPECT_NE(file.message.Find(wxString::FromUTF8(c.shown)), wxNOT_FOUND) << file.message;
        } else {
            EXPECT_TRUE(file.message.empty()) << label;
        }
    }
}

TEST(CommandLine, ControlCharactersAreShownAsBytes) {
    EXPECT_EQ(PrintableName("a\nb\x7f"), "a\\x0Ab\\x7F");
    EXPECT_TRUE(IsValidUtf8("\xf0\x9f\x98\x80"));
    EXPECT_FALSE(IsValidUtf8("\xf4\x90\x80\x80"));  // beyond U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xe2\x82"));          // cut short
}

TEST(CommandLine, WithoutKeptArgumentsTheToolkitsReadingIsTaken) {
    const CommandLineFile file = CommandLineMediaFile("/v/x.mp4");
    EXPECT_EQ(file.path, "/v/x.mp4");
    EXPECT_FALSE(file.unreadable);
    const char* argv[] = {"veilpix", "/v/\xff.mp4", nullptr};
    KeepRawCommandLine(2, const_cast<char**>(argv));
    EXPECT_TRUE(CommandLineMediaFile(wxString()).unreadable);
    KeepRawCommandLine(0, nullptr);
}

}  // namespace
