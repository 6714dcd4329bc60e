// The "Export for a social network" dialog: one of a table of presets (label, output size, longest
// clip), the start and the duration in the video's seconds with a warning while the duration is
// over the preset's limit, and the position of the crop the preset's ratio imposes, with a
// preview. OK refuses a duration over the limit with a message. The preset table is not owned and
// must outlive the dialog.
#pragma once

#include <vector>

#include "dialogs/export_crop_dialog.h"
#include "layers/social_presets.h"

class MyRadioButton;

// What OK says when the clip is longer than the export type allows, both numbers in the catalog's
// plural forms: "The clip is 21 seconds long. This export type allows at most 15 seconds."
wxString ClipTooLongText(int seconds, int limit);

class ExportSocialNetworkDialog : public ExportCropDialog {
public:
    // presetCount must be at least 1. The id is used for the window.
    ExportSocialNetworkDialog(wxWindow* parent, const wxImage& frame, ExportSettings settings, int presetCount,
                              const SocialExportPreset* presets, wxWindowID id, wxSize frameSize,
                              const wxString& title, const wxPoint& pos = wxDefaultPosition,
                              const wxSize& size = wxDefaultSize);

    // Shows the warning while the duration is over the chosen preset's limit, hides it otherwise.
    void CheckDuration();
    // Makes the first preset the chosen one, without applying it.
    void SelectFirstPreset(ExportSettings settings);
    // Applies the chosen preset: output size, crop ratio, position control, warning, preview.
    void OnPreset(wxCommandEvent& event);

    virtual void OnStartChanged(wxSpinEvent& event);
    virtual void OnDurationChanged(wxSpinEvent& event);
    // A duration over the preset's limit is refused with a message; otherwise the size is settled.
    void OnOK(wxCommandEvent& event) override;

    const SocialExportPreset& ChosenPreset() const;
    bool DurationTooLong() const;
    bool IsWarningShown() const { return warningShown; }
    // Copies the range (from the seconds), the output size, scale and crop into the record.
    void StoreChoices(ExportSettings& settings) const;

    int frameCount = 0;
    float fps = 1.0f;
    int presetCount = 0;
    const SocialExportPreset* presets = nullptr;
    MyRadioButton* presetChoice = nullptr;
    std::vector<wxString> presetLabels;  // the choices as shown, through the catalog
    MySpinCtrl* startField = nullptr;
    MySpinCtrl* durationField = nullptr;
    wxStaticText* warning = nullptr;
    bool warningShown = false;
    int refusals = 0;  // OKs refused for a too long duration

private:
    void ShowWarning(bool shown);
    wxDECLARE_EVENT_TABLE();
};
