/*
 * Shows a scrolling list in which each entry is a small window of its own, so that each name can
 * be drawn in its own face. Append stacks rows of equal height in an inner scrolled panel and
 * routes their mouse events to the list, Select keeps at most one row highlighted, and ScrollToRow
 * moves the view and the separate scroll bar together. A click or an arrow key posts wxEVT_LISTBOX
 * to the parent; SetStringSelection and ClearSelection change the list silently.
 */
#include "controls/font_list_box.h"

#include "controls/scroll_bar.h"
#include "controls/theme.h"

#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(myFontDialogStaticText, wxControl)
    EVT_PAINT(myFontDialogStaticText::OnPaint)
wxEND_EVENT_TABLE()

myFontDialogStaticText::myFontDialogStaticText(wxWindow* parent, wxWindowID id, const wxString& label,
                                               const wxPoint& pos, const wxSize& size, const wxString& face,
                                               int pointSize)
    : wxControl(parent, id, pos, size, wxBORDER_NONE, wxDefaultValidator, "control"), label_(label) {
    SetFontSize(this, pointSize);
    SetFontFace(this, face);  // an unknown face keeps the default one
}

myFontDialogStaticText::~myFontDialogStaticText() = default;

void myFontDialogStaticText::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    const int h = GetClientSize().y;
    const int th = dc.GetTextExtent(label_).y;
    // The text starts 7 pixels from the left and is centred vertically: a text 16 high in a row of
    // 30 is drawn at y = 7.
    dc.DrawText(label_, 7, (h - th) / 2);
}

