/*
 * Builds two dialog columns, each pairing an entry field with a list, and keeps the two halves in
 * step. A pick in a list arrives as a queued wxEVT_LISTBOX; its handler copies the row into the
 * field, then has the dialog rebuild its font and post the change. In the other direction, typing
 * a face only moves the list's selection, while a spin change also rebuilds the font. The face is
 * read back from the list, the size from the spin button.
 */
#include "controls/font_panels.h"

#include "controls/font_dialog.h"
#include "controls/font_list_box.h"
#include "controls/spin_ctrl.h"
#include "controls/text_ctrl.h"

#include <wx/fontenum.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>

namespace {
const int kSizeRows[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
}

wxArrayString InstalledFaceNames() {
    wxArrayString faces = wxFontEnumerator::GetFacenames(wxFONTENCODING_SYSTEM, false);
    faces.Sort();
    return faces;
}

wxBEGIN_EVENT_TABLE(myFontDialogFaceName, wxPanel)
    EVT_TEXT(kFontFaceTextId, myFontDialogFaceName::OnText)
    EVT_LISTBOX(kFontFaceListId, myFontDialogFaceName::OnListBox)
wxEND_EVENT_TABLE()

myFontDialogFaceName::myFontDialogFaceName(myFontDialog* dialog, const wxSize& size, const wxArrayString* faces)
    : wxPanel(dialog, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"), dialog_(dialog) {
    text_ = new MyTextCtrl(this, kFontFaceTextId, wxString(), wxDefaultPosition, wxSize(size.x, 21), 10, 0);
    // The 28 pixels taken off are the field's 21 plus the 7 of border below it, so both fit the
    // panel's height.
    list_ = new myFontDialogListBox(this, kFontFaceListId, wxSize(size.x, size.y - 28));
    const wxArrayString names = faces ? *faces : InstalledFaceNames();
    for (const wxString& name : names) list_->Append(name, name);
    Bind(wxEVT_CHAR_HOOK, &myFontDialogFaceName::OnCharHook, this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text_, 0, wxBOTTOM, 7);
    sizer->Add(list_, 0, 0, 0);
    SetSizer(sizer);
    // With nothing selected this counts as row 0 and is clamped there, so the first face becomes
    // the selection. The event it posts is queued: OnListBox fills the field only after the
    // constructor has returned.
    list_->MoveSelection(true);
}

myFontDialogFaceName::~myFontDialogFaceName() = default;

wxString myFontDialogFaceName::GetValue() const { return list_->GetStringSelection(); }

void myFontDialogFaceName::SetValue(const wxString& faceName) {
    // The field shows the name as passed, while GetValue returns the whole label of the matched
    // row.
    if (list_->SetStringSelection(faceName, true)) text_->ChangeValue(faceName);
}

void myFontDialogFaceName::OnText(wxCommandEvent&) { list_->SetStringSelection(text_->GetValue(), true); }

void myFontDialogFaceName::OnListBox(wxCommandEvent&) {
    // ChangeValue sends no wxEVT_TEXT. With SetValue, OnText would search for the label and could
    // jump to an earlier row containing it, say from "Mono" to "Free Mono".
    text_->ChangeValue(list_->GetStringSelection());
    if (!dialog_) return;
    dialog_->BuildFont();
    dialog_->PostFontChanged();
}

// The arrows are consumed here, so they move the list even while the text field has the focus;
// other keys go on through Skip.
void myFontDialogFaceName::OnCharHook(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
        case WXK_UP:
            list_->MoveSelection(true);
            break;
        case WXK_DOWN:
            list_->MoveSelection(false);
            break;
        default:
            event.Skip();
    }
}

wxBEGIN_EVENT_TABLE(myFontDialogFontSize, wxPanel)
    EVT_SPIN(kFontSizeSpinId, myFontDialogFontSize::OnSpin)
    EVT_LISTBOX(kFontSizeListId, myFontDialogFontSize::OnListBox)
wxEND_EVENT_TABLE()

myFontDialogFontSize::myFontDialogFontSize(myFontDialog* dialog, const wxSize& size)
    : wxPanel(dialog, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"), dialog_(dialog) {
    // A 0-point font would draw nothing: the sizes start at 1.
    spin_ = new MySpinCtrl(this, kFontSizeSpinId, 10, kMinSize, kMaxSize, wxSize(size.x, 32), 10, 0);
    // Again the field's height plus the gap: 32 + 7 = 39.
    list_ = new myFontDialogListBox(this, kFontSizeListId, wxSize(size.x, size.y - 39));
    for (int points : kSizeRows) list_->Append(wxString::Format("%i", points));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(spin_, 0, wxBOTTOM, 7);
    sizer->Add(list_, 0, 0, 0);
    SetSizer(sizer);
}

myFontDialogFontSize::~myFontDialogFontSize() = default;

int myFontDialogFontSize::GetValue() const { return spin_->GetSpinButton()->GetValue(); }

void myFontDialogFontSize::SetValue(int size) {
    spin_->SetValue(size);
    list_->SetStringSelection(wxString::Format("%i", size), true);
}

void myFontDialogFontSize::OnSpin(wxSpinEvent&) {
    list_->ClearSelection();
    // Only scrolls, since the new size may have no row of its own. The match is by substring: 2
    // brings row 12 to the top, unselected.
    list_->SetStringSelection(wxString::Format("%i", GetValue()), false);
    if (!dialog_) return;
    dialog_->BuildFont();
    dialog_->PostFontChanged();
}

void myFontDialogFontSize::OnListBox(wxCommandEvent&) {
    long points = 0;
    if (!list_->GetStringSelection().ToLong(&points, 10)) points = 0;
    spin_->SetValue(static_cast<int>(points));
    if (!dialog_) return;
    dialog_->BuildFont();
    dialog_->PostFontChanged();
}
