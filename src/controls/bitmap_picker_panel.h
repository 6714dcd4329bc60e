// The bitmap picker's grid: equal cells in rows that fill the panel's width, with margins and
// gaps; the cell under the mouse and the selected cell are framed in the accent colour, a click
// selects (queued wxEVT_BUTTON to the parent), a double click closes the popup, the wheel scrolls.
// The selected index is the integer value; its range grows as bitmaps are added.
#pragma once

#include "controls/value_mixin.h"

#include <vector>
#include <wx/bitmap.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

template <class T>
class MyScrollBar;

// The grid arithmetic, free of windows.
struct BitmapGridGeometry {
    int bw = 1, bh = 1;  // bitmap size
    int sx = 0, sy = 0;  // gaps between cells
    int mx = 0, my = 0;  // margins
    int count = 0;       // number of bitmaps
    // Cell sizes are at least 1, so a degenerate grid still counts one column.
    int CellWidth() const { return bw + sx > 0 ? bw + sx : 1; }
    int CellHeight() const { return bh + sy > 0 ? bh + sy : 1; }
    int ColumnCount(int width) const;
    int RowCount(int columns) const;
    // Index of the cell under the point (unscrolled panel coordinates) or -1.
    int HitTest(int width, int x, int y) const;
    // Virtual height of the panel for that client width.
    int VirtualHeight(int width) const;
};

class MyBitmapPickerPanel : public wxScrolled<wxPanel>, public MyCtrlBase<int> {
public:
    MyBitmapPickerPanel(wxWindow* parent, wxWindowID id, int bw, int bh, int sx, int sy, int mx, int my);
    ~MyBitmapPickerPanel() override;

    // Stores the bitmap (an invalid one when its size differs from the cell's in either
    // dimension) and returns its index; the range's maximum follows.
    int AddBitmap(const wxBitmap& bitmap);
    const wxBitmap* GetBitmap(int index) const;
    int GetBitmapCount() const { return static_cast<int>(bitmaps_.size()); }
    int GetColumnCount(int width) const { return Geometry().ColumnCount(width); }
    int GetRowCount(int columns) const { return Geometry().RowCount(columns); }
    // The point is in unscrolled coordinates; the margins are taken off it.
    int HitTest(wxPoint& point) const;
    void PostSelectionEvent();
    void SetScrollBar(MyScrollBar<wxPanel>* scrollBar) { scrollBar_ = scrollBar; }
    void SetWheelStep(int step) { wheelStep_ = step; }
    int GetWheelStep() const { return wheelStep_; }
    int GetHovered() const { return hovered_; }
    void SetValue(int v) override;
    using MyCtrlBase<int>::GetValue;

    BitmapGridGeometry Geometry() const;
    wxSize GetBitmapSize() const { return wxSize(bw_, bh_); }
    wxSize GetSpacing() const { return wxSize(sx_, sy_); }
    wxSize GetMargins() const { return wxSize(mx_, my_); }
    // Top-left corner of a cell in unscrolled coordinates, as painting places it.
    wxPoint CellPosition(int index) const;
    // Draws the red numbered placeholder of an invalid bitmap.
    static void DrawPlaceholder(wxDC& dc, int x, int y, int w, int h, int number);

private:
    int HitTestPointer();
    void OnPaint(wxPaintEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);

    int bw_, bh_, sx_, sy_, mx_, my_;
    std::vector<wxBitmap> bitmaps_;
    MyScrollBar<wxPanel>* scrollBar_ = nullptr;
    int wheelStep_ = 1;
    int hovered_ = -1;
    bool pressed_ = false;
};
