/*
 * Presents the tool values as one check box and six sliders in a two-column grid above an OK and
 * Cancel row. FillToolSettingsDialog copies a ToolSettings into the controls before the dialog is
 * shown, and ReadToolSettingsDialog collects a new one from them afterwards. The dialog applies
 * nothing itself, and the controls keep their edited values after Cancel too, so the caller must
 * check the modal result before using what it reads. A further setting needs a place in the
 * struct, the grid and both functions.
 */
#include "dialogs/settings_dialog_tools.h"

#include "controls/check_box.h"
#include "controls/slider.h"
#include "controls/text_button.h"
#include "controls/theme.h"
#include "dialogs/dialog_rows.h"

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

wxBEGIN_EVENT_TABLE(SettingsDialogTools, wxDialog)
    EVT_BUTTON(wxID_OK, SettingsDialogTools::OnOK)
    EVT_BUTTON(wxID_CANCEL, SettingsDialogTools::OnCancel)
wxEND_EVENT_TABLE()

SettingsDialogTools::SettingsDialogTools(wxWindow* parent, wxWindowID id, const wxString& title,
                                         const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, title, pos, size, kDialogStyle, "dialog") {
    frame_ = BuildDialogFrame(this);
    wxPanel* panel = frame_.panel;

    // Seven rows of two cells: the check box with its filler, then six captions with their
    // sliders. A further row needs a higher count here.
    auto* grid = new wxFlexGridSizer(7, 2, 5, 5);
    refinementCheckBox = new MyCheckBox(panel, wxID_ANY, _("AI segmentation refinement"), wxDefaultSize,
                                        GetThemeColor(DARK_BACKGROUND_COLOR), GetThemeColor(DISABLED_WIDGET_COLOR));
    refinementCheckBox->SetToolTip(_("Refine the contour detection (slower process)"));
    grid->Add(refinementCheckBox, 0, wxALL, 10);
    // Fills the cell beside the check box. Without it the first caption would land there and each
    // later caption and slider would shift by one cell.
    grid->AddSpacer(0);

    // Adds one caption and slider pair to the grid and returns the slider for its member pointer.
    // The order of the calls below is the order on the screen.
    auto addRow = [&](const wxString& label, int min, int max, const wxString& tip) {
        auto* text = new wxStaticText(panel, wxID_ANY, label, wxDefaultPosition, wxDefaultSize,
                                      wxALIGN_RIGHT, "staticText");
        grid->Add(text, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
        auto* slider = new MySlider(panel, wxID_ANY, wxEmptyString, 0, min, max, wxDefaultPosition,
                                    wxSize(-1, 27), 2, true);
        // At least 200 pixels wide, or more if the slider asks for it, at a fixed height of 27.
        slider->SetMinSize(wxSize(std::max(slider->GetBestSize().x, 200), 27));
        slider->SetToolTip(tip);
        grid->Add(slider, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        return slider;
    };
    brushSizeSlider = addRow(_("Brush size"), 1, 200, _("Brush size (you can also use Shift key + mouse drag)"));
    penRangeSlider = addRow(_("Pen range"), 2, 100,
                            _("Radius of action of the pen tool in relation to existing vertices"));
    wandSensitivitySlider = addRow(_("Wand sensitivity"), 1, 100,
                                   _("The lower the sensitivity is, the more homogeneous the selection is"));
    dilationSlider = addRow(_("Dilation intensity"), 1, 20, _("Strength of the mask dilation tool"));
    erosionSlider = addRow(_("Erosion intensity"), 1, 20, _("Strength of the mask erosion tool"));
    gridSpacingSlider = addRow(_("Grid spacing"), 0, 100, _("Grid spacing in pixels. 0 for no grid"));

    auto* content = new wxBoxSizer(wxVERTICAL);
    content->Add(grid, 0, wxALL, 2);
    // These two IDs are the ones the event table listens for, so both places must change together.
    const OkCancelRow buttons = AddOkCancelRow(panel, content, wxID_OK, wxID_CANCEL);
    okButton = buttons.ok;
    cancelButton = buttons.cancel;
    // Comes last, when the sizer holds all the controls, because the dialog is fitted to that
    // content.
    FitDialogFrame(this, frame_, content);
}

void SettingsDialogTools::OnOK(wxCommandEvent&) { EndModal(wxID_OK); }
void SettingsDialogTools::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void FillToolSettingsDialog(SettingsDialogTools& dialog, const ToolSettings& s) {
    // The spacing is limited before it reaches the slider: -5 becomes 0, which means no grid, and
    // 150 becomes 100.
    dialog.gridSpacingSlider->SetValue(std::clamp(s.gridSpacing, 0, 100));
    dialog.gridSpacingSlider->Refresh();
    dialog.brushSizeSlider->SetValue(s.brushSize);
    dialog.refinementCheckBox->SetValue(s.aiRefinement);
    dialog.wandSensitivitySlider->SetValue(s.wandSensitivity);
    dialog.penRangeSlider->SetValue(s.penRange);
    dialog.dilationSlider->SetValue(s.dilation);
    dialog.erosionSlider->SetValue(s.erosion);
}

// All seven fields are overwritten, so none of the struct's default values survives in the result.
ToolSettings ReadToolSettingsDialog(const SettingsDialogTools& dialog) {
    ToolSettings s;
    s.gridSpacing = dialog.gridSpacingSlider->GetValue();
    s.brushSize = dialog.brushSizeSlider->GetValue();
    s.aiRefinement = dialog.refinementCheckBox->GetValue();
    s.wandSensitivity = dialog.wandSensitivitySlider->GetValue();
    s.penRange = dialog.penRangeSlider->GetValue();
    s.dilation = dialog.dilationSlider->GetValue();
    s.erosion = dialog.erosionSlider->GetValue();
    return s;
}
