// The start-up steps as functions: version numbers, usage counters, the configuration file's
// window geometry, the model folder, the language file and catalogs, and the Escape filter.
#include "app/application.h"
#include "app/command_line.h"
#include "app/startup_checks.h"
#include "app/language_setup.h"
#include "app/usage_statistics.h"
#include "app/version_info.h"
#include "app/version_numbers.h"
#include "controls/message_box.h"
#include "dialogs/about_dialog.h"
#include "dialogs/language_dialog.h"
#include "controls/text_button.h"
#include "gui_support.h"
#include "main_frame_gui_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <fstream>
#include <vector>

#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// --- Version numbers ------------------------------------------------------------------------

TEST(VersionNumbers, ValidityFollowsTheThreeParts) {
    struct Case { const char* text; bool valid; };
    const Case cases[] = {
        {"1.0.0", true},     {"10.2.33", true},   {"1.0.0.beta6", false}, {"5", false},
        {"1..2", false},     {"1.2", true},       {"1.0.1\n", false},     {" 1.0.2", true},
        {"1.+2.-3", true},   {"3000000000.0.0", false}, {"", false},      {"1.0.x", false},
        {"2.5.7.9", true},   {"-.1.2", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidVersion(c.text), c.valid) << "'" << c.text << "'";
}

TEST(VersionNumbers, ComparisonIsNumericPartByPart) {
    // Compared as text, "1.10.0" would come before "1.9.9"; as numbers, 10 is greater than 9. The
    // first argument has to be strictly newer for a true result.
    EXPECT_TRUE(CompareVersions("1.10.0", "1.9.9"));
    EXPECT_FALSE(CompareVersions("1.0.0", "1.0.0"));
    EXPECT_TRUE(CompareVersionsOrEqual("1.0.0", "1.0.0"));
    EXPECT_TRUE(CompareVersions("2.0.0", "1.99.99"));
    EXPECT_FALSE(CompareVersions("1.0.0", "1.0.1"));
    // The same order seen from the other side: IsOlderVersion is strict, IsNotNewerVersion also
    // accepts equal versions.
    EXPECT_TRUE(IsOlderVersion("1.0.0", "1.0.1"));
    EXPECT_FALSE(IsOlderVersion("1.0.0", "1.0.0"));
    EXPECT_TRUE(IsNotNewerVersion("1.0.0", "1.0.0"));
    EXPECT_FALSE(IsNotNewerVersion("1.0.1", "1.0.0"));
    // 1.2 reads as 1, 2, 2; 2.5.7.9 as 2, 5, 9.
    EXPECT_TRUE(CompareVersions("1.2", "1.2.1"));
    // The third number is the part after the last dot, so 9 is compared with 8 and the 7 plays no
    // role.
    EXPECT_TRUE(CompareVersions("2.5.7.9", "2.5.8"));
}

TEST(VersionNumbers, TheBuiltInVersionComparesByItsNumericPartAndFetchedTextsAreTrimmed) {
    // The built-in text ends in a suffix that is not a number, so it has to go through
    // NumericVersion before any comparison.
    EXPECT_FALSE(IsValidVersion(kVeilpixVersion));
    wxString builtIn = NumericVersion(kVeilpixVersion);
    EXPECT_EQ(builtIn, "1.0.0");
    EXPECT_TRUE(IsValidVersion(builtIn));
    // A fetched text may end in a line break, which IsValidVersion refuses, so trimming has to
    // come before the check.
    wxString fetched = TrimVersionText(" 1.0.1\r\n");
    EXPECT_EQ(fetched, "1.0.1");
    EXPECT_TRUE(IsValidVersion(fetched));
    EXPECT_TRUE(CompareVersions(fetched, builtIn));
    // An equal version is not newer, so no update would be announced for the version already
    // running.
    EXPECT_FALSE(CompareVersions(TrimVersionText("1.0.0\n"), builtIn));
    EXPECT_EQ(NumericVersion("2.1"), "2.1");
    // A text that does not start with a number gives an empty string, which IsValidVersion then
    // refuses.
    EXPECT_EQ(NumericVersion("beta"), "");
}

// --- Usage statistics -------------------------------------------------------------------------

std::string EmptyReportAfter(const std::string& duration) {
    // Builds the expected report in its fixed order: the minutes, 17 action counters with their
    // codes, 106 effect counters, 9 flags and the event log. Every field ends in a tab, the last
    // one too, so the whole text can be compared at once.
    std::string text = "D=" + duration + "\t";
    const char* codes[] = {"OI", "OS", "OA", "OV", "EM", "EG", "EV", "ES", "EI",
                           "EF", "ET", "EN", "TT", "TF", "TP", "TD", "TY"};
    for (const char* code : codes) text += std::string(code) + "=0\t";
    text += "E=\t";
    for (int i = 0; i < 106; ++i) text += "0\t";
    text += "T=\t";
    for (int i = 0; i < 9; ++i) text += "0\t";
    return text + "A=\t";
}

TEST(UsageStatistics, AnEmptyRecordReportsZerosAndAnEmptyLog) {
    std::int64_t now = 1000;
    // The clock is passed in and reads the local variable by reference, so a test moves time on by
    // assigning to it.
    UsageStatistics stats([&] { return now; });
    EXPECT_EQ(stats.Report(), EmptyReportAfter("0"));
}

TEST(UsageStatistics, MinutesCountFromCreationOnTheMonotonicClock) {
    std::int64_t now = 5000;
    UsageStatistics stats([&] { return now; });
    // Only whole minutes count, measured from the creation at 5000: 59999 ms is still 0, 60000 is
    // 1, and 150000, two and a half minutes, is 2.
    now = 5000 + 59999;
    EXPECT_EQ(stats.Report().substr(0, 4), "D=0\t");
    now = 5000 + 60000;
    EXPECT_EQ(stats.Report().substr(0, 4), "D=1\t");
    now = 5000 + 150000;
    EXPECT_EQ(stats.Report().substr(0, 4), "D=2\t");
    // The real clock is wall time, not processor time.
    std::int64_t a = UsageStatistics::SteadyMilliseconds();
    // A sleeping program uses hardly any processor time, so a clock of that kind would barely move
    // here. The limit of 25 for a sleep of 30 allows for rounding.
    wxMilliSleep(30);
    EXPECT_GE(UsageStatistics::SteadyMilliseconds() - a, 25);
}

TEST(UsageStatistics, CountsAndTheLogKeepTheOrderOfEvents) {
    // The clock stands still, so the duration stays 0 and the report depends on the events alone.
    UsageStatistics stats([] { return std::int64_t(0); });
    stats.CountAction(3);
    stats.CountAction(6);
    stats.CountAction(6);
    stats.CountAction(0);
    stats.CountAction(0);
    stats.CountEffect(42);
    stats.SetFlag(8);
    stats.CountAction(17);  // out of range: ignored
    // The index is the place in the list of codes: 0 is OI, 3 is OV and 6 is EV. With 17 codes the
    // last valid index is 16.
    EXPECT_EQ(stats.ActionCounter(6), 2);
    EXPECT_EQ(stats.ActionCounter(0), 2);
    // The log has one entry per event, repeats included, in the order they came. Effects are
    // logged as E and their number, flags as Tu and theirs; the refused action leaves no trace.
    EXPECT_EQ(stats.Log(), "OV\tEV\tEV\tOI\tOI\tE42\tTu8\t");
    std::string report = stats.Report();
    EXPECT_NE(report.find("\tOI=2\t"), std::string::npos);
    EXPECT_NE(report.find("\tOV=1\t"), std::string::npos);
    EXPECT_NE(report.find("\tEV=2\t"), std::string::npos);
    // Flag 8 is the last of the nine, so its 1 stands directly before the log, with the 0 of flag
    // 7 in front of it.
    EXPECT_NE(report.find("0\t1\tA=\tOV\tEV\tEV\tOI\tOI\tE42\tTu8\t"), std::string::npos) << report;
}

// --- Configuration file -----------------------------------------------------------------------

struct ConfigCase {
    const char* name;
    std::string content;
    // What the reader must return: true as soon as the file has one complete line, even if no key
    // in it is known.
    bool read;
    FrameGeometry expected;
};

// Short form for the tables below, with the values in the order x, y, width, height, maximized.
FrameGeometry G(int x, int y, int w, int h, bool m) {
    FrameGeometry g;
    g.x = x; g.y = y; g.width = w; g.height = h; g.maximized = m;
    return g;
}

TEST(Configuration, GeometryKeysAsTheFileGivesThem) {
    const std::string full = "mainFrameX=10\nmainFrameY=20\nmainFrameWidth=800\nmainFrameHeight=600\n";
    // Each case starts from a geometry of 7s, so a 7 in the expected values means that the key was
    // not touched. A position that leaves too little of the window visible becomes 0: -400 + 420
    // shows 20 pixels, less than the 50 required. At x = -350 the width of 7 counts as 400, which
    // shows exactly 50, so it stays. A line without an equals sign sets its key to 0, and a last
    // line without an end is ignored.
    const ConfigCase cases[] = {
        {"complete", full + "mainFrameMaximized=1\n", true, G(10, 20, 800, 600, true)},
        {"empty file", "", false, G(7, 7, 7, 7, false)},
        {"one line without end", "mainFrameX=10", false, G(7, 7, 7, 7, false)},
        {"last line without end", full + "mainFrameMaximized=1", true, G(10, 20, 800, 600, false)},
        {"x beyond the display", "mainFrameX=5000\n", true, G(0, 7, 7, 7, false)},
        {"x at the display's width", "mainFrameX=1920\n", true, G(0, 7, 7, 7, false)},
        {"x leaving 50 pixels", "mainFrameX=1870\n", true, G(1870, 7, 7, 7, false)},
        {"x beyond int", "mainFrameX=-99999999999\nmainFrameY=99999999999\n", true, G(0, 0, 7, 7, false)},
        {"window left of the display", "mainFrameX=-400\nmainFrameWidth=420\n", true, G(0, 7, 420, 7, false)},
        {"window 50 pixels on the display", "mainFrameX=-350\n", true, G(-350, 7, 7, 7, false)},
        {"title bar above the display", "mainFrameY=-51\n", true, G(7, 0, 7, 7, false)},
        {"larger than the display", "mainFrameWidth=99999999999\nmainFrameHeight=5000\n", true,
         G(7, 7, 1920, 1200, false)},
        {"negative x", "mainFrameX=-50\nmainFrameY=-3\n", true, G(-50, -3, 7, 7, false)},
        {"y beyond the display", "mainFrameY=1201\n", true, G(7, 0, 7, 7, false)},
        {"long line first", std::string(2000, 'a') + "\nmainFrameY=33\n", true, G(7, 33, 7, 7, false)},
        {"other case", "mainframewidth=900\nmainFrameHeight=300\n", true, G(7, 7, 7, 300, false)},
        {"no width key", "other=1\n", true, G(7, 7, 7, 7, false)},
        {"blanks, sign, junk", "mainFrameWidth=  +640px\nmainFrameHeight=abc\n", true, G(7, 7, 640, 0, false)},
        {"line without '='", "mainFrameX\nmainFrameY=5\n", true, G(0, 5, 7, 7, false)},
        {"carriage returns", "mainFrameX=12\r\nmainFrameMaximized=0\r\n", true, G(12, 7, 7, 7, false)},
    };
    vptest::TempDir temp;
    for (const ConfigCase& c : cases) {
        std::string path = temp.file("cfg");
        // Opening the file for writing empties it, so the same name can serve for every case.
        std::ofstream(path, std::ios::binary) << c.content;
        // Set anew for each case, because the reader changes just the fields whose keys it finds.
        FrameGeometry g = G(7, 7, 7, 7, false);
        EXPECT_EQ(ReadConfigurationFile(path, wxSize(1920, 1200), g), c.read) << c.name;
        EXPECT_EQ(g.x, c.expected.x) << c.name;
        EXPECT_EQ(g.y, c.expected.y) << c.name;
        EXPECT_EQ(g.width, c.expected.width) << c.name;
        EXPECT_EQ(g.height, c.expected.height) << c.name;
        EXPECT_EQ(g.maximized, c.expected.maximized) << c.name;
    }
    // A missing file and an empty path both report failure, like a file without any complete line.
    FrameGeometry g = G(7, 7, 7, 7, false);
    EXPECT_FALSE(ReadConfigurationFile(temp.file("missing"), wxSize(1920, 1200), g));
    EXPECT_FALSE(ReadConfigurationFile("", wxSize(1920, 1200), g));
}

// A file with lines but without some keys (garbage, binary, only a position): each missing key
// takes its default, so the window is never 0 x 0 at 0, 0 (and that size is never written back).
TEST(Configuration, EachMissingKeyTakesItsDefault) {
    // For this display the default is 320, 240, 1280 by 720; the cases below mix it with what
    // their file gives.
    const FrameGeometry d = DefaultFrameGeometry(wxSize(1920, 1200));
    // Here a size of "abc" or -5 also takes its default, while ReadConfigurationFile alone would
    // give 0 for "abc". The binary text has zero bytes inside, so its length of 12 is passed
    // explicitly; without it the string would end at the first one. Its literal is split after
    // \x7f because the E that follows would be read as another hexadecimal digit.
    const ConfigCase cases[] = {
        {"garbage", "hello\nworld\n", true, d},
        {"binary", std::string("\x7f" "ELF\x02\x01\0\0\n\xff\xfe\n", 12), true, d},
        {"only x and y", "mainFrameX=10\nmainFrameY=20\n", true, G(10, 20, 1280, 720, false)},
        {"only the width", "mainFrameWidth=800\n", true, G(d.x, d.y, 800, 720, false)},
        {"sizes that are not numbers", "mainFrameWidth=abc\nmainFrameHeight=-5\n", true, d},
        {"complete", "mainFrameX=1\nmainFrameY=2\nmainFrameWidth=900\nmainFrameHeight=500\n", true,
         G(1, 2, 900, 500, false)},
        {"empty file", "", false, d},
    };
    vptest::TempDir temp;
    for (const ConfigCase& c : cases) {
        const std::string path = temp.file("cfg");
        std::ofstream(path, std::ios::binary) << c.content;
        // Starts as the opposite of what is expected, so a function that forgets to set it is
        // caught.
        bool read = !c.read;
        const FrameGeometry g = ReadFrameGeometry(path, wxSize(1920, 1200), &read);
        EXPECT_EQ(read, c.read) << c.name;
        EXPECT_EQ(g.x, c.expected.x) << c.name;
        EXPECT_EQ(g.y, c.expected.y) << c.name;
        EXPECT_EQ(g.width, c.expected.width) << c.name;
        EXPECT_EQ(g.height, c.expected.height) << c.name;
        EXPECT_EQ(g.maximized, c.expected.maximized) << c.name;
    }
    // The flag may be left out. A missing file gives the plain default, which is wider than this
    // display: (1024 - 1280) / 2 = -128.
    const FrameGeometry missing = ReadFrameGeometry(temp.file("missing"), wxSize(1024, 768));
    EXPECT_EQ(missing.x, -128);
    EXPECT_EQ(missing.width, 1280);
}

TEST(Configuration, AFifoOrADeviceCountsAsAMissingFile) {
    // Reading either would never end: the start-up would never show its window.
    vptest::TempDir temp;
    // A FIFO without a writer normally blocks whoever opens it for reading, and the device below
    // delivers bytes without end.
    ASSERT_EQ(0, ::mkfifo(temp.file("fifo").c_str(), 0600));
    ASSERT_EQ(0, ::symlink("/dev/zero", temp.file("zero").c_str()));
    for (const char* name : {"fifo", "zero"}) {
        FrameGeometry g = G(7, 7, 7, 7, false);
        EXPECT_FALSE(ReadConfigurationFile(temp.file(name), wxSize(1920, 1200), g)) << name;
        // The 7 shows that the refused file did not change the geometry.
        EXPECT_EQ(g.x, 7) << name;
    }
}

TEST(Configuration, DefaultWindowIsCentred1280By720) {
    FrameGeometry g = DefaultFrameGeometry(wxSize(1920, 1200));
    // Half of what the window leaves free: (1920 - 1280) / 2 = 320 and (1200 - 720) / 2 = 240.
    EXPECT_EQ(g.x, 320);
    EXPECT_EQ(g.y, 240);
    EXPECT_EQ(g.width, 1280);
    EXPECT_EQ(g.height, 720);
    EXPECT_FALSE(g.maximized);
    g = DefaultFrameGeometry(wxSize(1024, 768));
    // A default wider than the display is still centred and not moved to 0, so both sides stick
    // out by 128. The height fits: (768 - 720) / 2 = 24.
    EXPECT_EQ(g.x, -128);
    EXPECT_EQ(g.y, 24);
}

TEST(Configuration, ReadTextLineDropsTheRestOfALongLine) {
    vptest::TempDir temp;
    std::string path = temp.file("lines");
    // Three lines for the three outcomes: one longer than the buffer, one that fits and one
    // without a line break at the end.
    std::ofstream(path, std::ios::binary) << std::string(1500, 'x') << "\nnext\nlast";
    std::FILE* file = std::fopen(path.c_str(), "r");
    char buffer[1024];
    EXPECT_EQ(ReadTextLine(buffer, file), 1);
    // The buffer of 1024 holds 1023 characters and the closing zero. The other 477 are skipped up
    // to the line break, so the next call starts at "next" and not in the middle of the long line.
    EXPECT_EQ(std::string(buffer), std::string(1023, 'x'));
    EXPECT_EQ(ReadTextLine(buffer, file), 1);
    EXPECT_STREQ(buffer, "next");
    // A last line without a line break counts as no line. This is why the settings readers ignore
    // one.
    EXPECT_EQ(ReadTextLine(buffer, file), 0);
    std::fclose(file);
}

// --- Model folder -----------------------------------------------------------------------------

TEST(Components, TheModelIsLookedForBesideTheProgramThenUnderTheCurrentFolder) {
    vptest::TempDir program, work;
    char old[4096];
    // The current folder belongs to the whole process, so it is remembered here and restored at
    // the end; otherwise later tests would run in a folder that has been deleted.
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(work.path().c_str()), 0);
    wxString folder;
    // Neither place has the file yet, so the search has to fail before it can succeed.
    EXPECT_FALSE(FindModelFolder(program.path(), &folder));
    ::mkdir(work.file("data").c_str(), 0700);
    // The content is a single word and no real model: the search goes by the file's presence and
    // does not load it.
    std::ofstream(work.file("data/data6l.dat")) << "model";
    EXPECT_TRUE(FindModelFolder(program.path(), &folder));
    // Found under the current folder, the result is relative and ends in a slash, so a file name
    // can be appended directly.
    EXPECT_EQ(folder, "data/");
    ::mkdir(program.file("data").c_str(), 0700);
    std::ofstream(program.file("data/data6l.dat")) << "model";
    // Both places now have the file, and the one beside the program wins.
    EXPECT_TRUE(FindModelFolder(program.path(), &folder));
    EXPECT_EQ(folder, program.path() + "/data/");
    ASSERT_EQ(chdir(old), 0);
}

