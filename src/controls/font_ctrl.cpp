/*
 * Connects font buttons to one font dialog that they share. Opening it makes the control the
 * dialog's target, so changes made while it runs arrive in OnFontChanged, which copies the
 * dialog's font and tells the parent. When the modal run ends, OpenDialog adopts the final font
 * and posts once more.
 */
#include "controls/font_ctrl.h"

#include "controls/font_dialog.h"
#include "controls/kit_helpers.h"
#include "controls/screen_fit.h"
#include "controls/theme.h"

#include <wx/dcclient.h>
#include <wx/fontpicker.h>

namespace {
// Null until the first use and again after DestroyFontDialog, so a later use builds a new dialog.
myFontDialog* sharedDialog = nullptr;
}

wxBEGIN_EVENT_TABLE(MyFontCtrl, MyButtonBase)
    EVT_PAINT(MyFontCtrl::OnPaint)
    EVT_LEFT_UP(MyFontCtrl::OnLeftUp)
    EVT_FONTPICKER_CHANGED(wxID_ANY, MyFontCtrl::OnFontChanged)
wxEND_EVENT_TABLE()

MyFontCtrl::MyFontCtrl(wxWindow* parent, wxWindowID id, const wxFont& font, const wxPoint& pos, const wxSize& size,
                       int displayPointSize, bool faceOnly)
    : MyButtonBase(parent, id, pos, size), displayPointSize_(displayPointSize), font_(font), faceOnly_(faceOnly) {}

MyFontCtrl::~MyFontCtrl() = default;

void MyFontCtrl::SetSelectedFont(const wxFont& font) {
    // A font set by the program is only repainted; the parent gets no event.
    font_ = font;
    Refresh();
}

wxString MyFontCtrl::GetSizeText() const {
    if (faceOnly_ || !font_.IsOk()) return wxString();
    return wxString::Format(" | %i", font_.GetPointSize());
}

myFontDialog* MyFontCtrl::GetFontDialog(const wxPoint& pos) {
    // The position matters only for the call that creates the dialog; later calls ignore it.
    if (!sharedDialog) sharedDialog = new myFontDialog(wxID_ANY, pos);
    return sharedDialog;
}

bool MyFontCtrl::HasFontDialog() { return sharedDialog != nullptr; }

void MyFontCtrl::DestroyFontDialog() {
    if (!sharedDialog) return;
    sharedDialog->Destroy();
    sharedDialog = nullptr;
}

wxPoint MyFontCtrl::DialogPositionFor(const wxPoint& pointer, const wxSize& dialogSize) {
    // A pointer at (800, 300) asks for a top-left corner at (450, 320), which is then fitted into
    // the work area around the pointer.
    const wxRect wanted(pointer + wxPoint(-350, 20), dialogSize);
    return kit::FitInside(wanted, kit::WorkAreaAt(pointer));
}

void MyFontCtrl::PostFontChanged() {
    if (!GetParent()) return;
    wxFontPickerEvent event(this, GetId(), font_);
    wxPostEvent(GetParent(), event);
}

void MyFontCtrl::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize full = GetSize();
    if (IsEnabled() || dialogShown_) {
        dc.SetBrush(wxBrush(GetThemeColor(DARK_BACKGROUND_COLOR)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(0, 0, full.x, full.y);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
    }
    DrawBackground(dc);
    // Both fonts are copies, so resizing them for display leaves font_ alone: a chosen 72-point
    // font is still drawn at the display size, or at the plain font's size when none is set.
    wxFont plainFont = dc.GetFont().IsOk() ? dc.GetFont() : GetFont();
    wxFont faceFont = font_.IsOk() ? font_ : plainFont;
    if (displayPointSize_ >= 1) {
        faceFont.SetPointSize(displayPointSize_);
        plainFont.SetPointSize(displayPointSize_);
    } else {
        faceFont.SetPointSize(plainFont.GetPointSize());
    }
    const wxString faceText = GetFaceText();
    const wxString sizeText = GetSizeText();
    const wxSize client = GetClientSize();
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    dc.GetTextExtent(faceText, &w1, &h1, nullptr, nullptr, &faceFont);
    dc.GetTextExtent(sizeText, &w2, &h2, nullptr, nullptr, &plainFont);
    wxColour colour;
    if ((kit::IsPointerOver(this) && IsEnabled()) || dialogShown_)
        colour = GetThemeColor(SPECIAL_COLOR);
    else
        colour = GetThemeColor(IsEnabled() ? TEXT_ENABLED_COLOR : DISABLED_WIDGET_COLOR);
    dc.SetTextForeground(colour);
    // The two texts are centred as one line. With a client width of 200, a face text of 90 and a
    // size text of 30, they start at 40 and 130.
    const int x = (client.x - w2 - w1) / 2;
    dc.SetFont(faceFont);
    dc.DrawText(faceText, x, (client.y - h1) / 2);
    dc.SetFont(plainFont);
    dc.DrawText(sizeText, x + w1, (client.y - h2) / 2);
}

void MyFontCtrl::OnLeftUp(wxMouseEvent& event) {
    // The release belongs to the pressed window: it counts only over the control.
    if (!IsEnabled() || !GetClientRect().Contains(event.GetPosition())) return;
    OpenDialog();
}

void MyFontCtrl::OpenDialog() {
    if (!IsEnabled()) return;
    // This must be read before GetFontDialog, which creates the dialog. Only a new dialog is
    // placed near the pointer; a reused one is not moved here.
    const bool created = !HasFontDialog();
    myFontDialog* dialog = GetFontDialog(wxDefaultPosition);
    if (created) dialog->Move(DialogPositionFor(wxGetMousePosition(), dialog->GetSize()));
    dialogShown_ = true;
    Refresh();
    dialog->SetTarget(this);
    const int result = dialog->ShowModalWithFont(font_, faceOnly_);
    dialogShown_ = false;
    if (result == wxID_OK) {
        font_ = dialog->GetSelectedFont();
    } else {
        font_ = dialog->GetInitialFont();
        dialog->SetTarget(nullptr);  // the close box leaves the target set
    }
    Refresh();
    Update();
    // This is posted after a cancel too, so a parent that followed the previews gets the restored
    // font.
    PostFontChanged();
}

void MyFontCtrl::OnFontChanged(wxFontPickerEvent&) {
    // The dialog's current font is read instead of the event's. An event still queued when the
    // user cancels therefore delivers the restored font.
    font_ = GetFontDialog()->GetSelectedFont();
    PostFontChanged();
}
