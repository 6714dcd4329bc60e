/*
 * Paints the rows' shapes over time, one band per row and one cell per frame, and answers
 * questions about the frame or row under a point. It keeps no shapes: each paint reads rows,
 * selection and current frame from the manager and looks layers up in the store by id. Cells have
 * either a fixed whole-pixel width or, in fit mode, a fractional one that spreads all frames over
 * the window. FrameToX and XToFrame convert between frames and pixels for both drawing and hit
 * tests, so they must stay in step.
 */
#include "panels/shape_grid.h"

#include <algorithm>
#include <cmath>

#include <gtk/gtk.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

#include "controls/theme.h"
#include "layers/layer.h"
#include "layers/layer_shape.h"
#include "layers/layer_store.h"
#include "panels/layer_manager.h"
#include "panels/layer_row.h"

vopDisplay::vopDisplay(wxWindow* parent, LayerManager* manager, const wxPoint& pos, const wxSize& size)
    : MyScrolledWindow(parent, pos, size, wxHSCROLL | wxVSCROLL), manager_(manager) {
    // wxWidgets then leaves the background to OnPaint, which covers the whole client area; erasing
    // it separately would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Vertical scrolling moves by whole rows, which the row arithmetic below depends on.
    SetScrollRate(0, kRowHeight);
    SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    // The horizontal bar takes its own room below the rows: GTK's overlay bar would lie over the
    // last row, with nothing to scroll it out from under the bar.
    // The bar is drawn in the theme's scroll bar colours, as the kit's own bars are.
    GtkWidget* widget = static_cast<GtkWidget*>(GetHandle());
    if (!widget || !GTK_IS_SCROLLED_WINDOW(widget)) return;
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(widget);
    gtk_scrolled_window_set_overlay_scrolling(scrolled, FALSE);
    GtkWidget* bar = gtk_scrolled_window_get_hscrollbar(scrolled);
    if (!bar) return;
    const wxString css = wxString::Format(
        "scrollbar, scrollbar trough { background-color: %s; background-image: none; border: none; padding: 1px; } "
        "scrollbar slider { background-color: %s; border: none; border-radius: 2px; margin: 0; min-height: 5px; "
        "min-width: 20px; }",
        GetThemeColor(SCROLLBAR_MARGIN_COLOR).GetAsString(wxC2S_HTML_SYNTAX),
        GetThemeColor(SCROLLBAR_COLOR).GetAsString(wxC2S_HTML_SYNTAX));
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.utf8_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(bar), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The style context holds its own reference to the provider, so this one is given back.
    g_object_unref(provider);
}

vopDisplay::~vopDisplay() = default;

bool vopDisplay::Fit() const { return fixedCellWidth_ == 0; }

// Left edge of a frame's cell, rounded to the nearest pixel: in fit mode with cells 2.5 wide,
// frame 3 starts at 7.5 and gives 8. With fixed cells of 10 and first frame 20, frame 23 gives 30.
int vopDisplay::FrameToX(int frame) const {
    const int h = Fit() ? 0 : FirstFrame();
    return static_cast<int>((frame - h) * cellWidth_ + 0.5f);
}

// With cells of 10 and first frame 20, x = 35 gives 23.5 and so frame 23. Points right of the last
// cell give the last frame.
int vopDisplay::XToFrame(int x) const {
    if (cellWidth_ <= 0.0f) return 0;
    return static_cast<int>(std::min(x / cellWidth_ + FirstFrame(), static_cast<float>(frameCount_ - 1)));
}

// A point below the last row counts as that row. With no rows the result is -1, which callers have
// to check.
int vopDisplay::YToRow(int y) const { return std::min(FirstRow() + y / kRowHeight, rowCount_ - 1); }

// Includes a frame cut off by the right edge: 105 pixels of 10-pixel cells from frame 20 reach
// 30.5, so frame 30.
int vopDisplay::LastVisibleFrame() const {
    if (cellWidth_ <= 0.0f) return frameCount_ - 1;
    return std::min(frameCount_ - 1, static_cast<int>(GetClientSize().x / cellWidth_ + FirstFrame()));
}

int vopDisplay::LastVisibleRow() const {
    return std::min(rowCount_ - 1, FirstRow() + GetClientSize().y / kRowHeight);
}

