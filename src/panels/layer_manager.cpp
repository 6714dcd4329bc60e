/*
 * Builds the panel's window tree and keeps zoom, frames, selection, bookmarks and button states in
 * step between the grid, the ruler and the thin scroll bar. Input comes in through the event table
 * and the optional drag binding; what it asks for leaves through Send to the host. Moving to a
 * frame is a round trip: GoToFrame only sends a command, and SetCurrentFrame is what stores and
 * shows the frame. Zoom has two modes, fit to width (zoom_ is 0 and the grid supplies the cell
 * width) and a fixed number of pixels per frame; ApplyZoom turns either into scroll ranges and
 * OnGridScrolled then realigns headers and ruler. SetFrameCount has to come before
 * AllocateBookmarks, which takes its size from the stored count.
 */
#include "panels/layer_manager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include "controls/bitmap_buttons.h"
#include "controls/button_base.h"
#include "controls/message_box.h"
#include "controls/slider.h"
#include "controls/theme.h"
#include "layers/layer_store.h"
#include "panels/layer_display.h"
#include "panels/layer_header.h"
#include "panels/layer_row.h"
#include "panels/panel_buttons.h"
#include "panels/shape_grid.h"
#include "panels/time_line.h"

// Formats into a fixed buffer, so text beyond 255 characters is cut off. The result goes to the
// log through "%s" so that percent signs in it are not read as a format again. wxWidgets shows the
// output only while the "panels" trace mask is enabled.
void PanelTrace(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    wxLogTrace("panels", "%s", line);
}

// Both zoom buttons share OnZoom, which tells them apart by id. ID_NEW_LAYER has no entry here, so
// this table leaves its click to travel up to the parent windows, as command events do.
wxBEGIN_EVENT_TABLE(LayerManager, wxPanel)
    EVT_SLIDER(LayerManager::ID_ZOOM_SLIDER, LayerManager::OnZoomSlider)
    EVT_SIZE(LayerManager::OnSize)
    EVT_BUTTON(LayerManager::ID_BACKGROUND_LAYER, LayerManager::OnBackgroundLayer)
    EVT_BUTTON(LayerManager::ID_DELETE_LAYER, LayerManager::OnDeleteLayer)
    EVT_BUTTON(LayerManager::ID_LAYER_UP, LayerManager::OnLayerUp)
    EVT_BUTTON(LayerManager::ID_LAYER_DOWN, LayerManager::OnLayerDown)
    EVT_BUTTON(LayerManager::ID_DUPLICATE_LAYER, LayerManager::OnDuplicateLayer)
    EVT_BUTTON(LayerManager::ID_ZOOM_IN, LayerManager::OnZoom)
    EVT_BUTTON(LayerManager::ID_ZOOM_OUT, LayerManager::OnZoom)
    EVT_BUTTON(LayerManager::ID_BOOKMARK, LayerManager::OnToggleBookmark)
    EVT_BUTTON(LayerManager::ID_PREVIOUS_BOOKMARK, LayerManager::OnPreviousBookmark)
    EVT_BUTTON(LayerManager::ID_NEXT_BOOKMARK, LayerManager::OnNextBookmark)
    EVT_BUTTON(LayerManager::ID_CLEAR_BOOKMARKS, LayerManager::OnClearBookmarks)
    EVT_LEFT_UP(LayerManager::OnLeftUp)
wxEND_EVENT_TABLE()

