/*
 * Turns positions along a bar into integers of a range and back into a thumb position, paints the
 * bar from a colour callback, and pairs such a bar with a spin control in a row. The shared
 * pointer handling calls PressAt, DragTo and StepByWheel, which only store the value; posting is
 * left to the base class. In a row the bar's event reaches OnBar and the spin control's reaches
 * OnSpin: each copies the number across and posts one event upwards if the two differed. Setting a
 * row's value paints nothing on the bar, so the caller follows it with RefreshBar.
 */
#include "controls/colour_channel.h"

#include "controls/kit_helpers.h"
#include "controls/parent_event.h"
#include "controls/spin_ctrl.h"
#include "controls/text_ctrl.h"
#include "controls/theme.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(myColorPickerSlider, myColorPickerControl)
    EVT_PAINT(myColorPickerSlider::OnPaint)
    EVT_SIZE(myColorPickerSlider::OnSize)
wxEND_EVENT_TABLE()

myColorPickerSlider::myColorPickerSlider(wxWindow* parent, wxWindowID id, int value, int a, int b,
                                         ColourFunction colourAt, const wxSize& size, bool horizontal)
    : myColorPickerControl(parent, id, size),
      min_(std::min(a, b)),
      max_(std::max(a, b)),
      value_(kit::ClampInt(value, min_, max_)),
      horizontal_(horizontal),
      colourAt_(std::move(colourAt)) {
    // A direction given as -1, as the channel row gives for the width, gets a minimum of 11, the
    // side of the thumb.
    SetMinSize(wxSize(size.x > 0 ? size.x : 11, size.y > 0 ? size.y : 11));
}

myColorPickerSlider::~myColorPickerSlider() {}

void myColorPickerSlider::SetValue(int value) { value_ = kit::ClampInt(value, min_, max_); }

void myColorPickerSlider::RefreshNow() {
    Refresh();
    Update();
}

// p is clamped because a captured drag reports coordinates outside the bar; p at or past length
// gives max. For 0..255 on 100 pixels, p = 50 gives 127.5 + 0.5, so 128.
int myColorPickerSlider::ValueFromPosition(int min, int max, int length, int p) {
    if (length <= 0) return 0;
    float f = static_cast<float>(kit::ClampInt(p, 0, length)) / static_cast<float>(length);
    return min + static_cast<int>(static_cast<float>(max - min) * f + 0.5f);
}

// The integer division leaves 3 pixels for an odd thickness and 4 for an even one: 11 gives top 4
// and height 3, 14 gives top 5 and height 4.
wxRect myColorPickerSlider::StripRect(const wxSize& size, bool horizontal) {
    if (horizontal) {
        int top = (size.y - 3) / 2;
        return wxRect(0, top, size.x, size.y - 2 * top);
    }
    int left = (size.x - 3) / 2;
    return wxRect(left, 0, size.x - 2 * left, size.y);
}

// The thumb travels over the length less its own 11 pixels, so it stays inside at both ends: in a
// width of 111 with range 0..100, value 50 puts its left edge at 50. The test on max avoids a
// division by zero.
wxPoint myColorPickerSlider::ThumbPosition(const wxSize& size, bool horizontal, int min, int max, int value) {
    float f = max > min ? static_cast<float>(value - min) / static_cast<float>(max - min) : 0.0f;
    if (horizontal) return wxPoint(static_cast<int>(static_cast<float>(size.x - 11) * f + 0.5f), (size.y - 11) / 2);
    return wxPoint((size.x - 11) / 2, static_cast<int>(static_cast<float>(size.y - 11) * f + 0.5f));
}

int myColorPickerSlider::ValueAt(const wxMouseEvent& event) const {
    wxSize size = GetSize();
    return horizontal_ ? ValueFromPosition(min_, max_, size.x, event.GetX())
                       : ValueFromPosition(min_, max_, size.y, event.GetY());
}

void myColorPickerSlider::OnPaint(wxPaintEvent&) {
    // The paint DC is created before the early return because wxWidgets needs one in every paint
    // handler, even when nothing is drawn.
    wxBufferedPaintDC dc(this);
    if (!IsShown()) return;
    const wxSize size = GetSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    // The base class ignores background erasing, so the whole area has to be filled here or old
    // thumb positions would stay visible.
    dc.SetBrush(wxBrush(GetThemeColor(WINDOW_BACKGROUND_COLOR)));
    dc.DrawRectangle(0, 0, size.x, size.y);
    const wxRect strip = StripRect(size, horizontal_);
    // An image without area is not valid, and calling an empty std::function throws.
    if (strip.width > 0 && strip.height > 0 && colourAt_) {
        // The gradient is computed into an image and drawn at once: crisp one-pixel steps.
        wxImage image(strip.width, strip.height, false);
        // This equals the strip's long side, so i stays inside the image. t starts at 0 and stops
        // one step short of 1: the last of 230 pixels asks for 229 / 230.
        const int length = horizontal_ ? size.x : size.y;
        for (int i = 0; i < length; ++i) {
            int r = 0, g = 0, b = 0;
            colourAt_(static_cast<float>(i) / static_cast<float>(length), &r, &g, &b);
            const unsigned char rr = r & 0xff, gg = g & 0xff, bb = b & 0xff;
            if (horizontal_)
                for (int y = 0; y < strip.height; ++y) image.SetRGB(i, y, rr, gg, bb);
            else
                for (int x = 0; x < strip.width; ++x) image.SetRGB(x, i, rr, gg, bb);
        }
        dc.DrawBitmap(wxBitmap(image), strip.x, strip.y, false);
    }
    // While another window holds the capture, as when a neighbouring bar is dragged across this
    // one, the thumb stays unlit even under the pointer.
    const bool lit = HasCapture() || (kit::IsPointerOver(this) && !wxWindow::GetCapture());
    const wxColour& colour = GetThemeColor(lit ? SPECIAL_COLOR : SLIDER_THUMB_COLOR);
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(colour));
    dc.DrawRoundedRectangle(wxRect(ThumbPosition(size, horizontal_, min_, max_, value_), wxSize(11, 11)), 2.0);
}

