/*
 * Shows one colour in several notations at once and lets the user change it in each of them. A
 * user change reaches a handler, which reads the controls of that notation; a Set function derives
 * the other notations, and Apply writes the complete set to the controls. The numbers the user
 * edited are passed through as they are, because deriving them again from rounded red, green and
 * blue could alter them. Channels are indexed 0..2 for RGB, 3..6 for CMYK and 7..9 for HSV
 * throughout. One dialog is created at first use and then shared, so every opening has to bring it
 * back to the caller's colour.
 */
#include "controls/colour_picker_dialog.h"

#include "controls/colour_conversions.h"
#include "controls/colour_swatch.h"
#include "controls/colour_wheel.h"
#include "controls/dialog_title_bar.h"
#include "controls/eye_dropper.h"
#include "controls/hex_colour_field.h"
#include "controls/kit_helpers.h"
#include "controls/spin_ctrl.h"
#include "controls/text_button.h"
#include "controls/text_ctrl.h"
#include "controls/theme.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// Null until the first request and again once the dialog is destroyed.
myColorPickerDialog* sharedDialog = nullptr;

// Colours are compared as values: validity, red, green, blue and alpha.
bool Differs(const wxColour& a, const wxColour& b) { return !(a == b); }

// For non-negative x only, which holds for the positions t in 0..1 used below.
int Round(float x) { return static_cast<int>(x + 0.5f); }

// A point outside every display falls back to the first one. The client area leaves out the space
// taken by desktop panels.
wxRect DisplayAreaAt(const wxPoint& p) {
    int index = wxDisplay::GetFromPoint(p);
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
}

// A text button of the given size, wider where its translated label would not fit.
MyTextButton* TextButton(wxWindow* parent, int id, const wxString& label, const wxSize& size) {
    auto* button = new MyTextButton(parent, id, label, wxDefaultPosition, size, 9);
    wxFont font = button->GetFont();
    font.SetPointSize(9);
    int textWidth = 0;
    // Measured at 9 points through the copied font, without changing the button's own. With 10
    // pixels added, a text of 80 pixels widens a button of 79 to 90, while one of 69 still fits.
    button->GetTextExtent(label, &textWidth, nullptr, nullptr, nullptr, &font);
    const int needed = textWidth + 10;
    if (needed > size.x) {
        button->SetSize(wxSize(needed, size.y));
        // Sizers lay out by the minimum size, so setting the size alone would be undone at the
        // next layout.
        button->SetMinSize(wxSize(needed, size.y));
    }
    return button;
}

// The arrows are joined outside the translated text, so the lookup key is the words alone.
wxString LessLabel() { return "< " + wxGetTranslation("Show less"); }
wxString MoreLabel() { return wxGetTranslation("Show more") + " >"; }

}  // namespace

const wxColour myColorPickerDialog::BASIC_COLOURS[kBasicCount] = {
    wxColour(255, 255, 255), wxColour(0, 0, 0),    wxColour(207, 61, 74),  wxColour(224, 135, 34),
    wxColour(248, 207, 68),  wxColour(30, 204, 89), wxColour(56, 218, 201), wxColour(37, 88, 211),
    wxColour(163, 76, 229),  wxColour(201, 72, 160),
};
// Both states share the height; collapsing takes away only the width of the channel column.
const wxSize myColorPickerDialog::kExpandedSize(600, 520);
const wxSize myColorPickerDialog::kCollapsedSize(265, 520);

// The ranges depend on the ids following the channel order without gaps: row i is created with
// kColourIdRed + i. A new id placed between them would send a row's events to the wrong handler.
wxBEGIN_EVENT_TABLE(myColorPickerDialog, wxDialog)
    EVT_COMMAND_RANGE(kColourIdRed, kColourIdBlue, wxEVT_SLIDER, myColorPickerDialog::OnRGBChannel)
    EVT_COMMAND_RANGE(kColourIdCyan, kColourIdBlack, wxEVT_SLIDER, myColorPickerDialog::OnCMYKChannel)
    EVT_COMMAND_RANGE(kColourIdHue, kColourIdValue, wxEVT_SLIDER, myColorPickerDialog::OnHSVChannel)
    EVT_TEXT(kColourIdHex, myColorPickerDialog::OnHexText)
    EVT_COMMAND_RANGE(kColourIdWheel, kColourIdValueSlider, wxEVT_SLIDER, myColorPickerDialog::OnWheelChanged)
    EVT_BUTTON(kColourIdAdd, myColorPickerDialog::OnAdd)
    EVT_BUTTON(kColourIdPick, myColorPickerDialog::OnPick)
    EVT_BUTTON(kColourIdReset, myColorPickerDialog::OnReset)
    EVT_BUTTON(kColourIdOk, myColorPickerDialog::OnOk)
    EVT_BUTTON(kColourIdCancel, myColorPickerDialog::OnCancel)
    EVT_BUTTON(kColourIdMore, myColorPickerDialog::OnShowMore)
    EVT_DPI_CHANGED(myColorPickerDialog::OnDPIChanged)
