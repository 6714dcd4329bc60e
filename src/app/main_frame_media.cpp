// Opening and closing media: the file selectors, the recent-files lists, dropped files, the
// probing and preparing of a video with ffprobe/ffmpeg, the decoder with its progress window and
// the set-up of the player, the masker and the video toolbar.
#include "app/main_frame.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

extern "C" {
#include <libavutil/error.h>
}

#include "app/application.h"
#include "app/editor_panel.h"
#include "app/export_tools.h"
#include "app/file_patterns.h"
#include "app/image_files.h"
#include "core/layer_buffers.h"
#include "app/media_tools.h"
#include "app/player.h"
#include "app/video_toolbar.h"
#include "codec/decode.h"
#include "controls/bitmap_buttons.h"
#include "controls/menu_file_history.h"
#include "controls/menu_popup.h"
#include "controls/static_text.h"
#include "detector/face_masker.h"
#include "platform/folders.h"
#include "platform/regular_files.h"

std::function<int(const wxString&)> MyFrame::questionHook;
std::function<void(int)> MyFrame::progressHook;
std::function<wxString(int)> MyFrame::fileChooserHook;

namespace {

// Failure codes of an open. 9: the video holds no frame that can be read.
enum OpenFailure {
    OPEN_TOOL_MISSING = 0,
    OPEN_NOT_AN_IMAGE = 1,
    OPEN_DECODER_FAILED = 8,
    OPEN_NO_FRAMES = 9,
};

wxString CommonOpenMessage(int code) { return wxString::Format("%s %d", _("Error code when opening file:"), code); }

// The file's name and, when there is one, the reason the tool or decoder gave, as lines to add.
wxString OpenFailureDetail(const wxString& path, const wxString& reason) {
    wxString detail = "\n" + path;
    if (!reason.empty()) detail += "\n" + reason;
    return detail;
}

// FFmpeg's text for an error code the decoder passed through ("Invalid data found when processing
// input"); its generic text for the codes that are not FFmpeg's.
wxString DecoderErrorText(int code) {
    // -1 is the decoder's own "failed" (not FFmpeg's EPERM): it has no text of its own.
    if (code == -1) return wxString();
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    if (av_strerror(code, text, sizeof text) < 0 && text[0] == '\0') return wxString();
    return wxString::FromUTF8(text);
}

// A failed open says what happened in one message. A caller that adds what it did about the
// failure (the file selectors, the recent-files lists) holds the open's text while the open runs
// and shows the whole as one message; without a holder the open shows its text itself. GUI
// thread only.
class HeldOpenMessage {
public:
    HeldOpenMessage() : previous_(current_) { current_ = &text_; }
    ~HeldOpenMessage() { current_ = previous_; }
    HeldOpenMessage(const HeldOpenMessage&) = delete;
    HeldOpenMessage& operator=(const HeldOpenMessage&) = delete;
    const wxString& Text() const { return text_; }
    // Keeps the text for the holder, or shows it when there is none.
    static void Report(const wxString& text) {
        if (current_)
            *current_ = text;
        else
            MyFrame::ShowText(text);
    }

private:
    static wxString* current_;
    wxString text_;
    wxString* previous_;
};

wxString* HeldOpenMessage::current_ = nullptr;

// A progress window yields to the active event loop when it updates. Before the main loop runs
// (a file named on the command line at start-up) there is none: the open makes one active for
// its own time, so that its progress windows are shown, answer and can be cancelled.
class OpenEventLoop {
public:
    OpenEventLoop() {
        if (wxTheApp && !wxEventLoopBase::GetActive()) {
            loop_.reset(new wxGUIEventLoop);
            activator_.reset(new wxEventLoopActivator(loop_.get()));
        }
    }
    ~OpenEventLoop() {
        activator_.reset();
        loop_.reset();
    }
    OpenEventLoop(const OpenEventLoop&) = delete;
    OpenEventLoop& operator=(const OpenEventLoop&) = delete;

private:
    std::unique_ptr<wxGUIEventLoop> loop_;
    std::unique_ptr<wxEventLoopActivator> activator_;
};

bool CanShowProgress() { return wxTheApp && wxEventLoopBase::GetActive(); }

// How often a progress window is given the events while its value does not change.
const auto kProgressPumpInterval = std::chrono::milliseconds(40);

// A progress window of the open with its Cancel button (none while tests watch the progress
// through the hook). Update and Pump hand the window the pending events (repaints, the button);
// both tell whether the user let the open go on.
class OpenProgress {
public:
    // The frame is the window's parent: without one the toolkit takes the application's first
    // top-level window, which may be a progress window that is about to be deleted.
    // `hooked`: the values go to the tests' progress hook (the probing steps' do).
    OpenProgress(wxWindow* parent, const wxString& message, bool hooked = true)
        : parent_(parent), message_(message), hooked_(hooked) {}
    ~OpenProgress() { Close(); }
    OpenProgress(const OpenProgress&) = delete;
    OpenProgress& operator=(const OpenProgress&) = delete;
    // Shows the window (once; Update does it too).
    void Show() {
        if (dialog_ || closed_ || MyFrame::progressHook || !CanShowProgress()) return;
        dialog_ = new wxProgressDialog(" ", message_, 100, parent_, wxPD_AUTO_HIDE | wxPD_CAN_ABORT);
        lastPump_ = std::chrono::steady_clock::now();
    }
    bool Update(int value) {
        if (value > 100) value = 100;
        if (value < 0) value = 0;
        value_ = value;
        if (MyFrame::progressHook && hooked_) MyFrame::progressHook(value);
        Show();
        if (dialog_ && !cancelled_) {
            // At 100 the window would hide itself (auto-hide) while the open goes on: 99 until it closes.
            if (!dialog_->Update(value > 99 ? 99 : value)) cancelled_ = true;
            lastPump_ = std::chrono::steady_clock::now();
        }
        return !cancelled_;
    }
    // Called often while work goes on: at most every few tens of milliseconds the window gets the
    // pending events (so it answers and its Cancel is in reach).
    bool Pump() {
        if (!dialog_ || cancelled_) return !cancelled_;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPump_ < kProgressPumpInterval) return true;
        lastPump_ = now;
        if (!dialog_->Update(value_ > 99 ? 99 : value_)) cancelled_ = true;
        return !cancelled_;
    }
    bool Cancelled() const { return cancelled_; }
    void Close() {
        if (dialog_) dialog_->Destroy();
        dialog_ = nullptr;
        closed_ = true;
    }
    wxProgressDialog* Dialog() const { return dialog_; }

private:
    wxWindow* parent_;
    wxString message_;
    bool hooked_;
    wxProgressDialog* dialog_ = nullptr;
    int value_ = 0;
    bool cancelled_ = false;
    bool closed_ = false;
    std::chrono::steady_clock::time_point lastPump_;
};

