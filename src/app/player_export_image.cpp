// The player's still-image export: the current frame with its effect, scaled and cropped by the
// export settings, written as BMP, JPEG, PNG, TIFF, XPM or (through ffmpeg) GIF; and the frame on
// the clipboard. A picture is encoded in memory and written whole (WriteWholeFile): the file the
// user had is replaced only by a complete new one. The GIF's ffmpeg run has a time limit and,
// when it takes more than a moment, a progress window with Cancel.

#include "app/player.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <wx/busyinfo.h>
#include <wx/clipbrd.h>
#include <wx/filename.h>
#include <wx/imagxpm.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/progdlg.h>

#include "app/export_flow.h"
#include "app/export_tools.h"
#include "app/file_patterns.h"
#include "app/file_write_problem.h"
#include "controls/theme.h"
#include "core/image_codecs.h"
#include "dialogs/export_image_dialog.h"
#include "platform/child_process.h"
#include "platform/folders.h"
#include "platform/whole_file_write.h"

namespace {

std::string Utf8Path(const wxString& path) {
    const wxScopedCharBuffer b = path.utf8_str();
    return std::string(b.data(), b.length());
}

bool IsWritableImageExtension(const wxString& e) {
    return e == "bmp" || e == "jpg" || e == "jpeg" || e == "png" || e == "tif" || e == "tiff" || e == "xpm" ||
           e == "gif";
}

std::string FilePath(const wxString& path) {
    const wxScopedCharBuffer b = path.fn_str();
    return std::string(b.data(), b.length());
}

// The picture (BGR) in the file format of the extension, in memory: OpenCV's encoders, and the
// toolkit's for XPM, which OpenCV does not write. False when the encoder refuses.
bool EncodePicture(const cv::Mat& picture, const wxString& extension, std::string* bytes) {
    if (extension == "xpm") {
        cv::Mat rgb;
        cv::cvtColor(picture, rgb, cv::COLOR_BGR2RGB);
        wxImage image(rgb.cols, rgb.rows, rgb.data, true);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_XPM)) wxImage::AddHandler(new wxXPMHandler);
        wxMemoryOutputStream stream;
        wxLogNull quiet;
        if (!image.SaveFile(stream, wxBITMAP_TYPE_XPM)) return false;
        bytes->resize(stream.GetSize());
        return stream.CopyTo(&(*bytes)[0], bytes->size()) == bytes->size();
    }
    std::vector<uchar> encoded;
    if (!EncodeImage("." + Utf8Path(extension), picture, &encoded)) return false;
    bytes->assign(encoded.begin(), encoded.end());
    return true;
}

// Writes the picture to `path` whole (nothing replaces the file there unless all of it was
// written); the reason when it failed, else empty.
wxString WritePicture(const cv::Mat& picture, const wxString& extension, const wxString& path) {
    std::string bytes;
    if (!EncodePicture(picture, extension, &bytes))
        return extension == "xpm" ? wxString(_("The XPM file could not be written."))
                                  : wxString(_("The picture could not be written."));
    const FileWriteResult written = WriteWholeFile(FilePath(path), bytes);
    if (written.ok()) return wxString();
    return wxString::Format(_("The file %s cannot be written."), path) + "\n" + FileWriteProblem(path, written);
}

// While the GIF conversion runs: the environment's progress hook when it has one, otherwise, once
// the conversion has taken half a second (a usual one takes less), a progress window with Cancel
// (`beforeShown` runs first: it takes the busy note away). False once Cancel was pressed.
class ConversionProgress {
public:
    ConversionProgress(const ExportEnvironment& env, wxWindow* parent, std::function<void()> beforeShown)
        : env_(env), parent_(parent), beforeShown_(std::move(beforeShown)), start_(std::chrono::steady_clock::now()) {}
    bool KeepGoing() {
        if (env_.progress) return env_.progress(0, _("Exporting image..."));
        if (!dialog_) {
            if (std::chrono::steady_clock::now() - start_ < std::chrono::milliseconds(500)) return true;
            if (beforeShown_) beforeShown_();
            dialog_ = std::make_unique<wxProgressDialog>(" ", _("Exporting image..."), 100, parent_,
                                                         wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE);
        }
        return dialog_->Pulse();
    }

private:
    const ExportEnvironment& env_;
    wxWindow* parent_;
    std::function<void()> beforeShown_;
    std::chrono::steady_clock::time_point start_;
    std::unique_ptr<wxProgressDialog> dialog_;
};

