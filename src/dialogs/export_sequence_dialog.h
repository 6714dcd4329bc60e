// The "Export sequence" dialog: a frame range (as frames and as the video's seconds) and an output
// size that keeps the frame's aspect ratio, without crop or preview. OK leaves even sizes in the
// fields; the caller reads them (or StoreChoices) after ShowModal() returned wxID_OK.
#pragma once

#include <wx/dialog.h>

#include "core/export_settings.h"
#include "dialogs/dialog_frame.h"
#include "dialogs/export_range.h"

class MySpinCtrl;
class MyTextButton;

class ExportSequenceDialog : public wxDialog {
public:
    ExportSequenceDialog(wxWindow* parent, ExportSettings settings, wxWindowID id, const wxString& title,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    virtual void OnFrameRangeChanged(wxSpinEvent& event);
    virtual void OnWidthChanged(wxSpinEvent& event);
    virtual void OnHeightChanged(wxSpinEvent& event);
    virtual void OnStartChanged(wxSpinEvent& event);
    virtual void OnDurationChanged(wxSpinEvent& event);
    virtual void OnOK(wxCommandEvent& event);
    virtual void OnCancel(wxCommandEvent& event);

    // Copies the range and the output size into the record.
    void StoreChoices(ExportSettings& settings) const;

    int srcWidth = 0, srcHeight = 0;
    int frameCount = 0;
    float fps = 1.0f;
    float frameRatio = 1.0f;
    ExportRangeFields range;
    MySpinCtrl* widthField = nullptr;
    MySpinCtrl* heightField = nullptr;
    MyTextButton* okButton = nullptr;
    MyTextButton* cancelButton = nullptr;

private:
    DialogFrame frame_;
    wxDECLARE_EVENT_TABLE();
};