TEST(Components, TheMissingModelMessageNamesTheFileAndEveryPlaceLookedIn) {
    const wxString text = MissingModelMessage("/opt/vp", "/home/u/work");
    EXPECT_TRUE(text.StartsWith(
        "Some components of the application are missing. Please re-install Veilpix"));
    EXPECT_NE(text.Find("data6l.dat was not found"), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("\n/opt/vp/data/data6l.dat"), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("\n/home/u/work/data/data6l.dat"), wxNOT_FOUND) << text;
    // Find returns positions in the text, so the smaller number is the place named first, in the
    // order of the search.
    EXPECT_LT(text.Find("/opt/vp/"), text.Find("/home/u/work/")) << "beside the program first";
}

TEST(Components, TheInstanceLockIsPerUser) {
    // The user's name is part of the lock's name, so two users of one machine do not keep each
    // other from starting.
    EXPECT_EQ(InstanceCheckerName(), "MyApp-" + wxGetUserId());
}

// A FIFO under the lock's name refuses the start, and the message names it.
TEST(Components, ALockNameTakenByAFifoRefusesTheStartNamingTheFile) {
    vptest::TempDir run;
    // The lock file is placed in this folder, so the test cannot meet the lock of a program that
    // is really running.
    vptest::ScopedEnv runtime("XDG_RUNTIME_DIR", run.path().c_str());
    ASSERT_EQ(0, ::mkfifo(run.file("MyApp-test").c_str(), 0600));
    SingleInstance lock;
    // The blocked name has a result of its own, separate from a lock held by another instance,
    // because the user must be told which file is in the way.
    EXPECT_EQ(TakeInstanceLock(lock, "MyApp-test"), InstanceLock::Result::NotALockFile);
    // A refused start must not leave the object claiming the lock.
    EXPECT_FALSE(lock.Held());
    const wxString text = InstanceLockBlockedMessage(wxString::FromUTF8(lock.Path()));
    EXPECT_NE(text.Find(wxString::FromUTF8(run.file("MyApp-test"))), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("is not a regular file"), wxNOT_FOUND) << text;
}

