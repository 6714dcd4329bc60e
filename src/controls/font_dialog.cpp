/*
 * Lets the user put a font together from a face, a size and two toggles. ShowFont loads a font
 * into the controls and remembers it as the opening font; BuildFont goes the other way and
 * assembles the result, falling back on the opening font where a control gives nothing usable. A
 * toggle rebuilds the result and queues it for the target, while accepting or cancelling ends the
 * run and lets go of the target. Load a font before running the dialog, since both the fallbacks
 * and Cancel depend on it.
 */
#include "controls/font_dialog.h"

#include "controls/bitmap_toggle_buttons.h"
#include "controls/dialog_title_bar.h"
#include "controls/font_list_box.h"
#include "controls/font_panels.h"
#include "controls/kit_helpers.h"
#include "controls/screen_fit.h"
#include "controls/text_button.h"
#include "controls/text_ctrl.h"
#include "controls/theme.h"

#include <algorithm>
#include <wx/dcclient.h>
#include <wx/fontenum.h>
#include <wx/frame.h>
#include <wx/fontpicker.h>
#include <wx/intl.h>
#include <wx/sizer.h>

bool SetFontFaceSafely(wxFont& font, const wxString& faceName) {
    if (faceName.empty() || !wxFontEnumerator::IsValidFacename(faceName)) return false;
    // The face is tried on a copy, so a setter that fails never touches the caller's font.
    wxFont candidate = font;
    if (!candidate.SetFaceName(faceName) || !candidate.IsOk()) return false;
    font = candidate;
    return true;
}

namespace {

// A 50 x 29 text button, wider when its translated label needs it.
MyTextButton* FittedButton(wxWindow* parent, wxWindowID id, const wxString& label) {
    // The label is measured at 10 points, the size the button is given. A label 60 pixels wide
    // makes a 74-pixel button; one of 20 would need 34 and gets the minimum of 50.
    wxClientDC dc(parent);
    wxFont font = parent->GetFont();
    font.SetPointSize(10);
    dc.SetFont(font);
    const int width = std::max(50, dc.GetTextExtent(label).x + 14);
    return new MyTextButton(parent, id, label, wxDefaultPosition, wxSize(width, 29), 10);
}

}  // namespace

wxBEGIN_EVENT_TABLE(myFontDialog, wxDialog)
    EVT_BUTTON(wxID_OK, myFontDialog::OnOk)
    EVT_BUTTON(wxID_CANCEL, myFontDialog::OnCancel)
    EVT_TOGGLEBUTTON(wxID_ANY, myFontDialog::OnToggle)
    EVT_CHAR_HOOK(myFontDialog::OnCharHook)
wxEND_EVENT_TABLE()

