// The shape grid's current row and frame, its scrolling and its mouse and key input.
#include <algorithm>

#include <wx/menu.h>

#include "panels/layer_manager.h"
#include "panels/layer_row.h"
#include "panels/shape_grid.h"
#include "panels/time_line.h"

wxBEGIN_EVENT_TABLE(vopDisplay, MyScrolledWindow)
    EVT_SCROLLWIN_THUMBTRACK(vopDisplay::OnScroll)
    EVT_SCROLLWIN_THUMBRELEASE(vopDisplay::OnScrollThumbRelease)
    EVT_SCROLLWIN_LINEUP(vopDisplay::OnScrollLine)
    EVT_SCROLLWIN_LINEDOWN(vopDisplay::OnScrollLine)
    EVT_SIZE(vopDisplay::OnSize)
    EVT_MOTION(vopDisplay::OnMotion)
    EVT_LEFT_DOWN(vopDisplay::OnLeftDown)
    EVT_LEFT_UP(vopDisplay::OnLeftUp)
    EVT_MOUSEWHEEL(vopDisplay::OnMouseWheel)
    EVT_KEY_DOWN(vopDisplay::OnKeyDown)
    EVT_ERASE_BACKGROUND(vopDisplay::OnEraseBackground)
    EVT_PAINT(vopDisplay::OnPaint)
    EVT_MENU(vopDisplay::ID_MENU_ITEM_2, vopDisplay::OnMenuItem2)
    EVT_MENU(vopDisplay::ID_MENU_ITEM_1, vopDisplay::OnMenuItem1)
    EVT_MOUSE_CAPTURE_LOST(vopDisplay::OnMouseCaptureLost)
wxEND_EVENT_TABLE()

void vopDisplay::ScrollTo(int frame, int row) {
    Scroll(frame, row);
}

// Clamped at 0 because Scroll() takes -1 as unchanged: SetHorizontal(-1) has to go to the first
// frame, not leave the view where it is.
void vopDisplay::SetHorizontal(int frame) { Scroll(std::max(0, frame), -1); }

void vopDisplay::SetCurrentRow(int r) {
    if (r != currentRow_) {
        // Read before SetSelection() replaces the range with one frame; afterwards both ends would
        // be equal and the old range would not be repainted.
        const bool range = manager_->GetSelectionStart() != manager_->GetSelectionEnd();
        if (currentFrame_ != -1) manager_->SetSelection(currentFrame_, currentFrame_);
        if (range) RefreshCurrentRow();
        RefreshRow(r);
        RefreshRow(currentRow_);
        Update();
    }
    currentRow_ = r;
    // Keep the row whole inside the view.
    const int v = FirstRow();
    // Only whole rows count: a client height of 100 gives 100 / 18 = 5. The minimum of 1 covers
    // windows lower than a row.
    const int fullRows = std::max(1, GetClientSize().y / kRowHeight);
    int target = -1;
    // With v = 2 and 5 whole rows, rows 2 to 6 are in full view. Row 7 gives 7 - 5 + 1 = 3, the
    // smallest move that shows it whole. A row of -1 or past the last scrolls nothing.
    if (r >= 0 && r < v) target = r;
    else if (r >= v + fullRows && r < rowCount_) target = r - fullRows + 1;
    if (target < 0) return;
    Scroll(-1, target);
    manager_->Refresh(false);
    manager_->Update();
}

void vopDisplay::SetCurrentFrame(int f) {
    previousFrame_ = currentFrame_;
    currentFrame_ = f;
    // A range survives a change of frame and only its row is repainted; a single-frame selection
    // follows the frame, except to -1.
    if (manager_->GetSelectionStart() != manager_->GetSelectionEnd())
        RefreshRow(currentRow_);
    else if (f != -1)
        manager_->SetSelection(f, f);
    const int n = VisibleRowCount();
    // currentFrame_ is already the new one, so painting the old column first wipes its marker.
    // Both strips start a pixel early and have the same height, 18n + 19.
    RefreshRect(wxRect(FrameToX(previousFrame_) - 1, 0, cellWidthPixels_ + 3, kRowHeight * n + 19), false);
    Update();
    RefreshRect(wxRect(FrameToX(f) - 1, 0, cellWidthPixels_ + 3, kRowHeight * (n + 1) + 1), false);
    Update();
    if (dragging_) manager_->Update();
}