// --- Language file and catalogs ---------------------------------------------------------------

std::string ReadAll(const std::string& path) {
    // The stream iterators read raw bytes, blanks and line breaks included, so a comparison with
    // the written content is exact.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Language, EachLanguageFileContentGivesItsLanguage) {
    // The first two letters after any blanks decide, so "deutsch" is German. They must be lower
    // case, and a single letter or an unknown pair gives no language.
    struct Case { const char* content; int language; };
    const Case cases[] = {
        {"de", wxLANGUAGE_GERMAN},   {"de\n", wxLANGUAGE_GERMAN},  {"  de", wxLANGUAGE_GERMAN},
        {"deutsch", wxLANGUAGE_GERMAN}, {"fr", wxLANGUAGE_FRENCH}, {"en", wxLANGUAGE_ENGLISH},
        {"it", wxLANGUAGE_ITALIAN}, {"es", wxLANGUAGE_SPANISH},    {"pt", wxLANGUAGE_PORTUGUESE},
        {"ru", wxLANGUAGE_RUSSIAN}, {"zh", wxLANGUAGE_CHINESE},    {"DE", wxLANGUAGE_UNKNOWN},
        {"d", wxLANGUAGE_UNKNOWN},  {"", wxLANGUAGE_UNKNOWN},      {"xx", wxLANGUAGE_UNKNOWN},
    };
    vptest::TempDir temp;
    std::string path = temp.file("language.txt");
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary) << c.content;
        // The system's language is Japanese, which no case expects, so a result taken from the
        // system and not from the file would be noticed.
        LanguageSetup setup = ReadOrCreateLanguageFile(path, wxLANGUAGE_JAPANESE);
        EXPECT_EQ(setup.language, c.language) << "'" << c.content << "'";
        EXPECT_FALSE(setup.firstRun);
        // Even a content that names no language is left alone; the file is written on the first
        // run and not repaired later.
        EXPECT_EQ(ReadAll(path), c.content) << "the file is never rewritten";
    }
}