// The window's text for the message a decoder's pass begins with.
wxString PassMessage(const char* message) {
    if (std::strcmp(message, DECODE_WAY_MESSAGE) == 0) return _("Decoding video...");
    if (std::strcmp(message, DECODE_PARSE_MESSAGE) == 0) return _("Parsing video...");
    return wxGetTranslation(wxString::FromUTF8(message));
}

// The decoder's passes (the open's parse pass, a rescan, the way to a frame) report into a
// progress window titled with their message, with Cancel.
struct ParseProgress {
    wxWindow* parent = nullptr;
    std::unique_ptr<OpenProgress> window;
    bool cancelled = false;
    DecodeProgress Callbacks() { return DecodeProgress{this, &Begin, &Update, &End, &KeepGoing}; }
    static void Begin(void* user, const char* message) {
        auto* self = static_cast<ParseProgress*>(user);
        if (!self->window) self->window.reset(new OpenProgress(self->parent, PassMessage(message), false));
        self->window->Show();
    }
    static void Update(void* user, int percent) {
        auto* self = static_cast<ParseProgress*>(user);
        if (self->window && !self->window->Update(percent)) self->cancelled = true;
    }
    static bool KeepGoing(void* user) {
        auto* self = static_cast<ParseProgress*>(user);
        if (self->window && !self->window->Pump()) self->cancelled = true;
        return !self->cancelled;
    }
    static void End(void* user) {
        auto* self = static_cast<ParseProgress*>(user);
        self->window.reset();
    }
};

