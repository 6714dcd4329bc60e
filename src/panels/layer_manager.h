// The layer editor's panel: a button bar (layer buttons, timeline zoom, bookmarks) and the timeline
// ruler on top; below, the header column with one header row per layer beside the shape grid, and
// a thin vertical scroll bar. It keeps the current frame, the frame selection, the zoom, the
// per-frame bookmarks and the current row, and reports what the user does to its host.
#pragma once

#include <functional>
#include <vector>

#include <wx/panel.h>

#include "controls/scroll_bar.h"
#include "panels/panel_commands.h"

class Layer;
class LayerRow;
class LayerStore;
class MyBitmapButton1;
class MySlider;
class TimeLine;
class layerDisplay;
class vopDisplay;
class vopPanel;

class LayerManager : public wxPanel {
public:
    // Window ids of the button bar.
    enum {
        ID_ZOOM_SLIDER = 1,
        ID_NEW_LAYER = 3,
        ID_BACKGROUND_LAYER = 4,
        ID_DELETE_LAYER = 5,
        ID_LAYER_UP = 6,
        ID_LAYER_DOWN = 7,
        ID_DUPLICATE_LAYER = 8,
        ID_ZOOM_OUT = 12,
        ID_ZOOM_IN = 13,
        ID_BOOKMARK = 27,
        ID_PREVIOUS_BOOKMARK = 28,
        ID_NEXT_BOOKMARK = 29,
        ID_CLEAR_BOOKMARKS = 30,
    };
    static constexpr int kRowHeight = 18;
    static constexpr int kBarWidth = 350;
    static constexpr int kBarHeight = 26;

    // Asks a yes/no question; true for yes.
    using Question = std::function<bool(const wxString& text)>;

    // The store and the host are not owned and must outlive the panel.
    LayerManager(wxWindow* parent, LayerPanelsHost* host, LayerStore* store, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);
    ~LayerManager() override;

    // Zoom.
    void ZoomToFit();
    void ApplyZoom();
    float GetPixelsPerFrame() const;
    void CentreCurrentFrame();
    void CentreCurrentFrameAndNotify();
    float GetZoom() const { return zoom_; }
    bool IsFitToWidth() const { return fitToWidth_; }

    // Frames and selection.
    void SetFrameCount(int n);
    void SetFrameRate(float rate);
    void SetFps(int fps);
    bool SetCurrentFrame(int frame);
    void SetFollowFrame(bool follow);
    void SetSelectionStart(int a);
    void SetSelectionEnd(int b);
    // -1 keeps an end.
    void SetSelection(int a, int b);
    void CollapseSelection();
    void GetSelection(int* first, int* last) const;
    int GetFirstVisibleFrame() const;
    int GetLastVisibleFrame() const;
    int GetFirstVisibleRow() const;
    int GetLastVisibleRow() const;
    void BindDragMotion();
    void UnbindDragMotion();

    // Bookmarks.
    void AllocateBookmarks();
    void FreeBookmarks();
    bool IsBookmarked(int frame) const;
    int GetBookmarkCount() const { return bookmarkCount_; }

    // Control states.
    void Reset();
    void EnableControls();
    void DisableControls();
    void UpdateButtons();
    void ShowTimelineControls();
    void HideTimelineControls();
    void DisableChildren();

    // Rows.
    void AddRow(Layer* layer, int layerId, int index);
    void RemoveRow(int index);
    void SwapRows(int a, int b);
    void LayoutHeaders();
    void RefreshDirtyHeaders();
    void DeselectAllRows();
    void SelectRow(int index);
    void SelectLayer(int layerId);
    void ClearCurrentRow();
    LayerRow* GetCurrentRow();
    int GetCurrentRowIndex() const { return currentRowIndex_; }
    int GetCurrentLayerId() const;
    LayerRow* FindRow(int layerId) const;
    int IndexOfLayer(int layerId) const;
    int GetLayerIdAt(int index) const;
    int PreviousLayerId(int layerId) const;
    int NextLayerId(int layerId) const;
    int LastLayerId() const;
    bool HasEnabledEffect() const;
    void SetLayerCaption(int layerId, const wxString& text);
    void SetLayerUnlocked(int layerId, bool unlocked);
    void SetLayerFlags(int layerId, bool visible, bool unlocked);
    void RefreshLayerRow(int layerId);
    void RedrawCurrentRowAt(int frame);
    wxString RowListText() const;
    void ShowRowList() const;
    void MoveLayerUp(int layerId);
    void MoveLayerDown(int layerId);

    // Commands to the host.
    void GoToFrame(int frame);
    void SendCommand(int id);
    void SendLayerCommand(int layerId, int id);
    void SendResetLayer(int layerId);
    void SendLayerFrame(int layerId, int frame);
    void SendLayerText(int layerId, const wxString& text);
    void NotifyCurrentLayer(int layerId);
    void NotifyCaptionChanged(int layerId, const wxString& text);
    void NotifyColourChanged();
    void NotifyZoomChanged();
    void NotifyViewScrolled();
    void NotifyBookmarksChanged();
    // The grid's own commands (mask update and reset), sent with the grid as sender.
    void SendGridCommand(int id);

