// The player's video export: every frame of the range is made as the preview makes it (frame,
// face mask, effect), encoded by ffmpeg into a temporary video in the per-user folder, muxed with
// the source's audio and only then moved onto the chosen file.
// The stages overlap: the GUI thread fetches the next frame while preparing threads detect the
// faces of the frames before it, as many at once as the cores allow (their sessions made while
// the first frames are detected), and worker threads render the frames before those in frame
// order and convert them into the encoder's 4:2:0 pictures (ExportPipeline; ExportYuvConverter, in
// the source's colour matrix and range, which the file is tagged with: ExportColours); the writer
// hands the pictures on in order and ffmpeg encodes them as they come, reading them raw through a
// named pipe (ExportEncoderStream). The
// pixels are those of the frame-by-frame path. Frames at a constant rate are encoded at that rate;
// frames of their own lengths (a variable-rate video) go with their time stamps
// (ExportTimedStream). The sound keeps its place against the pictures (where the source's
// streams start, from ffprobe) and is copied, or encoded where the container cannot hold it
// (ExportAudioPlan, ExportMuxAudio in export_streams.h). The GUI thread never
// waits long: between short waits it shows the progress and handles the window's events, so
// Cancel stays in reach even when the encoder, the audio cut or the muxer stops; every tool run
// also has a time limit. A frame that cannot be decoded is left out, and the user is told.

#include "app/player.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <system_error>
#include <vector>

#include <pthread.h>

#include <opencv2/imgproc.hpp>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

#include "app/editor_panel.h"
#include "app/export_encoder_stream.h"
#include "app/export_flow.h"
#include "app/export_pipeline.h"
#include "app/export_reuse.h"
#include "app/export_streams.h"
#include "app/export_timed_stream.h"
#include "app/export_tools.h"
#include "app/export_yuv_converter.h"
#include "app/file_patterns.h"
#include "app/media_tools.h"
#include "app/video_toolbar.h"
#include "core/image_processing.h"
#include "core/player_effects.h"
#include "detector/detection_lanes.h"
#include "detector/face_masker.h"
#include "controls/theme.h"
#include "dialogs/export_video_dialog.h"
#include "dialogs/progress_dialog.h"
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

// The most frames the export holds besides the frames being detected (each its source picture and
// mask until it is rendered, then its rendered picture until it is written); the frames rendered
// at once follow the machine (ExportRenderThreads).
constexpr int kExportFramesHeld = 2;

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

// The size of a file in bytes; 0 when it cannot be read.
long long FileBytes(const wxString& path) {
    if (path.empty() || !wxFileName::FileExists(path)) return 0;
    const wxULongLong size = wxFileName::GetSize(path);
    return size == wxInvalidSize ? 0 : static_cast<long long>(size.GetValue());
}

// A tool run stopped at its limit, or as soon as keepGoing says no.
ProcessResult RunToolWhile(const Argv& argv, int limitMs, const std::function<bool()>& keepGoing) {
    ProcessOptions options;
    options.timeoutMs = limitMs;
    options.keepGoing = keepGoing;
    return RunProcess(argv, options);
}