LayerManager::LayerManager(wxWindow* parent, LayerPanelsHost* host, LayerStore* store, const wxPoint& pos,
                           const wxSize& size)
    : wxPanel(parent, wxID_ANY, pos, size, wxBORDER_NONE), layerStore_(store), host_(host) {
    // The client area may still be tiny at this point, so both sizes have a floor that keeps the
    // child sizes below positive. A client area of 0 by 0 gives w = 358 and h = 44, and the rows
    // area is then 351 wide.
    const wxSize client = GetClientSize();
    const int w = std::max(client.x, kBarWidth + 8), h = std::max(client.y, kBarHeight + kRowHeight);
    mainPanel_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(w, h), wxTAB_TRAVERSAL | wxBORDER_NONE);
    topBar_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(kBarWidth, kBarHeight), wxTAB_TRAVERSAL | wxBORDER_NONE);
    rowsArea_ = new wxPanel(mainPanel_, wxID_ANY, wxDefaultPosition, wxSize(w - 7, h), wxBORDER_NONE);
    rowsPanel_ = new vopPanel(rowsArea_);
    headerColumn_ = new layerDisplay(rowsArea_);
    // The wheel over the names column (below the rows too) scrolls the rows as over the grid.
    headerColumn_->Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& event) {
        if (grid_) grid_->OnMouseWheel(event);
    });
    // w - 600 is negative for a narrow panel, hence the floor of 1; the sizer stretches the ruler
    // to the real width later.
    timeLine_ = new TimeLine(topBar_, wxSize(std::max(1, w - 600), TimeLine::kHeight));
    buttonBar_ = new wxPanel(topBar_, wxID_ANY, wxDefaultPosition, wxSize(kBarWidth, kBarHeight), 0);
    // Must exist before the scroll bar, which takes the grid in its constructor. Size events that
    // arrive before both are set are ignored by OnSize.
    grid_ = new vopDisplay(rowsPanel_, this, wxDefaultPosition, wxSize(593, 1));
    // The thin bar scrolls the grid's rows; the header rows follow the grid.
    scrollBar_ = new MyScrollBar<wxPanel>(mainPanel_, grid_, wxPoint(w - 7, 0), wxSize(7, h));
    scrollBar_->SetThickness(5);
    // The grid's own vertical bar stays hidden because the thin bar does its work; the horizontal
    // one is shown at all times.
    grid_->ShowScrollbars(wxSHOW_SB_ALWAYS, wxSHOW_SB_NEVER);
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    buttonBar_->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));

    const wxColour special = GetThemeColor(SPECIAL_COLOR);
    // Makes one 22 by 22 button and leaves it disabled until EnableControls or UpdateButtons turns
    // it on. With pale set, the bitmap is recoloured with the theme's special colour first.
    auto button = [&](int id, const char* bitmapName, int x, const wxString& tip, bool pale) {
        wxBitmap bitmap = PanelBitmap(bitmapName);
        if (pale) {
            MyBitmap pal(bitmap.ConvertToImage());
            pal.FillWithPaleColour(special);
            bitmap = pal;
        }
        MyBitmapButton1* b = NewPanelButton(buttonBar_, id, bitmap, wxPoint(x, 1), wxSize(22, 22), tip);
        b->Disable();
        return b;
    };
    buttonNewLayer_ = button(ID_NEW_LAYER, "bitmapNewLayer", 0, _("Add new layer"), false);
    buttonBackgroundLayer_ = button(ID_BACKGROUND_LAYER, "bitmapNewBackgroundLayer", 24,
                                    _("Add new background layer (the mask covers the whole images)"), false);
    buttonDuplicateLayer_ = button(ID_DUPLICATE_LAYER, "bitmapDuplicateLayer", 48, _("Duplicate current layer"), false);
    buttonDeleteLayer_ = button(ID_DELETE_LAYER, "bitmapTrash", 72, _("Delete current layer"), false);
    buttonLayerUp_ = button(ID_LAYER_UP, "bitmapLayerUp", 96, _("Move current layer up"), false);
    buttonLayerDown_ = button(ID_LAYER_DOWN, "bitmapLayerDown", 120, _("Move current layer down"), false);
    buttonZoomOut_ = button(ID_ZOOM_OUT, "bitmapZoomOut", 144, _("Zoom out"), true);
    // Position 0 means fit to width in OnZoomSlider; 1 to 10 are magnifications.
    sliderZoom_ = new MySlider(buttonBar_, ID_ZOOM_SLIDER, wxEmptyString, 0, 0, 10, wxPoint(166, 1), wxSize(70, 22), 1,
                               false);
    sliderZoom_->SetToolTip(_("Timeline zoom"));
    sliderZoom_->Disable();
    buttonZoomIn_ = button(ID_ZOOM_IN, "bitmapZoomIn", 231, _("Zoom in"), true);
    buttonBookmark_ = button(ID_BOOKMARK, "bitmapBookmark", 255,
                             _("Toggle a bookmark on the current frame or selection (K)"), false);
    buttonPreviousBookmark_ =
        button(ID_PREVIOUS_BOOKMARK, "bitmapBookmarkPrevious", 279, _("Move to the previous bookmark"), false);
    buttonNextBookmark_ = button(ID_NEXT_BOOKMARK, "bitmapBookmarkNext", 303, _("Move to the next bookmark"), false);
    buttonClearBookmarks_ = button(ID_CLEAR_BOOKMARKS, "bitmapBookmarkDelete", 327, _("Clear all bookmarks"), false);

    // Two grey separator lines.
    const unsigned char grey = GetThemeColor(DARK_BACKGROUND_COLOR).Red();
    // Fills all three bytes of each pixel with the same value, so the line is a neutral grey. A 1
    // by 26 line needs 1 * 26 * 3 = 78 bytes. The bitmap window belongs to buttonBar_, which
    // destroys it.
    auto line = [&](int lw, int lh, int x, int y) {
        wxImage image(lw, lh);
        std::fill(image.GetData(), image.GetData() + lw * lh * 3, grey);
        new wxStaticBitmap(buttonBar_, wxID_ANY, wxBitmap(image), wxPoint(x, y), wxSize(lw, lh), 0, "staticBitmap");
    };
    // The first line runs down the bar's last column (349 of 350), the second along its last row
    // (25 of 26).
    line(1, 26, 349, -3);
    line(350, 1, 0, 25);

    // The button bar and the header column have proportion 0 and keep their width, while the ruler
    // and the rows take the rest. SetSizer passes ownership of each sizer to its window.
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttonBar_, 0, wxEXPAND | wxFIXED_MINSIZE | wxALL, 0);
    top->Add(timeLine_, 1, wxEXPAND | wxALL, 0);
    topBar_->SetSizer(top);
    auto* area = new wxBoxSizer(wxHORIZONTAL);
    area->Add(headerColumn_, 0, wxEXPAND | wxFIXED_MINSIZE | wxALL, 0);
    area->Add(rowsPanel_, 1, wxEXPAND | wxALL, 0);
    rowsArea_->SetSizer(area);
    auto* main = new wxBoxSizer(wxHORIZONTAL);
    main->Add(rowsArea_, 1, wxEXPAND | wxFIXED_MINSIZE | wxALL, 0);
    main->Add(scrollBar_, 0, wxEXPAND | wxALL, 0);
    mainPanel_->SetSizer(main);
    auto* panel = new wxBoxSizer(wxVERTICAL);
    panel->Add(topBar_, 0, wxEXPAND | wxALL, 0);
    panel->Add(mainPanel_, 1, wxEXPAND | wxALL, 0);
    SetSizer(panel);

    // The two buttons are hidden, not left out, so GetButton and UpdateButtons can use their
    // pointers in either mode.
    if (host_ && host_->GetEditorMode() == 0) {
        buttonBackgroundLayer_->Hide();
        buttonDuplicateLayer_->Hide();
    }
    DisableChildren();
    Layout();
    Refresh(false);
    UpdateButtons();
}

