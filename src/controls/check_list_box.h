// An owner-drawn list of checkable rows (MyCheckListBox), one MyCheckListBoxEntry child per row
// with a box, a label and a tooltip. A press on an unchecked row, or on the box of a checked one,
// toggles it (wxEVT_CHECKBOX, then wxEVT_CHECKLISTBOX with the row index); a press on the label of
// a checked row selects it (wxEVT_LISTBOX with the index, only when the selection changes). Every
// row uses the list's id; events go to the list's parent.
#pragma once

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <vector>

class MyCheckListBox;

class MyCheckListBoxEntry : public wxPanel {
public:
    MyCheckListBoxEntry(MyCheckListBox* list, wxWindowID id, const wxString& label, const wxString& tooltip,
                        const wxPoint& pos, const wxSize& size);
    ~MyCheckListBoxEntry() override;

    void SetValue(bool checked);
    void SetSelected(bool selected);
    void Dim() { dimmed_ = true; }
    bool IsChecked() const { return checked_; }
    bool IsSelected() const { return selected_; }
    bool IsDimmed() const { return dimmed_; }
    const wxString& GetEntryLabel() const { return label_; }

    // Repaints when the state changes; always true.
    bool Enable(bool enable = true) override;

    // Where the label starts; presses right of it on a checked row select the row.
    static int BoxWidth() { return boxWidth_; }

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxString label_;
    MyCheckListBox* list_;
    bool checked_ = false;
    bool selected_ = false;
    bool dimmed_ = false;
    bool bindEraseOnPaint_ = true;

    static int boxWidth_;

    wxDECLARE_EVENT_TABLE();
};

class MyCheckListBox : public wxPanel {
public:
    MyCheckListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, int count,
                   const wxString labels[], const wxString tooltips[]);
    ~MyCheckListBox() override;

    // Makes the row the selection (no event); the index must be a valid row.
    void Select(int index);
    void SetChecked(int index, bool checked);
    bool IsChecked(int index) const;
    bool IsDimmed(int index) const;
    void Dim(int index);
    int GetSelection() const { return selection_; }
    int GetPreviousSelection() const { return previousSelection_; }
    int GetCount() const { return count_; }
    MyCheckListBoxEntry* GetEntry(int index) const;

    // A row reports a press: select-only for a press on a checked row's label.
    void OnEntryClicked(MyCheckListBoxEntry* entry, bool selectOnly);

private:
    bool ValidIndex(int index) const { return index >= 0 && index < count_; }
    void PostToParent(wxEventType type, int index);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    int listId_;
    int count_;
    int reserved_ = 0;
    std::vector<MyCheckListBoxEntry*> entries_;
    int selection_ = 0;
    int previousSelection_ = 0;

    wxDECLARE_EVENT_TABLE();
};
