// ".veilpix.cfg": what is written, what is read back, and the edge cases of hand-edited files.
#include "app/settings_file.h"

#include "app/image_files.h"
#include "controls/theme.h"
#include "dialogs/language_table.h"
#include "small_disk.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the bytes as they are, with no line-break conversion. A file that cannot be opened gives
// an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Parses into a fresh SettingsValues, so a key missing from the text shows its default, such as
// strength 4. The success flag is handed on only when the caller passes a place for it.
SettingsValues Parsed(const std::string& text, bool* ok = nullptr) {
    SettingsValues v;
    bool r = ParseSettings(text, &v);
    if (ok) *ok = r;
    return v;
}

}  // namespace

TEST(SettingsFile, WritesEveryKeyInOrder) {
    SettingsValues v;
    v.mainFrameX = 10;
    v.mainFrameY = -20;
    v.mainFrameWidth = 1600;
    v.mainFrameHeight = 900;
    v.mainFrameMaximized = true;
    v.defaultOpenFolder = "/home/u/Videos";
    v.defaultSaveFolder = "/home/u/Out";
    v.lastVersionProposed = "1.2.3";
    v.strength = 7;
    v.feather = 0;
    v.padding = 20;
    // Index 0 is the newest, but the file lists the oldest first. Reading puts each entry at the
    // top of the list, so the last line read, A, ends up first again.
    v.recentVideos = {"/v/A.mp4", "/v/B.mp4", "/v/C.mp4"};  // A newest
    v.recentImages = {"/i/x.png"};
    EXPECT_EQ(FormatSettings(v),
              "mainFrameX=10\nmainFrameY=-20\nmainFrameWidth=1600\nmainFrameHeight=900\nmainFrameMaximized=1\n"
              "defaultOpenFolder=/home/u/Videos\ndefaultSaveFolder=/home/u/Out\nlastVersionProposed=1.2.3\n"
              "strength=7\nfeather=0\npadding=20\n"
              "recentVideo=/v/C.mp4\nrecentVideo=/v/B.mp4\nrecentVideo=/v/A.mp4\nrecentImage=/i/x.png\n");
}

TEST(SettingsFile, NeverNormalSizeIsWrittenAs1280By780) {
    SettingsValues v;
    // Zero and negative sizes both stand for a window that has had no normal size yet, and each
    // side is replaced on its own.
    v.mainFrameWidth = 0;
    v.mainFrameHeight = -5;
    std::string text = FormatSettings(v);
    EXPECT_NE(text.find("mainFrameWidth=1280\n"), std::string::npos);
    EXPECT_NE(text.find("mainFrameHeight=780\n"), std::string::npos);
}

TEST(SettingsFile, RoundTripThroughTheFileKeepsEverything) {
    vptest::TempDir tmp;
    SettingsValues v;
    v.mainFrameX = 5;
    v.mainFrameY = 6;
    v.mainFrameWidth = 1200;
    v.mainFrameHeight = 700;
    v.defaultOpenFolder = wxString::FromUTF8("/home/u/vid\xC3\xA9os \xE6\x97\xA5\xE6\x9C\xAC");
    // The line is split at its first equals sign, so one inside the folder's name must survive.
    // The clip names below test the same for the lists.
    v.defaultSaveFolder = "/a=b/c";
    v.strength = 3;
    v.feather = 11;
    v.padding = 2;
    // Ten entries fill the list exactly. An eleventh would be dropped on reading and the
    // comparison with the original would fail.
    for (int i = 0; i < 10; ++i) v.recentVideos.push_back(wxString::Format("/v/clip %d=x.mp4", i));
    v.recentImages = {wxString::FromUTF8("/i/\xC3\xA9t\xC3\xA9.png"), "/i/b.png"};
    std::string path = tmp.file(".veilpix.cfg");
    ASSERT_TRUE(WriteSettingsFile(wxString::FromUTF8(path), v));
    SettingsValues back;
    ASSERT_TRUE(ReadSettingsFile(wxString::FromUTF8(path), &back));
    EXPECT_EQ(back.mainFrameX, 5);
    EXPECT_EQ(back.mainFrameY, 6);
    EXPECT_EQ(back.mainFrameWidth, 1200);
    EXPECT_EQ(back.mainFrameHeight, 700);
    EXPECT_FALSE(back.mainFrameMaximized);
    EXPECT_EQ(back.defaultOpenFolder, v.defaultOpenFolder);
    EXPECT_EQ(back.defaultSaveFolder, "/a=b/c");
    EXPECT_EQ(back.strength, 3);
    EXPECT_EQ(back.feather, 11);
    EXPECT_EQ(back.padding, 2);
    EXPECT_EQ(back.recentVideos, v.recentVideos);
    EXPECT_EQ(back.recentImages, v.recentImages);
    // The bytes on disk are UTF-8.
    EXPECT_NE(ReadAll(path).find("vid\xC3\xA9os \xE6\x97\xA5\xE6\x9C\xAC"), std::string::npos);
}

