/*
 * Holds the steps that a video or picture export is put together from: ffmpeg argument vectors,
 * names of working files, moving the finished file to its destination, counted messages,
 * replaceable dialogs and the final picture. The argument builders start from one common prefix
 * and pass paths through MediaArgument, so the tools see absolute file names. The working file
 * names depend on one another, since the clean-up finds frames by their shared prefix. Moving a
 * file tries a rename first and falls back to a synced copy on another file system. The dialog
 * functions ask the hook in ExportEnvironment first and use the wx default when it is empty.
 */
#include "app/export_tools.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/image_processing.h"
#include "platform/whole_file_write.h"
#include "controls/message_box.h"

#include <opencv2/imgproc.hpp>

#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

// -nostdin keeps ffmpeg from reading the program's standard input, and the log level leaves
// nothing but errors in its output. These are global options, so builders append inputs and
// outputs after them.
Argv ToolStart(const std::string& ffmpeg) {
    return Argv{ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error"};
}

namespace {

std::string Utf8(const wxString& s) {
    const wxScopedCharBuffer buffer = s.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

}  // namespace

// The "file:" prefix makes ffmpeg take the rest as a file name: without it, a name with a colon
// could be read as a protocol and one with a leading dash as an option. A relative path is
// completed from the current directory.
std::string MediaArgument(const wxString& path) {
    wxFileName name(path);
    if (!name.IsAbsolute()) name.MakeAbsolute();
    return "file:" + Utf8(name.GetFullPath());
}

// Lower values mean better quality on both scales. Quality 8 uses index 7, which is 10 for AVI and
// 20 otherwise; qualities outside 1 .. 10 take the nearest end.
int ExportQualityValue(int quality, bool avi) {
    static const int kQscale[10] = {31, 28, 25, 22, 19, 16, 13, 10, 5, 1};
    static const int kCrf[10] = {55, 50, 45, 40, 35, 30, 25, 20, 15, 10};
    const int i = std::clamp(quality, 1, 10) - 1;
    return avi ? kQscale[i] : kCrf[i];
}

// %f writes the decimal separator of the current locale, and ffmpeg expects a point: "29,970000"
// becomes "29.970000".
std::string FormatExportNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    std::string s(text);
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
}

wxString ExportExtension(const wxString& path) {
    return wxFileName(path).GetExt().Lower();
}

bool IsAviExtension(const wxString& extension) { return extension.IsSameAs("avi", false); }

// An extension that is already there stays, even another one: "clip" with "mp4" becomes
// "clip.mp4", but "clip.avi" is returned as it is.
wxString WithDefaultExtension(const wxString& path, const wxString& extension) {
    if (path.empty() || extension.empty() || wxFileName(path).HasExt()) return path;
    return path + "." + extension;
}

// Both times are output options, counted on the track's own clock: 1.5 and 4.5 leave 3 s. The
// sound is copied, not encoded, so the cut falls on packet borders. A negative t1 means up to the
// end.
Argv AudioCutArgv(const std::string& ffmpeg, const wxString& audio, double t0, double t1, const wxString& cutAudio) {
    Argv argv = ToolStart(ffmpeg);
    argv.insert(argv.end(), {"-i", MediaArgument(audio), "-ss", FormatExportNumber(t0)});
    if (t1 >= 0.0) argv.insert(argv.end(), {"-to", FormatExportNumber(t1)});
    argv.insert(argv.end(), {"-acodec", "copy", "-y", MediaArgument(cutAudio)});
    return argv;
}

namespace {
// fps 0: the input gives every frame its own time stamp; `timing` says how the encoder keeps them.
// The colour options, where the colours are tagged, stand before the input (what its pictures are)
// and after it (what the file is tagged with).
Argv EncodeFrom(const std::string& ffmpeg, float fps, const Argv& input, int quality, bool avi,
                const wxString& video, const Argv& timing = {}, const ExportColours& colours = ExportColours{}) {
    Argv argv = ToolStart(ffmpeg);
    // -framerate belongs to the input, so it has to come before the -i inside `input`.
    if (fps > 0.0f) argv.insert(argv.end(), {"-framerate", FormatExportNumber(fps)});
    const Argv colourOptions = ExportColourOptions(colours);
    argv.insert(argv.end(), colourOptions.begin(), colourOptions.end());
    argv.insert(argv.end(), input.begin(), input.end());
    const std::string value = std::to_string(ExportQualityValue(quality, avi));
    if (avi)
        argv.insert(argv.end(), {"-qscale", value, "-an"});
    else
        argv.insert(argv.end(), {"-crf", value});
    // Outside AVI the pixel format is set explicitly; otherwise the encoder could take over one
    // from the input, such as that of the JPEG frames, that many players do not show.
    if (!avi) argv.insert(argv.end(), {"-vf", "format=yuv420p"});
    argv.insert(argv.end(), colourOptions.begin(), colourOptions.end());
    argv.insert(argv.end(), timing.begin(), timing.end());
    argv.insert(argv.end(), {"-y", MediaArgument(video)});
    return argv;
}
}  // namespace

Argv EncodeArgv(const std::string& ffmpeg, float fps, const wxString& framePattern, int quality, bool avi,
                const wxString& video) {
    return EncodeFrom(ffmpeg, fps, {"-f", "image2", "-i", MediaArgument(framePattern)}, quality, avi, video);
}

// Raw video has no header, so size, pixel format and rate must be told to ffmpeg. Width and height
// have to be those of the frames written, or the frame borders shift through the stream.
Argv EncodeRawStreamArgv(const std::string& ffmpeg, float fps, int width, int height, const wxString& stream,
                         int quality, bool avi, const wxString& video, const ExportColours& colours) {
    return EncodeFrom(ffmpeg, fps,
                      {"-f", "rawvideo", "-pix_fmt", "yuv420p", "-video_size", std::to_string(width) + "x" +
                       std::to_string(height), "-i", MediaArgument(stream)},
                      quality, avi, video, {}, colours);
}

Argv EncodeTimedStreamArgv(const std::string& ffmpeg, const wxString& stream, int timeBaseNum, int timeBaseDen,
                           int quality, bool avi, const wxString& video, const ExportColours& colours) {
    // passthrough keeps ffmpeg from repeating or dropping frames to reach a constant rate, and the
    // encoder's time base equals the stamps' own, so that they are not rounded to a coarser one.
    const std::string timeBase = std::to_string(timeBaseNum) + "/" + std::to_string(timeBaseDen);
    return EncodeFrom(ffmpeg, 0.0f, {"-f", "nut", "-i", MediaArgument(stream)}, quality, avi, video,
                      {"-fps_mode", "passthrough", "-enc_time_base", timeBase}, colours);
}

Argv MuxArgv(const std::string& ffmpeg, const wxString& video, const wxString& audio, const wxString& output) {
    Argv argv = ToolStart(ffmpeg);
    argv.insert(argv.end(), {"-i", MediaArgument(video)});
    if (!audio.empty()) {
        argv.insert(argv.end(), {"-i", MediaArgument(audio), "-c:v", "copy", "-c:a", "copy"});
    } else {
        argv.insert(argv.end(), {"-c:v", "copy"});
    }
    argv.insert(argv.end(), {"-y", MediaArgument(output)});
    return argv;
}

Argv GifConvertArgv(const std::string& ffmpeg, const wxString& picture, const wxString& output) {
    Argv argv = ToolStart(ffmpeg);
    argv.insert(argv.end(), {"-y", "-i", MediaArgument(picture), "-preset", "ultrafast", MediaArgument(output)});
    return argv;
}

// The number is padded to six digits, so 7 gives _plovex_image_000007.jpg. The name must stay in
// step with ExportFramePattern, which ffmpeg reads the frames by, and with the wildcard in
// RemoveExportFrames.
wxString ExportFrameFile(const wxString& folder, int n) {
    return folder + "/" + wxString::Format("_plovex_image_%06d.jpg", n);
}

wxString ExportFramePattern(const wxString& folder) { return folder + "/_plovex_image_%06d.jpg"; }

// This name also begins with _plovex_image_, so the wildcard in RemoveExportFrames matches it as
// well.
wxString ExportFrameStream(const wxString& folder) { return folder + "/_plovex_image_stream"; }

wxString ExportEncodedVideo(const wxString& folder, const wxString& extension) {
    return folder + "/_plovex_video_3." + extension;
}

wxString ExportMuxedVideo(const wxString& folder, const wxString& extension) {
    return folder + "/_plovex_video_4." + extension;
}

// Puts a "b" before the extension: "track.m4a" becomes "trackb.m4a", and "track" becomes "trackb".
// The extension is tested first because otherwise the last dot could belong to a folder's name.
wxString CutAudioPath(const wxString& audio) {
    if (audio.empty()) return audio;
    const wxFileName name(audio);
    if (!name.HasExt()) return audio + "b";
    const size_t dot = audio.rfind('.');
    return audio.substr(0, dot) + "b" + audio.substr(dot);
}

int RemoveExportFrames(const wxString& folder) {
    if (folder.empty() || !wxDirExists(folder)) return 0;
    wxDir dir(folder);
    if (!dir.IsOpened()) return 0;
    wxArrayString names;
    wxString name;
    // The names are gathered before the first removal, because deleting entries while a directory
    // is being read can disturb the listing.
    for (bool more = dir.GetFirst(&name, "_plovex_image_*", wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        names.Add(name);
    int removed = 0;
    for (const wxString& n : names)
        if (wxRemoveFile(folder + "/" + n)) ++removed;
    return removed;
}

// A missing file counts as success, so callers can clean up without knowing how far the export
// got. FileExists is false for a folder, which is therefore left alone.
bool RemoveIfPresent(const wxString& path) {
    if (path.empty() || !wxFileName::FileExists(path)) return true;
    return wxRemoveFile(path);
}

namespace {

// Copies everything readable from fromFd into toFd, a megabyte at a time; keepGoing (when given)
// is asked before each piece, and false from it stops the copy (*stopped set, errno ECANCELED).
bool CopyAll(int fromFd, int toFd, const std::function<bool()>& keepGoing = {}, bool* stopped = nullptr) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        if (keepGoing && !keepGoing()) {
            if (stopped) *stopped = true;
            errno = ECANCELED;
            return false;
        }
        const ssize_t n = ::read(fromFd, buffer.data(), buffer.size());
        if (n == 0) return true;
        if (n < 0) {
            // A signal interrupted the read before any data came; the loop starts again and asks
            // keepGoing once more.
            if (errno == EINTR) continue;
            return false;
        }
        // write may take fewer bytes than it was offered, so the rest of the piece is offered
        // again from where it stopped.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(toFd, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += w;
        }
    }
}

// The one copy function of the process, created on first use; SetExportCopyFunction fills it and
// MoveIntoPlace reads it. While it is empty, CopyAll does the work.
ExportCopyFunction& CopyFunction() {
    static ExportCopyFunction copy;
    return copy;
}

// Converts to the file system's encoding for system calls, whereas Utf8 above serves the tools'
// arguments.
std::string Narrow(const wxString& path) {
    const wxScopedCharBuffer b = path.fn_str();
    return std::string(b.data(), b.length());
}

// The message for a failed write into the folder of `to`.
wxString WriteFailure(int error, const wxString& to) {
    // A full or read-only disk is reported with the folder, since that is what the user can
    // change; other errors name the file.
    const wxString folder = wxFileName(to).GetPath();
    if (error == ENOSPC || error == EDQUOT)
        return wxString::Format(_("There is no space left on the disk of %s."), folder);
    if (error == EROFS) return wxString::Format(_("%s is read-only."), folder);
    return to + ": " + SystemErrorText(error);
}

// Creates a new private file (0600) named `prefix` and six random letters and digits in the folder
// open as `folder`; its descriptor, and its name in *name; -1 with errno set when none can be made.
int CreateTemporaryIn(int folder, const std::string& prefix, std::string* name) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::atomic<unsigned> counter{0};
    // The clock, the process id and the counter are mixed so that calls at the same instant try
    // different names. Uniqueness does not rest on this: O_EXCL below refuses a name that exists.
    std::mt19937 random(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                        static_cast<unsigned>(::getpid()) ^ (counter++ * 2654435761u));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = prefix;
        // sizeof counts the terminating zero of kLetters, hence the -1.
        for (int i = 0; i < 6; ++i) candidate += kLetters[random() % (sizeof kLetters - 1)];
        const int fd = ::openat(folder, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            *name = candidate;
            return fd;
        }
        // A taken name is worth another try; any other error, such as a full disk, would come back
        // for every name.
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

bool IsReadOnlyFile(const struct stat& st, const std::string& path) {
    // No write bit at all is read-only for everyone (root included); otherwise the system decides.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

}  // namespace

wxString SystemErrorText(int error) { return wxString::FromUTF8(std::strerror(error)); }

void SetExportCopyFunction(ExportCopyFunction copy) { CopyFunction() = std::move(copy); }

// Returns the first obstacle to writing path as a text for the user, or an empty string when none
// is found; nothing is created or changed. The path needs a folder part, because an empty folder
// fails the stat below.
wxString OutputFileProblem(const wxString& path) {
    const wxFileName name(path);
    const wxString folder = name.GetPath();
    struct stat st {};
    // stat follows links, so a link to a folder is reported as a folder. A file that does not
    // exist yet is no problem.
    if (::stat(Narrow(path).c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return wxString::Format(_("%s is a folder."), path);
        if (IsReadOnlyFile(st, Narrow(path))) return wxString::Format(_("%s is read-only."), path);
    }
    // The limit counts bytes, not characters: 200 letters of two bytes each are 400 and exceed a
    // limit of 255. pathconf gives -1 when there is no limit or the folder is missing; the checks
    // below then report a missing folder.
    const long nameMax = ::pathconf(Narrow(folder).c_str(), _PC_NAME_MAX);
    if (nameMax > 0 && static_cast<long>(Narrow(name.GetFullName()).size()) > nameMax)
        return path + ": " + SystemErrorText(ENAMETOOLONG);
    struct stat dir {};
    if (::stat(Narrow(folder).c_str(), &dir) != 0)
        return wxString::Format(_("The folder %s cannot be written."), folder) + "\n" + SystemErrorText(errno);
    if (!S_ISDIR(dir.st_mode))
        return wxString::Format(_("The folder %s cannot be written."), folder) + "\n" + SystemErrorText(ENOTDIR);
    // Creating or renaming an entry in a folder needs both the write and the search permission.
    if (::access(Narrow(folder).c_str(), W_OK | X_OK) != 0)
        return wxString::Format(_("The folder %s cannot be written."), folder) + "\n" + SystemErrorText(errno);
    return wxString();
}

// Gives the file the target's name by rename, or by a copy when the two are on different file
// systems. The source is removed last, so its content is still there after a failed copy. On false
// *reason holds the message, or is empty when keepGoing stopped the copy. keepGoing is asked just
// by CopyAll, so neither a rename nor a replaced copy function consults it.
bool MoveIntoPlace(const wxString& from, const wxString& to, wxString* reason, const std::function<bool()>& keepGoing) {
    auto fail = [&](const wxString& text) {
        if (reason) *reason = text;
        return false;
    };
    const std::string source = Narrow(from);
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(from + ": " + SystemErrorText(ENOENT));
    const wxString problem = OutputFileProblem(to);
    if (!problem.empty()) return fail(problem);
    // A link is followed, as every other file the program writes: the file it names is replaced
    // and the link stays.
    int linkError = 0;
    const std::string target = FileBehindLink(Narrow(to), &linkError);
    if (target.empty()) return fail(to + ": " + SystemErrorText(linkError));
    const wxString place = wxString(target.c_str(), wxConvFile);
    // A file that is replaced keeps its permission bits (a private file stays private).
    struct stat existing {};
    const bool replaces = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    if (replaces) ::chmod(source.c_str(), existing.st_mode & 07777);
    if (::rename(source.c_str(), target.c_str()) == 0) return true;
    // EXDEV means that source and target are on different file systems, the one failure that
    // copying gets round.
    if (errno != EXDEV) return fail(WriteFailure(errno, place));

    // Another file system: a temporary file beside the target, complete and on the disk before it
    // takes the target's name. Everything is done relative to the target's folder opened once, so
    // that the clean-up and the rename act on the folder written into even when it is renamed or
    // moved meanwhile.
    const wxFileName name(place);
    const int folder = ::open(Narrow(name.GetPath()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return fail(WriteFailure(errno, place));
    const std::string leaf = Narrow(name.GetFullName());
    std::string temporary;
    // The temporary file has to be in the target's own folder, since the final renameat works
    // within one file system. The leading dot hides it from usual listings while it grows.
    const int out = CreateTemporaryIn(folder, "." + leaf + ".", &temporary);
    if (out < 0) {
        // Saved first, because close may overwrite errno before the message is made.
        const int error = errno;
        ::close(folder);
        return fail(WriteFailure(error, place));
    }
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        const int error = errno;
        ::close(out);
        ::unlinkat(folder, temporary.c_str(), 0);
        ::close(folder);
        return fail(from + ": " + SystemErrorText(error));
    }
    const ExportCopyFunction& copy = CopyFunction();
    bool stopped = false;
    // A replaced copy function gets open descriptors and reports failure through errno, as CopyAll
    // does. If it leaves errno at 0, the message below falls back to EIO.
    bool ok = copy ? copy(in, out) : CopyAll(in, out, keepGoing, &stopped);
    int error = ok ? 0 : errno;
    // Flushed before the rename: otherwise a crash could leave the target's name on a file whose
    // data never reached the disk.
    if (ok && ::fsync(out) != 0) {
        ok = false;
        error = errno;
    }
    // The mode of the file replaced, or the one a new file gets (the temporary file was made
    // private).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 a new file gets 0666 & ~022 = 0644, as an ordinarily created file would.
    if (ok) ::fchmod(out, replaces ? (existing.st_mode & 07777) : (0666 & ~mask));
    // Some file systems, network ones above all, report a failed write no earlier than close, so
    // its result counts too. An earlier error is kept, as it is the cause.
    if (::close(out) != 0 && ok) {
        ok = false;
        error = errno;
    }
    ::close(in);
    // The rename replaces the old file in one step: whoever opens the name gets the old content or
    // the complete new one.
    if (ok && ::renameat(folder, temporary.c_str(), folder, leaf.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlinkat(folder, temporary.c_str(), 0);
        ::close(folder);
        // Stopping on request is not an error, and the empty reason lets the caller tell the two
        // apart.
        if (stopped) {
            if (reason) reason->clear();
            return false;
        }
        return fail(WriteFailure(error ? error : EIO, place));
    }
    ::fsync(folder);
    ::close(folder);
    ::unlink(source.c_str());
    return true;
}

// Gives the last `lines` lines, where ffmpeg usually names the cause. Of five lines with lines =
// 2, from is 3 and the fourth and fifth are returned; with fewer lines than asked for, from is 0.
wxString ToolErrorTail(const std::string& error, int lines) {
    wxString text = wxString::FromUTF8(error.data(), error.size());
    // Trims the right end, so that the final newline does not count as an empty last line.
    text.Trim();
    // The '\0' turns off wxSplit's escape character, which by default is the backslash and would
    // alter backslashes in the messages.
    wxArrayString parts = wxSplit(text, '\n', '\0');
    wxString tail;
    const int from = std::max(0, static_cast<int>(parts.size()) - lines);
    for (int i = from; i < static_cast<int>(parts.size()); ++i) {
        if (!tail.empty()) tail += "\n";
        tail += parts[i].Strip(wxString::both);
    }
    return tail;
}

// A positive setMs is used unchanged. Otherwise the limit is one minute plus a second for each
// full 16 MiB: 160 MiB give 60000 + 10 * 1000 = 70000 ms. Negative sizes count as 0.
int ExportToolTimeLimitMs(long long bytes, int setMs) {
    if (setMs > 0) return setMs;
    constexpr long long kBaseMs = 60 * 1000, kBytesPerSecond = 16LL << 20, kMostMs = 24LL * 3600 * 1000;
    const long long ms = kBaseMs + std::max(0LL, bytes) / kBytesPerSecond * 1000;
    // The cap of 24 hours is 86400000 ms, which fits an int, so the cast cannot overflow.
    return static_cast<int>(std::min(ms, kMostMs));
}

// ---------------------------------------------------------------------------------------------
// Counted texts

namespace {
// A negative count would wrap to a huge unsigned number and could choose the wrong plural form, so
// it counts as 0 here. The text still prints the number as given.
unsigned PluralNumber(long n) { return static_cast<unsigned>(std::max(0L, n)); }
}  // namespace

// The count is passed twice: once to choose the plural form and once to fill the placeholder. The
// placeholder here is %ld for a long; the texts below take an int and use %d, and translations
// must keep the same kind.
wxString ExportFacesText(long faces) {
    return wxString::Format(wxPLURAL("%ld face detected", "%ld faces detected", PluralNumber(faces)), faces);
}

// The minimum of 16 is written into the text and not checked here, so the test that leads to this
// message must use the same number.
wxString ExportRangeTooShortText(int frames) {
    return wxString::Format(wxPLURAL("The range is too short: %d frame; a video export needs at least 16 frames.",
                                     "The range is too short: %d frames; a video export needs at least 16 frames.",
                                     PluralNumber(frames)),
                            frames);
}

wxString ExportDetectionFailuresText(int frames) {
    return wxString::Format(
        wxPLURAL("Face detection failed on %d exported frame: the faces in it may not be hidden.",
                 "Face detection failed on %d of the exported frames: the faces in them may not be hidden.",
                 PluralNumber(frames)),
        frames);
}

// The singular text has a placeholder instead of the word "one" because some languages use that
// form for other numbers too, such as 21.
wxString ExportSkippedFramesText(int frames) {
    return wxString::Format(wxPLURAL("%d frame could not be decoded and was left out of the video.",
                                     "%d frames could not be decoded and were left out of the video.",
                                     PluralNumber(frames)),
                            frames);
}

// The number is that of the source's audio tracks, the exported one included.
wxString ExportOtherAudioTracksText(int tracks) {
    return wxString::Format(wxPLURAL("The video has %d audio track; only the first one is in the exported video.",
                                     "The video has %d audio tracks; only the first one is in the exported video.",
                                     PluralNumber(tracks)),
                            tracks);
}

// Takes seconds, while ExportToolTimeLimitMs returns milliseconds, so the caller has to convert.
wxString ExportToolTimeOutText(int seconds) {
    return wxString::Format(wxPLURAL("ffmpeg did not finish within %d second and was stopped.",
                                     "ffmpeg did not finish within %d seconds and was stopped.",
                                     PluralNumber(seconds)),
                            seconds);
}

// ---------------------------------------------------------------------------------------------
// Hooks and their defaults

void ExportMessage(const ExportEnvironment& env, const wxString& text) {
    if (env.showMessage)
        env.showMessage(text);
    else
        ShowMessage(text);
}

void ExportLaunch(const ExportEnvironment& env, const wxString& path) {
    if (env.launch)
        env.launch(path);
    else
        wxLaunchDefaultApplication(path);
}

// An empty result means that the user cancelled. *filterIndex goes in as the filter to preselect,
// with a negative value keeping the dialog's default, and comes back as the chosen one; cancelling
// the default dialog leaves it unchanged.
wxString ExportSelectFile(const ExportEnvironment& env, const wxString& message, const wxString& folder,
                          const wxString& name, const wxString& filter, int* filterIndex) {
    if (env.selectFile) return env.selectFile(message, folder, name, filter, filterIndex);
    wxFileDialog dialog(nullptr, message, folder, name, filter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (filterIndex && *filterIndex >= 0) dialog.SetFilterIndex(*filterIndex);
    if (dialog.ShowModal() != wxID_OK) return wxString();
    if (filterIndex) *filterIndex = dialog.GetFilterIndex();
    return dialog.GetPath();
}

int ExportRunDialog(const ExportEnvironment& env, wxWindow* window) {
    if (env.runDialog) return env.runDialog(window);
    auto* dialog = wxDynamicCast(window, wxDialog);
    // A window that is null or no wxDialog cannot be shown modally and counts as cancelled.
    return dialog ? dialog->ShowModal() : wxID_CANCEL;
}

bool ExportConfirmCancel(const ExportEnvironment& env) {
    if (env.confirmCancel) return env.confirmCancel();
    // Anything but Yes, closing the box included, lets the export go on.
    return wxMessageBox(_("Do you really want to cancel?"), wxEmptyString, wxYES_NO | wxICON_QUESTION | wxSTAY_ON_TOP) ==
           wxYES;
}

bool ExportConfirmReplace(const ExportEnvironment& env, const wxString& path) {
    if (env.confirmReplace) return env.confirmReplace(path);
    return wxMessageBox(wxString::Format(_("The file %s already exists. Do you want to replace it?"), path),
                        wxEmptyString, wxYES_NO | wxICON_QUESTION) == wxYES;
}

void ExportCountAction(const ExportEnvironment& env, int action) {
    // There is no default: without the hook the action is not counted.
    if (env.countAction) env.countAction(action);
}

// ---------------------------------------------------------------------------------------------
// Pictures

namespace {
// 4:2:0 video stores colour at half the width and height, so both sides must be even. An odd side
// grows by one through scaling, not a border: 641 x 480 becomes 642 x 480. An even picture is
// returned without a copy and shares its pixels with m.
cv::Mat EvenSized(const cv::Mat& m) {
    if (m.cols % 2 == 0 && m.rows % 2 == 0) return m;
    cv::Mat out;
    cv::resize(m, out, cv::Size(m.cols + m.cols % 2, m.rows + m.rows % 2), 0, 0, cv::INTER_CUBIC);
    return out;
}
}  // namespace

cv::Mat ExportPicture(const unsigned char* display, int width, int height, const ExportSettings& s, bool evenSides) {
    // cv::Mat takes rows before columns, hence height first.
    cv::Mat frame(height, width, CV_8UC3);
    BufferToMat(display, frame);
    return ExportPictureInPlace(frame, s, evenSides);
}

// The result can share its pixels with frame: with no scaling, no cut and even sides, the
// conversion to BGR happens in frame's own buffer. The caller must not use frame as an RGB picture
// afterwards.
cv::Mat ExportPictureInPlace(cv::Mat& frame, const ExportSettings& s, bool evenSides) {
    cv::Mat picture = ExportPictureRgb(frame, s, evenSides);
    cv::cvtColor(picture, picture, cv::COLOR_RGB2BGR);
    return picture;
}

// Computes the size ExportPictureRgb will produce without touching pixels. The two must follow the
// same steps, or an encoder told this size gets frames of another one. A cut of 1279 x 719 gives
// 1280 x 720 with evenSides.
cv::Size ExportPictureSize(int width, int height, const ExportSettings& s, bool evenSides) {
    const ExportGeometry g = ComputeExportGeometry(width, height, s);
    const cv::Size scaled = g.resize ? g.scaledSize : cv::Size(width, height);
    const cv::Rect all(0, 0, scaled.width, scaled.height);
    cv::Size size = (g.rect & all).size();
    if (evenSides) size = cv::Size(size.width + size.width % 2, size.height + size.height % 2);
    return size;
}

cv::Mat ExportPictureRgb(cv::Mat& frame, const ExportSettings& s, bool evenSides) {
    const ExportGeometry g = ComputeExportGeometry(frame.cols, frame.rows, s);
    cv::Mat scaled = frame;
    if (g.resize) cv::resize(frame, scaled, g.scaledSize, 0, 0, cv::INTER_CUBIC);
    const cv::Rect all(0, 0, scaled.cols, scaled.rows);
    // The rectangle applies to the scaled picture, so scaling comes first. Clipping it to the
    // picture matters because OpenCV throws on a region that reaches outside.
    const cv::Rect rect = g.rect & all;
    // A cut is cloned so that its rows lie together in memory and later changes do not reach the
    // frame; an uncut picture is passed on without copying.
    cv::Mat picture = rect == all ? scaled : scaled(rect).clone();
    if (evenSides) picture = EvenSized(picture);
    return picture;
}