// The rows are deleted by hand because the vector holds plain pointers. This body runs before the
// base class destroys the child windows, so the grid and the headers still exist while the rows
// go.
LayerManager::~LayerManager() {
    for (LayerRow* row : rows_) delete row;
    rows_.clear();
    FreeBookmarks();
}

// Returns null for an id that is not listed. Reset dereferences the result directly, so the ids it
// loops over need a case here.
wxWindow* LayerManager::GetButton(int id) const {
    switch (id) {
    case ID_ZOOM_SLIDER: return sliderZoom_;
    case ID_NEW_LAYER: return buttonNewLayer_;
    case ID_BACKGROUND_LAYER: return buttonBackgroundLayer_;
    case ID_DELETE_LAYER: return buttonDeleteLayer_;
    case ID_LAYER_UP: return buttonLayerUp_;
    case ID_LAYER_DOWN: return buttonLayerDown_;
    case ID_DUPLICATE_LAYER: return buttonDuplicateLayer_;
    case ID_ZOOM_OUT: return buttonZoomOut_;
    case ID_ZOOM_IN: return buttonZoomIn_;
    case ID_BOOKMARK: return buttonBookmark_;
    case ID_PREVIOUS_BOOKMARK: return buttonPreviousBookmark_;
    case ID_NEXT_BOOKMARK: return buttonNextBookmark_;
    case ID_CLEAR_BOOKMARKS: return buttonClearBookmarks_;
    default: return nullptr;
    }
}

int LayerManager::RowsAreaHeight() const { return grid_->GetClientSize().y; }

// Zoom.

void LayerManager::OnZoom(wxCommandEvent& event) {
    // Moves the slider by 2 and stops at the ends, so 9 goes to 10 and 1 goes to 0.
    int v = sliderZoom_->GetValue();
    if (event.GetId() == ID_ZOOM_IN) v = std::min(10, v + 2);
    else v = std::max(0, v - 2);
    sliderZoom_->SetValue(std::clamp(v, sliderZoom_->GetMin(), sliderZoom_->GetMax()));
    sliderZoom_->Refresh(true);
    sliderZoom_->Update();
    // The zoom is not applied here. A slider event is queued and OnZoomSlider does the work once
    // this handler has returned, so buttons and slider share one path.
    wxCommandEvent slider(wxEVT_SLIDER, ID_ZOOM_SLIDER);
    slider.SetEventObject(sliderZoom_);
    GetEventHandler()->AddPendingEvent(slider);
}