TEST(SettingsFile, Utf8WhateverTheLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The pointer from setlocale may be overwritten by the next call, so the name is copied before
    // the locale changes.
    std::string saved = old ? old : "C";
    std::setlocale(LC_ALL, "C");
    SettingsValues v;
    v.recentVideos = {wxString::FromUTF8("/v/\xD0\xBA\xD0\xB8\xD0\xBD\xD0\xBE.mp4")};
    std::string text = FormatSettings(v);
    SettingsValues back = Parsed(text);
    // Both conversions are done by now, so the checks below run in the locale the other tests
    // expect.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_NE(text.find("recentVideo=/v/\xD0\xBA\xD0\xB8\xD0\xBD\xD0\xBE.mp4\n"), std::string::npos);
    EXPECT_EQ(back.recentVideos, v.recentVideos);
}

TEST(SettingsFile, LineBreaksInValuesAddNoLines) {
    SettingsValues v;
    v.defaultOpenFolder = "/x\nrecentVideo=/etc/passwd";
    v.defaultSaveFolder = "/y\rstrength=1";
    v.lastVersionProposed = "9.0.\nrecentVideo=/x\n.1";
    v.recentVideos = {"/v/ok.mp4", "/v/evil\nmainFrameX=99999.mp4", "/v/ok2.mp4"};
    v.recentImages = {"/i/evil\r.png"};
    std::string text = FormatSettings(v);
    int lines = 0;
    // The comparison adds 1 for a line break and 0 for any other character.
    for (char c : text) lines += c == '\n';
    // Eleven single keys have one line each, even when their value was refused. Of the four recent
    // entries, the two with a line break are left out whole, which leaves 2 more lines.
    EXPECT_EQ(lines, 11 + 2) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
    SettingsValues back = Parsed(text);
    // A value with a line break comes back empty, not cut at the break: "/x" would be another
    // folder than the one that was set.
    EXPECT_EQ(back.defaultOpenFolder, "");
    EXPECT_EQ(back.defaultSaveFolder, "");
    EXPECT_EQ(back.lastVersionProposed, "");
    // Had the break in the second video been written, its tail would have been read as a
    // mainFrameX line. 0 shows that it was not.
    EXPECT_EQ(back.mainFrameX, 0);
    EXPECT_EQ(back.recentVideos, (std::vector<wxString>{"/v/ok.mp4", "/v/ok2.mp4"}));
    EXPECT_TRUE(back.recentImages.empty());
}

