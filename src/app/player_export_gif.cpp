// The player's animated GIF export: the GIF dialog on the frame shown (range, rate, step, ping
// pong, crop and size), the file choice with the ".gif" extension forced, and the frames of the
// range exported through the same path as the video export.

#include "app/player.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include "app/export_flow.h"
#include "app/export_tools.h"
#include "app/file_patterns.h"
#include "dialogs/export_gif_dialog.h"

void Player::ExportGifDialog() {
    if (!videoLoaded || !displayBuffer || width <= 0 || height <= 0) return;
    ExportEnvironment& env = GetExportEnvironment();
    exportSettings.srcWidth = width;
    exportSettings.srcHeight = height;
    if (frameCount > 0) exportSettings.frameCount = frameCount;
    if (fps > 0.0f) exportSettings.fps = fps;
    if (exportSettings.endFrame < exportSettings.startFrame || exportSettings.endFrame > frameCount) {
        exportSettings.startFrame = 1;
        exportSettings.endFrame = frameCount;
    }
    if (layerManager)
        SelectionRange(layerManager->GetSelectionStart(), layerManager->GetSelectionEnd(),
                       layerManager->GetTimelineFrameCount(), &exportSettings.startFrame, &exportSettings.endFrame);

    {
        wxImage frame(width, height, displayBuffer, true);
        ExportGIFDialog dialog(wxGetTopLevelParent(this), frame, exportSettings, wxID_ANY, wxSize(width, height),
                               _("Export animated GIF"));
        dialog.ApplyFrameStep(exportSettings);
        if (RunExportDialog(env, dialog, GetParent()) != wxID_OK) return;
        dialog.StoreChoices(exportSettings);
    }

    int filterIndex = 0;
    const wxString path = ChooseExportFile(
        env, _("Export animated GIF"), exportSettings.defaultSaveFolder, env.mediaName + "_blurred.gif",
        BuildWildcard({GifSaveEntry()}, true), &filterIndex,
        [](const wxString& chosen, int) { return ForceExtension(chosen, "gif"); }, GetParent());
    if (path.empty()) return;
    SetLastSavePath(wxFileName(path).GetPath());
    // Every failure of the export is reported by it, under the GIF's own heading; a cancel the
    // user confirmed is no failure and shows nothing.
    exportFailureHeading = _("Cannot export the animated GIF, sorry. \n");
    const int result = ExportFrames(path);
    exportFailureHeading.clear();
    if (result == 0) ExportLaunch(env, path);
}
