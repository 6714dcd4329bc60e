/*
 * Stacks the crop, size and button rows of the base class in one column; FinishLayout() comes last
 * because it fits the frame to the finished column and runs the ratio choice.
 */
#include "dialogs/export_image_dialog.h"

#include <wx/sizer.h>

ExportImageDialog::ExportImageDialog(wxWindow* parent, const wxImage& frame, ExportSettings settings, wxWindowID,
                                     int width, int height, const wxString& title, const wxPoint& pos,
                                     const wxSize& size, long)
    : ExportCropDialog(parent, frame, settings, width, height, title, pos, size) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    BuildCropRows(column);
    column->AddSpacer(6);
    BuildSizeRows(column);
    BuildButtonRow(column);
    FinishLayout(column);
}
