/*
 * Turns a frame rate and a frame count into a clip length shown to the user. The constructor
 * clamps the starting values and lays the controls out in one column, leaving the duration empty;
 * ShowDuration fills it when SetDefaults or a spin handler calls it. GetFps and GetFrameCount read
 * the controls directly, so they work after the modal loop ends, as long as the dialog object
 * exists.
 */
#include "dialogs/open_image_sequence_dialog.h"

#include "controls/spin_ctrl.h"
#include "controls/text_button.h"
#include "controls/theme.h"
#include "dialogs/dialog_rows.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// Spin and button events are command events, so they climb from the inner panel to the dialog,
// where this table picks them by ID.
wxBEGIN_EVENT_TABLE(OpenImageAsASequenceDialog, wxDialog)
    EVT_SPIN(ID_SEQUENCE_FPS, OpenImageAsASequenceDialog::OnFpsChanged)
    EVT_SPIN(ID_SEQUENCE_FRAME_COUNT, OpenImageAsASequenceDialog::OnFrameCountChanged)
    EVT_BUTTON(ID_SEQUENCE_OK, OpenImageAsASequenceDialog::OnOK)
wxEND_EVENT_TABLE()

OpenImageAsASequenceDialog::OpenImageAsASequenceDialog(wxWindow* parent, std::pair<int, int> initial, wxWindowID id,
                                                       const wxString& title, const wxPoint& pos,
                                                       const wxSize& size)
    : wxDialog(parent, id, title, pos, size, kDialogStyle, "dialog") {
    frame_ = BuildDialogFrame(this);
    wxPanel* panel = frame_.panel;
    SetForegroundColour(GetThemeColor(TEXT_ENABLED_COLOR));
    const wxFont font = DialogSmallFont();
    auto label = [&](const wxString& text) {
        auto* t = new wxStaticText(panel, wxID_ANY, text);
        t->SetFont(font);
        return t;
    };
    // The value is clamped before the control gets it: a frame rate of 90 starts as 60, a frame
    // count of 0 as 2.
    auto field = [&](wxWindowID fieldId, int value, int min, int max) {
        auto* f = new MySpinCtrl(panel, fieldId, std::clamp(value, min, max), min, max, wxSize(60, 14), 8);
        f->SetFont(font);
        f->SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
        return f;
    };
    fpsLabel = label(_("FPS"));
    frameCountLabel = label(_("Frame count"));
    durationLabel = label(_("Duration"));
    fpsCtrl = field(ID_SEQUENCE_FPS, initial.first, 1, 60);
    frameCountCtrl = field(ID_SEQUENCE_FRAME_COUNT, initial.second, 2, 10000);
    // Without wxST_NO_AUTORESIZE the text would shrink or grow with every new label and lose its
    // 60 by 14 box.
    durationText = new wxStaticText(panel, ID_SEQUENCE_DURATION, wxEmptyString, wxDefaultPosition, wxSize(60, 14),
                                    wxST_NO_AUTORESIZE);
    durationText->SetFont(font);
    durationText->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    okButton = new MyTextButton(panel, ID_SEQUENCE_OK, _("OK"), wxDefaultPosition, wxSize(50, 29));
    // A translated label wider than 50 pixels widens the button; the minimum size is what the
    // sizer respects.
    okButton->SetMinSize(wxSize(okButton->WidthForLabel(50), 29));
    okButton->SetSize(okButton->GetMinSize());
    okButton->SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    BindTabCycle(this, {fpsCtrl, frameCountCtrl});

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto row = [&](wxWindow* caption, wxWindow* value) {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        r->Add(caption, 0, wxALIGN_CENTER_VERTICAL);
        r->AddSpacer(6);
        r->Add(value, 0, wxALIGN_CENTER_VERTICAL);
        r->AddSpacer(40);
        // Right alignment lines the value fields up under each other although the captions differ
        // in width.
        column->Add(r, 0, wxALL | wxALIGN_RIGHT, 5);
    };
    column->AddSpacer(15);
    row(frameCountLabel, frameCountCtrl);
    column->AddSpacer(5);
    row(fpsLabel, fpsCtrl);
    column->AddSpacer(5);
    row(durationLabel, durationText);
    column->AddSpacer(10);
    column->Add(okButton, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);
    // Fitted to the content, so that no translation is cut off.
    FitDialogFrame(this, frame_, column);
}

int OpenImageAsASequenceDialog::GetFps() const { return fpsCtrl->GetValue(); }
int OpenImageAsASequenceDialog::GetFrameCount() const { return frameCountCtrl->GetValue(); }

void OpenImageAsASequenceDialog::ShowDuration(int decimals) {
    // Both operands are converted first, because integer division would drop the fraction: 100
    // frames at 12 per second give 8.33. The lower bound of 1 keeps the divisor from being zero.
    const float seconds = static_cast<float>(GetFrameCount()) / static_cast<float>(std::max(1, GetFps()));
    durationText->SetLabel(decimals == 2 ? wxString::Format(_("%.2f sec"), seconds)
                                         : wxString::Format(_("%.1f sec"), seconds));
}

// The fields are set before ShowDuration, which reads them back.
void OpenImageAsASequenceDialog::SetDefaults() {
    fpsCtrl->SetValue(12);
    frameCountCtrl->SetValue(60);
    ShowDuration(1);
}

void OpenImageAsASequenceDialog::OnFpsChanged(wxSpinEvent&) { ShowDuration(2); }
void OpenImageAsASequenceDialog::OnFrameCountChanged(wxSpinEvent&) { ShowDuration(1); }
// EndModal requires that the dialog was opened with ShowModal, which then returns wxID_OK.
void OpenImageAsASequenceDialog::OnOK(wxCommandEvent&) { EndModal(wxID_OK); }
