/*
 * Builds the column of the animated GIF export and keeps its playing-time text current. The
 * constructor clamps the stored settings, then puts the linked range fields and the ping pong,
 * frame step and FPS controls above the crop and size rows of the base class. A range event goes
 * first to ExportRangeFields, which brings frames and seconds into step, and then to
 * UpdateDurations(), which reads the controls afresh. The choices live in the controls, so
 * StoreChoices() reads them back from there once OnOK() has let the range through.
 */
#include "dialogs/export_gif_dialog.h"

#include "controls/slider.h"
#include "controls/spin_ctrl.h"
#include "controls/theme.h"
#include "dialogs/dialog_rows.h"

#include <algorithm>

#include "controls/check_box.h"
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// Events not listed here go on to the table of ExportCropDialog. Both frame fields share one
// handler because the range is judged as a pair.
wxBEGIN_EVENT_TABLE(ExportGIFDialog, ExportCropDialog)
    EVT_SPIN(ID_EXPORT_FROM, ExportGIFDialog::OnFrameRangeChanged)
    EVT_SPIN(ID_EXPORT_TO, ExportGIFDialog::OnFrameRangeChanged)
    EVT_SPIN(ID_EXPORT_START, ExportGIFDialog::OnStartChanged)
    EVT_SPIN(ID_EXPORT_DURATION, ExportGIFDialog::OnInputDurationChanged)
    EVT_SPIN(ID_EXPORT_GIF_FPS, ExportGIFDialog::OnFpsChanged)
    EVT_SLIDER(ID_EXPORT_FRAME_STEP, ExportGIFDialog::OnFrameStep)
    EVT_CHECKBOX(ID_EXPORT_PING_PONG, ExportGIFDialog::OnPingPong)
wxEND_EVENT_TABLE()