wxEND_EVENT_TABLE()

myColorPickerDialog::myColorPickerDialog(wxWindow*, wxWindowID, const wxColour& colour) {
    // No native caption or border: the title bar draws the caption (wxGTK decorates a top-level
    // window unless it has no border).
    wxDialog::Create(nullptr, wxID_ANY, wxGetTranslation("Choose your color"), wxDefaultPosition, kExpandedSize,
                     wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT | wxBORDER_NONE, "dialog");
    const int r0 = colour.Red(), g0 = colour.Green(), b0 = colour.Blue();
    // Both start opaque. Differs compares alpha as well, and the colours set through Apply have
    // alpha 255.
    newColour_ = oldColour_ = wxColour(r0, g0, b0, 255);
    int c0, m0, y0, k0, h0, s0, v0;
    colour::RGBToCMYK(r0, g0, b0, &c0, &m0, &y0, &k0);
    colour::RGBToHSV(r0, g0, b0, &h0, &s0, &v0);
    const wxString hex0 = colour::RGBToHex(r0, g0, b0);
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* titleBar = new myDialogTitleBar(this, kit::LoadResourceBitmap("bitmapPlovexTitleBar"), GetLabel(),
                                          wxSize(-1, 15));
    // The bar keeps its own height; the content takes the rest.
    top->Add(titleBar, 0, wxEXPAND, 0);
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, GetClientSize(), wxTAB_TRAVERSAL | wxBORDER_NONE,
                              "panel");
    panel_ = panel;
    panel->SetForegroundColour(GetThemeColor(TEXT_ENABLED_COLOR));
    panel->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    top->Add(panel, 1, wxEXPAND | wxALL, 1);

    auto* content = new wxFlexGridSizer(8, 1, 0, 0);
    content->AddGrowableCol(0);
    // Item 0 is the wheel column and item 1 the channel column, which ShowMore hides and shows by
    // that index.
    mainGrid_ = new wxFlexGridSizer(1, 2, 0, 0);
    mainGrid_->AddGrowableCol(1);

    // Column 0: wheel and value bar, the two swatches, Add / eye-dropper / Reset.
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* wheelRow = new wxBoxSizer(wxHORIZONTAL);
    wheel_ = new myColorPickerCircleCtrl(panel, h0, s0, [this](wxDC& dc) { DrawWheel(dc); }, wxSize(230, 230));
    wheelRow->Add(wheel_, 0, wxRIGHT, 7);
    // The bar runs from 0 at the top, so it holds 100 less the value and the brightest colour is
    // on top: a value of 80 puts the bar at 20. Apply and OnWheelChanged make the same conversion.
    valueSlider_ = new myColorPickerSlider(
        panel, kColourIdValueSlider, 100 - v0, 0, 100,
        [this](float t, int* r, int* g, int* b) {
            // Hue and saturation are read at each paint, so the gradient follows the other
            // controls; t = 0.25 shows value 75.
            colour::HSVToRGB(Channel(7), Channel(8), 100 - Round(t * 100.0f), r, g, b);
        },
        wxSize(14, 230), false);
    wheelRow->Add(valueSlider_, 0);
    left->Add(wheelRow, 0, wxRIGHT, 7);

    auto* swatchRow = new wxBoxSizer(wxHORIZONTAL);
    newSwatch_ = new myColorPickerRoundedPanel(panel, wxSize(122, 40));
    newSwatch_->SetBackgroundColour(newColour_);
    swatchRow->Add(newSwatch_, 0, wxRIGHT, 7);
    oldSwatch_ = new myColorPickerRoundedPanel(panel, wxSize(122, 40));
    oldSwatch_->SetBackgroundColour(oldColour_);
    swatchRow->Add(oldSwatch_, 0);
    left->Add(swatchRow, 0, wxTOP, 7);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    // Kept so that SetDialogClientSize can ask how much width the translated buttons need.
    buttonRow_ = buttonRow;
    buttonRow->Add(TextButton(panel, kColourIdAdd, wxGetTranslation("Add"), wxSize(79, 29)),
                   0, wxRIGHT, 7);
    pickButton_ = new MyScreenButton(panel, wxSize(79, 29));
    buttonRow->Add(pickButton_, 0, wxRIGHT, 7);
    buttonRow->Add(
        TextButton(panel, kColourIdReset, wxGetTranslation("Reset"), wxSize(79, 29)), 0);
    left->Add(buttonRow, 0, wxTOP, 7);
    mainGrid_->Add(left, 0, 0, 0);

    // Column 1: the ten channel rows and the hexadecimal row.
    auto* column = new wxFlexGridSizer(11, 1, 0, 0);
    column->AddGrowableCol(0);
    const char* labels[kChannelCount] = {"R", "G", "B", "C", "M", "Y", "K", "H", "S", "V"};
    // The hue row reaches 360 although a derived hue stops at 359; HSVToRGB accepts 360 as red.
    // These arrays, the ids and Channel all use the same order.
    const int maxima[kChannelCount] = {255, 255, 255, 100, 100, 100, 100, 360, 100, 100};
    const int values[kChannelCount] = {r0, g0, b0, c0, m0, y0, k0, h0, s0, v0};
    for (int i = 0; i < kChannelCount; ++i) {
        channels_[i] = new myColorPickerChannel(panel, kColourIdRed + i, values[i], maxima[i], ChannelGradient(i),
                                                labels[i], wxSize(-1, 14));
        // Rows 3 and 7 start the CMYK and HSV groups and get a gap above as well.
        const int flags = (i == 3 || i == 7) ? (wxEXPAND | wxTOP | wxBOTTOM) : (wxEXPAND | wxBOTTOM);
        column->Add(channels_[i], 1, flags, 7);
    }
    auto* hexRow = new wxBoxSizer(wxHORIZONTAL);
    auto* hexLabel = new wxStaticText(panel, wxID_ANY, wxGetTranslation("Hex"), wxDefaultPosition, wxSize(-1, 14),
                                      wxALIGN_CENTRE);
    SetFontSize(hexLabel, 8);
    hexLabel->SetForegroundColour(GetThemeColor(TEXT_ENABLED_COLOR));
    hexRow->Add(hexLabel, 0, wxRIGHT, 7);
    hexField_ = new myColorPickerHexCtrl(panel, hex0, wxSize(80, 14));
    hexRow->Add(hexField_, 0);
    column->Add(hexRow, 0, wxTOP, 7);
    mainGrid_->Add(column, 1, wxEXPAND | wxLEFT, 7);
    content->Add(mainGrid_, 1, wxEXPAND | wxALL, 7);

    auto addCaption = [&](const wxString& text, int flags) {
        auto* caption = new wxStaticText(panel, wxID_ANY, text, wxDefaultPosition, wxSize(-1, 15), 0);
        SetFontSize(caption, 9);
        caption->SetForegroundColour(GetThemeColor(TEXT_ENABLED_COLOR));
        content->Add(caption, 0, flags, 7);
    };
    auto addSwatch = [&](wxSizer* row, const wxColour& c) {
        auto* swatch = new myColorPickerRoundedPanel(panel, wxSize(-1, 21));
        swatch->SetBackgroundColour(c);
        // Bound on the palette swatches alone; the new and old colour swatches are created without
        // it and do not react to clicks. The handler learns from the event which swatch was hit.
        swatch->Bind(wxEVT_LEFT_UP, &myColorPickerDialog::OnSwatchClick, this);
        row->Add(swatch, 1, wxEXPAND | wxLEFT, 7);
        return swatch;
    };

    addCaption(wxGetTranslation("Basic colors:"), wxLEFT | wxRIGHT | wxBOTTOM);
    auto* basicRow = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < kBasicCount; ++i) basicSwatches_[i] = addSwatch(basicRow, BASIC_COLOURS[i]);
    content->Add(basicRow, 1, wxEXPAND | wxRIGHT, 7);

    addCaption(wxGetTranslation("Custom colors:"), wxALL);
    for (int row = 0; row < 2; ++row) {
        auto* customRow = new wxBoxSizer(wxHORIZONTAL);
        // The second row continues the index at 10, so OnAdd moves a colour from the end of the
        // first row to the start of the second.
        for (int i = 0; i < 10; ++i) customSwatches_[row * 10 + i] = addSwatch(customRow, *wxWHITE);
        content->Add(customRow, 1, row == 0 ? (wxEXPAND | wxRIGHT) : (wxEXPAND | wxRIGHT | wxTOP | wxBOTTOM), 7);
    }

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottomRow_ = bottom;
    // Created with the label that has more characters, so the button is sized for it before the
    // current label is set.
    moreButton_ = TextButton(panel, kColourIdMore,
                             LessLabel().length() > MoreLabel().length() ? LessLabel() : MoreLabel(), wxSize(120, 29));
    // The dialog is built expanded, so the button first offers to show less.
    moreButton_->SetLabel(LessLabel());
    bottom->Add(moreButton_, 0, wxRIGHT, 7);
    bottom->Add(TextButton(panel, kColourIdOk, wxGetTranslation("Ok"), wxSize(50, 29)), 0, wxRIGHT, 7);
    bottom->Add(TextButton(panel, kColourIdCancel, wxGetTranslation("Cancel"), wxSize(50, 29)), 0);
    content->Add(bottom, 1, wxEXPAND | wxALL, 7);
    panel->SetSizer(content);
    SetSizer(top);

    // Tab order through the number fields and the hexadecimal field, round in both directions.
    MyTextCtrl* fields[kChannelCount + 1];
    for (int i = 0; i < kChannelCount; ++i) fields[i] = channels_[i]->GetField();
    fields[kChannelCount] = hexField_;
    // The modulus closes the ring of 11 fields: the last, 10, goes on to 0, and 0 goes back to (0
    // + 10) % 11 = 10.
    for (int i = 0; i <= kChannelCount; ++i) {
        fields[i]->SetNext(fields[(i + 1) % (kChannelCount + 1)]);
        fields[i]->SetPrevious(fields[(i + kChannelCount) % (kChannelCount + 1)]);
    }

    // Built once the wheel exists and its size is known. DrawWheel draws nothing while this is
    // null, and the destructor deletes it.
    wheelBitmap_ = BuildWheelBitmap(wheel_->GetSize());
    SetDialogClientSize(kExpandedSize);
    Layout();
    // Centred on the display under the pointer (where the colour button was clicked), and on it.
    const wxRect area = DisplayAreaAt(wxGetMousePosition());
    // Read after the size was set above, since centring depends on it: a width of 600 on a
    // 1920-pixel display starts at 660.
    const wxSize size = GetSize();
    SetPosition(KeepOnDisplay(wxRect(area.GetLeft() + (area.GetWidth() - size.x) / 2,
                                     area.GetTop() + (area.GetHeight() - size.y) / 2, size.x, size.y),
                              area)
                    .GetPosition());
}