TEST(Language, AFifoOrADeviceIsAFileOfNoKnownLanguage) {
    // Read like a garbage file: the start-up goes on in the default language, nothing is written.
    vptest::TempDir temp;
    ASSERT_EQ(0, ::mkfifo(temp.file("fifo").c_str(), 0600));
    ASSERT_EQ(0, ::symlink("/dev/zero", temp.file("zero").c_str()));
    for (const char* name : {"fifo", "zero"}) {
        // The system's French must not be used either: something exists under the name, so this is
        // not a first run.
        LanguageSetup setup = ReadOrCreateLanguageFile(temp.file(name), wxLANGUAGE_FRENCH);
        EXPECT_EQ(setup.language, wxLANGUAGE_UNKNOWN) << name;
        EXPECT_FALSE(setup.firstRun) << name;
    }
}

TEST(Language, TheFirstRunWritesTheSystemsLanguageAsTwoBytes) {
    // The language the toolkit reports, the one used for this run and the code written to the
    // file. The last two may differ: Japanese is returned as it is, but the file says "en", which
    // the next start reads as English.
    struct Case { int system; int language; const char* code; };
    const Case cases[] = {
        {wxLANGUAGE_FRENCH, wxLANGUAGE_FRENCH, "fr"},
        {wxLANGUAGE_ENGLISH_US, wxLANGUAGE_ENGLISH_US, "en"},
        {wxLANGUAGE_JAPANESE, wxLANGUAGE_JAPANESE, "en"},
        {wxLANGUAGE_UNKNOWN, wxLANGUAGE_ENGLISH, "en"},
        {wxLANGUAGE_RUSSIAN, wxLANGUAGE_RUSSIAN, "ru"},
        // What the toolkit says of a system set to German, French or Russian: the language of a
        // region, which the file records by its language when it is the locale of the table.
        {wxLANGUAGE_GERMAN_GERMANY, wxLANGUAGE_GERMAN_GERMANY, "de"},
        {wxLANGUAGE_FRENCH_FRANCE, wxLANGUAGE_FRENCH_FRANCE, "fr"},
        {wxLANGUAGE_RUSSIAN_RUSSIA, wxLANGUAGE_RUSSIAN_RUSSIA, "ru"},
        {wxLANGUAGE_ITALIAN_ITALY, wxLANGUAGE_ITALIAN_ITALY, "it"},
        {wxLANGUAGE_SPANISH_SPAIN, wxLANGUAGE_SPANISH_SPAIN, "es"},
        {wxLANGUAGE_PORTUGUESE_PORTUGAL, wxLANGUAGE_PORTUGUESE_PORTUGAL, "pt"},
        {wxLANGUAGE_ENGLISH_UK, wxLANGUAGE_ENGLISH_UK, "en"},
        {wxLANGUAGE_CHINESE_TAIWAN, wxLANGUAGE_CHINESE_TAIWAN, "zh"},
        {wxLANGUAGE_PORTUGUESE_BRAZILIAN, wxLANGUAGE_PORTUGUESE_BRAZILIAN, "en"},  // another region
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wxLocale::GetLanguageName(c.system).utf8_string());
        // A new folder for each case, because a file left from the one before would be read and
        // would no longer be a first run.
        vptest::TempDir temp;
        std::string path = temp.file("language.txt");
        LanguageSetup setup = ReadOrCreateLanguageFile(path, c.system);
        EXPECT_TRUE(setup.firstRun);
        EXPECT_FALSE(setup.writeFailed);
        EXPECT_EQ(setup.language, c.language);
        EXPECT_EQ(ReadAll(path), c.code);
    }
    // An empty path cannot be written. The failure is reported, but the start-up still gets a
    // language to go on with.
    LanguageSetup failed = ReadOrCreateLanguageFile("", wxLANGUAGE_FRENCH);
    EXPECT_TRUE(failed.firstRun);
    EXPECT_TRUE(failed.writeFailed);
    EXPECT_EQ(failed.language, wxLANGUAGE_FRENCH);
}