void LayerManager::OnZoomSlider(wxCommandEvent&) {
    const int w = GetClientSize().x;
    const int v = sliderZoom_->GetValue();
    // ZoomToFit does not tell the host, so the notification is sent here.
    if (v == 0) {
        ZoomToFit();
        NotifyZoomChanged();
        sliderZoom_->Refresh(false);
        return;
    }
    // Without frames there is nothing to zoom (and no division by a frame count of 0).
    if (frameCount_ <= 0) return;
    fitToWidth_ = false;
    zoom_ = static_cast<float>(v);
    // When the panel is wider than the frame count, the slider value multiplies the width that
    // would just fit. With w = 1000, 200 frames and v = 2, zoom_ is 2 * 1000 / 200 = 10 pixels per
    // frame, and the timeline is two panels wide. With more frames than pixels, v itself is the
    // number of pixels per frame.
    if (w > frameCount_) zoom_ = static_cast<float>(v) * w / frameCount_;
    ApplyZoom();
    timeLine_->SetZoom(static_cast<int>(zoom_));
    grid_->SetCellWidth(static_cast<int>(zoom_));
    OnGridScrolled();
    timeLine_->Refresh(false);
    timeLine_->Update();
    rowsPanel_->Refresh(false);
    grid_->Refresh(false);
    NotifyZoomChanged();
}

// Switches to fit mode and scrolls back to the first frame. The host is not notified; a caller
// that needs this does it itself.
void LayerManager::ZoomToFit() {
    fitToWidth_ = true;
    sliderZoom_->SetValue(0);
    sliderZoom_->Refresh(true);
    sliderZoom_->Update();
    // Has to be set before ApplyZoom, which picks the virtual size by testing for 0.
    zoom_ = 0.0f;
    ApplyZoom();
    grid_->SetCellWidth(0);
    timeLine_->SetZoom(0);
    // The -1 leaves the vertical position as it is.
    grid_->Scroll(0, -1);
    OnGridScrolled();
    timeLine_->Refresh(false);
    timeLine_->Update();
    rowsPanel_->Refresh(false);
    grid_->Refresh(false);
}

// Makes one scroll step equal to one frame across and one row down, so the grid's scroll positions
// count frames and rows. At 10 pixels per frame, 200 frames and 5 rows give a virtual size of 2000
// by 90. In fit mode the virtual width equals the client width, which leaves nothing to scroll
// sideways. It reads zoom_, frameCount_ and rows_, so it must run again after a change to them.
void LayerManager::ApplyZoom() {
    const int r = static_cast<int>(rows_.size());
    grid_->SetScrollRate(static_cast<int>(zoom_), kRowHeight);
    if (zoom_ == 0.0f)
        grid_->SetVirtualSize(grid_->GetClientSize().x, kRowHeight * r);
    else
        grid_->SetVirtualSize(static_cast<int>(frameCount_ * zoom_), kRowHeight * r);
    scrollBar_->UpdateThumb();
    scrollBar_->Refresh();
}

// zoom_ is 0 in fit mode, so the width is read from the grid there. The result is 0 without
// frames; test for that before dividing by it, as OnDragMotion does.
float LayerManager::GetPixelsPerFrame() const {
    if (fitToWidth_) return frameCount_ > 0 ? grid_->GetCellWidth() : 0.0f;
    return zoom_;
}

void LayerManager::CentreCurrentFrame() {
    // In fit mode the whole timeline is in view and there is nothing to centre.
    if (zoom_ == 0.0f) return;
    // Puts half a view of frames to the left of the current one. With frames 100 to 140 visible,
    // half is 20: of 500 frames, frame 250 scrolls to 230, frame 10 to 0 and the last frame, 499,
    // to 479. An empty timeline can make p equal to -1, which the final max turns into 0, since
    // Scroll would read -1 as "do not move".
    const int f = grid_->FirstFrame(), l = grid_->LastVisibleFrame();
    const int half = (l - f) / 2;
    const int c = grid_->GetCurrentFrame(), n = grid_->GetFrameCount();
    int p;
    if (c < half) p = 0;
    else if (n - half - 1 > c - half) p = c - half;
    else p = n - half - 1;
    grid_->Scroll(std::max(0, p), -1);
}

void LayerManager::CentreCurrentFrameAndNotify() {
    CentreCurrentFrame();
    NotifyViewScrolled();
}

void LayerManager::OnGridScrolled() {
    if (!grid_ || !timeLine_ || !scrollBar_) return;  // still being built
    LayoutHeaders();
    // The ruler shows the grid's pixels per frame and follows its horizontal position.
    if (fitToWidth_) {
        // The grid's own cell width is used so that ruler and cells line up; the offset is 0
        // because fit mode starts at frame 0.
        if (frameCount_ > 0) timeLine_->SetPixelsPerFrame(grid_->GetCellWidth());
        timeLine_->SetScrollOffset(0);
    } else {
        timeLine_->SetPixelsPerFrame(zoom_);
        // The grid scrolls in frames but the ruler takes pixels: first frame 30 at a cell width of
        // 10 gives an offset of 300.
        timeLine_->SetScrollOffset(static_cast<int>(grid_->FirstFrame() * grid_->GetCellWidth()));
    }
    timeLine_->Refresh(false);
    scrollBar_->UpdateThumb();
    scrollBar_->Refresh(false);
}