// The GIF: the picture as "tmp.png" in the per-user folder, turned into a GIF there by ffmpeg and
// moved into place. Neither file of the per-user folder outlives the export. The conversion has a
// time limit (the environment's, else ExportToolTimeLimitMs for the picture) and asks `progress`
// while it runs: Cancel stops it, *cancelled is set and the reason stays empty.
wxString WriteGif(const cv::Mat& picture, const wxString& folder, const wxString& path, const ExportEnvironment& env,
                  ConversionProgress& progress, bool* cancelled) {
    wxString reason;
    const wxString png = folder + "/tmp.png";
    const wxString temporary = folder + "/_plovex_export.gif";
    RemoveIfPresent(temporary);
    std::string bytes;
    FileWriteResult written;
    if (!EncodePicture(picture, "png", &bytes)) {
        reason = _("The temporary picture could not be written.");
    } else if (!(written = WriteWholeFile(FilePath(png), bytes)).ok()) {
        reason = wxString(_("The temporary picture could not be written.")) + "\n" + FileWriteProblem(png, written);
    } else {
        const std::string ffmpeg = FindTool("ffmpeg");
        if (ffmpeg.empty()) {
            reason = _("The ffmpeg program was found neither beside the program nor on the PATH.");
        } else {
            ProcessOptions options;
            options.timeoutMs = ExportToolTimeLimitMs(static_cast<long long>(bytes.size()), env.toolTimeLimitMs);
            options.keepGoing = [&progress] { return progress.KeepGoing(); };
            const ProcessResult r = RunProcess(GifConvertArgv(ffmpeg, png, temporary), options);
            if (r.cancelled) {
                *cancelled = true;
            } else if (r.timedOut) {
                reason = ExportToolTimeOutText(options.timeoutMs / 1000);
            } else if (!r.ok()) {
                reason = wxString::Format(_("ffmpeg could not convert the picture (exit code %d)."), r.exitCode);
                const wxString tail = ToolErrorTail(r.error);
                if (!tail.empty()) reason += "\n" + tail;
            }
        }
    }
    RemoveIfPresent(png);
    wxString moveFailure;
    if (reason.empty() && !*cancelled && !MoveIntoPlace(temporary, path, &moveFailure))
        reason = wxString::Format(_("The file %s cannot be written."), path) + "\n" + moveFailure;
    RemoveIfPresent(temporary);
    return reason;
}

}  // namespace

void Player::ExportImageDialog() {
    if ((!videoLoaded && !imageLoaded) || !displayBuffer || width <= 0 || height <= 0) return;
    ExportEnvironment& env = GetExportEnvironment();
    exportSettings.srcWidth = width;
    exportSettings.srcHeight = height;

    {
        wxImage frame(width, height, displayBuffer, true);
        ::ExportImageDialog dialog(wxGetTopLevelParent(this), frame, exportSettings, wxID_ANY, width, height,
                                   _("Export image"), wxDefaultPosition, wxSize(240, 353));
        if (RunExportDialog(env, dialog, GetParent()) != wxID_OK) return;
        dialog.StoreCropChoices(exportSettings);
    }

    // The proposed name carries the selected filter's extension; the first folder is the media's.
    // A typed extension the writer has decides the type; the proposed name, a name without an
    // extension or with another one take the chosen filter's (PathForEntry; "All files" keeps the
    // name, whose extension then decides).
    const std::vector<FilePatternEntry> entries = ImageSaveEntries();
    int filterIndex = 2;  // JPEG
    const wxString folder =
        exportSettings.defaultSaveFolder.empty() ? env.mediaFolder : exportSettings.defaultSaveFolder;
    const wxString offered = env.mediaName + "_blurred." + entries[filterIndex].extensions.front();
    const wxString path = ChooseExportFile(
        env, _("Export image as"), folder, offered, BuildWildcard(entries, true), &filterIndex,
        [&entries, &offered](const wxString& chosen, int index) {
            return index >= 0 && index < static_cast<int>(entries.size())
                       ? PathForEntry(chosen, entries[index], offered)
                       : chosen;
        },
        GetParent());
    if (path.empty()) return;
    ExportImage(path);
    SetLastSavePath(wxFileName(path).GetPath());
}

