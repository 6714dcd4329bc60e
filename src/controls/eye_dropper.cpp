/*
 * Picks a colour from anywhere on the screen by press, drag and release. The press captures the
 * mouse, and holding that capture is the state the other handlers test: meanwhile UpdateZoom reads
 * a small square of screen pixels round the pointer, keeps the colour of the pixel under it and
 * shows the square magnified in a popup nearby. The release drops the capture, hides the popup and
 * posts the button event.
 */
#include "controls/eye_dropper.h"

#include "controls/kit_helpers.h"
#include "controls/theme.h"
#include "platform/screen_capture.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/popupwin.h>

namespace {
// One bitmap for all eye-dropper buttons. A valid one given to SetDropperBitmap before the first
// button is built is used in place of the resource.
wxBitmap& DropperBitmap() {
    static wxBitmap bitmap;
    return bitmap;
}

// The display that holds the screen point (the first one when none does).
wxRect DisplayAt(const wxPoint& p) {
    int index = wxDisplay::GetFromPoint(p);
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetGeometry();
}

// Shift that keeps [p - half, p + half] inside [lo, hi].
int Shift(int p, int half, int lo, int hi) {
    // With half 5, a point at 2 on a range from 0 gives 3, moving -3..7 to 0..10; a point at 1918
    // on a range up to 1919 gives -4.
    if (p - half < lo) return lo + half - p;
    if (p + half > hi) return hi - p - half;
    return 0;
}
}  // namespace

wxBEGIN_EVENT_TABLE(MyScreenButton, MyBitmapButton2)
    EVT_BUTTON(wxID_ANY, MyScreenButton::OnButton)
    EVT_LEFT_DCLICK(MyScreenButton::OnLeftDClick)
    EVT_LEFT_UP(MyScreenButton::OnLeftUp)
    EVT_LEFT_DOWN(MyScreenButton::OnLeftDown)
    EVT_MOTION(MyScreenButton::UpdateZoom)
    EVT_MOUSE_CAPTURE_LOST(MyScreenButton::OnCaptureLost)
wxEND_EVENT_TABLE()

void MyScreenButton::SetDropperBitmap(const wxBitmap& bitmap) { DropperBitmap() = bitmap; }

bool MyScreenButton::ScreenReadable() { return platform::ScreenCaptureAvailable(); }

MyScreenButton::MyScreenButton(wxWindow* parent, const wxSize& size, bool screenReadable)
    : MyBitmapButton2(parent, kWindowId,
                      DropperBitmap().IsOk() ? DropperBitmap()
                                             : (DropperBitmap() = kit::LoadResourceBitmap("bitmapButtonEyeDropper")),
                      wxDefaultPosition, size),
      colour_(0, 0, 0, 255),
      zoomBitmap_(kZoomSize, kZoomSize) {
    zoomFrame_ = new wxPopupWindow(this, wxBORDER_NONE);
    zoomFrame_->SetSize(kZoomSize, kZoomSize);
    // The paint handler covers the whole window, so no background is erased first, which avoids
    // flicker.
    zoomFrame_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    zoomFrame_->Bind(wxEVT_PAINT, &MyScreenButton::OnZoomPaint, this);
    SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    if (screenReadable) {
        SetToolTip(wxGetTranslation("Keep pressed then release on the desired color"));
    } else {
        SetToolTip(wxGetTranslation("The eye-dropper needs an X11 display: this screen cannot be read"));
        Disable();
    }
}

MyScreenButton::~MyScreenButton() {
    // wxWidgets requires a window to give up the mouse capture before it is destroyed.
    if (HasCapture()) ReleaseMouse();
}

wxWindow* MyScreenButton::GetZoomWindow() const { return zoomFrame_; }

// Near an edge the square is pushed back onto the display, and the pointer's cell moves the other
// way within it. With half 5 and the pointer at x = 2 on a display starting at 0, the square
// starts at 0 and the cell is 2 instead of the middle 5.
MyScreenButton::Sample MyScreenButton::SampleSquare(const wxPoint& p, const wxRect& display) {
    const int half = kZoomCells / 2;
    const int ex = Shift(p.x, half, display.GetLeft(), display.GetRight());
    const int ey = Shift(p.y, half, display.GetTop(), display.GetBottom());
    return Sample{wxPoint(p.x + ex - half, p.y + ey - half), wxPoint(half - ex, half - ey)};
}

wxPoint MyScreenButton::ZoomWindowPosition(const wxPoint& p, const wxRect& display) {
    // The reach counts the window and its gap, so a window flipped to the other side keeps the
    // same distance from the pointer.
    const int reach = kZoomSize + kZoomOffset;
    int x = display.GetLeft() + display.GetWidth() < p.x + reach ? p.x - reach : p.x + kZoomOffset;
    int y = display.GetTop() + display.GetHeight() < p.y + reach ? p.y - reach : p.y + kZoomOffset;
    x = std::max(display.GetLeft(), std::min(x, display.GetLeft() + display.GetWidth() - kZoomSize));
    y = std::max(display.GetTop(), std::min(y, display.GetTop() + display.GetHeight() - kZoomSize));
    return wxPoint(x, y);
}

