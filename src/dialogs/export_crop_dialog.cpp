/*
 * Lets the user pick a crop ratio, a crop position and an output size, with a preview that darkens
 * what the crop removes. The constructor only prepares the state and the scaled picture; the Build
 * functions then add the controls, and FinishLayout must come last because it lays out the column
 * and runs the first ratio update. After that the handlers keep the stored size, the fields and
 * the preview in step. OK settles the final size, which StoreCropChoices then copies into the
 * settings.
 */
#include "dialogs/export_crop_dialog.h"

#include "controls/slider.h"
#include "controls/spin_ctrl.h"
#include "controls/text_button.h"
#include "controls/text_ctrl.h"
#include "controls/theme.h"
#include "dialogs/dialog_rows.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(ExportCropDialog, wxDialog)
    EVT_BUTTON(ID_EXPORT_OK, ExportCropDialog::OnOK)
    EVT_BUTTON(ID_EXPORT_CANCEL, ExportCropDialog::OnCancel)
    EVT_SPIN(ID_EXPORT_WIDTH, ExportCropDialog::OnWidthChanged)
    EVT_SPIN(ID_EXPORT_HEIGHT, ExportCropDialog::OnHeightChanged)
    EVT_SLIDER(ID_EXPORT_CROP_RATIO, ExportCropDialog::OnCropRatio)
    EVT_SLIDER(ID_EXPORT_POSITION, ExportCropDialog::OnCropPosition)
    EVT_PAINT(ExportCropDialog::OnPaint)
wxEND_EVENT_TABLE()

ExportCropDialog::ExportCropDialog(wxWindow* parent, const wxImage& frameImage, const ExportSettings& settings,
                                   int width, int height, const wxString& title, const wxPoint& pos,
                                   const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, pos, size, kDialogStyle, "dialog") {
    frame_ = BuildDialogFrame(this);
    // A size of at least 1 keeps the ratio below from dividing by zero.
    srcWidth = std::max(1, width);
    srcHeight = std::max(1, height);
    frameRatio = static_cast<float>(srcWidth) / static_cast<float>(srcHeight);
    outWidth = srcWidth;
    outHeight = srcHeight;
    // A stored index outside the list falls back to choice 0 instead of selecting a ratio that
    // does not exist.
    initialIndex_ = (settings.cropRatioIndex < 0 || settings.cropRatioIndex >= kCropRatioCount) ? 0
                                                                                               : settings.cropRatioIndex;
    initialPosition_ = std::clamp(settings.cropPosition, -100, 100);
    // The crop state is set here as well because FinishLayout skips the ratio update when there is
    // no ratio slider.
    const CropChoice choice = ChooseCropRatio(srcWidth, srcHeight, initialIndex_);
    cropOn = choice.cropOn;
    cropRatio = choice.ratio;

    const cv::Size previewSize = CropPreviewSize(srcWidth, srcHeight);
    if (frameImage.IsOk())
        previewImage = frameImage.Scale(previewSize.width, previewSize.height, wxIMAGE_QUALITY_BICUBIC);
    else
        previewImage = wxImage(previewSize.width, previewSize.height);  // black
}

ExportCropDialog::~ExportCropDialog() = default;

wxFont ExportCropDialog::SmallFont() const { return DialogSmallFont(); }

void ExportCropDialog::BuildCropRows(wxBoxSizer* column) {
    wxPanel* panel = frame_.panel;
    const int ratioWidth = SliderWidthForTexts(_("Crop to..."), CropRatioLabel(0) + "00", 1, 120);
    cropRatioSlider = new MySlider(panel, ID_EXPORT_CROP_RATIO, _("Crop to..."), 0, 0, kCropRatioCount - 1,
                                   wxDefaultPosition, wxSize(ratioWidth, 25), 1, true);
    // This only positions the slider; the choice takes effect on the fields and preview when
    // FinishLayout calls OnCropRatio.
    cropRatioSlider->SetValue(initialIndex_);
    column->Add(cropRatioSlider, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 2);
    BuildPositionRows(column);
}