// A log target that counts errors and keeps the last text, where the usual one would open a window
// and stop the test. It overrides the function that receives each message with its level, so
// warnings and notes are passed over.
class CountingLog : public wxLog {
public:
    int errors = 0;
    wxString last;

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override {
        if (level == wxLOG_Error) {
            ++errors;
            last = text;
        }
    }
};

TEST(Language, CatalogsComeFromTheProgramFolderWithoutTheSystemLocale) {
    std::string languages = vptest::ProgramDir() + "/Languages";
    VP_REQUIRE_FILE(languages + "/fr/LC_MESSAGES/veilpix.mo");
    EXPECT_TRUE(LoadInterfaceCatalogs(wxLANGUAGE_FRENCH, languages));
    // The languages are loaded one after the other in one process, so each load must replace the
    // one before. After French, English has to give "Cancel" again and not "Annuler".
    EXPECT_EQ(wxGetTranslation("Cancel"), wxString::FromUTF8("Annuler"));
    EXPECT_TRUE(LoadInterfaceCatalogs(wxLANGUAGE_ENGLISH, languages));
    EXPECT_EQ(wxGetTranslation("Cancel"), "Cancel");
    EXPECT_TRUE(LoadInterfaceCatalogs(wxLANGUAGE_GERMAN, languages));
    EXPECT_EQ(wxGetTranslation("Cancel"), "Abbrechen");
}

TEST(Language, TheAboutBoxGrowsWithALongerTranslationAndKeepsItsTitleLine) {
    std::string languages = vptest::ProgramDir() + "/Languages";
    VP_REQUIRE_FILE(languages + "/de/LC_MESSAGES/veilpix.mo");
    ASSERT_TRUE(LoadInterfaceCatalogs(wxLANGUAGE_GERMAN, languages));
    // The width is left open (-1), so the dialog takes it from its texts.
    auto* dialog = new AboutDialog(nullptr, wxID_ANY, _("About"), wxDefaultPosition, wxSize(-1, 200));
    wxString description = dialog->GetDescriptionText()->GetLabel();
    // If the text were still English, the check of the width below would say nothing about
    // translations.
    EXPECT_NE(description, "Automatic Face Blurring Using AI");
    EXPECT_EQ(dialog->GetTitleText()->GetLabel(), AboutDialog::TitleLine());
    EXPECT_TRUE(dialog->GetTitleText()->GetLabel().StartsWith("Veilpix 1.0.0.beta6 - "));
    int widest = std::max(dialog->GetTitleText()->GetSize().x, dialog->GetDescriptionText()->GetSize().x);
    // The wider of the two texts decides, plus 60 pixels for both margins together. A fixed width
    // would cut off a longer translation.
    EXPECT_EQ(dialog->GetClientSize().x, widest + 60);
    MyTextButton* ok = dialog->GetOkButton();
    EXPECT_EQ(ok->GetPosition().x, (dialog->GetClientSize().x - ok->GetSize().x) / 2);
    dialog->Centre();
    dialog->Show();
    vptest::Pump(300);
    vptest::SaveScreenshot(dialog, "startup-about-de");
    dialog->Destroy();
    // Catalogs apply to the whole process, so English is put back for the tests that follow.
    LoadInterfaceCatalogs(wxLANGUAGE_ENGLISH, languages);
}

