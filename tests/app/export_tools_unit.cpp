// The export's ffmpeg argument vectors, quality tables, temporary names and extension rules.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include <opencv2/core.hpp>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/ffile.h>
#include <wx/init.h>
#include <wx/translation.h>

#include "app/export_tools.h"
#include "app/language_setup.h"
#include "clip_export_fixture.h"
#include "test_support.h"

namespace {

// Every media argument is one element, absolute and behind "file:", whatever the name holds.
struct PathCase {
    // Shown through SCOPED_TRACE, so a failure inside the loop names the row it came from.
    const char* label;
    const char* path;  // UTF-8
};
// Each path is already absolute, so the expected argument is simply "file:" followed by the same
// bytes. A relative path would not fit in this table, because its folder gets added, as the next
// test shows.
const PathCase kPaths[] = {
    {"blanks", "/tmp/my videos/a clip.mp4"},
    {"quotes", "/tmp/x\" -f null \"y.mp4"},
    {"single quote", "/tmp/it's.mp4"},
    {"backslashes", "/tmp/C:\\Users\\u\\a.mp4"},
    {"leading dash", "/tmp/-y.mp4"},
    {"non-ASCII", "/tmp/vid\xC3\xA9o \xE6\x97\xA5\xE6\x9C\xAC.mp4"},
    {"protocol", "/tmp/http:/evil.com/a.mp4"},
    {"semicolon and dollar", "/tmp/a;$(rm -rf x).mp4"},
};

// One hostile name is passed as video, audio and output at once, and the finished vector is
// searched for whole elements equal to the expected text. A name split at a blank, or given extra
// quoting, would match fewer than three times.
TEST(ExportArgv, MediaPathsAreSingleFileArguments) {
    for (const PathCase& c : kPaths) {
        SCOPED_TRACE(c.label);
        // The table holds UTF-8 bytes, so the conversion is spelled out; the accented and Japanese
        // characters must not depend on the locale the test runs in.
        const wxString path = wxString::FromUTF8(c.path);
        const Argv argv = MuxArgv("/usr/bin/ffmpeg", path, path, path);
        const std::string expected = std::string("file:") + c.path;
        int found = 0;
        // The comparison yields 0 or 1 and is added up, so this counts the elements that match in
        // full. A substring search would also accept an argument with something stuck to it.
        for (const std::string& a : argv) found += a == expected;
        EXPECT_EQ(found, 3);
        // ffmpeg takes its output as the argument after the output's options, so the target has to
        // close the vector.
        EXPECT_EQ(argv.back(), expected);
    }
}

// A name starting with a dash could be read as an option, and one starting with "http:" as a
// network address. Making both absolute behind "file:" leaves ffmpeg only one reading: a local
// file.
TEST(ExportArgv, RelativePathsBecomeAbsolute) {
    const std::string arg = MediaArgument("-i.mp4");
    // rfind with start position 0 can only match at the very beginning, so this is a prefix test.
    // The slash after "file:" shows that the path became absolute.
    EXPECT_EQ(arg.rfind("file:/", 0), 0u) << arg;
    EXPECT_NE(arg.find("/-i.mp4"), std::string::npos);
    // The address is treated as a relative file name below the current folder, so it also has to
    // begin with "file:/".
    const std::string http = MediaArgument("http://host/a.mp4");
    EXPECT_EQ(http.rfind("file:/", 0), 0u) << http;
}

// Compares complete vectors, order included, because ffmpeg applies options to the next input or
// output named after them. The same option before "-i" describes the input and after it the
// output.
TEST(ExportArgv, CommandLinesOfTheExport) {
    // The blank in the tool's own path checks that the program stays one element, without quotes.
    const std::string ff = "/opt/my tools/ffmpeg";
    // The opening shared by the command lines below. "-nostdin" keeps ffmpeg from reading the
    // terminal, and the log level limits its output to errors.
    const Argv start = {ff, "-nostdin", "-hide_banner", "-loglevel", "error"};
    // Appends the part that differs to a copy of the shared opening, so each expected vector
    // spells out only its own options and `start` stays unchanged for the next row.
    auto with = [&](Argv rest) {
        Argv a = start;
        a.insert(a.end(), rest.begin(), rest.end());
        return a;
    };
    // Quality 7 gives "-crf 25" for MP4 and MKV, while the AVI flag with quality 10 gives "-qscale
    // 1" and "-an". Rows with colours repeat the options on both sides of the input: first to say
    // what the raw frames are, then to tag the result. The numbers are FFmpeg's enum values, such
    // as 9 for the BT.2020 matrix and 16 for the PQ transfer.
    struct Case {
        const char* label;
        Argv actual;
        Argv expected;
    } cases[] = {
        {"encode mp4, quality 7", EncodeArgv(ff, 25.0f, "/u/_plovex_image_%06d.jpg", 7, false, "/u/_plovex_video_3.mp4"),
         with({"-framerate", "25.000000", "-f", "image2", "-i", "file:/u/_plovex_image_%06d.jpg", "-crf", "25", "-vf",
               "format=yuv420p", "-y", "file:/u/_plovex_video_3.mp4"})},
        {"encode avi, quality 10", EncodeArgv(ff, 29.97f, "/u/p%06d.jpg", 10, true, "/u/v.AVI"),
         with({"-framerate", "29.969999", "-f", "image2", "-i", "file:/u/p%06d.jpg", "-qscale", "1", "-an", "-y",
               "file:/u/v.AVI"})},
        {"encode mkv, quality 1", EncodeArgv(ff, 30.0f, "/u/p%06d.jpg", 1, false, "/u/v.mkv"),
         with({"-framerate", "30.000000", "-f", "image2", "-i", "file:/u/p%06d.jpg", "-crf", "55", "-vf",
               "format=yuv420p", "-y", "file:/u/v.mkv"})},
        {"encode raw frames from the stream",
         EncodeRawStreamArgv(ff, 25.0f, 1920, 1080, "/u/_plovex_image_stream", 7, false, "/u/v.mp4"),
         with({"-framerate", "25.000000", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-video_size", "1920x1080", "-i",
               "file:/u/_plovex_image_stream", "-crf", "25", "-vf", "format=yuv420p", "-y", "file:/u/v.mp4"})},
        {"encode raw frames into an AVI", EncodeRawStreamArgv(ff, 30.0f, 320, 240, "/u/s", 10, true, "/u/v.avi"),
         with({"-framerate", "30.000000", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-video_size", "320x240", "-i",
               "file:/u/s", "-qscale", "1", "-an", "-y", "file:/u/v.avi"})},
        {"raw BT.709 full-range frames into an MP4, said so and tagged",
         EncodeRawStreamArgv(ff, 25.0f, 320, 240, "/u/s", 7, false, "/u/v.mp4",
                             ExportColoursFor({AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, AVCOL_PRI_BT709, AVCOL_TRC_BT709},
                                              "mp4")),
         with({"-framerate", "25.000000", "-colorspace", "1", "-color_range", "2", "-color_primaries", "1",
               "-color_trc", "1", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-video_size", "320x240", "-i", "file:/u/s",
               "-crf", "25", "-vf", "format=yuv420p", "-colorspace", "1", "-color_range", "2", "-color_primaries",
               "1", "-color_trc", "1", "-y", "file:/u/v.mp4"})},
        {"timed BT.2020 PQ frames into an MKV",
         EncodeTimedStreamArgv(ff, "/u/s", 1, 90000, 7, false, "/u/v.mkv",
                               ExportColoursFor({AVCOL_SPC_BT2020_NCL, AVCOL_RANGE_MPEG, AVCOL_PRI_BT2020,
                                                 AVCOL_TRC_SMPTE2084},
                                                "MKV")),
         with({"-colorspace", "9", "-color_range", "1", "-color_primaries", "9", "-color_trc", "16", "-f", "nut", "-i",
               "file:/u/s", "-crf", "25", "-vf", "format=yuv420p", "-colorspace", "9", "-color_range", "1",
               "-color_primaries", "9", "-color_trc", "16", "-fps_mode", "passthrough", "-enc_time_base", "1/90000",
               "-y", "file:/u/v.mkv"})},
        {"raw frames of a BT.709 source into an AVI: untagged, as before",
         EncodeRawStreamArgv(ff, 30.0f, 320, 240, "/u/s", 10, true, "/u/v.avi",
                             ExportColoursFor({AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, AVCOL_PRI_BT709, AVCOL_TRC_BT709},
                                              "avi")),
         with({"-framerate", "30.000000", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-video_size", "320x240", "-i",
               "file:/u/s", "-qscale", "1", "-an", "-y", "file:/u/v.avi"})},
        {"mux with audio", MuxArgv(ff, "/u/v.mp4", "/u/a b.aac", "/out/x y.mp4"),
         with({"-i", "file:/u/v.mp4", "-i", "file:/u/a b.aac", "-c:v", "copy", "-c:a", "copy", "-y",
               "file:/out/x y.mp4"})},
        {"mux without audio", MuxArgv(ff, "/u/v.mp4", "", "/out/-x.mp4"),
         with({"-i", "file:/u/v.mp4", "-c:v", "copy", "-y", "file:/out/-x.mp4"})},
        {"audio cut", AudioCutArgv(ff, "/u/_plovex_video_2.aac", 2.0f, 4.0f, "/u/_plovex_video_2b.aac"),
         with({"-i", "file:/u/_plovex_video_2.aac", "-ss", "2.000000", "-to", "4.000000", "-acodec", "copy", "-y",
               "file:/u/_plovex_video_2b.aac"})},
        {"gif", GifConvertArgv(ff, "/u/tmp.png", "/o/\"a\".gif"),
         with({"-y", "-i", "file:/u/tmp.png", "-preset", "ultrafast", "file:/o/\"a\".gif"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Vectors of strings are printed element by element on a mismatch, so the differing
        // argument can be read from the failure text.
        EXPECT_EQ(c.actual, c.expected);
    }
}

// The colours an export writes: the source's (as the decoder showed it) where the container and
// its codec carry them, else BT.601 at limited range with no tags (as every player reads a file
// without them).
TEST(ExportColours, TheSourcesWhereTheFileCarriesThem) {
    // Fully described source: matrix, range, primaries and transfer all have a value that can be
    // written as a tag.
    const SourceColours bt709Full{AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, AVCOL_PRI_BT709, AVCOL_TRC_BT709};
    // Differs from the BT.709 source in every field, limited range included, so a fixed set of
    // colours could not pass both rows.
    const SourceColours hlg{AVCOL_SPC_BT2020_NCL, AVCOL_RANGE_MPEG, AVCOL_PRI_BT2020, AVCOL_TRC_ARIB_STD_B67};
    // Matrix and range are known but primaries and transfer are not. The export keeps the first
    // two and must not invent the others.
    const SourceColours untagged{AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, AVCOL_PRI_UNSPECIFIED, AVCOL_TRC_UNSPECIFIED};
    const SourceColours unknown{};  // an image, or nothing known
    // Nothing here reaches the file: the expected row falls back to the BT.601 matrix and limited
    // range, and the reserved primaries and transfer become unspecified.
    const SourceColours odd{AVCOL_SPC_YCGCO, AVCOL_RANGE_UNSPECIFIED, AVCOL_PRI_RESERVED, AVCOL_TRC_RESERVED0};
    // The default value stands for "no tags"; it is what the AVI and GIF rows expect, and it
    // produces no options at all further down.
    const ExportColours none{};
    struct Case {
        const char* label;
        SourceColours source;
        // Given in both cases in the table ("mp4", "MOV"), since the container is recognised
        // whatever the case of its extension.
        const char* extension;
        ExportColours expected;
    } cases[] = {
        {"BT.709 full range into MP4", bt709Full, "mp4",
         {AVCOL_SPC_BT709, true, AVCOL_PRI_BT709, AVCOL_TRC_BT709, true}},
        {"BT.709 full range into MOV", bt709Full, "MOV",
         {AVCOL_SPC_BT709, true, AVCOL_PRI_BT709, AVCOL_TRC_BT709, true}},
        {"HLG into MKV", hlg, "mkv", {AVCOL_SPC_BT2020_NCL, false, AVCOL_PRI_BT2020, AVCOL_TRC_ARIB_STD_B67, true}},
        {"untagged into MP4: BT.601 limited, tagged so", untagged, "mp4",
         {AVCOL_SPC_BT470BG, false, AVCOL_PRI_UNSPECIFIED, AVCOL_TRC_UNSPECIFIED, true}},
        {"nothing known into MP4", unknown, "mp4",
         {AVCOL_SPC_BT470BG, false, AVCOL_PRI_UNSPECIFIED, AVCOL_TRC_UNSPECIFIED, true}},
        {"values without a meaning are left out", odd, "mkv",
         {AVCOL_SPC_BT470BG, false, AVCOL_PRI_UNSPECIFIED, AVCOL_TRC_UNSPECIFIED, true}},
        {"AVI carries no tags", bt709Full, "avi", none},
        {"nor the animated GIF", hlg, "gif", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ExportColours got = ExportColoursFor(c.source, c.extension);
        // The fields are streamed by hand so that a failure shows the whole result, in the order
        // of the expected initializer: matrix, full range, primaries, transfer, tagged.
        EXPECT_TRUE(got == c.expected) << got.matrix << " " << got.fullRange << " " << got.primaries << " "
                                       << got.transfer << " " << got.tagged;
    }
    // An untagged result must leave the command line without any colour option, which is what
    // keeps the AVI vectors above free of them.
    EXPECT_TRUE(ExportColourOptions(none).empty());
    // 5 is AVCOL_SPC_BT470BG and 1 is AVCOL_RANGE_MPEG. The unspecified primaries and transfer add
    // no option, so four elements remain instead of eight.
    EXPECT_EQ(ExportColourOptions(ExportColoursFor(untagged, "mp4")),
              (std::vector<std::string>{"-colorspace", "5", "-color_range", "1"}));
}

// printf-style formatting follows LC_NUMERIC and would write "25,000000" under a French or German
// locale, which ffmpeg does not take as that number. The locale is switched, two numbers are
// formatted, and the old locale is put back.
TEST(ExportArgv, NumbersUseAPointUnderADecimalCommaLocale) {
    // A null locale name only asks for the current setting and changes nothing.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The text is copied because a later setlocale call may overwrite the string the returned
    // pointer refers to.
    const std::string saved = old ? old : "C";
    // German is tried only if the French locale is missing. Either one serves, as both write a
    // decimal comma, so the flag is also true when only German was found.
    const bool french = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // The float nearest to 29.97 is slightly below it, so six decimals give 29.969999 and not
    // 29.970000.
    EXPECT_EQ(FormatExportNumber(29.97f), "29.969999");
    EXPECT_EQ(FormatExportNumber(25.0f), "25.000000");
    // The locale belongs to the whole process; left switched, it would change number formatting in
    // the tests that run after this one.
    std::setlocale(LC_NUMERIC, saved.c_str());
    // Without either locale the checks above still ran, but under the unchanged setting. The log
    // line makes that visible, since the test passes all the same.
    if (!french) GTEST_LOG_(INFO) << "no decimal-comma locale installed; checked in the C locale only";
}

// Walks the whole range of the quality setting, 1 to 10, for both encoder scales, then steps one
// beyond each end.
TEST(ExportArgv, QualityTables) {
    // Indexed by quality minus 1. A lower value means a better picture, so the table falls: by 3
    // per step from 31 to 10, then to 5 and 1.
    const int qscale[] = {31, 28, 25, 22, 19, 16, 13, 10, 5, 1};
    // Falls by 5 per step, that is 60 - 5 * quality: quality 7 gives 25, the value in the command
    // lines above.
    const int crf[] = {55, 50, 45, 40, 35, 30, 25, 20, 15, 10};
    for (int q = 1; q <= 10; ++q) {
        EXPECT_EQ(ExportQualityValue(q, true), qscale[q - 1]);
        EXPECT_EQ(ExportQualityValue(q, false), crf[q - 1]);
    }
    // Values outside the range are clamped to the nearest end: 0 counts as quality 1 (55), and 11
    // as quality 10 (1).
    EXPECT_EQ(ExportQualityValue(0, false), 55);
    EXPECT_EQ(ExportQualityValue(11, true), 1);
}

// Pins the naming rules that several steps of the export must agree on, with dots in folder names
// as the main trap.
TEST(ExportNames, ExtensionsAndTemporaryFiles) {
    EXPECT_EQ(ExportExtension("/a.b/clip.AVI"), "avi");
    // The dot belongs to the folder. Taking everything after the last dot of the whole path would
    // give "d/clip".
    EXPECT_EQ(ExportExtension("/videos.d/clip"), "");
    EXPECT_TRUE(IsAviExtension("AVI"));
    EXPECT_FALSE(IsAviExtension("mp4"));
    // The extension is added only when the file name itself has none; the dot in "videos.d" does
    // not count as one.
    EXPECT_EQ(WithDefaultExtension("/videos.d/clip", "mp4"), "/videos.d/clip.mp4");
    // An extension the user typed wins over the default and keeps its capitals.
    EXPECT_EQ(WithDefaultExtension("/v/clip.MOV", "mp4"), "/v/clip.MOV");
    // Frame numbers are padded to six digits, which has to match the "%06d" in the pattern on the
    // next line, or ffmpeg would not find the written frames.
    EXPECT_EQ(ExportFrameFile("/u", 1), "/u/_plovex_image_000001.jpg");
    EXPECT_EQ(ExportFramePattern("/u"), "/u/_plovex_image_%06d.jpg");
    EXPECT_EQ(ExportEncodedVideo("/u", "mkv"), "/u/_plovex_video_3.mkv");
    // The "b" goes in front of the extension, so the cut file keeps its type and can never have
    // the name of the file it is cut from.
    EXPECT_EQ(CutAudioPath("/u/_plovex_video_2.aac"), "/u/_plovex_video_2b.aac");
    // Without an extension the "b" goes at the end, and once more the dot in the folder name is
    // not taken for one.
    EXPECT_EQ(CutAudioPath("/u.d/audio"), "/u.d/audiob");
}

TEST(ExportNames, RemoveExportFramesTouchesOnlyTheFramesOfTheFolder) {
    vptest::TempDir dir;
    const wxString folder = wxString::FromUTF8(dir.path());
    // Two real frames and two near misses: an ordinary picture, and a name that contains the frame
    // prefix without starting with it. Each wxFFile is a temporary, so the file is closed before
    // the next one is made.
    for (const char* name : {"_plovex_image_000001.jpg", "_plovex_image_000002.jpg", "keep.jpg", "x_plovex_image_.jpg"})
        wxFFile(folder + "/" + name, "w").Write("x");
    // A frame name one level down shows that the search does not enter subfolders.
    wxMkdir(folder + "/sub");
    wxFFile(folder + "/sub/_plovex_image_000001.jpg", "w").Write("x");
    // The result is the number of files removed: the two frames directly in the folder.
    EXPECT_EQ(RemoveExportFrames(folder), 2);
    EXPECT_TRUE(wxFileExists(folder + "/keep.jpg"));
    EXPECT_TRUE(wxFileExists(folder + "/x_plovex_image_.jpg"));
    EXPECT_TRUE(wxFileExists(folder + "/sub/_plovex_image_000001.jpg"));
    // An empty folder name is answered with 0 instead of being searched as some default folder.
    EXPECT_EQ(RemoveExportFrames(""), 0);
}

// Runs the same move twice: first with a source, which has to replace an existing target, then
// without one, which has to fail and leave the target alone.
TEST(ExportNames, MoveIntoPlaceReplacesTheTarget) {
    vptest::TempDir dir;
    const wxString a = wxString::FromUTF8(dir.file("a.bin")), b = wxString::FromUTF8(dir.file("b.bin"));
    // The temporary closes its file at the end of the statement, so the bytes are on their way to
    // the file system before the move starts.
    wxFFile(a, "w").Write("new");
    wxFFile(b, "w").Write("old");
    EXPECT_TRUE(MoveIntoPlace(a, b));
    EXPECT_FALSE(wxFileExists(a));
    wxString text;
    wxFFile(b).ReadAll(&text);
    // The target held "old" before, so this shows that its content was replaced and not appended
    // to.
    EXPECT_EQ(text, "new");
    EXPECT_FALSE(MoveIntoPlace(a, b));  // nothing to move: the target stays
    EXPECT_TRUE(wxFileExists(b));
}

// A target that is a link: the file it names gets the new bytes and keeps its permission bits, the
// link stays a link; the same on one file system and across two (where a small disk can be
// mounted). A new file gets the mode of a new file.
TEST(ExportNames, MoveIntoPlaceWritesThroughALinkAndKeepsTheFilesMode) {
    // Mounting can fail, for instance without the needed rights, so each case that depends on this
    // disk asks Mounted() first.
    exporttest::SmallDisk disk(256);
    // The finished file is made here in each case. Only the target's folder changes, and that
    // decides whether the move crosses file systems.
    vptest::TempDir here;
    struct Case {
        const char* label;
        bool acrossFileSystems;
        // The move is then given the link's path, while the checks still look at the real file
        // behind it.
        bool throughLink;
        mode_t mode;  // of the existing file (0: none exists)
    } cases[] = {
        {"a link on one file system", false, true, 0600},
        {"a private file on one file system", false, false, 0600},
        {"a link across file systems", true, true, 0640},
        {"a private file across file systems", true, false, 0600},
        {"a new file across file systems", true, false, 0},
    };
    // Fixes the mode of new files at 0666 & ~022 = 0644, so the expected value does not depend on
    // the environment. The old mask is put back after the loop.
    const mode_t mask = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Skips only this case, with a printed note. GTEST_SKIP would leave the whole test and
        // lose the cases that need no second file system.
        if (c.acrossFileSystems && !disk.Mounted()) {
            std::printf("skipped (%s): cannot mount a small file system here: %s\n", c.label, disk.why().c_str());
            continue;
        }
        const std::string folder = c.acrossFileSystems ? disk.path() : here.path();
        // Both names are reused from case to case, so leftovers are unlinked first; a link or file
        // from an earlier round would change what the next one tests.
        const std::string real = folder + "/real.mp4", link = folder + "/link.mp4";
        ::unlink(real.c_str());
        ::unlink(link.c_str());
        // The mode is set with chmod after creation, because the mode a file is created with
        // depends on the umask.
        if (c.mode) {
            wxFFile(wxString::FromUTF8(real), "w").Write("old");
            ::chmod(real.c_str(), c.mode);
        }
        // Stops the test on failure, as the checks below would mean nothing without the link.
        if (c.throughLink) {
            ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
        }
        // The source gets mode 0644, unlike the 0600 and 0640 of the existing targets. If the move
        // simply carried the source's mode along, as a plain rename does, the mode check would
        // notice.
        const std::string from = here.file("finished.bin");
        wxFFile(wxString::FromUTF8(from), "w").Write("new");
        ::chmod(from.c_str(), 0644);
        wxString reason;
        EXPECT_TRUE(MoveIntoPlace(wxString::FromUTF8(from), wxString::FromUTF8(c.throughLink ? link : real), &reason))
            << reason;
        // Read through the real name and not the link, so new bytes that merely replaced the link
        // would not pass.
        EXPECT_EQ(exporttest::FileBytes(real), "new");
        struct stat st {};
        ASSERT_EQ(::stat(real.c_str(), &st), 0);
        // The mask 07777 strips the file type from st_mode and leaves the permission bits. A case
        // without an existing file (mode 0) expects 0644, which the umask above makes the mode of
        // a new file.
        EXPECT_EQ(st.st_mode & 07777, c.mode ? c.mode : 0644u);
        if (c.throughLink) {
            // lstat examines the link itself; stat would follow it and report the regular file
            // behind it.
            ASSERT_EQ(::lstat(link.c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
        }
        ::unlink(link.c_str());
        ::unlink(real.c_str());
    }
    ::umask(mask);
}

// Moving across file systems onto an existing file: whatever fails, the file keeps its bytes,
// nothing is left beside it and the reason is named; a success replaces it whole.
TEST(ExportNames, MoveIntoPlaceAcrossFileSystemsNeverSpoilsTheTarget) {
    // The size has to suit the table: too small for the 200 KiB case, which must run out of space,
    // yet large enough for the 20 KiB success beside the old target.
    exporttest::SmallDisk disk(64);
    // Here every case needs a second file system, so the whole test is skipped.
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << disk.why();
    // Lies outside the small disk, so a move from here has to copy the bytes and cannot be a mere
    // rename.
    vptest::TempDir source;
    const std::string precious = "precious bytes of the user";
    struct Case {
        const char* label;
        size_t bytes;                    // size of the finished file
        bool readOnly;                   // the target's mode is 0444
        int injectedError;               // the copy fails part way with this errno (0: real copy)
        // nullptr marks the case that must succeed; the checks after the move branch on it.
        const char* reason;              // a part of the message
    } cases[] = {
        {"the disk fills up", 200 * 1024, false, 0, "no space left on the disk of"},
        {"the copy fails part way", 1000, false, EIO, ""},
        {"the copy finds the disk full", 1000, false, ENOSPC, "no space left on the disk of"},
        {"the target is read-only", 1000, true, 0, "is read-only"},
        {"a success", 20 * 1024, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The same name in every round, rewritten each time, so a case never starts from the
        // result of the one before.
        const std::string target = disk.file("clip_blurred.mp4");
        {
            std::FILE* f = std::fopen(target.c_str(), "wb");
            ASSERT_TRUE(f);
            std::fputs(precious.c_str(), f);
            std::fclose(f);
        }
        // The mode is set only after the content is written, since a read-only file could not be
        // opened for writing by an ordinary user.
        chmod(target.c_str(), c.readOnly ? 0444 : 0644);
        const std::string from = source.file("finished.mp4");
        {
            const std::string content(c.bytes, 'v');
            std::FILE* f = std::fopen(from.c_str(), "wb");
            ASSERT_TRUE(f);
            std::fwrite(content.data(), 1, content.size(), f);
            std::fclose(f);
        }
        if (c.injectedError) {
            // Replaces the copy step with one that fails. The errno value is captured by value, so
            // the function holds no reference to the loop's variable.
            SetExportCopyFunction([error = c.injectedError](int, int to) {
                // Some bytes are written before the failure, so there is an unfinished file that
                // the move has to clean up.
                const char half[512] = {};
                if (::write(to, half, sizeof half) < 0) return false;
                // Set after the write and right before returning, because the write may change
                // errno itself. The move builds its message from this value, as the check for the
                // EIO text shows.
                errno = error;
                return false;
            });
        }
        wxString reason;
        const bool moved = MoveIntoPlace(wxString::FromUTF8(from), wxString::FromUTF8(target), &reason);
        // Reset before any check, so the next case copies for real again: the read-only and
        // success cases depend on it.
        SetExportCopyFunction(nullptr);
        // Makes the target writable again, so the next round can open it for writing after the
        // read-only case.
        chmod(target.c_str(), 0644);
        // The listing must hold the target alone, after success as well as failure. Any partial
        // copy under a temporary name would show up as a second entry.
        EXPECT_EQ(exporttest::FolderNames(disk.path()), std::vector<std::string>{"clip_blurred.mp4"})
            << "nothing is left beside the target";
        if (!c.reason) {
            EXPECT_TRUE(moved) << reason;
            EXPECT_EQ(exporttest::FileBytes(target), std::string(c.bytes, 'v'));
            // A successful move uses up its source; the failing cases below expect the opposite.
            EXPECT_FALSE(wxFileExists(wxString::FromUTF8(from)));
            continue;
        }
        EXPECT_FALSE(moved);
        EXPECT_EQ(exporttest::FileBytes(target), precious) << "the target keeps its bytes";
        EXPECT_TRUE(wxFileExists(wxString::FromUTF8(from))) << "the source stays on failure";
        EXPECT_NE(reason.Find(wxString::FromUTF8(c.reason)), wxNOT_FOUND) << reason;
        // For EIO the message must carry the system's text for that error. The other failures must
        // name the place, so the disk's path has to appear in the message.
        if (c.injectedError == EIO) {
            EXPECT_NE(reason.Find(SystemErrorText(EIO)), wxNOT_FOUND) << "the system's own words: " << reason;
        } else {
            EXPECT_NE(reason.Find(wxString::FromUTF8(disk.path())), wxNOT_FOUND) << reason;
        }
    }
}

// The checks before an export: a read-only file is refused by its mode, as root too.
TEST(ExportNames, OutputProblemsAreNamed) {
    vptest::TempDir dir;
    const std::string readOnly = dir.file("ro.png"), file = dir.file("file");
    wxFFile(wxString::FromUTF8(readOnly), "w").Write("x");
    // Permission bits do not stop root from writing, so a check that only tried to open the file
    // would pass for root; the mode itself has to be looked at.
    chmod(readOnly.c_str(), 0444);
    // A regular file that the table uses as if it were a folder, so "file/x.png" can never be
    // created.
    wxFFile(wxString::FromUTF8(file), "w").Write("x");
    // Each row but the first provokes one problem. The last name is 300 letters plus ".png", 304
    // bytes, beyond the 255 that common file systems allow for one name, so the system's own error
    // text is expected.
    struct Case {
        std::string path;
        const char* part;  // nullptr: no problem
    } cases[] = {{dir.file("new.png"), nullptr},
                 {readOnly, "is read-only"},
                 {dir.path(), "is a folder"},
                 {file + "/x.png", "cannot be written"},
                 {dir.file("missing/x.png"), "cannot be written"},
                 {dir.file(std::string(300, 'n') + ".png"), "File name too long"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const wxString problem = OutputFileProblem(wxString::FromUTF8(c.path));
        if (!c.part)
            EXPECT_TRUE(problem.empty()) << problem;
        else
            EXPECT_NE(problem.Find(c.part), wxNOT_FOUND) << problem;
    }
    chmod(readOnly.c_str(), 0644);
}

// The picture of a rendered frame: scaled and cropped by the settings, even sides for video.
TEST(ExportPictureTest, SizesAndCrop) {
    // The scale is source size over output size: 1920 / 960 = 2.0, and 721 / 722 for a frame
    // enlarged by one row. With `even` set, odd frames such as 1919 x 1079 come out at 1920 x
    // 1080; without it, 321 x 241 stays odd.
    struct Case {
        int w, h;
        bool cropOn;
        // The position runs from -100 to 100 and matters only with cropping on; the other rows
        // leave it at 0.
        int outW, outH, position;
        float scale;
        bool even;
        int expectW, expectH;
    } cases[] = {
        {1919, 1079, false, 1920, 1080, 0, 1.0f, true, 1920, 1080},
        {1920, 1080, false, 960, 540, 0, 2.0f, true, 960, 540},
        {1281, 721, false, 1282, 722, 0, 721.0f / 722.0f, true, 1282, 722},
        {640, 480, true, 640, 360, -100, 1.0f, false, 640, 360},
        {321, 241, false, 321, 241, 0, 1.0f, false, 321, 241},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " -> " << c.outW << "x" << c.outH);
        // Three bytes per pixel, all the same grey, because only the size is checked here. The
        // cast comes first so that the product is computed as size_t and not as int.
        std::vector<unsigned char> buffer(static_cast<size_t>(c.w) * c.h * 3, 100);
        ExportSettings s;
        s.cropOn = c.cropOn;
        s.outWidth = c.outW;
        s.outHeight = c.outH;
        s.cropPosition = c.position;
        s.scale = c.scale;
        const cv::Mat m = ExportPicture(buffer.data(), c.w, c.h, s, c.even);
        EXPECT_EQ(m.cols, c.expectW);
        EXPECT_EQ(m.rows, c.expectH);
    }
}

TEST(ExportPictureTest, CropFollowsThePosition) {
    // A 640 x 480 frame whose row y holds the value y / 2: the 16:9 band's first row tells its top.
    std::vector<unsigned char> buffer(640 * 480 * 3);
    // Halving keeps the value within a byte: the last row, 479, holds 239, whereas the plain row
    // number would wrap after 255.
    for (int y = 0; y < 480; ++y) std::fill_n(buffer.begin() + y * 640 * 3, 640 * 3, static_cast<unsigned char>(y / 2));
    // A 16:9 band of 640 columns has 360 rows, which leaves 120 of the 480 spare. The position
    // spreads them: -100 puts the band at row 0, 0 in the middle at 60, and 100 at the bottom at
    // 120.
    for (auto [position, top] : {std::pair{-100, 0}, {0, 60}, {100, 120}}) {
        ExportSettings s;
        s.cropOn = true;
        s.outWidth = 640;
        s.outHeight = 360;
        s.cropPosition = position;
        s.scale = 1.0f;
        const cv::Mat m = ExportPicture(buffer.data(), 640, 480, s, false);
        // Stops the test before a pixel is read from a picture of the wrong size.
        ASSERT_EQ(m.rows, 360);
        // The band's first row holds half its row number in the source: 0, 30 and 60 for the three
        // positions.
        EXPECT_EQ(m.at<cv::Vec3b>(0, 0)[0], top / 2) << position;
    }
}

// How long a tool run may take: a minute, and a second for every 16 MB it goes through.
TEST(ExportToolTimeLimit, GrowsWithTheMediaAndHasAnEnd) {
    // Only complete blocks of 16 MiB count: one byte less adds nothing, the full block adds a
    // second, and 1600 MiB add 100 seconds. Negative sizes count as 0. At 2^50 bytes the rule
    // would give 2^26 seconds, too many milliseconds for an int, so the limit stops at 24 hours.
    const struct {
        long long bytes;
        int ms;
    } cases[] = {{0, 60000},
                 {-5, 60000},
                 {(16LL << 20) - 1, 60000},
                 {16LL << 20, 61000},
                 {1600LL << 20, 160000},
                 {1LL << 50, 24 * 3600 * 1000}};
    for (const auto& c : cases) EXPECT_EQ(ExportToolTimeLimitMs(c.bytes), c.ms) << c.bytes;
    // A limit set for the export takes the rule's place, whatever the media; none set (0 or
    // below) leaves the rule.
    EXPECT_EQ(ExportToolTimeLimitMs(1600LL << 20, 2500), 2500);
    // 90 minutes replace the one minute that the rule would give for 0 bytes, so a set limit can
    // lengthen the time as well as shorten it.
    EXPECT_EQ(ExportToolTimeLimitMs(0, 90 * 60 * 1000), 90 * 60 * 1000);
    EXPECT_EQ(ExportToolTimeLimitMs(16LL << 20, 0), 61000);
    EXPECT_EQ(ExportToolTimeLimitMs(16LL << 20, -1), 61000);
}

// Every text of the video export that counts takes the catalog's plural form for its number
// (English and German have two, Russian three).
TEST(ExportTexts, CountedTextsTakeTheCatalogsPluralForm) {
    struct Case {
        int language;
        // A plain function pointer, so one table can run all the text functions that take just the
        // number.
        wxString (*text)(int);
        // UTF-8 text, in the same order as the `numbers` array further down.
        const char* forms[4];  // for 1, 2, 5 and 21
    };
    // Captures nothing, so it converts to the function pointer type of the table's `text` field.
    const auto faces = [](int n) { return ExportFacesText(n); };
    // The four numbers are chosen for Russian, where 1 and 21 share a form, 2 takes the second and
    // 5 the third. A simple "one or many" choice would get 21 wrong there, while English and
    // German need the plural for it.
    const Case cases[] = {
        {wxLANGUAGE_ENGLISH, faces, {"1 face detected", "2 faces detected", "5 faces detected", "21 faces detected"}},
        {wxLANGUAGE_GERMAN, faces,
         {"1 Gesicht erkannt", "2 Gesichter erkannt", "5 Gesichter erkannt", "21 Gesichter erkannt"}},
        {wxLANGUAGE_RUSSIAN, faces,
         {"1 лицо обнаружено", "2 лица обнаружено", "5 лиц обнаружено", "21 лицо обнаружено"}},
        {wxLANGUAGE_ENGLISH, ExportRangeTooShortText,
         {"The range is too short: 1 frame; a video export needs at least 16 frames.",
          "The range is too short: 2 frames; a video export needs at least 16 frames.",
          "The range is too short: 5 frames; a video export needs at least 16 frames.",
          "The range is too short: 21 frames; a video export needs at least 16 frames."}},
        {wxLANGUAGE_GERMAN, ExportRangeTooShortText,
         {"Der Bereich ist zu kurz: 1 Bild; ein Videoexport braucht mindestens 16 Bilder.",
          "Der Bereich ist zu kurz: 2 Bilder; ein Videoexport braucht mindestens 16 Bilder.",
          "Der Bereich ist zu kurz: 5 Bilder; ein Videoexport braucht mindestens 16 Bilder.",
          "Der Bereich ist zu kurz: 21 Bilder; ein Videoexport braucht mindestens 16 Bilder."}},
        {wxLANGUAGE_RUSSIAN, ExportRangeTooShortText,
         {"Диапазон слишком короткий: 1 кадр; для экспорта видео нужно не менее 16 кадров.",
          "Диапазон слишком короткий: 2 кадра; для экспорта видео нужно не менее 16 кадров.",
          "Диапазон слишком короткий: 5 кадров; для экспорта видео нужно не менее 16 кадров.",
          "Диапазон слишком короткий: 21 кадр; для экспорта видео нужно не менее 16 кадров."}},
        {wxLANGUAGE_ENGLISH, ExportDetectionFailuresText,
         {"Face detection failed on 1 exported frame: the faces in it may not be hidden.",
          "Face detection failed on 2 of the exported frames: the faces in them may not be hidden.",
          "Face detection failed on 5 of the exported frames: the faces in them may not be hidden.",
          "Face detection failed on 21 of the exported frames: the faces in them may not be hidden."}},
        {wxLANGUAGE_GERMAN, ExportDetectionFailuresText,
         {"Die Gesichtserkennung ist bei 1 exportierten Bild fehlgeschlagen: Die Gesichter darin sind möglicherweise "
          "nicht verborgen.",
          "Die Gesichtserkennung ist bei 2 der exportierten Bilder fehlgeschlagen: Die Gesichter darin sind "
          "möglicherweise nicht verborgen.",
          "Die Gesichtserkennung ist bei 5 der exportierten Bilder fehlgeschlagen: Die Gesichter darin sind "
          "möglicherweise nicht verborgen.",
          "Die Gesichtserkennung ist bei 21 der exportierten Bilder fehlgeschlagen: Die Gesichter darin sind "
          "möglicherweise nicht verborgen."}},
        {wxLANGUAGE_RUSSIAN, ExportDetectionFailuresText,
         {"Обнаружение лиц не удалось на 1 экспортированном кадре: лица на нём могут быть не скрыты.",
          "Обнаружение лиц не удалось на 2 экспортированных кадрах: лица на них могут быть не скрыты.",
          "Обнаружение лиц не удалось на 5 экспортированных кадрах: лица на них могут быть не скрыты.",
          "Обнаружение лиц не удалось на 21 экспортированном кадре: лица на нём могут быть не скрыты."}},
        {wxLANGUAGE_ENGLISH, ExportSkippedFramesText,
         {"1 frame could not be decoded and was left out of the video.",
          "2 frames could not be decoded and were left out of the video.",
          "5 frames could not be decoded and were left out of the video.",
          "21 frames could not be decoded and were left out of the video."}},
        {wxLANGUAGE_GERMAN, ExportSkippedFramesText,
         {"1 Bild konnte nicht dekodiert werden und fehlt im Video.",
          "2 Bilder konnten nicht dekodiert werden und fehlen im Video.",
          "5 Bilder konnten nicht dekodiert werden und fehlen im Video.",
          "21 Bilder konnten nicht dekodiert werden und fehlen im Video."}},
        {wxLANGUAGE_RUSSIAN, ExportSkippedFramesText,
         {"Не удалось декодировать 1 кадр, он не вошёл в видео.", "Не удалось декодировать 2 кадра, они не вошли в видео.",
          "Не удалось декодировать 5 кадров, они не вошли в видео.",
          "Не удалось декодировать 21 кадр, он не вошёл в видео."}},
        {wxLANGUAGE_ENGLISH, ExportToolTimeOutText,
         {"ffmpeg did not finish within 1 second and was stopped.", "ffmpeg did not finish within 2 seconds and was stopped.",
          "ffmpeg did not finish within 5 seconds and was stopped.",
          "ffmpeg did not finish within 21 seconds and was stopped."}},
        {wxLANGUAGE_GERMAN, ExportToolTimeOutText,
         {"ffmpeg wurde nicht innerhalb von 1 Sekunde fertig und wurde beendet.",
          "ffmpeg wurde nicht innerhalb von 2 Sekunden fertig und wurde beendet.",
          "ffmpeg wurde nicht innerhalb von 5 Sekunden fertig und wurde beendet.",
          "ffmpeg wurde nicht innerhalb von 21 Sekunden fertig und wurde beendet."}},
        {wxLANGUAGE_RUSSIAN, ExportToolTimeOutText,
         {"ffmpeg не завершился за 1 секунду и был остановлен.", "ffmpeg не завершился за 2 секунды и был остановлен.",
          "ffmpeg не завершился за 5 секунд и был остановлен.", "ffmpeg не завершился за 21 секунду и был остановлен."}},
        {wxLANGUAGE_GERMAN, ExportOtherAudioTracksText,
         {"Das Video hat 1 Tonspur; nur die erste ist im exportierten Video.",
          "Das Video hat 2 Tonspuren; nur die erste ist im exportierten Video.",
          "Das Video hat 5 Tonspuren; nur die erste ist im exportierten Video.",
          "Das Video hat 21 Tonspuren; nur die erste ist im exportierten Video."}},
        {wxLANGUAGE_RUSSIAN, ExportOtherAudioTracksText,
         {"В видео 1 звуковая дорожка; в экспортированное видео вошла только первая.",
          "В видео 2 звуковые дорожки; в экспортированное видео вошла только первая.",
          "В видео 5 звуковых дорожек; в экспортированное видео вошла только первая.",
          "В видео 21 звуковая дорожка; в экспортированное видео вошла только первая."}},
    };
    wxInitializer init;  // the catalog search asks the application for its folders
    ASSERT_TRUE(init.IsOk());
    // The catalogs are looked up beside the test program, so they have to be built before this
    // test can pass.
    const wxString folder = wxString::FromUTF8(vptest::ProgramDir() + "/Languages");
    const int numbers[4] = {1, 2, 5, 21};
    for (const Case& c : cases) {
        // Loaded again for each row, since the language changes between rows. A missing catalog
        // ends the test at once, because untranslated English texts would otherwise fail every
        // check of the row.
        ASSERT_TRUE(LoadInterfaceCatalogs(c.language, folder)) << "the built catalogs are in " << folder;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(c.forms[i]);
            // Compared as UTF-8 bytes, the encoding of the expected texts, so the Cyrillic and the
            // umlauts do not pass through the locale.
            EXPECT_EQ(c.text(numbers[i]).utf8_string(), c.forms[i]);
        }
    }
    // Drops the global translations object, so the last loaded language affects neither the checks
    // below nor later tests.
    wxTranslations::Set(nullptr);
    // Without a catalog: the English forms.
    EXPECT_EQ(ExportFacesText(1), "1 face detected");
    // Zero takes the plural in English, so the choice is "exactly one or not" and not "more than
    // one".
    EXPECT_EQ(ExportFacesText(0), "0 faces detected");
}

}  // namespace