void LayerManager::OnSize(wxSizeEvent&) {
    // The toolkit's size handling does not run; the panel lays its parts out itself.
    if (!grid_ || !scrollBar_) return;
    Layout();
    // In fit mode the cell width depends on the window width and must be worked out again. This
    // comes after Layout because ApplyZoom reads the grid's new client size. A fixed zoom is kept
    // when the panel is resized.
    if (fitToWidth_) {
        grid_->SetCellWidth(0);
        ApplyZoom();
    }
    LayoutHeaders();
    OnGridScrolled();
}

// Frames and selection.

void LayerManager::SetFrameCount(int n) {
    // Neither the bookmarks nor the selection are adjusted to the new count. AllocateBookmarks
    // sizes the marks, and ClampedSelection limits the selection when it is read.
    frameCount_ = n;
    grid_->SetFrameCount(n);
    grid_->SetCellWidth(static_cast<int>(zoom_));
    timeLine_->SetFrameCountAndZoom(n, static_cast<int>(zoom_));
    ApplyZoom();
    OnGridScrolled();
}

void LayerManager::SetFrameRate(float rate) {
    frameRate_ = rate;
    timeLine_->SetFrameRate(rate);
}

// The value is the ruler's tick step as well as the rate of the grid and the rows. The loop
// reaches only the rows that exist now.
void LayerManager::SetFps(int fps) {
    fps_ = fps;
    timeLine_->SetTickStep(fps);
    grid_->SetFrameRate(fps);
    for (LayerRow* row : rows_) row->SetFrameRate(fps);
}

// Refuses a negative frame with false and changes nothing; there is no upper limit here. With
// followFrame_ on, the selection collapses onto the new frame.
bool LayerManager::SetCurrentFrame(int frame) {
    if (frame < 0) return false;
    if (followFrame_) {
        // Read before the selection is overwritten: the row needs repainting only if a range was
        // drawn that now disappears.
        const bool range = selectionStart_ != selectionEnd_;
        selectionStart_ = selectionEnd_ = frame;
        if (range) grid_->RefreshCurrentRow();
    }
    currentFrame_ = frame;
    grid_->SetCurrentFrame(frame);
    timeLine_->SetCurrentFrame(frame);
    timeLine_->Refresh(true);
    timeLine_->Update();
    grid_->KeepCurrentFrameVisible();
    return true;
}

// A selected range survives frame changes only while this is off, because SetCurrentFrame
// otherwise collapses it.
void LayerManager::SetFollowFrame(bool follow) {
    followFrame_ = follow;
    if (!follow) timeLine_->Refresh(false);
}

// Stores the value as given, including -1, which SetSelection would treat as "keep". The start may
// lie after the end; ClampedSelection puts them in order.
void LayerManager::SetSelectionStart(int a) {
    selectionStart_ = a;
    grid_->RefreshCurrentRow();
}

void LayerManager::SetSelectionEnd(int b) {
    selectionEnd_ = b;
    grid_->RefreshCurrentRow();
}

void LayerManager::SetSelection(int a, int b) {
    // Has to be tested before the ends change. Repainting is skipped only when a single frame
    // replaces a single frame, such as 5 to 5 becoming 8 to 8.
    const bool repaint = selectionStart_ != selectionEnd_ || a != b;
    if (a != -1) selectionStart_ = a;
    if (b != -1) selectionEnd_ = b;
    if (repaint) grid_->RefreshCurrentRow();
}

// Does not repaint; a caller that had a range on screen must refresh the row.
void LayerManager::CollapseSelection() { selectionStart_ = selectionEnd_ = currentFrame_; }

// Gives the selection in order and within the timeline, both ends included. With 100 frames, a
// start of 120 and an end of 40 give 40 and 99. Without frames both results are 0, although frame
// 0 does not exist, so check the frame count first.
void LayerManager::ClampedSelection(int* first, int* last) const {
    const int top = std::max(0, frameCount_ - 1);
    *first = std::clamp(std::min(selectionStart_, selectionEnd_), 0, top);
    *last = std::clamp(std::max(selectionStart_, selectionEnd_), 0, top);
}

void LayerManager::GetSelection(int* first, int* last) const { ClampedSelection(first, last); }

int LayerManager::GetFirstVisibleFrame() const { return fitToWidth_ ? 0 : grid_->FirstFrame(); }

// Without frames, fit mode gives 0 as first and -1 as last, an empty range.
int LayerManager::GetLastVisibleFrame() const { return fitToWidth_ ? frameCount_ - 1 : grid_->LastVisibleFrame(); }

int LayerManager::GetFirstVisibleRow() const { return grid_->FirstRow(); }

int LayerManager::GetLastVisibleRow() const { return grid_->LastVisibleRow(); }

