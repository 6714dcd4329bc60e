// The base of the kit's owner-drawn push controls, and the kit's bitmap and image classes.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/image.h>

class wxDC;

// A borderless control in DARK_BACKGROUND_COLOR with a one-pixel state frame (DISABLED_WIDGET_COLOR
// when disabled, SPECIAL_COLOR under the pointer, else the background colour). A left release over
// the enabled control posts wxEVT_BUTTON with the control's id to the parent, provided the press
// that started it was on the control too.
class MyButtonBase : public wxControl {
public:
    MyButtonBase(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);
    ~MyButtonBase() override;

    // Returns false at once when the state is already `enable`; otherwise repaints at once.
    bool Enable(bool enable = true) override;
    bool Disable();

    // The state frame; derived controls call it after drawing their content.
    void DrawBackground(wxDC& dc);

protected:
    // True when this release completes a click: the left button went down on this control and
    // comes up inside it. Clears the pressed state.
    bool TakeClick(const wxMouseEvent& event);
    void PostButtonEvent();

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnArm(wxMouseEvent& event);

    bool armed_ = false;

    wxDECLARE_EVENT_TABLE();
};

class MyBitmap : public wxBitmap {
public:
    MyBitmap() {}
    explicit MyBitmap(const wxImage& image) : wxBitmap(image) {}
    ~MyBitmap() override {}

    // Fills every pixel with a paler variant (half the saturation) of the colour; alpha is kept.
    void FillWithPaleColour(const wxColour& colour);
};

class MyImage : public wxImage {
public:
    MyImage() {}
    MyImage(int width, int height) : wxImage(width, height, true) {}
    MyImage(const wxImage& image) : wxImage(image) {}
    explicit MyImage(const wxString& fileName) : wxImage(fileName) {}
    ~MyImage() override {}

    // Each byte of the pixels inside the rectangle (clipped to the image) becomes trunc(v * 0.25).
    void DarkenRect(const wxRect& rect);
    void FillWithGrey(unsigned char level);
    void Desaturate();
};

// The colour that FillWithPaleColour uses: hue and value kept, saturation halved.
wxColour PaleColour(const wxColour& colour);
