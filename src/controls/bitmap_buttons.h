// Owner-drawn push buttons that show a bitmap: MyBitmapButton1 (a panel that fires at the press,
// with a hover frame in its owner's colour) and MyBitmapButton2 (a MyButtonBase that fires at the
// release). Both show a flat grey silhouette of the bitmap while disabled.
#pragma once

#include "controls/button_base.h"

#include <wx/panel.h>

// Turns a valid bitmap into its silhouette: red, green and blue all `level`, alpha kept.
void FillBitmap(wxBitmap& bitmap, unsigned char level);
// The kit's own disabled copy of a bitmap (level: red of DISABLED_BACKGROUND_COLOR).
wxBitmap MakeDisabledCopy(const wxBitmap& bitmap);

class MyBitmapButton1 : public wxPanel {
public:
    MyBitmapButton1(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                    const wxSize& size, const wxColour& frameColour);
    ~MyBitmapButton1() override;

    bool Enable(bool enable = true) override;
    bool IsPressed() const { return pressed_; }
    wxPoint GetBitmapPosition() const { return wxPoint(bitmapX_, bitmapY_); }

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);

    bool hovered_ = false;
    bool pressed_ = false;
    bool bindEraseOnPaint_ = true;
    wxColour frameColour_;
    int bitmapX_ = 0, bitmapY_ = 0;
    wxBitmap bitmap_;
    wxBitmap disabledBitmap_;

    wxDECLARE_EVENT_TABLE();
};

class MyBitmapButton2 : public MyButtonBase {
public:
    MyBitmapButton2(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    MyBitmapButton2(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxBitmap& disabledBitmap,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~MyBitmapButton2() override;

    void SetBitmap(const wxBitmap& bitmap);
    void SetBitmapDisabled(const wxBitmap& bitmap);
    void ReplaceBitmaps(const wxBitmap& bitmap);
    void DrawBitmap(wxDC& dc);
    bool IsPressed() const { return pressed_; }

protected:
    bool pressed_ = false;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);

    wxBitmap bitmap_;
    wxBitmap disabledBitmap_;
    int bitmapX_ = 0, bitmapY_ = 0;
    int disabledX_ = 0, disabledY_ = 0;

    wxDECLARE_EVENT_TABLE();
};