// Pair each call with one UnbindDragMotion. A second Bind would run the handler twice per
// movement, and one Unbind removes just one of them.
void LayerManager::BindDragMotion() { Bind(wxEVT_MOTION, &LayerManager::OnDragMotion, this); }

void LayerManager::UnbindDragMotion() { Unbind(wxEVT_MOTION, &LayerManager::OnDragMotion, this); }

void LayerManager::OnDragMotion(wxMouseEvent& event) {
    if (!event.Dragging() || !event.LeftIsDown()) return;
    const float ppf = GetPixelsPerFrame();
    if (ppf <= 0.0f || frameCount_ <= 0) return;
    // Converts the pointer's x to a frame and stops at the last one. At 10 pixels per frame with
    // frame 30 leftmost, x = 255 gives 55.5, hence frame 55.
    const int f = std::min(static_cast<int>(event.GetX() / ppf + grid_->FirstFrame()), frameCount_ - 1);
    // Without a current row, or while scrubbing, the selection is a single frame under the
    // pointer. Otherwise the start stays put as the anchor and the end follows the drag, possibly
    // to its left.
    if (currentRowIndex_ == -1 || scrubOnly_) {
        const bool range = selectionStart_ != selectionEnd_;
        if (f != -1) selectionStart_ = selectionEnd_ = f;
        if (range) grid_->RefreshCurrentRow();
    } else {
        SetSelection(selectionStart_, f);
    }
    // Many motion events fall on the same frame; the host is asked to move only when the frame
    // differs.
    if (f != currentFrame_) GoToFrame(f);
}

void LayerManager::OnLeftUp(wxMouseEvent&) { scrubOnly_ = false; }

// Bookmarks.

void LayerManager::AllocateBookmarks() {
    // One byte per frame, all cleared, so marks set before are lost. The length comes from
    // frameCount_ as it is at this call.
    bookmarks_.assign(static_cast<size_t>(std::max(0, frameCount_)), 0);
    bookmarkCount_ = 0;
}

// With an empty array OnToggleBookmark does nothing and IsBookmarked is false for every frame,
// until AllocateBookmarks is called again.
void LayerManager::FreeBookmarks() {
    bookmarks_.clear();
    bookmarkCount_ = 0;
}

bool LayerManager::IsBookmarked(int frame) const {
    return frame >= 0 && frame < static_cast<int>(bookmarks_.size()) && bookmarks_[frame] == 1;
}

void LayerManager::EnableBookmarkSearch(bool enable) {
    buttonPreviousBookmark_->Enable(enable);
    buttonNextBookmark_->Enable(enable);
    buttonClearBookmarks_->Enable(enable);
}

void LayerManager::OnToggleBookmark(wxCommandEvent&) {
    // The array can be longer or shorter than the timeline after SetFrameCount, so the smaller
    // length is the limit.
    const int n = std::min(frameCount_, static_cast<int>(bookmarks_.size()));
    if (n <= 0) return;
    int first = 0, last = 0;
    ClampedSelection(&first, &last);
    // A single-frame selection toggles the current frame, not the selected one; the two can differ
    // while followFrame_ is off.
    if (first == last) {
        if (currentFrame_ < 0 || currentFrame_ >= n) return;
        unsigned char& b = bookmarks_[currentFrame_];
        b = b ? 0 : 1;
        bookmarkCount_ += b ? 1 : -1;
    } else {
        // The first frame decides for the whole range, which takes the opposite of its state. If
        // only 12 is marked in 10 to 14, then 10 is unmarked, all five end up marked and the count
        // rises by 4, because frames already in the wanted state are skipped.
        const unsigned char s = bookmarks_[first] ? 0 : 1;
        for (int f = first; f <= last && f < n; ++f)
            if (bookmarks_[f] != s) {
                bookmarks_[f] = s;
                bookmarkCount_ += s ? 1 : -1;
            }
    }
    // During playback the search buttons stay off, as in UpdateButtons.
    if (!IsPlaying()) EnableBookmarkSearch(bookmarkCount_ > 0);
    timeLine_->Refresh(true);
    timeLine_->Update();
    NotifyBookmarksChanged();
}

void LayerManager::OnPreviousBookmark(wxCommandEvent&) {
    if (bookmarkCount_ == 0) return;
    const int n = static_cast<int>(bookmarks_.size());
    // Searches backwards from the frame before the current one and does not wrap round. With marks
    // at 10 and 50, frame 50 leads to 10, and from frame 10 nothing is sent.
    for (int f = std::min(currentFrame_ - 1, n - 1); f >= 0; --f)
        if (bookmarks_[f]) {
            GoToFrame(f);
            return;
        }
}

