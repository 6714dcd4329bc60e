// The "Export video" dialog: the container, the crop ratio and position with a preview, the output
// size and the quality. The caller reads the public fields after ShowModal() returned wxID_OK.
#pragma once

#include "dialogs/export_crop_dialog.h"

class wxChoice;

class ExportVideoDialog : public ExportCropDialog {
public:
    // The id and the style are not used (the common dialog style and the name "dialog" are).
    ExportVideoDialog(wxWindow* parent, const wxImage& frame, ExportSettings settings, wxWindowID id, int width,
                      int height, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxSize(240, 400), long style = 0);

    int GetFormatIndex() const;
    wxString GetFormatName() const;  // "MP4", "AVI", "MOV" or "MKV"
    int GetQuality() const;
    // Copies every choice of the dialog into the record (format, size, scale, crop, quality).
    void StoreChoices(ExportSettings& settings) const;

    wxChoice* formatList = nullptr;
    wxStaticText* formatLabel = nullptr;
    MySlider* qualitySlider = nullptr;
};