// The frame whose decoder waits for its rescan (a frame request found the table it read from the
// packets wrong, or its way to the frame too long): set from the decoder's thread, cleared on the
// GUI thread once the rescan ran (or, when it was stopped during an export, once the media closed).
std::atomic<const MyFrame*> rescanWaiting{nullptr};
// The frame the request that scheduled the rescan asked for.
std::atomic<int> rescanFrame{0};
// The frame whose rescan was stopped during an export: its media closes once the export ended.
const MyFrame* closingAfterExport = nullptr;
// The message that closing shows (empty after a Cancel).
wxString closingMessage;

// The system's reason why `path` cannot be read ("No such file or directory", "Permission
// denied", ...), empty when it can be opened for reading.
wxString UnreadableReason(const wxString& path) {
    const int fd = ::open(path.utf8_string().c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return wxString();
    }
    return wxString::FromUTF8(std::strerror(errno));
}

}  // namespace

bool MyFrame::OpenMediaWithTools(const wxString& givenPath, int kind) {
    if (!player || !playerContainer) return false;
    // Every path is made absolute first (a relative one is taken from the current folder): the
    // tools, the decoder and the recent-files lists all get the same absolute path.
    const wxString path = wxString::FromUTF8(AbsolutePath(givenPath.utf8_string()));
    // Close first (the worker stops before anything it reads is reset), then reset.
    CloseMediaWithTools();
    mediaKind = kind;
    sequenceFirst = 0;
    player->ResetTools();
    lastOpenFailure = -1;
    lastOpenReason.clear();

    auto fail = [this, &path](int code, const wxString& firstMessage, const wxString& reason = wxString()) {
        // The streams the tools may have copied for this file go with the failed open.
        DeleteTempVideos();
        lastOpenFailure = code;
        lastOpenReason = OpenFailureDetail(path, reason);
        HeldOpenMessage::Report((firstMessage.empty() ? wxString() : firstMessage + "\n") + CommonOpenMessage(code) +
                                lastOpenReason);
        return false;
    };

    // A FIFO, a device or a folder would keep the readers waiting or reading for ever: refused
    // before anything reads it (a missing file goes on to fail where it always did).
    if (IsExistingNonRegularFile(path.utf8_string()))
        return fail(kind == 1 ? static_cast<int>(OPEN_NOT_AN_IMAGE) : static_cast<int>(PROBE_STREAM_COUNT_FAILED),
                    wxString::Format(_("%s is not a regular file and cannot be opened."), path));

    // An image that cannot be read is refused with the system's reason, as a video is with the
    // tool's (which gives the system's).
    if (kind == 1) {
        const wxString unreadable = UnreadableReason(path);
        if (!unreadable.empty()) return fail(OPEN_NOT_AN_IMAGE, wxString(), unreadable);
    }

    // The file's content decides what it is, whichever selector or list it came from: a picture
    // opens as a picture, a video as a video. A picture in a format without a reader is named so
    // instead of going to the video tools, which would say they found no video in it.
    const bool image = IsImageFile(path);
    if (image) {
        mediaKind = 1;
    } else if (const wxString format = UnreadPictureFormat(path); !format.empty()) {
        mediaKind = 1;
        return fail(OPEN_NOT_AN_IMAGE, wxString(),
                    wxString::Format(_("The file is a picture in a format the program does not read (%s)."), format));
    } else if (kind == 1 && !LooksLikeAVideoFile(path)) {
        return fail(OPEN_NOT_AN_IMAGE, wxString(), _("The file is not an image."));
    }
    wxBusyCursor busy;
    // Progress windows need an active event loop (none yet at start-up).
    OpenEventLoop eventLoop;
    // Cancel in a progress window: the media stays closed, the copies made so far are removed,
    // and no message is shown.
    auto cancelled = [this]() {
        DeleteTempVideos();
        audioPath.clear();
        videoPath.clear();
        lastOpenFailure = -1;
        lastOpenReason.clear();
        return false;
    };

    int count = 0;
    float rate = 1.0f;
    DecoderContext* opened = nullptr;
    wxString sourceForPlayer = path;
    if (!image) {
        // A still image needs no tool; a video needs both.
        const MediaTools tools = FindMediaTools();
        if (!tools.Present())
            return fail(OPEN_TOOL_MISSING, _("A component of the application is missing. Please re-install Veilpix"));
        const wxString userFolder = GetUserDataFolder();
        OpenProgress progress(this, _("Scanning file..."));
        progress.Show();
        ProbeOptions options;
        int shown = 0;
        options.progress = [&](int value) {
            shown = value;
            progress.Update(value);
        };
        // Polled while a tool runs: the window answers, and its Cancel stops the tool.
        options.keepGoing = [&progress]() {
            if (!progress.Dialog()) {
                if (wxTheApp && CanShowProgress()) wxTheApp->Yield(true);
                return true;
            }
            return progress.Pump();
        };
        ProbeResult probe;
        {
            wxWindowDisabler disabler(progress.Dialog());
            probe = ProbeAndPrepare(tools, path.utf8_string(), userFolder.utf8_string(), options);
        }
        if (probe.cancelled || progress.Cancelled()) return cancelled();
        if (probe.failure != PROBE_OK) {
            progress.Close();
            return fail(probe.failure, probe.timedOut ? _("Scanning the file took too long and was stopped.") : wxString(),
                        wxString::FromUTF8(probe.reason));
        }
        audioPath = wxString::FromUTF8(probe.audioPath);
        videoPath = wxString::FromUTF8(probe.videoPath);
        progress.Update(shown + 15);
        {
            wxWindowDisabler disabler(progress.Dialog());
            count = ::GetFrameCount(tools, probe.videoPath, options);
        }
        if (progress.Cancelled()) return cancelled();
        progress.Update(90);
        progress.Update(100);
        progress.Close();

        // A count of 0 from both probes: the decoder's parse pass counts the frames itself.
        ParseProgress parse;
        parse.parent = this;
        DecodeProgress decodeProgress = parse.Callbacks();
        // No lock: the new context is known to nobody else yet and no worker exists (the open
        // closed everything first), while the progress window handles events that take the
        // decoder lock (a resize of the player).
        // The program shows, detects and exports from the RGB picture alone. A table the packets
        // told wrongly is made again by the window, with a progress window, never inside a frame
        // request (see ScheduleRescan).
        DecodeOptions decodeOptions{};
        decodeOptions.rgbOnly = true;
        decodeOptions.rescanByCaller = true;
        int rc = decodeOpen(&opened, videoPath.utf8_str(), false, nullptr, count > 0 ? count : 1, &decodeProgress,
                            &decodeOptions);
        // Frame 0's own decode found the table read from the packets wrong (damage no header showed):
        // the table is made again behind the progress window, as for any later frame (see
        // RunRescan), and frame 0 is decoded again.
        if (rc == DECODE_ERROR_RESCAN && opened && !parse.cancelled) {
            rc = decodeRescan(opened, &decodeProgress);
            if (rc == 0) {
                const int64_t got = decodeGetFrame(opened, 0);
                rc = got == 0 ? 0 : got < 0 ? static_cast<int>(got) : -1;
            }
        }
        // The context of a file whose frame 0 failed is released here, not leaked.
        if (rc < 0 && opened) decodeClose(&opened);
        ParseProgress::End(&parse);
        if (rc == AVERROR_EXIT || parse.cancelled) {
            if (opened) decodeClose(&opened);
            return cancelled();
        }
        if (rc < 0) {
            DeleteTempVideos();
            lastOpenFailure = OPEN_DECODER_FAILED;
            // The decoder's own words for its error code follow the program's sentence.
            const wxString decoderText = DecoderErrorText(rc);
            lastOpenReason = OpenFailureDetail(
                path, wxString::Format(_("The video decoder could not read the file (error %d)."), rc) +
                          (decoderText.empty() ? wxString() : "\n" + decoderText));
            HeldOpenMessage::Report(
                wxString::Format("%s %d. ", _("Error code when opening file:"), OPEN_DECODER_FAILED) +
                _("Perhaps because of an invalid character in the file name") + lastOpenReason);
            return false;
        }
        const VideoProps* props = decodeGetProps(opened);
        if (!props || props->frameCount < 1 || props->frameCount > INT32_MAX || props->width < 1 ||
            props->height < 1) {
            decodeClose(&opened);
            return fail(OPEN_NO_FRAMES, wxString(), _("The video decoder found no frames in the file."));
        }
        width = props->width;
        height = props->height;
        rate = props->fps > 0.0f ? props->fps : 15.0f;
        count = static_cast<int>(props->frameCount);
        mediaKind = 3;
        sourceForPlayer = videoPath;
    }

    // Common set-up; everything made here is released again when the open fails below.
    player->SetSourceKind(mediaKind);
    if (image) {
        bool loaded = false;
        try {
            loaded = player->LoadImage(path);
        } catch (const std::exception&) {
            player->ReleaseFrameBuffers();
            return fail(OPEN_NOT_AN_IMAGE, wxString(), _("Problem reading image"));
        }
        if (!loaded) {
            player->ReleaseFrameBuffers();
            return fail(OPEN_NOT_AN_IMAGE, wxString(), _("The file is not an image."));
        }
        width = player->width;
        height = player->height;
        count = 1;
        rate = 1.0f;
        audioPath.clear();
        videoPath.clear();
    } else {
        player->SetFps(rate);
        if (!player->AttachVideoFrame(width, height, decodeGetProps(opened)->rgb)) {
            decodeClose(&opened);
            player->ReleaseFrameBuffers();
            return fail(OPEN_DECODER_FAILED, wxString(), _("The video decoder could not read the first frame."));
        }
        decoder = opened;
    }
    fps = rate;
    dispatcher.SetCurrentFrameIndex(0);
    faceMasker = new AIFaceMasker(width, height, Detector());
    layerBuffers = new LayerBuffers(width, height);
    player->SetLayerBuffers(layerBuffers);

    wxFileName name(path);
    mediaFolder = name.GetPath();
    mediaFileName = name.GetFullName();
    mediaBaseName = name.HasExt() ? name.GetName() : wxString();
    mediaPath = path;
    ShowMediaNameInTitle();

    VideoToolbar* toolbar = playerContainer->GetVideoToolbar();
    if (toolbar) {
        toolbar->SetFps(fps);
        toolbar->SetFrameCount(count);
    }
    playerContainer->SetFrameCount(0, count);
    player->SetFrameCount(count);
    player->StartExportRange(count, width, height);
    player->SetMediaPath(sourceForPlayer);
    // What the player's exports take from the open media: the audio track to mux back in.
    ExportEnvironment& exportEnvironment = player->GetExportEnvironment();
    exportEnvironment.audioPath = audioPath;
    exportEnvironment.mediaName = mediaBaseName.empty() ? mediaFileName : mediaBaseName;
    exportEnvironment.mediaFolder = name.GetPath();
    exportEnvironment.sourcePath = image ? wxString() : path;
    // The colours the decoder showed the first frame in (converted at the open).
    exportEnvironment.sourceColours = SourceColours{};
    if (!image && decoder) {
        const VideoProps* shown = decodeGetProps(decoder);
        exportEnvironment.sourceColours = {shown->colorMatrix, shown->colorRange, shown->colorPrimaries,
                                           shown->colorTransfer};
    }
    exportEnvironment.frameTime = [this](int64_t frame) { return decoder ? decodeFrameTime(decoder, frame) : -1.0; };
    exportEnvironment.countAction = [this](int action) { CountUsageAction(action); };

    imageLoaded = image;
    videoLoaded = !image;
    dispatcher.SetMedia(imageLoaded, videoLoaded, count, fps, mediaKind);
    // A video's frames keep their own times (variable-rate videos): the toolbar's time and the pace.
    if (videoLoaded) {
        const auto frameTime = [this](int n) { return decoder ? decodeFrameTime(decoder, n) : n / fps; };
        dispatcher.SetFrameTimes(frameTime);
        if (toolbar) toolbar->SetFrameTimes(frameTime);
    }
    if (image) {
        recentImages->AddFileToHistory(path);
        CountUsageAction(0);
    } else {
        recentVideos->AddFileToHistory(path);
        CountUsageAction(3);
    }

    playerContainer->EnableVideoToolbar(true);
    playerContainer->ShowVideoToolbar(videoLoaded);
    player->Relayout();
    if (videoLoaded)
        GoToFrame(0);
    else
        player->UpdateMasks();
    EnableMediaMenuItems();
    if (playerContainer->GetLaunchButton()) playerContainer->GetLaunchButton()->Enable(true);
    SaveSettingsFile();
    Layout();
    SetFocus();
    if (statusTexts[0]) statusTexts[0]->SetText(wxEmptyString);
    if (toolbar) toolbar->ShowCounters();
    return true;
}

