// The colour picker's eye-dropper: a bitmap button that the user presses and drags anywhere on
// the screen. While it is held the button captures the mouse, shows the cross cursor and a small
// popup window (never focused, placed in screen coordinates next to the pointer, on the display
// under the pointer) that magnifies the 11 x 11 screen pixels around the pointer, the one under
// the pointer framed; the button keeps that pixel's colour. The release posts wxEVT_BUTTON with
// the button's id to the parent; a capture loss ends the pick without an event.
//
// The screen is read through the platform layer (X11). Where it cannot be read the button is
// disabled and its tooltip says why. GUI thread only.
#pragma once

#include "controls/bitmap_buttons.h"

#include <vector>

class wxPopupWindow;

class MyScreenButton : public MyBitmapButton2 {
public:
    static constexpr int kWindowId = 18;
    static constexpr int kZoomCells = 11;
    static constexpr int kZoomSize = 209;  // 11 cells of 19 pixels
    static constexpr int kZoomOffset = 50;

    // `screenReadable` tells whether the screen can be read (by default: the platform's answer).
    MyScreenButton(wxWindow* parent, const wxSize& size, bool screenReadable = ScreenReadable());
    ~MyScreenButton() override;

    wxColour GetColour() const { return colour_; }
    bool IsPicking() const { return HasCapture(); }
    // The magnifier window (hidden while idle) and its current picture.
    wxWindow* GetZoomWindow() const;
    const wxBitmap& GetZoomBitmap() const { return zoomBitmap_; }

    // The picture of the button for every eye-dropper made afterwards; by default the resource
    // "bitmapButtonEyeDropper".
    static void SetDropperBitmap(const wxBitmap& bitmap);
    static bool ScreenReadable();

    // The sampled square around the screen point p, kept on the display `display`: its top-left
    // corner on the screen and the grid cell (column, row) of p in it.
    struct Sample {
        wxPoint topLeft;
        wxPoint cell;
    };
    static Sample SampleSquare(const wxPoint& p, const wxRect& display);
    // Where the magnifier goes for the pointer p: 50 pixels below and to the right, or 259
    // pixels above or to the left where that would leave the display, and always on it.
    static wxPoint ZoomWindowPosition(const wxPoint& p, const wxRect& display);
    // The magnified picture of an 11 x 11 block of R, G, B bytes with its grid and the framed cell.
    static wxImage MagnifiedPicture(const std::vector<unsigned char>& rgb, const wxPoint& cell);

private:
    void UpdateZoom(wxMouseEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnZoomPaint(wxPaintEvent& event);

    wxColour colour_;
    wxBitmap zoomBitmap_;
    wxPopupWindow* zoomFrame_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