myColorPickerDialog::~myColorPickerDialog() {
    delete wheelBitmap_;
    // After DestroyColorPickerDialog the shared pointer may already name a newer dialog, so it is
    // cleared only if it is still this one.
    if (sharedDialog == this) sharedDialog = nullptr;
}

wxRect myColorPickerDialog::KeepOnDisplay(const wxRect& window, const wxRect& display) {
    wxRect r = window;
    // GetRight is the last pixel inside, hence the + 1. A window 600 wide at x = 1700 ends at
    // 2299; on a display ending at 1919 it moves to 1919 - 600 + 1 = 1320.
    if (r.GetRight() > display.GetRight()) r.x = display.GetRight() - r.width + 1;
    if (r.GetBottom() > display.GetBottom()) r.y = display.GetBottom() - r.height + 1;
    // A window larger than the display keeps its top-left corner (and so its title bar) on it.
    r.x = std::max(r.x, display.x);
    r.y = std::max(r.y, display.y);
    return r;
}

void myColorPickerDialog::KeepOnScreen() {
    const wxRect rect = GetScreenRect();
    // The middle of the 15-pixel title bar decides which display a dialog lying across two belongs
    // to.
    const wxRect area = DisplayAreaAt(rect.GetPosition() + wxPoint(rect.width / 2, 7));
    const wxRect kept = KeepOnDisplay(rect, area);
    if (kept.GetPosition() != rect.GetPosition()) SetPosition(kept.GetPosition());
}

