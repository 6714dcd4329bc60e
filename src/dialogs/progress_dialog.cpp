/*
 * Paints a progress bar by hand and pushes each change to the screen at once, even if the caller
 * is busy in a loop. Reset and SetProgress store the percentage and call RepaintNow, which also
 * handles waiting events, so other handlers can run inside those calls. The first paint creates
 * the Cancel button, because its place depends on the text height measured there. For the
 * toolkit's own progress window, CountedTexts makes sample messages and ReserveMessageWidth sizes
 * the message line for them.
 */
#include "dialogs/progress_dialog.h"

#include "controls/text_button.h"
#include "controls/theme.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/utils.h>

MyProgressPanel::MyProgressPanel(wxWindow* parent, const wxString& text, const wxPoint& position,
                                 const wxSize& size, bool cancel)
    : wxPanel(parent, wxID_ANY, position, size, wxTAB_TRAVERSAL, "panel"), showCancel(cancel), caption(text) {
    Bind(wxEVT_PAINT, &MyProgressPanel::OnPaint, this);
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    SetForegroundColour(GetThemeColor(TEXT_ENABLED_COLOR));
    if (parent) parent->Centre(wxBOTH);
}

// Refresh only marks the panel as dirty; Update paints it now. Yield then lets a click on Cancel
// through, and its argument makes a nested call return quietly instead of raising an assertion.
// The two pauses cost at least 20 ms a call, so 100 steps take 2 seconds or more.
void MyProgressPanel::RepaintNow() {
    Refresh(true);
    Update();
    wxMilliSleep(10);
    if (wxTheApp) wxTheApp->Yield(true);
    wxMilliSleep(10);
}

void MyProgressPanel::Reset() {
    progress = 0;
    RepaintNow();
}

void MyProgressPanel::SetProgress(int percent) {
    // The clamp also keeps the filled part within the 340-pixel bar.
    progress = std::clamp(percent, 0, 100);
    RepaintNow();
}

void MyProgressPanel::PaintInto(wxDC& dc) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetTextForeground(GetThemeColor(TEXT_ENABLED_COLOR));
    dc.SetFont(GetFont());
    const wxString percent = wxString::Format("%i", progress) + "%";
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(percent, &w, &h);
    // Runs once, so there is one button and one erase handler. GetCancelButton returns null until
    // then.
    if (needsLayout) {
        if (showCancel && !cancelButton) {
            cancelButton = new MyTextButton(this, wxID_CANCEL, _("Cancel"), wxPoint(175, h + 61), wxSize(50, 29));
            // 50 pixels, or the width of a longer translation, centred where the 50 pixels were.
            const int width = cancelButton->WidthForLabel(50);
            // The bar spans x = 30 to 370, so its middle is 200: a width of 50 starts at 175, a
            // width of 80 at 160.
            cancelButton->SetSize(200 - width / 2, h + 61, width, 29);
            cancelButton->SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
        }
        // The background is not erased first, which avoids flicker; the full rectangle below
        // covers the old content.
        Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
        needsLayout = false;
    }
    // The whole panel on every paint: a later exposure (another window moved away) would
    // otherwise show the toolkit's light background where only the first paint had drawn.
    const wxSize client = GetClientSize();
    dc.SetBrush(wxBrush(GetThemeColor(WINDOW_BACKGROUND_COLOR)));
    dc.DrawRectangle(0, 0, client.x, client.y);
    dc.SetBrush(wxBrush(GetThemeColor(DARK_BACKGROUND_COLOR)));
    dc.DrawRectangle(30, h + 28, 340, 15);
    dc.DrawText(caption, 30, h + 10);
    dc.SetBrush(wxBrush(GetThemeColor(WINDOW_BACKGROUND_COLOR)));
    // The percentage ends at the bar's right edge, x = 370. Its own background hides the tail of a
    // long caption that would run under the digits.
    dc.DrawRectangle(370 - w, h + 10, w, h);
    dc.DrawText(percent, 370 - w, h + 10);
    dc.SetBrush(wxBrush(GetThemeColor(SPECIAL_COLOR)));
    const int filled = FilledWidth(progress);
    if (filled > 0) dc.DrawRectangle(30, h + 28, filled, 15);
}

void MyProgressPanel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    PaintInto(dc);
}

MyProgressDialog::MyProgressDialog(wxWindow* parent, const wxString& caption, const wxSize& size, bool showCancel)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, size, wxBORDER_SIMPLE | wxFRAME_FLOAT_ON_PARENT,
               "dialog") {
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    progressPanel = new MyProgressPanel(this, caption, wxPoint(0, 0), size, showCancel);
    Centre(wxBOTH);
    // This already runs the event loop, so events can be handled before the constructor returns.
    progressPanel->Reset();
}

void MyProgressDialog::Reset() { progressPanel->Reset(); }

std::vector<wxString> CountedTexts(const std::function<wxString(long)>& text, long most) {
    std::vector<wxString> texts;
    for (long n = 0; n < 100 && n <= most; ++n) texts.push_back(text(n));
    // The second run never repeats the first: for 250 it covers 151 to 250, for 120 it covers 100
    // to 120, and below 100 it is empty.
    for (long n = std::max(100L, most - 99); n <= most; ++n) texts.push_back(text(n));
    return texts;
}

void ReserveMessageWidth(wxProgressDialog& dialog, const std::vector<wxString>& texts) {
    // The message line is the window's text that shows its message (the other texts are the
    // times' labels and values).
    wxStaticText* line = nullptr;
    // The line is recognised by its text, so this must run while the label still equals the
    // dialog's message. If none matches, the function returns with the window unchanged.
    for (wxWindow* child : dialog.GetChildren()) {
        auto* text = dynamic_cast<wxStaticText*>(child);
        if (text && text->GetLabel() == dialog.GetMessage()) {
            line = text;
            break;
        }
    }
    wxCHECK_RET(line, "the progress window shows no message line");
    wxSize widest = line->GetTextExtent(dialog.GetMessage());
    for (const wxString& text : texts) {
        const wxSize size = line->GetTextExtent(text);
        widest.x = std::max(widest.x, size.x);
        widest.y = std::max(widest.y, size.y);
    }
    line->SetWindowStyleFlag(line->GetWindowStyleFlag() | wxST_NO_AUTORESIZE);
    line->SetMinSize(widest);
    line->SetSize(widest);
    const wxSize before = dialog.GetSize();
    dialog.Fit();
    // Recentred only if Fit changed the size, so a window that was wide enough stays where it is.
    if (dialog.GetSize() != before) dialog.CentreOnParent(wxBOTH);
}