bool MyFrame::DecoderWaitsForRescan() const { return rescanWaiting.load() == this; }

void MyFrame::ScheduleRescan(int frame) {
    const MyFrame* none = nullptr;
    if (!rescanWaiting.compare_exchange_strong(none, this)) return;  // one rescan at a time
    rescanFrame = frame;
    // After the request that found it has let go of its locks; the worker (if it found it) stops
    // on its failed fetch. An export's fetch runs it at once instead (RunWaitingDecoderPass).
    CallAfter([this] {
        if (rescanWaiting.load() == this && closingAfterExport != this) RunRescan(false);
    });
}

PlayerHost::DecoderPass MyFrame::RunWaitingDecoderPass() {
    if (closingAfterExport == this) return DecoderPass::Stopped;
    if (rescanWaiting.load() != this) return DecoderPass::None;
    return RunRescan(true);
}

PlayerHost::DecoderPass MyFrame::RunRescan(bool forExport) {
    // The waiting ends with this call, except after a pass stopped during an export: the media
    // is then closed once the export has ended, and its fetches fail quietly until then.
    bool stillWaiting = false;
    struct Done {
        bool* keep;
        ~Done() {
            if (!*keep) rescanWaiting = nullptr;
        }
    } done{&stillWaiting};
    if (!videoLoaded || !decoder) return DecoderPass::None;
    const int frame = rescanFrame;
    const bool exporting = player && player->exporting;
    dispatcher.StopPlayback();
    // Nothing reaches the decoder while it decodes: requests made meanwhile (by events the
    // progress window handles) find no decoder and fail quietly.
    DecoderContext* dc = nullptr;
    {
        std::lock_guard<std::mutex> guard(dispatcher.DecoderLock());
        dc = decoder;
        decoder = nullptr;
    }
    OpenEventLoop eventLoop;
    ParseProgress parse;
    parse.parent = this;
    const DecodeProgress progress = parse.Callbacks();
    const int rc = decodeRescan(dc, &progress);
    ParseProgress::End(&parse);
    {
        std::lock_guard<std::mutex> guard(dispatcher.DecoderLock());
        decoder = dc;
    }
    const VideoProps* props = decodeGetProps(dc);
    if (rc < 0 || props->frameCount < 1 || props->frameCount > INT32_MAX) {
        // Cancelled (or unreadable after all): the media is closed, never left half-open; during
        // an export only once the export has let go of it.
        const bool stopped = rc == AVERROR_EXIT || parse.cancelled;
        const wxString message =
            stopped ? wxString()
                    : _("Cannot open the video file") + "\n" + mediaPath + "\n" +
                          wxString::Format(_("The video decoder could not read the file (error %d)."), rc);
        if (exporting) {
            stillWaiting = true;
            closingAfterExport = this;
            closingMessage = message;
            Bind(wxEVT_IDLE, &MyFrame::CloseAfterStoppedPass, this);
        } else {
            CloseMediaWithTools();
            if (!message.empty()) ShowText(message);
        }
        return DecoderPass::Stopped;
    }
    // The windows learn the corrected count at once: the counter, the slider, the range and
    // the export's length; the frame asked for (or the last one) is shown.
    const int count = static_cast<int>(props->frameCount);
    dispatcher.SetFrameCount(count);
    if (VideoToolbar* toolbar = playerContainer ? playerContainer->GetVideoToolbar() : nullptr)
        toolbar->SetFrameCount(count);
    const int shown = std::min(frame, count - 1);
    if (playerContainer) playerContainer->SetFrameCount(std::min(dispatcher.GetCurrentFrame(), count - 1), count);
    if (player) player->SetFrameCount(count);
    dispatcher.SetCurrentFrameIndex(std::min(dispatcher.GetCurrentFrame(), count - 1));
    // The waiting is over before the frame is shown (its fetch may find another way too long).
    // An export's fetch fetches its frame again itself.
    rescanWaiting = nullptr;
    if (!forExport) GoToFrame(shown);
    return DecoderPass::Done;
}

