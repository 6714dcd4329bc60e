// The kit's push button with a centred text label.
#pragma once

#include "controls/button_base.h"
#include "controls/mixins.h"

class MyTextButton : public MyButtonBase, public MyTextBase {
public:
    // A negative font size keeps the font the control inherits.
    MyTextButton(wxWindow* parent, wxWindowID id, const wxString& label,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 int fontSize = -1);
    ~MyTextButton() override;

    // Replaces the label; does not repaint.
    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return label_; }
    // The label's extent in the font it is drawn with.
    wxSize GetLabelExtent() const;
    // The width that holds the label with a 3-pixel margin at each side; at least `minimum`.
    int WidthForLabel(int minimum) const;

private:
    void OnPaint(wxPaintEvent& event);

    int fontSize_;
    wxString label_;

    wxDECLARE_EVENT_TABLE();
};
