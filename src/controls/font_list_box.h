// The font dialog's owner-drawn single-selection list: rows of fixed height, each drawn in its own
// face, in a vertically scrolled panel with the kit's slim scroll bar; a case-insensitive text
// search, arrow-key moves, and a queued wxEVT_LISTBOX to the parent for the user's picks.
#pragma once

#include "controls/mixins.h"

#include <vector>
#include <wx/control.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

template <class T>
class MyScrollBar;

// One row: a line of text drawn at x = 7, centred vertically, in the row's font and colours.
class myFontDialogStaticText : public wxControl, public MyTextBase {
public:
    myFontDialogStaticText(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                           const wxSize& size, const wxString& face, int pointSize);
    ~myFontDialogStaticText() override;
    wxString GetLabel() const override { return label_; }

private:
    void OnPaint(wxPaintEvent& event);
    wxString label_;
    wxDECLARE_EVENT_TABLE();
};

class myFontDialogListBox : public wxPanel, public MyTextBase {
public:
    static constexpr int kRowHeight = 26;

    myFontDialogListBox(wxWindow* parent, wxWindowID id, const wxSize& size);
    ~myFontDialogListBox() override;

    // Appends a row with that label, drawn in that face (the default face when empty).
    void Append(const wxString& label, const wxString& face = wxString());
    // The selected row's label; empty when nothing is selected.
    wxString GetStringSelection() const;
    void Select(myFontDialogStaticText* row);
    void ClearSelection();
    // Finds the first row whose lower-cased label contains the text (trailing blanks dropped,
    // lower-cased); scrolls it to the top and, when select is true, selects it. False: no match,
    // nothing changes. Posts nothing.
    bool SetStringSelection(const wxString& text, bool select);
    // One row up or down from the selected one (none selected counts as row 0), clamped; selects,
    // scrolls to it and posts a selection event. False only for an empty list.
    bool MoveSelection(bool up);
    void SendSelectionEvent();

    int GetCount() const { return static_cast<int>(rows_.size()); }
    myFontDialogStaticText* GetRow(int index) const;
    myFontDialogStaticText* GetSelectedRow() const { return selected_; }
    int GetSelection() const { return selected_ ? selected_->GetId() : -1; }
    // The index of the row at the top of the view.
    int GetTopRow() const;
    wxScrolled<wxPanel>* GetInnerPanel() const { return inner_; }

private:
    void ScrollToRow(int index);
    void SetRowColours(myFontDialogStaticText* row, bool selected);
    void OnRowLeftDown(wxMouseEvent& event);
    void OnRowEnter(wxMouseEvent& event);
    void OnRowLeave(wxMouseEvent& event);
    void OnCharHook(wxKeyEvent& event);

    int rowPointSize_ = 10;
    wxScrolled<wxPanel>* inner_ = nullptr;
    MyScrollBar<wxPanel>* scrollBar_ = nullptr;
    std::vector<myFontDialogStaticText*> rows_;
    myFontDialogStaticText* selected_ = nullptr;
};
