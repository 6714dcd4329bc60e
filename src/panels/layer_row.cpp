/*
 * Binds a layer to its header and its grid band by keeping the selected, unlocked and visible
 * flags in the row and passing each change on to the header. Selecting goes further: it also
 * writes the store and then moves the grid's current row. Setters that change the header's look
 * mark it dirty, and the manager repaints marked headers later. The panel class forwards thumb
 * scrolling to the grid and resizes it.
 */
#include "panels/layer_row.h"

#include <wx/sizer.h>

#include "controls/bitmap_toggle_buttons.h"
#include "layers/layer.h"
#include "layers/layer_store.h"
#include "panels/layer_header.h"
#include "panels/layer_manager.h"
#include "panels/panel_commands.h"
#include "panels/shape_grid.h"

vopPanel::vopPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel") {
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, &vopPanel::OnScroll, this);
    Bind(wxEVT_SIZE, &vopPanel::OnSize, this);
}

vopPanel::~vopPanel() = default;

void vopPanel::OnScroll(wxScrollWinEvent& event) {
    PanelTrace("vopPanel::OnScroll");
    if (display_) display_->OnScroll(event);
    // Skipping lets wxWidgets carry on with its own handling of the event.
    event.Skip();
}

void vopPanel::OnSize(wxSizeEvent& event) {
    // The grid fills the panel.
    const wxWindowList& children = GetChildren();
    // Only the first child is resized, so the grid must be created before any other child.
    if (!children.empty()) children.front()->SetSize(GetClientSize());
    event.Skip();
}

LayerRow::LayerRow(LayerManager* manager, Layer* layer, int layerId, wxWindow* headerParent, vopDisplay* display)
    : display_(display), manager_(manager), layerId_(layerId), layer_(layer) {
    header_ = new Header(this, manager, headerParent);
    header_->Hide();
    header_->SetLayerId(layerId);
    LayerStore* store = manager->GetLayerStore();
    // An id of -1 or one missing from the store starts unlocked and visible.
    const bool known = layerId != -1 && store && store->FindLayer(layerId);
    SetUnlocked(known ? store->IsLayerUnlocked(layerId) : true);
    SetVisible(known ? store->IsLayerVisible(layerId) : true);
}

// The header is a child window of the header column, not of the row, so it would stay there if the
// row did not destroy it.
LayerRow::~LayerRow() { header_->Destroy(); }

void LayerRow::SetSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    headerDirty_ = true;
    header_->SetSelected(selected);
    header_->Refresh(false);
    header_->Update();
    if (LayerStore* store = manager_->GetLayerStore()) store->SetLayerSelected(layerId_, selected ? 1 : 0);
    // GetIndex searches the manager's rows, so a row has to be inserted there before it is
    // selected.
    if (selected && display_) display_->SetCurrentRow(GetIndex());
}

void LayerRow::ClearSelected() {
    if (!selected_) return;
    selected_ = false;
    header_->SetSelected(false);
    headerDirty_ = true;
}

void LayerRow::SetUnlocked(bool unlocked) {
    unlocked_ = unlocked;
    header_->SetUnlocked(unlocked);
    headerDirty_ = true;
}

void LayerRow::SetVisible(bool visible) {
    visible_ = visible;
    header_->SetVisible(visible);
    headerDirty_ = true;
}

int LayerRow::GetIndex() const {
    const std::vector<LayerRow*>& rows = manager_->GetRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == this) return static_cast<int>(i);
    // One past the last row, which the grid's DrawRow rejects as out of range.
    return static_cast<int>(rows.size());
}

void LayerRow::SetLayerId(int id) {
    layerId_ = id;
    header_->SetLayerId(id);
}

void LayerRow::SetCaption(const wxString& text) {
    header_->SetCaption(text);
    RefreshHeader();
}

wxString LayerRow::GetCaption() const { return header_->GetCaption(); }

void LayerRow::SetColour(unsigned char r, unsigned char g, unsigned char b) { header_->SetColour(r, g, b); }

void LayerRow::GetColour(unsigned char rgb[3]) const { header_->GetColour(rgb); }

void LayerRow::RefreshHeader() {
    header_->Refresh(false);
    header_->Update();
}

// The -1 sizes with this flag keep the present width and height.
void LayerRow::MoveHeader(int y) { header_->SetSize(0, y, -1, -1, wxSIZE_USE_EXISTING); }

void LayerRow::ShowHeader() { header_->Show(); }
