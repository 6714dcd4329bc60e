// The program's one top-level window: the owner-drawn menu bar, the main panel whose docking
// manager holds the editor panel (player, tool panel, video toolbar), the status bar with three
// fields, the open media's state, the decoder lock and the playback worker. Every navigation,
// playback and mask command goes through MyFrame::Dispatch.
#pragma once

#include <functional>
#include <memory>

#include <wx/aui/aui.h>
#include <wx/frame.h>

#include "core/command_dispatcher.h"
#include "app/player_host.h"

class AIFaceMasker;
class FaceDetector;
class MyFileHistory;
class MyMenuBar;
class MyMenuPopup;
class MyStaticText;
class Player;
class PlayerContainer;
class VideoToolbar;
class wxLocale;
class wxStatusBar;
struct DecoderContext;
struct LayerBuffers;
struct ShortcutAction;
class wxKeyEvent;

// The docking manager of the main panel; no behaviour of its own.
class MyManager : public wxAuiManager {
public:
    using wxAuiManager::wxAuiManager;

private:
    wxDECLARE_EVENT_TABLE();
};

// Start values and saved view state of the frame.
struct FrameDefaults {
    int toolValues[8] = {};
    int zoomMode = 0;
    int frame = 0;
    int value1 = 0, value2 = 0;
    wxString framePerspective;
    wxString panelPerspective;
    int value3 = 0, value4 = 0;
    wxString text;
};

// The window-size preset, 0 (free) to 3, advanced by Ctrl+R.
extern int sizePreset;
// Width and height of preset 1 to 3 (1600 x 900, 1200 x 900, 1024 x 1024); 0 x 0 for preset 0.
wxSize SizePresetSize(int preset);

// Places of the three status fields for a client width: x positions 10, T + 10, 2T + 10 with
// T = width / 3, widths T - 10, T - 10 and (after a resize) T - 30, none below 0.
struct StatusFieldLayout {
    int x[3];
    int width[3];
};
StatusFieldLayout ComputeStatusFieldLayout(int clientWidth, bool afterResize);

