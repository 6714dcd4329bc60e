// The caption bar at the top of every dialog of the program: icon, title and close box, drawn in
// the theme's colours. Dragging the bar moves its parent; the close box cancels a modal parent or
// asks a modeless one to close.
#pragma once

#include "controls/mixins.h"

#include <wx/bitmap.h>
#include <wx/panel.h>

class myDialogTitleBar : public wxPanel, public MyTextBase {
public:
    // Dialogs use the icon "bitmapPlovexTitleBar", their title and a height of 15 pixels.
    myDialogTitleBar(wxWindow* parent, const wxBitmap& icon, const wxString& title,
                     const wxSize& size = wxSize(-1, 15));
    myDialogTitleBar(wxWindow* parent, const wxBitmap& icon, const wxString& title, const wxPoint& pos,
                     const wxSize& size);
    ~myDialogTitleBar() override;

    void Lock();
    void Unlock();
    bool IsLocked() const { return locked_; }
    bool IsCloseBoxHovered() const { return closeHovered_; }

    bool IsOverCloseBox(const wxMouseEvent& event) const;
    // The hit test for a bar of w x h and a close bitmap of cw x ch; both bounds are inclusive.
    static bool CloseBoxHit(int w, int h, int cw, int ch, int x, int y);

    // The close-box bitmap shared by all title bars ("bitmapIconClose" from the resources).
    static const wxBitmap& GetCloseBitmap() { return closeBitmap_; }
    static void SetCloseBitmap(const wxBitmap& bitmap) { closeBitmap_ = bitmap; }

private:
    void UpdateHover(const wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);

    int titleFontSize_ = 9;
    wxBitmap icon_;
    wxString title_;
    int dragX_ = 0, dragY_ = 0;
    bool locked_ = false;
    bool closeHovered_ = false;
    bool closePressed_ = false;

    static wxBitmap closeBitmap_;

    wxDECLARE_EVENT_TABLE();
};
