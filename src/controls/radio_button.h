// A column of mutually exclusive choices drawn by the program: a circle and a text per item, the
// selected circle with a dot. A press selects the item under the pointer and posts wxEVT_CHECKBOX
// with the control's id to the parent; the receiver reads GetSelection.
#pragma once

#include "controls/hover_panel.h"

#include <wx/arrstr.h>

class MyRadioButton : public MyHoverPanel {
public:
    static constexpr int kRowHeight = 19;

    MyRadioButton(wxWindow* parent, wxWindowID id, int count, const wxString labels[],
                  const wxPoint& pos = wxDefaultPosition);
    ~MyRadioButton() override;

    // Neither repaints nor posts; owners refresh when needed.
    void SetSelection(int selection) { selection_ = selection; }
    int GetSelection() const { return selection_; }
    int GetCount() const { return count_; }

    // The control's own enabled flag (the window itself stays enabled); always returns true.
    bool Enable(bool enable = true) override;
    bool IsRadioEnabled() const { return enabled_; }

    // The size the control takes at its first paint: widest text + 17 by count * 19.
    wxSize GetBestLayoutSize();
    int GetPaintCount() const { return paintCount_; }

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxArrayString labels_;
    bool enabled_ = true;
    int count_;
    int selection_ = 0;
    int maxLabelWidth_ = 0;
    int hoverRow_ = -1;
    int paintCount_ = 0;

    wxDECLARE_EVENT_TABLE();
};
