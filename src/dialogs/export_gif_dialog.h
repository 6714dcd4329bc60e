// The "Export animated GIF" dialog: the frame range (as frames and as the video's seconds), the
// GIF's frame rate, a frame step and "Ping pong" with the resulting playing time, and the crop with
// its preview and the output size. It works on its own copy of the settings; the caller reads the
// choices with StoreChoices() after ShowModal() returned wxID_OK.
#pragma once

#include "dialogs/export_crop_dialog.h"
#include "dialogs/export_range.h"

class MyCheckBox;

class ExportGIFDialog : public ExportCropDialog {
public:
    // The id and the style are not used (the common dialog style and the name "dialog" are).
    ExportGIFDialog(wxWindow* parent, const wxImage& frame, ExportSettings settings, wxWindowID id, wxSize frameSize,
                    const wxString& title, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = 0);

    // Sets the frame step (clamped to 1..100) and recomputes the playing time.
    void ApplyFrameStep(ExportSettings settings);
    // Recomputes the "Output duration (sec)" text.
    void UpdateDurations();

    virtual void OnFrameRangeChanged(wxSpinEvent& event);
    virtual void OnStartChanged(wxSpinEvent& event);
    virtual void OnInputDurationChanged(wxSpinEvent& event);
    virtual void OnFpsChanged(wxSpinEvent& event);
    virtual void OnFrameStep(wxCommandEvent& event);
    virtual void OnPingPong(wxCommandEvent& event);
    // A range out of order keeps the dialog open; otherwise the size is settled as in every export.
    void OnOK(wxCommandEvent& event) override;

    // Copies the range, the GIF's rate, step and ping pong, and the crop and size into the record.
    void StoreChoices(ExportSettings& settings) const;

    int frameCount = 0;
    float fps = 1.0f;
    ExportRangeFields range;
    MySpinCtrl* gifFpsField = nullptr;
    MyCheckBox* pingPongBox = nullptr;
    MySlider* frameStepSlider = nullptr;
    wxStaticText* outputDurationText = nullptr;

private:
    wxDECLARE_EVENT_TABLE();
};
