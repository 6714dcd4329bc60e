/*
 * Turns a left press and release into a button event for the parent, and supplies the colour
 * arithmetic behind the kit's bitmap and image classes. OnArm notes the press, TakeClick uses it
 * up at the release, and PostButtonEvent queues the result. A derived class with its own release
 * handler replaces OnLeftUp and so has to call TakeClick itself. The image operations change RGB
 * bytes in place and leave alpha alone; wxImage copies share their pixel buffer, so such a change
 * also shows in copies that still share it.
 */
#include "controls/button_base.h"

#include "controls/kit_helpers.h"
#include "controls/theme.h"

#include <cmath>

#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(MyButtonBase, wxControl)
    EVT_PAINT(MyButtonBase::OnPaint)
    EVT_LEFT_UP(MyButtonBase::OnLeftUp)
    EVT_ENTER_WINDOW(MyButtonBase::OnEnterWindow)
    EVT_LEAVE_WINDOW(MyButtonBase::OnLeaveWindow)
wxEND_EVENT_TABLE()

MyButtonBase::MyButtonBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, wxDefaultValidator,
                "control") {
    SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    // Bound dynamically so that it runs before the derived classes' own press handlers.
    Bind(wxEVT_LEFT_DOWN, &MyButtonBase::OnArm, this);
    // The second press of a fast pair arrives as a double click; unless it arms too, its release
    // would not count.
    Bind(wxEVT_LEFT_DCLICK, &MyButtonBase::OnArm, this);
}

MyButtonBase::~MyButtonBase() {}

bool MyButtonBase::Enable(bool enable) {
    // IsThisEnabled reads the control's own flag, whereas IsEnabled also reports false under a
    // disabled parent. The flag can thus be changed while the parent is disabled.
    if (IsThisEnabled() == enable) return false;
    bool result = wxControl::Enable(enable);
    Refresh(true);
    Update();
    return result;
}

bool MyButtonBase::Disable() {
    if (!IsThisEnabled()) return false;
    return Enable(false);
}

void MyButtonBase::DrawBackground(wxDC& dc) {
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    wxColour colour;
    if (!IsEnabled())
        colour = GetThemeColor(DISABLED_WIDGET_COLOR);
    else if (kit::IsPointerOver(this))
        colour = GetThemeColor(SPECIAL_COLOR);
    else
        colour = GetBackgroundColour();
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    wxSize size = GetSize();
    dc.DrawRectangle(0, 0, size.x, size.y);
}

bool MyButtonBase::TakeClick(const wxMouseEvent& event) {
    // Both halves are needed: a press dragged off the control fails the position test, and a press
    // begun elsewhere and released here finds armed_ false.
    bool click = armed_ && GetClientRect().Contains(event.GetPosition());
    armed_ = false;
    return click;
}

void MyButtonBase::PostButtonEvent() {
    if (!GetParent()) return;
    wxCommandEvent command(wxEVT_BUTTON, GetId());
    wxPostEvent(GetParent(), command);
}

void MyButtonBase::OnArm(wxMouseEvent& event) {
    if (IsEnabled()) armed_ = true;
    // Skipping lets the press travel on to the handlers in the event tables.
    event.Skip();
}

void MyButtonBase::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    DrawBackground(dc);
}

void MyButtonBase::OnLeftUp(wxMouseEvent& event) {
    // TakeClick stands first so that the press is cleared even when the control is disabled.
    if (TakeClick(event) && IsEnabled()) PostButtonEvent();
}

void MyButtonBase::OnEnterWindow(wxMouseEvent& event) {
    Refresh(true);
    Update();
    event.Skip();
}

void MyButtonBase::OnLeaveWindow(wxMouseEvent& event) {
    Refresh(true);
    Update();
    event.Skip();
}