wxImage MyScreenButton::MagnifiedPicture(const std::vector<unsigned char>& rgb, const wxPoint& cell) {
    const int n = kZoomCells, size = kZoomSize, step = size / n;
    wxImage small(n, n, false);
    if (rgb.size() >= static_cast<size_t>(n * n * 3)) std::copy(rgb.begin(), rgb.begin() + n * n * 3, small.GetData());
    // Nearest-neighbour scaling turns each screen pixel into a flat square instead of blending
    // neighbours.
    wxImage image = small.Scale(size, size, wxIMAGE_QUALITY_NEAREST);
    // The grid, drawn into the pixels: crisp one-pixel lines.
    auto plot = [&](int x, int y, unsigned char v) {
        // The clipping matters for a cell at the border: for cell 0 the outer grey frame starts at
        // -1.
        if (x >= 0 && y >= 0 && x < size && y < size) image.SetRGB(x, y, v, v, v);
    };
    auto frame = [&](int x0, int y0, int w, int h, unsigned char v) {
        for (int i = 0; i < w; ++i) plot(x0 + i, y0, v), plot(x0 + i, y0 + h - 1, v);
        for (int j = 0; j < h; ++j) plot(x0, y0 + j, v), plot(x0 + w - 1, y0 + j, v);
    };
    const unsigned char grey = 128, white = 255;
    frame(0, 0, size, size, grey);
    for (int v = step; v < size; v += step)
        for (int i = 0; i < size; ++i) plot(i, v, grey), plot(v, i, grey);
    const int cx = cell.x * step, cy = cell.y * step;
    // The white frame lies on the grid lines round the cell, with a grey one just outside it. With
    // a step of 10 and cell 5 they span 50..60 and 49..61.
    frame(cx - 1, cy - 1, step + 3, step + 3, grey);
    frame(cx, cy, step + 1, step + 1, white);
    return image;
}

void MyScreenButton::UpdateZoom(wxMouseEvent& event) {
    if (!HasCapture() || !IsEnabled()) return;
    const wxPoint p = ClientToScreen(event.GetPosition());
    const wxRect display = DisplayAt(p);
    const Sample sample = SampleSquare(p, display);
    std::vector<unsigned char> rgb;
    // If the capture fails, the last colour and picture stay, while the window still follows the
    // pointer.
    if (platform::CaptureScreenRGB(sample.topLeft.x, sample.topLeft.y, kZoomCells, kZoomCells, rgb)) {
        // The pixels are stored row by row, three bytes each: with 11 cells a side, cell (5, 5)
        // starts at byte (5 * 11 + 5) * 3 = 180.
        const unsigned char* px = rgb.data() + (sample.cell.y * kZoomCells + sample.cell.x) * 3;
        colour_.Set(px[0], px[1], px[2], 255);
        zoomBitmap_ = wxBitmap(MagnifiedPicture(rgb, sample.cell));
    }
    zoomFrame_->SetPosition(ZoomWindowPosition(p, display));
    zoomFrame_->Refresh();
    zoomFrame_->Update();
}

void MyScreenButton::OnLeftDown(wxMouseEvent& event) {
    if (HasCapture() || !IsEnabled()) return;
    // The cross first, so that the pointer grab shows it wherever the pointer goes.
    SetCursor(wxCursor(wxCURSOR_CROSS));
    CaptureMouse();
    // Comes after CaptureMouse, without which UpdateZoom returns at once, and before Show, so the
    // window appears in its place with a picture.
    UpdateZoom(event);
    zoomFrame_->Show();
    zoomFrame_->Raise();
}

void MyScreenButton::OnLeftUp(wxMouseEvent& event) {
    if (!HasCapture() || !IsEnabled()) return;
    ReleaseMouse();
    zoomFrame_->Hide();
    SetCursor(*wxSTANDARD_CURSOR);
    TakeClick(event);  // the release lands anywhere on the screen: this button reports it itself
    Refresh();
    Update();
    // The colour reported is the one from the last press or motion; the release does not sample
    // the screen again.
    PostButtonEvent();
}

// The pick is abandoned: the popup goes away and no button event is posted.
void MyScreenButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
    if (HasCapture()) ReleaseMouse();
    zoomFrame_->Hide();
}

void MyScreenButton::OnLeftDClick(wxMouseEvent&) {}

// Handled without Skip, so a button event that reaches this control ends here.
void MyScreenButton::OnButton(wxCommandEvent&) {}

void MyScreenButton::OnZoomPaint(wxPaintEvent&) {
    wxPaintDC dc(zoomFrame_);
    if (zoomBitmap_.IsOk()) dc.DrawBitmap(zoomBitmap_, 0, 0, false);
}
