// A hand-painted progress bar in the theme's colours (caption, percentage, a 340-pixel bar and an
// optional Cancel button), a small borderless dialog that holds one, and the message line of the
// toolkit's progress window sized for every text it will show.
#pragma once

#include <functional>
#include <vector>

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/progdlg.h>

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

// The texts of a counted message (such as "%ld faces detected" in the catalog's plural forms) for
// the counts 0 to 99 and for the hundred counts up to `most`: every plural form of every language
// at the fewest and at the most digits.
std::vector<wxString> CountedTexts(const std::function<wxString(long)>& text, long most);

// Gives the message line of the toolkit's progress window the width of the widest of `texts` and
// of its own message, and keeps it: each of them, shown later by Update, fits whole at once, and
// the window widens for them now if it must. (A line that follows each new text wraps one longer
// than the last, its end lost, until the window's layout catches up with it.)
void ReserveMessageWidth(wxProgressDialog& dialog, const std::vector<wxString>& texts);
