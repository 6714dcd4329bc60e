/*
 * Lets the user pick a frame range and an output size for a sequence, with the size tied to the
 * source's aspect ratio. ExportRangeFields handles the range events, while the width and height
 * handlers each recompute the other field through frameRatio. Odd sizes may stand during editing;
 * OnOK() settles them before it ends the modal loop, so StoreChoices() is meant to be called after
 * that.
 */
#include "dialogs/export_sequence_dialog.h"

#include "controls/spin_ctrl.h"
#include "dialogs/dialog_rows.h"
#include "dialogs/export_crop_dialog.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>

wxBEGIN_EVENT_TABLE(ExportSequenceDialog, wxDialog)
    EVT_BUTTON(ID_EXPORT_OK, ExportSequenceDialog::OnOK)
    EVT_BUTTON(ID_EXPORT_CANCEL, ExportSequenceDialog::OnCancel)
    EVT_SPIN(ID_EXPORT_FROM, ExportSequenceDialog::OnFrameRangeChanged)
    EVT_SPIN(ID_EXPORT_TO, ExportSequenceDialog::OnFrameRangeChanged)
    EVT_SPIN(ID_EXPORT_START, ExportSequenceDialog::OnStartChanged)
    EVT_SPIN(ID_EXPORT_DURATION, ExportSequenceDialog::OnDurationChanged)
    EVT_SPIN(ID_EXPORT_WIDTH, ExportSequenceDialog::OnWidthChanged)
    EVT_SPIN(ID_EXPORT_HEIGHT, ExportSequenceDialog::OnHeightChanged)
wxEND_EVENT_TABLE()

namespace {
int Rounded(float x) { return static_cast<int>(static_cast<double>(x) + 0.5); }
}  // namespace

ExportSequenceDialog::ExportSequenceDialog(wxWindow* parent, ExportSettings settings, wxWindowID id,
                                           const wxString& title, const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, title, pos, size, kDialogStyle, "dialog") {
    // The frame comes first because its panel is the parent of the controls created below.
    frame_ = BuildDialogFrame(this);
    wxPanel* panel = frame_.panel;
    // At least 1 on each side keeps frameRatio finite and above zero, as both size handlers divide
    // or multiply by it.
    srcWidth = std::max(1, settings.srcWidth);
    srcHeight = std::max(1, settings.srcHeight);
    frameCount = std::max(1, settings.frameCount);
    frameRatio = static_cast<float>(srcWidth) / static_cast<float>(srcHeight);
    fps = RangeRate(settings.fps);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->SetMinSize(wxSize(240, -1));
    column->AddSpacer(30);
    range.Build(panel, column, _("Duration (sec)"), std::clamp(settings.startFrame, 1, frameCount),
                std::clamp(settings.endFrame, 1, frameCount), frameCount, fps);
    column->AddSpacer(6);
    // For a source narrower than 256 pixels the minimum drops to the source width, so the bounds
    // never cross: a 200-pixel source allows just 200. The height below follows the same rule with
    // 144.
    widthField = AddNumberRow(panel, column, _("Width"), ID_EXPORT_WIDTH, settings.outWidth,
                              std::min(256, srcWidth), srcWidth);
    heightField = AddNumberRow(panel, column, _("Height"), ID_EXPORT_HEIGHT, settings.outHeight,
                               std::min(144, srcHeight), srcHeight);
    column->AddSpacer(6);
    const OkCancelRow buttons = AddOkCancelRow(panel, column, ID_EXPORT_OK, ID_EXPORT_CANCEL);
    okButton = buttons.ok;
    cancelButton = buttons.cancel;
    BindTabCycle(this, {range.start, range.duration, range.from, range.to, widthField, heightField});
    FitDialogFrame(this, frame_, column);
}

void ExportSequenceDialog::OnFrameRangeChanged(wxSpinEvent&) { range.OnFrameRangeChanged(); }
void ExportSequenceDialog::OnStartChanged(wxSpinEvent&) { range.OnStartChanged(); }
void ExportSequenceDialog::OnDurationChanged(wxSpinEvent&) { range.OnDurationChanged(); }

// The width leads here: with a 1920 x 1080 source, a width of 1280 sets the height to 720.
void ExportSequenceDialog::OnWidthChanged(wxSpinEvent&) {
    heightField->SetValue(Rounded(static_cast<float>(widthField->GetValue()) / frameRatio));
}

void ExportSequenceDialog::OnHeightChanged(wxSpinEvent&) {
    widthField->SetValue(Rounded(static_cast<float>(heightField->GetValue()) * frameRatio));
}

// The width is made even first and the height derived from it, so the ratio follows the final
// width. With a 1920 x 1080 source, 997 becomes 998, which gives 561.4, rounded to 561 and raised
// to 562.
void ExportSequenceDialog::OnOK(wxCommandEvent&) {
    if (!range.InOrder()) return;
    widthField->SetValue(EvenWithin(widthField->GetValue(), widthField->GetMin(), widthField->GetMax()));
    const int height = Rounded(static_cast<float>(widthField->GetValue()) / frameRatio);
    // The clamp comes before the evening step, which expects a value within the bounds. A 2560 x
    // 1080 source at width 256 gives 108, which is lifted to the minimum of 144.
    heightField->SetValue(EvenWithin(std::clamp(height, heightField->GetMin(), heightField->GetMax()),
                                     heightField->GetMin(), heightField->GetMax()));
    EndModal(wxID_OK);
}

void ExportSequenceDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void ExportSequenceDialog::StoreChoices(ExportSettings& s) const {
    s.startFrame = range.From();
    s.endFrame = range.To();
    s.outWidth = widthField->GetValue();
    s.outHeight = heightField->GetValue();
}