void LayerManager::OnNextBookmark(wxCommandEvent&) {
    if (bookmarkCount_ == 0) return;
    // Also limited by frameCount_, so a mark left beyond the end of a shortened timeline is never
    // a target.
    const int n = std::min(frameCount_, static_cast<int>(bookmarks_.size()));
    for (int f = std::max(currentFrame_ + 1, 0); f < n; ++f)
        if (bookmarks_[f]) {
            GoToFrame(f);
            return;
        }
}

void LayerManager::OnClearBookmarks(wxCommandEvent&) {
    if (bookmarkCount_ == 0) return;
    const wxString question = wxString::Format("%s (%d)", _("Do you really want to delete all the bookmarks?"),
                                               bookmarkCount_);
    if (Ask(question)) {
        // The marks are zeroed but the array keeps its length, so bookmarks can be set again
        // without AllocateBookmarks.
        std::fill(bookmarks_.begin(), bookmarks_.end(), 0);
        bookmarkCount_ = 0;
        timeLine_->Refresh(true);
        timeLine_->Update();
        EnableBookmarkSearch(false);
    }
    // Runs after a "no" as well, so the host is notified even when nothing was cleared.
    UpdateButtons();
    NotifyBookmarksChanged();
}

// A hook set with SetQuestion replaces the dialog completely; without one the call blocks until
// the modal dialog is closed.
bool LayerManager::Ask(const wxString& text) {
    if (question_) return question_(text);
    MyMessageDialog dialog(this, text, wxYES_NO);
    return dialog.ShowModal() == wxID_YES;
}

// Control states.

void LayerManager::UpdateButtons() {
    MyBitmapButton1* layerButtons[] = {buttonNewLayer_, buttonBackgroundLayer_, buttonDeleteLayer_,
                                       buttonLayerUp_, buttonLayerDown_, buttonDuplicateLayer_};
    // The buttons for a new layer and a new background layer are left as they were, so a first
    // layer can be added to an empty panel once EnableControls has turned them on.
    if (rows_.empty() || !currentRow_) {
        // Without a current row the buttons that act on it are off, as their handlers do nothing.
        buttonDeleteLayer_->Disable();
        buttonLayerUp_->Disable();
        buttonLayerDown_->Disable();
        buttonDuplicateLayer_->Disable();
        buttonBar_->Refresh(true);
        return;
    }
    // Layers cannot be changed during playback, but the current frame can still be bookmarked.
    if (IsPlaying()) {
        for (MyBitmapButton1* b : layerButtons) b->Disable();
        buttonBookmark_->Enable();
        EnableBookmarkSearch(false);
        buttonBar_->Refresh(true);
        return;
    }
    buttonNewLayer_->Enable();
    buttonBackgroundLayer_->Enable();
    buttonDuplicateLayer_->Enable();
    buttonBookmark_->Enable();
    // The only layer can be neither deleted nor moved.
    if (rows_.size() == 1) {
        buttonDeleteLayer_->Disable();
        buttonLayerUp_->Disable();
        buttonLayerDown_->Disable();
    } else {
        buttonDeleteLayer_->Enable(currentRow_->IsUnlocked());
        // Index 0 is the top row. Of three rows, the last (index 2) can only go up, the first only
        // down and the middle one both ways.
        if (currentRowIndex_ == static_cast<int>(rows_.size()) - 1) {
            buttonLayerUp_->Enable();
            buttonLayerDown_->Disable();
        } else {
            buttonLayerUp_->Enable(currentRowIndex_ != 0);
            buttonLayerDown_->Enable();
        }
    }
    EnableBookmarkSearch(bookmarkCount_ > 0);
    buttonBar_->Refresh(true);
}

void LayerManager::EnableControls() {
    // The panel's own windows come back first: construction left them disabled.
    topBar_->Enable();
    mainPanel_->Enable();
    sliderZoom_->Enable();
    for (MyBitmapButton1* b : {buttonZoomIn_, buttonZoomOut_, buttonNewLayer_, buttonBackgroundLayer_, buttonLayerUp_,
                               buttonLayerDown_, buttonDuplicateLayer_, buttonBookmark_})
        b->Enable();
    EnableBookmarkSearch(false);
    // Comes last so that it can switch off again what the loop enabled but the rows or playback do
    // not allow.
    UpdateButtons();
}

// Leaves the zoom controls and the bookmark toggle alone; Reset turns those off itself.
void LayerManager::DisableControls() {
    for (MyBitmapButton1* b : {buttonNewLayer_, buttonBackgroundLayer_, buttonDeleteLayer_, buttonLayerUp_,
                               buttonLayerDown_, buttonDuplicateLayer_})
        b->Disable();
    EnableBookmarkSearch(false);
    buttonBar_->Refresh(true);
}

void LayerManager::ShowTimelineControls() {
    for (wxWindow* w : std::initializer_list<wxWindow*>{buttonZoomIn_, buttonZoomOut_, buttonBookmark_,
                                                        buttonPreviousBookmark_, buttonNextBookmark_,
                                                        buttonClearBookmarks_, sliderZoom_})
        w->Show();
}

