// The common part of the export dialogs that crop: the crop-ratio and position sliders, the
// preview with the cut-away bands darkened, the width and height fields, and OK and Cancel, laid
// out in the shared dialog frame. The video dialog adds the container and the quality.
#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/image.h>

#include "core/export_settings.h"
#include "dialogs/dialog_frame.h"

class MySlider;
class MySpinCtrl;
class MyTextButton;
class wxBoxSizer;
class wxStaticBitmap;
class wxStaticText;

// Control ids of the export dialogs.
enum ExportDialogId {
    ID_EXPORT_FROM = 1000,
    ID_EXPORT_TO = 1001,
    ID_EXPORT_WIDTH = 1002,
    ID_EXPORT_HEIGHT = 1003,
    ID_EXPORT_OK = 1004,
    ID_EXPORT_CANCEL = 1005,
    ID_EXPORT_DURATION = 1007,
    ID_EXPORT_START = 1008,
    ID_EXPORT_GIF_FPS = 1009,
    ID_EXPORT_CROP_RATIO = 1010,
    ID_EXPORT_FRAME_STEP = 1011,
    ID_EXPORT_PING_PONG = 1012,
    ID_EXPORT_POSITION = 1013,
    ID_EXPORT_PRESET = 1014,
};

class ExportCropDialog : public wxDialog {
public:
    // The frame as the player shows it (with the effect); the settings are copied.
    ExportCropDialog(wxWindow* parent, const wxImage& frame, const ExportSettings& settings, int width, int height,
                     const wxString& title, const wxPoint& pos, const wxSize& size);
    ~ExportCropDialog() override;

    virtual void OnWidthChanged(wxSpinEvent& event);
    virtual void OnHeightChanged(wxSpinEvent& event);
    virtual void OnCropRatio(wxCommandEvent& event);
    virtual void OnCropPosition(wxCommandEvent& event);
    virtual void OnOK(wxCommandEvent& event);
    virtual void OnCancel(wxCommandEvent& event);
    virtual void OnPaint(wxPaintEvent& event);

    // What the caller reads after OK.
    int GetCropRatioIndex() const;
    int GetCropPosition() const;
    // Copies the crop and size choices into a record (outWidth, outHeight, scale, cropOn, index, position).
    void StoreCropChoices(ExportSettings& settings) const;

    // The crop-rule state.
    int srcWidth = 0, srcHeight = 0;
    float frameRatio = 1.0f;
    float cropRatio = 1.0f;
    bool cropOn = false;
    int outWidth = 0, outHeight = 0;
    int cropWidth = 0, cropHeight = 0;
    float scale = 1.0f;
    wxImage previewImage;
    wxBitmap previewBitmap;
    int previewUpdates = 0;  // times the preview picture was rebuilt

    // Controls.
    MySlider* cropRatioSlider = nullptr;
    MySlider* positionSlider = nullptr;
    wxStaticBitmap* preview = nullptr;
    wxStaticText* widthLabel = nullptr;
    wxStaticText* heightLabel = nullptr;
    MySpinCtrl* widthField = nullptr;
    MySpinCtrl* heightField = nullptr;
    MyTextButton* okButton = nullptr;
    MyTextButton* cancelButton = nullptr;

protected:
    // Builds the crop part of the column: the crop-ratio slider, then the position rows.
    void BuildCropRows(wxBoxSizer* column);
    // The "Position" slider and the preview.
    void BuildPositionRows(wxBoxSizer* column);
    void BuildSizeRows(wxBoxSizer* column);
    void BuildButtonRow(wxBoxSizer* column);
    // Lays out, fits the frame and (with a crop-ratio slider) runs the ratio choice once.
    void FinishLayout(wxBoxSizer* column);
    // Rebuilds the preview picture with the bands of the current crop darkened.
    void UpdatePreview();
    wxFont SmallFont() const;

    DialogFrame frame_;
    int initialIndex_ = 0;
    int initialPosition_ = 0;
    // The smallest width and height the size fields accept as typed values.
    int sizeTextMinWidth_ = 256;
    int sizeTextMinHeight_ = 144;

private:

    wxDECLARE_EVENT_TABLE();
};
