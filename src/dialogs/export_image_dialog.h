// The "Export image" dialog: the crop ratio and position with a preview and the output size of
// the current frame. The caller reads the choices after ShowModal() returned wxID_OK.
#pragma once

#include "dialogs/export_crop_dialog.h"

class ExportImageDialog : public ExportCropDialog {
public:
    // The id and the style are not used (the common dialog style and the name "dialog" are).
    ExportImageDialog(wxWindow* parent, const wxImage& frame, ExportSettings settings, wxWindowID id, int width,
                      int height, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxSize(240, 353), long style = 0);
};
