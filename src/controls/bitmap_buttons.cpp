/*
 * Implements two bitmap buttons that draw a normal image, shifted by one pixel while pressed, or a
 * separate image when disabled. MyBitmapButton1 posts wxEVT_BUTTON to its parent on the press
 * itself and draws its own hover frame. MyBitmapButton2 posts nothing itself: it skips the
 * release, enter and leave events onward and leaves the state frame to its base class. Both work
 * out the image positions when a bitmap is set, not when painting.
 */
#include "controls/bitmap_buttons.h"

#include "controls/theme.h"

#include <wx/dcclient.h>

void FillBitmap(wxBitmap& bitmap, unsigned char level) {
    if (!bitmap.IsOk()) return;
    wxImage image = bitmap.ConvertToImage();
    long bytes = static_cast<long>(image.GetWidth()) * image.GetHeight() * 3;
    // Three bytes per pixel, so a 16 x 16 image has 768 bytes to set. wxImage keeps alpha in a
    // separate buffer, which this leaves alone, so an image with alpha keeps its shape as a
    // one-colour silhouette.
    std::fill(image.GetData(), image.GetData() + bytes, level);
    bitmap = wxBitmap(image);
}

wxBitmap MakeDisabledCopy(const wxBitmap& bitmap) {
    if (!bitmap.IsOk()) return wxBitmap();
    // A deep copy: the silhouette must not change the caller's bitmap.
    wxBitmap copy(bitmap.ConvertToImage());
    // Only the red component is used, as FillBitmap writes one level to all three channels; the
    // result is a grey whatever the theme colour's hue.
    FillBitmap(copy, GetThemeColor(DISABLED_BACKGROUND_COLOR).Red());
    return copy;
}

namespace {
wxSize SizeOf(const wxBitmap& bitmap) { return bitmap.IsOk() ? bitmap.GetSize() : wxSize(0, 0); }
// Handling the event without skipping it stops the default erase; OnPaint clears the window
// itself.
void EmptyErase(wxEraseEvent&) {}
}  // namespace

// ---------------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(MyBitmapButton1, wxPanel)
    EVT_LEFT_DOWN(MyBitmapButton1::OnLeftDown)
    EVT_LEFT_DCLICK(MyBitmapButton1::OnLeftDown)
    EVT_LEFT_UP(MyBitmapButton1::OnLeftUp)
    EVT_ENTER_WINDOW(MyBitmapButton1::OnEnterWindow)
    EVT_LEAVE_WINDOW(MyBitmapButton1::OnLeaveWindow)
    EVT_PAINT(MyBitmapButton1::OnPaint)
wxEND_EVENT_TABLE()

MyBitmapButton1::MyBitmapButton1(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                                 const wxSize& size, const wxColour& frameColour)
    : wxPanel(parent, id, pos, size, wxBORDER_NONE, "panel"), frameColour_(frameColour), bitmap_(bitmap) {
    disabledBitmap_ = MakeDisabledCopy(bitmap);
    wxSize b = SizeOf(bitmap);
    // Centred in the requested size: a 16-pixel image in a 30-pixel button starts at 7.
    bitmapX_ = (size.x - b.x) / 2;
    bitmapY_ = (size.y - b.y) / 2;
}

MyBitmapButton1::~MyBitmapButton1() {}

bool MyBitmapButton1::Enable(bool enable) {
    bool changed = wxPanel::Enable(enable);
    // wxPanel::Enable reports whether the state changed, so a repeated call causes no repaint.
    // Update paints at once instead of waiting for the event loop.
    if (changed) {
        Refresh(true);
        Update();
    }
    return changed;
}

void MyBitmapButton1::OnLeftDown(wxMouseEvent& event) {
    if (!IsEnabled()) return;
    pressed_ = true;
    if (GetParent()) {
        // Sent on the press; double-clicks arrive here too, so in a fast series of clicks each one
        // posts.
        wxCommandEvent command(wxEVT_BUTTON, event.GetId());
        wxPostEvent(GetParent(), command);
    }
    Refresh();
    Update();
}

void MyBitmapButton1::OnLeftUp(wxMouseEvent&) {
    if (!IsEnabled()) return;
    pressed_ = false;
    Refresh();
    Update();
}

void MyBitmapButton1::OnEnterWindow(wxMouseEvent& event) {
    hovered_ = true;
    Refresh(true);
    event.Skip();
}

void MyBitmapButton1::OnLeaveWindow(wxMouseEvent& event) {
    hovered_ = false;
    Refresh(true);
    event.Skip();
}

