/*
 * Builds a list of checkable rows, each a child panel that paints itself and handles its own
 * presses. A row decides whether a press toggles or selects, then calls the list's OnEntryClicked,
 * which turns the row into an index and posts a list event to the list's parent. The rows share
 * one set of pictures, drawn by the first row's constructor and thus ready before a row paints.
 * Rows belong to the window tree, and entries_ only gives access to them by index.
 */
#include "controls/check_list_box.h"

#include "controls/button_base.h"
#include "controls/check_box.h"
#include "controls/kit_helpers.h"
#include "controls/theme.h"

#include <wx/dcclient.h>

namespace {
// Swallows the erase event: the row's OnPaint fills its whole area, and a separate erase before it
// could flicker.
void EmptyErase(wxEraseEvent&) {}

// The row pictures, shared by all rows and drawn when the first row is built.
struct RowPictures {
    // Set after the first drawing, so the theme colours read at that time stay in the pictures.
    // Drawing on demand also avoids creating bitmaps during static initialisation, before the
    // toolkit is running.
    bool drawn = false;
    wxBitmap checked, unchecked, disabledChecked, disabledUnchecked;
} g_pictures;

void DrawRowPictures() {
    if (g_pictures.drawn) return;
    g_pictures.checked = DrawCheckBoxPicture(GetThemeColor(SPECIAL_COLOR), GetThemeColor(DARK_BACKGROUND_COLOR));
    g_pictures.unchecked = DrawCheckBoxPicture(GetThemeColor(DARK_BACKGROUND_COLOR));
    g_pictures.disabledChecked =
        DrawCheckBoxPicture(GetThemeColor(DISABLED_WIDGET_COLOR), GetThemeColor(WINDOW_BACKGROUND_COLOR));
    MyImage grey(g_pictures.unchecked.ConvertToImage());
    // Only colour bytes are overwritten, so the alpha of the unchecked box keeps its rounded
    // shape. The level is the red channel alone, which matches the theme colour when that is a
    // grey.
    grey.FillWithGrey(GetThemeColor(DISABLED_BACKGROUND_COLOR).Red());
    g_pictures.disabledUnchecked = wxBitmap(grey);
    g_pictures.drawn = true;
}
}  // namespace

int MyCheckListBoxEntry::boxWidth_ = 16;

wxBEGIN_EVENT_TABLE(MyCheckListBoxEntry, wxPanel)
    EVT_LEFT_DOWN(MyCheckListBoxEntry::OnLeftDown)
    EVT_LEFT_DCLICK(MyCheckListBoxEntry::OnLeftDown)
    EVT_PAINT(MyCheckListBoxEntry::OnPaint)
wxEND_EVENT_TABLE()

MyCheckListBoxEntry::MyCheckListBoxEntry(MyCheckListBox* list, wxWindowID id, const wxString& label,
                                         const wxString& tooltip, const wxPoint& pos, const wxSize& size)
    : wxPanel(list, id, pos, size, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel"), label_(label), list_(list) {
    boxWidth_ = 16;
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    DrawRowPictures();
    // The height is fixed at 18 whatever was passed, matching the row spacing the list uses.
    SetSize(pos.x, pos.y, size.x, 18);
    SetToolTip(tooltip);
}

MyCheckListBoxEntry::~MyCheckListBoxEntry() {}

void MyCheckListBoxEntry::SetValue(bool checked) {
    checked_ = checked;
    Refresh();
    Update();
}

// Changes this row's look only. MyCheckListBox::Select is the call that also updates the list's
// selection and deselects the previous row.
void MyCheckListBoxEntry::SetSelected(bool selected) {
    selected_ = selected;
    SetBackgroundColour(GetThemeColor(selected ? DARK_BACKGROUND_COLOR : WINDOW_BACKGROUND_COLOR));
    Refresh();
    Update();
}

