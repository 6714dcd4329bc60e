// The file named on the command line: read as UTF-8 from the raw arguments; a name that is not
// UTF-8 is reported with its bytes shown, never silently dropped.
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

// Each row is one whole command line with the program name first. The path is expected empty
// whenever the name can't be read, and shown is compared only in those rows. In "/v/caf\xe9.mp4"
// the byte E9 would open a three-byte sequence, but a plain '.' follows it, so the name is refused
// and just that byte is written out as \xE9.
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
        // The vectors hold no closing null pointer, so the count passed here is the only bound on
        // the arguments.
        const CommandLineFile file = MediaFileFromArguments(static_cast<int>(c.argv.size()), c.argv.data());
        const std::string label = c.argv.size() > 1 ? c.argv[1] : "(none)";
        EXPECT_EQ(file.path, wxString::FromUTF8(c.path)) << label;
        EXPECT_EQ(file.unreadable, c.unreadable) << label;
        if (c.unreadable) {
            // The fixed wording and the escaped name are looked for separately, so the text around
            // them can change without breaking the test.
            EXPECT_NE(file.message.Find("is not valid UTF-8 and cannot be opened"), wxNOT_FOUND) << label;
            EXPECT_NE(file.message.Find(wxString::FromUTF8(c.shown)), wxNOT_FOUND) << file.message;
        } else {
            EXPECT_TRUE(file.message.empty()) << label;
        }
    }
}