void MyFrame::CloseAfterStoppedPass(wxIdleEvent& event) {
    event.Skip();
    if (player && player->exporting) return;
    Unbind(wxEVT_IDLE, &MyFrame::CloseAfterStoppedPass, this);
    const wxString message = closingMessage;
    closingMessage.clear();
    closingAfterExport = nullptr;
    CloseMediaWithTools();
    rescanWaiting = nullptr;
    if (!message.empty()) ShowText(message);
}

void MyFrame::ReleaseMedia(MediaRelease how) {
    const bool windowsStay = how == MediaRelease::Close;
    // A rescan scheduled for this media is not run on the next one, and a close waiting for the
    // end of an export is done.
    if (closingAfterExport == this) {
        Unbind(wxEVT_IDLE, &MyFrame::CloseAfterStoppedPass, this);
        closingAfterExport = nullptr;
        closingMessage.clear();
    }
    const MyFrame* self = this;
    rescanWaiting.compare_exchange_strong(self, nullptr);
    // The worker's last mask update takes the player lock: it is stopped holding no lock, and
    // nothing below starts before it has ended. While the window is being destroyed it is stopped
    // without a window update.
    if (windowsStay)
        dispatcher.StopPlayback();
    else
        dispatcher.AbandonWorker();
    dispatcher.ClearMedia();
    const bool wasVideo = videoLoaded;
    {
        std::lock_guard<std::mutex> guard(dispatcher.DecoderLock());
        if (decoder) decodeClose(&decoder);
    }
    if (wasVideo) {
        const wxString folder = GetUserDataFolder();
        if (!folder.empty()) DeleteFilesWithPrefix(folder.utf8_string(), kTempVideoPrefix);
    }
    dispatcher.SetCurrentFrameIndex(0);
    // The player lets go of the buffers before they are freed.
    if (player && windowsStay) player->DetachMedia();
    if (player && !windowsStay) player->SetLayerBuffers(nullptr);
    delete layerBuffers;
    layerBuffers = nullptr;
    delete faceMasker;
    faceMasker = nullptr;
    audioPath.clear();
    videoPath.clear();
    mediaPath.clear();
    width = height = 0;
    imageLoaded = videoLoaded = false;
}

