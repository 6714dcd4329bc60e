/*
 * Offers a table of presets that fix the output size, the crop ratio and the longest duration, so
 * the user sets just the preset, the start, the duration and the crop position. OnPreset() turns
 * the chosen entry into the crop state of the base class and redraws the preview. Changes of
 * preset, start or duration end in CheckDuration(), which shows or hides the warning, and OnOK()
 * tests the same limit again before the dialog may close. The range is kept in whole seconds and
 * becomes frames in StoreChoices().
 */
#include "dialogs/export_social_dialog.h"

#include "controls/message_box.h"
#include "controls/radio_button.h"
#include "controls/slider.h"
#include "controls/spin_ctrl.h"
#include "controls/theme.h"
#include "dialogs/dialog_rows.h"
#include "dialogs/export_range.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(ExportSocialNetworkDialog, ExportCropDialog)
    EVT_SPIN(ID_EXPORT_START, ExportSocialNetworkDialog::OnStartChanged)
    EVT_SPIN(ID_EXPORT_DURATION, ExportSocialNetworkDialog::OnDurationChanged)
    EVT_CHECKBOX(ID_EXPORT_PRESET, ExportSocialNetworkDialog::OnPreset)
wxEND_EVENT_TABLE()

ExportSocialNetworkDialog::ExportSocialNetworkDialog(wxWindow* parent, const wxImage& frame, ExportSettings settings,
                                                     int count, const SocialExportPreset* table, wxWindowID id,
                                                     wxSize frameSize, const wxString& title, const wxPoint& pos,
                                                     const wxSize& size)
    : ExportCropDialog(parent, frame, settings, frameSize.x, frameSize.y, title, pos, size) {
    assert(count >= 1 && table);
    if (id != wxID_ANY) SetId(id);
    presetCount = std::max(1, count);
    // Just the pointer is kept, and ChosenPreset() reads through it later, so the table has to
    // outlive the dialog.
    presets = table;
    frameCount = std::max(1, settings.frameCount);
    fps = RangeRate(settings.fps);
    wxPanel* panel = frame_.panel;

    auto* column = new wxBoxSizer(wxVERTICAL);
    // All labels are added before data() is taken, because a growing vector may move its elements.
    for (int i = 0; i < presetCount; ++i) presetLabels.push_back(wxGetTranslation(presets[i].label));
    presetChoice = new MyRadioButton(panel, ID_EXPORT_PRESET, presetCount, presetLabels.data());
    presetChoice->SetMinSize(presetChoice->GetBestLayoutSize());
    column->Add(presetChoice, 0, wxALL, 10);
    column->AddSpacer(18 * presetCount);

    const int seconds = RangeSeconds(frameCount, fps);
    const int first = std::clamp(settings.startFrame, 1, frameCount);
    // The lower bound is the first frame, so a stored range of 50 to 20 becomes 50 to 50 and its
    // length is never below one frame.
    const int last = std::clamp(settings.endFrame, first, frameCount);
    startField = AddNumberRow(panel, column, _("Start (sec)"), ID_EXPORT_START, RangeSeconds(first, fps), 0, seconds);
    durationField = AddNumberRow(panel, column, _("Duration (sec)"), ID_EXPORT_DURATION,
                                 RangeSeconds(last - first + 1, fps), 1, std::max(1, seconds));
    BindTabCycle(this, {startField, durationField});

    warning = new wxStaticText(panel, wxID_ANY, " " + _("Duration is too long for this export type") + " ");
    warning->SetFont(DialogSmallFont());
    column->Add(warning, 0, wxTOP | wxALIGN_CENTER_HORIZONTAL, 2);
    BuildPositionRows(column);
    BuildButtonRow(column);
    FinishLayout(column);
    // Runs the handler once for the initial selection, so that the crop state, the warning and the
    // preview match it. This has to wait until the slider, the warning and the duration field
    // exist.
    wxCommandEvent none;
    OnPreset(none);
}

// The clamp keeps the index inside the table, so a selection of -1 yields the first preset.
const SocialExportPreset& ExportSocialNetworkDialog::ChosenPreset() const {
    return presets[std::clamp(presetChoice->GetSelection(), 0, presetCount - 1)];
}

// A limit of -1 means no limit. The limit itself is allowed: with 60, a duration of 60 passes and
// 61 does not.
bool ExportSocialNetworkDialog::DurationTooLong() const {
    const int limit = ChosenPreset().limit;
    return limit != -1 && durationField->GetValue() > limit;
}

