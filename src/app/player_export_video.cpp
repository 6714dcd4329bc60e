// The player's video export: every frame of the range is made as the preview makes it (frame,
// face mask, effect), encoded by ffmpeg into a temporary video in the per-user folder, muxed with
// the source's audio and only then moved onto the chosen file.
// The stages overlap: the GUI thread fetches frame n + 1 while a preparing thread detects the
// faces of frame n and worker threads render frame n - 1 (ExportPipeline); ffmpeg encodes the
// rendered frames as they come, reading their raw pixels through a named pipe
// (ExportEncoderStream). The pixels are those of the frame-by-frame path. The GUI thread never
// waits long: between short waits it shows the progress and handles the window's events, so
// Cancel stays in reach even when the encoder stops reading.

#include "app/player.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <wx/busyinfo.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

#include "app/editor_panel.h"
#include "app/export_encoder_stream.h"
#include "app/export_flow.h"
#include "app/export_pipeline.h"
#include "app/export_tools.h"
#include "app/file_patterns.h"
#include "app/video_toolbar.h"
#include "core/image_processing.h"
#include "core/player_effects.h"
#include "controls/theme.h"
#include "dialogs/export_video_dialog.h"
#include "platform/child_process.h"
#include "platform/folders.h"

ExportEnvironment& Player::GetExportEnvironment() {
    if (!exportEnvironment) exportEnvironment = std::make_shared<ExportEnvironment>();
    return *exportEnvironment;
}

namespace {

std::string Utf8Path(const wxString& path) {
    const wxScopedCharBuffer b = path.utf8_str();
    return std::string(b.data(), b.length());
}

// The busy note shown while the tools run.
std::unique_ptr<wxBusyInfo> ShowBusy(const ExportEnvironment& env, wxWindow* parent, const wxString& title) {
    if (!env.showBusyInfo) return nullptr;
    return std::make_unique<wxBusyInfo>(wxBusyInfoFlags()
                                            .Parent(parent)
                                            .Title("<b>" + title + "</b>")
                                            .Text(_("Please wait..."))
                                            .Foreground(GetThemeColor(TEXT_ENABLED_COLOR))
                                            .Background(GetThemeColor(WINDOW_BACKGROUND_COLOR))
                                            .Transparency(255));
}

// The frames rendered at once, and the most frames the export holds (each its source picture and
// mask until it is rendered, then its rendered picture until it is written).
constexpr int kExportWorkers = 1;
constexpr int kExportFramesHeld = 4;

// While the export runs the player does not paint (its buffers are in use): this handler, pushed
// onto the player, paints the picture of its last paint instead, so that the window behind the
// progress window keeps the frame it showed.
class LastFrameCover : public wxEvtHandler {
public:
    LastFrameCover(wxWindow* window, const wxBitmap* last) : window_(window) {
        if (last && last->IsOk()) picture_ = *last;
        Bind(wxEVT_PAINT, &LastFrameCover::OnPaint, this);
        Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
        window_->PushEventHandler(this);
    }
    ~LastFrameCover() override { Remove(); }
    void Remove() {
        if (window_) window_->RemoveEventHandler(this);
        window_ = nullptr;
    }

private:
    void OnPaint(wxPaintEvent&) {
        if (!window_) return;
        wxPaintDC dc(window_);
        if (picture_.IsOk()) {
            dc.DrawBitmap(picture_, 0, 0);
        } else {
            const wxColour dark = GetThemeColor(DARK_BACKGROUND_COLOR);
            dc.SetPen(wxPen(dark));
            dc.SetBrush(wxBrush(dark));
            const wxSize size = window_->GetClientSize();
            dc.DrawRectangle(0, 0, size.x, size.y);
        }
    }

    wxWindow* window_;
    wxBitmap picture_;
};

wxString ToolFailureText(const wxString& what, const ProcessResult& r) {
    wxString text = what;
    if (!r.started)
        text += "\n" + wxString::FromUTF8(r.error.c_str());
    else if (r.exitCode > 0)
        text += "\n" + wxString::Format(_("ffmpeg ended with the exit code %d."), r.exitCode);
    else if (r.signal)
        text += "\n" + wxString::Format(_("ffmpeg was ended by the signal %d."), r.signal);
    const wxString tail = r.started ? ToolErrorTail(r.error) : wxString();
    if (!tail.empty()) text += "\n" + tail;
    return text;
}

}  // namespace