class MyFrame : public wxFrame,
                public PlayerHost,
                private DispatchDecoder,
                private DispatchPlayer,
                private DispatchView {
public:
    static constexpr int kMenuBarHeight = 25;
    static constexpr int kStatusBarHeight = 40;

    MyFrame(const wxString& title, const wxPoint& position, const wxSize& size, wxLocale* locale,
            const wxString& programFolder, const wxString& dataFolder, int editorMode);
    ~MyFrame() override;

    // After construction: loads the settings and opens the file named, when there is one.
    void Start(const wxString& path);

    // The frame's command dispatcher: by event (id, client data = CommandData*) or directly.
    void Dispatch(wxCommandEvent& event);
    void Dispatch(int id, const CommandData* data) { dispatcher.Dispatch(id, data); }
    void GoToFrame(int n) { dispatcher.GoToFrame(n); }
    void CreatePlayThread(int mode, float fps) { dispatcher.CreatePlayThread(mode, fps); }
    void KillPlayThread() { dispatcher.KillPlayThread(); }
    void WaitForPlayThread() { dispatcher.WaitForPlayThread(); }
    CommandDispatcher& GetDispatcher() { return dispatcher; }
    bool IsPlaying() override { return dispatcher.HasWorker(); }
    int GetCurrentFrame() const { return dispatcher.GetCurrentFrame(); }
    int GetFrameCount() const { return dispatcher.GetFrameCount(); }
    bool IsMediaLoaded() const { return dispatcher.IsMediaLoaded(); }
    PlayerHost* GetPlayerHost() { return this; }

    // Media. OpenMedia opens a still image, or a video probed and prepared with the external tools
    // and then decoded (OpenMediaWithTools below).
    // kind: 0 detect, 1 still image, 3 video. False (after a message) when nothing was opened.
    bool OpenMedia(const wxString& path, int kind);
    // Stops playback (waiting for the worker, holding no lock), closes the decoder and frees the
    // media; the menus and buttons that need media are disabled.
    void CloseMedia();
    void OpenVideoDialog();
    void DisableMediaMenuItems();
    void EnableMediaMenuItems();

    // Operations the menu commands, the settings file and the update check fill in.
    void LoadSettings();
    void SaveSettings();
    int CheckForUpdate() { return RunUpdateCheckNow(); }
    void ExportVideoDialog();
    void ExportImageDialog();
    void CountUsageAction(int action);
    void SetFaceDetector(FaceDetector* detector) { faceDetector = detector; }

    // Layout and status.
    int GetStatusBarHeight() const;
    wxSize GetMediaSize() const { return wxSize(width, height); }
    void InitDefaults();
    void SaveViewState();
    void RestoreViewState();
    wxString GetSequenceFileName(int index) const;
    const wxString& GetDataFolder() const { return dataFolder; }
    void RepaintPlayer() override;
    void SendCommand(int id);
    // Recomputes the menus, buttons and status texts as the idle update does.
    void RefreshInterfaceState();
    const wxString& GetStatusText(int field) const;

    // Event handlers.
    void OnMenuExit(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnOpenImage(wxCommandEvent& event);
    void OnOpenVideo(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnExportImage(wxCommandEvent& event);
    void OnExportGif(wxCommandEvent& event);
    void OnClipboardCommand(wxCommandEvent&) {}
    void OnAbout(wxCommandEvent& event);
    void OnCheckForUpdate(wxCommandEvent& event);
    void OnLanguage(wxCommandEvent& event);
    void OnCopyToClipboard(wxCommandEvent& event);
    void OnToolSettings(wxCommandEvent& event);
    void OnForwardToPlayer(wxCommandEvent& event);
    void OnForwardToPanel(wxCommandEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnDropFiles(wxDropFilesEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnUpdateClipboardUI(wxUpdateUIEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnRecentFile(wxCommandEvent& event);

    // PlayerHost.
    void Dispatch(int commandId, PlayerCommand* data) override;
    AIFaceMasker* GetFaceMasker() override { return faceMasker; }
    int GetEffectIndex() override;
    int GetStrength() override;
    int GetFeather() override;
    int GetPadding() override;
    void LockDecoder() override { dispatcher.LockDecoder(); }
    void UnlockDecoder() override { dispatcher.UnlockDecoder(); }
    int GetTrackingBaseFrame() override { return dispatcher.GetTrackingBaseFrame(); }
    void ReportDetectionFailure(const wxString& text) override;

    // Fields.
    std::atomic<int> fetchCount{0};  // frames fetched from the decoder
    MyMenuPopup* recentVideosMenu = nullptr;
    MyMenuPopup* recentImagesMenu = nullptr;
    PlayerContainer* playerContainer = nullptr;
    Player* player = nullptr;
    AIFaceMasker* faceMasker = nullptr;
    wxString title;
    wxString dataFolder;
    wxString programFolder;
    MyManager manager;
    MyMenuBar* menuBar = nullptr;
    wxPanel* mainPanel = nullptr;
    MyMenuPopup* fileMenu = nullptr;
    MyMenuPopup* helpMenu = nullptr;
    MyMenuPopup* settingsMenu = nullptr;
    wxStatusBar* statusBar = nullptr;
    MyStaticText* statusTexts[3] = {};
    MyFileHistory* recentVideos = nullptr;
    MyFileHistory* recentImages = nullptr;
    DecoderContext* decoder = nullptr;
    float fps = 0.0f;
    int nextFrameDecoding = 1;
    int width = 0, height = 0;
    int mediaKind = 0;
    FrameDefaults defaults, viewState;
    wxPoint windowPos{0, 0};
    wxSize windowSize{0, 0};
    wxSize normalSize{0, 0};
    bool imageLoaded = false;
    bool videoLoaded = false;
    int editorMode = 0;
    wxString mediaPath;
    LayerBuffers* layerBuffers = nullptr;
    bool maskToolHelpShown = false;
    bool built = false;  // every step of the construction ran
    int fetchFailures = 0;
    int detectionFailuresShown = 0;
    bool closeButtonEnabled = true;
    // A numbered image sequence: folder, prefix, number format, first number and suffix.
    wxString sequenceFolder, sequencePrefix, sequenceFormat = "%04d", sequenceSuffix;
    int sequenceFirst = 0;

    // Where the frame's messages go; null: the program's message box. Tests collect them here.
    static std::function<void(const wxString&)> messageHook;
    // Tests: told of every frame counter update (GUI thread), with the frame shown.
    static std::function<void(int frame)> countersHook;
    static void ShowText(const wxString& text);

    // ---- Media opening with the external tools, settings file, menu commands, update check ----
    // (main_frame_media.cpp and main_frame_commands.cpp)
    // The full open: closes what is open, probes and prepares a video with ffprobe/ffmpeg into
    // the per-user folder, opens the decoder with its progress window, creates the masker, shows
    // frame 0 with its faces hidden and records the file in its recent list. kind: 0 detect,
    // 1 still image, 3 video, the kind the caller's selector or list offers; the file's content
    // decides what it opens as (a picture is an image whatever the kind; with kind 1 a file that
    // is neither a picture nor like a video is refused as not an image). On false a message was
    // shown (lastOpenFailure holds the code) and nothing is open; mediaKind is 1 when the file was
    // found to be a picture.
    bool OpenMediaWithTools(const wxString& path, int kind);
    // Stops playback first, closes the decoder, frees the media, deletes the temporary videos and
    // disables the commands that need media. Nothing happens while nothing is open.
    void CloseMediaWithTools();
    // The one media teardown, shared by closing media and destroying the window: stops the worker,
    // closes the decoder, deletes the temporary videos, has the player let go of the media and
    // frees the masker and the layer buffers. WindowDestroyed stops the worker without window
    // updates and leaves the player (being destroyed with the window) alone but for its pointer to
    // the layer buffers.
    enum class MediaRelease { Close, WindowDestroyed };
    void ReleaseMedia(MediaRelease how);
    // The file selectors (kind 1 image, 3 video; the load button passes fromLoadButton), a
    // recent-files command (ids 266-275, 286-295) and a dropped file.
    void ChooseAndOpenMedia(int kind, bool fromLoadButton);
    void OpenRecentEntry(int id);
    void OpenDroppedFile(const wxString& path);
    void EnableVideoMenuItems();
    void EnableImageMenuItems();
    bool HasCurrentPolygon() const;
    // The settings file: LoadSettingsFile is true when there was no file (defaults applied).
    bool LoadSettingsFile();
    void SaveSettingsFile();
    // The update check (codes of UpdateCheckCode) and the command that reports its outcome.
    int RunUpdateCheckNow();
    void ShowUpdateCheckOutcome();
    // Menu commands: the exports (imageOnly: the image export whatever is open), the language and
    // about dialogs, the tool settings and the clipboard.
    void ExportCommand(bool imageOnly);
    void LanguageCommand();
    void AboutCommand();
    void ToolSettingsCommand();
    void CopyToClipboardCommand();
    void SetTitleSuffix(const wxString& text);
    void ShowMediaNameInTitle();

    wxString audioPath;        // the extracted audio track; empty when the video has none
    wxString videoPath;        // the file the decoder reads
    wxString mediaFolder, mediaFileName, mediaBaseName;
    wxString lastSelectedPath;
    wxString lastVersionProposed;
    int lastOpenFailure = -1;  // code of the last failed open (0 to 9), -1 after a success
    wxString lastOpenReason;   // the file and the reason of the last failed open, for the messages
    // Tests: answers the frame's yes/no questions (returns wxID_YES or another id), watches the
    // probing progress, and stands for the file selectors (returns the chosen path or "").
    static std::function<int(const wxString& text)> questionHook;
    static std::function<void(int value)> progressHook;
    static std::function<wxString(int kind)> fileChooserHook;
    // A frame request found the table the decoder read from the packets wrong (any thread, the
    // decoder lock held): the GUI thread makes it again by decoding, with a progress window and
    // Cancel, tells the windows the corrected count and shows the frame (Cancel closes the media).
    void ScheduleRescan(int frame);
    // Whether the decoder waits for that rescan (its requests fail meanwhile, without a message).
    bool DecoderWaitsForRescan() const;
    // PlayerHost: the rescan a failed fetch scheduled, run at once (an export's fetch).
    DecoderPass RunWaitingDecoderPass() override;
    // ---- end of the media and commands block ----

private:
    // DispatchDecoder.
    bool FetchFrame(int index) override;
    // DispatchPlayer.
    void SetCurrentFrame(int index) override;
    bool PrepareFrame(int index) override;
    int PresentPreparedFrame() override;
    int AheadLanes() override;
    void CopyAhead(int slot, int lane, int index) override;
    void DetectAhead(int lane) override;
    bool TakeAhead(int slot, int index) override;
    void PrepareAhead(int lane, int index) override;
    void ReleaseAheadSlots() override;
    int WantedAheadLanes() override;
    void UpdateMasks() override;
    void ResetMasks() override;
    void SetTrackingMode(int mode) override;
    // DispatchView.
    void ShowFrameCounters(int frame, int frameCount) override;
    void ReleasePlayToggle() override;
    void SetMessage(const wxString& text) override;
    void SetCloseButtonEnabled(bool enable) override;
    void ApplyScreenMode(int subCode) override;
    void ReportFetchFailure(int frame) override;
    bool IsGuiThread() override;
    void PostToGui(std::function<void()> call) override;

    // The scheduled rescan (see ScheduleRescan), run now (`forExport`: for an export's fetch,
    // which fetches its frame again itself); a pass stopped during an export closes the media once
    // the export has ended (CloseAfterStoppedPass, on the next idle time).
    DecoderPass RunRescan(bool forExport);
    void CloseAfterStoppedPass(wxIdleEvent& event);

    void BuildMenus();
    FaceDetector* Detector();
    void HandleShortcut(const ShortcutAction& action, wxKeyEvent& event);
    void LayoutStatusFields(int clientWidth, bool afterResize);
    void ApplySizePreset();
    // Ctrl+R: the next preset; back at 0 (free) the size the user had before the presets returns.
    void CycleSizePreset();
    // The frame's rectangle with the given size, cut to and moved inside the work area of the
    // display that holds the frame.
    wxRect RectInWorkArea(const wxSize& size) const;
    void SetStatusField(int field, const wxString& text);
    VideoToolbar* Toolbar() const;

    wxLocale* locale_ = nullptr;
    FaceDetector* faceDetector = nullptr;
    CommandDispatcher dispatcher;
    bool inSizePreset_ = false;
    wxSize freeSize_{0, 0};  // the user's size when the presets began
    wxString sizeTextShown_;
    wxString facesTextShown_;
    int facesShown_ = 0;
    wxString statusShown_[3];

    wxDECLARE_EVENT_TABLE();
};