wxString ToolFailureText(const wxString& what, const ProcessResult& r, int limitMs = 0) {
    wxString text = what;
    if (!r.started)
        text += "\n" + wxString::FromUTF8(r.error.c_str());
    else if (r.timedOut)
        text += "\n" + ExportToolTimeOutText(limitMs / 1000);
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

int Player::ExportFrames(wxString path) {
    ExportEnvironment& env = GetExportEnvironment();
    const ExportSettings& s = exportSettings;
    const wxString heading = exportFailureHeading.empty() ? _("Cannot export the video, sorry. \n") : exportFailureHeading;
    auto failed = [&](const wxString& reason) { ExportMessage(env, heading + reason); };
    const wxString cannotCreate = _("Cannot create the file. It may be already open in another program");

    // Everything that can be checked is checked before anything is written.
    const int first = std::max(1, s.startFrame);
    int last = frameCount > 0 ? std::min(s.endFrame, frameCount) : s.endFrame;
    const int count = last - first + 1;
    if (count < 16) {
        failed(ExportRangeTooShortText(std::max(0, count)));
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
        // Room for the count of faces at every length an export reaches (eight digits: hours of
        // video with many faces in each frame), in every plural form.
        constexpr long kMostExportFaces = 99999999;
        ReserveMessageWidth(*progressDialog, CountedTexts(ExportFacesText, kMostExportFaces));
    }
    // The window keeps the frame it showed, instead of being frozen (a frozen window is not
    // repainted and shows black where the progress window was).
    LastFrameCover cover(this, backBuffer);
    if (top) top->SetCursor(wxCursor(wxCURSOR_WAIT));

    std::atomic<long> facesFound{0};
    bool cancelled = false;
    // Shows the progress and lets the window handle its events; false once the user confirmed
    // the cancel. Every wait below is short and followed by this, so the window never stops. The
    // progress window is updated at most every kProgressMs (each update costs it and the display
    // a redraw); each update handles the window's events, so Cancel is seen within that time.
    constexpr auto kProgressMs = std::chrono::milliseconds(100);
    auto progressShown = std::chrono::steady_clock::now() - kProgressMs;
    auto keepAlive = [&](int percent) {
        const wxString message = ExportFacesText(facesFound.load());
        bool goOn;
        if (env.progress) {
            goOn = env.progress(percent, message);
        } else {
            const auto now = std::chrono::steady_clock::now();
            if (now - progressShown < kProgressMs) return true;
            progressShown = now;
            goOn = progressDialog->Update(percent, message);
        }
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
    int percent = 0;
    // The time limit of a tool run that goes through `bytes` of media.
    auto limitFor = [&](long long bytes) { return ExportToolTimeLimitMs(bytes, env.toolTimeLimitMs); };
    // A tool run waited for with the window alive and Cancel in reach, and stopped at its limit.
    auto runTool = [&](const Argv& argv, int limitMs) {
        return RunToolWhile(argv, limitMs, [&] { return keepAlive(percent); });
    };

    // The frames' own times (a variable-rate video's frames do not all last the same), in seconds
    // from frame 0's: the range from its first frame's time to the end of its last frame.
    const bool whole = first == 1 && last == frameCount;
    const float rate = fps > 0.0f ? fps : 25.0f;
    auto frameTimeOf = [&](int64_t i) {
        double t = -1.0;
        if (env.frameTime) {
            if (host) host->LockDecoder();
            t = env.frameTime(i);
            if (host) host->UnlockDecoder();
        }
        return t >= 0.0 ? t : static_cast<double>(i) / rate;
    };
    std::vector<double> times;
    times.reserve(static_cast<size_t>(count) + 1);
    for (int i = first - 1; i <= last; ++i) times.push_back(frameTimeOf(i));
    ExportTimesGoingOn(&times, rate);
    const double t0 = times.front(), t1 = times.back();
    // Frame i's time and the end of its showing.
    auto timeOf = [&](int i) {
        const size_t k = static_cast<size_t>(std::clamp(i - (first - 1), 0, static_cast<int>(times.size()) - 1));
        return times[k];
    };

    // Frames at a constant rate go to the encoder raw, at that rate, as they always did; frames of
    // their own lengths go with their time stamps (and the source's time base).
    const bool timed = !ExportFramesAtConstantRate(times, rate);

    // Where the source's streams start, its audio's codec and how many audio tracks it has (asked
    // only where the sound or the frames' time stamps need it), and the audio the export takes: the
    // whole extracted track, or (for a part of the video) the track cut to the frames' times;
    // either keeps the source's offset between its sound and its pictures.
    const bool avi = IsAviExtension(extension);
    ExportSourceStreams streams;
    wxString audio = env.audioPath;
    ExportAudioPlan audioPlan;
    wxString cutAudio;
    // What those tool runs found, and why a step failed (told by the GUI thread).
    struct SourceAndAudio {
        ExportSourceStreams streams;
        wxString audio, cutAudio;
        ExportAudioPlan plan;
        bool rereadFailed = false, cutFailed = false;
        ProcessResult reread, cut;
        int rereadLimitMs = 0, cutLimitMs = 0;
    };
    // The runs themselves touch no window and nothing of the player: each child is stopped once
    // keepGoing says so, and no step starts after `stopped` holds.
    const int toolLimitMs = env.toolTimeLimitMs;
    const wxString sourcePath = env.sourcePath, sourceMedia = mediaPath;
    const bool probe = !sourcePath.empty() && (!audio.empty() || timed);
    const std::string ffprobe = probe ? FindTool("ffprobe") : std::string();
    auto findSourceAndAudio = [=](const std::function<bool()>& keepGoing, const std::function<bool()>& stopped) {
        auto limit = [toolLimitMs](long long bytes) { return ExportToolTimeLimitMs(bytes, toolLimitMs); };
        auto run = [&keepGoing](const Argv& argv, int limitMs) { return RunToolWhile(argv, limitMs, keepGoing); };
        SourceAndAudio found;
        found.audio = audio;
        if (!ffprobe.empty()) {
            const ProcessResult r = run(SourceStreamsProbeArgv(ffprobe, sourcePath), limit(0));
            if (r.ok()) ParseSourceStreams(r.output, &found.streams);
        }
        // A track that is gone from the per-user folder (the folder was removed while the media was
        // open) is taken from the source again; where that fails the message says why.
        if (!found.audio.empty() && !wxFileName::FileExists(found.audio) && !stopped()) {
            found.rereadLimitMs = limit(FileBytes(sourceMedia));
            found.reread = run(AudioExtractCommand(ffmpeg, Utf8Path(sourceMedia), Utf8Path(found.audio)),
                               found.rereadLimitMs);
            if (!found.reread.ok()) {
                RemoveIfPresent(found.audio);
                found.audio.clear();
                found.rereadFailed = !stopped();
            }
        }
        found.plan = PlanExportAudio(found.streams.AudioOffset(), t0, t1, whole, avi);
        if (!found.plan.audio) found.audio.clear();  // the exported frames have no sound in the source
        if (!found.audio.empty() && found.plan.cut && !stopped()) {
            found.cutAudio = CutAudioPath(found.audio);
            found.cutLimitMs = limit(FileBytes(found.audio));
            found.cut = run(AudioCutPlanArgv(ffmpeg, found.audio, found.plan, found.cutAudio), found.cutLimitMs);
            if (found.cut.ok()) {
                found.audio = found.cutAudio;
            } else {
                found.audio.clear();
                found.cutFailed = !stopped();
            }
        }
        return found;
    };
    auto takeSourceAndAudio = [&](const SourceAndAudio& found) {
        streams = found.streams;
        audio = found.audio;
        audioPlan = found.plan;
        cutAudio = found.cutAudio;
        if (cancelled) return;
        if (found.rereadFailed) {
            wxString text = wxString::Format(
                _("The audio track of %s could not be read again: the video has no audio."), sourceMedia);
            const wxString why = found.reread.timedOut ? ExportToolTimeOutText(found.rereadLimitMs / 1000)
                                                       : ToolErrorTail(found.reread.error);
            if (!why.empty()) text += "\n" + why;
            ExportMessage(env, text);
        }
        if (found.cutFailed) {
            wxString text = _("The audio codec is not supported. The output video will have no audio");
            if (found.cut.timedOut) text += "\n" + ExportToolTimeOutText(found.cutLimitMs / 1000);
            ExportMessage(env, text);
        }
    };
    // Frames with their own time stamps need the source's time base before the encoder starts:
    // the runs go first, with the window alive. For the others they run on a thread of their own
    // beside the frames (the export waits for them once the frames are handed over), stopped with
    // the export and waited for on every way out.
    std::atomic<bool> toolsStop{false};
    std::future<SourceAndAudio> toolsRun;
    struct ToolsJoin {
        std::atomic<bool>& stop;
        std::future<SourceAndAudio>& run;
        ~ToolsJoin() {
            stop = true;
            if (run.valid()) run.wait();
        }
    } toolsJoin{toolsStop, toolsRun};
    auto runSourceAndAudioHere = [&] {
        takeSourceAndAudio(findSourceAndAudio([&] { return keepAlive(percent); }, [&] { return cancelled; }));
    };
    bool sourceAndAudioTaken = false;
    auto startSourceAndAudio = [&] {
        try {
            toolsRun = std::async(std::launch::async, [&toolsStop, findSourceAndAudio] {
                pthread_setname_np(pthread_self(), "export-tools");
                auto stopped = [&toolsStop] { return toolsStop.load(); };
                return findSourceAndAudio([&toolsStop] { return !toolsStop.load(); }, stopped);
            });
        } catch (const std::system_error&) {
            // No thread to be had: the runs go after the frames, on this thread.
        }
    };
    auto waitForSourceAndAudio = [&] {
        if (sourceAndAudioTaken) return;
        sourceAndAudioTaken = true;
        if (!toolsRun.valid()) {
            runSourceAndAudioHere();
            return;
        }
        while (toolsRun.wait_for(std::chrono::milliseconds(kWaitMs)) != std::future_status::ready)
            if (!keepAlive(percent)) toolsStop = true;
        takeSourceAndAudio(toolsRun.get());
    };
    if (timed) {
        runSourceAndAudioHere();
        sourceAndAudioTaken = true;
    }

    // The encoder runs from the start and reads every frame, raw, as it is rendered.
    const wxString encoded = ExportEncodedVideo(folder, extension);
    const wxString muxed = ExportMuxedVideo(folder, extension);
    RemoveIfPresent(encoded);
    RemoveIfPresent(muxed);
    const wxString stream = ExportFrameStream(folder);
    const cv::Size pictureSize = ExportPictureSize(width, height, s, true);
    ExportEncoderStream encoder;
    int timeBaseNum = 1, timeBaseDen = 90000;
    if (timed)
        ExportTimeBase(times, rate, avi, streams.videoTimeBaseNum, streams.videoTimeBaseDen, &timeBaseNum,
                       &timeBaseDen);
    std::unique_ptr<ExportTimedStream> timedFrames;
    if (timed)
        timedFrames = std::make_unique<ExportTimedStream>(
            pictureSize.width, pictureSize.height, timeBaseNum, timeBaseDen,
            [&encoder](const unsigned char* data, size_t size) { return encoder.Write(data, size); });
    int64_t lastStamp = -1;  // the writer thread's
    // The source's colours, as the preview showed them: the rendered frames are converted back with
    // its matrix and range and the file is tagged with them, where the container carries them.
    const ExportColours colours = ExportColoursFor(env.sourceColours, extension);
    std::string streamError;
    wxString failure;
    if (cancelled) {
        // Cancelled during the probe or the audio cut: nothing more starts.
    } else if (pictureSize.area() <= 0) {
        failure = _("The frames could not be encoded.");
    } else if (!encoder.Start(
                   timed ? EncodeTimedStreamArgv(ffmpeg, stream, timeBaseNum, timeBaseDen, s.quality, avi, encoded,
                                                 colours)
                         : EncodeRawStreamArgv(ffmpeg, rate, pictureSize.width, pictureSize.height, stream, s.quality,
                                               avi, encoded, colours),
                   Utf8Path(stream), &streamError)) {
        failure = _("The frames could not be encoded.") + "\n" + wxString::FromUTF8(streamError);
    }
    if (!timed && failure.empty() && !cancelled) startSourceAndAudio();

    // The faces of the frames are detected on the preparing threads, one lane each, several frames
    // at once, while this thread fetches the next frame; in frame order each detected frame is
    // settled (its faces counted; a frame whose detection failed keeps the last good face mask, as
    // the preview does), then gets its effect mask, is rendered and converted on the worker thread;
    // the frames reach the encoder in order.
    // Until a detection succeeds, the shown frame's effect mask stands for the faces.
    cv::Mat lastGoodMask;
    int lastGoodPadding = ExportFrame::kEffectMask;
    {
        PlayerLockGuard guard(lock);
        if (effectMask) lastGoodMask = effectMask->clone();
    }
    // Without the lanes' maskers (no masker, no memory) every detection fails, as without a masker.
    const int lanes = std::max(1, MakeLaneMaskers(DetectionLanes(LaneUse::Export), LaneUse::Export));
    const int renderers = ExportRenderThreads(UsableCores());
    // Each lane beyond two has a frame waiting its turn beside the one it detects: with many lanes
    // a frame's way through detection, render and writing takes longer than the frames held beyond
    // the lanes cover, and the lanes would wait for the writer with nothing to detect.
    const int waitingForLanes = std::max(0, lanes - 2);
    // The lanes' memory goes when the export ends, after the pipeline's threads (made below): a
    // play after it has the sessions it needs made again beside it.
    struct LanesRelease {
        Player* player;
        ~LanesRelease() { player->ReleaseDetectionLanes(FaceDetector::kSessionsAtLoad); }
    } lanesRelease{this};
    std::atomic<int> detectionsFailed{0};
    std::atomic<bool> encoderStopped{false};
    // The encoder's 4:2:0 pictures are made on the render threads, several at once (made on the
    // writer, one after another, they held every frame's way to the encoder). A converter holds
    // its scaler for one thread at a time: the render threads take theirs from this store and give
    // it back.
    ExportReuse<ExportYuvConverter> converters([&colours] { return std::make_unique<ExportYuvConverter>(colours); });
    ExportPipeline pipeline(
        renderers, kExportFramesHeld + renderers - 1 + lanes + waitingForLanes, lanes,
        [&](ExportFrame& f, int lane) {
            f.detected = DetectFacesForExport(f.picture, f.mask, &f.faces, lane);
            if (!f.detected) f.mask.release();
            return true;
        },
        [&](ExportFrame& f) {
            if (f.detected) {
                lastGoodMask = f.mask;
                lastGoodPadding = f.padding;
                facesFound += f.faces;
            } else {
                f.faces = 0;
                ++detectionsFailed;
            }
            // Read only from here on: the worker makes the effect mask from it.
            f.mask = lastGoodMask;
            f.padding = lastGoodPadding;
            return !f.mask.empty() && f.mask.size() == f.picture.size();
        },
        [&](ExportFrame& f, std::vector<unsigned char>& bytes) {
            cv::Mat effect;
            if (f.padding == ExportFrame::kEffectMask)
                effect = f.mask;
            else
                BuildEffectMask(f.mask, f.padding, effect);
            RenderEffect(f.picture, effect, f.effect, f.strength, f.feather);
            effect.release();
            const cv::Mat picture = ExportPictureRgb(f.picture, s, true);
            if (picture.size() != pictureSize || picture.type() != CV_8UC3) return false;
            std::unique_ptr<ExportYuvConverter> converter = converters.Take();
            const bool converted = converter->Convert(picture, bytes);
            converters.Give(std::move(converter));
            return converted;
        },
        [&](const ExportFrame& f, const std::vector<unsigned char>& encoderBytes) {
            bool written;
            if (timedFrames) {
                int64_t stamp = 0, duration = 0;
                ExportTimeStamp(f.time - t0, f.end - t0, timeBaseNum, timeBaseDen, lastStamp, &stamp, &duration);
                lastStamp = stamp;
                written = timedFrames->WriteFrame(encoderBytes.data(), encoderBytes.size(), stamp, duration);
            } else {
                written = encoder.Write(encoderBytes.data(), encoderBytes.size());
            }
            if (written) return true;
            encoderStopped = true;
            return false;
        });

    // The counters of the window stay on the frame shown before the export, with its picture and
    // face count: the main window leaves them alone while `exporting` is set. A frame that cannot
    // be fetched (decoded) is left out; the others go on.
    int handed = 0, skipped = 0;
    bool stopped = false;
    int passesForFrame = 0;
    for (int i = first - 1, k = 1; failure.empty() && !cancelled && !stopped && i <= last - 1; ++i, ++k) {
        PlayerCommand fetch;
        fetch.frameIndex = i;
        if (host) host->Dispatch(EVT_GET_RANDOM_FRAME, &fetch);
        ExportFrame job;
        job.number = handed + 1;
        job.index = i;
        job.time = timeOf(i);
        job.end = timeOf(i + 1);
        {
            PlayerLockGuard guard(lock);
            if (currentFrame == i && sourceBuffer && host) {
                job.picture.create(height, width, CV_8UC3);
                BufferToMat(sourceBuffer, job.picture);
                job.effect = host->GetEffectIndex();
                job.strength = host->GetStrength();
                job.feather = host->GetFeather();
                job.padding = host->GetPadding();
            }
        }
        // A fetch that found the decoder waiting for its pass over a damaged video: the pass runs
        // now and the frame is fetched again by its number, corrected where the pass renumbered the
        // frames. A whole-video export then ends at the corrected count; frames the pass found
        // missing count as left out.
        const PlayerHost::DecoderPass pass = job.picture.empty() && host && passesForFrame < 2
                                                 ? host->RunWaitingDecoderPass()
                                                 : PlayerHost::DecoderPass::None;
        if (pass == PlayerHost::DecoderPass::Stopped) {
            cancelled = true;
            break;
        }
        if (pass == PlayerHost::DecoderPass::Done) {
            ++passesForFrame;
            if (whole && frameCount > 0) {
                skipped += std::max(0, last - frameCount);
                last = frameCount;
            }
            --i;
            --k;
            continue;
        }
        passesForFrame = 0;
        if (job.picture.empty()) {
            ++skipped;
        } else {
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
            ++handed;
        }
        // The last percent waits for the encoder's end.
        percent = std::min(99, static_cast<int>(static_cast<float>(k + 1) / static_cast<float>(count) * 100));
        keepAlive(percent);
    }
    if (failure.empty() && !cancelled && !stopped && handed == 0)
        failure = wxString::Format(_("Frame %d could not be shown with its face mask."), first);

    // The frames handed over reach the encoder, and the encoder ends, while the window lives.
    if (failure.empty() && !cancelled) {
        while (!pipeline.WaitWritten(kWaitMs) && keepAlive(percent)) {
        }
    }
    const int encoderLimitMs = limitFor(static_cast<long long>(handed) * pictureSize.width * pictureSize.height * 3);
    // Waits for the encoder to end with the window alive; false when it did not end within its
    // limit (then stopped) or the user cancelled.
    bool encoderTimedOut = false;
    auto waitForEncoder = [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(encoderLimitMs);
        while (!encoder.WaitEnded(kWaitMs)) {
            if (!keepAlive(percent)) return false;
            if (std::chrono::steady_clock::now() > until) {
                encoderTimedOut = true;
                return false;
            }
        }
        return true;
    };
    // The frame shown before the export comes back (with its masks) while the encoder finishes
    // the frames it holds.
    bool restored = false;
    auto restoreShownFrame = [&] {
        if (restored) return;
        restored = true;
        GoToFrameWithAiUpdate(shownFrame);
    };
    bool encoderEnded = false;
    if (failure.empty() && !cancelled && pipeline.Finish()) {
        encoder.CloseInput();
        restoreShownFrame();
        waitForSourceAndAudio();
        encoderEnded = !cancelled && waitForEncoder();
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
            encoderEnded = waitForEncoder();
            if (!encoderEnded) {
                encoder.Cancel();
                encoder.Abort();
                if (encoderTimedOut)
                    failure = _("The frames could not be encoded.") + "\n" + ExportToolTimeOutText(encoderLimitMs / 1000);
            } else {
                const ProcessResult encode = encoder.Finish();
                failure = ToolFailureText(_("The frames could not be encoded."), encode);
                if (encode.started && encode.exitCode > 0) result = encode.exitCode;
            }
        }
    } else if (!encoderEnded) {
        encoder.Cancel();
        encoder.Abort();
        if (encoderTimedOut)
            failure = _("The frames could not be encoded.") + "\n" + ExportToolTimeOutText(encoderLimitMs / 1000);
    }
    if (cancelled) {
        result = 1;
    } else if (!failure.empty()) {
        progressDialog.reset();
        failed(failure);
        if (result == 0) result = -1;
    } else {
        // The progress window stays (Cancel in reach) until the muxing has ended.
        const ProcessResult encode = encoder.Finish();
        if (!encode.ok()) {
            progressDialog.reset();
            failed(ToolFailureText(_("The frames could not be encoded."), encode));
            result = encode.started && encode.exitCode > 0 ? encode.exitCode : -1;
        } else {
            // The audio is copied where the container holds its codec and ffmpeg copies it, else
            // encoded into the container's usual format; only when even that fails is the video
            // written without it (and the user told).
            ExportMuxAudio muxAudio;
            muxAudio.track = audio;
            muxAudio.encode = !ExportAudioCopies(extension, streams.audioCodec);
            muxAudio.encoder = ExportAudioEncoder(extension);
            if (!audio.empty()) {
                muxAudio.audioDelay = audioPlan.audioDelay;
                muxAudio.videoDelay = audioPlan.videoDelay;
                muxAudio.silenceBefore = audioPlan.silenceBefore;
            }
            const int muxLimitMs = limitFor(FileBytes(encoded) + FileBytes(audio));
            ProcessResult mux = runTool(MuxAudioArgv(ffmpeg, encoded, muxAudio, muxed), muxLimitMs);
            if (!mux.ok() && !audio.empty() && !muxAudio.encode && !cancelled && !mux.timedOut) {
                RemoveIfPresent(muxed);
                muxAudio.encode = true;
                mux = runTool(MuxAudioArgv(ffmpeg, encoded, muxAudio, muxed), muxLimitMs);
            }
            bool audioDropped = false;
            if (!mux.ok() && !audio.empty() && !cancelled && !mux.timedOut) {
                RemoveIfPresent(muxed);
                mux = runTool(MuxArgv(ffmpeg, encoded, wxString(), muxed), limitFor(FileBytes(encoded)));
                audioDropped = mux.ok();
            }
            wxFileName muxedName(muxed);
            const bool written = !cancelled && mux.ok() && muxedName.FileExists() && muxedName.GetSize() > 0;
            // Into place with the progress window still up: a move to another file system copies
            // the whole video, with the window answering and Cancel in reach.
            wxString moveFailure;
            const bool moved = written && MoveIntoPlace(muxed, path, &moveFailure, [&] { return keepAlive(99); });
            if (env.progress && !cancelled) env.progress(100, ExportFacesText(facesFound.load()));
            progressDialog.reset();
            if (cancelled) {
                result = 1;
            } else if (!written) {
                failed(ToolFailureText(_("The video could not be written."), mux, muxLimitMs));
                result = -1;
            } else if (!moved) {
                ExportMessage(env, cannotCreate + "\n" + moveFailure);
                result = 1;
            } else {
                result = 0;
                ExportCountAction(env, 6);
                wxString notes;
                if (audioDropped) notes = _("The audio could not be added to the video: the video has no audio.");
                if (!audio.empty() && !audioDropped && streams.audioStreams > 1)
                    notes += (notes.empty() ? "" : "\n") + ExportOtherAudioTracksText(streams.audioStreams);
                if (skipped > 0) notes += (notes.empty() ? "" : "\n") + ExportSkippedFramesText(skipped);
                if (detectionsFailed > 0)
                    notes += (notes.empty() ? "" : "\n") + ExportDetectionFailuresText(detectionsFailed);
                if (!notes.empty()) ExportMessage(env, notes);
            }
        }
    }
    // Tool runs the export did not wait for (it was cancelled or failed first) are stopped here;
    // what they left is removed with the rest.
    if (toolsRun.valid()) {
        toolsStop = true;
        const SourceAndAudio found = toolsRun.get();
        if (cutAudio.empty()) cutAudio = found.cutAudio;
    }
    RemoveIfPresent(encoded);
    RemoveIfPresent(muxed);
    if (!cutAudio.empty() && result != 0) RemoveIfPresent(cutAudio);

    progressDialog.reset();
    RemoveExportFrames(folder);
    if (top) top->SetCursor(wxNullCursor);
    restoreShownFrame();
    // The faces and failed detections of the exported frames alone (the frame shown again is not
    // one of them).
    exportFaceCount = static_cast<int>(facesFound.load());
    exportDetectionFailures = detectionsFailed.load();
    cover.Remove();
    exporting = false;
    if (top) {
        top->Refresh();
        top->Update();
    }
    return result;
}