myFontDialogListBox::myFontDialogListBox(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxPanel(parent, id, wxDefaultPosition, size, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {
    // The right-hand 7 pixels are kept for the scroll bar: a list 350 wide has a 343-pixel inner
    // panel and the bar at x = 343.
    const int W = size.x, H = size.y;
    inner_ = new wxScrolled<wxPanel>(this, wxID_ANY, wxPoint(0, 0), wxSize(W - 7, H), wxVSCROLL, "panel");
    inner_->SetVirtualSize(-1, H);
    // One scroll unit is one row, so view positions count rows, not pixels; GetTopRow and
    // ScrollToRow rely on this. The zero turns horizontal scrolling off.
    inner_->SetScrollRate(0, kRowHeight);
    // The native bars are hidden because scrollBar_ takes their place.
    inner_->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
    inner_->SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    scrollBar_ = new MyScrollBar<wxPanel>(this, inner_, wxPoint(W - 7, 0), wxSize(7, H));
    scrollBar_->SetThickness(5);
    scrollBar_->SetThumbColour(GetThemeColor(SCROLLBAR_COLOR));
    scrollBar_->SetBackgroundColour(GetThemeColor(SCROLLBAR_MARGIN_COLOR));
    Bind(wxEVT_CHAR_HOOK, &myFontDialogListBox::OnCharHook, this);
    SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
}

myFontDialogListBox::~myFontDialogListBox() = default;

void myFontDialogListBox::Append(const wxString& label, const wxString& face) {
    // The old count becomes the new row's index, its window id and its place in the stack.
    // MoveSelection reads the index back from the id, so the ids must stay equal to the positions
    // in rows_.
    const int n = GetCount();
    const int w = inner_->GetClientSize().x;
    auto* row = new myFontDialogStaticText(inner_, n, label, wxPoint(0, kRowHeight * n), wxSize(w, kRowHeight), face,
                                           rowPointSize_);
    SetFontSize(row, rowPointSize_);
    SetRowColours(row, false);
    row->Bind(wxEVT_LEFT_DOWN, &myFontDialogListBox::OnRowLeftDown, this);
    row->Bind(wxEVT_ENTER_WINDOW, &myFontDialogListBox::OnRowEnter, this);
    row->Bind(wxEVT_LEAVE_WINDOW, &myFontDialogListBox::OnRowLeave, this);
    // The row window belongs to inner_, its parent; rows_ only refers to it.
    rows_.push_back(row);
    // The virtual height has to grow before the thumb is updated, as the thumb reflects the
    // scrollable height.
    inner_->SetVirtualSize(-1, kRowHeight * (n + 1));
    scrollBar_->UpdateThumb();
}

myFontDialogStaticText* myFontDialogListBox::GetRow(int index) const {
    // An index of -1 or of GetCount() gives null, not an error.
    return index >= 0 && index < GetCount() ? rows_[index] : nullptr;
}

wxString myFontDialogListBox::GetStringSelection() const { return selected_ ? selected_->GetLabel() : wxString(); }

void myFontDialogListBox::SetRowColours(myFontDialogStaticText* row, bool selected) {
    row->SetForegroundColour(GetThemeColor(selected ? DARK_BACKGROUND_COLOR : TEXT_ENABLED_COLOR));
    row->SetBackgroundColour(GetThemeColor(selected ? SPECIAL_COLOR : DARK_BACKGROUND_COLOR));
}

void myFontDialogListBox::Select(myFontDialogStaticText* row) {
    // Selecting the current row again repaints nothing; a null row just removes the highlight.
    if (row == selected_) return;
    if (selected_) {
        SetRowColours(selected_, false);
        selected_->Refresh();
        selected_->Update();
    }
    selected_ = row;
    if (row) {
        SetRowColours(row, true);
        row->Refresh();
        row->Update();
    }
}

void myFontDialogListBox::ClearSelection() {
    if (!selected_) return;
    myFontDialogStaticText* row = selected_;
    selected_ = nullptr;
    SetRowColours(row, false);
    row->Refresh();
    row->Update();
}

int myFontDialogListBox::GetTopRow() const {
    int x = 0, y = 0;
    inner_->GetViewStart(&x, &y);
    return y;
}

void myFontDialogListBox::ScrollToRow(int index) {
    // The toolkit limits scrolling to the end of the content, so one of the last rows may end up
    // below the top of the view.
    inner_->Scroll(0, index);
    scrollBar_->UpdateThumb();
    scrollBar_->Refresh();
    scrollBar_->Update();
}

bool myFontDialogListBox::SetStringSelection(const wxString& text, bool select) {
    // The match ignores case and trailing blanks and accepts a part of a label: "mono " finds
    // "DejaVu Sans Mono". The first matching row wins, and blank text matches the first row.
    wxString wanted = text;
    wanted.Trim(true);
    wanted.MakeLower();
    for (int i = 0; i < GetCount(); ++i) {
        if (rows_[i]->GetLabel().Lower().Find(wanted) == wxNOT_FOUND) continue;
        // Without `select` the row is only scrolled to, and the highlight stays where it was.
        if (select) Select(rows_[i]);
        ScrollToRow(i);
        return true;
    }
    return false;
}

bool myFontDialogListBox::MoveSelection(bool up) {
    // With no rows the clamp below would have no valid index to return.
    if (rows_.empty()) return false;
    int i = selected_ ? selected_->GetId() : 0;
    // The selection stops at the ends instead of wrapping: in a list of 10, Down on row 9 stays on
    // 9. The event is posted even then.
    i = kit::ClampInt(i + (up ? -1 : 1), 0, GetCount() - 1);
    Select(rows_[i]);
    ScrollToRow(i);
    SendSelectionEvent();
    return true;
}

void myFontDialogListBox::SendSelectionEvent() {
    if (!GetParent()) return;
    // The event carries just the list's id, so the receiver asks the list for the selected text.
    wxCommandEvent event(wxEVT_LISTBOX, GetId());
    wxPostEvent(GetParent(), event);
}

void myFontDialogListBox::OnRowLeftDown(wxMouseEvent& event) {
    auto* row = dynamic_cast<myFontDialogStaticText*>(event.GetEventObject());
    if (!row) return;
    // The row takes the focus even when it is already selected, so that the arrow keys reach
    // OnCharHook.
    row->SetFocus();
    if (row == selected_) return;
    Select(row);
    SendSelectionEvent();
}

void myFontDialogListBox::OnRowEnter(wxMouseEvent& event) {
    auto* row = dynamic_cast<myFontDialogStaticText*>(event.GetEventObject());
    event.Skip();
    // The selected row is left out because its background is already SPECIAL_COLOR; the hover
    // colour would make its text vanish.
    if (!row || row == selected_) return;
    row->SetForegroundColour(GetThemeColor(SPECIAL_COLOR));
    row->Refresh();
    row->Update();
}

void myFontDialogListBox::OnRowLeave(wxMouseEvent& event) {
    auto* row = dynamic_cast<myFontDialogStaticText*>(event.GetEventObject());
    event.Skip();
    // A row selected while the pointer was over it keeps its selected colours when the pointer
    // leaves.
    if (!row || row == selected_) return;
    row->SetForegroundColour(GetThemeColor(TEXT_ENABLED_COLOR));
    row->Refresh();
    row->Update();
}

void myFontDialogListBox::OnCharHook(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            // Enter is passed on so that the window around the list can act on it; the font dialog
            // accepts its font this way.
            event.Skip();
            break;
        case WXK_UP:
            MoveSelection(true);
            break;
        case WXK_DOWN:
            MoveSelection(false);
            break;
        default:
            break;  // every other key is swallowed
    }
}