TEST(Language, AMissingCatalogIsLoggedOnceAndTheTextsStayAsWritten) {
    std::string languages = vptest::ProgramDir() + "/Languages";
    auto* log = new CountingLog;
    // SetActiveTarget hands back the previous target without deleting it, so it can be restored at
    // the end.
    wxLog* old = wxLog::SetActiveTarget(log);
    EXPECT_FALSE(LoadInterfaceCatalogs(wxLANGUAGE_JAPANESE, languages));
    // Log messages may be held back for a while; flushing makes sure they have reached the counter
    // before it is read.
    wxLog::FlushActive();
    EXPECT_EQ(log->errors, 1);
    EXPECT_NE(log->last.Find("'veilpix'"), wxNOT_FOUND);
    // The message must name the language as well as the catalog, or it would not tell which one is
    // missing.
    EXPECT_NE(log->last.Find("ja"), wxNOT_FOUND) << log->last;
    EXPECT_EQ(wxGetTranslation("Cancel"), "Cancel");
    // No language at all (an unreadable language file): nothing is loaded and nothing logged.
    EXPECT_FALSE(LoadInterfaceCatalogs(wxLANGUAGE_UNKNOWN, languages));
    wxLog::FlushActive();
    // Still 1: the second load added no error of its own.
    EXPECT_EQ(log->errors, 1);
    // The old target goes back before the counting one is deleted, so the toolkit does not keep a
    // pointer to a deleted object.
    wxLog::SetActiveTarget(old);
    delete log;
}

// Runs a step on every tick while a modal loop runs.
class Stepper : public wxTimer {
public:
    // The step may refer to local variables of the test, so the timer must not tick after they are
    // gone.
    explicit Stepper(std::function<void()> step) : step_(std::move(step)) {}
    void Notify() override { step_(); }

private:
    std::function<void()> step_;
};

// The text a GTK widget shows: that of the first label inside it (a stock button's is the
// translation GTK looks up itself).
std::string ShownText(GtkWidget* widget) {
    // A label gives its text directly. A container is searched child by child, depth first, until
    // a text that is not empty turns up; a widget without any label gives an empty string.
    if (GTK_IS_LABEL(widget)) return gtk_label_get_text(GTK_LABEL(widget));
    std::string found;
    if (GTK_IS_CONTAINER(widget)) {
        // The list is newly made for the caller and has to be freed, but the widgets in it still
        // belong to the container.
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* c = children; c && found.empty(); c = c->next) found = ShownText(GTK_WIDGET(c->data));
        g_list_free(children);
    }
    return found;
}

// The toolkit's own windows in the chosen language: the progress window of an export (its
// "Remaining time:" and its Cancel button, from the toolkit's catalog) and a question's Yes and
// No (GTK's own buttons, from the system's texts), as the start-up sets the language up.
TEST(Language, TheToolkitsOwnWindowsSpeakTheChosenLanguage) {
    const std::string languages = vptest::ProgramDir() + "/Languages";
    const struct {
        int language;
        const char* cancel;
        const char* remaining;
        const char* yes;
        const char* no;
    } cases[] = {
        {wxLANGUAGE_GERMAN, "Abbrechen", "Verbleibende Zeit:", "Ja", "Nein"},
        {wxLANGUAGE_RUSSIAN, "Отменить", "Оставшееся время:", "Да", "Нет"},
        {wxLANGUAGE_CHINESE, "取消(C)", "剩余时间：", "是(Y)", "否(N)"},
        {wxLANGUAGE_ENGLISH, "Cancel", "Remaining time:", "Yes", "No"},
    };
    for (const auto& c : cases) {
        const wxString name = wxLocale::GetLanguageName(c.language);
        SCOPED_TRACE(name.utf8_string());
        ASSERT_TRUE(LoadInterfaceCatalogs(c.language, languages)) << "the built catalogs are in " << languages;
        // GTK's button texts need a locale installed on the system. Without it the test is
        // skipped, but first the messages and the translations are put back, since the catalogs
        // are already loaded.
        if (!UseLanguageForSystemTexts(c.language)) {
            std::setlocale(LC_MESSAGES, "C");
            wxTranslations::Set(nullptr);
            GTEST_SKIP() << "the system has no locale for " << name << " (scripts/setup.sh installs locales-all)";
        }
        {
            // The progress window exists as soon as it is constructed, so its children can be read
            // without running a loop. The block ends before the question opens, so the two are not
            // up together.
            wxProgressDialog progress("Veilpix", "Exporting video...", 100, nullptr, wxPD_CAN_ABORT | wxPD_REMAINING_TIME);
            std::string cancel;
            std::vector<wxString> texts;
            for (wxWindow* child : progress.GetChildren()) {
                if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetId() == wxID_CANCEL)
                    cancel = ShownText(static_cast<GtkWidget*>(button->GetHandle()));
                // All the static texts are collected because the one for the remaining time has no
                // name to look for.
                if (auto* text = dynamic_cast<wxStaticText*>(child)) texts.push_back(text->GetLabel());
            }
            EXPECT_EQ(cancel, c.cancel);
            EXPECT_NE(std::find(texts.begin(), texts.end(), wxString::FromUTF8(c.remaining)), texts.end())
                << "no \"" << c.remaining << "\" in the progress window";
        }
        // The question: its buttons are read while it is up, then it is answered No.
        std::string yes, no;
        // wxMessageBox does not return until the question is answered, so the timer reads the
        // buttons and answers from inside its modal loop.
        Stepper answer([&] {
            GList* windows = gtk_window_list_toplevels();
            for (GList* w = windows; w; w = w->next) {
                // The list has every top-level window of the process, hidden ones too; only a
                // visible message dialog can be the question.
                if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
                GtkDialog* dialog = GTK_DIALOG(w->data);
                if (GtkWidget* b = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_YES)) yes = ShownText(b);
                if (GtkWidget* b = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_NO)) no = ShownText(b);
                // The response ends the modal loop, which is how wxMessageBox comes to return wxNO
                // below.
                gtk_dialog_response(dialog, GTK_RESPONSE_NO);
            }
            g_list_free(windows);
        });
        // The timer repeats, so if the question is not up at the first tick, a later one finds it.
        answer.Start(300);
        EXPECT_EQ(wxMessageBox("Replace?", wxEmptyString, wxYES_NO | wxICON_QUESTION), wxNO);
        answer.Stop();
        EXPECT_EQ(yes, c.yes);
        EXPECT_EQ(no, c.no);
    }
    // Put back for the whole process, so later tests see untranslated texts.
    std::setlocale(LC_MESSAGES, "C");
    wxTranslations::Set(nullptr);
}

