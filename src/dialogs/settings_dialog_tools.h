// The "Tool settings" dialog: the brush size, pen range, wand sensitivity, dilation and erosion
// strengths, grid spacing and AI contour refinement of the player's mask tools. It only presents
// values: its opener fills the controls before showing it and reads them back after OK.
#pragma once

#include "controls/check_box.h"
#include "dialogs/dialog_frame.h"

class MySlider;
class MyTextButton;

class SettingsDialogTools : public wxDialog {
public:
    SettingsDialogTools(wxWindow* parent, wxWindowID id, const wxString& title,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    MyTextButton* okButton = nullptr;
    MyTextButton* cancelButton = nullptr;
    MySlider* gridSpacingSlider = nullptr;     // 0..100, 0 for no grid
    MySlider* dilationSlider = nullptr;        // 1..20
    MySlider* erosionSlider = nullptr;         // 1..20
    MySlider* brushSizeSlider = nullptr;       // 1..200
    MySlider* penRangeSlider = nullptr;        // 2..100
    MySlider* wandSensitivitySlider = nullptr; // 1..100
    MyCheckBox* refinementCheckBox = nullptr;  // AI segmentation refinement

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

private:
    DialogFrame frame_;
    wxDECLARE_EVENT_TABLE();
};

// The mask-tool settings that the dialog edits.
struct ToolSettings {
    int gridSpacing = 0;
    int brushSize = 10;
    bool aiRefinement = false;
    int wandSensitivity = 1;
    int penRange = 2;
    int dilation = 1;
    int erosion = 1;
};

// Fills the controls (the sliders clamp into their ranges).
void FillToolSettingsDialog(SettingsDialogTools& dialog, const ToolSettings& settings);
// What the controls hold now.
ToolSettings ReadToolSettingsDialog(const SettingsDialogTools& dialog);