void ExportSocialNetworkDialog::OnPreset(wxCommandEvent&) {
    const SocialExportPreset& p = ChosenPreset();
    outWidth = p.width;
    outHeight = p.height;
    cropRatio = static_cast<float>(p.width) / static_cast<float>(p.height);
    cropOn = cropRatio != frameRatio;
    // The crop rectangle in frame pixels: the largest of the preset's ratio inside the frame.
    if (cropRatio > frameRatio) {
        // The preset is wider than the frame: the full width stays and the height is cut. A square
        // preset on a 1080 x 1920 frame keeps 1080 x 1080.
        cropWidth = srcWidth;
        cropHeight = CropRound(srcWidth / cropRatio);
    } else {
        // The preset is as wide as the frame or narrower: the full height stays. A square preset
        // on a 1920 x 1080 frame also keeps 1080 x 1080.
        cropHeight = srcHeight;
        cropWidth = CropRound(srcHeight * cropRatio);
    }
    // Looser than the exact test for cropOn: an 854 x 480 frame and a 16:9 preset differ by about
    // 0.0014, so cropping is on while the slider is disabled, with next to nothing to move.
    const bool movable = std::fabs(frameRatio - cropRatio) >= 0.005f;
    if (positionSlider->IsEnabled() != movable) positionSlider->Enable(movable);
    CheckDuration();
    UpdatePreview();
    Refresh();
    // Refresh() only marks the window for repainting; Update() paints it at once.
    Update();
}

// The warning is hidden by painting its text in the panel's colour, so it keeps its place and the
// layout does not move.
void ExportSocialNetworkDialog::ShowWarning(bool shown) {
    warningShown = shown;
    const wxColour panelColour = GetThemeColor(WINDOW_BACKGROUND_COLOR);
    warning->SetBackgroundColour(shown ? GetThemeColor(ERROR_BACKGROUND_COLOR) : panelColour);
    warning->SetForegroundColour(shown ? *wxWHITE : panelColour);
    durationField->SetBackgroundColour(GetThemeColor(shown ? ERROR_BACKGROUND_COLOR : DARK_BACKGROUND_COLOR));
    warning->Refresh();
    durationField->Refresh();
}

void ExportSocialNetworkDialog::CheckDuration() { ShowWarning(DurationTooLong()); }

void ExportSocialNetworkDialog::SelectFirstPreset(ExportSettings) { presetChoice->SetSelection(0); }

// With 1800 frames at 30 fps, start 50 and duration 20 would run past the end, so the duration
// becomes 10. The limit is checked afterwards, as a shortened duration may now be allowed.
void ExportSocialNetworkDialog::OnStartChanged(wxSpinEvent&) {
    const int start = startField->GetValue();
    if (RangeStartFrame(start + durationField->GetValue(), fps) > frameCount)
        durationField->SetValue(RangeDurationLimit(start, frameCount, fps));
    CheckDuration();
}

void ExportSocialNetworkDialog::OnDurationChanged(wxSpinEvent&) {
    durationField->SetValue(durationField->GetValue());
    CheckDuration();
}

wxString ClipTooLongText(int seconds, int limit) {
    // The plural form needs an unsigned count, so negatives count as 0 here. Each number has its
    // own sentence because each needs its own plural form.
    const unsigned s = static_cast<unsigned>(std::max(seconds, 0)), l = static_cast<unsigned>(std::max(limit, 0));
    return wxString::Format(wxPLURAL("The clip is %d second long.", "The clip is %d seconds long.", s), seconds) + " " +
           wxString::Format(wxPLURAL("This export type allows at most %d second.",
                                     "This export type allows at most %d seconds.", l),
                            limit);
}

// A refusal is counted, explained in a message and leaves the dialog open.
void ExportSocialNetworkDialog::OnOK(wxCommandEvent& event) {
    if (DurationTooLong()) {
        ++refusals;
        ShowMessage(ClipTooLongText(durationField->GetValue(), ChosenPreset().limit));
        return;
    }
    ExportCropDialog::OnOK(event);
}

void ExportSocialNetworkDialog::StoreChoices(ExportSettings& s) const {
    // Start 0 converts to frame 0, which the clamp raises to 1, the first frame number. At 30 fps,
    // start 0 and duration 10 then store frames 1 to 300, if the clip has that many.
    const int first = std::clamp(RangeStartFrame(startField->GetValue(), fps), 1, frameCount);
    s.startFrame = first;
    s.endFrame = std::clamp(RangeEndFrame(first, durationField->GetValue(), fps), first, frameCount);
    s.outWidth = outWidth;
    s.outHeight = outHeight;
    s.scale = scale;
    s.cropOn = cropOn;
    s.cropPosition = positionSlider->GetValue();
}
