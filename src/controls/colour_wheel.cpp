/*
 * Turns pointer positions into hue and saturation, places the thumb from them, and builds the disc
 * picture. Hue is the angle, running anticlockwise from the right, and saturation is the distance
 * from the centre. PointToHueSaturation, ThumbRect and BuildWheelImage each hold their own form of
 * this geometry, so a change to direction or origin must be made in all three. The disc itself is
 * painted by the draw callback, with the thumb on top.
 */
#include "controls/colour_wheel.h"

#include "controls/colour_conversions.h"
#include "controls/kit_helpers.h"
#include "controls/theme.h"

#include <algorithm>
#include <cmath>

#include <wx/dcbuffer.h>

namespace {
constexpr float kPi = 3.14159265358979f;
}

wxBEGIN_EVENT_TABLE(myColorPickerCircleCtrl, myColorPickerControl)
    EVT_PAINT(myColorPickerCircleCtrl::OnPaint)
wxEND_EVENT_TABLE()

myColorPickerCircleCtrl::myColorPickerCircleCtrl(wxWindow* parent, int hue, int saturation, DrawFunction draw,
                                                 const wxSize& size)
    : myColorPickerControl(parent, kWindowId, size),
      draw_(std::move(draw)) {
    saturation_ = kit::ClampInt(saturation, min_, max_);
    hue_ = kit::ClampInt(hue, 0, 360);
    SetMinSize(size);
}

myColorPickerCircleCtrl::~myColorPickerCircleCtrl() {}

// Repaints at once, but only when a value differs, and posts no event.
void myColorPickerCircleCtrl::SetHueSaturation(int hue, int saturation) {
    bool changed = false;
    if (hue != hue_) {
        hue_ = kit::ClampInt(hue, 0, 360);
        changed = true;
    }
    if (saturation != saturation_) {
        saturation_ = kit::ClampInt(saturation, min_, max_);
        changed = true;
    }
    if (changed) {
        Refresh();
        Update();
    }
}

void myColorPickerCircleCtrl::PointToHueSaturation(const wxSize& size, int x, int y, int* hue, int* saturation) {
    const int cx = size.x / 2, cy = size.y / 2;
    const int radius = std::min(cx, cy);
    // A control too small to have a radius yields 0, 0 instead of a division by zero.
    if (radius <= 0) {
        *hue = 0;
        *saturation = 0;
        return;
    }
    const int dx = x - cx, dy = y - cy;
    float dist = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    // A point outside the disc counts as on its rim, so a drag beyond the edge still turns the hue
    // at saturation 100.
    dist = std::min(std::max(dist, 0.0f), static_cast<float>(radius));
    *saturation = static_cast<int>(100.0f * (dist / static_cast<float>(radius)) + 0.5f);
    // Negating dx puts the jump of atan2 on the right-hand side. The 180 moves the range to start
    // at 0 and the extra 0.5 rounds. In a 200 by 200 control the point (100, 50) gives -90 +
    // 180.5, so hue 90, with saturation 50.
    float angle = std::atan2(static_cast<float>(dy), static_cast<float>(-dx));
    double degrees = static_cast<double>(angle * 180.0f) / static_cast<double>(kPi) + 180.5;
    *hue = kit::ClampInt(static_cast<int>(degrees), 0, 360);
}

wxRect myColorPickerCircleCtrl::ThumbRect(const wxSize& size, int hue, int saturation) {
    const int cx = size.x / 2, cy = size.y / 2;
    const int radius = std::min(cx, cy);
    // The 5 held back keeps the 11-pixel thumb inside the disc at saturation 100.
    float r = static_cast<float>(saturation) * static_cast<float>(radius - 5) / 100.0f;
    float a = static_cast<float>(static_cast<double>(hue) * 3.14159265358979 / 180.0);
    int mx = cx + static_cast<int>(std::cos(a) * r + 0.5f);
    int my = cy + static_cast<int>(std::sin(-a) * r + 0.5f);
    return wxRect(mx - 5, my - 5, 11, 11);
}

