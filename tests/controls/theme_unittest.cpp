/*
 * Checks the theme state itself: the four built-in themes, the custom theme derived from one of
 * them, and saving to and loading from the user's theme file. A colour change copies the current
 * theme into customTheme, changes the copy and makes it current, while selecting a built-in theme
 * drops back to the unchanged original. The save tests follow themeFilePath, which must be set
 * before anything can be written, and one of them reads the saved text back through the loader.
 * All of this is global state, so the fixture resets it before and after each test.
 */
#include "controls/theme.h"
#include "controls/theme_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "test_support.h"

namespace {

// A file that cannot be opened gives an empty string, so a comparison with non-empty text also
// proves that the file exists.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

struct Rgb {
    int r, g, b;
};

Rgb ToRgb(const wxColour& c) { return {c.Red(), c.Green(), c.Blue()}; }

bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

class ThemeTest : public ::testing::Test {
protected:
    void SetUp() override { ResetThemeState(); }
    void TearDown() override { ResetThemeState(); }
};

TEST_F(ThemeTest, KeysAreSpelledAsInTheThemeFileAndNullTerminated) {
    EXPECT_STREQ("SPECIAL_COLOR", themeColorKeys[SPECIAL_COLOR]);
    EXPECT_STREQ("SPLINE_ENABLE_POINT_INNER_COLOR", themeColorKeys[SPLINE_ENABLE_POINT_INNER_COLOR]);
    EXPECT_STREQ("DISABLED_BACKGROUND_COLOR", themeColorKeys[DISABLED_BACKGROUND_COLOR]);
    // Pins the value of this key: an entry added or removed before it would shift the colours
    // against their spelled keys.
    EXPECT_EQ(28, DISABLED_BACKGROUND_COLOR);
    // The array has one element more than there are colours, so code can walk it up to the null
    // pointer.
    EXPECT_EQ(nullptr, themeColorKeys[kThemeColorCount]);
}

TEST_F(ThemeTest, BuiltInThemesHoldTheirColoursAndNames) {
    struct Case {
        int theme;
        MyAppThemeColor key;
        Rgb rgb;
    } cases[] = {
        {0, SPECIAL_COLOR, {102, 185, 255}},          {1, SPECIAL_COLOR, {98, 40, 12}},
        {2, SPECIAL_COLOR, {255, 162, 145}},          {3, SPECIAL_COLOR, {186, 128, 119}},
        {0, WINDOW_BACKGROUND_COLOR, {53, 53, 53}},   {1, WINDOW_BACKGROUND_COLOR, {230, 230, 230}},
        {2, WINDOW_SASH_COLOR, {150, 40, 60}},        {3, DARK_BACKGROUND_COLOR, {60, 30, 30}},
        {1, TEXT_ENABLED_COLOR, {0, 0, 0}},           {3, TEXT_ENABLED_COLOR, {250, 220, 220}},
        {2, SPLINE_DISABLED_COLOR, {100, 69, 69}},    {3, INIT_GRID_COLOR, {30, 0, 0}},
        {0, MY_MESSAGE_BOX_BACKGROUND_COLOR, {40, 40, 40}}, {2, ERROR_BACKGROUND_COLOR, {180, 40, 40}},
        {1, DISABLED_BACKGROUND_COLOR, {220, 220, 220}}, {2, SLIDER_THUMB_COLOR, {238, 221, 192}},
    };
    for (const Case& c : cases) {
        const wxColour& colour = GetTheme(c.theme)->colours[c.key];
        EXPECT_EQ(c.rgb, ToRgb(colour)) << "theme " << c.theme << " key " << themeColorKeys[c.key];
        EXPECT_EQ(255, colour.Alpha());
    }
    // The position in this list is the theme's index, the number GetTheme and SaveThemeName take
    // and FindTheme returns.
    const char* names[] = {"Dark", "Light", "Red", "Cocoa"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(names[i], GetTheme(i)->name);
}

TEST_F(ThemeTest, StartsWithDarkAndLooksThemesUpByExactName) {
    EXPECT_EQ(GetTheme(0), GetCurrentTheme());
    EXPECT_EQ(0, GetCurrentThemeIndex());
    // An index out of range gives theme 0. That covers FindTheme's -1 as well, which becomes a
    // huge number when converted to unsigned.
    EXPECT_EQ(GetTheme(0), GetTheme(4));
    EXPECT_EQ(GetTheme(0), GetTheme(static_cast<unsigned>(-1)));
    EXPECT_EQ(-1, FindTheme("dark"));
    EXPECT_EQ(3, FindTheme("Cocoa"));
    EXPECT_FALSE(SelectTheme("dark"));
    // A failed selection leaves the current theme as it was.
    EXPECT_EQ(GetTheme(0), GetCurrentTheme());
    EXPECT_TRUE(SelectTheme("Light"));
    EXPECT_EQ(1, GetCurrentThemeIndex());
    EXPECT_EQ(ToRgb(GetTheme(1)->colours[SPECIAL_COLOR]), ToRgb(GetThemeColor(SPECIAL_COLOR)));
    EXPECT_EQ(ToRgb(GetTheme(2)->colours[SPECIAL_COLOR]), ToRgb(GetBuiltInSpecialColor(2)));
}

TEST_F(ThemeTest, SettingAColourDerivesTheCustomTheme) {
    ASSERT_TRUE(SelectTheme("Red"));
    EXPECT_TRUE(SetThemeColor("SLIDER_BAR_COLOR", 1, 2, 3));
    EXPECT_EQ(&customTheme, GetCurrentTheme());
    EXPECT_EQ("Red", customTheme.name);
    // The index still tells which built-in theme the custom one stands on, so it does not show by
    // itself whether a custom theme is current.
    EXPECT_EQ(2, GetCurrentThemeIndex());
    EXPECT_EQ((Rgb{1, 2, 3}), ToRgb(GetThemeColor(SLIDER_BAR_COLOR)));
    EXPECT_EQ(255, GetThemeColor(SLIDER_BAR_COLOR).Alpha());
    // Only the named colour may differ from the base; the other keys must be exact copies of
    // Red's.
    for (int k = 0; k < kThemeColorCount; ++k) {
        if (k == SLIDER_BAR_COLOR) continue;
        EXPECT_EQ(ToRgb(GetTheme(2)->colours[k]), ToRgb(customTheme.colours[k])) << themeColorKeys[k];
    }
    // The built-in theme itself is untouched.
    EXPECT_EQ((Rgb{150, 120, 120}), ToRgb(GetTheme(2)->colours[SLIDER_BAR_COLOR]));
    // The copy is taken from the current theme, here the custom one, so it holds the changed
    // colour too.
    MyAppTheme copy;
    CopyCurrentTheme(copy);
    EXPECT_EQ("Red", copy.name);
    EXPECT_EQ((Rgb{1, 2, 3}), ToRgb(copy.colours[SLIDER_BAR_COLOR]));
}

// Only the low eight bits count: 300 - 256 = 44, 511 - 256 = 255, -1 becomes 255 and -256 becomes
// 0.
TEST_F(ThemeTest, ChannelsAreTakenModulo256) {
    EXPECT_TRUE(SetThemeColor("SPECIAL_COLOR", 300, -1, 0));
    EXPECT_EQ((Rgb{44, 255, 0}), ToRgb(GetThemeColor(SPECIAL_COLOR)));
    EXPECT_TRUE(SetThemeColor("SPECIAL_COLOR", 256, 511, -256));
    EXPECT_EQ((Rgb{0, 255, 0}), ToRgb(GetThemeColor(SPECIAL_COLOR)));
}

TEST_F(ThemeTest, UnknownKeyChangesNothing) {
    ASSERT_TRUE(SelectTheme("Cocoa"));
    EXPECT_FALSE(SetThemeColor("special_color", 1, 2, 3));
    EXPECT_FALSE(SetThemeColor("NOT_A_KEY", 1, 2, 3));
    EXPECT_EQ(GetTheme(3), GetCurrentTheme());
    // An empty name and an invalid first colour show that the key is checked before anything is
    // copied: a rejected key must not leave a half-made custom theme behind.
    EXPECT_TRUE(customTheme.name.empty());
    EXPECT_FALSE(customTheme.colours[0].IsOk());
}

TEST_F(ThemeTest, SelectingABuiltInThemeBetweenTwoSetsStartsAFreshCopy) {
    ASSERT_TRUE(SetThemeColor("SPECIAL_COLOR", 1, 1, 1));
    ASSERT_TRUE(SelectTheme("Light"));
    // The current theme is Light again, so this copies Light anew. If the old custom theme were
    // reused, its accent 1, 1, 1 would survive here.
    ASSERT_TRUE(SetThemeColor("SLIDER_BAR_COLOR", 9, 9, 9));
    EXPECT_EQ("Light", customTheme.name);
    EXPECT_EQ(ToRgb(GetTheme(1)->colours[SPECIAL_COLOR]), ToRgb(customTheme.colours[SPECIAL_COLOR]));
    EXPECT_EQ((Rgb{9, 9, 9}), ToRgb(customTheme.colours[SLIDER_BAR_COLOR]));
}

TEST_F(ThemeTest, SavingWritesTheChooserFormatExactly) {
    vptest::TempDir dir;
    themeFilePath = wxString::FromUTF8(dir.file("theme.txt"));
    WriteAll(dir.file("theme.txt"), "old content");
    // The valid indices are 0 to 3. Both bad ones must be refused before the file is opened for
    // writing, as opening would already empty it.
    EXPECT_FALSE(SaveThemeName(-1));
    EXPECT_FALSE(SaveThemeName(4));
    EXPECT_EQ("old content", ReadAll(dir.file("theme.txt")));
    EXPECT_TRUE(SaveThemeName(1));
    EXPECT_EQ("THEME Light", ReadAll(dir.file("theme.txt")));
    // The name saved just before stays as the first line. The order matters on loading, because a
    // THEME line after the colour would discard it.
    EXPECT_TRUE(SaveSpecialColor(wxColour(1, 22, 255)));
    EXPECT_EQ("THEME Light\nSPECIAL_COLOR 1 22 255", ReadAll(dir.file("theme.txt")));

    // Read back it gives the custom theme "Light" with that accent colour.
    ResetThemeState();
    EXPECT_TRUE(LoadThemeFile(dir.file("theme.txt").c_str()));
    EXPECT_EQ(&customTheme, GetCurrentTheme());
    EXPECT_EQ("Light", customTheme.name);
    EXPECT_EQ((Rgb{1, 22, 255}), ToRgb(GetThemeColor(SPECIAL_COLOR)));
}

TEST_F(ThemeTest, AFailedSaveIsReported) {
    // No per-user folder: nothing is written and the callers are told.
    themeFilePath.clear();
    EXPECT_FALSE(SaveThemeName(0));
    EXPECT_FALSE(SaveSpecialColor(wxColour(255, 0, 0)));
    // A folder that does not exist.
    vptest::TempDir dir;
    themeFilePath = wxString::FromUTF8(dir.file("missing/theme.txt"));
    EXPECT_FALSE(SaveThemeName(0));
    EXPECT_FALSE(SaveSpecialColor(wxColour(255, 0, 0)));
    // A FIFO, which would keep the writer waiting for a reader for ever.
    ASSERT_EQ(0, ::mkfifo(dir.file("fifo").c_str(), 0600));
    themeFilePath = wxString::FromUTF8(dir.file("fifo"));
    EXPECT_FALSE(SaveThemeName(0));
    EXPECT_FALSE(SaveSpecialColor(wxColour(255, 0, 0)));
    // The device is full (a device is not written either).
    if (vptest::FileExists("/dev/full")) {
        themeFilePath = "/dev/full";
        EXPECT_FALSE(SaveThemeName(2));
        EXPECT_FALSE(SaveSpecialColor(wxColour(255, 0, 0)));
    }
}

TEST_F(ThemeTest, StartUpReadsThemeTxtOfTheUserFolder) {
    vptest::TempDir dir;
    // Points the lookup at the temporary directory, so the test neither reads nor changes the
    // theme of whoever runs it.
    vptest::ScopedEnv xdg("XDG_CONFIG_HOME", dir.path().c_str());
    {
        // No file yet: Dark stays, and the path for saving is set.
        LoadUserThemeFile();
        EXPECT_EQ(GetTheme(0), GetCurrentTheme());
        EXPECT_EQ(wxString::FromUTF8(dir.path() + "/veilpix/theme.txt"), themeFilePath);
    }
    // The stream creates no folders, so this relies on the first load having made veilpix. Of the
    // lines, "bogus" is unknown and skipped with its numbers, "9 x" is dropped at the x, and only
    // the last colour takes effect on top of Cocoa.
    WriteAll(dir.path() + "/veilpix/theme.txt", "THEME Cocoa\nbogus 1 2 3\nSPECIAL_COLOR 9 x\nSPECIAL_COLOR 1 2 3\n");
    ResetThemeState();
    LoadUserThemeFile();
    EXPECT_EQ("Cocoa", GetCurrentTheme()->name);
    EXPECT_EQ(3, GetCurrentThemeIndex());
    EXPECT_EQ((Rgb{1, 2, 3}), ToRgb(GetThemeColor(SPECIAL_COLOR)));
    // A colour the file does not mention still comes from Cocoa.
    EXPECT_EQ(ToRgb(GetTheme(3)->colours[WINDOW_BACKGROUND_COLOR]), ToRgb(GetThemeColor(WINDOW_BACKGROUND_COLOR)));
}

TEST_F(ThemeTest, NoUserFolderLeavesDarkAndNoPath) {
    // No folder can be created under /proc, not even by root. HOME is redirected as well, so that
    // a fallback to it fails the same way.
    vptest::ScopedEnv xdg("XDG_CONFIG_HOME", "/proc/no-such-folder");
    vptest::ScopedEnv home("HOME", "/proc/no-such-folder");
    LoadUserThemeFile();
    EXPECT_EQ(GetTheme(0), GetCurrentTheme());
    EXPECT_TRUE(themeFilePath.empty());
    // With no path stored, saving reports failure instead of writing somewhere else.
    EXPECT_FALSE(SaveThemeName(1));
}

}  // namespace
