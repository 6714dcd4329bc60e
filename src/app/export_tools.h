// The pieces of the video and image exports outside the player: the ffmpeg argument vectors of
// every export run, the quality tables, the names of the export's temporary files, the output
// extension rules, and the environment (audio track, media name and file, frame times,
// user-interface hooks) that the main window hands the player before an export.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <wx/string.h>

#include "app/export_colours.h"
#include "core/export_settings.h"

class wxWindow;

// ---------------------------------------------------------------------------------------------
// Command lines. Every vector starts with the tool, then "-nostdin -hide_banner -loglevel error";
// each option, value and path is one element. Media paths are made absolute and prefixed with
// "file:", so that no name can be read as an option or as a protocol.

using Argv = std::vector<std::string>;

// "file:" + the absolute path in UTF-8.
std::string MediaArgument(const wxString& path);

// The value after -qscale (AVI) or -crf (every other container) for a quality of 1..10 (clamped).
int ExportQualityValue(int quality, bool avi);

// A number (a frame rate, seconds) as "%f" with a point whatever the locale: 29.97f gives "29.969999".
std::string FormatExportNumber(double value);

// Lower-case extension of the file name (not of a folder): "" when the name has none.
wxString ExportExtension(const wxString& path);
// True for an "avi" extension, in any case.
bool IsAviExtension(const wxString& extension);
// The path with ".<extension>" appended when its file name has no extension of its own.
wxString WithDefaultExtension(const wxString& path, const wxString& extension);

// The start of every ffmpeg vector: the tool, then "-nostdin -hide_banner -loglevel error".
Argv ToolStart(const std::string& ffmpeg);
// The audio cut: copy the range [t0, t1] seconds of the extracted audio into cutAudio (to its end
// when t1 is negative).
Argv AudioCutArgv(const std::string& ffmpeg, const wxString& audio, double t0, double t1, const wxString& cutAudio);
// Encoding the numbered frames (framePattern holds "%06d") into a video without audio.
Argv EncodeArgv(const std::string& ffmpeg, float fps, const wxString& framePattern, int quality, bool avi,
                const wxString& video);
// The encoding reading raw frames (planar 4:2:0 of width x height, one after the other, as
// ExportYuvConverter makes them from the rendered pixels) from a stream (the named pipe the export
// writes them into as they are rendered): the encoder gets the rendered pixels themselves, without
// a JPEG in between. `colours` are those the frames were converted with: where they are tagged,
// the raw frames are said to be in them and the file is tagged with them (ExportColourOptions);
// the default, BT.601 at limited range untagged, gives the command of before.
Argv EncodeRawStreamArgv(const std::string& ffmpeg, float fps, int width, int height, const wxString& stream,
                         int quality, bool avi, const wxString& video, const ExportColours& colours = ExportColours{});
// The same encoding reading the frames as a NUT stream (ExportTimedStream) whose packets carry each
// frame's own time stamp: the encoder keeps every frame at its time, counted in the time base
// timeBaseNum / timeBaseDen, so a video whose frames do not all last the same keeps its timing.
Argv EncodeTimedStreamArgv(const std::string& ffmpeg, const wxString& stream, int timeBaseNum, int timeBaseDen,
                           int quality, bool avi, const wxString& video,
                           const ExportColours& colours = ExportColours{});
// Muxing the encoded video with an audio track (none when audio is empty) into output, copying both.
Argv MuxArgv(const std::string& ffmpeg, const wxString& video, const wxString& audio, const wxString& output);
// Converting a still picture into a GIF file.
Argv GifConvertArgv(const std::string& ffmpeg, const wxString& picture, const wxString& output);

// The picture an export writes for a rendered frame (packed RGB, width x height): scaled and
// cropped by the settings, in BGR order for the image writer. evenSides raises an odd side by one
// (the video encoder needs even sides).
cv::Mat ExportPicture(const unsigned char* display, int width, int height, const ExportSettings& settings,
                      bool evenSides);