// Returns true even when nothing changed, so the result does not tell whether the state was
// different.
bool MyCheckListBoxEntry::Enable(bool enable) {
    if (IsThisEnabled() != enable) {
        wxPanel::Enable(enable);
        Refresh();
        Update();
    }
    return true;
}

// A press toggles the row unless the row is checked and the press lies right of the box, in which
// case it selects. For example, a press at x = 40 checks an unchecked row, another at 40 selects
// it, and one at x = 10 unchecks it.
void MyCheckListBoxEntry::OnLeftDown(wxMouseEvent& event) {
    if (!IsEnabled()) return;
    // Focus goes to the list, not the row, so key presses arrive at the list's handler.
    if (list_) list_->SetFocus();
    if (checked_ && event.GetX() > boxWidth_) {
        if (list_) list_->OnEntryClicked(this, true);
        return;
    }
    checked_ = !checked_;
    if (GetParent()) {
        // This goes to the list, with the id all rows share with it. The list's event table has no
        // entry for it, and as a command event it can travel on to the list's parent, in addition
        // to the wxEVT_CHECKLISTBOX posted through OnEntryClicked.
        wxCommandEvent command(wxEVT_CHECKBOX, event.GetId());
        command.SetInt(0);
        wxPostEvent(GetParent(), command);
    }
    if (list_) list_->OnEntryClicked(this, false);
    Refresh();
    Update();
}

void MyCheckListBoxEntry::OnPaint(wxPaintEvent&) {
    if (bindEraseOnPaint_) {
        Bind(wxEVT_ERASE_BACKGROUND, &EmptyErase);
        bindEraseOnPaint_ = false;
    }
    wxPaintDC dc(this);
    wxColour parentColour = GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
    // SetSelected stored the highlight as the row's own background colour; an unselected row
    // blends into the parent instead.
    dc.SetBackground(wxBrush(selected_ ? GetBackgroundColour() : parentColour));
    dc.Clear();
    dc.SetFont(kit::KitFont(8));
    wxSize size = GetClientSize();
    dc.SetPen(wxPen(parentColour));
    dc.SetBrush(wxBrush(parentColour));
    // A line along the top and a strip at the left, in the parent's colour, set the highlight off
    // from the neighbouring row and the edge.
    dc.DrawRectangle(0, 0, size.x, 1);
    dc.DrawRectangle(0, 0, 3, 18);
    const wxBitmap* picture;
    if (IsEnabled()) {
        dc.SetTextForeground(GetThemeColor(checked_ ? SPECIAL_COLOR : TEXT_ENABLED_COLOR));
        picture = checked_ ? &g_pictures.checked : &g_pictures.unchecked;
    } else {
        if (selected_) {
            wxSize parentSize = GetParent() ? GetParent()->GetSize() : size;
            dc.SetPen(wxPen(GetThemeColor(TEXT_DISABLED_COLOR)));
            dc.SetBrush(wxBrush(GetThemeColor(TEXT_DISABLED_COLOR)));
            // A disabled selected row is filled completely, covering the line and strip above. The
            // parent's size may exceed the row, but drawing is clipped to the row's window.
            dc.DrawRectangle(0, 0, parentSize.x, parentSize.y);
            dc.SetTextForeground(GetThemeColor(WINDOW_BACKGROUND_COLOR));
        } else {
            dc.SetTextForeground(GetThemeColor(TEXT_DISABLED_COLOR));
        }
        picture = checked_ ? &g_pictures.disabledChecked : &g_pictures.disabledUnchecked;
    }
    dc.DrawBitmap(*picture, 0, 1, true);
    // Comes after the branches so that it overrides whichever text colour they chose. Dimming
    // affects the label only: the picture stays the same, and OnLeftDown does not test it.
    if (dimmed_) dc.SetTextForeground(GetThemeColor(TEXT_DISABLED_COLOR));
    dc.DrawText(label_, boxWidth_ + 4, 2);
}

