// The shape grid under the timeline: one 18-pixel row per layer row and one column per frame. Runs
// of key shapes are blocks in the layer's colour, runs of interpolated shapes a line through the
// row, keys that bound an interpolation carry a dot and the interpolated cells beside them an arrow
// head; the current row, the current frame and the current row's frame selection are shown. Clicks
// and drags move the current frame and select frame ranges; its scrolling carries the header rows
// and the timeline along.
#pragma once

#include <wx/colour.h>

#include "controls/scrolled_window.h"

class LayerManager;
class wxDC;

class vopDisplay : public MyScrolledWindow {
public:
    enum { ID_MENU_ITEM_1 = 1, ID_MENU_ITEM_2 = 2 };
    static constexpr int kRowHeight = 18;

    vopDisplay(wxWindow* parent, LayerManager* manager, const wxPoint& pos, const wxSize& size);
    ~vopDisplay() override;

    // Geometry (h: first visible frame, v: first visible row).
    int FrameToX(int frame) const;
    int XToFrame(int x) const;
    int YToRow(int y) const;
    int RowToY(int row) const { return (row - FirstRow()) * kRowHeight; }
    int LastVisibleFrame() const;
    int VisibleFrameCount() const { return LastVisibleFrame() - FirstFrame(); }
    int LastVisibleRow() const;
    int VisibleRowCount() const { return LastVisibleRow() - FirstRow(); }
    int FirstFrame() const { return GetViewStart().x; }
    int FirstRow() const { return GetViewStart().y; }

    void SetCellWidth(int width);
    void ComputeFitCellWidth();
    void SetFrameCount(int n) { frameCount_ = n; }
    void SetFrameCountAndCellWidth(int n, int width) { frameCount_ = n; SetCellWidth(width); }
    void SetRowCount(int n) { rowCount_ = n; }
    void SetFrameRate(int fps) { frameRate_ = fps; }
    void SetCurrentRowIndex(int row) { currentRow_ = row; }
    void SetPopupPosition(const wxPoint& p) { popupPosition_ = p; }
    int GetFrameCount() const { return frameCount_; }
    int GetRowCount() const { return rowCount_; }
    int GetFrameRate() const { return frameRate_; }
    int GetCurrentRow() const { return currentRow_; }
    int GetCurrentFrame() const { return currentFrame_; }
    int GetPreviousFrame() const { return previousFrame_; }
    float GetCellWidth() const { return cellWidth_; }
    int GetCellWidthPixels() const { return cellWidthPixels_; }
    int GetFixedCellWidth() const { return fixedCellWidth_; }
    bool IsDragging() const { return dragging_; }
    int GetPaintCount() const { return paintCount_; }

    void RefreshCurrentRow();
    void RefreshRow(int row);
    // Draws the whole grid as a paint shows it.
    void DrawAll(wxDC& dc, const wxSize& size);
    void DrawRow(wxDC& dc, int row, int first, int last);
    void DrawRows(wxDC& dc, int lastRow, int first, int last);
    void DrawRowNow(int row, int frame);
    static void DrawKeyDot(wxDC& dc, const wxPoint& p);

    bool IsRangeEmpty(int layerId, int start, int end) const;
    bool HasShapesAround(int layerId, int frame) const;
    bool HasShapeAt(const wxPoint& p) const;
    bool IsInSelection(const wxPoint& p) const;

    // Current row and frame, kept in view.
    void SetCurrentRow(int row);
    void SetCurrentFrame(int frame);
    void KeepCurrentFrameVisible();
    void CentreCurrentFrame();
    void ScrollToFrameOffset(int frame);
    // Moves the view to the first visible frame and row (either -1: unchanged).
    void ScrollTo(int frame, int row);

    using MyScrolledWindow::Scroll;
    void Scroll(int x, int y) override;
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;
    // Thumb tracking forwarded by the rows panel.
    void OnScroll(wxScrollWinEvent& event);
    // The wheel scrolls the rows (horizontally with Shift or a horizontal wheel); the header
    // column forwards its wheel here.
    void OnMouseWheel(wxMouseEvent& event);

    // Greying of hidden or locked layers.
    static wxColour Grey(const wxColour& c);

private:
    void DrawGrid(wxDC& dc, int lastRow, int first, int last, const wxSize& size);
    void DrawSelection(wxDC& dc);
    void DrawCurrentFrameLine(wxDC& dc);
    void DrawCurrentCell(wxDC& dc, int row);
    void SetHorizontal(int frame);
    void OnScrollThumbRelease(wxScrollWinEvent& event);
    void OnScrollLine(wxScrollWinEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnPaint(wxPaintEvent& event);
    void OnMenuItem1(wxCommandEvent& event);
    void OnMenuItem2(wxCommandEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    bool Fit() const;

    LayerManager* manager_;
    wxPoint popupPosition_{0, 0};
    int frameRate_ = 25;
    int frameCount_ = 0;
    int rowCount_ = 0;
    int fixedCellWidth_ = 0;
    int cellWidthPixels_ = 0;
    float cellWidth_ = 0.0f;
    int currentFrame_ = 0;
    int previousFrame_ = 0;
    int currentRow_ = 0;
    bool dragging_ = false;
    int scrollOffsetBase_ = -1;
    int paintCount_ = 0;

    wxDECLARE_EVENT_TABLE();
};