// The system's texts in the chosen language come out whole: GLib's own (a program it cannot
// start, as when the file chooser looks for a session bus) and the C library's. With Russian
// messages in the C locale's ASCII they could not be converted: the error came out empty, and
// GLib aborted the program when the file chooser was opened.
TEST(Language, TheSystemsTextsInTheChosenLanguageAreWhole) {
    // Copied into a string at once, because the next call to setlocale may overwrite the text it
    // returned.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!UseLanguageForSystemTexts(wxLANGUAGE_RUSSIAN)) {
        std::setlocale(LC_ALL, before.c_str());
        GTEST_SKIP() << "the system has no Russian locale (scripts/setup.sh installs locales-all)";
    }
    // Only the messages and the characters may change. With a Russian number format, decimals
    // would use a comma and numbers in files would be written and read differently.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C") << "numbers keep their form";
    // An array and not a literal, because the argument list takes pointers to characters that are
    // not const; the null pointer ends the list.
    char program[] = "/nonexistent/veilpix-helper";
    char* argv[] = {program, nullptr};
    GError* error = nullptr;
    // The program does not exist, so the start fails with ENOENT and GLib puts the system's text
    // for it into its own message.
    EXPECT_FALSE(g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr, nullptr,
                              &error));
    ASSERT_NE(error, nullptr) << "GLib's error was lost";
    ASSERT_NE(error->message, nullptr);
    // Copied before the error is freed, because the message belongs to it.
    const std::string message = error->message;
    g_error_free(error);
    EXPECT_TRUE(g_utf8_validate(message.c_str(), -1, nullptr)) << message;
    EXPECT_NE(message.find("Нет такого файла или каталога"), std::string::npos) << message;
    // Asks for the C library's text alone, without GLib's sentence around it.
    const gchar* text = g_strerror(ENOENT);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Нет такого файла или каталога");
    // The file chooser, where the program aborted (it looks for a session bus, which a machine
    // without one cannot start), is opened and cancelled.
    {
        wxFileDialog chooser(nullptr, "Open", wxEmptyString, wxEmptyString, "*", wxFD_OPEN);
        Stepper cancel([&] { chooser.EndModal(wxID_CANCEL); });
        // ShowModal blocks, so the timer fires once inside its loop, after a second in which the
        // chooser has had time to open.
        cancel.StartOnce(1000);
        EXPECT_EQ(chooser.ShowModal(), wxID_CANCEL);
    }
    std::setlocale(LC_ALL, before.c_str());
}

// A language without the toolkit's catalog (the system has none for Portuguese) says nothing and
// keeps the program's own texts.
TEST(Language, AMissingToolkitCatalogSaysNothing) {
    const std::string languages = vptest::ProgramDir() + "/Languages";
    VP_REQUIRE_FILE(languages + "/pt/LC_MESSAGES/veilpix.mo");
    auto* log = new CountingLog;
    wxLog* old = wxLog::SetActiveTarget(log);
    // The result is true because the program's own catalog was found; the toolkit's missing one
    // neither changes it nor logs an error.
    EXPECT_TRUE(LoadInterfaceCatalogs(wxLANGUAGE_PORTUGUESE, languages));
    wxLog::FlushActive();
    EXPECT_EQ(log->errors, 0) << log->last;
    EXPECT_EQ(wxGetTranslation("Cancel"), "Cancelar");
    wxLog::SetActiveTarget(old);
    delete log;
    wxTranslations::Set(nullptr);
}

// --- The restart after a language change ------------------------------------------------------

class Restart : public mwtest::FrameTest {
protected:
    // The effect chosen as a user chooses it.
    void Choose(int effect) {
        MyRadioButton* choice = frame->playerContainer->GetEffectChoice();
        choice->SetSelection(effect);
        wxCommandEvent chosen(wxEVT_CHECKBOX, ID_EFFECT_CHOICE + effect);
        chosen.SetEventObject(choice);
        // The event is handled before this returns, so the frame already has the new effect when
        // the helper ends.
        choice->GetEventHandler()->ProcessEvent(chosen);
    }
    // The next start: a new main window given the kept command line.
    void StartAgain(const std::vector<std::string>& arguments) {
        // The media is closed while the frame still exists. Destroy may put off the deletion, so
        // the loop is pumped to let the old window go before the new one is made.
        frame->CloseMedia();
        frame->Destroy();
        mwtest::Pump(30);
        frame = new MyFrame("Veilpix", wxPoint(0, 0), wxSize(1100, 720), nullptr, vptest::ProgramDir(),
                            vptest::ProgramDir() + "/data/", 2);
        frame->SetFaceDetector(ptest::SharedDetector());
        frame->Show();
        mwtest::Pump(100);
        // Without this, an effect that was already there would pass for one restored from the
        // command line.
        ASSERT_EQ(frame->GetEffectIndex(), 0) << "every start begins with Check";
        // The first entry stands for the program's name, as in main. The others point into the
        // strings of the caller, which live until the media has been started.
        std::vector<const char*> argv{"veilpix"};
        for (const std::string& a : arguments) argv.push_back(a.c_str());
        StartWithCommandLineMedia(*frame, MediaFileFromArguments(static_cast<int>(argv.size()), argv.data()));
    }
};