void myColorPickerDialog::SetDialogClientSize(const wxSize& wanted) {
    // Wider only where translated labels need it.
    wxSize size = wanted;
    // The button rows sit 7 pixels inside the panel, which sits 1 pixel inside the dialog.
    if (buttonRow_) size.x = std::max(size.x, buttonRow_->CalcMin().x + 7 + 2);
    // 14 is the margin on both sides and 2 the panel's border. Buttons of 120, 50 and 50 with two
    // gaps of 7 make 234, so 250 fits the collapsed 265; a translated row of 280 needs 296 and
    // widens the dialog.
    if (bottomRow_) size.x = std::max(size.x, bottomRow_->CalcMin().x + 14 + 2);
    // wxGTK loses a client size set on a hidden top-level window (it shows as 1 x 1): the dialog
    // has no border, so its window size is its client size.
    SetSize(size + (GetSize() - GetClientSize()));
}

// A row not created yet counts as 0, because the gradient callbacks are handed out while the
// constructor is still building the rows.
int myColorPickerDialog::Channel(int index) const { return channels_[index] ? channels_[index]->GetValue() : 0; }

// The functions capture the dialog and read the rows when called, not when created. A change in
// one row therefore alters the gradients of others, and they show it only after a repaint, which
// RefreshSliders asks for. In the red row t = 0.5 gives Round(127.5) = 128.
myColorPickerSlider::ColourFunction myColorPickerDialog::ChannelGradient(int index) {
    // The colour at t along a row: that row at t of its range, every other row as it is now.
    switch (index) {
        case 0: return [this](float t, int* r, int* g, int* b) { *r = Round(t * 255.0f), *g = Channel(1), *b = Channel(2); };
        case 1: return [this](float t, int* r, int* g, int* b) { *r = Channel(0), *g = Round(t * 255.0f), *b = Channel(2); };
        case 2: return [this](float t, int* r, int* g, int* b) { *r = Channel(0), *g = Channel(1), *b = Round(t * 255.0f); };
        case 3:
            return [this](float t, int* r, int* g, int* b) {
                colour::CMYKToRGB(Round(t * 100.0f), Channel(4), Channel(5), Channel(6), r, g, b);
            };
        case 4:
            return [this](float t, int* r, int* g, int* b) {
                colour::CMYKToRGB(Channel(3), Round(t * 100.0f), Channel(5), Channel(6), r, g, b);
            };
        case 5:
            return [this](float t, int* r, int* g, int* b) {
                colour::CMYKToRGB(Channel(3), Channel(4), Round(t * 100.0f), Channel(6), r, g, b);
            };
        case 6:
            return [this](float t, int* r, int* g, int* b) {
                colour::CMYKToRGB(Channel(3), Channel(4), Channel(5), Round(t * 100.0f), r, g, b);
            };
        case 7:
            return [this](float t, int* r, int* g, int* b) {
                colour::HSVToRGB(Round(t * 360.0f), Channel(8), Channel(9), r, g, b);
            };
        case 8:
            return [this](float t, int* r, int* g, int* b) {
                colour::HSVToRGB(Channel(7), Round(t * 100.0f), Channel(9), r, g, b);
            };
        // Index 9, the value row.
        default:
            return [this](float t, int* r, int* g, int* b) {
                colour::HSVToRGB(Channel(7), Channel(8), Round(t * 100.0f), r, g, b);
            };
    }
}

