/*
 * Writes small files into a temporary directory and checks what the theme file reader makes of
 * them, from the token level up to the theme that ends up current. The table test drives the whole
 * path: text goes to disk, LoadThemeFile parses it, and the result is read back from the global
 * theme state. The lower tests call the token reader and number parser directly. The theme state
 * and the open token file are shared by the whole process, so the fixture resets both around each
 * test, and a test that loads several files resets the theme in between.
 */
#include "controls/theme.h"
#include "controls/theme_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "test_support.h"

namespace {

// The stream is flushed and closed on return, so a loader called next sees the complete text.
// Opening it truncates an earlier file, which lets table rows reuse one name.
void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

struct Rgb {
    int r, g, b;
};
bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
// Lets a failed comparison print the three channels instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
Rgb ToRgb(const wxColour& c) { return {c.Red(), c.Green(), c.Blue()}; }

class ThemeFileTest : public ::testing::Test {
protected:
    void SetUp() override { ResetThemeState(); }
    // A failed ASSERT leaves a test early, possibly with the token file still open, so it is
    // closed here for the next test.
    void TearDown() override {
        CloseTokenFile();
        ResetThemeState();
    }
    bool Load(const std::string& content) {
        WriteAll(dir.file("theme.txt"), content);
        return LoadThemeFile(dir.file("theme.txt").c_str());
    }
    vptest::TempDir dir;
};

// What a file's content does to the current theme: which built-in theme it stands on, whether
// the custom theme is current, and the accent colour.
struct LoadCase {
    const char* what;
    std::string content;
    const char* themeName;
    bool custom;
    Rgb accent;
};

TEST_F(ThemeFileTest, ContentTable) {
    // The expected accents come from the built-in themes themselves, so a changed palette does not
    // break this table.
    const Rgb dark = ToRgb(GetTheme(0)->colours[SPECIAL_COLOR]);
    const Rgb light = ToRgb(GetTheme(1)->colours[SPECIAL_COLOR]);
    const Rgb cocoa = ToRgb(GetTheme(3)->colours[SPECIAL_COLOR]);
    // Rows worth tracing: 256 -1 1000 is stored modulo 256 as 0, 255, 232. In "10 x 20 30" the x
    // ends the entry, and 20 and 30 are then skipped as stray tokens. An unknown key still takes
    // its numbers, so the THEME after "special_color 1 2 3" is seen. A THEME after a colour
    // selects the built-in theme again and the colour is lost, so the order in the file matters.
    const LoadCase cases[] = {
        {"empty file", "", "Dark", false, dark},
        {"blanks and comments only", "  \n\t# a comment\n   # another\n\n", "Dark", false, dark},
        {"comment at end without line feed", "# only", "Dark", false, dark},
        {"theme Cocoa", "THEME Cocoa", "Cocoa", false, cocoa},
        {"theme name in lower case", "THEME cocoa", "Dark", false, dark},
        {"THEME as the last token", "THEME", "Dark", false, dark},
        {"THEME lower case is a key without numbers", "theme Light", "Dark", false, dark},
        {"comment right after THEME", "THEME#comment here\nLight\n", "Light", false, light},
        {"modulo 256", "SPECIAL_COLOR 256 -1 1000", "Dark", true, {0, 255, 232}},
        {"bad number drops the entry", "SPECIAL_COLOR 10 x 20 30", "Dark", false, dark},
        {"plus sign is not a number", "SPECIAL_COLOR +5 0 0", "Dark", false, dark},
        {"lower-case key consumes its numbers", "special_color 1 2 3 THEME Light", "Light", false, light},
        {"entry over four lines", "SPECIAL_COLOR\n1\n2\n3\n", "Dark", true, {1, 2, 3}},
        {"chooser output", "THEME Light\nSPECIAL_COLOR 1 2 3", "Light", true, {1, 2, 3}},
        {"chooser output with CRLF", "THEME Light\r\nSPECIAL_COLOR 1 2 3\r\n", "Light", true, {1, 2, 3}},
        {"colour then THEME", "SPECIAL_COLOR 1 2 3\nTHEME Cocoa", "Cocoa", false, cocoa},
        {"stray tokens are skipped", "123 -4 +x $$ THEME Light 7", "Light", false, light},
        {"a '#' ends a token", "THEME Light#Cocoa\nSPECIAL_COLOR 5 6 7#x", "Light", true, {5, 6, 7}},
        {"lone minus is not a number", "SPECIAL_COLOR - 1 2 3", "Dark", false, dark},
        {"negative zero", "SPECIAL_COLOR -0 0 0", "Dark", true, {0, 0, 0}},
        {"file ends inside an entry", "SPECIAL_COLOR 1 2", "Dark", false, dark},
        {"control characters are blanks", std::string("THEME\x01" "Cocoa\x7f"), "Cocoa", false, cocoa},
        {"bytes above 0x7F belong to tokens", "THEME Cocoa\xc3\xa9", "Dark", false, dark},
    };
    for (const LoadCase& c : cases) {
        // SetUp runs once for the whole table; without this reset a custom theme from one row
        // would show up in the next.
        ResetThemeState();
        // True means only that the file could be read: rows with nothing usable in them return it
        // too.
        EXPECT_TRUE(Load(c.content)) << c.what;
        EXPECT_EQ(wxString(c.themeName), GetCurrentTheme()->name) << c.what;
        // Compared by address, because the custom theme carries the name of the theme it was
        // derived from and the name cannot tell them apart.
        EXPECT_EQ(c.custom, GetCurrentTheme() == &customTheme) << c.what;
        EXPECT_EQ(c.accent, ToRgb(GetThemeColor(SPECIAL_COLOR))) << c.what;
        EXPECT_FALSE(IsTokenFileOpen()) << c.what;
    }
}

TEST_F(ThemeFileTest, MissingFileOrNullPathFails) {
    EXPECT_FALSE(LoadThemeFile(nullptr));
    EXPECT_FALSE(LoadThemeFile(dir.file("absent.txt").c_str()));
    EXPECT_EQ(GetTheme(0), GetCurrentTheme());
}

TEST_F(ThemeFileTest, AFifoOrADeviceIsNotReadAndTheThemeStays) {
    // Either would keep the reader waiting or reading for ever.
    ASSERT_EQ(0, ::mkfifo(dir.file("fifo").c_str(), 0600));
    ASSERT_EQ(0, ::symlink("/dev/zero", dir.file("zero").c_str()));
    EXPECT_FALSE(LoadThemeFile(dir.file("fifo").c_str()));
    EXPECT_FALSE(LoadThemeFile(dir.file("zero").c_str()));
    EXPECT_EQ(GetTheme(0), GetCurrentTheme());
    EXPECT_FALSE(IsTokenFileOpen());
}

TEST_F(ThemeFileTest, SetThemeFileStoresThePathAndReads) {
    WriteAll(dir.file("t.txt"), "THEME Red");
    SetThemeFile(wxString::FromUTF8(dir.file("t.txt")));
    EXPECT_EQ(wxString::FromUTF8(dir.file("t.txt")), themeFilePath);
    // Index 2 is "Red", so the call has also parsed the file and not just stored its path.
    EXPECT_EQ(2, GetCurrentThemeIndex());
}

TEST_F(ThemeFileTest, ParseIntegerTable) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"-42", true, -42},
        {"-", false, 0},
        {"+5", false, 0},
        {"1x", false, 0},
        {" 1", false, 0},
        {"--1", false, 0},
        {"2147483647", true, INT_MAX},
        {"2147483648", true, INT_MIN},  // wraps around
        {"4294967296", true, 0},
        {"4294967297", true, 1},
        {"-2147483648", true, INT_MIN},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        // No row expects this value, so a parse that reports success without storing a result is
        // noticed.
        int value = 12345;
        // The length is passed separately from the text; the last row passes 0 and must fail,
        // since no digit was read.
        bool ok = ParseInteger(c.text, std::strlen(c.text), &value);
        EXPECT_EQ(c.ok, ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.value, value) << c.text;
        }
    }
}