void vopDisplay::SetCellWidth(int width) {
    fixedCellWidth_ = width;
    if (width != 0) {
        cellWidth_ = static_cast<float>(width);
        cellWidthPixels_ = width;
        return;
    }
    if (frameCount_ != 0) ComputeFitCellWidth();
    cellWidthPixels_ = cellWidth_ < 1.0f ? 1 : static_cast<int>(std::ceil(cellWidth_));
}

void vopDisplay::ComputeFitCellWidth() {
    const int w = GetClientSize().x;
    if (frameCount_ <= 0) return;
    // One pixel is kept back so that the right edge of the last cell is still inside the window:
    // 1001 pixels and 250 frames give cells of 4, ending at x = 1000.
    cellWidth_ = frameCount_ == 1 ? static_cast<float>(w) : static_cast<float>(w - 1) / frameCount_;
}

// Paints before returning, while RefreshRow only marks the area for the next paint.
void vopDisplay::RefreshCurrentRow() {
    RefreshRect(wxRect(0, RowToY(currentRow_), GetClientSize().x, kRowHeight), true);
    Update();
}

void vopDisplay::RefreshRow(int row) { RefreshRect(wxRect(0, RowToY(row), GetClientSize().x, kRowHeight), true); }

wxColour vopDisplay::Grey(const wxColour& c) {
    // The weights add up to 1, so the result stays within 0 to 255; pure red gives 76.
    const unsigned char g = static_cast<unsigned char>(0.299 * c.Red() + 0.587 * c.Green() + 0.114 * c.Blue());
    return wxColour(g, g, g, 255);
}

void vopDisplay::DrawKeyDot(wxDC& dc, const wxPoint& p) { dc.DrawEllipse(p.x - 3, p.y - 3, 6, 6); }

// Draws one row's band, its shapes and its key frame marks for frames a to b, both included. Rows
// that are not selected are darkened, and hidden or locked ones are then turned grey.
void vopDisplay::DrawRow(wxDC& dc, int r, int a, int b) {
    const std::vector<LayerRow*>& rows = manager_->GetRows();
    if (r < 0 || r >= static_cast<int>(rows.size())) return;
    const LayerRow* row = rows[r];
    const int y = RowToY(r);
    LayerStore* store = manager_->GetLayerStore();
    const Layer* layer = store ? store->FindLayer(row->GetLayerId()) : nullptr;
    unsigned char rgb[3];
    row->GetColour(rgb);
    const wxColour colour(rgb[0], rgb[1], rgb[2]);
    wxColour shape = row->IsSelected() ? colour : colour.ChangeLightness(40);
    wxColour band = row->IsSelected() ? GetThemeColor(VOP_EMPTY_COLOR) : GetThemeColor(VOP_EMPTY_COLOR).ChangeLightness(60);
    if (!(row->IsVisible() && row->IsUnlocked())) {
        shape = Grey(shape);
        band = Grey(band);
    }
    dc.SetBrush(wxBrush(band));
    dc.SetPen(wxPen(band));
    dc.DrawRectangle(0, y, GetClientSize().x, 17);
    if (layer) {
        // The layer may hold fewer frames than the grid shows, so its own count limits the loops.
        const int last = std::min(b, layer->GetFrameCount() - 1);
        for (int f = std::max(a, 0); f <= last;) {
            const LayerShape* s = layer->GetShape(f);
            if (!s) {
                ++f;
                continue;
            }
            // Neighbouring shapes with the same borrowed flag are drawn as one piece. If frames 4
            // to 6 are not borrowed and 7 is, n grows to 3, one rectangle covers 4 to 6, and the
            // scan goes on at 7.
            int n = 1;
            while (f + n <= last) {
                const LayerShape* next = layer->GetShape(f + n);
                if (!next || next->borrowed != s->borrowed) break;
                ++n;
            }
            // At least one pixel, or a lone shape in cells 0.2 wide would round to nothing.
            const int w = std::max(1, static_cast<int>(n * cellWidth_ + 0.5f));
            const int x = FrameToX(f);
            // Borrowed shapes are a thin line through the middle of the 17-pixel band; the others
            // fill it.
            if (s->borrowed) {
                dc.SetPen(wxPen(shape));
                dc.DrawLine(x, y + 8, x + w, y + 8);
            } else {
                dc.SetBrush(wxBrush(shape));
                dc.SetPen(wxPen(shape));
                dc.DrawRectangle(x, y, w, 17);
            }
            f += n;
        }
        const int half = cellWidthPixels_ / 2;
        // Marks need cells at least 8 pixels wide; in narrower ones the 6-pixel dots would run
        // together.
        if (half > 3) {
            for (int f = std::max(a, 0); f <= last; ++f) {
                const LayerShape* s = layer->GetShape(f);
                if (!s) continue;
                const int c = FrameToX(f) + half;
                dc.SetPen(wxPen(shape));
                if (s->borrowed) {
                    // A borrowed frame gets a small arrowhead pointing right when the frame before
                    // has its left key flag set or the frame after its right one. The range tests
                    // keep both lookups inside the layer.
                    const LayerShape* before = f > 0 ? layer->GetShape(f - 1) : nullptr;
                    const LayerShape* after = f < layer->GetFrameCount() - 1 ? layer->GetShape(f + 1) : nullptr;
                    if ((before && before->leftKeyFrame) || (after && after->rightKeyFrame)) {
                        dc.DrawLine(c, y + 6, c + 2, y + 8);
                        dc.DrawLine(c, y + 10, c + 2, y + 8);
                    }
                }
                if (s->leftKeyFrame || s->rightKeyFrame) {
                    dc.SetBrush(*wxBLACK_BRUSH);
                    DrawKeyDot(dc, wxPoint(c, y + 8));
                    dc.SetBrush(*wxTRANSPARENT_BRUSH);
                }
            }
        }
    }
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
}

