/*
 * Lays out equal cells in rows, paints them in a scrolled window and turns mouse input into a
 * selected index. BitmapGridGeometry does the arithmetic for hit tests and the virtual height,
 * while OnPaint and CellPosition walk the cells with their own wrapping rule, so the two must
 * agree. Mouse positions are converted to unscrolled coordinates before a hit test. A release over
 * a new cell stores the value first and then queues the event to the parent.
 */
#include "controls/bitmap_picker_panel.h"

#include "controls/bitmap_picker.h"
#include "controls/scroll_bar.h"
#include "controls/theme.h"

#include <wx/dcbuffer.h>

// A row of n cells has n - 1 gaps, so one extra sx makes the division exact. With width 148, bw
// 32, sx 4 and mx 4, 144 / 36 gives 4 columns. A width too small for one cell gives 0.
int BitmapGridGeometry::ColumnCount(int width) const { return (sx + width - 2 * mx) / CellWidth(); }

int BitmapGridGeometry::RowCount(int columns) const {
    // Avoids a division by zero in a panel too narrow for one column.
    if (columns <= 0) return count;
    return count / columns + (count % columns ? 1 : 0);
}

int BitmapGridGeometry::HitTest(int width, int x, int y) const {
    const int columns = ColumnCount(width);
    const int rows = RowCount(columns);
    const int cw = CellWidth(), ch = CellHeight();
    const int px = x - mx, py = y - my;
    // Points in the margins miss, and with no columns every point does.
    if (px <= 0 || px >= cw * columns - sx || py <= 0 || py >= ch * rows - sy) return -1;
    const int col = px / cw;
    // The gap after a cell belongs to no cell: with bw 32 and sx 4, px 33 is in column 0 but past
    // its bitmap, while px 40 hits column 1.
    if (px >= col * cw + bw) return -1;
    const int row = py / ch;
    if (py >= row * ch + bh) return -1;
    const int i = row * columns + col;
    // The last row may be part full: with 10 bitmaps in 4 columns, row 2 and column 3 give 11,
    // which is no bitmap.
    return i > count - 1 ? -1 : i;
}

int BitmapGridGeometry::VirtualHeight(int width) const {
    // There is one gap fewer than there are rows: 3 rows with bh 32, sy 4 and my 4 need 108 + 8 -
    // 4 = 112 pixels.
    return RowCount(ColumnCount(width)) * (bh + sy) + 2 * my - sy;
}

MyBitmapPickerPanel::MyBitmapPickerPanel(wxWindow* parent, wxWindowID id, int bw, int bh, int sx, int sy, int mx,
                                         int my)
    : wxScrolled<wxPanel>(parent, id, wxDefaultPosition, wxDefaultSize,
                          wxVSCROLL | wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, "panel"),
      MyCtrlBase<int>(0, 0),
      bw_(bw), bh_(bh), sx_(sx), sy_(sy), mx_(mx), my_(my) {
    wxASSERT_MSG(bw_ > 0, "m_bitmapWidth > 0");
    wxASSERT_MSG(bh_ > 0, "m_bitmapHeight > 0");
    wxASSERT_MSG(sx_ >= 0, "m_bitmapSpacingX >= 0");
    wxASSERT_MSG(sy_ >= 0, "m_bitmapSpacingY >= 0");
    wxASSERT_MSG(mx_ >= 0, "m_marginX >= 0");
    wxASSERT_MSG(my_ >= 0, "m_marginY >= 0");
    // OnPaint fills the whole background itself, so a separate erase would only cause flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    // The native bars stay hidden; the bar given to SetScrollBar shows the position instead.
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
    Bind(wxEVT_PAINT, &MyBitmapPickerPanel::OnPaint, this);
    Bind(wxEVT_ENTER_WINDOW, &MyBitmapPickerPanel::OnEnterWindow, this);
    Bind(wxEVT_LEAVE_WINDOW, &MyBitmapPickerPanel::OnLeaveWindow, this);
    Bind(wxEVT_LEFT_DOWN, &MyBitmapPickerPanel::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &MyBitmapPickerPanel::OnLeftUp, this);
    Bind(wxEVT_LEFT_DCLICK, &MyBitmapPickerPanel::OnLeftDClick, this);
    Bind(wxEVT_MOUSEWHEEL, &MyBitmapPickerPanel::OnMouseWheel, this);
    Bind(wxEVT_MOTION, &MyBitmapPickerPanel::OnMotion, this);
    Bind(wxEVT_SIZE, &MyBitmapPickerPanel::OnSize, this);
}

