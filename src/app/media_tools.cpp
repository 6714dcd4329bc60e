/*
 * Builds ffprobe and ffmpeg command lines, runs them as child processes and turns their text
 * output into stream facts, codec names, a frame count and a copied audio file. Preparation goes
 * in order: count the streams, find and extract the first audio track unless there is just one
 * stream, then read the video codec; the first failing step ends it with a reason. Cancellation
 * and timeouts are gathered in the result while the steps run. Temporary files are recognised by
 * fixed name prefixes, which the clean-up functions use to find them again.
 */
#include "app/media_tools.h"

#include "platform/child_process.h"
#include "platform/folders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

// The clean-up functions find leftovers by these prefixes alone, so a file written under another
// name would stay behind.
const char* const kTempVideoPrefix = "_plovex_video_";
const char* const kTempImagePrefix = "_plovex_image_";
const char* const kTempExportPrefix = "_plovex_export.";  // an image export's file before it moves

MediaTools FindMediaTools() {
    MediaTools tools;
    tools.ffmpeg = FindTool("ffmpeg");
    tools.ffprobe = FindTool("ffprobe");
    return tools;
}

// --- Command lines ------------------------------------------------------------------------------

std::string ToolPathArgument(const std::string& path) {
    // The "file:" prefix and absolute path stop the tools from reading a name as an option or a
    // protocol. In /home/u, "a:b.mp4" becomes "file:/home/u/a:b.mp4". If getcwd fails, the path
    // stays relative.
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char buffer[4096];
        if (::getcwd(buffer, sizeof buffer)) absolute = std::string(buffer) + "/" + path;
    }
    return "file:" + absolute;
}

namespace {

// The options every run starts with.
std::vector<std::string> ProbeBase(const std::string& ffprobe) {
    // Each ffprobe command below adds "-v error", which overrides this quiet level, so error text
    // is still there for ErrorTail.
    return {ffprobe, "-hide_banner", "-loglevel", "quiet"};
}

// Errors only: a failed run's last lines are the reason the open reports.
std::vector<std::string> FfmpegBase(const std::string& ffmpeg) {
    // Without -nostdin, ffmpeg would read keys from the standard input it inherits.
    return {ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error"};
}

// Takes argv by value, so the caller's base list is moved or copied and never changed in place.
std::vector<std::string> Append(std::vector<std::string> argv, std::initializer_list<std::string> more) {
    argv.insert(argv.end(), more.begin(), more.end());
    return argv;
}

}  // namespace

std::vector<std::string> StreamCountCommand(const std::string& ffprobe, const std::string& source) {
    // nb_streams belongs to the container, so it counts streams of every type in spite of the
    // audio selection. The compact format without keys prints just the number, such as "2".
    return Append(ProbeBase(ffprobe), {ToolPathArgument(source), "-show_entries", "format=nb_streams",
                                       "-select_streams", "a", "-v", "error", "-of", "compact=p=0:nk=1"});
}

std::vector<std::string> AudioCodecCommand(const std::string& ffprobe, const std::string& source) {
    // A source without audio prints no codec line, which the caller reads as having no audio
    // rather than as a failure.
    return Append(ProbeBase(ffprobe), {"-v", "error", "-select_streams", "a:0", "-show_entries", "stream=codec_name",
                                       "-of", "default=noprint_wrappers=1:nokey=1", ToolPathArgument(source)});
}

std::vector<std::string> AudioExtractCommand(const std::string& ffmpeg, const std::string& source,
                                             const std::string& audioPath) {
    // -y replaces a leftover file instead of asking; only the first audio stream is taken, and its
    // packets are copied without re-encoding.
    return Append(FfmpegBase(ffmpeg), {"-y", "-i", ToolPathArgument(source), "-map", "0:a:0", "-vn", "-acodec",
                                       "copy", ToolPathArgument(audioPath)});
}

std::vector<std::string> VideoCodecCommand(const std::string& ffprobe, const std::string& source) {
    return Append(ProbeBase(ffprobe), {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name",
                                       "-of", "default=noprint_wrappers=1:nokey=1", ToolPathArgument(source)});
}

std::vector<std::string> FrameCountCommand(const std::string& ffprobe, const std::string& path) {
    // Reads the count stored in the container, which is quick, but some formats have none and
    // print "N/A".
    return Append(ProbeBase(ffprobe), {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=nb_frames",
                                       "-of", "default=nokey=1:noprint_wrappers=1", ToolPathArgument(path)});
}

std::vector<std::string> CountPacketsCommand(const std::string& ffprobe, const std::string& path) {
    // Counts packets by reading the whole video stream, so it takes longer on large files and is
    // run with the long timeout.
    return Append(ProbeBase(ffprobe), {"-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                                       "stream=nb_read_packets", "-of", "default=nokey=1:noprint_wrappers=1",
                                       ToolPathArgument(path)});
}

// --- Outputs ------------------------------------------------------------------------------------

std::string FirstLine(const std::string& output) {
    // Works with both line endings: "aac\r\nmp3" gives "aac". Empty output, or output that starts
    // with a newline, gives an empty string.
    size_t end = output.find('\n');
    std::string line = end == std::string::npos ? output : output.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

bool HasLine(const std::string& output) { return !FirstLine(output).empty(); }

// Accepts leading blanks, digits and trailing line ends: " 250\r" gives 250, while "N/A", "12a"
// and an empty line are refused. On refusal *count is left untouched.
bool ParseFrameCount(const std::string& line, int* count) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t digitsStart = i;
    long long value = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        value = value * 10 + (line[i] - '0');
        // Checked after each digit, so value stays far below the long long limit however long the
        // digit string is.
        if (value > INT_MAX) return false;
        ++i;
    }
    if (i == digitsStart) return false;
    while (i < line.size() && (line[i] == '\r' || line[i] == '\n')) ++i;
    if (i != line.size()) return false;
    *count = static_cast<int>(value);
    return true;
}