void MyBitmapButton1::OnPaint(wxPaintEvent&) {
    if (bindEraseOnPaint_) {
        Bind(wxEVT_ERASE_BACKGROUND, &EmptyErase);
        // Clearing the flag keeps later paints from binding the handler again.
        bindEraseOnPaint_ = false;
    }
    wxPaintDC dc(this);
    wxColour background = GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    int offset = pressed_ ? 1 : 0;
    if (IsEnabled()) {
        if (bitmap_.IsOk()) dc.DrawBitmap(bitmap_, bitmapX_ + offset, bitmapY_ + offset, false);
    } else if (disabledBitmap_.IsOk()) {
        dc.DrawBitmap(disabledBitmap_, bitmapX_, bitmapY_, false);
    }
    // Drawn last so that the bitmap cannot cover the frame.
    if (hovered_ && IsEnabled()) {
        dc.SetPen(wxPen(frameColour_, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        wxSize size = GetSize();
        dc.DrawRectangle(0, 0, size.x, size.y);
    }
}

// ---------------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(MyBitmapButton2, MyButtonBase)
    EVT_PAINT(MyBitmapButton2::OnPaint)
    EVT_LEFT_DOWN(MyBitmapButton2::OnLeftDown)
    EVT_LEFT_DCLICK(MyBitmapButton2::OnLeftDown)
    EVT_LEFT_UP(MyBitmapButton2::OnLeftUp)
    EVT_ENTER_WINDOW(MyBitmapButton2::OnEnterWindow)
    EVT_LEAVE_WINDOW(MyBitmapButton2::OnLeaveWindow)
wxEND_EVENT_TABLE()

MyBitmapButton2::MyBitmapButton2(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                                 const wxSize& size)
    : MyButtonBase(parent, id, pos, size) {
    if (bitmap.IsOk()) {
        // Uses the window's actual size, known once the base class has been constructed, and not
        // the size argument.
        wxSize window = GetSize();
        bitmap_ = bitmap;
        disabledBitmap_ = MakeDisabledCopy(bitmap);
        bitmapX_ = disabledX_ = (window.x - bitmap.GetWidth()) / 2;
        bitmapY_ = disabledY_ = (window.y - bitmap.GetHeight()) / 2;
    }
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
}

MyBitmapButton2::MyBitmapButton2(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                                 const wxBitmap& disabledBitmap, const wxPoint& pos, const wxSize& size)
    : MyButtonBase(parent, id, pos, size) {
    wxSize window = GetSize();
    if (bitmap.IsOk()) {
        bitmap_ = bitmap;
        bitmapX_ = (window.x - bitmap.GetWidth()) / 2;
        bitmapY_ = (window.y - bitmap.GetHeight()) / 2;
    }
    // The two images are checked and centred separately, so they may differ in size and either may
    // be missing.
    if (disabledBitmap.IsOk()) {
        disabledBitmap_ = disabledBitmap;
        disabledX_ = (window.x - disabledBitmap.GetWidth()) / 2;
        disabledY_ = (window.y - disabledBitmap.GetHeight()) / 2;
    }
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
}

MyBitmapButton2::~MyBitmapButton2() {}

void MyBitmapButton2::SetBitmap(const wxBitmap& bitmap) {
    if (!bitmap.IsOk()) return;
    wxSize window = GetSize();
    // The disabled image stays as it was and nothing is repainted here; ReplaceBitmaps changes
    // both images.
    bitmap_ = bitmap;
    bitmapX_ = (window.x - bitmap.GetWidth()) / 2;
    bitmapY_ = (window.y - bitmap.GetHeight()) / 2;
}

void MyBitmapButton2::SetBitmapDisabled(const wxBitmap& bitmap) {
    if (!bitmap.IsOk()) return;
    wxSize window = GetSize();
    disabledBitmap_ = bitmap;
    disabledX_ = (window.x - bitmap.GetWidth()) / 2;
    disabledY_ = (window.y - bitmap.GetHeight()) / 2;
}

void MyBitmapButton2::ReplaceBitmaps(const wxBitmap& bitmap) {
    if (!bitmap.IsOk()) return;
    SetBitmap(bitmap);
    SetBitmapDisabled(MakeDisabledCopy(bitmap));
}

void MyBitmapButton2::DrawBitmap(wxDC& dc) {
    // An enabled button without a normal image falls through to the disabled one, drawn without
    // the pressed shift.
    if (IsEnabled() && bitmap_.IsOk()) {
        int offset = pressed_ ? 1 : 0;
        dc.DrawBitmap(bitmap_, bitmapX_ + offset, bitmapY_ + offset, false);
    } else if (disabledBitmap_.IsOk()) {
        dc.DrawBitmap(disabledBitmap_, disabledX_, disabledY_, false);
    }
}

void MyBitmapButton2::OnPaint(wxPaintEvent&) {
    // One paint DC for the content and the state frame (GTK allows only one per paint event).
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    DrawBitmap(dc);
    // Comes after the bitmap in spite of its name, so the state frame lies on top.
    DrawBackground(dc);
}

void MyBitmapButton2::OnLeftDown(wxMouseEvent&) {
    if (!IsEnabled()) return;
    pressed_ = true;
    Refresh();
    Update();
}

void MyBitmapButton2::OnLeftUp(wxMouseEvent& event) {
    if (IsEnabled()) {
        pressed_ = false;
        Refresh();
        Update();
    }
    // Skipped even when disabled, so that handlers further along, such as those of the base class,
    // still see the release.
    event.Skip();
}

void MyBitmapButton2::OnEnterWindow(wxMouseEvent& event) {
    pressed_ = false;
    event.Skip();
}

void MyBitmapButton2::OnLeaveWindow(wxMouseEvent& event) {
    // The press takes no mouse capture here, so a release outside the window need not arrive;
    // crossing the border drops the pressed state instead.
    pressed_ = false;
    event.Skip();
}
