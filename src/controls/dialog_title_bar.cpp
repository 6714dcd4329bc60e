/*
 * Paints a caption bar and turns the mouse on it into moving or closing the parent window. A press
 * outside the close box captures the mouse and stores the pointer's offset from the parent's
 * corner, which OnMotion uses until the release. A press on the box takes no capture and is only
 * remembered, so OnLeftUp tells a drag from a close by HasCapture. While the bar is locked, the
 * mouse handlers return at once and the box is not drawn.
 */
#include "controls/dialog_title_bar.h"

#include "controls/kit_helpers.h"
#include "controls/theme.h"

#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/log.h>

wxBitmap myDialogTitleBar::closeBitmap_;

wxBEGIN_EVENT_TABLE(myDialogTitleBar, wxPanel)
    EVT_PAINT(myDialogTitleBar::OnPaint)
    EVT_LEFT_DOWN(myDialogTitleBar::OnLeftDown)
    EVT_LEFT_UP(myDialogTitleBar::OnLeftUp)
    EVT_MOTION(myDialogTitleBar::OnMotion)
    EVT_ENTER_WINDOW(myDialogTitleBar::OnEnterWindow)
    EVT_LEAVE_WINDOW(myDialogTitleBar::OnLeaveWindow)
    EVT_MOUSE_CAPTURE_LOST(myDialogTitleBar::OnMouseCaptureLost)
wxEND_EVENT_TABLE()

myDialogTitleBar::myDialogTitleBar(wxWindow* parent, const wxBitmap& icon, const wxString& title, const wxSize& size)
    : icon_(icon), title_(title) {
    // With a null parent the window is never created; the delegating constructor below therefore
    // tests GetParent before it sets a position.
    wxCHECK_RET(parent != 0, "Parent is NULL.");
    Create(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    // The first bar loads the shared bitmap, unless SetCloseBitmap has already supplied a valid
    // one.
    if (!closeBitmap_.IsOk()) closeBitmap_ = kit::LoadResourceBitmap("bitmapIconClose");
}

myDialogTitleBar::myDialogTitleBar(wxWindow* parent, const wxBitmap& icon, const wxString& title, const wxPoint& pos,
                                   const wxSize& size)
    : myDialogTitleBar(parent, icon, title, size) {
    if (GetParent() && pos != wxDefaultPosition) SetPosition(pos);
}

myDialogTitleBar::~myDialogTitleBar() {}

void myDialogTitleBar::Lock() {
    // The repaint is needed because OnPaint leaves out the close box while locked.
    locked_ = true;
    Refresh();
    Update();
}

void myDialogTitleBar::Unlock() {
    locked_ = false;
    Refresh();
    Update();
}

// The box is the bitmap with a 2 pixel margin, centred in height. For a 200 x 15 bar and a 9 x 9
// bitmap it takes x 185..198 and y 1..14.
bool myDialogTitleBar::CloseBoxHit(int w, int h, int cw, int ch, int x, int y) {
    int y0 = (h - ch - 4) / 2;
    return x >= w - cw - 6 && x <= w - 2 && y >= y0 && y <= y0 + ch + 4;
}

bool myDialogTitleBar::IsOverCloseBox(const wxMouseEvent& event) const {
    // Without a bitmap there is no close box, and the whole bar drags.
    if (!closeBitmap_.IsOk()) return false;
    wxSize size = GetSize();
    return CloseBoxHit(size.x, size.y, closeBitmap_.GetWidth(), closeBitmap_.GetHeight(), event.GetX(),
                       event.GetY());
}

void myDialogTitleBar::UpdateHover(const wxMouseEvent& event) {
    bool over = IsOverCloseBox(event);
    if (over == closeHovered_) return;
    closeHovered_ = over;
    Refresh(true);
    Update();
}

void myDialogTitleBar::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    wxSize client = GetClientSize();
    int x = 0;
    if (icon_.IsOk()) {
        dc.DrawBitmap(icon_, 2, (client.y - icon_.GetHeight()) / 2, false);
        x = icon_.GetWidth() + 2;
    }
    if (!title_.empty()) {
        dc.SetFont(GetFont());
        if (titleFontSize_ >= 0) SetFontSize(dc, titleFontSize_);
        wxSize text = dc.GetTextExtent(title_);
        dc.SetTextForeground(GetThemeColor(TEXT_ENABLED_COLOR));
        dc.DrawText(title_, x + 2, (client.y - text.y) / 2);
    }
    if (closeBitmap_.IsOk() && !locked_) {
        int cw = closeBitmap_.GetWidth(), ch = closeBitmap_.GetHeight();
        int y = (client.y - ch - 4) / 2;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(closeHovered_ ? GetThemeColor(SPECIAL_COLOR) : GetBackgroundColour()));
        // Same origin as in CloseBoxHit; change the two together or the drawn box and the hit area
        // drift apart.
        dc.DrawRoundedRectangle(client.x - cw - 6, y, cw + 4, ch + 4, 1.0);
        dc.DrawBitmap(closeBitmap_, client.x - cw - 4, y + 2, false);
    }
}

void myDialogTitleBar::OnLeftDown(wxMouseEvent& event) {
    if (locked_) return;
    bool over = IsOverCloseBox(event);
    // The close box acts on a release that follows a press on it.
    closePressed_ = over;
    // When the hover state is out of date the press only corrects it and starts no drag.
    // closePressed_ is already set, so a press on the box still counts.
    if (over != closeHovered_) {
        UpdateHover(event);
        return;
    }
    if (over) return;  // the close box acts on release
    if (!HasCapture()) CaptureMouse();
    wxPoint screen = ClientToScreen(event.GetPosition());
    wxPoint parentPos = GetParent()->GetPosition();
    // With the parent at (100, 50) and a press at screen point (130, 57) the offset is (30, 7); a
    // pointer at (180, 77) then moves the parent to (150, 70).
    dragX_ = screen.x - parentPos.x;
    dragY_ = screen.y - parentPos.y;
}

void myDialogTitleBar::OnMotion(wxMouseEvent& event) {
    if (locked_) return;
    UpdateHover(event);
    if (HasCapture() && event.Dragging() && event.LeftIsDown()) {
        wxPoint screen = ClientToScreen(event.GetPosition());
        GetParent()->Move(screen.x - dragX_, screen.y - dragY_);
    }
}

void myDialogTitleBar::OnLeftUp(wxMouseEvent& event) {
    if (locked_) return;
    // Holding the capture means a drag was under way, so its release does not close the parent
    // even over the box.
    if (HasCapture()) {
        ReleaseMouse();
        return;
    }
    bool pressed = closePressed_;
    closePressed_ = false;
    wxWindow* parent = GetParent();
    if (!parent || !pressed || !IsOverCloseBox(event)) return;
    auto* dialog = wxDynamicCast(parent, wxDialog);
    // EndModal makes ShowModal return wxID_CANCEL. Close(false) sends a close event that the
    // parent may veto.
    if (dialog && dialog->IsModal())
        dialog->EndModal(wxID_CANCEL);
    else
        parent->Close(false);
}

void myDialogTitleBar::OnEnterWindow(wxMouseEvent& event) {
    if (locked_) return;
    UpdateHover(event);
}

void myDialogTitleBar::OnLeaveWindow(wxMouseEvent&) {
    if (locked_) return;
    if (closeHovered_) {
        closeHovered_ = false;
        Refresh();
        Update();
    }
}

void myDialogTitleBar::OnMouseCaptureLost(wxMouseCaptureLostEvent&) {
    if (locked_) return;
    if (HasCapture()) ReleaseMouse();
}