void LayerManager::HideTimelineControls() {
    // Done before hiding, since the user could not leave a fixed zoom once the controls are gone.
    ZoomToFit();
    for (wxWindow* w : std::initializer_list<wxWindow*>{buttonZoomIn_, buttonZoomOut_, buttonBookmark_,
                                                        buttonPreviousBookmark_, buttonNextBookmark_,
                                                        buttonClearBookmarks_, sliderZoom_})
        w->Hide();
}

// Only the direct children, topBar_ and mainPanel_, are disabled, which also blocks input to the
// windows inside them. EnableControls has to enable both again.
void LayerManager::DisableChildren() {
    for (wxWindow* child : GetChildren()) child->Disable();
}

// Returns the panel to its state without layers or frames and frees the rows. The zoom mode and
// the length of the bookmark array are kept, and the host is not notified.
void LayerManager::Reset() {
    DisableControls();
    for (LayerRow* row : rows_) delete row;
    rows_.clear();
    currentFrame_ = 0;
    currentRowIndex_ = -1;
    selectionStart_ = selectionEnd_ = 0;
    frameCount_ = 0;
    // Pointed at one of the rows deleted above, so it must not outlive them.
    currentRow_ = nullptr;
    grid_->SetRowCount(0);
    grid_->SetFrameCount(0);
    timeLine_->SetFrameCount(0);
    scrubOnly_ = false;
    sliderZoom_->Disable();
    for (int id : {ID_NEW_LAYER, ID_BACKGROUND_LAYER, ID_DELETE_LAYER, ID_LAYER_UP, ID_LAYER_DOWN, ID_DUPLICATE_LAYER,
                   ID_ZOOM_OUT, ID_ZOOM_IN, ID_BOOKMARK, ID_PREVIOUS_BOOKMARK, ID_NEXT_BOOKMARK, ID_CLEAR_BOOKMARKS})
        GetButton(id)->Disable();
    bookmarkCount_ = 0;
    std::fill(bookmarks_.begin(), bookmarks_.end(), 0);
    // Needs the emptied rows_ and the frame count of 0 to shrink the scroll range.
    ApplyZoom();
    Refresh(false);
}

// Commands.

void LayerManager::Send(int id, const CommandData* data, wxObject* sender) {
    if (host_) host_->Dispatch(id, data, sender);
}

// Leaves currentFrame_ unchanged; the panel moves when SetCurrentFrame is called.
void LayerManager::GoToFrame(int frame) {
    CommandData data;
    data.frame = frame;
    Send(LAYER_CMD_GO_TO_FRAME, &data, this);
}

void LayerManager::SendCommand(int id) { Send(id, nullptr, this); }

void LayerManager::SendLayerCommand(int layerId, int id) {
    CommandData data;
    // The layer id travels in the kind field, here and in the other layer commands.
    data.kind = layerId;
    Send(id, &data, this);
}

void LayerManager::SendResetLayer(int layerId) { SendLayerCommand(layerId, LAYER_CMD_RESET_LAYER); }

void LayerManager::SendLayerFrame(int layerId, int frame) {
    CommandData data;
    data.kind = layerId;
    data.frame = frame;
    Send(LAYER_CMD_LAYER_FRAME, &data, this);
}

void LayerManager::SendLayerText(int layerId, const wxString& text) {
    CommandData data;
    data.kind = layerId;
    // Layer text uses slot 3, whereas NotifyCaptionChanged puts the caption in slot 0; the
    // receiver must read the slot that belongs to the command.
    data.texts[3] = text;
    Send(LAYER_CMD_LAYER_TEXT, &data, this);
}

void LayerManager::NotifyCurrentLayer(int layerId) { SendLayerCommand(layerId, LAYER_CMD_CURRENT_LAYER); }

void LayerManager::NotifyCaptionChanged(int layerId, const wxString& text) {
    CommandData data;
    data.kind = layerId;
    data.texts[0] = text;
    Send(LAYER_CMD_RENAME_LAYER, &data, this);
}

void LayerManager::NotifyColourChanged() { SendCommand(LAYER_CMD_LAYER_COLOUR); }

void LayerManager::NotifyZoomChanged() { SendCommand(LAYER_CMD_ZOOM_CHANGED); }

void LayerManager::NotifyViewScrolled() { SendCommand(LAYER_CMD_VIEW_SCROLLED); }

void LayerManager::NotifyBookmarksChanged() {
    // Sends an empty CommandData where SendCommand would pass null, so the receiver gets a valid
    // pointer.
    CommandData data;
    Send(LAYER_CMD_BOOKMARKS_CHANGED, &data, this);
}

void LayerManager::SendGridCommand(int id) {
    CommandData data;
    Send(id, &data, grid_);
}