MyBitmapPickerPanel::~MyBitmapPickerPanel() = default;

BitmapGridGeometry MyBitmapPickerPanel::Geometry() const {
    BitmapGridGeometry g;
    g.bw = bw_;
    g.bh = bh_;
    g.sx = sx_;
    g.sy = sy_;
    g.mx = mx_;
    g.my = my_;
    g.count = GetBitmapCount();
    return g;
}

int MyBitmapPickerPanel::AddBitmap(const wxBitmap& bitmap) {
    // A bitmap that does not fit the cell in either dimension would paint over its neighbours.
    const bool fits = bitmap.IsOk() && bitmap.GetWidth() == bw_ && bitmap.GetHeight() == bh_;
    // A rejected bitmap still takes a place, so later indices match the order of the calls.
    bitmaps_.push_back(fits ? bitmap : wxNullBitmap);
    const int i = GetBitmapCount() - 1;
    if (i >= GetMin()) SetMax(i);
    return i;
}

// The pointer leads into the vector, so it is good only until the next AddBitmap, which may move
// the elements.
const wxBitmap* MyBitmapPickerPanel::GetBitmap(int index) const {
    return index >= 0 && index < GetBitmapCount() ? &bitmaps_[index] : nullptr;
}

int MyBitmapPickerPanel::HitTest(wxPoint& point) const {
    // The geometry takes the margins off itself, so the point must be changed after the test.
    const int i = Geometry().HitTest(GetClientSize().x, point.x, point.y);
    point.x -= mx_;
    point.y -= my_;
    return i;
}

void MyBitmapPickerPanel::PostSelectionEvent() {
    if (!GetParent()) return;
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    wxPostEvent(GetParent(), event);
}

void MyBitmapPickerPanel::SetValue(int v) {
    // A value out of range is ignored, not clamped.
    if (v == GetValue() || v < GetMin() || v > GetMax()) return;
    StoreValue(v);
    Refresh();
}

// Follows the same steps as OnPaint. With W 148, margins and gaps of 4 and 32-pixel cells, x runs
// 4, 40, 76, 112; the next cell would end past 144 and wraps, so index 5 lies at (40, 40).
wxPoint MyBitmapPickerPanel::CellPosition(int index) const {
    const int W = GetClientSize().x;
    int x = mx_, y = my_;
    for (int i = 0; i <= index; ++i) {
        if (x + bw_ > W - mx_) {
            x = mx_;
            y += sy_ + bh_;
        }
        if (i == index) break;
        x += bw_ + sx_;
    }
    return wxPoint(x, y);
}

void MyBitmapPickerPanel::DrawPlaceholder(wxDC& dc, int x, int y, int w, int h, int number) {
    dc.SetPen(*wxRED_PEN);
    dc.SetBrush(*wxRED_BRUSH);
    dc.DrawRectangle(x, y, w, h);
    const wxString text = wxString::Format("%i", number);
    const wxSize extent = dc.GetTextExtent(text);
    dc.DrawText(text, x + (w - extent.x) / 2, y + (h - extent.y) / 2);
}

