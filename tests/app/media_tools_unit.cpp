// The command lines of the media tools as argument vectors, the reading of their outputs, the
// names of the temporary files and their deletion; then real runs on the generated fixtures.
#include "app/media_tools.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "media_test_files.h"
#include "platform/child_process.h"

namespace fs = std::filesystem;

namespace {

// Every element of argv that names a path must be exactly one element: "file:" + the path.
int CountPathArguments(const std::vector<std::string>& argv, const std::string& path) {
    int n = 0;
    for (const std::string& a : argv)
        if (a == "file:" + path) ++n;
    return n;
}

struct PathCase {
    const char* label;
    const char* path;
};

const PathCase kAwkwardPaths[] = {
    {"plain", "/media/clip.mp4"},
    {"blanks", "/media/my clip  two.mp4"},
    {"double quote", "/media/a.mp4\" /home/u/target.mp4 \"b"},
    {"single quote", "/media/it's.mp4"},
    {"backslash", "/media/my\\file.mp4"},
    {"leading dash", "/media/-y.mp4"},
    {"non-ASCII", "/media/vid\xC3\xA9o \xE6\x97\xA5\xE6\x9C\xAC.mkv"},
    {"http lookalike", "/media/http:/evil.example/x.mp4"},
    {"concat lookalike", "/media/concat:a.mp4|b.mp4"},
};

}  // namespace

TEST(MediaToolCommands, EveryPathIsOneFileArgument) {
    const std::string out = "/home/u/.config/veilpix/_plovex_video_2.aac";
    for (const PathCase& c : kAwkwardPaths) {
        SCOPED_TRACE(c.label);
        const std::string s = c.path;
        std::vector<std::vector<std::string>> readers = {
            StreamCountCommand("ffprobe", s), AudioCodecCommand("ffprobe", s), VideoCodecCommand("ffprobe", s),
            FrameCountCommand("ffprobe", s), CountPacketsCommand("ffprobe", s)};
        for (const auto& argv : readers) EXPECT_EQ(CountPathArguments(argv, s), 1);
        {
            const std::vector<std::string> argv = AudioExtractCommand("ffmpeg", s, out);
            EXPECT_EQ(CountPathArguments(argv, s), 1);
            EXPECT_EQ(CountPathArguments(argv, out), 1);
            EXPECT_EQ(argv[1], "-nostdin");
            EXPECT_EQ(argv.back(), "file:" + out);  // the output is the last element
        }
    }
}

TEST(MediaToolCommands, RelativePathsBecomeAbsolute) {
    std::string arg = ToolPathArgument("-clip.mp4");
    ASSERT_EQ(arg.rfind("file:/", 0), 0u) << arg;
    EXPECT_EQ(arg.substr(arg.size() - 10), "/-clip.mp4");
    EXPECT_EQ(ToolPathArgument("/a b/c.mp4"), "file:/a b/c.mp4");
}

TEST(MediaToolCommands, ExactVectors) {
    const std::string s = "/m/a b.avi";
    EXPECT_EQ(StreamCountCommand("/usr/bin/ffprobe", s),
              (std::vector<std::string>{"/usr/bin/ffprobe", "-hide_banner", "-loglevel", "quiet", "file:/m/a b.avi",
                                        "-show_entries", "format=nb_streams", "-select_streams", "a", "-v", "error",
                                        "-of", "compact=p=0:nk=1"}));
    EXPECT_EQ(AudioExtractCommand("ffmpeg", s, "/u/_plovex_video_2.mp3"),
              (std::vector<std::string>{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i",
                                        "file:/m/a b.avi", "-map", "0:a:0", "-vn", "-acodec", "copy",
                                        "file:/u/_plovex_video_2.mp3"}));
    EXPECT_EQ(CountPacketsCommand("ffprobe", s),
              (std::vector<std::string>{"ffprobe", "-hide_banner", "-loglevel", "quiet", "-v", "error",
                                        "-count_packets", "-select_streams", "v:0", "-show_entries",
                                        "stream=nb_read_packets", "-of", "default=nokey=1:noprint_wrappers=1",
                                        "file:/m/a b.avi"}));
}