    // Called by the grid after its view moved: the headers and the ruler follow.
    void OnGridScrolled();

    // Questions (delete layer, clear bookmarks, reset layer) go through this hook; by default the
    // program's message dialog asks.
    void SetQuestion(Question question) { question_ = std::move(question); }
    bool Ask(const wxString& text);

    // What the grid, the rows and the headers read.
    LayerStore* GetLayerStore() const { return layerStore_; }
    LayerPanelsHost* GetHost() const { return host_; }
    bool IsPlaying() const { return host_ && host_->IsPlaying(); }
    const std::vector<LayerRow*>& GetRows() const { return rows_; }
    vopDisplay* GetGrid() const { return grid_; }
    TimeLine* GetTimeLine() const { return timeLine_; }
    layerDisplay* GetHeaderColumn() const { return headerColumn_; }
    vopPanel* GetRowsPanel() const { return rowsPanel_; }
    MySlider* GetZoomSlider() const { return sliderZoom_; }
    wxWindow* GetButton(int id) const;
    int GetCurrentFrame() const { return currentFrame_; }
    int GetFrameCount() const { return frameCount_; }
    int GetFps() const { return fps_; }
    float GetFrameRate() const { return frameRate_; }
    int GetSelectionStart() const { return selectionStart_; }
    int GetSelectionEnd() const { return selectionEnd_; }
    bool IsScrubOnly() const { return scrubOnly_; }
    void ClearScrubOnly() { scrubOnly_ = false; }
    bool IsFollowFrame() const { return followFrame_; }
    // Visible height of the rows area.
    int RowsAreaHeight() const;

private:
    void OnZoomSlider(wxCommandEvent& event);
    void OnZoom(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnBackgroundLayer(wxCommandEvent& event);
    void OnDeleteLayer(wxCommandEvent& event);
    void OnLayerUp(wxCommandEvent& event);
    void OnLayerDown(wxCommandEvent& event);
    void OnDuplicateLayer(wxCommandEvent& event);
    void OnToggleBookmark(wxCommandEvent& event);
    void OnPreviousBookmark(wxCommandEvent& event);
    void OnNextBookmark(wxCommandEvent& event);
    void OnClearBookmarks(wxCommandEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnDragMotion(wxMouseEvent& event);
    void Send(int id, const CommandData* data, wxObject* sender);
    void EnableBookmarkSearch(bool enable);
    void DeselectCurrent();
    void MakeCurrent(LayerRow* row);
    void ClampedSelection(int* first, int* last) const;

    wxPanel* buttonBar_ = nullptr;
    wxPanel* topBar_ = nullptr;
    layerDisplay* headerColumn_ = nullptr;
    vopPanel* rowsPanel_ = nullptr;
    vopDisplay* grid_ = nullptr;
    TimeLine* timeLine_ = nullptr;
    MyScrollBar<wxPanel>* scrollBar_ = nullptr;
    wxPanel* rowsArea_ = nullptr;
    wxPanel* mainPanel_ = nullptr;
    float zoom_ = 0.0f;
    int currentFrame_ = 0;
    bool fitToWidth_ = true;
    bool followFrame_ = false;
    LayerStore* layerStore_;
    int frameCount_ = 0;
    bool scrubOnly_ = false;
    int fps_ = 25;
    int selectionStart_ = 0;
    int selectionEnd_ = 0;
    LayerPanelsHost* host_;
    float frameRate_ = 1.0f;
    LayerRow* currentRow_ = nullptr;
    std::vector<unsigned char> bookmarks_;
    int bookmarkCount_ = 0;
    int currentRowIndex_ = -1;
    MyBitmapButton1* buttonZoomOut_ = nullptr;
    MyBitmapButton1* buttonZoomIn_ = nullptr;
    MySlider* sliderZoom_ = nullptr;
    MyBitmapButton1* buttonNewLayer_ = nullptr;
    MyBitmapButton1* buttonBackgroundLayer_ = nullptr;
    MyBitmapButton1* buttonDeleteLayer_ = nullptr;
    MyBitmapButton1* buttonLayerUp_ = nullptr;
    MyBitmapButton1* buttonLayerDown_ = nullptr;
    MyBitmapButton1* buttonDuplicateLayer_ = nullptr;
    MyBitmapButton1* buttonBookmark_ = nullptr;
    MyBitmapButton1* buttonPreviousBookmark_ = nullptr;
    MyBitmapButton1* buttonNextBookmark_ = nullptr;
    MyBitmapButton1* buttonClearBookmarks_ = nullptr;
    std::vector<LayerRow*> rows_;
    Question question_;

    wxDECLARE_EVENT_TABLE();
};