// The same picture from a rendered frame (packed RGB) that the caller gives up: when neither size
// nor crop change it, it is converted in place and returned without a copy.
cv::Mat ExportPictureInPlace(cv::Mat& frame, const ExportSettings& settings, bool evenSides);
// The size of the picture ExportPictureRgb makes from a frame of width x height.
cv::Size ExportPictureSize(int width, int height, const ExportSettings& settings, bool evenSides);
// The same without the conversion to BGR: the picture stays packed RGB.
cv::Mat ExportPictureRgb(cv::Mat& frame, const ExportSettings& settings, bool evenSides);

// ---------------------------------------------------------------------------------------------
// Temporary files of the exports, all in the per-user folder (no trailing separator).

// "<folder>/_plovex_image_000001.jpg" for n = 1.
wxString ExportFrameFile(const wxString& folder, int n);
// "<folder>/_plovex_image_%06d.jpg", the encoder's input pattern.
wxString ExportFramePattern(const wxString& folder);
// "<folder>/_plovex_image_stream": the named pipe through which the encoder reads the frames.
wxString ExportFrameStream(const wxString& folder);
// "<folder>/_plovex_video_3.<ext>": the encoded video without audio.
wxString ExportEncodedVideo(const wxString& folder, const wxString& extension);
// "<folder>/_plovex_video_4.<ext>": the muxed result before it is moved into place.
wxString ExportMuxedVideo(const wxString& folder, const wxString& extension);
// The extracted audio's path with "b" before the last dot of its file name (appended without one).
wxString CutAudioPath(const wxString& audio);
// Removes the numbered frame files of an export from the folder (only files of that folder whose
// name starts with "_plovex_image_"); returns how many were removed. An empty folder removes nothing.
int RemoveExportFrames(const wxString& folder);

// Removes a temporary file when there is one; a file that was never made is no error (nothing
// is logged). False only when the file exists and stays.
bool RemoveIfPresent(const wxString& path);

// Moves a finished file into place, replacing the target. On one file system this is a rename.
// Across file systems the bytes are copied into a temporary file in the target's own folder, flushed
// to the disk and renamed over the target, so the target is never opened for writing: it is
// either the old file or the complete new one. The folder is opened once and the temporary file is
// made, renamed and removed in it: a folder renamed during the copy keeps no hidden copy and gets
// the file under the target's name. On failure the temporary file is removed, the target
// and the source are left as they were, false is returned and `reason` (when given) says what
// failed ("There is no space left on the disk of <folder>.", "<file> is read-only.", the system's
// error text). A link at `to` is followed: the file it names is replaced and the link stays; a
// file that is replaced keeps its permission bits. Across file systems the copy asks `keepGoing`
// (when given) before each megabyte, so that a progress window answers and its Cancel is in
// reach; false from it stops the move: the temporary file is removed, target and source stay,
// false is returned with `reason` empty.
bool MoveIntoPlace(const wxString& from, const wxString& to, wxString* reason = nullptr,
                   const std::function<bool()>& keepGoing = {});

// The copy step of MoveIntoPlace: copies everything readable from `fromFd` into `toFd`; false
// with errno set on failure. Tests replace it (to fail part way) and restore the default with an
// empty function.
using ExportCopyFunction = std::function<bool(int fromFd, int toFd)>;
void SetExportCopyFunction(ExportCopyFunction copy);

// Why an export cannot write `path` (a file to create or replace), checked before anything is
// written: a folder at that name, a missing or unwritable folder, a read-only file (by its mode
// bits, whoever runs the program: root is refused too). Empty when the path can be written.
wxString OutputFileProblem(const wxString& path);

// The system's text for an errno value, for a message.
wxString SystemErrorText(int error);

// The last lines of a tool's error output, for a message (at most `lines` lines).
wxString ToolErrorTail(const std::string& error, int lines = 3);

// How long an export waits for one ffmpeg run that goes through `bytes` of media (the audio cut,
// the muxing, the encoder finishing its frames) before it stops it: a minute, and a second more
// for every 16 MB. Cancel ends a run at any time before. A limit set for the export (`setMs` above
// 0: the environment's, which tests set short) takes the rule's place.
int ExportToolTimeLimitMs(long long bytes, int setMs = 0);