// ---------------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(MyCheckListBox, wxPanel)
    EVT_PAINT(MyCheckListBox::OnPaint)
    EVT_ERASE_BACKGROUND(MyCheckListBox::OnEraseBackground)
    EVT_KEY_DOWN(MyCheckListBox::OnKeyDown)
wxEND_EVENT_TABLE()

MyCheckListBox::MyCheckListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, int count,
                               const wxString labels[], const wxString tooltips[])
    : wxPanel(parent, id, pos, size, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel"),
      listId_(GetId()),
      count_(count < 0 ? 0 : count) {
    int width = GetSize().x;
    for (int i = 0; i < count_; ++i) {
        // labels must hold at least count_ strings, while tooltips may be null. Rows are stacked
        // without gaps, so row 3 starts at y = 54.
        auto* entry = new MyCheckListBoxEntry(this, listId_, labels[i], tooltips ? tooltips[i] : wxString(),
                                              wxPoint(0, 18 * i), wxSize(width, 18));
        entry->SetValue(false);
        entries_.push_back(entry);
    }
    if (parent) SetBackgroundColour(parent->GetBackgroundColour());
}

MyCheckListBox::~MyCheckListBox() {
    // The rows are child windows: the toolkit destroys them with the list.
    entries_.clear();
}

MyCheckListBoxEntry* MyCheckListBox::GetEntry(int index) const { return ValidIndex(index) ? entries_[index] : nullptr; }

// Moves the highlight and posts no event; an index outside the list leaves the selection as it
// was. The old row is switched off before the new one is switched on, so selecting the current row
// again still ends with it highlighted.
void MyCheckListBox::Select(int index) {
    if (!ValidIndex(index)) return;
    previousSelection_ = selection_;
    selection_ = index;
    if (ValidIndex(previousSelection_)) entries_[previousSelection_]->SetSelected(false);
    entries_[selection_]->SetSelected(true);
}

void MyCheckListBox::SetChecked(int index, bool checked) {
    if (ValidIndex(index)) entries_[index]->SetValue(checked);
}

bool MyCheckListBox::IsChecked(int index) const { return ValidIndex(index) && entries_[index]->IsChecked(); }
bool MyCheckListBox::IsDimmed(int index) const { return ValidIndex(index) && entries_[index]->IsDimmed(); }

void MyCheckListBox::Dim(int index) {
    if (ValidIndex(index)) entries_[index]->Dim();
}

// The event bears the list's id, and the row index travels in GetInt().
void MyCheckListBox::PostToParent(wxEventType type, int index) {
    if (!GetParent()) return;
    wxCommandEvent command(type, listId_);
    command.SetInt(index);
    wxPostEvent(GetParent(), command);
}

// Finds the row by its pointer, since rows do not know their index, and ignores a row that is not
// in the list. Selecting the current row again posts nothing. A toggle reports its index but
// leaves the selection alone, so checking row 2 while row 0 is selected keeps row 0 selected.
void MyCheckListBox::OnEntryClicked(MyCheckListBoxEntry* entry, bool selectOnly) {
    int index = -1;
    for (int i = 0; i < count_; ++i)
        if (entries_[i] == entry) index = i;
    if (index < 0) return;
    if (selectOnly) {
        if (index == selection_) return;
        Select(index);
        PostToParent(wxEVT_LISTBOX, index);
    } else {
        PostToParent(wxEVT_CHECKLISTBOX, index);
    }
}

void MyCheckListBox::OnPaint(wxPaintEvent& event) {
    {
        // The inner scope destroys the paint DC before the event is skipped, so that it is
        // finished when further handling begins.
        wxPaintDC dc(this);
        wxColour background = GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
        dc.SetBackground(wxBrush(background));
        dc.Clear();
    }
    event.Skip();
}

void MyCheckListBox::OnEraseBackground(wxEraseEvent& event) { event.Skip(); }

// Has no Skip(), so key presses reaching the list stop here and get no default handling, such as
// becoming character events.
void MyCheckListBox::OnKeyDown(wxKeyEvent&) {}
