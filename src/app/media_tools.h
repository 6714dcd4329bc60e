// Probing and preparing a video with the external tools ffprobe and ffmpeg before the decoder
// opens it: the stream count, the codec names, the audio track copied into a temporary file of the
// per-user folder (for the video export), the frame count, and the deletion of the temporary
// files. The decoder reads the source file itself, with or without audio (it decodes a video
// stream and skips the other streams): what it shows is the source's own frames.
//
// Every command line is an argument vector (one element per option, value and path; no shell);
// media paths are made absolute and prefixed with "file:" so that no name is read as an option,
// a URL or another protocol. ffmpeg also gets -nostdin (ffprobe has no such option and never
// reads its input). All paths are UTF-8.
#pragma once

#include <functional>
#include <string>
#include <vector>

class wxString;

// File-name prefixes of the temporary files in the per-user folder.
extern const char* const kTempVideoPrefix;  // "_plovex_video_": copied audio and video streams
extern const char* const kTempImagePrefix;  // "_plovex_image_": numbered export frames

// The two tools: the program's own folder first, then PATH. An empty path means missing.
struct MediaTools {
    std::string ffmpeg;
    std::string ffprobe;
    bool Present() const { return !ffmpeg.empty() && !ffprobe.empty(); }
};
MediaTools FindMediaTools();

// --- Command lines (pure) -----------------------------------------------------------------------

// A media path as the tools receive it: "file:" and the absolute path (relative paths are taken
// from the current folder; nothing else is changed).
std::string ToolPathArgument(const std::string& path);

// 1: the number of streams of the container (first output line).
std::vector<std::string> StreamCountCommand(const std::string& ffprobe, const std::string& source);
// 2: the codec name of the first audio stream (first line; no line when there is no audio).
std::vector<std::string> AudioCodecCommand(const std::string& ffprobe, const std::string& source);
// 3: a stream copy of the first audio stream into audioPath.
std::vector<std::string> AudioExtractCommand(const std::string& ffmpeg, const std::string& source,
                                             const std::string& audioPath);
// 4: the codec name of the first video stream.
std::vector<std::string> VideoCodecCommand(const std::string& ffprobe, const std::string& source);
// The frame count the container states (nb_frames), and, where it states none (Matroska, MPEG
// transport streams), the number of the stream's packets, read without decoding them (a count by
// decoding would decode the whole video before the open; the count is the decoder's first guess,
// which its own parse pass makes exact).
std::vector<std::string> FrameCountCommand(const std::string& ffprobe, const std::string& path);
std::vector<std::string> CountPacketsCommand(const std::string& ffprobe, const std::string& path);

// --- Reading the outputs (pure) -----------------------------------------------------------------

// The first line of a tool's output without its line end; empty for an empty output.
std::string FirstLine(const std::string& output);
// True when the output has at least one line (a non-empty first line).
bool HasLine(const std::string& output);
// A whole base-10 integer (optional blanks before it and a line end after it); false for "N/A",
// an empty text, trailing characters or a value outside 0 .. 2^31-1.
bool ParseFrameCount(const std::string& line, int* count);

// --- Temporary file names (pure) ----------------------------------------------------------------

// The extension of the extracted audio file: "m4a" for AAC (an MP4 audio file keeps the encoder
// priming, so the audio starts where the source's does), the codec name when ffmpeg writes a file
// of that extension holding that codec by stream copy (ac3, eac3, mp2, mp3, flac, opus, dts),
// otherwise "mka" (Matroska audio holds any codec: PCM, Vorbis, ALAC, WMA, ...).
std::string AudioFileExtension(const std::string& codecName);
// "<folder>/_plovex_video_2.<ext>".
std::string AudioFilePath(const std::string& folder, const std::string& extension);

// --- Running the steps --------------------------------------------------------------------------

// The failed run of a probe, as the open reports it.
enum ProbeFailure {
    PROBE_OK = 0,
    PROBE_STREAM_COUNT_FAILED = 2,
    PROBE_AUDIO_CODEC_FAILED = 3,
    PROBE_AUDIO_EXTRACTION_FAILED = 4,
    PROBE_VIDEO_CODEC_FAILED = 5,
    // 6 and 7 are not used: the open makes no copy of the video stream.
};

struct ProbeOptions {
    // Told the progress after each step (15, 30, 45, 60 for a container with more than one
    // stream; 15, 30, 45 for a single stream).
    std::function<void(int)> progress;
    // Polled about every 50 ms while a tool runs (the GUI handles its pending events there);
    // false stops (kills) the tool, the run counts as failed (ProbeResult::cancelled) and what it
    // was writing is removed.
    std::function<bool()> keepGoing;
    // Time limits per tool run (-1: none): the queries read a few headers; the audio copy and the
    // frame count by decoding read the whole file. A run that passes its limit is stopped and
    // counts as failed (ProbeResult::timedOut).
    int timeoutMs = 60 * 1000;
    int longTimeoutMs = 30 * 60 * 1000;
};

struct ProbeResult {
    int failure = PROBE_OK;
    bool timedOut = false;   // the failed run was stopped at its time limit
    bool cancelled = false;  // the failed run was stopped because keepGoing said so
    bool singleStream = false;
    std::string audioCodec;  // empty: no audio track
    std::string videoCodec;  // empty: no video stream found by the probe
    std::string audioPath;   // the extracted audio file; empty when the media has no audio track
    std::string videoPath;   // what the decoder opens: the source itself
    std::vector<std::vector<std::string>> commands;  // every command run, in order (for reports)
    std::string reason;  // on failure: the last lines of the failed tool's error output (may be empty)
};

// Probes the source and prepares its files in userFolder (which must exist).
ProbeResult ProbeAndPrepare(const MediaTools& tools, const std::string& source,
                            const std::string& userFolder, const ProbeOptions& options = {});

// The frame count of the first video stream: the stated count, else its packets' count; 0 when
// neither is a number.
int GetFrameCount(const MediaTools& tools, const std::string& path, const ProbeOptions& options = {});

// --- Temporary files ----------------------------------------------------------------------------

// Deletes the regular files directly in folder whose file name starts with prefix (the folder's
// own path plays no part; sub-folders are not visited). Returns the number deleted; failures are
// silent.
int DeleteFilesWithPrefix(const std::string& folder, const std::string& prefix);
// The temporary videos of the per-user folder.
void DeleteTempVideos();
// What a run of the program that ended without cleaning up (a crash, a kill) may have left in
// `folder`: the regular files named "_plovex_video_*", "_plovex_image_*" and "_plovex_export.*",
// and "tmp.png" and "tmp.gif". Nothing else is touched: no other name, no link, no sub-folder. The
// start-up calls it for the per-user folder once it holds the single-instance lock (no other run
// can be using them).
// Returns the number deleted.
int DeleteStaleTemporaries(const std::string& folder);
// The export frames of the per-user folder and its "tmp.gif"; the video export calls it before
// it writes its frames.
void DeleteTempImages();
