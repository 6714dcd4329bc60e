// The editor panel: the main window's client area. Its own docking manager holds the player in
// the centre, the tool panel at the left (load button, effect choice, "Strength", "Feather" and
// "Padding" sliders, launch button) and the video toolbar at the bottom. The effect choice and
// the three sliders are the program's effect settings; the player reads them here.
#pragma once

#include <atomic>

#include <wx/aui/aui.h>
#include <wx/panel.h>

#include "core/command_ids.h"

class MyBitmapButton1;
class MyFrame;
class MyRadioButton;
class MyScrolledWindow;
class MySlider;
class Player;
class VideoToolbar;
template <class T>
class MyScrollBar;

class PlayerContainer : public wxPanel {
public:
    PlayerContainer(wxWindow* parent, MyFrame* frame, int editorMode);
    ~PlayerContainer() override;

    Player* GetPlayer() const { return player_; }
    VideoToolbar* GetVideoToolbar() const { return videoToolbar_; }
    wxAuiManager& GetManager() { return manager_; }
    wxPanel* GetToolPanel() const { return toolPanel_; }
    MyBitmapButton1* GetLoadButton() const { return loadButton_; }
    MyBitmapButton1* GetLaunchButton() const { return launchButton_; }
    MyRadioButton* GetEffectChoice() const { return effectChoice_; }
    MyRadioButton* GetZoomChoiceControl() const { return zoomChoice_; }
    MySlider* GetStrengthSlider() const { return strengthSlider_; }
    MySlider* GetFeatherSlider() const { return featherSlider_; }
    MySlider* GetPaddingSlider() const { return paddingSlider_; }

    void ShowVideoToolbar(bool show);
    void EnableVideoToolbar(bool enable);
    void FitVideoToolbar();
    void SetFrameCount(int frame, int count);
    int GetFrameCount() const { return frameCount_; }
    void StoreFrameCount(int count) { frameCount_ = count; }

    // Effect settings, as the controls hold them (also read on the playback thread).
    int GetEffect() const { return effect_; }
    int GetStrength() const { return strength_; }
    int GetFeather() const { return feather_; }
    int GetPadding() const { return padding_; }
    // The effect choice (0 Check, 1 Blur, 2 Pixelate; another value is ignored), as if chosen.
    void SetEffect(int effect);
    void SetStrength(int value);
    void SetFeather(int value);
    void SetPadding(int value);
    int GetZoomChoice() const;

    // Commands to the main frame's dispatcher.
    void GoToFrame(int n);
    void TogglePlay();
    void SendViewCommand(int subCode);
    void SendCommand(int id);
    void SendSimpleCommand(int id);
    void SendTextCommand(int kind, const wxString& text);
    void SendTrackingCommand(int id);

    // Event handlers.
    void OnSize(wxSizeEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnLoadFile(wxCommandEvent& event);
    void OnLaunch(wxCommandEvent& event);
    void OnZoomChoice(wxCommandEvent& event);
    void OnEffectChoice(wxCommandEvent& event);
    void OnEffectSlider(wxCommandEvent& event);
    void OnFrameEntered(wxCommandEvent& event);
    void OnSkipEvent(wxEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}

private:
    void CopySettingsFromControls();
    void DispatchSimple(int id);

    Player* player_ = nullptr;
    MyRadioButton* zoomChoice_ = nullptr;
    MyRadioButton* effectChoice_ = nullptr;
    MySlider* strengthSlider_ = nullptr;
    MySlider* featherSlider_ = nullptr;
    MySlider* paddingSlider_ = nullptr;
    wxPanel* toolPanel_ = nullptr;
    wxAuiManager manager_;
    VideoToolbar* videoToolbar_ = nullptr;
    MyBitmapButton1* loadButton_ = nullptr;
    MyBitmapButton1* launchButton_ = nullptr;
    int frameCount_ = 0;
    MyFrame* frame_;
    int toolPanelHeight_ = 100;
    int toolPanelWidth_ = 124;
    int editorMode_;
    MyScrolledWindow* scrolledWindow_ = nullptr;
    MyScrollBar<wxPanel>* scrollBar_ = nullptr;

    // Copies of the control values, written on the GUI thread, read on any thread.
    std::atomic<int> effect_{0};
    std::atomic<int> strength_{4};
    std::atomic<int> feather_{4};
    std::atomic<int> padding_{4};

    wxDECLARE_EVENT_TABLE();
};