ExportGIFDialog::ExportGIFDialog(wxWindow* parent, const wxImage& frame, ExportSettings settings, wxWindowID,
                                 wxSize frameSize, const wxString& title, const wxPoint& pos, const wxSize& size,
                                 long)
    : ExportCropDialog(parent, frame, settings, frameSize.x, frameSize.y, title, pos, size) {
    wxPanel* panel = frame_.panel;
    frameCount = std::max(1, settings.frameCount);
    fps = RangeRate(settings.fps);
    // A rate below 1 becomes 10 and one above 24 becomes 24, so 0 gives 10 and 30 gives 24, which
    // fits the field's range of 1 to 24.
    const int gifFps = settings.gifFps < 1 ? 10 : std::min(settings.gifFps, 24);
    // The size fields accept down to 128 pixels on the shorter side.
    if (frameRatio > 1.0f) {
        // Scaling the longer side keeps both minimums in the frame's ratio: a 1920 x 1080 frame
        // gives about 227.6 x 128 before rounding.
        sizeTextMinWidth_ = CropRound(128 * frameRatio);
        sizeTextMinHeight_ = 128;
    } else {
        sizeTextMinWidth_ = 128;
        sizeTextMinHeight_ = CropRound(128 / frameRatio);
    }
    // Each end is clamped by itself, so a stored range of 40 to 20 in a 100-frame clip stays out
    // of order, and OnOK() keeps the dialog open until it is corrected.
    const int first = std::clamp(settings.startFrame, 1, frameCount);
    const int last = std::clamp(settings.endFrame, 1, frameCount);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->AddSpacer(30);
    range.Build(panel, column, _("Input duration (sec)"), first, last, frameCount, fps);
    column->AddSpacer(20);

    pingPongBox = new MyCheckBox(panel, ID_EXPORT_PING_PONG, _("Ping pong"), wxDefaultSize,
                                 GetThemeColor(DARK_BACKGROUND_COLOR), GetThemeColor(TEXT_DISABLED_COLOR));
    pingPongBox->SetValue(settings.pingPong);
    column->Add(pingPongBox, 0, wxALL, 10);
    column->AddSpacer(10);

    frameStepSlider = new MySlider(panel, ID_EXPORT_FRAME_STEP, _("Frame step"), std::clamp(settings.frameStep, 1, 100),
                                   1, 100, wxDefaultPosition,
                                   wxSize(SliderWidthForTexts(_("Frame step"), "100", 1, 120), 27), 1, true);
    frameStepSlider->SetValueText(wxString::Format("%d", frameStepSlider->GetValue()));
    column->Add(frameStepSlider, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 2);
    column->AddSpacer(6);

    gifFpsField = AddNumberRow(panel, column, _("FPS"), ID_EXPORT_GIF_FPS, gifFps, 1, 24);
    column->AddSpacer(6);

    auto* caption = new wxStaticText(panel, wxID_ANY, _("Output duration (sec)"));
    caption->SetFont(DialogSmallFont());
    // The fixed size and wxST_NO_AUTORESIZE keep the row from shifting when UpdateDurations()
    // writes a longer or shorter number.
    outputDurationText = new wxStaticText(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(42, 14),
                                          wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    outputDurationText->SetFont(DialogSmallFont());
    outputDurationText->SetForegroundColour(GetThemeColor(SPECIAL_COLOR));
    outputDurationText->SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    auto* durationRow = new wxBoxSizer(wxHORIZONTAL);
    durationRow->Add(caption, 0, wxALIGN_CENTER_VERTICAL);
    durationRow->AddSpacer(6);
    durationRow->Add(outputDurationText, 0, wxALIGN_CENTER_VERTICAL);
    durationRow->AddSpacer(18);
    column->Add(durationRow, 0, wxALL | wxALIGN_RIGHT, 2);
    column->AddSpacer(30);

    BuildCropRows(column);
    column->AddSpacer(6);
    // The size rows have to exist before the Tab cycle is bound, because widthField and
    // heightField are handed over as plain pointers.
    BuildSizeRows(column);
    BuildButtonRow(column);
    // One Tab cycle through every number field.
    BindTabCycle(this, {range.start, range.duration, range.from, range.to, gifFpsField, widthField, heightField});
    FinishLayout(column);
}

// Takes only the frame step from the record; the range, rate and ping pong stay as the controls
// show them.
void ExportGIFDialog::ApplyFrameStep(ExportSettings settings) {
    frameStepSlider->SetValue(std::clamp(settings.frameStep, 1, 100));
    frameStepSlider->SetValueText(wxString::Format("%d", frameStepSlider->GetValue()));
    frameStepSlider->Refresh();
    UpdateDurations();
}

// Nothing is cached, so each handler that changes an input has to end here. Frames 1 to 30 at 10
// FPS with step 3 show 1.0, and 2.0 with ping pong.
void ExportGIFDialog::UpdateDurations() {
    outputDurationText->SetLabel(GifOutputText(range.From(), range.To(), pingPongBox->GetValue(),
                                               gifFpsField->GetValue(), frameStepSlider->GetValue()));
}

void ExportGIFDialog::OnFrameRangeChanged(wxSpinEvent&) {
    range.OnFrameRangeChanged();
    UpdateDurations();
}

void ExportGIFDialog::OnStartChanged(wxSpinEvent&) {
    range.OnStartChanged();
    UpdateDurations();
}

void ExportGIFDialog::OnInputDurationChanged(wxSpinEvent&) {
    range.OnDurationChanged();
    UpdateDurations();
}

void ExportGIFDialog::OnFpsChanged(wxSpinEvent&) { UpdateDurations(); }

void ExportGIFDialog::OnFrameStep(wxCommandEvent&) {
    frameStepSlider->SetValueText(wxString::Format("%d", frameStepSlider->GetValue()));
    frameStepSlider->Refresh();
    UpdateDurations();
}

void ExportGIFDialog::OnPingPong(wxCommandEvent&) { UpdateDurations(); }

// Returning without calling the base handler leaves the dialog open, with the fields still
// editable.
void ExportGIFDialog::OnOK(wxCommandEvent& event) {
    if (!range.InOrder()) return;
    ExportCropDialog::OnOK(event);
}

void ExportGIFDialog::StoreChoices(ExportSettings& s) const {
    s.startFrame = range.From();
    s.endFrame = range.To();
    s.gifFps = gifFpsField->GetValue();
    s.pingPong = pingPongBox->GetValue();
    s.frameStep = frameStepSlider->GetValue();
    StoreCropChoices(s);
}