void MyFrame::CloseMediaWithTools() {
    if (!imageLoaded && !videoLoaded) return;
    ReleaseMedia(MediaRelease::Close);
    SetTitleSuffix(wxEmptyString);
    // The status fields, their remembered texts and the toolbar's counters go with the media.
    for (MyStaticText* field : statusTexts)
        if (field) field->SetText(wxEmptyString);
    sizeTextShown_.clear();
    facesTextShown_.clear();
    facesShown_ = 0;
    if (VideoToolbar* toolbar = playerContainer ? playerContainer->GetVideoToolbar() : nullptr)
        toolbar->ClearCounters();
    DisableMediaMenuItems();
}

void MyFrame::ChooseAndOpenMedia(int kind, bool fromLoadButton) {
    if (!player) return;
    const bool image = kind == 1;
    if (!fromLoadButton) player->SetHintHidden(true);
    player->Refresh();
    wxString chosen;
    if (fileChooserHook) {
        chosen = fileChooserHook(kind);
    } else {
        const wxString filter = image ? OpenImageWildcard() : OpenVideoWildcard();
        wxFileDialog dialog(nullptr, image ? _("Select image") : _("Select video"),
                            player->exportSettings.defaultOpenFolder, wxEmptyString, filter, wxFD_OPEN);
        if (dialog.ShowModal() == wxID_OK) chosen = dialog.GetPath();
    }
    lastSelectedPath = chosen;
    if (!chosen.empty()) {
        Update();
        player->SetDefaultOpenFolder(wxFileName(chosen).GetPath());
        HeldOpenMessage held;
        // A cancelled open says nothing. The message names what the file was found to be (a
        // picture chosen in the video selector is an image file).
        if (!OpenMediaWithTools(chosen, image ? 1 : 3) && !held.Text().empty())
            ShowText((mediaKind == 1 ? _("Cannot open the image file") : _("Cannot open the video file")) + "\n" +
                     held.Text());
    }
    if (player) {
        player->SetHintHidden(false);
        player->Refresh();
    }
}