void myColorPickerDialog::DrawWheel(wxDC& dc) {
    if (!wheelBitmap_) return;
    const wxSize size = wheel_->GetSize();
    // The wheel is drawn as a centred square on the shorter side. The background is filled first,
    // as the square may not cover the control.
    const int n = std::min(size.x, size.y);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetThemeColor(WINDOW_BACKGROUND_COLOR)));
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.DrawBitmap(*wheelBitmap_, (size.x - n) / 2, (size.y - n) / 2, false);
}

// The hexadecimal text is made afresh here, as in SetCMYK and SetHSV; SetHex alone passes on the
// user's text.
void myColorPickerDialog::SetRGB(int r, int g, int b) {
    int c, m, y, k, h, s, v;
    colour::RGBToCMYK(r, g, b, &c, &m, &y, &k);
    colour::RGBToHSV(r, g, b, &h, &s, &v);
    Apply(r, g, b, c, m, y, k, h, s, v, colour::RGBToHex(r, g, b));
}

// The four inks go through unchanged, because different inks can give one colour: with black at
// 100, a cyan of 50 gives plain black, and deriving it back would reset the cyan row to 0.
void myColorPickerDialog::SetCMYK(int c, int m, int y, int k) {
    int r, g, b, h, s, v;
    colour::CMYKToRGB(c, m, y, k, &r, &g, &b);
    colour::RGBToHSV(r, g, b, &h, &s, &v);
    Apply(r, g, b, c, m, y, k, h, s, v, colour::RGBToHex(r, g, b));
}