// --- Names --------------------------------------------------------------------------------------

std::string AudioFileExtension(const std::string& codecName) {
    // AAC goes into an MP4 audio file: a bare ADTS stream cannot carry the encoder priming (the
    // edit list), and without it the exported audio would start 1024 samples late.
    if (codecName == "aac") return "m4a";
    // For these codecs the name doubles as the file extension, from which ffmpeg picks the output
    // format. Any other codec, such as "vorbis", goes to Matroska audio.
    static const char* const kWritable[] = {"ac3", "eac3", "mp2", "mp3", "flac", "opus", "dts"};
    for (const char* name : kWritable)
        if (codecName == name) return codecName;
    return "mka";
}

std::string AudioFilePath(const std::string& folder, const std::string& extension) {
    // For folder "/home/u" and extension "mka" the name ends in "video_2.mka". It starts with the
    // video prefix, so DeleteTempVideos finds it.
    return folder + "/" + kTempVideoPrefix + "2." + extension;
}

// --- Steps --------------------------------------------------------------------------------------

namespace {

// Selects which of the two timeouts in ProbeOptions applies to a run.
enum RunLength { QUICK_RUN, LONG_RUN };

// Runs one command and notes it in record, which may be null. The flags in record are only ever
// set, so a timeout or cancellation in one step remains visible after later steps succeed.
ProcessResult Run(const std::vector<std::string>& argv, const ProbeOptions& options, ProbeResult* record,
                  RunLength length = QUICK_RUN) {
    // Recorded before the run starts, so that clean-up after a cancellation also sees the command
    // that was interrupted.
    if (record) record->commands.push_back(argv);
    ProcessOptions processOptions;
    processOptions.timeoutMs = length == LONG_RUN ? options.longTimeoutMs : options.timeoutMs;
    processOptions.keepGoing = options.keepGoing;
    ProcessResult run = RunProcess(argv, processOptions);
    if (record && run.timedOut) record->timedOut = true;
    if (record && run.cancelled) record->cancelled = true;
    return run;
}

void Progress(const ProbeOptions& options, int value) {
    if (options.progress) options.progress(value);
}

// An empty file does not count, so an extraction that exits normally but writes nothing is treated
// as failed.
bool IsRegularFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// The last three non-empty lines of a tool's error output.
std::string ErrorTail(const std::string& error) {
    std::vector<std::string> lines;
    size_t start = 0;
    // With <= the text after the last newline is handled too; start then becomes size + 1 and the
    // loop ends.
    while (start <= error.size()) {
        size_t end = error.find('\n', start);
        if (end == std::string::npos) end = error.size();
        std::string line = error.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    std::string tail;
    for (size_t i = lines.size() > 3 ? lines.size() - 3 : 0; i < lines.size(); ++i)
        tail += (tail.empty() ? "" : "\n") + lines[i];
    return tail;
}

}  // namespace

namespace {

// Returns at the first failed step with failure and reason set, keeping what was learned up to
// then. Progress values rise from 15 to 45 for a single stream and to 60 otherwise.
ProbeResult ProbeAndPrepareSteps(const MediaTools& tools, const std::string& source, const std::string& userFolder,
                                 const ProbeOptions& options) {
    ProbeResult result;
    result.videoPath = source;

    ProcessResult run = Run(StreamCountCommand(tools.ffprobe, source), options, &result);
    if (!run.ok()) {
        result.failure = PROBE_STREAM_COUNT_FAILED;
        result.reason = ErrorTail(run.error);
        // A tool that says nothing: the system's reason when the file cannot be read at all.
        struct stat info;
        // errno is read straight after the failing stat, before another call can change it.
        if (result.reason.empty() && ::stat(source.c_str(), &info) != 0) result.reason = std::strerror(errno);
        return result;
    }
    // A single stream is taken to be the video, so the audio steps are skipped and audioCodec and
    // audioPath stay empty.
    result.singleStream = FirstLine(run.output) == "1";

    bool hasAudio = false;
    if (result.singleStream) {
        Progress(options, 15);
    } else {
        run = Run(AudioCodecCommand(tools.ffprobe, source), options, &result);
        if (!run.ok()) {
            result.failure = PROBE_AUDIO_CODEC_FAILED;
        result.reason = ErrorTail(run.error);
            return result;
        }
        Progress(options, 15);
        result.audioCodec = FirstLine(run.output);
        hasAudio = !result.audioCodec.empty();
        if (hasAudio) {
            // The codec-named file where ffmpeg writes that codec, Matroska audio otherwise; a
            // failed copy is tried once more into Matroska, which holds every codec.
            std::string extension = AudioFileExtension(result.audioCodec);
            result.audioPath = AudioFilePath(userFolder, extension);
            run = Run(AudioExtractCommand(tools.ffmpeg, source, result.audioPath), options, &result, LONG_RUN);
            // An exit code of success is not enough: the file must also exist and hold data. The
            // extension test avoids repeating the same Matroska attempt.
            if ((!run.ok() || !IsRegularFile(result.audioPath)) && extension != "mka") {
                ::unlink(result.audioPath.c_str());
                result.audioPath = AudioFilePath(userFolder, "mka");
                run = Run(AudioExtractCommand(tools.ffmpeg, source, result.audioPath), options, &result, LONG_RUN);
            }
            if (!run.ok() || !IsRegularFile(result.audioPath)) {
                result.failure = PROBE_AUDIO_EXTRACTION_FAILED;
        result.reason = ErrorTail(run.error);
                return result;
            }
        }
        Progress(options, 30);
    }
    // Continues from the last value reported above, so the bar never moves backwards: 15 leads to
    // 30 and 45, 30 leads to 45 and 60.
    const int base = result.singleStream ? 15 : 30;

    run = Run(VideoCodecCommand(tools.ffprobe, source), options, &result);
    if (!run.ok()) {
        result.failure = PROBE_VIDEO_CODEC_FAILED;
        result.reason = ErrorTail(run.error);
        return result;
    }
    Progress(options, base + 15);
    result.videoCodec = FirstLine(run.output);

    // The decoder reads the source itself, with or without audio: it decodes a video stream and
    // skips the other streams, so it sees the source's own packets, timestamps, rotation and
    // aspect. (A stream copy made for it could hold fewer decodable frames than the source where
    // the source is damaged, and a re-wrap re-encoded the pictures.)
    Progress(options, base + 30);
    return result;
}

}  // namespace

// Runs the steps and, only after a cancellation, removes their temporary files. userFolder must be
// absolute, because the recorded arguments hold absolute paths and are compared with it as text.
ProbeResult ProbeAndPrepare(const MediaTools& tools, const std::string& source, const std::string& userFolder,
                            const ProbeOptions& options) {
    ProbeResult result = ProbeAndPrepareSteps(tools, source, userFolder, options);
    if (result.cancelled) {
        // What the stopped steps wrote into the per-user folder goes with them.
        const std::string prefix = userFolder + "/" + kTempVideoPrefix;
        // Goes through the recorded commands rather than audioPath, which names only the latest
        // attempt. The source is an argument too, and the prefix test is what tells output files
        // from it.
        for (const auto& argv : result.commands)
            for (const std::string& arg : argv) {
                // Drops the five characters of "file:" that ToolPathArgument added; other
                // arguments become empty and match nothing.
                const std::string path = arg.rfind("file:", 0) == 0 ? arg.substr(5) : std::string();
                struct stat info;
                if (path.rfind(prefix, 0) == 0 && ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                    ::unlink(path.c_str());
            }
        result.audioPath.clear();
        result.videoPath = source;
    }
    return result;
}

// Tries the stored count first and counts packets only if that run fails or prints no usable
// number. Returns 0 when neither way gives a count.
int GetFrameCount(const MediaTools& tools, const std::string& path, const ProbeOptions& options) {
    int count = 0;
    ProcessResult run = Run(FrameCountCommand(tools.ffprobe, path), options, nullptr);
    if (run.ok() && ParseFrameCount(FirstLine(run.output), &count)) return count;
    // Without this check, a cancelled quick run would be followed by the long one.
    if (run.cancelled) return 0;
    run = Run(CountPacketsCommand(tools.ffprobe, path), options, nullptr, LONG_RUN);
    if (run.ok() && ParseFrameCount(FirstLine(run.output), &count)) return count;
    return 0;
}

// --- Temporary files ----------------------------------------------------------------------------

int DeleteFilesWithPrefix(const std::string& folder, const std::string& prefix) {
    // An empty prefix would match every name and so delete all regular files in the folder.
    if (folder.empty() || prefix.empty()) return 0;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int deleted = 0;
    while (struct dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
        std::string path = folder + "/" + name;
        struct stat info;
        // lstat looks at the entry itself, so symbolic links and directories with a matching name
        // are skipped.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) ++deleted;
    }
    ::closedir(dir);
    return deleted;
}

void DeleteTempVideos() {
    wxString folder = GetUserDataFolder();
    if (folder.empty()) return;
    DeleteFilesWithPrefix(folder.utf8_string(), kTempVideoPrefix);
}

namespace {

// Deletes folder/name when it is a regular file (never what a link points to); 1 when deleted.
int DeleteRegularFile(const std::string& folder, const char* name) {
    const std::string path = folder + "/" + name;
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(path.c_str()) == 0 ? 1 : 0;
}

}  // namespace

// Besides the prefixed images it removes tmp.gif, whose fixed name no prefix covers.
void DeleteTempImages() {
    wxString folder = GetUserDataFolder();
    if (folder.empty()) return;
    std::string dir = folder.utf8_string();
    DeleteFilesWithPrefix(dir, kTempImagePrefix);
    DeleteRegularFile(dir, "tmp.gif");
}

// Covers all three prefixes and both fixed names in the given folder, and returns how many files
// were really deleted; absent ones add 0.
int DeleteStaleTemporaries(const std::string& folder) {
    if (folder.empty()) return 0;
    return DeleteFilesWithPrefix(folder, kTempVideoPrefix) + DeleteFilesWithPrefix(folder, kTempImagePrefix) +
           DeleteFilesWithPrefix(folder, kTempExportPrefix) + DeleteRegularFile(folder, "tmp.png") +
           DeleteRegularFile(folder, "tmp.gif");
}