void ExportCropDialog::BuildPositionRows(wxBoxSizer* column) {
    wxPanel* panel = frame_.panel;
    // "-100" is the longest text in the range -100 to 100, so the label stays clear of every
    // value.
    const int positionWidth = SliderWidthForTexts(_("Position"), "-100", 0, 120);
    positionSlider = new MySlider(panel, ID_EXPORT_POSITION, _("Position"), initialPosition_, -100, 100,
                                  wxDefaultPosition, wxSize(positionWidth, 27), 0, true);
    positionSlider->SetToolTip(_("Crop position"));
    column->Add(positionSlider, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);
    previewBitmap = wxBitmap(previewImage);
    preview = new wxStaticBitmap(panel, wxID_ANY, previewBitmap, wxDefaultPosition, previewImage.GetSize());
    column->Add(preview, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
}

void ExportCropDialog::BuildSizeRows(wxBoxSizer* column) {
    wxPanel* panel = frame_.panel;
    // The typed value stays within the picture, also for one smaller than the usual minimum.
    widthField = AddNumberRow(panel, column, _("Width"), ID_EXPORT_WIDTH, outWidth,
                              std::min(sizeTextMinWidth_, srcWidth), srcWidth, &widthLabel);
    heightField = AddNumberRow(panel, column, _("Height"), ID_EXPORT_HEIGHT, outHeight,
                               std::min(sizeTextMinHeight_, srcHeight), srcHeight, &heightLabel);
    // Tab and Shift+Tab in either size field move to the other one.
    BindTabCycle(this, {widthField, heightField});
}

void ExportCropDialog::BuildButtonRow(wxBoxSizer* column) {
    const OkCancelRow row = AddOkCancelRow(frame_.panel, column, ID_EXPORT_OK, ID_EXPORT_CANCEL);
    okButton = row.ok;
    cancelButton = row.cancel;
}

// Call this after the ratio, position and size rows are built: the ratio update uses both sliders,
// both fields and the preview.
void ExportCropDialog::FinishLayout(wxBoxSizer* column) {
    column->SetMinSize(wxSize(240, -1));
    FitDialogFrame(this, frame_, column);
    if (!cropRatioSlider) return;
    // OnCropRatio ignores its event, so an empty one is enough to bring all controls in line with
    // the initial choice.
    wxCommandEvent none;
    OnCropRatio(none);
}

void ExportCropDialog::UpdatePreview() {
    if (!preview || !previewImage.IsOk()) return;
    // A deep copy is darkened and previewImage stays untouched; otherwise each update would darken
    // the picture further.
    wxImage shown = previewImage.Copy();
    const int bw = shown.GetWidth(), bh = shown.GetHeight();
    const CropPreviewBands bands = ComputeCropPreviewBands(srcWidth, srcHeight, cropRatio, cropOn, cropWidth,
                                                           cropHeight, positionSlider->GetValue(), bw, bh);
    if (bands.any) {
        unsigned char* data = shown.GetData();
        auto darken = [&](int x, int y) {
            // The image data holds three bytes per pixel, row after row. In a picture 200 wide,
            // the pixel at x 10, y 2 starts at byte (2 * 200 + 10) * 3 = 1230. There is no range
            // check, so the bands must lie within the picture.
            unsigned char* p = data + (static_cast<size_t>(y) * bw + x) * 3;
            // Each colour channel keeps a quarter of its value, rounded down: 201 becomes 50.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(p[c] * 0.25);
        };
        for (int band = 0; band < 2; ++band) {
            const int from = band == 0 ? 0 : bands.secondStart;
            const int to = band == 0 ? bands.firstEnd : bands.extent;
            for (int i = from; i < to; ++i) {
                // The bands run along rows when the crop cuts top and bottom, and along columns
                // when it cuts the sides.
                if (bands.rows)
                    for (int x = 0; x < bw; ++x) darken(x, i);
                else
                    for (int y = 0; y < bh; ++y) darken(i, y);
            }
        }
    }
    previewBitmap = wxBitmap(shown);
    preview->SetBitmap(previewBitmap);
    ++previewUpdates;
}

// Applies the chosen ratio to everything that depends on it. The output size starts again from the
// one the choice gives, so a size typed earlier is replaced.
void ExportCropDialog::OnCropRatio(wxCommandEvent&) {
    const CropChoice c = ChooseCropRatio(srcWidth, srcHeight, cropRatioSlider->GetValue());
    cropOn = c.cropOn;
    cropRatio = c.ratio;
    outWidth = c.outWidth;
    outHeight = c.outHeight;
    // Only the arrows follow the crop rule; the typed bounds stay those of the picture.
    widthField->GetSpinButton()->SetRange(c.widthMin, c.widthMax);
    heightField->GetSpinButton()->SetRange(c.heightMin, c.heightMax);
    widthField->SetValue(outWidth);
    heightField->SetValue(outHeight);
    if (positionSlider->IsEnabled() != c.positionEnabled) positionSlider->Enable(c.positionEnabled);
    // Remembers the size of the crop itself. The size fields later change outWidth and outHeight
    // only, so scaling the output does not move the preview's bands.
    cropWidth = outWidth;
    cropHeight = outHeight;
    cropRatioSlider->SetValueText(CropRatioLabel(c.index));
    cropRatioSlider->Refresh();
    // This comes after the crop state is stored, because the preview is computed from it.
    UpdatePreview();
    Refresh();
}

// The edited width leads and FollowWidth derives the height from the crop ratio. Values are read
// back from the fields after setting them, so a value the field adjusts is also the one stored.
void ExportCropDialog::OnWidthChanged(wxSpinEvent&) {
    int shown = 0;
    FollowWidth(widthField->GetValue(), cropRatio, &shown, &outWidth, &outHeight);
    heightField->SetValue(shown);
    // Keep what is stored and what is shown the same.
    outHeight = heightField->GetValue();
    if (widthField->GetValue() != outWidth) widthField->SetValue(outWidth);
    outWidth = widthField->GetValue();
}

void ExportCropDialog::OnHeightChanged(wxSpinEvent&) {
    int shown = 0;
    FollowHeight(heightField->GetValue(), cropRatio, &shown, &outWidth, &outHeight);
    widthField->SetValue(shown);
    outWidth = widthField->GetValue();
    // The edited field is rewritten only when FollowHeight settled on a different height than the
    // one entered.
    if (heightField->GetValue() != outHeight) heightField->SetValue(outHeight);
    outHeight = heightField->GetValue();
}

void ExportCropDialog::OnCropPosition(wxCommandEvent&) {
    // When the crop has the picture's own ratio there is nothing to slide, so the redraw is
    // skipped.
    if (cropRatio != frameRatio) UpdatePreview();
}

void ExportCropDialog::OnOK(wxCommandEvent&) {
    // This may still change the output size through the pointers, so it must run before the dialog
    // closes and the caller reads the results.
    scale = SettleCropOnOk(srcWidth, srcHeight, cropRatio, &outWidth, &outHeight);
    EndModal(wxID_OK);
}

void ExportCropDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void ExportCropDialog::OnPaint(wxPaintEvent& event) {
    // The preview picture is rebuilt by the handlers that change it, never here: setting a
    // bitmap from a paint handler makes the toolkit paint again without end.
    event.Skip();
}

// Both values come straight from the sliders, so read them while the dialog object still exists,
// even if it is already closed.
int ExportCropDialog::GetCropRatioIndex() const { return cropRatioSlider->GetValue(); }
int ExportCropDialog::GetCropPosition() const { return positionSlider->GetValue(); }

// Meant for after OK, since the scale is settled there. Settings other than these six keep their
// values.
void ExportCropDialog::StoreCropChoices(ExportSettings& s) const {
    s.outWidth = outWidth;
    s.outHeight = outHeight;
    s.scale = scale;
    s.cropOn = cropOn;
    s.cropRatioIndex = GetCropRatioIndex();
    s.cropPosition = GetCropPosition();
}