// Keeps the hue where the colour itself cannot carry it: hue 200 with saturation 0 is a grey,
// whose derived hue is 0, and the hue row and wheel would jump while the user lowers the
// saturation.
void myColorPickerDialog::SetHSV(int h, int s, int v) {
    int r, g, b, c, m, y, k;
    colour::HSVToRGB(h, s, v, &r, &g, &b);
    colour::RGBToCMYK(r, g, b, &c, &m, &y, &k);
    Apply(r, g, b, c, m, y, k, h, s, v, colour::RGBToHex(r, g, b));
}

void myColorPickerDialog::SetHex(const wxString& text) {
    int r, g, b;
    // Unfinished input such as "ff00" is ignored, so the last complete colour stays while the user
    // types.
    if (!colour::HexToRGB(text, &r, &g, &b)) return;
    int c, m, y, k, h, s, v;
    colour::RGBToCMYK(r, g, b, &c, &m, &y, &k);
    colour::RGBToHSV(r, g, b, &h, &s, &v);
    // The text goes back as it was typed, so capital digits are not turned into small ones under
    // the user.
    Apply(r, g, b, c, m, y, k, h, s, v, text);
}

void myColorPickerDialog::Apply(int r, int g, int b, int c, int m, int y, int k, int h, int s, int v,
                                const wxString& text) {
    const int values[kChannelCount] = {r, g, b, c, m, y, k, h, s, v};
    // All rows get their values before anything is repainted, since every gradient reads the other
    // rows; refreshing inside this loop would paint a mixture of old and new numbers.
    for (int i = 0; i < kChannelCount; ++i) channels_[i]->SetValue(values[i]);
    wheel_->SetHueSaturation(h, s);
    valueSlider_->SetValue(100 - v);
    hexField_->ChangeValue(text);
    newColour_ = wxColour(r & 0xff, g & 0xff, b & 0xff, 255);
    newSwatch_->ShowColour(newColour_);
    RefreshSliders();
}

// The channel bars are skipped while their column is hidden. They already hold the new values and
// paint them when the column is shown again.
void myColorPickerDialog::RefreshSliders() {
    if (more_)
        for (auto* channel : channels_) channel->RefreshBar();
    valueSlider_->RefreshNow();
}

void myColorPickerDialog::ShowMore(bool more) {
    if (more == more_) return;
    more_ = more;
    // The cast picks the overload that takes an item index. A hidden item takes no space in the
    // layout.
    mainGrid_->Show(static_cast<size_t>(1), more);
    SetDialogClientSize(more ? kExpandedSize : kCollapsedSize);
    moreButton_->SetLabel(more ? LessLabel() : MoreLabel());
    // The dialog's layout gives the panel its new size, and only then can the panel arrange its
    // contents in it.
    Layout();
    panel_->Layout();
    // Expanding grows the window to the right, from 265 to 600 pixels, and may push it over the
    // edge of the display.
    KeepOnScreen();
    moreButton_->Refresh();
    moreButton_->Update();
}

void myColorPickerDialog::SetOldColour(const wxColour& colour) {
    if (!Differs(oldColour_, colour)) return;
    oldColour_ = colour;
    oldSwatch_->ShowColour(oldColour_);
}

int myColorPickerDialog::ShowModalWithColour(const wxColour& colour) {
    SetOldColour(colour);
    // After a cancelled session the shared dialog still holds the colour that was rejected, so the
    // controls are brought to the caller's colour before it opens.
    if (Differs(newColour_, colour)) SetRGB(colour.Red(), colour.Green(), colour.Blue());
    KeepOnScreen();
    return ShowModal();
}

// Starts from the old colour instead of a given one. -1 keeps the present width, 1 expands, and
// other numbers collapse.
int myColorPickerDialog::ShowModalWithMore(int more) {
    if (Differs(newColour_, oldColour_)) SetRGB(oldColour_.Red(), oldColour_.Green(), oldColour_.Blue());
    if (more != -1) ShowMore(more == 1);
    KeepOnScreen();
    return ShowModal();
}

