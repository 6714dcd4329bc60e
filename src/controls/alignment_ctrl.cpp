/*
 * Draws and runs a row of three selectable cells inside one window. Painting and hit testing take
 * the cell positions from the same RowLeft and kCell arithmetic, so the cell that lights up is the
 * one a click selects. The mouse handlers keep hoverCell_ current and ask for a repaint; a left
 * release also stores the cell as the value and posts a button event to the parent, while SetValue
 * changes the value without an event.
 */
#include "controls/alignment_ctrl.h"

#include "controls/kit_helpers.h"
#include "controls/theme.h"

#include <wx/dcbuffer.h>

wxBitmap MyAlignmentCtrl::cellBitmaps_[3];

MyAlignmentCtrl::MyAlignmentCtrl(wxWindow* parent, wxWindowID id, int value, const wxPoint& pos, const wxSize& size,
                                 int cellsAlignment)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, wxDefaultValidator, "control"),
      MyCtrlBase<int>(value, 2),
      cellsAlignment_(cellsAlignment) {
    // wxAutoBufferedPaintDC in OnPaint needs this style; the handler then clears the whole
    // background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (parent) SetBackgroundColour(parent->GetBackgroundColour());
    Bind(wxEVT_PAINT, &MyAlignmentCtrl::OnPaint, this);
    Bind(wxEVT_ENTER_WINDOW, &MyAlignmentCtrl::OnEnterWindow, this);
    Bind(wxEVT_LEAVE_WINDOW, &MyAlignmentCtrl::OnLeaveWindow, this);
    Bind(wxEVT_LEFT_UP, &MyAlignmentCtrl::OnLeftUp, this);
    Bind(wxEVT_MOTION, &MyAlignmentCtrl::OnMotion, this);
    static const char* const names[3] = {"bitmapTextAlignLeft", "bitmapTextAlignCenter", "bitmapTextAlignRight"};
    // The bitmaps are shared by all instances: the first control loads them, and a later one
    // retries only those that failed.
    for (int i = 0; i < 3; ++i)
        if (!cellBitmaps_[i].IsOk()) cellBitmaps_[i] = kit::LoadResourceBitmap(names[i]);
}

MyAlignmentCtrl::~MyAlignmentCtrl() {}

void MyAlignmentCtrl::SetValue(int v) {
    if (v == GetValue() || v < GetMin() || v > GetMax()) return;
    StoreValue(v);
    Refresh(true);
}

int MyAlignmentCtrl::RowLeft(int cellsAlignment, int width) {
    if (cellsAlignment == 0) return 0;
    if (cellsAlignment == wxALIGN_RIGHT) return width - 3 * kCell;
    // Width 100 leaves 13 pixels beside the 87-pixel row: the centred row starts at 6, the
    // right-aligned one at 13.
    return (width - 3 * kCell) / 2;
}

int MyAlignmentCtrl::CellAt(int cellsAlignment, const wxSize& client, const wxPoint& pos) {
    int x0 = RowLeft(cellsAlignment, client.x);
    int y0 = (client.y - kCell) / 2;
    if (pos.y < y0 || pos.y > y0 + kCell) return -1;
    for (int i = 0; i < 3; ++i) {
        int left = x0 + kCell * i;
        // Both ends count, so with x0 = 0 the position 29 fits cells 0 and 1; the loop goes left
        // to right and returns 0.
        if (pos.x >= left && pos.x <= left + kCell) return i;
    }
    return -1;
}

int MyAlignmentCtrl::HitTest(const wxPoint& pos) const { return CellAt(cellsAlignment_, GetClientSize(), pos); }

void MyAlignmentCtrl::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    wxSize client = GetClientSize();
    int x0 = RowLeft(cellsAlignment_, client.x);
    int y = (client.y - kCell) / 2;
    for (int i = 0; i < 3; ++i) {
        int x = x0 + kCell * i;
        if (IsEnabled()) {
            if (i == GetValue()) {
                dc.SetBrush(wxBrush(GetThemeColor(DARK_BACKGROUND_COLOR)));
                // On the selected cell the hover shows only in the border.
                dc.SetPen(wxPen(GetThemeColor(i == hoverCell_ ? SPECIAL_COLOR : DARK_BACKGROUND_COLOR), 1));
                dc.DrawRectangle(x, y, kCell, kCell);
            } else if (i == hoverCell_) {
                dc.SetBrush(*wxTRANSPARENT_BRUSH);
                dc.SetPen(wxPen(GetThemeColor(SPECIAL_COLOR), 1));
                dc.DrawRectangle(x, y, kCell, kCell);
            }
            if (cellBitmaps_[i].IsOk()) dc.DrawBitmap(cellBitmaps_[i], x + 5, y + 5, true);
        } else {
            dc.SetBrush(wxBrush(GetThemeColor(DISABLED_WIDGET_COLOR)));
            dc.SetPen(wxPen(GetThemeColor(DISABLED_WIDGET_COLOR), 1));
            // 19 is the cell size less a 5-pixel margin on both sides, which centres the square.
            dc.DrawRectangle(x + 5, y + 5, 19, 19);
        }
    }
}

void MyAlignmentCtrl::OnEnterWindow(wxMouseEvent& event) {
    hoverCell_ = HitTest(event.GetPosition());
    if (hoverCell_ != -1) Refresh();
}

void MyAlignmentCtrl::OnLeaveWindow(wxMouseEvent&) {
    if (hoverCell_ == -1) return;
    hoverCell_ = -1;
    Refresh();
}

void MyAlignmentCtrl::OnMotion(wxMouseEvent& event) {
    int cell = HitTest(event.GetPosition());
    if (cell == hoverCell_) return;
    hoverCell_ = cell;
    Refresh();
}

void MyAlignmentCtrl::OnLeftUp(wxMouseEvent& event) {
    hoverCell_ = HitTest(event.GetPosition());
    if (hoverCell_ < 0) return;
    // Stored directly, not through SetValue, and before the event is queued: a release on the cell
    // already selected still notifies the parent, whose handler finds the new value.
    StoreValue(hoverCell_);
    if (GetParent()) {
        wxCommandEvent command(wxEVT_BUTTON, GetId());
        command.SetInt(0);
        wxPostEvent(GetParent(), command);
    }
    Refresh();
}