void MyFrame::OpenRecentEntry(int id) {
    MyFileHistory* history = nullptr;
    int kind = 0;
    if (id >= ID_RECENT_VIDEO_FIRST && id <= ID_RECENT_VIDEO_LAST) {
        history = recentVideos;
        kind = 3;
    } else if (id >= ID_RECENT_IMAGE_FIRST && id <= ID_RECENT_IMAGE_LAST) {
        history = recentImages;
        kind = 1;
    }
    const int index = history ? id - history->GetBaseId() : -1;
    const wxString path = history && index >= 0 ? history->GetHistoryFile(index) : wxString();
    lastSelectedPath = path;
    if (path.empty()) return;
    Update();
    HeldOpenMessage held;
    // A cancelled open says nothing and keeps the entry.
    if (!OpenMediaWithTools(path, kind) && !held.Text().empty()) {
        // What happened, then what the program does about it, in one message.
        ShowText((kind == 3 ? _("Cannot open the video file") : _("Cannot open the image file")) + "\n" + held.Text() +
                 "\n\n" +
                 (kind == 3 ? _("The video will be removed from the recent video list")
                            : _("The image will be removed from the recent image list")));
        const int position = history->FindFile(path);
        if (position >= 0) history->RemoveFileFromHistory(position);
    }
}