TEST(MediaToolOutputs, FirstLineAndFrameCounts) {
    EXPECT_EQ(FirstLine(""), "");
    EXPECT_EQ(FirstLine("aac\n"), "aac");
    EXPECT_EQ(FirstLine("ac3\r\nac3\n"), "ac3");
    EXPECT_FALSE(HasLine(""));
    EXPECT_FALSE(HasLine("\n"));
    EXPECT_TRUE(HasLine("h264\n"));

    struct Case {
        const char* line;
        bool ok;
        int value;
    } cases[] = {{"50", true, 50},   {" 7", true, 7},      {"N/A", false, 0},        {"", false, 0},
                 {"12x", false, 0},  {"-3", false, 0},     {"2147483647", true, 2147483647},
                 {"2147483648", false, 0}, {"0", true, 0}, {"25\r", true, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        int value = -1;
        EXPECT_EQ(ParseFrameCount(c.line, &value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(MediaToolNames, AudioExtensionFollowsWhatFfmpegCanWrite) {
    struct Case {
        const char* codec;
        const char* extension;
    } cases[] = {{"aac", "m4a"},        {"mp3", "mp3"},       {"ac3", "ac3"},      {"opus", "opus"},
                 {"mp2", "mp2"},        {"flac", "flac"},     {"pcm_s16le", "mka"}, {"pcm_s16be", "mka"},
                 {"pcm_s24le", "mka"},  {"vorbis", "mka"},    {"alac", "mka"},      {"wmav2", "mka"},
                 {"../../x", "mka"},    {"", "mka"}};
    for (const Case& c : cases) EXPECT_EQ(AudioFileExtension(c.codec), c.extension) << c.codec;
}

TEST(MediaToolNames, TheAudioFilesPath) {
    EXPECT_EQ(AudioFilePath("/u", "aac"), "/u/_plovex_video_2.aac");
}

TEST(MediaTempFiles, DeletedByFileNamePrefixOnly) {
    vptest::TempDir tmp;
    // The folder's own path holds the prefix: nothing may be deleted because of it.
    std::string folder = tmp.file("x_plovex_video_y");
    fs::create_directories(folder + "/_plovex_video_sub");
    for (const char* name : {"_plovex_video_1.avi", "_plovex_video_2.aac", ".veilpix.cfg", "theme.txt",
                             "my_plovex_video_1.avi", "_plovex_image_000001.jpg", "tmp.gif"})
        std::ofstream(folder + "/" + name) << "x";
    EXPECT_EQ(DeleteFilesWithPrefix(folder, kTempVideoPrefix), 2);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"_plovex_video_sub", ".veilpix.cfg", "theme.txt", "my_plovex_video_1.avi",
                                           "_plovex_image_000001.jpg", "tmp.gif"}));
    EXPECT_EQ(DeleteFilesWithPrefix(folder + "/missing", kTempVideoPrefix), 0);
}

TEST(MediaTempFiles, TempImagesAndGifOfTheUserFolder) {
    vptest::TempDir tmp;
    vptest::ScopedEnv config("XDG_CONFIG_HOME", tmp.path().c_str());
    std::string folder = tmp.file("veilpix");
    fs::create_directories(folder);
    for (const char* name : {"_plovex_image_000001.jpg", "_plovex_image_000002.jpg", "tmp.gif", "tmp.png",
                             "_plovex_video_1.mp4"})
        std::ofstream(folder + "/" + name) << "x";
    DeleteTempImages();
    EXPECT_FALSE(fs::exists(folder + "/_plovex_image_000001.jpg"));
    EXPECT_FALSE(fs::exists(folder + "/tmp.gif"));
    EXPECT_TRUE(fs::exists(folder + "/tmp.png"));
    EXPECT_TRUE(fs::exists(folder + "/_plovex_video_1.mp4"));
    DeleteTempVideos();
    EXPECT_FALSE(fs::exists(folder + "/_plovex_video_1.mp4"));
}

// --- Real runs ----------------------------------------------------------------------------------

namespace {

// The tools on PATH (the program's own folder needs a running application to be found).
std::string OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::string();
}

MediaTools Tools() {
    static MediaTools tools{OnPath("ffmpeg"), OnPath("ffprobe")};
    return tools;
}

// The number of frames ffprobe finds by decoding the file.
int DecodedFrames(const std::string& path) {
    int count = -1;
    ParseFrameCount(FirstLine(RunProcess({Tools().ffprobe, "-v", "error", "-count_frames", "-select_streams", "v:0",
                                          "-show_entries", "stream=nb_read_frames", "-of", "default=nw=1:nk=1",
                                          "file:" + path})
                                  .output),
                    &count);
    return count;
}

// What ffprobe reports as the codec of the first stream of a kind in a file (empty when none).
std::string ProbeCodec(const std::string& path, const char* kind) {
    ProcessResult r = RunProcess({Tools().ffprobe, "-v", "error", "-select_streams", kind, "-show_entries",
                                  "stream=codec_name", "-of", "default=nw=1:nk=1", "file:" + path});
    return FirstLine(r.output);
}

// True when ffmpeg decodes the whole file without an error.
bool Decodes(const std::string& path) {
    ProcessResult r = RunProcess({Tools().ffmpeg, "-nostdin", "-v", "error", "-xerror", "-i", "file:" + path, "-f", "null", "-"});
    return r.ok() && r.error.empty();
}

struct FixtureCase {
    const char* name;
    const char* audioFile;  // expected audio file name, "" for none
};

const FixtureCase kFixtures[] = {
    {"h264_aac.mp4", "_plovex_video_2.m4a"},  {"mpeg4_mp3.avi", "_plovex_video_2.mp3"},
    {"mjpeg_pcm.avi", "_plovex_video_2.mka"}, {"mjpeg_pcm.mov", "_plovex_video_2.mka"},
    {"vp9_opus.webm", "_plovex_video_2.opus"}, {"mpeg2_mp2.mpg", "_plovex_video_2.mp2"},
    {"h264_ac3.mts", "_plovex_video_2.ac3"},  {"theora_vorbis.ogv", "_plovex_video_2.mka"},
    {"h264_noaudio.mp4", ""},                 {"h264_odd.mkv", ""},
};

}  // namespace

class MediaProbeRun : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(MediaProbeRun, PreparesDecodableFiles) {
    const FixtureCase& c = GetParam();
    std::string source = vptest::Fixture(c.name);
    VP_REQUIRE_FILE(source);
    MediaTools tools = Tools();
    if (!tools.Present()) GTEST_SKIP() << "ffmpeg/ffprobe absent";
    vptest::TempDir user;
    std::vector<int> progress;
    ProbeOptions options;
    options.progress = [&](int v) { progress.push_back(v); };
    ProbeResult r = ProbeAndPrepare(tools, source, user.path(), options);
    ASSERT_EQ(r.failure, PROBE_OK);
    if (*c.audioFile) {
        EXPECT_EQ(r.audioPath, user.file(c.audioFile));
        EXPECT_EQ(ProbeCodec(r.audioPath, "a:0"), r.audioCodec) << "the copy holds the probed stream";
        EXPECT_TRUE(Decodes(r.audioPath)) << r.audioPath;
        EXPECT_EQ(progress, (std::vector<int>{15, 30, 45, 60}));
        // The audio file is the only one made.
        EXPECT_EQ(std::distance(fs::directory_iterator(user.path()), fs::directory_iterator()), 1);
    } else {
        EXPECT_TRUE(r.audioPath.empty());
        EXPECT_TRUE(fs::is_empty(user.path())) << "a single-stream file needs no temporary file";
        EXPECT_EQ(progress, (std::vector<int>{15, 30, 45}));
    }
    // The decoder reads the source itself, with or without audio.
    EXPECT_EQ(r.videoPath, source);
    EXPECT_GT(GetFrameCount(tools, r.videoPath), 0);
    EXPECT_EQ(DeleteFilesWithPrefix(user.path(), kTempVideoPrefix) > 0, *c.audioFile != '\0');
    EXPECT_TRUE(fs::is_empty(user.path()));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MediaProbeRun, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<FixtureCase>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

namespace {

// Makes a small clip with ffmpeg's test sources; false when ffmpeg fails.
bool MakeClip(const std::string& path, const std::vector<std::string>& codecArgs) {
    std::vector<std::string> argv = {Tools().ffmpeg, "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc=size=96x64:rate=10:duration=1", "-f", "lavfi", "-i",
                                     "sine=frequency=440:duration=1"};
    argv.insert(argv.end(), codecArgs.begin(), codecArgs.end());
    argv.push_back("-shortest");
    argv.push_back("file:" + path);
    return RunProcess(argv).ok();
}

}  // namespace

TEST(MediaProbeEdges, AwkwardNamesAndContainersWithoutAMuxer) {
    MediaTools tools = Tools();
    if (!tools.Present()) GTEST_SKIP() << "ffmpeg/ffprobe absent";
    vptest::TempDir media, user;
    // A dotted folder, blanks, quotes, a leading dash and non-ASCII letters, an extension ffmpeg
    // has no muxer for and none at all: the decoder reads the source by its own name.
    fs::create_directories(media.file("my.videos"));
    for (const std::string name : {"my.videos/-a \"b\" 'c' \xC3\xA9t\xC3\xA9.avi", "my.videos/clip.divx", "my.videos/clip"}) {
        SCOPED_TRACE(name);
        std::string path = media.file(name);
        ASSERT_TRUE(MakeClip(path, {"-c:v", "mpeg4", "-c:a", "mp3", "-f", "avi"}));
        ProbeResult r = ProbeAndPrepare(tools, path, user.path());
        ASSERT_EQ(r.failure, PROBE_OK);
        EXPECT_EQ(r.videoPath, path);
        EXPECT_EQ(r.audioPath, user.file("_plovex_video_2.mp3"));
        // An AVI header may state one frame more than the stream decodes to.
        EXPECT_NEAR(GetFrameCount(tools, r.videoPath), DecodedFrames(path), 1);
        DeleteFilesWithPrefix(user.path(), kTempVideoPrefix);
    }
}

// Matroska, WebM and MPEG transport streams state no frame count: the count is that of the
// stream's packets, read without decoding the video (a stand-in ffprobe refuses to decode it,
// which would take as long as the whole video before every open).
TEST(MediaProbeEdges, AContainerWithoutAStatedCountIsCountedWithoutDecodingIt) {
    MediaTools tools = Tools();
    if (!tools.Present()) GTEST_SKIP() << "ffmpeg/ffprobe absent";
    vptest::TempDir media;
    const std::string standIn = media.file("ffprobe");
    std::ofstream(standIn) << "#!/bin/sh\n"
                              "for a in \"$@\"; do [ \"$a\" = -count_frames ] && exit 3; done\n"
                              "exec '" << tools.ffprobe << "' \"$@\"\n";
    ASSERT_EQ(::chmod(standIn.c_str(), 0700), 0);
    const MediaTools refusing{tools.ffmpeg, standIn};
    const std::vector<std::vector<std::string>> clips = {
        {"clip.mkv", "-c:v", "libx264", "-bf", "2", "-c:a", "aac"},
        {"clip.webm", "-c:v", "libvpx-vp9", "-c:a", "libopus"},
        {"clip.ts", "-c:v", "libx264", "-c:a", "mp2"},
    };
    for (const auto& clip : clips) {
        SCOPED_TRACE(clip[0]);
        const std::string path = media.file(clip[0]);
        ASSERT_TRUE(MakeClip(path, std::vector<std::string>(clip.begin() + 1, clip.end())));
        EXPECT_EQ(GetFrameCount(refusing, path), DecodedFrames(path));
    }
}

// Motion JPEG with audio is read from the source as it is without audio: no copy, no re-encode.
TEST(MediaProbeEdges, MjpegWithAudioIsDecodedFromTheSource) {
    MediaTools tools = Tools();
    if (!tools.Present()) GTEST_SKIP() << "ffmpeg/ffprobe absent";
    vptest::TempDir media, user;
    std::string path = media.file("mjpeg.mp4");
    ASSERT_TRUE(MakeClip(path, {"-c:v", "mjpeg", "-c:a", "aac"}));
    ProbeResult r = ProbeAndPrepare(tools, path, user.path());
    ASSERT_EQ(r.failure, PROBE_OK);
    EXPECT_EQ(r.videoCodec, "mjpeg");
    EXPECT_EQ(r.videoPath, path);
    EXPECT_EQ(r.audioPath, user.file("_plovex_video_2.m4a"));
    EXPECT_EQ(GetFrameCount(tools, r.videoPath), DecodedFrames(path));
    for (const auto& argv : r.commands) EXPECT_EQ(argv[0] == tools.ffmpeg, argv.back() == "file:" + r.audioPath);
}

TEST(MediaProbeEdges, PcmAudioIsExtractedDecodably) {
    MediaTools tools = Tools();
    if (!tools.Present()) GTEST_SKIP() << "ffmpeg/ffprobe absent";
    vptest::TempDir media, user;
    for (const char* codec : {"pcm_s16be", "pcm_u8", "alac"}) {
        SCOPED_TRACE(codec);
        std::string path = media.file(std::string("clip_") + codec + ".mov");
        ASSERT_TRUE(MakeClip(path, {"-c:v", "mpeg4", "-c:a", codec}));
        ProbeResult r = ProbeAndPrepare(tools, path, user.path());
        ASSERT_EQ(r.failure, PROBE_OK);
        EXPECT_EQ(r.audioPath, user.file("_plovex_video_2.mka"));
        EXPECT_EQ(ProbeCodec(r.audioPath, "a:0"), codec);
        EXPECT_TRUE(Decodes(r.audioPath));
    }
}

TEST(MediaProbeEdges, FailuresNameTheirStep) {
    MediaTools tools = Tools();
    if (!tools.Present()) GTEST_SKIP() << "ffmpeg/ffprobe absent";
    vptest::TempDir media, user;
    // A missing file: the stream count fails.
    EXPECT_EQ(ProbeAndPrepare(tools, media.file("gone.mp4"), user.path()).failure, PROBE_STREAM_COUNT_FAILED);
    // Not a media file at all.
    std::ofstream(media.file("text.mp4")) << "not a video\n";
    EXPECT_EQ(ProbeAndPrepare(tools, media.file("text.mp4"), user.path()).failure, PROBE_STREAM_COUNT_FAILED);
    EXPECT_EQ(GetFrameCount(tools, media.file("text.mp4")), 0);
    // Tools that cannot be started.
    MediaTools missing{"/nonexistent/ffmpeg", "/nonexistent/ffprobe"};
    EXPECT_EQ(ProbeAndPrepare(missing, vptest::Fixture("h264_aac.mp4"), user.path()).failure,
              PROBE_STREAM_COUNT_FAILED);
    // A per-user folder that does not exist: the audio cannot be extracted.
    std::string source = vptest::Fixture("h264_aac.mp4");
    if (vptest::FileExists(source)) {
        const ProbeResult result = ProbeAndPrepare(tools, source, user.file("no-such-folder"));
        EXPECT_EQ(result.failure, PROBE_AUDIO_EXTRACTION_FAILED);
        // ffmpeg's own reason.
        EXPECT_NE(result.reason.find("No such file or directory"), std::string::npos) << result.reason;
    }
}

// A damaged or foreign file is refused with the tool's own reason, not only a code.
TEST(MediaProbeEdges, ADamagedOrForeignFileIsRefusedWithTheToolsReason) {
    MediaTools tools = Tools();
    if (!tools.Present()) GTEST_SKIP() << "ffmpeg/ffprobe absent";
    const std::string source = vptest::Fixture("h264_aac.mp4");
    VP_REQUIRE_FILE(source);
    vptest::TempDir media, user;
    mediatest::WriteDamagedMedia(source, media);
    for (const auto& c : mediatest::kDamagedMedia) {
        SCOPED_TRACE(c.name);
        const ProbeResult result = ProbeAndPrepare(tools, media.file(c.name), user.path());
        EXPECT_EQ(result.failure, PROBE_STREAM_COUNT_FAILED);
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
    }
}

// What a run that crashed left behind goes at the next start: this program's own names only.
TEST(MediaTempFiles, StaleTemporariesAreThisProgramsNamesOnly) {
    vptest::TempDir tmp;
    const std::string folder = tmp.file("veilpix");
    fs::create_directories(folder + "/_plovex_video_sub");
    const char* const ours[] = {"_plovex_video_1.mp4", "_plovex_video_2.m4a", "_plovex_video_1.rewrap.mp4",
                                "_plovex_image_000001.png", "_plovex_export.png", "tmp.png", "tmp.gif"};
    const char* const others[] = {".veilpix.cfg", "language.txt", "tmp.png.bak", "tmp.jpg", "my_plovex_video_1.mp4",
                                  "x_plovex_image_1.png", "_plovex_exported.png", "keep.mp4"};
    for (const char* name : ours) std::ofstream(folder + "/" + name) << "x";
    for (const char* name : others) std::ofstream(folder + "/" + name) << "x";
    // A link with one of the names is not followed: what it points to stays, and so does the link.
    std::ofstream(tmp.file("outside.mp4")) << "x";
    fs::create_symlink(tmp.file("outside.mp4"), folder + "/_plovex_video_9.mp4");
    EXPECT_EQ(DeleteStaleTemporaries(folder), 7);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename().string());
    std::set<std::string> expected(std::begin(others), std::end(others));
    expected.insert({"_plovex_video_sub", "_plovex_video_9.mp4"});
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(fs::exists(tmp.file("outside.mp4")));
    EXPECT_EQ(DeleteStaleTemporaries(""), 0);
    EXPECT_EQ(DeleteStaleTemporaries(folder + "/missing"), 0);
}

// A tool that never ends (a FIFO it waits on, a hung process) is stopped at the time limit.
TEST(MediaProbeEdges, ARunPastItsTimeLimitIsStoppedAndSaysSo) {
    EXPECT_GT(ProbeOptions().timeoutMs, 0);
    EXPECT_GT(ProbeOptions().longTimeoutMs, ProbeOptions().timeoutMs);
    vptest::TempDir media, user;
    const std::string hanging = media.file("hanging-tool");
    std::ofstream(hanging) << "#!/bin/sh\nexec sleep 60\n";
    ASSERT_EQ(::chmod(hanging.c_str(), 0700), 0);
    ProbeOptions options;
    options.timeoutMs = 300;
    MediaTools stuck{hanging, hanging};
    std::ofstream(media.file("clip.mp4")) << "x";
    const auto start = std::chrono::steady_clock::now();
    ProbeResult result = ProbeAndPrepare(stuck, media.file("clip.mp4"), user.path(), options);
    EXPECT_EQ(result.failure, PROBE_STREAM_COUNT_FAILED);
    EXPECT_TRUE(result.timedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // The real probe waiting on a FIFO that nobody writes.
    MediaTools tools = Tools();
    if (!tools.Present()) GTEST_SKIP() << "ffmpeg/ffprobe absent";
    ASSERT_EQ(::mkfifo(media.file("fifo.mp4").c_str(), 0600), 0);
    result = ProbeAndPrepare(tools, media.file("fifo.mp4"), user.path(), options);
    EXPECT_EQ(result.failure, PROBE_STREAM_COUNT_FAILED);
    EXPECT_TRUE(result.timedOut);
    // A failure that is no time-out says so too.
    result = ProbeAndPrepare(tools, media.file("gone.mp4"), user.path());
    EXPECT_FALSE(result.timedOut);
}