void Player::ExportVideoDialog() {
    if (!videoLoaded || !displayBuffer || width <= 0 || height <= 0) return;
    ExportEnvironment& env = GetExportEnvironment();
    exportSettings.srcWidth = width;
    exportSettings.srcHeight = height;
    exportSettings.startFrame = 1;
    exportSettings.endFrame = frameCount;

    {
        wxImage frame(width, height, displayBuffer, true);
        ::ExportVideoDialog dialog(wxGetTopLevelParent(this), frame, exportSettings, wxID_ANY, width, height,
                                   _("Export video"), wxDefaultPosition, wxSize(240, 400));
        if (RunExportDialog(env, dialog, GetParent()) != wxID_OK) return;
        dialog.StoreChoices(exportSettings);
    }

    const wxString format = exportSettings.formatName.empty() ? wxString("MP4") : exportSettings.formatName;
    const wxString lower = format.Lower();
    const wxString name = env.mediaName + "_blurred." + lower;
    const wxString filter = BuildWildcard({VideoSaveEntry(format)}, true);
    int filterIndex = 0;
    // The first folder is the media's own.
    const wxString folder =
        exportSettings.defaultSaveFolder.empty() ? env.mediaFolder : exportSettings.defaultSaveFolder;
    const wxString path =
        ChooseExportFile(env, _("Export video as"), folder, name, filter, &filterIndex,
                         [&](const wxString& chosen, int index) { return VideoPathForFilter(chosen, format, index); },
                         GetParent());
    if (path.empty()) return;
    SetLastSavePath(wxFileName(path).GetPath());
    if (ExportFrames(path) == 0) ExportLaunch(env, path);
}

bool Player::DetectForExport(const cv::Mat& picture, cv::Mat& effect, int* faces) {
    wxString failure;
    bool ok;
    {
        std::lock_guard<std::mutex> detecting(detectLock);
        ok = DetectInto(picture, effect, faces, &failure, false);
    }
    if (!ok) NoteDetectionFailure(failure);
    return ok;
}