// Converts to hue, saturation and value, halves the saturation and converts back. The effect is to
// move each channel halfway towards the largest one: (200, 100, 50) has hue 20 and saturation
// 0.75, and comes out as about (200, 150, 125).
wxColour PaleColour(const wxColour& colour) {
    float r = colour.Red() / 255.0f, g = colour.Green() / 255.0f, b = colour.Blue() / 255.0f;
    float v = std::max(r, std::max(g, b));
    float m = std::min(r, std::min(g, b));
    float d = v - m;
    float s = v != 0.0f ? d / v : 0.0f;
    double hue = 0.0;
    // Greys have no hue, and dividing by d would be a division by zero; hue stays 0 and is not
    // used later, as s2 is 0 too.
    if (d != 0.0f) {
        if (v == r)
            hue = 60.0 * (g - b) / d;
        else if (v == g)
            hue = 60.0 * (b - r) / d + 120.0;
        else
            hue = 60.0 * (r - g) / d + 240.0;
    }
    // Hue is negative when red is largest and blue exceeds green: (255, 0, 128) gives about -30,
    // which becomes 330.
    if (hue < 0.0) hue += 360.0;
    float h = static_cast<float>(hue / 60.0);
    float s2 = s * 0.5f;
    float red, green, blue;
    if (s2 == 0.0f) {
        red = green = blue = v;
    } else {
        // The sector must stay within 0 to 5. A 6 would fall into the default case with f = 0,
        // where blue equals v, and turn red into magenta.
        if (h == 6.0f) h = 0.0f;
        int i = static_cast<int>(std::floor(h));
        float f = h - i;
        float p = v * (1 - s2), q = v * (1 - s2 * f), t = v * (1 - s2 * (1 - f));
        switch (i) {
            case 0: red = v, green = t, blue = p; break;
            case 1: red = q, green = v, blue = p; break;
            case 2: red = p, green = v, blue = t; break;
            case 3: red = p, green = q, blue = v; break;
            case 4: red = t, green = p, blue = v; break;
            default: red = v, green = p, blue = q; break;
        }
    }
    // The casts truncate, so a channel can end one below the exact result.
    return wxColour(static_cast<unsigned char>(red * 255.0f), static_cast<unsigned char>(green * 255.0f),
                    static_cast<unsigned char>(blue * 255.0f));
}

void MyBitmap::FillWithPaleColour(const wxColour& colour) {
    if (!IsOk()) return;
    wxImage image = ConvertToImage();
    wxColour pale = PaleColour(colour);
    image.SetRGB(wxRect(0, 0, image.GetWidth(), image.GetHeight()), pale.Red(), pale.Green(),
                 pale.Blue());
    wxBitmap rebuilt(image);
    wxBitmap::operator=(rebuilt);
}

void MyImage::DarkenRect(const wxRect& rect) {
    if (!IsOk()) return;
    wxRect clipped = rect.Intersect(wxRect(0, 0, GetWidth(), GetHeight()));
    if (clipped.width <= 0 || clipped.height <= 0) return;
    unsigned char* data = GetData();
    int width = GetWidth();
    for (int y = clipped.y; y < clipped.y + clipped.height; ++y) {
        // Pixels are three bytes each, row after row: x = 4, y = 2 in an image 10 wide starts at
        // byte (2 * 10 + 4) * 3 = 72.
        unsigned char* p = data + (static_cast<size_t>(y) * width + clipped.x) * 3;
        for (int i = 0; i < clipped.width * 3; ++i) p[i] = static_cast<unsigned char>(p[i] * 0.25f);
    }
}

void MyImage::FillWithGrey(unsigned char level) {
    if (!IsOk()) return;
    long bytes = static_cast<long>(GetWidth()) * GetHeight() * 3;
    if (bytes <= 0) return;
    std::fill(GetData(), GetData() + bytes, level);
}

void MyImage::Desaturate() {
    if (!IsOk()) return;
    long pixels = static_cast<long>(GetWidth()) * GetHeight();
    unsigned char* p = GetData();
    for (long i = 0; i < pixels; ++i, p += 3) {
        // A plain rounded mean with no weighting: (10, 20, 26) averages 18.67 and becomes 19.
        // Dividing by 3.0 keeps the fraction that the rounding needs.
        unsigned char grey = static_cast<unsigned char>((p[0] + p[1] + p[2]) / 3.0 + 0.5);
        p[0] = p[1] = p[2] = grey;
    }
}