myFontDialog::myFontDialog(wxWindowID, const wxPoint& pos, const wxArrayString* faces) {
    // Create comes before any child is made: children need an existing parent window, and the
    // title bar below takes its text from the label set here.
    Create(nullptr, wxID_ANY, wxGetTranslation("Select your font"), pos, wxDefaultSize,
           wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT | wxBORDER_NONE, "dialog");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new myDialogTitleBar(this, kit::LoadResourceBitmap("bitmapPlovexTitleBar"), GetLabel(),
                                    wxSize(-1, 15)),
               1, wxEXPAND, 0);

    // The columns fill kWidth exactly: 350 + 5 + 100 + 5 + 21 is 481, and the border of 5 on both
    // sides makes 491. Change a column and the width constants must follow.
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    facePanel_ = new myFontDialogFaceName(this, wxSize(350, 330), faces);
    sizePanel_ = new myFontDialogFontSize(this, wxSize(100, 330));
    columns->Add(facePanel_, 0, wxRIGHT, 5);
    columns->Add(sizePanel_, 0, wxRIGHT, 5);
    auto* toggles = new wxBoxSizer(wxVERTICAL);
    boldButton_ = new MyBitmapToggleButton2(this, kit::LoadResourceBitmap("bitmapButtonBold"), wxDefaultPosition,
                                            wxSize(21, 29));
    italicButton_ = new MyBitmapToggleButton2(this, kit::LoadResourceBitmap("bitmapButtonItalic"),
                                              wxDefaultPosition, wxSize(21, 29));
    toggles->Add(boldButton_, 0, wxTOP, 37);
    toggles->Add(italicButton_, 0, wxTOP, 5);
    columns->Add(toggles, 0, 0, 0);
    sizer->Add(columns, 0, wxALL, 5);
    sizer->AddSpacer(10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // This empty panel takes the spare width and so pushes the two buttons to the right edge.
    buttons->Add(new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
                 1, wxEXPAND);
    buttons->Add(FittedButton(this, wxID_OK, wxGetTranslation("Ok")), 0, wxRIGHT, 5);
    buttons->Add(FittedButton(this, wxID_CANCEL, wxGetTranslation("Cancel")), 0, 0);
    sizer->Add(buttons, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    sizer->AddSpacer(10);
    SetSizer(sizer);

    target_ = nullptr;
    faceOnly_ = false;
    SetClientSize(kWidth, kHeight);
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    facePanel_->GetTextCtrl()->SetFocus();
    // The face list's first selection is queued while it is built; handle it now, while there is
    // no target, so that an owner setting itself as the target right away hears no stray change.
    auto* faceHandler = static_cast<wxEvtHandler*>(facePanel_);
    if (facePanel_->GetList()->GetCount() > 0) faceHandler->ProcessPendingEvents();
}

myFontDialog::~myFontDialog() = default;

void myFontDialog::ShowFont(const wxFont& font, bool faceOnly) {
    // With an invalid font the controls and the opening font stay as they were; only the face-only
    // mode and the position below are still applied.
    if (font.IsOk()) {
        initialFont_ = font;
        facePanel_->SetValue(font.GetFaceName());
        sizePanel_->SetValue(font.GetPointSize());
        boldButton_->SetValue(IsBoldWeight(font.GetNumericWeight()));
        // Italic and slanted fonts both press the button, and BuildFont writes either back as
        // italic.
        italicButton_->SetValue(font.GetStyle() != wxFONTSTYLE_NORMAL);
        boldButton_->Update();
        italicButton_->Update();
    }
    if (faceOnly != faceOnly_) {
        faceOnly_ = faceOnly;
        sizePanel_->Enable(!faceOnly);
        sizePanel_->Show(!faceOnly);
        // A hidden size column leaves the layout together with its border of 5, so 491 - 105 gives
        // the face-only width of 386.
        SetClientSize(faceOnly ? kFaceOnlyWidth : kWidth, kHeight);
    }
    // Keep the whole dialog on the display that holds it.
    const wxPoint fitted = kit::KeepOnDisplay(GetRect());
    if (fitted != GetPosition()) Move(fitted);
}

int myFontDialog::ShowModalWithFont(const wxFont& font, bool faceOnly) {
    ShowFont(font, faceOnly);
    // The font must be loaded first, because ShowModal returns only when the dialog has ended.
    return ShowModal();
}

void myFontDialog::BuildFont() {
    // The first build starts from the opening font, or from the kit's 10-point font when there is
    // none; attributes without a control here carry over from it.
    if (!resultFont_.IsOk()) resultFont_ = initialFont_.IsOk() ? initialFont_ : kit::KitFont(10);
    // An unknown or empty face never invalidates the font: the opening font's face is kept.
    if (!SetFontFaceSafely(resultFont_, facePanel_->GetValue()) && initialFont_.IsOk())
        SetFontFaceSafely(resultFont_, initialFont_.GetFaceName());
    // In face-only mode the hidden size panel still holds the size that ShowFont gave it. A value
    // of zero or less keeps the present size.
    const int points = sizePanel_->GetValue();
    if (points > 0) resultFont_.SetPointSize(points);
    // The opening font's weight survives while the button shows it (light stays light, semibold
    // stays semibold); only a change of the button sets plain bold or normal.
    const bool bold = boldButton_->GetValue();
    const int initialWeight = initialFont_.IsOk() ? initialFont_.GetNumericWeight() : int(wxFONTWEIGHT_NORMAL);
    // Opened at weight 300 the button is up, and 300 is kept; pressing it gives bold, and
    // releasing it brings 300 back. Opened at 600 it is down, and releasing it gives normal.
    if (IsBoldWeight(initialWeight) == bold)
        resultFont_.SetNumericWeight(initialWeight);
    else
        resultFont_.SetWeight(bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    resultFont_.SetStyle(italicButton_->GetValue() ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
}

void myFontDialog::PostFontChanged() {
    if (!target_) return;
    wxFontPickerEvent event(this, GetId(), resultFont_);
    wxPostEvent(target_, event);
}

void myFontDialog::Accept() {
    BuildFont();
    // A modal caller learns the outcome from the return code and then reads the result font.
    // Without a modal loop the event is the only notice, so it must be posted before the target is
    // cleared below.
    if (IsModal()) {
        EndModal(wxID_OK);
    } else {
        Close(false);
        PostFontChanged();
    }
    target_ = nullptr;
}

void myFontDialog::OnOk(wxCommandEvent&) { Accept(); }

void myFontDialog::OnCharHook(wxKeyEvent& event) {
    // The hook sees keys before the focused control does, so Enter accepts from a child field too;
    // other keys are skipped to keep typing and navigation working.
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER)
        Accept();
    else
        event.Skip();
}

void myFontDialog::OnCancel(wxCommandEvent&) {
    // The result is put back before the run ends, so whoever reads it afterwards, even for a
    // change queued earlier, finds the opening font.
    resultFont_ = initialFont_;
    target_ = nullptr;
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Close(false);
}

void myFontDialog::OnToggle(wxCommandEvent&) {
    // The rebuild comes first because the posted event carries resultFont_.
    BuildFont();
    PostFontChanged();
}
