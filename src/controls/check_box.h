// The kit's owner-drawn check box (MyCheckBox): a 14 x 14 rounded box, ticked when checked,
// followed by a label. A press or double click anywhere on it toggles the value and posts
// wxEVT_CHECKBOX with the control's id to the parent; the handler reads the value back.
#pragma once

#include "controls/hover_panel.h"

#include <wx/bitmap.h>

// A box picture as the kit's check controls draw it: a transparent 100 x 100 bitmap with a
// 14 x 14 rounded box at (1, 1) in `boxColour` and, when `tickColour` is valid, a tick in it.
wxBitmap DrawCheckBoxPicture(const wxColour& boxColour, const wxColour& tickColour = wxNullColour);

class MyCheckBox : public MyHoverPanel {
public:
    MyCheckBox(wxWindow* parent, wxWindowID id, const wxString& label, const wxSize& size,
               const wxColour& boxColour, const wxColour& disabledBoxColour);
    ~MyCheckBox() override;

    // Stores the value and repaints; posts no event.
    void SetValue(bool value);
    bool GetValue() const { return value_; }
    bool IsChecked() const { return value_; }
    const wxString& GetCheckLabel() const { return label_; }
    using MyHoverPanel::IsHovered;

    // False when the control's own flag already equals `enable`; otherwise repaints at once.
    bool Enable(bool enable = true) override;

    // The size after the first paint for a label of that text width (an empty label keeps 16 x 18).
    static wxSize FittedSize(int textWidth) { return textWidth ? wxSize(textWidth + 22, 16) : wxSize(16, 18); }

private:
    void FitToLabel();
    void OnLeftDown(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxString label_;
    bool value_ = false;
    wxBitmap checkedBitmap_, uncheckedBitmap_, disabledCheckedBitmap_, disabledUncheckedBitmap_;
    int boxHeight_ = 16, boxWidth_ = 16;

    wxDECLARE_EVENT_TABLE();
};