void vopDisplay::DrawRows(wxDC& dc, int lastRow, int a, int b) {
    // One frame beyond the range is drawn when there is one, so a cell cut off at the right edge
    // is filled.
    const int bb = b < frameCount_ - 1 ? b + 1 : b;
    for (int r = 0; r <= std::min(lastRow, rowCount_ - 1); ++r) DrawRow(dc, r, a, bb);
    // Drawn after the rows so that the pattern lies on top of the shapes.
    DrawSelection(dc);
}

// Marks one cell, with a pixel more for its right-hand line, and has it painted before returning.
void vopDisplay::DrawRowNow(int row, int frame) {
    RefreshRect(wxRect(FrameToX(frame), RowToY(row), cellWidthPixels_ + 1, kRowHeight), false);
    Update();
}

void vopDisplay::DrawGrid(wxDC& dc, int lastRow, int a, int b, const wxSize&) {
    dc.SetPen(wxPen(GetThemeColor(VOP_GRID_COLOR), 1));
    const int v = FirstRow();
    // From the top of row 0, above the window when scrolled, to the bottom of lastRow. With v = 2
    // and lastRow = 4 that spans five rows, from -2 to 3 row heights, and so six horizontal lines.
    const int t = -kRowHeight * v, u = (lastRow - v + 1) * kRowHeight;
    const int x0 = FrameToX(a), x1 = FrameToX(b + 1);
    if (t <= u) {
        for (int k = 0; k <= (u - t) / kRowHeight; ++k) {
            const int y = t - 1 + kRowHeight * k;
            dc.DrawLine(x0, y, x1, y);
        }
        // Fixed cells are a whole number of pixels wide, so this step stays on the cell edges; fit
        // mode's fractional cells would drift away from it. A step of 0 would never end the loop.
        if (!Fit() && cellWidthPixels_ > 0)
            for (int x = x0; x <= x1; x += cellWidthPixels_) dc.DrawLine(x, t, x, u);
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
}

// Hatches the selected frames in the current row. The ends may come in either order and are
// limited to the existing frames, then to the visible ones.
void vopDisplay::DrawSelection(wxDC& dc) {
    const int index = manager_->GetCurrentRowIndex();
    if (index < 0 || index >= static_cast<int>(manager_->GetRows().size()) || frameCount_ <= 0) return;
    const int fc = manager_->GetFrameCount();
    int lo = std::min(manager_->GetSelectionStart(), manager_->GetSelectionEnd());
    int hi = std::max(manager_->GetSelectionStart(), manager_->GetSelectionEnd());
    lo = std::clamp(lo, 0, std::max(0, fc - 1));
    hi = std::clamp(hi, 0, std::max(0, fc - 1));
    const int h = Fit() ? 0 : FirstFrame();
    if (lo < h) lo = h;
    if (hi > LastVisibleFrame()) hi = LastVisibleFrame();
    // Nothing of the selection is in view: frames 2 to 5 with first frame 20 give lo = 20 and hi =
    // 5.
    if (hi < lo) return;
    if (cellWidth_ <= 4.0f && lo == hi) return;
    const int x0 = FrameToX(lo), x1 = FrameToX(hi + 1), y = RowToY(index);
    dc.SetPen(*wxBLACK_PEN);
    // Even lines go in one column and odd lines in the next, so steps of two make a checkerboard.
    auto column = [&](int x) {
        for (int k = 0; k <= 16; k += 2) dc.DrawPoint(x, y + k);
        for (int k = 1; k <= 15; k += 2) dc.DrawPoint(x + 1, y + k);
    };
    // The direction decides which edge stays free when the width is odd. For x0 = 0 and x1 = 11,
    // starting from the right covers 1 to 10, starting from the left 0 to 9.
    if (lo == manager_->GetCurrentFrame())
        for (int x = x1 - 2; x >= x0; x -= 2) column(x);
    else
        for (int x = x0; x < x1 - 1; x += 2) column(x);
    dc.SetPen(*wxTRANSPARENT_PEN);
}

void vopDisplay::DrawCurrentFrameLine(wxDC& dc) {
    if (manager_->GetFrameCount() < 2) return;
    const int cf = manager_->GetCurrentFrame();
    // Normally the middle of the cell: edges 30 and 40 give 35. In fit mode with cells up to 3
    // pixels wide, the left edge is used.
    const int x = (Fit() && cellWidth_ <= 3.0f) ? FrameToX(cf)
                                                : static_cast<int>((FrameToX(cf) + FrameToX(cf + 1)) * 0.5 + 0.5);
    dc.SetPen(wxPen(GetThemeColor(SPECIAL_COLOR)));
    const int v = FirstRow();
    const int bottom = (static_cast<int>(manager_->GetRows().size()) - v) * kRowHeight;
    int top = 0;
    // The line is split around the current row so that it does not cross that row's cell.
    if (cellWidth_ > 3.0f && !manager_->IsFitToWidth() && manager_->GetCurrentRowIndex() >= 0) {
        const int y = (manager_->GetCurrentRowIndex() - v) * kRowHeight;
        dc.DrawLine(x, 0, x, y);
        top = y + 17;
    }
    dc.DrawLine(x, top, x, bottom);
    dc.SetPen(*wxTRANSPARENT_PEN);
}

void vopDisplay::DrawCurrentCell(wxDC& dc, int row) {
    const int cf = manager_->GetCurrentFrame();
    const int x0 = FrameToX(cf), x1 = FrameToX(cf + 1), y = RowToY(row);
    dc.SetPen(wxPen(GetThemeColor(SPECIAL_COLOR)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    if (manager_->IsFitToWidth()) {
        const int fc = manager_->GetFrameCount();
        const int w = fc > 0 ? static_cast<int>(cellWidth_) : 0;
        if (w > 1) dc.DrawRectangle(x0 - 1, y, w + 3, 19);
    } else {
        // The frame lies just inside the cell's edges: for 30 and 40 the sides are at 31 and 39,
        // clear of the grid lines.
        dc.DrawLine(x0 + 1, y, x0 + 1, y + 16);
        dc.DrawLine(x1 - 1, y, x1 - 1, y + 16);
        dc.DrawLine(x0 + 1, y, x1, y);
        dc.DrawLine(x0 + 1, y + 16, x1, y + 16);
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
}

// Paints in layers, each over the last: background, rows with the selection, grid, current frame
// line, current cell. Without frames or a cell width only the background is drawn.
void vopDisplay::DrawAll(wxDC& dc, const wxSize& size) {
    dc.SetBackground(wxBrush(GetThemeColor(DARK_BACKGROUND_COLOR)));
    dc.Clear();
    if (frameCount_ == 0 || cellWidth_ <= 0.0f) return;
    const int h = FirstFrame();
    const int a = std::max(0, static_cast<int>(std::min(h * 1.0f, static_cast<float>(frameCount_ - 1))));
    const int b = static_cast<int>(std::min(size.x / cellWidth_ + h, static_cast<float>(frameCount_ - 1)));
    if (rowCount_ != 0) DrawRows(dc, rowCount_ - 1, Fit() ? 0 : a, b);
    DrawGrid(dc, rowCount_ - 1, Fit() ? 0 : a, b, size);
    const int cf = manager_->GetCurrentFrame();
    // With fixed cells the current frame may be scrolled out of view, and then gets no line.
    if (Fit() || (cf >= a && cf <= b)) DrawCurrentFrameLine(dc);
    const int index = manager_->GetCurrentRowIndex();
    if (!Fit() && index >= 0 && index < static_cast<int>(manager_->GetRows().size()) &&
        manager_->GetRows()[index]->IsSelected())
        DrawCurrentCell(dc, index);
}

void vopDisplay::OnPaint(wxPaintEvent&) {
    ++paintCount_;
    const wxSize size = GetClientSize();
    // Created before the size test because wxWidgets expects a paint DC in every paint handler.
    wxPaintDC paint(this);
    if (size.x <= 0 || size.y <= 0) return;
    // Drawn into a memory bitmap and copied in one step; no read-back of the window.
    wxBitmap bitmap(size.x, size.y, 24);
    {
        // The inner block ends the memory DC's hold on the bitmap before it is drawn to the
        // window.
        wxMemoryDC dc(bitmap);
        DrawAll(dc, size);
    }
    paint.DrawBitmap(bitmap, 0, 0);
}

// The end is not included: 3 to 5 checks frames 3 and 4. An unknown layer counts as empty, and so
// does a shape without vertices.
bool vopDisplay::IsRangeEmpty(int layerId, int start, int end) const {
    LayerStore* store = manager_->GetLayerStore();
    const Layer* layer = store ? store->FindLayer(layerId) : nullptr;
    if (!layer) return true;
    for (int f = std::max(0, start); f < end && f < store->GetFrameCount(); ++f) {
        const LayerShape* s = layer->GetShape(f);
        if (s && s->vertices) return false;
    }
    return true;
}

// Needs a shape with vertices on both sides, and the frame itself does not count: for frame 10,
// shapes at 3 and 12 give true, shapes at 10 and 12 give false.
bool vopDisplay::HasShapesAround(int layerId, int frame) const {
    LayerStore* store = manager_->GetLayerStore();
    const Layer* layer = store ? store->FindLayer(layerId) : nullptr;
    if (!layer) return false;
    bool before = false, after = false;
    const int end = std::min(manager_->GetFrameCount(), store->GetFrameCount());
    for (int f = 0; f < frame && f < end; ++f)
        if (const LayerShape* s = layer->GetShape(f); s && s->vertices) before = true;
    for (int f = std::max(0, frame + 1); f < end; ++f)
        if (const LayerShape* s = layer->GetShape(f); s && s->vertices) after = true;
    return before && after;
}

// Any shape counts here, without the test for vertices that the two queries above make.
bool vopDisplay::HasShapeAt(const wxPoint& p) const {
    const int r = YToRow(p.y);
    const std::vector<LayerRow*>& rows = manager_->GetRows();
    if (r < 0 || r >= static_cast<int>(rows.size())) return false;
    LayerStore* store = manager_->GetLayerStore();
    return store && store->GetShape(rows[r]->GetLayerId(), XToFrame(p.x)) != nullptr;
}

bool vopDisplay::IsInSelection(const wxPoint& p) const {
    const int r = YToRow(p.y);
    const std::vector<LayerRow*>& rows = manager_->GetRows();
    if (r < 0 || r >= static_cast<int>(rows.size()) || !rows[r]->IsSelected()) return false;
    int lo = 0, hi = 0;
    manager_->GetSelection(&lo, &hi);
    const int f = XToFrame(p.x);
    // Both ends belong to the selection, but a single selected frame is not a range and gives
    // false.
    return hi > lo && f >= lo && f <= hi;
}
