// MyAlignmentCtrl: a row of three 29 x 29 cells (left, centre, right text alignment) on the value
// mixin with the range 0..2. A left release on a cell selects it and posts wxEVT_BUTTON with the
// control's id to the parent; the handler reads the value back.
#pragma once

#include "controls/value_mixin.h"

#include <wx/bitmap.h>
#include <wx/control.h>

class MyAlignmentCtrl : public wxControl, public MyCtrlBase<int> {
public:
    // cellsAlignment: 0 puts the cells at the left edge, wxALIGN_RIGHT at the right edge, any
    // other value centres them.
    MyAlignmentCtrl(wxWindow* parent, wxWindowID id, int value, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, int cellsAlignment = wxALIGN_CENTER);
    ~MyAlignmentCtrl() override;

    // Stores and repaints when v is a different value inside the range; otherwise nothing.
    void SetValue(int v) override;
    int GetValue() const override { return MyCtrlBase<int>::GetValue(); }

    // The cell under a client position, or -1.
    int HitTest(const wxPoint& pos) const;
    int GetHoverCell() const { return hoverCell_; }

    // Geometry for a client size: where the row of cells starts, and the cell under a point
    // (a point on the border between two cells belongs to the left one).
    static int RowLeft(int cellsAlignment, int width);
    static int CellAt(int cellsAlignment, const wxSize& client, const wxPoint& pos);
    static constexpr int kCell = 29;

private:
    void OnPaint(wxPaintEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    int hoverCell_ = -1;
    int cellsAlignment_;

    static wxBitmap cellBitmaps_[3];
};
