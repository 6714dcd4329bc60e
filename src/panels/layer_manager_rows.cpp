// The layer manager's rows: adding, removing and exchanging them, the current row, the queries by
// position and by layer id, and the layer buttons.
#include <algorithm>

#include <wx/utils.h>

#include "controls/bitmap_buttons.h"
#include "controls/message_box.h"
#include "layers/layer.h"
#include "layers/layer_store.h"
#include "panels/layer_display.h"
#include "panels/layer_header.h"
#include "panels/layer_manager.h"
#include "panels/layer_row.h"
#include "panels/shape_grid.h"

// Puts a new row at the index, pulled into range first: with three rows, 7 becomes 3 (the end) and
// -1 becomes 0 (the top). The row has to be in rows_ before the grid, the header layout and the
// selection are updated, since all of them work from that list.
void LayerManager::AddRow(Layer* layer, int layerId, int index) {
    index = std::clamp(index, 0, static_cast<int>(rows_.size()));
    auto* row = new LayerRow(this, layer, layerId, headerColumn_, grid_);
    rows_.insert(rows_.begin() + index, row);
    currentRowIndex_ = index;
    row->SetFrameRate(fps_);
    grid_->SetRowCount(static_cast<int>(rows_.size()));
    LayoutHeaders();
    ApplyZoom();
    SelectLayer(layerId);
    // Noted before the next line collapses the range; the grid's current row needs a repaint only
    // when more than one frame was marked. A current frame of -1 leaves the selection as it is.
    const bool range = selectionStart_ != selectionEnd_;
    if (currentFrame_ != -1) selectionStart_ = selectionEnd_ = currentFrame_;
    if (range) grid_->RefreshCurrentRow();
    if (rows_.size() > 1) buttonDeleteLayer_->Enable();
    // The row creates its header hidden. It is shown only now that LayoutHeaders has given it its
    // place, so it never appears elsewhere first.
    row->ShowHeader();
    Refresh(false);
    Update();
    UpdateButtons();
}

// Deletes the row and its header, then decides which row is current. An index outside the rows
// changes nothing.
void LayerManager::RemoveRow(int index) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return;
    LayerRow* row = rows_[index];
    const bool wasCurrent = row == currentRow_;
    // The pointer leaves the list before the row is deleted, so that the calls below, which walk
    // rows_, never meet a freed row.
    rows_.erase(rows_.begin() + index);
    delete row;
    const int n = static_cast<int>(rows_.size());
    grid_->SetRowCount(n);
    LayoutHeaders();
    ApplyZoom();
    // With rows A, B, C and C current at 2, removing A leaves C current at 1, and the host is not
    // notified.
    if (!wasCurrent && currentRow_) {
        // Another row stays current; only its position may have moved.
        currentRowIndex_ = IndexOfLayer(currentRow_->GetLayerId());
        grid_->SetCurrentRowIndex(currentRowIndex_);
        Refresh(false);
        UpdateButtons();
        return;
    }
    // Reached when the current row was deleted or there was none. The pointer may refer to freed
    // memory, so it is cleared before anything can read it.
    currentRow_ = nullptr;
    // The row that moves up into the gap is taken, or the one above when the last was removed: of
    // three rows, removing 0 selects 0 and removing 2 selects 1. -1 means that no rows are left.
    const int next = n == 0 ? -1 : (index == n ? index - 1 : index);
    grid_->SetCurrentRowIndex(std::max(0, next));
    SelectRow(next);
    Refresh(false);
    if (currentRow_) UpdateButtons();
}

// Exchanges two positions while the same row stays current. Equal or out-of-range positions change
// nothing.
void LayerManager::SwapRows(int a, int b) {
    const int n = static_cast<int>(rows_.size());
    if (a < 0 || b < 0 || a >= n || b >= n || a == b) return;
    // With row 1 current, swapping 1 and 2 makes the index 2. The else matters: a second
    // independent test would turn it straight back to 1.
    if (currentRowIndex_ == a) currentRowIndex_ = b;
    else if (currentRowIndex_ == b) currentRowIndex_ = a;
    std::swap(rows_[a], rows_[b]);
    // The grid's current row follows the current row to its new position.
    if (currentRowIndex_ >= 0) grid_->SetCurrentRowIndex(currentRowIndex_);
    LayoutHeaders();
    headerColumn_->Refresh(false);
    headerColumn_->Update();
    grid_->Refresh(false);
    UpdateButtons();
}

// Stacks the headers in row order, starting above the column's top edge by the number of rows
// scrolled away, so that they line up with the grid's bands. It has to run again after each change
// of order, count or scroll position.
void LayerManager::LayoutHeaders() {
    if (rows_.empty()) return;
    int y = -kRowHeight * grid_->FirstRow();
    const int width = headerColumn_->GetClientSize().x;
    for (LayerRow* row : rows_) {
        Header* header = row->GetHeader();
        header->SetSize(0, y, width, kRowHeight);
        y += kRowHeight;
    }
}