TEST_F(ThemeFileTest, TokenReaderResults) {
    WriteAll(dir.file("tokens.txt"), "  alpha#c1\n# c2\n12 x\n\t");
    ASSERT_TRUE(OpenTokenFile(dir.file("tokens.txt").c_str()));
    EXPECT_TRUE(IsTokenFileOpen());
    EXPECT_EQ(TOKEN_OK, SkipBlanks());
    // The first call took both blanks, so this one stands on "alpha" with nothing to skip.
    EXPECT_EQ(TOKEN_NONE, SkipBlanks());
    char* token = nullptr;
    std::size_t length = 0;
    // The '#' ends the token without a blank before it. The caller owns the returned array and
    // frees it with delete[].
    ASSERT_EQ(TOKEN_OK, ReadToken(&token, &length));
    EXPECT_STREQ("alpha", token);
    EXPECT_EQ(5u, length);
    delete[] token;
    int value = 0;
    // Both comments, "#c1" and "# c2", lie between the last token and 12 and are passed over on
    // the way.
    EXPECT_EQ(TOKEN_OK, ReadInteger(&value));
    EXPECT_EQ(12, value);
    EXPECT_EQ(TOKEN_NONE, ReadInteger(&value));  // "x" is consumed
    EXPECT_EQ(TOKEN_EOF, ReadInteger(&value));
    EXPECT_EQ(TOKEN_EOF, SkipBlanks());
    EXPECT_TRUE(CloseTokenFile());
    EXPECT_FALSE(CloseTokenFile());
    EXPECT_FALSE(IsTokenFileOpen());

    WriteAll(dir.file("comments.txt"), "  # one\n\n# two\nword");
    ASSERT_TRUE(OpenTokenFile(dir.file("comments.txt").c_str()));
    EXPECT_EQ(TOKEN_NONE, SkipBlanksAndComments());  // the last SkipBlanks found "word" at once
    EXPECT_EQ(TOKEN_OK, ReadToken(&token));
    EXPECT_STREQ("word", token);
    delete[] token;
    EXPECT_EQ(TOKEN_EOF, SkipTokenLine());
    // Opening another file closes the first.
    WriteAll(dir.file("other.txt"), "# unterminated comment");
    // comments.txt is still open at this point, so this open has to replace it.
    ASSERT_TRUE(OpenTokenFile(dir.file("other.txt").c_str()));
    EXPECT_EQ(TOKEN_EOF, SkipBlanksAndComments());
    EXPECT_TRUE(CloseTokenFile());
}

TEST_F(ThemeFileTest, CharacterClasses) {
    for (int c = 0; c < 0x20; ++c) EXPECT_TRUE(IsBlankChar(c)) << c;
    EXPECT_TRUE(IsBlankChar(' '));
    EXPECT_TRUE(IsBlankChar(0x7F));
    EXPECT_FALSE(IsBlankChar('#'));
    EXPECT_FALSE(IsBlankChar('a'));
    // Bytes from 0x80 up are passed as positive ints; they count as parts of a token, which is why
    // the row with "Cocoa\xc3\xa9" above finds no such theme.
    EXPECT_FALSE(IsBlankChar(0x80));
    EXPECT_FALSE(IsBlankChar(0xFF));
    EXPECT_TRUE(IsThemeKeyChar('_'));
    EXPECT_TRUE(IsThemeKeyChar('Q'));
    EXPECT_TRUE(IsThemeKeyChar('q'));
    EXPECT_FALSE(IsThemeKeyChar('1'));
    EXPECT_FALSE(IsThemeKeyChar('-'));
}

}  // namespace