// The handlers read the rows instead of the event, so the two channels the user left alone take
// part as well.
void myColorPickerDialog::OnRGBChannel(wxCommandEvent&) { SetRGB(Channel(0), Channel(1), Channel(2)); }

void myColorPickerDialog::OnCMYKChannel(wxCommandEvent&) { SetCMYK(Channel(3), Channel(4), Channel(5), Channel(6)); }

void myColorPickerDialog::OnHSVChannel(wxCommandEvent&) { SetHSV(Channel(7), Channel(8), Channel(9)); }

void myColorPickerDialog::OnHexText(wxCommandEvent&) { SetHex(wxString(hexField_->GetHexValue())); }

void myColorPickerDialog::OnWheelChanged(wxCommandEvent&) {
    // The wheel and the value bar share this handler: each event takes hue and saturation from one
    // and value from the other, turned back from the inverted bar.
    SetHSV(wheel_->GetHue(), wheel_->GetSaturation(), 100 - valueSlider_->GetValue());
}

void myColorPickerDialog::OnAdd(wxCommandEvent&) {
    // Runs from the end so that each swatch is read before it is overwritten; going forwards would
    // spread the first colour over the whole palette. The last colour drops out, and adding the
    // same colour twice stores it twice.
    for (int k = kCustomCount - 1; k >= 1; --k)
        customSwatches_[k]->ShowColour(customSwatches_[k - 1]->GetBackgroundColour());
    customSwatches_[0]->ShowColour(newColour_);
}

void myColorPickerDialog::OnPick(wxCommandEvent&) {
    const wxColour c = pickButton_->GetColour();
    // An equal colour is left alone: SetRGB would derive all rows again and lose, for example, the
    // hue the user had set for a grey.
    if (Differs(c, newColour_)) SetRGB(c.Red(), c.Green(), c.Blue());
}

void myColorPickerDialog::OnReset(wxCommandEvent&) {
    // The old colour is the one the dialog was opened with, or the last one confirmed with Ok.
    if (Differs(oldColour_, newColour_)) SetRGB(oldColour_.Red(), oldColour_.Green(), oldColour_.Blue());
}

void myColorPickerDialog::OnOk(wxCommandEvent&) {
    // The confirmed colour becomes the one that Reset and ShowModalWithMore go back to.
    SetOldColour(newColour_);
    if (IsModal())
        EndModal(wxID_OK);
    else
        Close();
}

void myColorPickerDialog::OnCancel(wxCommandEvent&) {
    // EndModal is valid only while the dialog runs modally. The current colour is not restored
    // here; the next modal opening does that.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Close();
}

void myColorPickerDialog::OnShowMore(wxCommandEvent&) { ShowMore(!more_); }

void myColorPickerDialog::OnSwatchClick(wxMouseEvent& event) {
    auto* swatch = dynamic_cast<wxWindow*>(event.GetEventObject());
    // GTK gives the release to the pressed swatch wherever it happens: only a release on it counts.
    if (!swatch || !swatch->GetClientRect().Contains(event.GetPosition())) return;
    wxColour c = swatch->GetBackgroundColour();
    // Made opaque before the comparison, since a different alpha alone would count as another
    // colour.
    c.Set(c.Red(), c.Green(), c.Blue(), 255);
    if (Differs(c, newColour_)) SetRGB(c.Red(), c.Green(), c.Blue());
}

void myColorPickerDialog::OnDPIChanged(wxDPIChangedEvent&) {}

// ---------------------------------------------------------------------------------------------

myColorPickerDialog* GetColorPickerDialog() {
    if (!sharedDialog) {
        sharedDialog = new myColorPickerDialog(nullptr, wxID_ANY, *wxBLACK);
        // The constructor builds the expanded form, so the collapsed one is reached through the
        // same steps as a click on the button.
        sharedDialog->ShowMore(false);
    }
    return sharedDialog;
}

// Gives null when there is no dialog, where GetColorPickerDialog would create one.
myColorPickerDialog* FindColorPickerDialog() { return sharedDialog; }

void DestroyColorPickerDialog() {
    myColorPickerDialog* dialog = sharedDialog;
    // Cleared before Destroy, because wxWidgets deletes a top-level window later, from the event
    // loop. A request in between then gets a new dialog instead of the dying one.
    sharedDialog = nullptr;
    if (dialog) dialog->Destroy();
}