void myColorPickerCircleCtrl::OnPaint(wxPaintEvent&) {
    // Made before the early return because a paint handler must create its paint DC even when it
    // draws nothing.
    wxBufferedPaintDC dc(this);
    if (!IsShown()) return;
    if (draw_) draw_(dc);
    // Lit during its own drag, or under the pointer while no window holds the mouse.
    bool lit = HasCapture() || (kit::IsPointerOver(this) && !wxWindow::GetCapture());
    const wxColour& colour = GetThemeColor(lit ? SPECIAL_COLOR : SLIDER_THUMB_COLOR);
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(colour));
    dc.DrawRoundedRectangle(ThumbRect(GetSize(), hue_, saturation_), 2.0);
}

void myColorPickerCircleCtrl::PressAt(const wxMouseEvent& event) {
    PointToHueSaturation(GetSize(), event.GetX(), event.GetY(), &hue_, &saturation_);
    Refresh();
}

// Returns false when the rounded values are unchanged; unlike PressAt it does not repaint.
bool myColorPickerCircleCtrl::DragTo(const wxMouseEvent& event) {
    int hue, saturation;
    PointToHueSaturation(GetSize(), event.GetX(), event.GetY(), &hue, &saturation);
    if (hue == hue_ && saturation == saturation_) return false;
    hue_ = hue;
    saturation_ = saturation;
    return true;
}

void myColorPickerCircleCtrl::StepByWheel(bool towardsUser, const wxMouseEvent& event) {
    const int step = towardsUser ? -1 : 1;
    // Hue wraps, 0 stepping down to 359, while saturation stops at its limits.
    if (event.ControlDown() || event.ShiftDown())
        hue_ = (hue_ + 360 + step) % 360;
    else
        saturation_ = kit::ClampInt(saturation_ + step, min_, max_);
}

// ---------------------------------------------------------------------------------------------

wxImage BuildWheelImage(const wxSize& size) {
    const int n = std::max(1, std::min(size.x, size.y));
    const wxColour& bg = GetThemeColor(WINDOW_BACKGROUND_COLOR);
    wxImage image(n, n, false);
    unsigned char* data = image.GetData();
    const float half = static_cast<float>(n / 2);
    const float pi = std::atan(1.0f) * 4.0f;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            unsigned char* px = data + (static_cast<size_t>(j) * n + i) * 3;
            // Background goes in first, so pixels skipped below are already complete.
            px[0] = bg.Red(), px[1] = bg.Green(), px[2] = bg.Blue();
            const int dx = i - n / 2, dy = j - n / 2;
            const float q = half > 0 ? std::sqrt(static_cast<float>(dx * dx + dy * dy)) / half : 2.0f;
            if (q < 0.0f || q > 1.0f) continue;
            const int s = static_cast<int>(q * 100.0f + 0.5f);
            const int hue = static_cast<int>(std::atan2(static_cast<float>(dy), static_cast<float>(-dx)) * 180.0f / pi +
                                             180.5f);
            int rgb[3];
            colour::HSVToRGB(hue, s, 100, &rgb[0], &rgb[1], &rgb[2]);
            const float e = 1.0f - q;
            // The outer 3% of the radius fades into the background to smooth the rim: at q =
            // 0.985, a goes from 0.5 to 0.75, leaving a quarter background.
            if (e <= 0.03f) {
                float a = e / 0.03f;
                a = a * (2.0f - a);
                const int back[3] = {bg.Red(), bg.Green(), bg.Blue()};
                for (int c = 0; c < 3; ++c)
                    rgb[c] = static_cast<int>(static_cast<float>(back[c]) * (1.0f - a) + static_cast<float>(rgb[c]) * a);
            }
            px[0] = static_cast<unsigned char>(rgb[0]);
            px[1] = static_cast<unsigned char>(rgb[1]);
            px[2] = static_cast<unsigned char>(rgb[2]);
        }
    }
    return image;
}

// The caller owns the returned bitmap.
wxBitmap* BuildWheelBitmap(const wxSize& size) { return new wxBitmap(BuildWheelImage(size)); }