int Player::ExportFrames(wxString path) {
    ExportEnvironment& env = GetExportEnvironment();
    const ExportSettings& s = exportSettings;
    const wxString heading = exportFailureHeading.empty() ? _("Cannot export the video, sorry. \n") : exportFailureHeading;
    auto failed = [&](const wxString& reason) { ExportMessage(env, heading + reason); };
    const wxString cannotCreate = _("Cannot create the file. It may be already open in another program");

    // Everything that can be checked is checked before anything is written.
    const int first = std::max(1, s.startFrame);
    const int last = frameCount > 0 ? std::min(s.endFrame, frameCount) : s.endFrame;
    const int count = last - first + 1;
    if (count < 16) {
        failed(wxString::Format(_("The range is too short: %d frames; a video export needs at least 16 frames."),
                                std::max(0, count)));
        return -1;
    }
    if (!videoLoaded || !displayBuffer || !sourceBuffer || width <= 0 || height <= 0) {
        failed(_("No video is open."));
        return -1;
    }
    wxFileName output(path);
    output.MakeAbsolute();
    path = output.GetFullPath();
    const wxString extension = ExportExtension(path);
    if (extension.empty()) {
        failed(_("The file name has no extension, so the container is unknown."));
        return -1;
    }
    const std::string ffmpeg = FindTool("ffmpeg");
    if (ffmpeg.empty()) {
        failed(_("The ffmpeg program was found neither beside the program nor on the PATH."));
        return -1;
    }
    const wxString folder = GetUserDataFolder();
    if (folder.empty()) {
        failed(_("The per-user folder cannot be created."));
        return -1;
    }
    const wxString problem = OutputFileProblem(path);
    if (!problem.empty()) {
        ExportMessage(env, cannotCreate + "\n" + problem);
        return 1;
    }

    const int shownFrame = currentFrame;
    RemoveExportFrames(folder);

    // The audio: the whole extracted track, or (for a part of the video) the track cut to it.
    wxString audio = env.audioPath;
    const bool whole = first == 1 && last == frameCount;
    const float rate = fps > 0.0f ? fps : 25.0f;
    if (!audio.empty() && !whole) {
        const wxString cut = CutAudioPath(audio);
        const float t0 = static_cast<float>(first - 1) / rate;
        const float t1 = static_cast<float>(last) / rate;  // the end of the range's last frame
        const ProcessResult r = RunProcess(AudioCutArgv(ffmpeg, audio, t0, t1, cut));
        if (r.ok()) {
            audio = cut;
        } else {
            ExportMessage(env, _("The audio codec is not supported. The output video will have no audio"));
            audio.clear();
        }
    }

    exporting = true;
    exportFaceCount = 0;
    exportDetectionFailures = 0;
    wxWindow* top = wxGetTopLevelParent(this);
    std::unique_ptr<wxProgressDialog> progressDialog;
    if (!env.progress) {
        progressDialog = std::make_unique<wxProgressDialog>(
            " ", _("Exporting video..."), 100, GetParent() ? GetParent() : top,
            wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_REMAINING_TIME);
        progressDialog->SetTitle(_("Exporting video..."));
    }
    // The window keeps the frame it showed, instead of being frozen (a frozen window is not
    // repainted and shows black where the progress window was).
    LastFrameCover cover(this, backBuffer);
    if (top) top->SetCursor(wxCursor(wxCURSOR_WAIT));

    // The encoder runs from the start and reads every frame, raw, as it is rendered.
    const wxString encoded = ExportEncodedVideo(folder, extension);
    const wxString muxed = ExportMuxedVideo(folder, extension);
    RemoveIfPresent(encoded);
    RemoveIfPresent(muxed);
    const bool avi = IsAviExtension(extension);
    const wxString stream = ExportFrameStream(folder);
    const cv::Size pictureSize = ExportPictureSize(width, height, s, true);
    ExportEncoderStream encoder;
    std::string streamError;
    bool cancelled = false;
    wxString failure;
    if (pictureSize.area() <= 0)
        failure = _("The frames could not be encoded.");
    else if (!encoder.Start(EncodeRawStreamArgv(ffmpeg, rate, pictureSize.width, pictureSize.height, stream,
                                                s.quality, avi, encoded),
                            Utf8Path(stream), &streamError))
        failure = _("The frames could not be encoded.") + "\n" + wxString::FromUTF8(streamError);

    // The faces of frame n are detected on the preparing thread while this thread fetches frame
    // n + 1; frame n - 1 is rendered and converted on the worker threads; the frames reach the
    // encoder in order. A frame whose detection fails keeps the last good mask, as the preview does.
    cv::Mat lastGoodMask;
    {
        PlayerLockGuard guard(lock);
        if (effectMask) lastGoodMask = effectMask->clone();
    }
    std::atomic<long> facesFound{0};
    std::atomic<bool> encoderStopped{false};
    const size_t rowBytes = static_cast<size_t>(pictureSize.width) * 3;
    ExportPipeline pipeline(
        kExportWorkers, kExportFramesHeld,
        [&](ExportFrame& f) {
            cv::Mat effect;
            int faces = 0;
            if (DetectForExport(f.picture, effect, &faces)) {
                lastGoodMask = effect;
                facesFound += faces;
                f.faces = faces;
            }
            f.mask = lastGoodMask;  // read only from here on
            return !f.mask.empty() && f.mask.size() == f.picture.size();
        },
        [&](ExportFrame& f, std::vector<unsigned char>& bytes) {
            RenderEffect(f.picture, f.mask, f.effect, f.strength, f.feather);
            f.mask.release();
            cv::Mat picture = ExportPictureRgb(f.picture, s, true);
            if (picture.size() != pictureSize || picture.type() != CV_8UC3) return false;
            if (picture.isContinuous()) {
                f.picture = picture;  // written as it is: no copy
                return true;
            }
            bytes.resize(rowBytes * static_cast<size_t>(picture.rows));
            for (int r = 0; r < picture.rows; ++r) std::memcpy(bytes.data() + rowBytes * r, picture.ptr(r), rowBytes);
            return true;
        },
        [&](const ExportFrame& f, const std::vector<unsigned char>& bytes) {
            const bool whole = bytes.empty();
            const unsigned char* data = whole ? f.picture.data : bytes.data();
            const size_t size = whole ? f.picture.total() * f.picture.elemSize() : bytes.size();
            if (data && encoder.Write(data, size)) return true;
            encoderStopped = true;
            return false;
        });

    // Shows the progress and lets the window handle its events; false once the user confirmed
    // the cancel. Every wait below is short and followed by this, so the window never stops.
    auto keepAlive = [&](int percent) {
        const wxString message = wxString::Format("%ld", facesFound.load()) + " " + _("faces detected");
        const bool goOn = env.progress ? env.progress(percent, message) : progressDialog->Update(percent, message);
        if (goOn) return true;
        if (ExportConfirmCancel(env)) {
            cancelled = true;
            return false;
        }
        if (progressDialog) {
            progressDialog->Raise();
            progressDialog->SetFocus();
            progressDialog->Resume();
        }
        return true;
    };
    constexpr int kWaitMs = 50;

    // The counters of the window stay on the frame shown before the export, with its picture and
    // face count: the main window leaves them alone while `exporting` is set.
    int percent = 0;
    bool stopped = false;
    for (int i = first - 1, n = 1; failure.empty() && !cancelled && !stopped && i <= last - 1; ++i, ++n) {
        PlayerCommand fetch;
        fetch.frameIndex = i;
        if (host) host->Dispatch(EVT_GET_RANDOM_FRAME, &fetch);
        ExportFrame job;
        job.number = n;
        job.index = i;
        {
            PlayerLockGuard guard(lock);
            if (currentFrame == i && sourceBuffer && host) {
                job.picture.create(height, width, CV_8UC3);
                BufferToMat(sourceBuffer, job.picture);
                job.effect = host->GetEffectIndex();
                job.strength = host->GetStrength();
                job.feather = host->GetFeather();
            }
        }
        if (job.picture.empty()) {
            failure = wxString::Format(_("Frame %d could not be shown with its face mask."), i + 1);
            break;
        }
        for (;;) {
            const ExportPipeline::PushResult r = pipeline.TryPush(job, kWaitMs);
            if (r == ExportPipeline::ACCEPTED) break;
            if (r == ExportPipeline::STOPPED) {  // a frame failed: told below
                stopped = true;
                break;
            }
            if (!keepAlive(percent)) break;
        }
        if (stopped || cancelled) break;
        // The last percent waits for the encoder's end.
        percent = std::min(99, static_cast<int>(static_cast<float>(n + 1) / static_cast<float>(count) * 100));
        keepAlive(percent);
    }
    // The frames handed over reach the encoder, and the encoder ends, while the window lives.
    if (failure.empty() && !cancelled) {
        while (!pipeline.WaitWritten(kWaitMs) && keepAlive(percent)) {
        }
    }
    if (failure.empty() && !cancelled && pipeline.Finish()) {
        encoder.CloseInput();
        while (encoder.Running() && keepAlive(percent)) wxMilliSleep(kWaitMs);
    }

    int result = 0;
    if (cancelled || !failure.empty()) {
        encoder.Cancel();
        pipeline.Abort();
        encoder.Abort();
    } else if (pipeline.Failed() != ExportPipeline::NONE) {
        const int frame = pipeline.FailedIndex() + 1;
        if (pipeline.Failed() != ExportPipeline::WRITE_FAILED || !encoderStopped) {
            failure = wxString::Format(_("Frame %d could not be shown with its face mask."), frame);
            encoder.Cancel();
            encoder.Abort();
        } else {
            // The encoder stopped reading: it ended (its result tells why) or is ending.
            encoder.CloseInput();
            while (encoder.Running() && keepAlive(percent)) wxMilliSleep(kWaitMs);
            if (cancelled) {
                encoder.Abort();
            } else {
                const ProcessResult encode = encoder.Finish();
                failure = ToolFailureText(_("The frames could not be encoded."), encode);
                if (encode.started && encode.exitCode > 0) result = encode.exitCode;
            }
        }
    }
    if (cancelled) {
        result = 1;
    } else if (!failure.empty()) {
        progressDialog.reset();
        failed(failure);
        if (result == 0) result = -1;
    } else {
        if (env.progress)
            env.progress(100, wxString::Format("%ld", facesFound.load()) + " " + _("faces detected"));
        progressDialog.reset();
        auto busy = ShowBusy(env, top, _("Finishing export"));
        const ProcessResult encode = encoder.Finish();
        if (!encode.ok()) {
            busy.reset();
            failed(ToolFailureText(_("The frames could not be encoded."), encode));
            result = encode.started && encode.exitCode > 0 ? encode.exitCode : -1;
        } else {
            ProcessResult mux = RunProcess(MuxArgv(ffmpeg, encoded, audio, muxed));
            bool audioDropped = false;
            if (!mux.ok() && !audio.empty()) {
                RemoveIfPresent(muxed);
                mux = RunProcess(MuxArgv(ffmpeg, encoded, wxString(), muxed));
                audioDropped = mux.ok();
            }
            busy.reset();
            wxFileName muxedName(muxed);
            wxString moveFailure;
            if (!mux.ok() || !muxedName.FileExists() || muxedName.GetSize() == 0) {
                failed(ToolFailureText(_("The video could not be written."), mux));
                result = -1;
            } else if (!MoveIntoPlace(muxed, path, &moveFailure)) {
                ExportMessage(env, cannotCreate + "\n" + moveFailure);
                result = 1;
            } else {
                result = 0;
                ExportCountAction(env, 6);
                if (audioDropped)
                    ExportMessage(env, _("The audio could not be added to the video: the video has no audio."));
            }
        }
    }
    RemoveIfPresent(encoded);
    RemoveIfPresent(muxed);
    exportFaceCount = static_cast<int>(facesFound.load());
    if (result == 0 && exportDetectionFailures > 0)
        ExportMessage(env, wxString::Format(_("Face detection failed on %d of the exported frames: the faces in "
                                              "them may not be hidden."),
                                            exportDetectionFailures));

    progressDialog.reset();
    RemoveExportFrames(folder);
    if (top) top->SetCursor(wxNullCursor);
    GoToFrameWithAiUpdate(shownFrame);
    cover.Remove();
    exporting = false;
    if (top) {
        top->Refresh();
        top->Update();
    }
    return result;
}
