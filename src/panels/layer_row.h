// One row of the layer manager: the record that binds a layer of the store to its header row and
// to its band in the shape grid, and the borderless panel that holds the shape grid.
#pragma once

#include <wx/panel.h>
#include <wx/string.h>

class Header;
class Layer;
class LayerManager;
class vopDisplay;
class wxScrollWinEvent;

// The rows panel: holds the shape grid as its only child and keeps it filling the panel.
class vopPanel : public wxPanel {
public:
    explicit vopPanel(wxWindow* parent);
    ~vopPanel() override;
    // The grid that thumb-track scroll events are forwarded to; null forwards nothing.
    void SetDisplay(vopDisplay* display) { display_ = display; }
    vopDisplay* GetDisplay() const { return display_; }

private:
    void OnScroll(wxScrollWinEvent& event);
    void OnSize(wxSizeEvent& event);
    vopDisplay* display_ = nullptr;
};

class LayerRow {
public:
    // Creates the row's header, hidden, as a child of `headerParent`. A layer id of -1 starts
    // unlocked and visible without asking the store.
    LayerRow(LayerManager* manager, Layer* layer, int layerId, wxWindow* headerParent, vopDisplay* display);
    ~LayerRow();
    LayerRow(const LayerRow&) = delete;
    LayerRow& operator=(const LayerRow&) = delete;

    // Selecting writes the layer's selected flag and makes the row the grid's current row; the same
    // value again changes nothing.
    void SetSelected(bool selected);
    // Clears the flag quietly: no repaint, the layer is not written.
    void ClearSelected();
    void SetUnlocked(bool unlocked);
    void SetVisible(bool visible);
    // Position in the manager's rows; the number of rows when the row is not among them.
    int GetIndex() const;
    void SetLayerId(int id);
    void SetCaption(const wxString& text);
    wxString GetCaption() const;
    void SetColour(unsigned char r, unsigned char g, unsigned char b);
    void GetColour(unsigned char rgb[3]) const;
    void SetFrameRate(int fps) { frameRate_ = fps; }
    int GetFrameRate() const { return frameRate_; }
    void RefreshHeader();
    void MoveHeader(int y);
    void ShowHeader();

    Header* GetHeader() const { return header_; }
    Layer* GetLayer() const { return layer_; }
    int GetLayerId() const { return layerId_; }
    bool IsSelected() const { return selected_; }
    bool IsVisible() const { return visible_; }
    bool IsUnlocked() const { return unlocked_; }
    bool IsHeaderDirty() const { return headerDirty_; }
    void SetHeaderDirty(bool dirty) { headerDirty_ = dirty; }

private:
    Header* header_ = nullptr;
    vopDisplay* display_;
    LayerManager* manager_;
    int layerId_;
    bool headerDirty_ = false;
    Layer* layer_;
    bool selected_ = false;
    bool visible_ = true;
    bool unlocked_ = true;
    int frameRate_ = 25;
};