void vopDisplay::KeepCurrentFrameVisible() {
    if (Fit()) return;
    const int h0 = FirstFrame();
    const int cf = currentFrame_;
    // Pages by one view first, then jumps if that was not enough. From frame 0 with 50 visible,
    // frame 60 pages to 50 and is in view; frame 200 also pages to 50, then moves the start to 200
    // - 50 + 1 = 151.
    if (cf >= LastVisibleFrame() && cf < frameCount_ - 1) {
        SetHorizontal(h0 + VisibleFrameCount());
        Refresh(false);
    }
    if (cf >= 0 && cf < FirstFrame()) {
        SetHorizontal(h0 - VisibleFrameCount());
        Refresh(false);
    }
    const int h = FirstFrame();
    if (cf >= 0 && cf < h) {
        SetHorizontal(cf);
    } else if (cf > LastVisibleFrame() + 1 && cf <= frameCount_ - 1) {
        const int p = cf - VisibleFrameCount() + 1;
        SetHorizontal(p < frameCount_ - 1 ? p : frameCount_ - 1);
    } else {
        return;
    }
    Refresh(false);
    Update();
}

void vopDisplay::CentreCurrentFrame() {
    const int n = VisibleFrameCount();
    const int half = n / 2;
    int p;
    // With 200 frames and 50 visible, half is 25: frame 10 gives 0 and frame 100 gives 75. The
    // last branch is reached only from frame 199 on and holds the start at 174.
    if (currentFrame_ < half) p = 0;
    else if (frameCount_ - half - 1 > currentFrame_ - half) p = currentFrame_ - half;
    else p = frameCount_ - half - 1;
    SetHorizontal(p);
}

void vopDisplay::ScrollToFrameOffset(int frame) {
    // The first frame passed becomes the zero point: after 40, a call with 55 scrolls to 15, and
    // one with 30 gives -10, which SetHorizontal() raises to 0.
    if (scrollOffsetBase_ < 0) scrollOffsetBase_ = frame;
    SetHorizontal(frame - scrollOffsetBase_);
    Refresh(false);
    Update();
}

void vopDisplay::Scroll(int x, int y) {
    PanelTrace("vopDisplay::Scroll : %d", x);
    MyScrolledWindow::Scroll(x, y);
    manager_->OnGridScrolled();
}

void vopDisplay::ScrollWindow(int, int, const wxRect*) {
    // Every paint draws from the scroll position, so the view is drawn anew instead of moving
    // pixels; the header rows and the ruler follow.
    // The scroll position is stored after this call: the headers and the ruler follow right after.
    Refresh(false);
    CallAfter([this] { manager_->OnGridScrolled(); });
}

void vopDisplay::OnScroll(wxScrollWinEvent& event) {
    PanelTrace("vopDisplay::OnScroll : %d", event.GetPosition());
    // The toolkit's own handling moves the view (and calls ScrollWindow).
    event.Skip();
    // Skip() has the toolkit move the view after this handler returns, so a direct call would
    // report the old position.
    CallAfter([this] { manager_->NotifyViewScrolled(); });
}

void vopDisplay::OnScrollThumbRelease(wxScrollWinEvent& event) {
    event.Skip();
    Refresh(false);
}

void vopDisplay::OnScrollLine(wxScrollWinEvent& event) {
    manager_->NotifyViewScrolled();
    event.Skip();
}

void vopDisplay::OnSize(wxSizeEvent& event) {
    if (Fit()) {
        if (frameCount_ != 0) ComputeFitCellWidth();
        // Rounded up to whole pixels and never 0: 6.3 gives 7, 0.4 gives 1.
        cellWidthPixels_ = cellWidth_ < 1.0f ? 1 : static_cast<int>(std::ceil(cellWidth_));
    }
    PanelTrace("vopDisplay::OnSize");
    manager_->OnGridScrolled();
    Refresh(false);
    event.Skip();
}

void vopDisplay::OnMotion(wxMouseEvent& event) {
    if (manager_->IsPlaying()) return;
    if (event.Dragging() && !event.RightIsDown()) {
        const int f = XToFrame(event.GetX()), r = YToRow(event.GetY());
        if (event.GetX() < 0 || f < 0 || f > frameCount_ - 1 || r < 0 || r > rowCount_ - 1) return;
        if (f != manager_->GetCurrentFrame()) {
            if (!manager_->IsScrubOnly()) {
                // Set before the calls below, since SetCurrentFrame() reads it to have the manager
                // repaint at once.
                dragging_ = true;
                manager_->SetSelectionEnd(f);
            } else {
                dragging_ = false;
            }
            manager_->GetTimeLine()->SetCurrentFrame(f);
            manager_->GoToFrame(f);
        }
    } else {
        dragging_ = false;
    }
}