TEST(SettingsFile, ReadingEdgeCases) {
    // One text and what parsing it must give. The result is false when the text has no complete
    // line; 4, 0 and an empty folder are the defaults, seen where a key was not read. A number too
    // large stops at INT_MAX, and a text that is no number gives 0, not the default.
    struct Case {
        const char* label;
        std::string text;
        bool ok;
        int strength;
        int mainFrameX;
        wxString openFolder;
    } cases[] = {
        {"empty file", "", false, 4, 0, ""},
        {"one line without a line break", "strength=9", false, 4, 0, ""},
        {"last line without a line break is ignored", "strength=9\nfeather=3", true, 9, 0, ""},
        {"strength=50 is read as is (the slider clamps)", "strength=50\n", true, 50, 0, ""},
        {"strength=abc is 0", "strength=abc\n", true, 0, 0, ""},
        {"leading digits", "strength= 7px\n", true, 7, 0, ""},
        {"negative and large", "mainFrameX=-100\nstrength=99999999999\n", true, INT_MAX, -100, ""},
        {"keys are case-sensitive", "Strength=2\nstrength =3\n", true, 4, 0, ""},
        {"no equals sign", "strength\nmainFrameX=5\n", true, 4, 5, ""},
        {"value after the first equals", "defaultOpenFolder=/a=b=c\n", true, 4, 0, "/a=b=c"},
        {"carriage returns of another editor", "strength=8\r\ndefaultOpenFolder=/w\r\n", true, 8, 0, "/w"},
        {"unknown keys skipped", "colour=red\nstrength=6\n", true, 6, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        bool ok = false;
        SettingsValues v = Parsed(c.text, &ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(v.strength, c.strength);
        EXPECT_EQ(v.mainFrameX, c.mainFrameX);
        EXPECT_EQ(v.defaultOpenFolder, c.openFolder);
    }
}

TEST(SettingsFile, LongLineIsCutAndTheNextLineIsRead) {
    // The line is 18 characters of key and equals sign plus a value of 2000, so 2018 in all. 1023
    // are kept, which leaves 1023 - 18 = 1005 for the folder.
    std::string longFolder = "/" + std::string(1999, 'a');
    std::string text = "defaultOpenFolder=" + longFolder + "\nstrength=2\n";
    SettingsValues v = Parsed(text);
    EXPECT_EQ(v.defaultOpenFolder.length(), 1023u - std::string("defaultOpenFolder=").size());
    // The 995 characters cut off are dropped with their line break. If they were taken as a line
    // of their own, the keys after a long line would still have to be found.
    EXPECT_EQ(v.strength, 2);
}

TEST(SettingsFile, RecentListsKeepTheirOrderAndSize) {
    std::string text;
    // Twelve entries go in and the limit is ten, so 0 and 1 fall off and the list runs from 11
    // down to 2. Reading 5 again moves it to the top without a second copy: 5, 11, 10, 9, 8, 7, 6,
    // 4, 3, 2.
    for (int i = 0; i < 12; ++i) text += "recentVideo=/v/" + std::to_string(i) + "\n";
    text += "recentVideo=/v/5\n";  // read again: moves to the top
    SettingsValues v = Parsed(text);
    ASSERT_EQ(v.recentVideos.size(), 10u);
    EXPECT_EQ(v.recentVideos[0], "/v/5");
    EXPECT_EQ(v.recentVideos[1], "/v/11");
    EXPECT_EQ(v.recentVideos[9], "/v/2");
}

TEST(SettingsFile, MissingOrUnwritableFiles) {
    vptest::TempDir tmp;
    SettingsValues v;
    // 9 is not the default, so a failed read that reset the values would show up below.
    v.strength = 9;
    EXPECT_FALSE(ReadSettingsFile(wxString::FromUTF8(tmp.file("none.cfg")), &v));
    EXPECT_EQ(v.strength, 9);
    EXPECT_FALSE(ReadSettingsFile("", &v));
    // The writer does not create missing folders; it reports failure and leaves it to the caller.
    EXPECT_FALSE(WriteSettingsFile(wxString::FromUTF8(tmp.file("no/such/dir/.veilpix.cfg")), v));
    EXPECT_FALSE(WriteSettingsFile("", v));
    EXPECT_EQ(ClampSetting(50, 1, 10), 10);
    EXPECT_EQ(ClampSetting(0, 1, 10), 1);
    EXPECT_EQ(ClampSetting(5, 0, 20), 5);
}

TEST(SettingsFile, PathIsInTheUserFolder) {
    vptest::TempDir tmp;
    // The configuration folder comes from the environment, so pointing it at a temporary folder
    // also keeps the test away from the user's real file.
    vptest::ScopedEnv config("XDG_CONFIG_HOME", tmp.path().c_str());
    EXPECT_EQ(SettingsFilePath(), wxString::FromUTF8(tmp.file("veilpix/.veilpix.cfg")));
}

TEST(SettingsFile, AFifoOrADeviceCountsAsMissing) {
    // Either would keep the start-up reading for ever.
    vptest::TempDir tmp;
    // Opening a FIFO for reading normally waits for a writer, and here there is none.
    ASSERT_EQ(0, ::mkfifo(tmp.file("fifo").c_str(), 0600));
    // /dev/zero has no end and no line break, so a reader looking for the end of the first line
    // would not stop.
    ASSERT_EQ(0, ::symlink("/dev/zero", tmp.file("zero").c_str()));
    for (const char* name : {"fifo", "zero"}) {
        SettingsValues v;
        v.strength = 9;
        EXPECT_FALSE(ReadSettingsFile(wxString::FromUTF8(tmp.file(name)), &v)) << name;
        EXPECT_EQ(v.strength, 9) << name;
    }
}

TEST(SettingsFile, IntegersAreLimitedNotWrapped) {
    // A number beyond int goes to the nearest limit and keeps its sign, so a huge negative
    // position cannot turn into a positive one.
    EXPECT_EQ(ReadSettingInteger("-99999999999"), INT_MIN);
    EXPECT_EQ(ReadSettingInteger("99999999999"), INT_MAX);
    // Leading blanks are skipped, a sign is accepted and reading stops at the first character that
    // is not a digit.
    EXPECT_EQ(ReadSettingInteger(" -12px"), -12);
    EXPECT_EQ(ReadSettingInteger("abc"), 0);
}

TEST(SettingsFile, TheWindowIsKeptOnTheDisplay) {
    // The first row of numbers is the window as read, the second is what must come back on a 1920
    // by 1200 display. At least 50 pixels must stay visible: 1920 - 50 = 1870 is kept and 1871
    // goes to 0. On the left, -750 + 800 = 50 is kept and -751 is not. The top has a fixed limit
    // of -50 whatever the height, since the title bar is there. A width of 10 counts as 400, and
    // -351 + 400 = 49 is too little.
    const struct {
        int x, y, w, h;
        int ex, ey, ew, eh;
    } cases[] = {
        {100, 100, 800, 600, 100, 100, 800, 600},         // on the display
        {INT_MIN, INT_MIN, 800, 600, 0, 0, 800, 600},     // a wrapped or limited number
        {INT_MAX, INT_MAX, 800, 600, 0, 0, 800, 600},
        {1870, 1150, 800, 600, 1870, 1150, 800, 600},     // 50 pixels still shown
        {1871, 1151, 800, 600, 0, 0, 800, 600},
        {-750, -50, 800, 600, -750, -50, 800, 600},
        {-751, -51, 800, 600, 0, 0, 800, 600},
        {-351, 0, 10, 600, 0, 0, 10, 600},                // a narrow window is shown 400 wide
        {0, 0, INT_MAX, 5000, 0, 0, 1920, 1200},          // larger than the display
    };
    for (const auto& c : cases) {
        // The function changes the values in place, so copies are passed and the case keeps its
        // input for the failure message.
        int x = c.x, y = c.y, w = c.w, h = c.h;
        KeepWindowOnDisplay(1920, 1200, &x, &y, &w, &h);
        EXPECT_EQ(x, c.ex) << c.x << "," << c.y;
        EXPECT_EQ(y, c.ey) << c.x << "," << c.y;
        EXPECT_EQ(w, c.ew) << c.x << "," << c.y;
        EXPECT_EQ(h, c.eh) << c.x << "," << c.y;
    }
    // A display of 0 by 0 gives nothing to fit the window to, so the position stays as it was.
    int x = -99999, y = -99999, w = 10, h = 10;
    KeepWindowOnDisplay(0, 0, &x, &y, &w, &h);
    EXPECT_EQ(x, -99999);
}

// Every file of settings the program writes, on a disk without room for the new file beside the
// old one: the writer says it failed, and the file keeps its bytes (none of them is opened for
// writing before the new one is complete), with nothing left beside it. A picture larger than
// the old file and the free space together was cut short in place before.
TEST(SettingsFile, EverySettingsFileKeepsItsBytesOnAFullDisk) {
    vptest::SmallDisk disk(128);
    // Mounting needs rights that a test machine may not give, so the test is skipped there and
    // does not fail.
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << disk.why();
    const std::vector<unsigned char> picture(64 * 64 * 3, 77);  // 12 KiB and a header: 4 blocks
    struct Case {
        const char* name;
        // Blocks left free before the write. The small text files get none. The picture needs 4
        // and gets 2: even with the one block of the old file, writing over it in place would run
        // out of room.
        int freeBlocks;
        std::function<bool(const std::string& path)> write;
    } cases[] = {
        {".veilpix.cfg", 0, [](const std::string& p) { return WriteSettingsFile(wxString::FromUTF8(p), SettingsValues()); }},
        {"theme.txt", 0,
         [](const std::string& p) {
             // The theme functions take no path; they write to the global themeFilePath, so each
             // of these cases points it at the small disk first.
             themeFilePath = wxString::FromUTF8(p);
             return SaveThemeName(1);
         }},
        {"theme.txt", 0,
         [](const std::string& p) {
             themeFilePath = wxString::FromUTF8(p);
             return SaveSpecialColor(wxColour(1, 2, 3));
         }},
        {"theme.txt", 0,
         [](const std::string& p) {
             themeFilePath = wxString::FromUTF8(p);
             const wxColour special(1, 2, 3);
             return SaveThemeChoice(2, &special);
         }},
        {"language.txt", 0, [](const std::string& p) { return WriteLanguageFile(wxString::FromUTF8(p), "de"); }},
        {"frame.ppm", 2,
         [&picture](const std::string& p) { return WritePpm(picture.data(), wxString::FromUTF8(p), 64, 64) == 0; }},
    };
    const std::string old(100, 'o');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = disk.file(c.name);
        // The temporary stream is closed at the end of the statement, so the old bytes are in the
        // file before the rest of the disk is filled.
        std::ofstream(path, std::ios::binary) << old;
        // Without this the write could succeed and the case would prove nothing, so a failure here
        // ends the test.
        ASSERT_TRUE(disk.LeaveFree(c.freeBlocks * disk.BlockSize()));
        EXPECT_FALSE(c.write(path));
        const std::string now = ReadAll(path);
        EXPECT_TRUE(now == old) << "the file became " << now.size() << " bytes: " << now.substr(0, 40);
        // Only the file that fills the disk and the settings file may be there; a leftover
        // temporary file would be a third name. The pair is sorted for each case because
        // ".veilpix.cfg" comes before "filler" and "theme.txt" after it.
        std::vector<std::string> names = {"filler", c.name};
        std::sort(names.begin(), names.end());
        EXPECT_EQ(disk.Names(), names);
        ::unlink(path.c_str());
    }
    // The path points into the small disk, which is gone after this test, so later tests must not
    // find it.
    themeFilePath.clear();
}