// The program started again after a language change comes back as the main window was: the media
// at the frame shown, and the effect chosen (which fell back to Check: only the media and the
// frame were passed on).
TEST_F(Restart, TheMediaTheFrameAndTheEffectComeBack) {
    const std::string video = vptest::Fixture("h264_noaudio.mp4");
    VP_REQUIRE_FILE(video);
    // 0 comes last, so Check is also tested after another effect had been chosen.
    for (int effect : {1, 2, 0}) {
        SCOPED_TRACE(effect);
        ASSERT_TRUE(OpenFixture(video));
        frame->GoToFrame(7);
        Choose(effect);
        // The arguments are built from the old frame before the helper destroys it. The macro is
        // needed because a failed ASSERT in a helper leaves the helper and not the test.
        ASSERT_NO_FATAL_FAILURE(StartAgain(RestartArgumentsFor(*frame)));
        EXPECT_EQ(frame->mediaPath, wxString::FromUTF8(video));
        EXPECT_EQ(frame->GetCurrentFrame(), 7);
        EXPECT_EQ(frame->GetEffectIndex(), effect);
        EXPECT_EQ(frame->playerContainer->GetEffectChoice()->GetSelection(), effect) << "the choice shows it";
    }
    // Without media the effect alone comes back.
    frame->CloseMedia();
    Choose(2);
    const std::vector<std::string> arguments = RestartArgumentsFor(*frame);
    // With no media there is no path or frame to pass on, so the list must be exactly these two
    // entries.
    EXPECT_EQ(arguments, (std::vector<std::string>{"--effect", "2"}));
    ASSERT_NO_FATAL_FAILURE(StartAgain(arguments));
    EXPECT_FALSE(frame->IsMediaLoaded());
    EXPECT_EQ(frame->GetEffectIndex(), 2);
    // The first message is looked at only when the check fails, so the list is not empty then.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// --- Escape -----------------------------------------------------------------------------------

TEST(EscapeFilter, EscapeNeverReachesAWindowOnceTheMainWindowExists) {
    // An event, whether the main window exists, what the filter must return and how often it asks
    // for a repaint. All four kinds of Escape are swallowed, but only the character hook and the
    // key's release repaint. Before the main window exists, even Escape passes through.
    struct Case { wxEventType type; int key; bool frame; int result; int repaints; };
    const Case cases[] = {
        {wxEVT_CHAR_HOOK, WXK_ESCAPE, true, wxEventFilter::Event_Processed, 1},
        {wxEVT_KEY_UP, WXK_ESCAPE, true, wxEventFilter::Event_Processed, 1},
        {wxEVT_KEY_DOWN, WXK_ESCAPE, true, wxEventFilter::Event_Processed, 0},
        {wxEVT_CHAR, WXK_ESCAPE, true, wxEventFilter::Event_Processed, 0},
        {wxEVT_CHAR_HOOK, WXK_ESCAPE, false, wxEventFilter::Event_Skip, 0},
        {wxEVT_CHAR_HOOK, WXK_RETURN, true, wxEventFilter::Event_Skip, 0},
        {wxEVT_KEY_UP, 'A', true, wxEventFilter::Event_Skip, 0},
    };
    for (const Case& c : cases) {
        wxKeyEvent event(c.type);
        event.m_keyCode = c.key;
        int repaints = 0;
        EXPECT_EQ(FilterEscapeKey(event, c.frame, [&] { ++repaints; }), c.result);
        EXPECT_EQ(repaints, c.repaints);
    }
    // An event that is not a key must pass untouched, even one with the Cancel button's number.
    wxCommandEvent command(wxEVT_BUTTON, wxID_CANCEL);
    EXPECT_EQ(FilterEscapeKey(command, true, [] {}), wxEventFilter::Event_Skip);
}

class EscapeFilter : public wxEventFilter {
public:
    int repaints = 0;
    // Behaves as if the main window existed and counts the repaints in place of doing them.
    int FilterEvent(wxEvent& event) override { return FilterEscapeKey(event, true, [this] { ++repaints; }); }
};

TEST(EscapeFilter, EscapeLeavesTheProgramsDialogsOpen) {
    vptest::TempDir temp;
    // Settings the dialog reads or writes go to the temporary folder and not to the user's own.
    vptest::ScopedEnv env("XDG_CONFIG_HOME", temp.path().c_str());
    EscapeFilter filter;
    // The toolkit keeps the pointer, so the filter has to be removed again before this local
    // object ends.
    wxEvtHandler::AddFilter(&filter);
    auto* dialog = new LanguageDialog(nullptr, wxID_ANY, "Language", wxDefaultPosition, wxSize(450, 500));
    bool stillOpen = false;
    int step = 0;
    Stepper timer([&] {
        // The first tick sends the keys. The counter then goes on by one at each tick, so the
        // second does nothing and the third finds it at 3: about 200 ms for a dialog that reacts
        // to Escape to close.
        if (step++ == 0) {
            for (wxEventType type : {wxEVT_CHAR_HOOK, wxEVT_KEY_DOWN, wxEVT_KEY_UP}) {
                wxKeyEvent key(type);
                key.m_keyCode = WXK_ESCAPE;
                key.SetEventObject(dialog);
                dialog->GetEventHandler()->ProcessEvent(key);
            }
        } else if (step == 3) {
            stillOpen = dialog->IsModal();
            // A number that closing by Escape would not give, so the result below proves that the
            // dialog ended here.
            dialog->EndModal(4321);
        }
    });
    timer.Start(100);
    int result = dialog->ShowModal();
    timer.Stop();
    wxEvtHandler::RemoveFilter(&filter);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, 4321);
    // Three events were sent, but the key going down asks for no repaint, so two remain.
    EXPECT_EQ(filter.repaints, 2);
    dialog->Destroy();
}

}  // namespace
