// MyBitmapMessageDialog: a MyMessageDialog that shows a picture above (position 0) or below
// (position 1) its text, horizontally centred. Buttons and results are the base dialog's.
#pragma once

#include "controls/message_box.h"

#include <wx/bitmap.h>

class MyBitmapMessageDialog : public MyMessageDialog {
public:
    // style: wxOK, wxYES_NO or wxYES_NO | wxCANCEL, as for MyMessageDialog.
    MyBitmapMessageDialog(wxWindow* parent, const wxString& text, const wxBitmap& bitmap, int bitmapPosition,
                          int style);
    ~MyBitmapMessageDialog() override;

    int GetBitmapY() const { return bitmapY_; }
    wxPoint GetMessagePosition() const { return wxPoint(textX_, textY_); }
    // The picture's size; an invalid bitmap counts as 0 x 0.
    wxSize GetPictureSize() const;

private:
    void LayoutWithPicture();
    void OnPaint(wxPaintEvent& event);

    wxBitmap bitmap_;
    int bitmapPosition_;
    int bitmapY_ = 0;
    wxString text_;
    int textX_ = 0, textY_ = 0;

    wxDECLARE_EVENT_TABLE();
};
