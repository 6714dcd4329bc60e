/*
 * Paints a labelled check box from pictures rendered in advance, and offers the picture drawing to
 * other controls. The constructor renders one bitmap for each combination of checked and enabled,
 * and OnPaint picks among them. A press flips value_, posts the event and repaints, while SetValue
 * only stores and repaints. Layout depends on the label being measured in the font that OnPaint
 * uses.
 */
#include "controls/check_box.h"

#include "controls/kit_helpers.h"
#include "controls/theme.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <memory>

namespace {
// The transparent canvas the pictures start from: "bitmapEmpty" when the resources hold it, else
// an equal fully transparent 100 x 100 image.
wxImage EmptyCanvas() {
    wxBitmap empty = kit::LoadResourceBitmap("bitmapEmpty");
    wxImage image;
    if (empty.IsOk()) image = empty.ConvertToImage();
    // Any other size is replaced, because the loop below writes exactly 100 * 100 alpha bytes.
    if (!image.IsOk() || image.GetWidth() != 100 || image.GetHeight() != 100) image.Create(100, 100, true);
    // Without an alpha channel GetAlpha() returns null. InitAlpha may leave pixels opaque, so the
    // loop still has to clear them.
    if (!image.HasAlpha()) image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    for (int i = 0; i < 100 * 100; ++i) alpha[i] = 0;
    return image;
}
}  // namespace

wxBitmap DrawCheckBoxPicture(const wxColour& boxColour, const wxColour& tickColour) {
    // Drawn on an image with alpha through a graphics context, so that the transparency around
    // the box survives on every port.
    wxImage image = EmptyCanvas();
    {
        // The context writes its drawing back to the image when it is destroyed, so this scope
        // must close before the image is turned into a bitmap.
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        if (gc) {
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            gc->SetPen(wxPen(boxColour, 1, wxPENSTYLE_SOLID));
            gc->SetBrush(wxBrush(boxColour));
            gc->DrawRoundedRectangle(1, 1, 14, 14, 2);
            if (tickColour.IsOk()) {
                gc->SetPen(wxPen(tickColour, 2, wxPENSTYLE_SOLID));
                // Two strokes meeting at (8, 11) form the tick, well inside the box that spans 1
                // to 15.
                gc->StrokeLine(5, 8, 8, 11);
                gc->StrokeLine(8, 11, 12, 5);
            }
        }
    }
    return wxBitmap(image);
}

wxBEGIN_EVENT_TABLE(MyCheckBox, MyHoverPanel)
    EVT_LEFT_DOWN(MyCheckBox::OnLeftDown)
    EVT_LEFT_DCLICK(MyCheckBox::OnLeftDown)
    EVT_PAINT(MyCheckBox::OnPaint)
wxEND_EVENT_TABLE()

MyCheckBox::MyCheckBox(wxWindow* parent, wxWindowID id, const wxString& label, const wxSize& size,
                       const wxColour& boxColour, const wxColour& disabledBoxColour)
    : MyHoverPanel(parent, id, wxDefaultPosition, size), label_(label) {
    if (parent) SetBackgroundColour(parent->GetBackgroundColour());
    // When checked and enabled the colours swap roles: the box takes SPECIAL_COLOR and the tick
    // takes boxColour.
    checkedBitmap_ = DrawCheckBoxPicture(GetThemeColor(SPECIAL_COLOR), boxColour);
    uncheckedBitmap_ = DrawCheckBoxPicture(boxColour);
    disabledCheckedBitmap_ = DrawCheckBoxPicture(disabledBoxColour, GetThemeColor(WINDOW_BACKGROUND_COLOR));
    disabledUncheckedBitmap_ = DrawCheckBoxPicture(disabledBoxColour);
    boxHeight_ = 16;
    boxWidth_ = 16;
    SetSize(16, 18);
    // Measured now as well, so that sizers see the final size before the first paint.
    FitToLabel();
}

MyCheckBox::~MyCheckBox() {}

// Sizes the control to box, gap and text. A text 50 pixels wide gives 72 x 16: 16 for the box, 4
// for the gap, 50 for the text and 2 spare. The minimum size is set as well, so that a sizer does
// not squeeze the label.
void MyCheckBox::FitToLabel() {
    wxClientDC dc(this);
    dc.SetFont(kit::KitFont(8));
    int textWidth = label_.empty() ? 0 : dc.GetTextExtent(label_).x;
    // With nothing to measure, the 16 x 18 set by the constructor stays.
    if (textWidth == 0) return;
    wxSize size = FittedSize(textWidth);
    SetSize(size);
    SetMinSize(size);
}

void MyCheckBox::SetValue(bool value) {
    value_ = value;
    Refresh(true);
    Update();
}

bool MyCheckBox::Enable(bool enable) {
    if (IsThisEnabled() == enable) return false;
    wxPanel::Enable(enable);
    Refresh();
    Update();
    return true;
}

void MyCheckBox::OnLeftDown(wxMouseEvent& event) {
    if (!IsEnabled()) return;
    // The value changes before the event is posted, so a handler that calls GetValue() sees the
    // new state.
    value_ = !value_;
    PostCheckEvent(event.GetId());
    Refresh();
    Update();
}

void MyCheckBox::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetFont(kit::KitFont(8));
    TakeFirstPaint();
    wxColour background = GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
    dc.SetBackground(wxBrush(background));
    // The pictures are transparent around the box, so the area has to be filled first or old
    // pixels would show through. Taking the parent's colour at each paint also follows later
    // changes of it.
    dc.Clear();
    if (IsEnabled()) {
        dc.DrawBitmap(value_ ? checkedBitmap_ : uncheckedBitmap_, 0, 0, true);
        dc.SetTextForeground(IsHovered() ? GetThemeColor(SPECIAL_COLOR) : GetThemeColor(TEXT_ENABLED_COLOR));
    } else {
        dc.SetTextForeground(GetThemeColor(TEXT_DISABLED_COLOR));
        dc.DrawBitmap(value_ ? disabledCheckedBitmap_ : disabledUncheckedBitmap_, 0, 0, true);
    }
    dc.DrawText(label_, boxWidth_ + 4, 1);
}
