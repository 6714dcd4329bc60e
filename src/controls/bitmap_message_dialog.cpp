#include "controls/bitmap_message_dialog.h"

#include "controls/kit_helpers.h"
#include "controls/text_button.h"
#include "controls/theme.h"

#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(MyBitmapMessageDialog, MyMessageDialog)
    EVT_PAINT(MyBitmapMessageDialog::OnPaint)
wxEND_EVENT_TABLE()

MyBitmapMessageDialog::MyBitmapMessageDialog(wxWindow* parent, const wxString& text, const wxBitmap& bitmap,
                                             int bitmapPosition, int style)
    : MyMessageDialog(parent, text, style), bitmap_(bitmap), bitmapPosition_(bitmapPosition), text_(text) {
    // Laid out before the first showing (the base dialog does the same), from the same numbers.
    LayoutWithPicture();
}

MyBitmapMessageDialog::~MyBitmapMessageDialog() {}

wxSize MyBitmapMessageDialog::GetPictureSize() const {
    return bitmap_.IsOk() ? wxSize(bitmap_.GetWidth(), bitmap_.GetHeight()) : wxSize(0, 0);
}

void MyBitmapMessageDialog::LayoutWithPicture() {
    wxSize t = MeasureMessageText(text_);
    int bh = GetPictureSize().y;
    // The base dialog has chosen the width and the buttons' places across; the picture adds its
    // height and 30 pixels to the client area and moves the buttons down.
    int width = GetClientSize().x;
    int buttonsTop = t.y + bh + 90;
    bool hasButtons = false;
    for (MyTextButton* b : {GetOkButton(), GetYesButton(), GetNoButton(), GetCancelButton()})
        if (b) {
            b->Move(b->GetPosition().x, buttonsTop);
            hasButtons = true;
        }
    if (hasButtons)
        SetClientSize(width, t.y + bh + 149);
    else
        width = 300;
    if (bitmapPosition_ == 0) {
        bitmapY_ = 30;
        textY_ = bh + 60;
    } else {
        textY_ = 30;
        bitmapY_ = t.y + 60;
    }
    textX_ = static_cast<int>(static_cast<float>(width - t.x) * 0.5f + 0.5f);
}

void MyBitmapMessageDialog::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetFont(kit::KitFont(8));
    if (bitmap_.IsOk()) {
        int x = static_cast<int>(static_cast<float>(GetSize().x - bitmap_.GetWidth()) * 0.5f + 1.0f);
        dc.DrawBitmap(bitmap_, x, bitmapY_, false);
    }
    dc.SetTextForeground(GetThemeColor(TEXT_ENABLED_COLOR));
    dc.DrawText(text_, textX_, textY_);
    wxSize client = GetClientSize();
    dc.SetPen(wxPen(GetThemeColor(SPECIAL_COLOR), 1));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, client.x, client.y);
}
