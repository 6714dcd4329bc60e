#include "app/export_tools.h"

#include <algorithm>
#include <cstdio>

#include "core/image_processing.h"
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

namespace {

Argv ToolStart(const std::string& ffmpeg) {
    return Argv{ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error"};
}

std::string Utf8(const wxString& s) {
    const wxScopedCharBuffer buffer = s.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

}  // namespace

std::string MediaArgument(const wxString& path) {
    wxFileName name(path);
    if (!name.IsAbsolute()) name.MakeAbsolute();
    return "file:" + Utf8(name.GetFullPath());
}

int ExportQualityValue(int quality, bool avi) {
    static const int kQscale[10] = {31, 28, 25, 22, 19, 16, 13, 10, 5, 1};
    static const int kCrf[10] = {55, 50, 45, 40, 35, 30, 25, 20, 15, 10};
    const int i = std::clamp(quality, 1, 10) - 1;
    return avi ? kQscale[i] : kCrf[i];
}

std::string FormatExportNumber(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    std::string s(text);
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
}

wxString ExportExtension(const wxString& path) {
    return wxFileName(path).GetExt().Lower();
}

bool IsAviExtension(const wxString& extension) { return extension.IsSameAs("avi", false); }

wxString WithDefaultExtension(const wxString& path, const wxString& extension) {
    if (path.empty() || extension.empty() || wxFileName(path).HasExt()) return path;
    return path + "." + extension;
}

Argv AudioCutArgv(const std::string& ffmpeg, const wxString& audio, float t0, float t1, const wxString& cutAudio) {
    Argv argv = ToolStart(ffmpeg);
    argv.insert(argv.end(), {"-i", MediaArgument(audio), "-ss", FormatExportNumber(t0), "-to",
                             FormatExportNumber(t1), "-acodec", "copy", "-y", MediaArgument(cutAudio)});
    return argv;
}

namespace {
Argv EncodeFrom(const std::string& ffmpeg, float fps, const char* demuxer, const wxString& input, int quality,
                bool avi, const wxString& video) {
    Argv argv = ToolStart(ffmpeg);
    argv.insert(argv.end(), {"-framerate", FormatExportNumber(fps), "-f", demuxer, "-i", MediaArgument(input)});
    const std::string value = std::to_string(ExportQualityValue(quality, avi));
    if (avi)
        argv.insert(argv.end(), {"-qscale", value, "-an"});
    else
        argv.insert(argv.end(), {"-crf", value, "-vf", "format=yuv420p"});
    argv.insert(argv.end(), {"-y", MediaArgument(video)});
    return argv;
}
}  // namespace

Argv EncodeArgv(const std::string& ffmpeg, float fps, const wxString& framePattern, int quality, bool avi,
                const wxString& video) {
    return EncodeFrom(ffmpeg, fps, "image2", framePattern, quality, avi, video);
}

Argv EncodeStreamArgv(const std::string& ffmpeg, float fps, const wxString& stream, int quality, bool avi,
                      const wxString& video) {
    return EncodeFrom(ffmpeg, fps, "image2pipe", stream, quality, avi, video);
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

wxString ExportFrameFile(const wxString& folder, int n) {
    return folder + "/" + wxString::Format("_plovex_image_%06d.jpg", n);
}

wxString ExportFramePattern(const wxString& folder) { return folder + "/_plovex_image_%06d.jpg"; }

wxString ExportFrameStream(const wxString& folder) { return folder + "/_plovex_image_stream"; }

wxString ExportEncodedVideo(const wxString& folder, const wxString& extension) {
    return folder + "/_plovex_video_3." + extension;
}

wxString ExportMuxedVideo(const wxString& folder, const wxString& extension) {
    return folder + "/_plovex_video_4." + extension;
}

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
    for (bool more = dir.GetFirst(&name, "_plovex_image_*", wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        names.Add(name);
    int removed = 0;
    for (const wxString& n : names)
        if (wxRemoveFile(folder + "/" + n)) ++removed;
    return removed;
}

bool RemoveIfPresent(const wxString& path) {
    if (path.empty() || !wxFileName::FileExists(path)) return true;
    return wxRemoveFile(path);
}

bool MoveIntoPlace(const wxString& from, const wxString& to) {
    if (!wxFileExists(from)) return false;
    {
        wxLogNull quiet;
        if (wxRenameFile(from, to, true)) return true;
        // Another file system: copy beside the target, then rename over it, so a failed copy
        // never leaves a half-written target.
        const wxString beside = to + ".part";
        if (wxCopyFile(from, beside, true)) {
            if (wxRenameFile(beside, to, true)) {
                wxRemoveFile(from);
                return true;
            }
            wxRemoveFile(beside);
        }
    }
    return false;
}

wxString ToolErrorTail(const std::string& error, int lines) {
    wxString text = wxString::FromUTF8(error.data(), error.size());
    text.Trim();
    wxArrayString parts = wxSplit(text, '\n', '\0');
    wxString tail;
    const int from = std::max(0, static_cast<int>(parts.size()) - lines);
    for (int i = from; i < static_cast<int>(parts.size()); ++i) {
        if (!tail.empty()) tail += "\n";
        tail += parts[i].Strip(wxString::both);
    }
    return tail;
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
    return dialog ? dialog->ShowModal() : wxID_CANCEL;
}

bool ExportConfirmCancel(const ExportEnvironment& env) {
    if (env.confirmCancel) return env.confirmCancel();
    return wxMessageBox(_("Do you really want to cancel?"), wxEmptyString, wxYES_NO | wxICON_QUESTION | wxSTAY_ON_TOP) ==
           wxYES;
}

void ExportCountAction(const ExportEnvironment& env, int action) {
    if (env.countAction) env.countAction(action);
}

// ---------------------------------------------------------------------------------------------
// Pictures

namespace {
cv::Mat EvenSized(const cv::Mat& m) {
    if (m.cols % 2 == 0 && m.rows % 2 == 0) return m;
    cv::Mat out;
    cv::resize(m, out, cv::Size(m.cols + m.cols % 2, m.rows + m.rows % 2), 0, 0, cv::INTER_CUBIC);
    return out;
}
}  // namespace

cv::Mat ExportPicture(const unsigned char* display, int width, int height, const ExportSettings& s, bool evenSides) {
    cv::Mat frame(height, width, CV_8UC3);
    BufferToMat(display, frame);
    return ExportPictureInPlace(frame, s, evenSides);
}

cv::Mat ExportPictureInPlace(cv::Mat& frame, const ExportSettings& s, bool evenSides) {
    const ExportGeometry g = ComputeExportGeometry(frame.cols, frame.rows, s);
    cv::Mat scaled = frame;
    if (g.resize) cv::resize(frame, scaled, g.scaledSize, 0, 0, cv::INTER_CUBIC);
    const cv::Rect all(0, 0, scaled.cols, scaled.rows);
    const cv::Rect rect = g.rect & all;
    cv::Mat picture = rect == all ? scaled : scaled(rect).clone();
    if (evenSides) picture = EvenSized(picture);
    cv::cvtColor(picture, picture, cv::COLOR_RGB2BGR);
    return picture;
}