// Repaints only the marked headers in view. A row outside the view keeps its mark until a later
// call finds it visible. With no rows, last is -1 and the loop does not run.
void LayerManager::RefreshDirtyHeaders() {
    const int last = std::min(grid_->LastVisibleRow(), static_cast<int>(rows_.size()) - 1);
    for (int i = std::max(0, grid_->FirstRow()); i <= last; ++i)
        if (rows_[i]->IsHeaderDirty()) {
            rows_[i]->SetHeaderDirty(false);
            rows_[i]->RefreshHeader();
        }
}

// Clears the rows' flags only: the store's selected flags, the headers on screen and the current
// row stay as they were. DeselectCurrent is the variant that writes and repaints.
void LayerManager::DeselectAllRows() {
    for (LayerRow* row : rows_) row->ClearSelected();
}

void LayerManager::DeselectCurrent() {
    // Every selected row, not only the current one: at most one row is ever selected.
    for (LayerRow* row : rows_)
        if (row->IsSelected()) row->SetSelected(false);
}

// Makes the row at a position current and tells the host; an index outside the rows means no
// current row. currentRow_ and currentRowIndex_ describe the same row and must be set together.
void LayerManager::SelectRow(int index) {
    DeselectCurrent();
    const bool valid = index >= 0 && index < static_cast<int>(rows_.size());
    currentRow_ = valid ? rows_[index] : nullptr;
    currentRowIndex_ = valid ? index : -1;
    if (currentRow_) {
        // Selecting makes it the grid's current row, which scrolls it into view.
        if (!currentRow_->IsSelected()) currentRow_->SetSelected(true);
        else grid_->SetCurrentRow(index);
        scrollBar_->UpdateThumb();
        scrollBar_->Refresh(true);
        scrollBar_->Update();
    }
    // Sent without a current row too, with -1, so that the host learns that nothing is selected.
    NotifyCurrentLayer(currentRow_ ? currentRow_->GetLayerId() : -1);
    UpdateButtons();
}

// Selects by layer id without notifying the host or updating the scroll bar, which SelectRow does.
// An unknown id leaves no row selected, a null current row and index -1.
void LayerManager::SelectLayer(int layerId) {
    DeselectCurrent();
    currentRow_ = FindRow(layerId);
    currentRowIndex_ = IndexOfLayer(layerId);
    if (currentRow_ && !currentRow_->IsSelected()) currentRow_->SetSelected(true);
    UpdateButtons();
}

void LayerManager::ClearCurrentRow() {
    currentRowIndex_ = -1;
    if (!rows_.empty()) SelectRow(-1);
}

// Can change the selection: when no row is selected, it selects the top one. Code that only wants
// to look should use GetCurrentLayerId, which reads the index and alters nothing.
LayerRow* LayerManager::GetCurrentRow() {
    if (rows_.empty()) return nullptr;
    if (currentRow_ && currentRow_->IsSelected()) return currentRow_;
    for (LayerRow* row : rows_)
        if (row->IsSelected()) return row;
    // None selected: the top row becomes the current row (and the only selected one).
    SelectLayer(rows_.front()->GetLayerId());
    return rows_.front();
}

int LayerManager::GetCurrentLayerId() const {
    if (currentRowIndex_ < 0 || currentRowIndex_ >= static_cast<int>(rows_.size())) return -1;
    return rows_[currentRowIndex_]->GetLayerId();
}

LayerRow* LayerManager::FindRow(int layerId) const {
    for (LayerRow* row : rows_)
        if (row->GetLayerId() == layerId) return row;
    return nullptr;
}

int LayerManager::IndexOfLayer(int layerId) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i]->GetLayerId() == layerId) return static_cast<int>(i);
    return -1;
}

int LayerManager::GetLayerIdAt(int index) const {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return -1;
    return rows_[index]->GetLayerId();
}

// The top row and an unknown id both give -1.
int LayerManager::PreviousLayerId(int layerId) const {
    const int i = IndexOfLayer(layerId);
    return i > 0 ? rows_[i - 1]->GetLayerId() : -1;
}

// An unknown id gives the top row, so a walk can start from -1: with ids 5, 3, 9 it yields 5, 3, 9
// and then -1.
int LayerManager::NextLayerId(int layerId) const {
    if (rows_.empty()) return -1;
    const int i = IndexOfLayer(layerId);
    if (i < 0) return rows_.front()->GetLayerId();
    return i + 1 < static_cast<int>(rows_.size()) ? rows_[i + 1]->GetLayerId() : -1;
}

int LayerManager::LastLayerId() const { return rows_.empty() ? -1 : rows_.back()->GetLayerId(); }

bool LayerManager::HasEnabledEffect() const {
    for (LayerRow* row : rows_) {
        // With a store, the layer is looked up afresh by id, and one the store does not know is
        // passed over. The row's own pointer serves only when there is no store.
        const Layer* layer = layerStore_ ? layerStore_->FindLayer(row->GetLayerId()) : row->GetLayer();
        if (layer && layer->HasEnabledEffect()) return true;
    }
    return false;
}

