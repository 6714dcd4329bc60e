// The player's still-image export: the current frame with its effect, scaled and cropped by the
// export settings, written as BMP, JPEG, PNG, TIFF, XPM or (through ffmpeg) GIF; and the frame on
// the clipboard. Every file is written into the per-user folder first and then moved into place.

#include "app/player.h"

#include <memory>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <wx/busyinfo.h>
#include <wx/clipbrd.h>
#include <wx/filename.h>
#include <wx/imagxpm.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "app/export_flow.h"
#include "app/export_tools.h"
#include "app/file_patterns.h"
#include "controls/theme.h"
#include "dialogs/export_image_dialog.h"
#include "platform/child_process.h"
#include "platform/folders.h"

namespace {

std::string Utf8Path(const wxString& path) {
    const wxScopedCharBuffer b = path.utf8_str();
    return std::string(b.data(), b.length());
}

bool IsWritableImageExtension(const wxString& e) {
    return e == "bmp" || e == "jpg" || e == "jpeg" || e == "png" || e == "tif" || e == "tiff" || e == "xpm" ||
           e == "gif";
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
    // The type is the chosen filter's: a name without or with another extension is given the
    // filter's own ("All files" keeps the name, whose extension then decides).
    const std::vector<FilePatternEntry> entries = ImageSaveEntries();
    int filterIndex = 2;  // JPEG
    const wxString folder =
        exportSettings.defaultSaveFolder.empty() ? env.mediaFolder : exportSettings.defaultSaveFolder;
    const wxString path = ChooseExportFile(
        env, _("Export image as"), folder, env.mediaName + "_blurred." + entries[filterIndex].extensions.front(),
        BuildWildcard(entries, true), &filterIndex,
        [&entries](const wxString& chosen, int index) {
            return index >= 0 && index < static_cast<int>(entries.size()) ? PathForEntry(chosen, entries[index])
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

    if (reason.empty()) {
        // Written beside the per-user files, then moved onto the chosen name.
        const wxString temporary = folder + "/_plovex_export." + extension;
        RemoveIfPresent(temporary);
        try {
            const cv::Mat picture = ExportPicture(displayBuffer, width, height, exportSettings, false);
            if (extension == "gif") {
                const wxString png = folder + "/tmp.png";
                if (!cv::imwrite(Utf8Path(png), picture)) {
                    reason = _("The temporary picture could not be written.");
                } else {
                    const std::string ffmpeg = FindTool("ffmpeg");
                    if (ffmpeg.empty()) {
                        reason = _("The ffmpeg program was found neither beside the program nor on the PATH.");
                    } else {
                        const ProcessResult r = RunProcess(GifConvertArgv(ffmpeg, png, temporary));
                        if (!r.ok()) {
                            reason = wxString::Format(_("ffmpeg could not convert the picture (exit code %d)."),
                                                      r.exitCode);
                            const wxString tail = ToolErrorTail(r.error);
                            if (!tail.empty()) reason += "\n" + tail;
                        }
                    }
                }
                RemoveIfPresent(png);  // the intermediate picture does not outlive the export
            } else if (extension == "xpm") {
                // OpenCV has no XPM writer; the toolkit's image class has one.
                cv::Mat rgb;
                cv::cvtColor(picture, rgb, cv::COLOR_BGR2RGB);
                wxImage image(rgb.cols, rgb.rows, rgb.data, true);
                if (!wxImage::FindHandler(wxBITMAP_TYPE_XPM)) wxImage::AddHandler(new wxXPMHandler);
                wxLogNull quiet;
                if (!image.SaveFile(temporary, wxBITMAP_TYPE_XPM)) reason = _("The XPM file could not be written.");
            } else if (!cv::imwrite(Utf8Path(temporary), picture)) {
                reason = _("The picture could not be written.");
            }
        } catch (const std::exception& e) {
            reason = wxString::FromUTF8(e.what());
        }
        wxString moveFailure;
        if (reason.empty() && !MoveIntoPlace(temporary, path, &moveFailure))
            reason = wxString::Format(_("The file %s cannot be written."), path) + "\n" + moveFailure;
        RemoveIfPresent(temporary);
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
    return reason.empty();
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
    bool ok = false;
    if (displayBuffer && width > 0 && height > 0) {
        wxImage image(width, height, displayBuffer, true);
        wxLogNull quiet;
        ok = image.SaveFile(path);
    }
    if (!ok) ExportMessage(GetExportEnvironment(), _("A problem occured during saving"));
    return ok;
}
