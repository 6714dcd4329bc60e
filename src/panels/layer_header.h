// The header row at the left end of one layer's row: the colour swatch, the caption field and the
// reset, copy/paste-effects, hide and lock buttons. It keeps its own copies of the layer's
// selected, visible and unlocked state and colour, and reports every user action as a command
// through its layer manager; it never changes the layer itself.
#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

#include "panels/panel_buttons.h"

class Layer;
class MyColorCtrl;
class LayerManager;
class LayerRow;
class MyBitmapButton1;
class MyBitmapToggleButton1;
class MyMenuPopup;
class wxColourPickerEvent;
class wxTextCtrl;

class Header : public wxWindow {
public:
    enum {
        ID_CAPTION = 0,
        ID_HIDE = 15,
        ID_LOCK = 16,
        ID_COPY_PASTE = 17,
        ID_RESET = 18,
        ID_COPY_EFFECTS = 23,
        ID_PASTE_EFFECTS = 24,
        ID_EFFECTS_TO_ALL = 25,
        ID_COLOUR = 26,
    };
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 18;
    static constexpr int kCaptionLimit = 64;

    Header(LayerRow* row, LayerManager* manager, wxWindow* parent);
    ~Header() override;

    // The layer this header shows (-1: none); the window id is left alone.
    void SetLayerId(int id) { layerId_ = id; }
    int GetLayerId() const { return layerId_; }
    void SetVisible(bool visible);
    void SetUnlocked(bool unlocked);
    void SetSelected(bool selected) { selected_ = selected; }
    bool IsSelected() const { return selected_; }
    bool IsLayerVisible() const { return visible_; }
    bool IsLayerUnlocked() const { return unlocked_; }
    void GetColour(unsigned char rgb[3]) const;
    // Has every effect of a colour the user picked (the header's colour, the current layer, the
    // grid's row and the colour command); the colour button keeps the colour it shows.
    void SetColour(unsigned char r, unsigned char g, unsigned char b);
    wxString GetCaption() const;
    // Replaces the caption; no repaint, no command.
    void SetCaption(const wxString& text);
    // Runs the Enter handling when the caption differs from the committed one.
    void CommitCaption();
    void ResetBackground();
    static void RandomColour(unsigned char rgb[3]);
    Layer* GetLayer() const { return layer_; }
    const wxString& GetCommittedCaption() const { return committedCaption_; }

    wxTextCtrl* GetCaptionCtrl() const { return captionCtrl_; }
    MyBitmapButton1* GetResetButton() const { return resetButton_; }
    MyBitmapButton1* GetCopyPasteButton() const { return copyPasteButton_; }
    MyBitmapToggleButton1* GetHideButton() const { return hideButton_; }
    MyBitmapToggleButton1* GetLockButton() const { return lockButton_; }
    MyColorCtrl* GetColourCtrl() const { return colourCtrl_; }
    MyMenuPopup* GetEffectsMenu() const { return effectsMenu_; }
    // What the header paints, into `dc` of the header's size.
    void Draw(wxDC& dc);

private:
    void OnToggleLock(wxCommandEvent& event);
    void OnToggleHide(wxCommandEvent& event);
    void OnCopyPasteEffects(wxCommandEvent& event);
    void OnResetLayer(wxCommandEvent& event);
    void OnColourChanged(wxColourPickerEvent& event);
    void OnTextEnter(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void CommitText();
    static void SetToggle(MyBitmapToggleButton1* button, bool value);

    wxTextCtrl* captionCtrl_ = nullptr;
    wxString committedCaption_;
    MyBitmapButton1* resetButton_ = nullptr;
    MyBitmapButton1* copyPasteButton_ = nullptr;
    MyBitmapToggleButton1* lockButton_ = nullptr;
    MyBitmapToggleButton1* hideButton_ = nullptr;
    wxWindow* parent_;
    bool selected_ = false;
    bool visible_ = true;
    bool unlocked_ = true;
    LayerManager* manager_;
    LayerRow* row_;
    unsigned char colour_[3] = {0, 0, 0};
    int rowIndex_ = 0;
    int layerId_ = -1;
    wxBitmap bitmapHidden_, bitmapResetLayer_, bitmapCopyPasteEffects_, bitmapVisible_, bitmapLock_, bitmapUnlock_;
    Layer* layer_ = nullptr;
    MyMenuPopup* effectsMenu_ = nullptr;
    MyColorCtrl* colourCtrl_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