// A restart passes the open media and its frame; the program started with them reads them back.
TEST(CommandLine, TheRestartsArgumentsNameTheMediaAndItsFrame) {
    // A frame is passed on only with a path and only when it is not 0, so {"", 12} gives no
    // arguments at all. In the last row the file itself is called "--frame": it stays readable
    // because the option and its number come before it and the last argument is taken as the path.
    const struct {
        const char* path;  // UTF-8
        int frame;
        std::vector<std::string> arguments;
    } cases[] = {
        {"", 0, {}},
        {"", 12, {}},
        {"/v/clip.mp4", 0, {"/v/clip.mp4"}},
        {"/v/clip.mp4", 41, {"--frame", "41", "/v/clip.mp4"}},
        {"/v/\xc3\xa9t\xc3\xa9 --frame.mp4", 7, {"--frame", "7", "/v/\xc3\xa9t\xc3\xa9 --frame.mp4"}},
        {"--frame", 3, {"--frame", "3", "--frame"}},
    };
    for (const auto& c : cases) {
        const wxString path = wxString::FromUTF8(c.path);
        const std::vector<std::string> arguments = RestartArguments(path, c.frame);
        EXPECT_EQ(arguments, c.arguments) << c.path << " " << c.frame;
        // These pointers reach into the strings of arguments, so that vector must stay alive and
        // unchanged until the parse below is done.
        std::vector<const char*> argv{"veilpix"};
        for (const std::string& a : arguments) argv.push_back(a.c_str());
        const CommandLineFile file = MediaFileFromArguments(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(file.path, path) << c.path;
        // With no path the frame was never written to the arguments, so it reads back as 0
        // whatever was asked for.
        EXPECT_EQ(file.frame, c.path[0] ? c.frame : 0) << c.path;
        EXPECT_FALSE(file.unreadable);
    }
}

// A frame option counts only as option, number and file together. A negative, partial, empty or
// too large number (99999999999 does not fit a 32-bit int) gives neither file nor frame, rather
// than opening the file at frame 0.
TEST(CommandLine, OnlyAWholeFrameOptionNamesAFrame) {
    const struct {
        std::vector<const char*> argv;
        const char* path;
        int frame;
    } cases[] = {
        {{"veilpix", "--frame"}, "--frame", 0},  // one argument is always the file
        {{"veilpix", "--frame", "5", "/a.mp4"}, "/a.mp4", 5},
        {{"veilpix", "--frame", "-5", "/a.mp4"}, "", 0},
        {{"veilpix", "--frame", "5x", "/a.mp4"}, "", 0},
        {{"veilpix", "--frame", "", "/a.mp4"}, "", 0},
        {{"veilpix", "--frame", "99999999999", "/a.mp4"}, "", 0},
        {{"veilpix", "--frames", "5", "/a.mp4"}, "", 0},
        {{"veilpix", "--frame", "5"}, "", 0},
        {{"veilpix", "--frame", "5", "/v/\xff.mp4"}, "", 0},
    };
    for (const auto& c : cases) {
        const CommandLineFile file = MediaFileFromArguments(static_cast<int>(c.argv.size()), c.argv.data());
        // The second argument, the option's value, tells the rows apart; the row with a single
        // argument has none, so it falls back to that argument.
        const std::string label = c.argv.size() > 2 ? std::string(c.argv[2]) : std::string(c.argv[1]);
        EXPECT_EQ(file.path, wxString::FromUTF8(c.path)) << label;
        EXPECT_EQ(file.frame, c.frame) << label;
    }
}

// The effect choice goes before the rest of a restart's command line, which reads as it always did.
TEST(CommandLine, AnEffectOptionComesFirstAndNamesTheEffect) {
    // Unlike "--frame 5", "--effect 1" is complete without a file. Values 0 to 2 are taken; 3 or
    // "x" voids the whole line, so path, frame and effect all come back empty or 0.
    const struct {
        std::vector<const char*> argv;
        const char* path;
        int frame, effect;
    } cases[] = {
        {{"veilpix", "--effect", "1"}, "", 0, 1},
        {{"veilpix", "--effect", "2", "/a.mp4"}, "/a.mp4", 0, 2},
        {{"veilpix", "--effect", "1", "--frame", "5", "/a.mp4"}, "/a.mp4", 5, 1},
        {{"veilpix", "--effect", "0", "/a.mp4"}, "/a.mp4", 0, 0},
        {{"veilpix", "--effect"}, "--effect", 0, 0},  // one argument is always the file
        {{"veilpix", "--effect", "3", "/a.mp4"}, "", 0, 0},
        {{"veilpix", "--effect", "x", "/a.mp4"}, "", 0, 0},
        {{"veilpix", "--effect", "1", "/a.mp4", "/b.mp4"}, "", 0, 0},
        {{"veilpix", "--frame", "5", "--effect", "1", "/a.mp4"}, "", 0, 0},  // the effect comes first
        {{"veilpix", "/a.mp4", "--effect", "1"}, "", 0, 0},
    };
    for (const auto& c : cases) {
        std::string label;
        for (size_t i = 1; i < c.argv.size(); ++i) label += std::string(c.argv[i]) + " ";
        const CommandLineFile file = MediaFileFromArguments(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(file.path, wxString::FromUTF8(c.path)) << label;
        EXPECT_EQ(file.frame, c.frame) << label;
        EXPECT_EQ(file.effect, c.effect) << label;
    }
    // Effect 0 adds no option, so those arguments are the same as a restart without an effect. An
    // empty path drops the frame but keeps the effect: {"", 12, 2} becomes just "--effect 2".
    const struct {
        const char* path;
        int frame, effect;
        std::vector<std::string> arguments;
    } restarts[] = {
        {"/v/clip.mp4", 41, 1, {"--effect", "1", "--frame", "41", "/v/clip.mp4"}},
        {"/v/clip.mp4", 0, 2, {"--effect", "2", "/v/clip.mp4"}},
        {"", 12, 2, {"--effect", "2"}},
        {"/v/clip.mp4", 41, 0, {"--frame", "41", "/v/clip.mp4"}},  // Check, where every start begins
        {"--effect", 0, 1, {"--effect", "1", "--effect"}},
    };
    for (const auto& r : restarts) {
        const std::vector<std::string> arguments = RestartArguments(wxString::FromUTF8(r.path), r.frame, r.effect);
        EXPECT_EQ(arguments, r.arguments) << r.path << " " << r.effect;
        std::vector<const char*> argv{"veilpix"};
        for (const std::string& a : arguments) argv.push_back(a.c_str());
        const CommandLineFile file = MediaFileFromArguments(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(file.path, wxString::FromUTF8(r.path));
        EXPECT_EQ(file.frame, r.path[0] ? r.frame : 0);
        // Compared without regard to the path, since the effect must survive a restart with no
        // media open, where the frame does not.
        EXPECT_EQ(file.effect, r.effect);
    }
}

TEST(CommandLine, ControlCharactersAreShownAsBytes) {
    // The escape is always two hex digits, so the b after \x0A is the letter from the name and not
    // part of the number.
    EXPECT_EQ(PrintableName("a\nb\x7f"), "a\\x0Ab\\x7F");
    EXPECT_TRUE(IsValidUtf8("\xf0\x9f\x98\x80"));
    // These bytes would decode to U+110000, the first value past the limit.
    EXPECT_FALSE(IsValidUtf8("\xf4\x90\x80\x80"));  // beyond U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xe2\x82"));          // cut short
}

TEST(CommandLine, WithoutKeptArgumentsTheToolkitsReadingIsTaken) {
    // This has to run before KeepRawCommandLine below: with no raw arguments kept, the path handed
    // in is the result.
    const CommandLineFile file = CommandLineMediaFile("/v/x.mp4");
    EXPECT_EQ(file.path, "/v/x.mp4");
    EXPECT_FALSE(file.unreadable);
    const char* argv[] = {"veilpix", "/v/\xff.mp4", nullptr};
    KeepRawCommandLine(2, const_cast<char**>(argv));
    // The path handed in is empty, so the unreadable flag can only come from the kept raw bytes.
    EXPECT_TRUE(CommandLineMediaFile(wxString()).unreadable);
    // The kept arguments outlast this test, so they are replaced by an empty list; otherwise later
    // calls in the same process could read this local array's command line.
    KeepRawCommandLine(0, nullptr);
}

}  // namespace
