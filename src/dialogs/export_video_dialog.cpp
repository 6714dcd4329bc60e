/*
 * Builds the video export form on top of the crop dialog's rows and hands the user's choices back
 * through an ExportSettings record. The constructor takes its starting values from a copy of the
 * settings, so changing a control does not alter the caller's record. The caller receives the
 * values when it calls StoreChoices, which reads them from the controls at that moment.
 */
#include "dialogs/export_video_dialog.h"

#include "controls/slider.h"
#include "controls/theme.h"
#include "dialogs/dialog_rows.h"

#include <algorithm>

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {
// formatIndex in the settings is a position in this array, so the order of the entries matters.
// The bound 3 in the two clamps is the last index and has to move with the length.
const char* const kFormats[] = {"MP4", "AVI", "MOV", "MKV"};
}

ExportVideoDialog::ExportVideoDialog(wxWindow* parent, const wxImage& frame, ExportSettings settings, wxWindowID,
                                     int width, int height, const wxString& title, const wxPoint& pos,
                                     const wxSize& size, long)
    : ExportCropDialog(parent, frame, settings, width, height, title, pos, size) {
    wxPanel* panel = frame_.panel;
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->AddSpacer(11);

    formatLabel = new wxStaticText(panel, wxID_ANY, _("Format"));
    formatLabel->SetFont(SmallFont());
    wxArrayString names;
    for (const char* f : kFormats) names.Add(f);
    // A choice at its natural size: a narrow read-only combo box shows no text on GTK.
    formatList = new wxChoice(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, names);
    formatList->SetFont(SmallFont());
    // A stored index outside the list is pulled to the nearest end: 7 becomes 3 (MKV), -1 becomes
    // 0 (MP4).
    formatList->SetSelection(std::clamp(settings.formatIndex, 0, 3));
    auto* formatRow = new wxBoxSizer(wxHORIZONTAL);
    formatRow->AddSpacer(10);
    formatRow->Add(formatLabel, 0, wxALIGN_CENTER_VERTICAL);
    formatRow->AddSpacer(6);
    formatRow->Add(formatList, 0, wxALIGN_CENTER_VERTICAL);
    column->Add(formatRow, 0, wxALL, 2);
    column->AddSpacer(6);

    BuildCropRows(column);
    column->AddSpacer(6);
    BuildSizeRows(column);
    column->AddSpacer(6);

    const int qualityWidth = SliderWidthForTexts(_("Quality"), "10", 0, 120);
    qualitySlider = new MySlider(panel, wxID_ANY, _("Quality"), std::clamp(settings.quality, 1, 10), 1, 10,
                                 wxDefaultPosition, wxSize(qualityWidth, 27), 0, true);
    qualitySlider->SetToolTip(_("10 is the best (but files are bigger)"));
    column->Add(qualitySlider, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);

    BuildButtonRow(column);
    FinishLayout(column);
}

// wxChoice reports -1 while nothing is selected; that counts as 0, MP4.
int ExportVideoDialog::GetFormatIndex() const { return std::max(0, formatList->GetSelection()); }
wxString ExportVideoDialog::GetFormatName() const { return kFormats[std::clamp(GetFormatIndex(), 0, 3)]; }
int ExportVideoDialog::GetQuality() const { return qualitySlider->GetValue(); }

void ExportVideoDialog::StoreChoices(ExportSettings& s) const {
    s.formatIndex = GetFormatIndex();
    s.formatName = GetFormatName();
    StoreCropChoices(s);
    s.quality = GetQuality();
}
