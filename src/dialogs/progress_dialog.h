// A hand-painted progress bar in the theme's colours (caption, percentage, a 340-pixel bar and an
// optional Cancel button), and a small borderless dialog that holds one.
#pragma once

#include <wx/dialog.h>
#include <wx/panel.h>

class MyTextButton;

class MyProgressPanel : public wxPanel {
public:
    MyProgressPanel(wxWindow* parent, const wxString& caption, const wxPoint& position, const wxSize& size,
                    bool showCancel);

    // Back to 0 percent, repainted at once.
    void Reset();
    // Any value from 0 to 100 (clamped), repainted at once.
    void SetProgress(int percent);
    int GetProgress() const { return progress; }
    MyTextButton* GetCancelButton() const { return cancelButton; }

    // What a paint draws, into any device context (the paint handler passes its own).
    void PaintInto(wxDC& dc);
    // The filled part of the bar for a percentage.
    static int FilledWidth(int percent) { return percent * 340 / 100; }

private:
    void OnPaint(wxPaintEvent& event);
    void RepaintNow();

    bool showCancel = false;
    wxString caption;
    int progress = 0;
    bool needsLayout = true;
    MyTextButton* cancelButton = nullptr;
};

class MyProgressDialog : public wxDialog {
public:
    MyProgressDialog(wxWindow* parent, const wxString& caption, const wxSize& size, bool showCancel);
    void Reset();
    MyProgressPanel* GetPanel() const { return progressPanel; }

private:
    MyProgressPanel* progressPanel = nullptr;
};