bool Player::ExportImage(wxString path) {
    ExportEnvironment& env = GetExportEnvironment();
    exporting = true;
    wxWindow* top = wxGetTopLevelParent(this);
    if (top) top->SetCursor(wxCursor(wxCURSOR_WAIT));
    std::unique_ptr<wxBusyInfo> busy;
    if (env.showBusyInfo)
        busy = std::make_unique<wxBusyInfo>(wxBusyInfoFlags()
                                                .Parent(top)
                                                .Title("<b>" + wxString(_("Exporting image...")) + "</b>")
                                                .Text(_("Please wait..."))
                                                .Foreground(GetThemeColor(TEXT_ENABLED_COLOR))
                                                .Background(GetThemeColor(WINDOW_BACKGROUND_COLOR))
                                                .Transparency(255));

    wxString reason;
    wxFileName output(path);
    output.MakeAbsolute();
    path = output.GetFullPath();
    const wxString extension = ExportExtension(path);
    const wxString folder = GetUserDataFolder();
    if (!displayBuffer || width <= 0 || height <= 0) {
        reason = _("No picture is shown.");
    } else if (!IsWritableImageExtension(extension)) {
        reason = extension.empty() ? wxString(_("The file name has no extension."))
                                   : wxString::Format(_("The format \"%s\" cannot be written."), extension);
    } else if (folder.empty()) {
        reason = _("The per-user folder cannot be created.");
    } else if (const wxString problem = OutputFileProblem(path); !problem.empty()) {
        reason = problem;
    } else if (!Render()) {
        reason = _("The frame could not be shown with its face mask.");
    }

    bool cancelled = false;
    if (reason.empty()) {
        try {
            const cv::Mat picture = ExportPicture(displayBuffer, width, height, exportSettings, false);
            ConversionProgress progress(env, GetParent() ? GetParent() : top, [&busy] { busy.reset(); });
            reason = extension == "gif" ? WriteGif(picture, folder, path, env, progress, &cancelled)
                                        : WritePicture(picture, extension, path);
        } catch (const std::exception& e) {
            reason = wxString::FromUTF8(e.what());
        }
    }

    busy.reset();
    if (!reason.empty()) ExportMessage(env, wxString(_("A problem occured during saving")) + "\n" + reason);
    if (top) {
        top->Refresh();
        top->Update();
        top->SetCursor(wxNullCursor);
    }
    ExportCountAction(env, 4);
    UpdateToolCursor();
    exporting = false;
    // Cancel in the GIF conversion's progress window: nothing written, nothing to say.
    return reason.empty() && !cancelled;
}

void Player::CopyToClipboard() {
    if (!wxTheClipboard->Open()) return;
    wxImage image;
    if (displayBuffer && width > 0 && height > 0) image = wxImage(width, height, displayBuffer, true);
    if (image.IsOk()) {
        wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(image)));
        wxTheClipboard->Flush();
    } else {
        ExportMessage(GetExportEnvironment(), _("Copy to clipboard failed"));
    }
    wxTheClipboard->Close();
}

bool Player::SaveDisplayedFrame(const wxString& path) {
    // The toolkit's writer for the extension, into memory; then the file whole.
    bool ok = false;
    if (displayBuffer && width > 0 && height > 0) {
        wxImage image(width, height, displayBuffer, true);
        wxLogNull quiet;
        const wxImageHandler* handler = wxImage::FindHandler(wxFileName(path).GetExt().Lower(), wxBITMAP_TYPE_ANY);
        wxMemoryOutputStream stream;
        if (handler && image.SaveFile(stream, handler->GetType())) {
            std::string bytes(stream.GetSize(), '\0');
            ok = stream.CopyTo(&bytes[0], bytes.size()) == bytes.size() && WriteWholeFile(FilePath(path), bytes).ok();
        }
    }
    if (!ok) ExportMessage(GetExportEnvironment(), _("A problem occured during saving"));
    return ok;
}