// Repaints even when the value stays the same, because the press has just captured the mouse and
// that changes the thumb's colour.
void myColorPickerSlider::PressAt(const wxMouseEvent& event) {
    value_ = ValueAt(event);
    RefreshNow();
}

// Neighbouring pixels can map to one value, as with 0..100 on 230 pixels; false then spares a
// repaint and an event.
bool myColorPickerSlider::DragTo(const wxMouseEvent& event) {
    int v = ValueAt(event);
    if (v == value_) return false;
    value_ = v;
    return true;
}

// Towards the user raises the value, which moves the thumb right, or down in a vertical bar. At
// the end of the range the value stays.
void myColorPickerSlider::StepByWheel(bool towardsUser, const wxMouseEvent&) {
    value_ = kit::ClampInt(towardsUser ? value_ + 1 : value_ - 1, min_, max_);
}

void myColorPickerSlider::OnSize(wxSizeEvent&) { RefreshNow(); }

// ---------------------------------------------------------------------------------------------

namespace {
// These ids only need to differ within one row: its own event table handles them, and the row
// reports under its own id.
constexpr int kBarId = 0;
constexpr int kSpinId = 1;
}  // namespace

wxBEGIN_EVENT_TABLE(myColorPickerChannel, wxControl)
    EVT_SLIDER(kBarId, myColorPickerChannel::OnBar)
    EVT_SPIN(kSpinId, myColorPickerChannel::OnSpin)
wxEND_EVENT_TABLE()

myColorPickerChannel::myColorPickerChannel(wxWindow* parent, wxWindowID id, int value, int maximum,
                                           myColorPickerSlider::ColourFunction colourAt, const wxString& label,
                                           const wxSize& size)
    : wxControl(parent, id, wxDefaultPosition, size, wxBORDER_NONE, wxDefaultValidator, "control") {
    const int h = size.y;
    auto* text = new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxSize(20, h), wxALIGN_CENTRE,
                                  "staticText");
    SetFontSize(text, 8);
    text->SetForegroundColour(GetThemeColor(TEXT_ENABLED_COLOR));
    spin_ = new MySpinCtrl(this, kSpinId, value, 0, maximum, wxSize(70, h), 8, wxTE_CENTRE);
    // The bar takes its range from the spin control, which therefore has to exist first.
    bar_ = new myColorPickerSlider(this, kBarId, value, spin_->GetMin(), spin_->GetMax(), std::move(colourAt),
                                   wxSize(-1, h), true);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(text, 0, wxALIGN_CENTER_VERTICAL, 0);
    sizer->Add(bar_, 1, wxEXPAND | wxLEFT | wxRIGHT, 7);
    sizer->Add(spin_, 0, wxALIGN_CENTER_VERTICAL, 0);
    SetSizer(sizer);
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
}

myColorPickerChannel::~myColorPickerChannel() {}

int myColorPickerChannel::GetValue() const { return spin_->GetValue(); }

MyTextCtrl* myColorPickerChannel::GetField() const { return spin_->GetTextCtrl(); }

// The bar copies what the spin control kept, not the argument, so both agree after clamping.
void myColorPickerChannel::SetValue(int value) {
    spin_->SetValue(value);
    bar_->SetValue(spin_->GetValue());
}

void myColorPickerChannel::RefreshBar() { bar_->RefreshNow(); }

void myColorPickerChannel::PostSliderEvent() { kit::PostToParent(this, wxEVT_SLIDER, GetId()); }

void myColorPickerChannel::OnBar(wxCommandEvent&) {
    const int v = bar_->GetValue();
    // A wheel step at the end of the range arrives here without a change and goes no further.
    if (v == spin_->GetValue()) return;
    spin_->SetValue(v);
    PostSliderEvent();
}

void myColorPickerChannel::OnSpin(wxSpinEvent&) {
    const int v = spin_->GetValue();
    if (v == bar_->GetValue()) return;
    // The bar is not repainted here; in the picker dialog the event posted next leads to Apply,
    // which refreshes the bars.
    bar_->SetValue(v);
    PostSliderEvent();
}