// ---------------------------------------------------------------------------------------------
// Texts of the video export that count something, each in the catalog's plural form for its
// number (the English forms without a catalog).

// The progress window's line: "12 faces detected".
wxString ExportFacesText(long faces);
// "The range is too short: 15 frames; a video export needs at least 16 frames."
wxString ExportRangeTooShortText(int frames);
// After an export: "Face detection failed on 3 of the exported frames: ...".
wxString ExportDetectionFailuresText(int frames);
// After an export: "2 frames could not be decoded and were left out of the video."
wxString ExportSkippedFramesText(int frames);
// After an export of a video with more than one audio track: "The video has 2 audio tracks; only
// the first one is in the exported video."
wxString ExportOtherAudioTracksText(int tracks);
// A tool stopped at its time limit: "ffmpeg did not finish within 60 seconds and was stopped."
wxString ExportToolTimeOutText(int seconds);

// ---------------------------------------------------------------------------------------------
// What the exports need of the main window, and the user-interface hooks tests replace.

struct ExportEnvironment {
    wxString audioPath;   // the audio track extracted at opening; empty when the media has none
    wxString mediaName;   // the media file's name without folder and extension
    wxString mediaFolder; // the media file's folder: where the save dialogs open on first use
    // The media file itself: the video export asks ffprobe where its streams start and what its
    // audio is. Empty: both streams taken to start together, the audio's codec unknown.
    wxString sourcePath;
    // The colours the decoder showed the video's first frame in: the video export writes them
    // (ExportColoursFor). Unspecified (an image): BT.601 at limited range.
    SourceColours sourceColours;
    // The time of frame i (from 0; i may be the frame count: the end of the last frame) in seconds
    // from frame 0's, as the decoder knows it; the video export gives each frame its own time and
    // length by it. Not set, or a negative answer: i / the frame rate. Called on the GUI thread
    // under the decoder lock.
    std::function<double(int64_t)> frameTime;

    // Shows a message (default: the program's message box).
    std::function<void(const wxString&)> showMessage;
    // Opens a finished export with the system's default application (default:
    // wxLaunchDefaultApplication). Tests set it to record the path instead.
    std::function<void(const wxString&)> launch;
    // The save dialog: (message, folder, name, filter, filter index in/out) -> path, "" for cancel.
    std::function<wxString(const wxString&, const wxString&, const wxString&, const wxString&, int*)> selectFile;
    // Runs an export dialog modally and returns its end code (default: ShowModal).
    std::function<int(wxWindow*)> runDialog;
    // Progress of the frame loop, percent and message; false when the user asked to cancel.
    // Default: a wxProgressDialog.
    std::function<bool(int, const wxString&)> progress;
    // The "Do you really want to cancel?" question; true for Yes.
    std::function<bool()> confirmCancel;
    // Whether an existing file that the save dialog did not ask about (its name was given the
    // chosen type's extension after the dialog) may be replaced; true for Yes.
    std::function<bool(const wxString&)> confirmReplace;
    // Counts a usage action (4 image export, 6 video export); default does nothing.
    std::function<void(int)> countAction;
    // Shows the busy notes while the tools run (off in tests).
    bool showBusyInfo = true;
    // The time limit of every tool run of a video export, in milliseconds; 0 (the default): as
    // ExportToolTimeLimitMs gives it for the media the run goes through. Tests set a short one.
    int toolTimeLimitMs = 0;
};

// The hooks of an environment, or their defaults when a hook is not set.
void ExportMessage(const ExportEnvironment& env, const wxString& text);
void ExportLaunch(const ExportEnvironment& env, const wxString& path);
wxString ExportSelectFile(const ExportEnvironment& env, const wxString& message, const wxString& folder,
                          const wxString& name, const wxString& filter, int* filterIndex);
int ExportRunDialog(const ExportEnvironment& env, wxWindow* dialog);
bool ExportConfirmCancel(const ExportEnvironment& env);
bool ExportConfirmReplace(const ExportEnvironment& env, const wxString& path);
void ExportCountAction(const ExportEnvironment& env, int action);
