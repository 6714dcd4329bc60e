// "Open image as a sequence": the frame rate and the number of frames with which a still image
// would be opened as a clip, and the duration they give. One OK button; the title bar's close box
// ends the dialog with wxID_CANCEL. The caller reads GetFps() and GetFrameCount() after wxID_OK.
#pragma once

#include <utility>

#include <wx/dialog.h>

#include "dialogs/dialog_frame.h"

class MySpinCtrl;
class MyTextButton;
class wxStaticText;

enum OpenImageSequenceId {
    ID_SEQUENCE_FPS = 1002,
    ID_SEQUENCE_FRAME_COUNT = 1003,
    ID_SEQUENCE_OK = 1004,
    ID_SEQUENCE_DURATION = 1005,
};

class OpenImageAsASequenceDialog : public wxDialog {
public:
    // initialValues: the frame rate (1..60) and the frame count (2..10000).
    OpenImageAsASequenceDialog(wxWindow* parent, std::pair<int, int> initialValues, wxWindowID id,
                               const wxString& title, const wxPoint& pos = wxDefaultPosition,
                               const wxSize& size = wxDefaultSize);

    // 12 frames per second, 60 frames, "5.0 sec".
    void SetDefaults();
    int GetFps() const;
    int GetFrameCount() const;

    virtual void OnFpsChanged(wxSpinEvent& event);
    virtual void OnFrameCountChanged(wxSpinEvent& event);
    virtual void OnOK(wxCommandEvent& event);

    wxStaticText* fpsLabel = nullptr;
    wxStaticText* frameCountLabel = nullptr;
    wxStaticText* durationLabel = nullptr;
    MyTextButton* okButton = nullptr;
    MySpinCtrl* fpsCtrl = nullptr;
    MySpinCtrl* frameCountCtrl = nullptr;
    wxStaticText* durationText = nullptr;

private:
    // The duration, frame count / frame rate, with the given number of decimals.
    void ShowDuration(int decimals);

    DialogFrame frame_;
    wxDECLARE_EVENT_TABLE();
};