void MyFrame::OpenDroppedFile(const wxString& path) {
    lastSelectedPath = path;
    if (!path.empty()) OpenMediaWithTools(path, 0);
}

void MyFrame::EnableVideoMenuItems() {
    if (!fileMenu) return;
    for (int id : {ID_MEDIA_ITEM_116, ID_MEDIA_ITEM_117, ID_EXPORT_VIDEO, ID_MEDIA_ITEM_177, ID_EXPORT_IMAGE, ID_EXPORT_GIF, ID_MEDIA_ITEM_169}) fileMenu->EnableItem(id, true);
}

void MyFrame::EnableImageMenuItems() {
    if (!fileMenu) return;
    for (int id : {ID_MEDIA_ITEM_116, ID_MEDIA_ITEM_117, ID_EXPORT_IMAGE}) fileMenu->EnableItem(id, true);
    for (int id : {ID_EXPORT_VIDEO, ID_MEDIA_ITEM_177, ID_EXPORT_GIF, ID_MEDIA_ITEM_169}) fileMenu->EnableItem(id, false);
}

bool MyFrame::HasCurrentPolygon() const { return player && player->currentList; }

void MyFrame::SetTitleSuffix(const wxString& text) { SetTitle(text.empty() ? title : title + " - " + text); }

void MyFrame::ShowMediaNameInTitle() { SetTitleSuffix(mediaFileName); }