void vopDisplay::OnLeftDown(wxMouseEvent& event) {
    if (manager_->IsPlaying()) return;
    // Captured before the range checks so that moves and the release reach this window even from
    // outside it; OnLeftUp() gives the mouse back.
    if (!HasCapture()) CaptureMouse();
    manager_->ClearScrubOnly();
    dragging_ = false;
    const int f = XToFrame(event.GetX()), r = YToRow(event.GetY());
    if (f < 0 || f > frameCount_ - 1 || r < 0 || r > rowCount_ - 1) return;
    const std::vector<LayerRow*>& rows = manager_->GetRows();
    if (r >= static_cast<int>(rows.size())) return;
    LayerRow* row = manager_->FindRow(rows[r]->GetLayerId());
    // Shift on the selected row keeps the start and moves the end; otherwise both ends go to f,
    // where a drag can then begin.
    if (row->IsSelected() && event.ShiftDown()) {
        manager_->SetSelectionEnd(f);
        dragging_ = true;
    } else {
        manager_->SetSelection(f, f);
        RefreshRow(currentRow_);
        Update();
    }
    if (!row->IsSelected()) {
        manager_->SelectLayer(row->GetLayerId());
        manager_->NotifyCurrentLayer(row->GetLayerId());
        // Set again because a row change through SetCurrentRow() puts the selection on the old
        // current frame.
        manager_->SetSelection(f, f);
    }
    if (f != manager_->GetCurrentFrame()) manager_->GoToFrame(f);
    SetFocus();
    manager_->SendGridCommand(LAYER_CMD_RESET_MASKS);
}

void vopDisplay::OnLeftUp(wxMouseEvent& event) {
    manager_->ClearScrubOnly();
    if (dragging_ || HasCapture()) {
        // The end is clamped into the frames: the player reads the selection directly.
        const int f = std::clamp(XToFrame(event.GetX()), 0, std::max(0, frameCount_ - 1));
        manager_->SetSelectionEnd(f);
    }
    dragging_ = false;
    manager_->SendGridCommand(LAYER_CMD_UPDATE_MASKS);
    if (HasCapture()) ReleaseMouse();
}

void vopDisplay::OnMouseWheel(wxMouseEvent& event) {
    // A rotation of 240 with a delta of 120 is 2 notches; less than a whole notch gives 0. The max
    // prevents a division by 0.
    const int notches = event.GetWheelRotation() / std::max(1, event.GetWheelDelta());
    if (notches == 0) return;
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL || event.ShiftDown()) {
        if (Fit()) return;
        const int step = std::max(1, VisibleFrameCount() / 10);
        SetHorizontal(FirstFrame() - notches * step);
    } else {
        Scroll(-1, std::max(0, FirstRow() - notches));
    }
    manager_->NotifyViewScrolled();
}

// Frames and rows stop at their ends without wrapping. Left and right do nothing during playback,
// while up and down still change the row.
void vopDisplay::OnKeyDown(wxKeyEvent& event) {
    const int cf = manager_->GetCurrentFrame();
    switch (event.GetKeyCode()) {
    case WXK_LEFT:
        if (cf > 0 && !manager_->IsPlaying()) manager_->GoToFrame(cf - 1);
        break;
    case WXK_RIGHT:
        if (cf < frameCount_ - 1 && !manager_->IsPlaying()) manager_->GoToFrame(cf + 1);
        break;
    case WXK_UP:
        if (manager_->GetCurrentRowIndex() > 0) manager_->SelectRow(manager_->GetCurrentRowIndex() - 1);
        break;
    case WXK_DOWN:
        if (manager_->GetCurrentRowIndex() + 1 < static_cast<int>(manager_->GetRows().size()))
            manager_->SelectRow(manager_->GetCurrentRowIndex() + 1);
        break;
    default:
        event.Skip();
    }
}

void vopDisplay::OnMenuItem2(wxCommandEvent&) {
    const int r = YToRow(popupPosition_.y);
    const std::vector<LayerRow*>& rows = manager_->GetRows();
    if (r < 0 || r >= static_cast<int>(rows.size())) return;
    LayerRow* row = rows[r];
    row->SetUnlocked(!row->IsUnlocked());
    // The toggle comes first and the command follows the new state: a row that was unlocked sends
    // LAYER_CMD_LOCK_LAYER.
    manager_->SendLayerCommand(row->GetLayerId(), row->IsUnlocked() ? LAYER_CMD_SHOW_LAYER : LAYER_CMD_LOCK_LAYER);
}

void vopDisplay::OnMenuItem1(wxCommandEvent&) { manager_->SendCommand(LAYER_CMD_GRID_MENU_ITEM); }

void vopDisplay::OnMouseCaptureLost(wxMouseCaptureLostEvent&) {
    if (HasCapture()) ReleaseMouse();
}