void MyBitmapPickerPanel::OnPaint(wxPaintEvent&) {
    wxBufferedPaintDC dc(this);
    // Shifts the origin by the scroll position, so the cells below are drawn in unscrolled
    // coordinates.
    DoPrepareDC(dc);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const int W = GetClientSize().x;
    int x = mx_, y = my_;
    for (int i = 0; i < GetBitmapCount(); ++i) {
        if (x + bw_ > W - mx_) {
            x = mx_;
            y += sy_ + bh_;
        }
        const bool down = i == hovered_ && pressed_;
        const int px = down ? x + 1 : x, py = down ? y + 1 : y;
        if (bitmaps_[i].IsOk())
            dc.DrawBitmap(bitmaps_[i], px, py, false);
        else
            DrawPlaceholder(dc, px, py, bw_, bh_, i);
        // The hovered and the selected cell look alike; only the hovered one moves while pressed.
        if (i == hovered_ || i == GetValue()) {
            dc.SetPen(wxPen(GetThemeColor(SPECIAL_COLOR), 1));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(px - sx_ / 2, py - sy_ / 2, bw_ + sx_, bh_ + sy_);
        }
        x += bw_ + sx_;
    }
}

int MyBitmapPickerPanel::HitTestPointer() {
    wxPoint p = CalcUnscrolledPosition(ScreenToClient(wxGetMousePosition()));
    return HitTest(p);
}

void MyBitmapPickerPanel::OnEnterWindow(wxMouseEvent& event) {
    wxPoint p = CalcUnscrolledPosition(event.GetPosition());
    hovered_ = HitTest(p);
    pressed_ = event.LeftIsDown();
    if (hovered_ != -1) Refresh();
}

void MyBitmapPickerPanel::OnLeaveWindow(wxMouseEvent&) {
    if (hovered_ != -1) {
        hovered_ = -1;
        Refresh();
    }
    pressed_ = false;
}

void MyBitmapPickerPanel::OnLeftDown(wxMouseEvent&) {
    pressed_ = true;
    Refresh();
}

void MyBitmapPickerPanel::OnLeftUp(wxMouseEvent& event) {
    wxPoint p = CalcUnscrolledPosition(event.GetPosition());
    hovered_ = HitTest(p);
    pressed_ = false;
    // Releasing over the cell that is already selected posts nothing.
    if (hovered_ != -1 && hovered_ != GetValue() && hovered_ >= GetMin() && hovered_ <= GetMax()) {
        StoreValue(hovered_);
        PostSelectionEvent();
    }
    Refresh();
}

void MyBitmapPickerPanel::OnLeftDClick(wxMouseEvent&) {
    // The first click of the pair has already made the selection, so this only closes the popup.
    if (hovered_ == -1) return;
    if (auto* popup = dynamic_cast<MyBitmapPickerPopup*>(GetParent())) popup->Dismiss();
}

void MyBitmapPickerPanel::OnMouseWheel(wxMouseEvent& event) {
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
    int x = 0, y = 0;
    GetViewStart(&x, &y);
    y += event.GetWheelRotation() >= 0 ? -wheelStep_ : wheelStep_;
    // Scroll takes -1 as "leave this axis alone", so a negative y must become 0: from 19 with a
    // step of 20, -1 would not move the grid at all.
    Scroll(-1, y < 0 ? 0 : y);
    if (scrollBar_) {
        scrollBar_->UpdateThumb();
        scrollBar_->Refresh();
        scrollBar_->Update();
    }
    // The cells have moved under a resting pointer, so the hovered one is looked up again from the
    // screen position.
    hovered_ = HitTestPointer();
    Refresh();
}

void MyBitmapPickerPanel::OnMotion(wxMouseEvent& event) {
    wxPoint p = CalcUnscrolledPosition(event.GetPosition());
    const int hit = HitTest(p);
    if (hit == hovered_) return;
    hovered_ = hit;
    Refresh();
}

void MyBitmapPickerPanel::OnSize(wxSizeEvent& event) {
    // The width decides the number of columns and so the height; the bitmaps present at this
    // moment are counted.
    SetVirtualSize(-1, Geometry().VirtualHeight(GetClientSize().x));
    event.Skip();
}