void LayerManager::SetLayerCaption(int layerId, const wxString& text) {
    if (LayerRow* row = FindRow(layerId)) row->GetHeader()->SetCaption(text);
}

void LayerManager::SetLayerUnlocked(int layerId, bool unlocked) {
    LayerRow* row = FindRow(layerId);
    if (!row) return;
    row->SetUnlocked(unlocked);
    // The frame selection shrinks to the current frame, whichever row was changed.
    selectionStart_ = selectionEnd_ = currentFrame_;
    grid_->RefreshRow(IndexOfLayer(layerId));
    headerColumn_->Refresh(false);
    headerColumn_->Update();
    row->RefreshHeader();
    if (row == currentRow_) UpdateButtons();
}

// Visibility is set first because SetLayerUnlocked does the repainting for both changes.
void LayerManager::SetLayerFlags(int layerId, bool visible, bool unlocked) {
    LayerRow* row = FindRow(layerId);
    if (!row) return;
    row->SetVisible(visible);
    SetLayerUnlocked(layerId, unlocked);
}

void LayerManager::RefreshLayerRow(int layerId) {
    const int i = IndexOfLayer(layerId);
    if (i >= 0) grid_->RefreshRow(i);
}

// Repaints a single cell at once. Through GetCurrentRow it may first select the top row.
void LayerManager::RedrawCurrentRowAt(int frame) {
    if (LayerRow* row = GetCurrentRow()) grid_->DrawRowNow(row->GetIndex(), frame);
}

wxString LayerManager::RowListText() const {
    wxString text;
    for (LayerRow* row : rows_) {
        const int position = IndexOfLayer(row->GetLayerId());
        text += wxString::Format("id = %d ", row->GetLayerId());
        text += position == currentRowIndex_ ? wxString::Format("depth = %d <--", position)
                                             : wxString::Format("depth = %d ", position);
        text += "\n";
    }
    return text;
}

void LayerManager::ShowRowList() const { ShowMessage(RowListText()); }

// Only asks the host to exchange the layer with the one above; the rows stay put until the host
// calls SwapRows. At the top the command still goes out, with otherLayerId -1.
void LayerManager::MoveLayerUp(int layerId) {
    CommandData data;
    data.kind = layerId;
    data.otherLayerId = PreviousLayerId(layerId);
    Send(LAYER_CMD_MOVE_LAYER, &data, this);
}

void LayerManager::MoveLayerDown(int layerId) {
    CommandData data;
    data.kind = layerId;
    data.otherLayerId = NextLayerId(layerId);
    Send(LAYER_CMD_MOVE_LAYER, &data, this);
}

void LayerManager::OnBackgroundLayer(wxCommandEvent&) { SendCommand(LAYER_CMD_BACKGROUND_LAYER); }

// The row goes only when the host answers the command with RemoveRow, and the command is sent only
// after a yes.
void LayerManager::OnDeleteLayer(wxCommandEvent&) {
    if (!currentRow_) return;
    LayerRow* row = GetCurrentRow();
    const wxString question = wxString::Format(_("Do you really want to delete the layer: %s?"), row->GetCaption());
    if (Ask(question)) SendCommand(LAYER_CMD_DELETE_LAYER);
}

void LayerManager::OnLayerUp(wxCommandEvent&) {
    if (currentRow_) MoveLayerUp(currentRow_->GetLayerId());
}

void LayerManager::OnLayerDown(wxCommandEvent&) {
    if (currentRow_) MoveLayerDown(currentRow_->GetLayerId());
}

// Relies on the host inserting the copy's row directly below the source before SendCommand
// returns: a source at 0 is expected to have its copy at 1. Position, layer and caption are read
// beforehand, while the rows are still unchanged.
void LayerManager::OnDuplicateLayer(wxCommandEvent&) {
    if (!currentRow_) return;
    LayerRow* r = GetCurrentRow();
    const int a = r->GetIndex();
    const Layer* source = r->GetHeader()->GetLayer();
    const wxString caption = r->GetCaption() + _(" - copy");
    // The command carries no layer id, so the source must be the current layer when it is sent.
    SelectLayer(r->GetLayerId());
    SendCommand(LAYER_CMD_DUPLICATE_LAYER);
    if (a + 1 >= static_cast<int>(rows_.size())) return;
    LayerRow* n = rows_[a + 1];
    const int newId = n->GetLayerId();
    n->SetCaption(caption);
    if (layerStore_ && source) {
        // The shapes go to the new row's own layer (never to a position that may be out of step).
        if (layerStore_->FindLayer(newId)) {
            wxBeginBusyCursor();
            layerStore_->CopyLayerShapes(source, newId, newId, frameCount_);
            wxEndBusyCursor();
        }
    }
    SelectLayer(newId);
    // The shapes arrived after the row was added, so its band has to be painted again.
    RefreshLayerRow(newId);
}
