/*
 * Builds the main window and connects its parts: menus, a docked container with the player, and a
 * status bar with three texts. Commands reach it through the event table and go on to the player,
 * the container or a handler here, while fetching and playing run through the dispatcher, which
 * was given this frame as all three of its partners and calls back into it. The layout is built in
 * the constructor, refitted in OnSize and refreshed in RefreshInterfaceState. OnClose clears the
 * player and its container before the frame itself is deleted, so methods that use them test for
 * null first.
 */
#include "app/main_frame.h"

#include <algorithm>
#include <cstdint>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "app/application.h"
#include "app/editor_panel.h"
#include "app/image_files.h"
#include "app/player.h"
#include "resources/application_resources.h"
#include "app/shortcuts.h"
#include "app/usage_statistics.h"
#include "app/video_toolbar.h"
#include "codec/decode.h"
#include "controls/colour_picker_dialog.h"
#include "controls/font_ctrl.h"
#include "controls/theme_dialog.h"
#include "controls/bitmap_buttons.h"
#include "controls/bitmap_toggle_buttons.h"
#include "controls/menu_bar.h"
#include "controls/menu_file_history.h"
#include "controls/menu_popup.h"
#include "controls/menu_popup_handler.h"
#include "controls/message_box.h"
#include "controls/screen_fit.h"
#include "controls/static_text.h"
#include "controls/theme.h"
#include "detector/face_masker.h"
#include "dialogs/about_dialog.h"
#include "platform/folders.h"

// The window size in force: 0 is the user's free size, 1 to 3 are the presets of SizePresetSize.
// CycleSizePreset advances it and OnSize enforces it. It is a global, so it is not tied to one
// frame object.
int sizePreset = 0;

// When set, ShowText hands its text to this function instead of calling ShowMessage. Being static,
// it serves all frames alike.
std::function<void(const wxString&)> MyFrame::messageHook;
// Called at the end of ShowFrameCounters with the frame index, after the counters and the face
// text are up to date. It is not called while an export runs, as that method returns early then.
std::function<void(int frame)> MyFrame::countersHook;

wxBEGIN_EVENT_TABLE(MyManager, wxAuiManager)
wxEND_EVENT_TABLE()

wxSize SizePresetSize(int preset) {
    // The height is the width divided by the aspect ratio, both in single precision.
    static const int widths[4] = {0, 1600, 1200, 1024};
    // The quotient has to be rounded to float before it is cut to an integer. 4/3 as a float lies
    // slightly above the true value, so 1200 divided by it is about 899.99997; as a float this
    // becomes 900, while in double precision the cut would give 899. The presets are thus
    // 1600x900, 1200x900 and 1024x1024.
    static const float ratios[4] = {1.0f, 16.0f / 9.0f, 4.0f / 3.0f, 1.0f};
    // Preset 0 and numbers out of range give an empty size, which is not a size to resize to.
    // OnSize therefore asks only when sizePreset is not 0.
    if (preset < 1 || preset > 3) return wxSize(0, 0);
    const float height = static_cast<float>(widths[preset]) / ratios[preset];
    return wxSize(widths[preset], static_cast<int>(height));
}

// Splits the width into three equal columns, with each text starting 10 pixels into its column. A
// width of 1000 gives t = 333, so x is 10, 343 and 676 and the widths are 323. After a resize the
// last width is 303, which ends that text at 979. The integer division leaves up to two pixels
// over at the right.
StatusFieldLayout ComputeStatusFieldLayout(int clientWidth, bool afterResize) {
    const int t = clientWidth / 3;
    StatusFieldLayout layout;
    // A window not yet on the screen may report a client width near 0: no width below 0.
    for (int i = 0; i < 3; ++i) {
        layout.x[i] = i * t + 10;
        layout.width[i] = std::max(0, t - 10);
    }
    if (afterResize) layout.width[2] = std::max(0, t - 30);
    return layout;
}

// clang-format off
wxBEGIN_EVENT_TABLE(MyFrame, wxFrame)
    EVT_MENU(ID_OPEN_IMAGE, MyFrame::OnOpenImage)
    EVT_MENU(ID_EXPORT_VIDEO, MyFrame::OnExport)
    EVT_MENU(ID_EXPORT_IMAGE, MyFrame::OnExportImage)
    EVT_MENU(ID_CLIPBOARD_COMMAND, MyFrame::OnClipboardCommand)
    EVT_MENU(ID_OPEN_VIDEO, MyFrame::OnOpenVideo)
    EVT_MENU(ID_EXPORT_GIF, MyFrame::OnExportGif)
    EVT_MENU(wxID_EXIT, MyFrame::OnMenuExit)
    EVT_MENU(wxID_ABOUT, MyFrame::OnAbout)
    EVT_MENU(ID_CHECK_FOR_UPDATE, MyFrame::OnCheckForUpdate)
    EVT_MENU(ID_LANGUAGE, MyFrame::OnLanguage)
    EVT_MENU(ID_COPY_TO_CLIPBOARD, MyFrame::OnCopyToClipboard)
    EVT_MENU(ID_TOOL_SETTINGS, MyFrame::OnToolSettings)
    EVT_CLOSE(MyFrame::OnClose)
    EVT_SIZE(MyFrame::OnSize)
    EVT_MOVE(MyFrame::OnMove)
    EVT_MENU(ID_PLAYER_RESERVED, MyFrame::OnForwardToPlayer)
    EVT_MENU(ID_PLAYER_GO_TO_FRAME_WITH_UPDATE, MyFrame::OnForwardToPlayer)
    EVT_MENU(ID_PLAYER_GO_TO_FRAME, MyFrame::OnForwardToPlayer)
    EVT_MENU(ID_PLAYER_SHAPE_AT_FRAME, MyFrame::OnForwardToPlayer)
    EVT_MENU(ID_PLAYER_DUPLICATE_LAYER, MyFrame::OnForwardToPlayer)
    EVT_MENU(ID_PLAYER_REPAINT, MyFrame::OnForwardToPlayer)
    EVT_MENU(ID_COPY_MASK, MyFrame::OnForwardToPlayer)
    EVT_MENU(ID_PASTE_MASK, MyFrame::OnForwardToPlayer)
    EVT_MENU(ID_CUT_MASK, MyFrame::OnForwardToPlayer)
    EVT_MENU(ID_SELECT_ALL, MyFrame::OnForwardToPlayer)
    EVT_MENU(ID_SEND_MASK_LIST, MyFrame::OnForwardToPlayer)
    EVT_TOGGLEBUTTON(ID_TOOL_126, MyFrame::OnForwardToPlayer)
    EVT_TOGGLEBUTTON(ID_TOOL_PAINT_BRUSH, MyFrame::OnForwardToPlayer)
    EVT_TOGGLEBUTTON(ID_TOOL_MOVE_VERTEX, MyFrame::OnForwardToPlayer)
    EVT_BUTTON(ID_DILATE_MASK, MyFrame::OnForwardToPlayer)
    EVT_BUTTON(ID_ERODE_MASK, MyFrame::OnForwardToPlayer)
    EVT_TOGGLEBUTTON(ID_TOOL_RECTANGLE, MyFrame::OnForwardToPlayer)
    EVT_TOGGLEBUTTON(ID_TOOL_ELLIPSE, MyFrame::OnForwardToPlayer)
    EVT_TOGGLEBUTTON(ID_TOOL_DETECT, MyFrame::OnForwardToPlayer)
    EVT_TOGGLEBUTTON(ID_TOOL_MAGIC_WAND, MyFrame::OnForwardToPlayer)
    EVT_KEY_UP(MyFrame::OnKeyUp)
    EVT_CHAR_HOOK(MyFrame::OnCharHook)
    EVT_DROP_FILES(MyFrame::OnDropFiles)
    EVT_TIMER(wxID_ANY, MyFrame::OnTimer)
    EVT_UPDATE_UI(ID_CLIPBOARD_COMMAND, MyFrame::OnUpdateClipboardUI)
    EVT_UPDATE_UI_RANGE(ID_UPDATE_UI_FIRST, ID_UPDATE_UI_LAST, MyFrame::OnUpdateUI)
    EVT_MENU_RANGE(ID_RECENT_VIDEO_FIRST, ID_RECENT_VIDEO_LAST, MyFrame::OnRecentFile)
    EVT_MENU_RANGE(ID_RECENT_IMAGE_FIRST, ID_RECENT_IMAGE_LAST, MyFrame::OnRecentFile)
    EVT_MENU_RANGE(ID_ZOOM_MODE_FIRST, ID_ZOOM_MODE_LAST, MyFrame::OnForwardToPanel)
    EVT_MENU_RANGE(SCREEN_RESTORE, SCREEN_FULL_FIT, MyFrame::OnForwardToPanel)
    EVT_MENU_RANGE(ID_PANEL_RESERVED_FIRST, ID_PANEL_RESERVED_FIRST + 1, MyFrame::OnForwardToPanel)
    EVT_MENU_RANGE(ID_PANEL_RESERVED_LAST - 1, ID_PANEL_RESERVED_LAST, MyFrame::OnForwardToPanel)
    EVT_ERASE_BACKGROUND(MyFrame::OnEraseBackground)
wxEND_EVENT_TABLE()
// clang-format on

namespace {
// Gives null when there is no application object or it is of another type, so callers test the
// result.
MyApp* TheApplication() { return dynamic_cast<MyApp*>(wxTheApp); }
}  // namespace

void MyFrame::ShowText(const wxString& text) {
    if (messageHook)
        messageHook(text);
    else
        ShowMessage(text);
}

// The order of construction matters. The status bar comes first because the client size read later
// excludes it, BuildMenus and the container must precede DisableMediaMenuItems, which works on
// both, and the built flag is set only once all of this stands.
MyFrame::MyFrame(const wxString& title_, const wxPoint& position, const wxSize& size, wxLocale* locale,
                 const wxString& programFolder_, const wxString& dataFolder_, int editorMode_)
    : wxFrame(nullptr, wxID_ANY, title_, position, size, wxDEFAULT_FRAME_STYLE, "frame"),
      title(title_),
      dataFolder(dataFolder_),
      programFolder(programFolder_),
      locale_(locale),
      dispatcher(this, this, this) {
    // Status bar: one field; the three owner-drawn texts lie on it. GTK's bar is lower than the
    // 30-pixel texts at y = 5, so it gets a fixed height.
    // No size grip: GTK draws it as a bright native box on the themed bar; the window manager's
    // borders resize the window.
    statusBar = CreateStatusBar(1, wxSTB_DEFAULT_STYLE & ~wxSTB_SIZEGRIP, 0, "status_line");
    statusBar->SetMinHeight(kStatusBarHeight);
    statusBar->SetStatusText(wxEmptyString);
    nextFrameDecoding = 1;
    editorMode = editorMode_;
    windowPos = wxPoint(0, 0);

    // With this style the toolkit does not erase the background ahead of a paint, which avoids
    // flicker; what is visible has to be painted by the paint code.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    statusBar->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    statusBar->SetForegroundColour(GetThemeColor(TEXT_ENABLED_COLOR));

    // A caller may pass the toolkit's default size, which is -1; the width the window really got
    // is used then.
    const int w = size.x > 0 ? size.x : GetSize().x;
    const StatusFieldLayout layout = ComputeStatusFieldLayout(w, false);
    for (int i = 0; i < 3; ++i) {
        // The texts are children of the status bar, so the toolkit deletes them with it and the
        // destructor leaves them alone.
        statusTexts[i] = new MyStaticText(statusBar, wxEmptyString, wxPoint(layout.x[i], 5),
                                          wxSize(layout.width[i], 30));
        statusTexts[i]->Show();
    }
    statusTexts[0]->SetText(wxEmptyString);

    // Without a per-user folder nothing can be saved; the window is still built in full so that
    // the program runs without its saved state. The missing folder is reported once.
    if (GetUserDataFolder().empty() && TakeUserDataFolderFailure())
        ShowText(_("Temporary project cannot be saved"));
    videoLoaded = false;

    // The menu bar. (A fixed id: a random one could fall among the command ids.)
    menuBar = new MyMenuBar(this, wxID_ANY, wxPoint(0, 0), wxSize(w, kMenuBarHeight), wxBORDER_NONE, "panel");
    menuBar->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    // A copy is changed here, because wxNORMAL_FONT is a stock font shared by the whole program.
    wxFont menuFont = *wxNORMAL_FONT;
    menuFont.SetPointSize(9);
    menuBar->SetFont(menuFont);

    const wxSize client = GetClientSize();
    // The panel fills the client area below the menu bar. Its height is kept at 1 or more, since a
    // small client area could otherwise give a negative number, which the toolkit reads as a
    // default size. OnSize uses the same rule.
    mainPanel = new wxPanel(this, wxID_ANY, wxPoint(0, kMenuBarHeight),
                            wxSize(client.x, std::max(1, client.y - kMenuBarHeight)), wxBORDER_NONE | wxTAB_TRAVERSAL,
                            "panel");
    manager.SetManagedWindow(mainPanel);
    // A newly made dock may take the full width of the managed panel but at most half of its
    // height.
    manager.SetDockSizeConstraint(1.0, 0.5);

    BuildMenus();

    // The frame borrows the player from its container and does not delete it. Whoever destroys the
    // container must clear both pointers together, as OnClose does.
    playerContainer = new PlayerContainer(mainPanel, this, editorMode);
    player = playerContainer->GetPlayer();
    imageLoaded = false;

    manager.AddPane(playerContainer,
                    wxAuiPaneInfo().CenterPane().PaneBorder(false).Name("Player").BestSize(950, 500));
    wxAuiDockArt* art = manager.GetArtProvider();
    art->SetMetric(wxAUI_DOCKART_GRIPPER_SIZE, 8);
    art->SetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE, 1);
    art->SetColour(wxAUI_DOCKART_GRIPPER_COLOUR, GetThemeColor(WINDOW_BACKGROUND_COLOR));
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR, GetThemeColor(WINDOW_BACKGROUND_COLOR));
    art->SetColour(wxAUI_DOCKART_BACKGROUND_COLOUR, GetThemeColor(WINDOW_BACKGROUND_COLOR));
    art->SetColour(wxAUI_DOCKART_SASH_COLOUR, GetThemeColor(WINDOW_SASH_COLOR));
    art->SetColour(wxAUI_DOCKART_BORDER_COLOUR, GetThemeColor(DARK_BACKGROUND_COLOR));
    unsigned flags = manager.GetFlags();
    // Only this flag is removed, so that no pane is highlighted as the active one; the manager's
    // other flags are kept and the docking and hint flags are added. Changes to panes take effect
    // at the Update call that follows.
    flags &= ~static_cast<unsigned>(wxAUI_MGR_ALLOW_ACTIVE_PANE);
    flags |= wxAUI_MGR_ALLOW_FLOATING | wxAUI_MGR_TRANSPARENT_DRAG | wxAUI_MGR_TRANSPARENT_HINT |
             wxAUI_MGR_RECTANGLE_HINT | wxAUI_MGR_HINT_FADE | wxAUI_MGR_LIVE_RESIZE;
    manager.SetFlags(flags);
    manager.Update();

    dispatcher.SetCurrentFrameIndex(0);
    emptyInitStub();
    DisableMediaMenuItems();

    SetFocus();
    InitDefaults();
    DragAcceptFiles(true);
    const wxIconBundle icons = ApplicationIcons();
    if (!icons.IsEmpty()) SetIcons(icons);
    built = true;
}

// Runs after OnClose in the usual case, but also works without it: what is still open is released
// here. Child windows such as mainPanel are still alive in this body, as the base class destroys
// them afterwards.
MyFrame::~MyFrame() {
    // The worker goes first: it may be using the masker and the player. Media still open is
    // released as by closing it, without window updates.
    dispatcher.AbandonWorker();
    // The manager has put its own event handler on mainPanel. It must be taken off while that
    // panel still exists, before the base class deletes the child windows.
    manager.UnInit();
    ReleaseMedia(MediaRelease::WindowDestroyed);
    // The popup handler is shared by the program. Its target is cleared only if it is still this
    // frame, so that a target set by another window in the meantime survives.
    if (MyMenuPopupHandler::Get()->GetCommandTarget() == this) MyMenuPopupHandler::Get()->SetCommandTarget(nullptr);
    // The kit's shared dialogs are kept between uses; they go with the main window.
    MyAppThemeDialog::DestroyInstance();
    DestroyColorPickerDialog();
    MyFontCtrl::DestroyFontDialog();
    // BuildMenus makes both histories with new and the frame holds them as plain pointers, so they
    // are deleted by hand.
    delete recentVideos;
    recentVideos = nullptr;
    delete recentImages;
    recentImages = nullptr;
}

// Creates the menus, fills them, attaches them to the menu bar and lays them out last, when their
// entries are known. The two submenus for recent files must exist before the file menu's entries
// refer to them. It needs menuBar, so the constructor calls it after creating the bar.
void MyFrame::BuildMenus() {
    wxXmlResource* resources = wxXmlResource::Get();
    fileMenu = new MyMenuPopup(this);
    recentVideosMenu = new MyMenuPopup(fileMenu);
    recentImagesMenu = new MyMenuPopup(fileMenu);
    settingsMenu = new MyMenuPopup(this);
    helpMenu = new MyMenuPopup(this);

    fileMenu->Append(ID_OPEN_VIDEO, resources->LoadBitmap("bitmapOpenVideo"), _("Open video..."));
    fileMenu->Append(ID_OPEN_IMAGE, resources->LoadBitmap("bitmapOpenImage"), _("Open image..."));
    fileMenu->AppendSeparator();
    fileMenu->Append(ID_RECENT_VIDEOS_MENU, wxNullBitmap, _("Recent videos..."), wxEmptyString, recentVideosMenu);
    fileMenu->Append(ID_RECENT_IMAGES_MENU, wxNullBitmap, _("Recent images..."), wxEmptyString, recentImagesMenu);
    fileMenu->AppendSeparator();
    fileMenu->Append(ID_EXPORT_VIDEO, wxNullBitmap, _("Export video..."));
    fileMenu->Append(ID_EXPORT_IMAGE, wxNullBitmap, _("Export image..."));
    fileMenu->AppendSeparator();
    fileMenu->Append(wxID_EXIT, resources->LoadBitmap("bitmapExit"), _("Exit"));
    settingsMenu->Append(ID_LANGUAGE, wxNullBitmap, _("Language..."));
    helpMenu->Append(wxID_ABOUT, resources->LoadBitmap("bitmapAbout"), _("About..."));

    menuBar->Append(_("File"), fileMenu);
    menuBar->Append(_("Settings"), settingsMenu);
    menuBar->Append(_("?"), helpMenu);

    // Each history numbers its entries from the first id of its own range. The event table sends
    // both ranges to OnRecentFile, which passes on just the id, so the ranges must not overlap:
    // the id alone has to tell the list and the entry.
    recentVideos = new MyFileHistory(ID_RECENT_VIDEO_FIRST);
    recentVideos->SetMenu(recentVideosMenu);
    recentImages = new MyFileHistory(ID_RECENT_IMAGE_FIRST);
    recentImages->SetMenu(recentImagesMenu);
    fileMenu->UpdateLayout();
    settingsMenu->UpdateLayout();
    helpMenu->UpdateLayout();
    menuBar->UpdateLayout();
    // Chosen menu items come back to this frame as menu commands.
    MyMenuPopupHandler::Get()->SetCommandTarget(this);
}

void MyFrame::InitDefaults() {
    static const int tools[8] = {14, 10, 20, 30, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) defaults.toolValues[i] = tools[i];
    defaults.zoomMode = 0;
    defaults.frame = 0;
    defaults.value1 = -1;
    defaults.value2 = 0;
    defaults.framePerspective.clear();
    defaults.panelPerspective.clear();
    defaults.value3 = 0;
    defaults.value4 = 4;
    defaults.text.clear();
}

// Takes a snapshot of the tool values, zoom, frame and docking layouts. The slot numbers are an
// agreement with RestoreViewState: slot 4 is the dilation and slot 7 the refinement switch in
// both, so a change of order must be made in both. Without a player the previous snapshot stays as
// it is.
void MyFrame::SaveViewState() {
    if (!player || !playerContainer) return;
    viewState.toolValues[0] = player->zoomStep;
    viewState.toolValues[1] = player->brushSize;
    viewState.toolValues[2] = player->penRange;
    viewState.toolValues[3] = player->wandSensitivity;
    viewState.toolValues[4] = player->dilationIntensity;
    viewState.toolValues[5] = player->erosionIntensity;
    viewState.toolValues[6] = player->gridSpacing;
    // The switch shares an array with the numbers, so it is stored as 1 or 0; RestoreViewState
    // reads any value other than 0 as on.
    viewState.toolValues[7] = player->aiRefinement ? 1 : 0;
    viewState.zoomMode = player->zoomMode;
    viewState.frame = GetCurrentFrame();
    viewState.framePerspective = manager.SavePerspective();
    viewState.panelPerspective = playerContainer->GetManager().SavePerspective();
}

// Applies slots 4 to 7 through the player's setters, then the frame, the frame's docking layout
// and the zoom. Without a player nothing is applied.
void MyFrame::RestoreViewState() {
    if (!player || !playerContainer) return;
    player->SetDilationIntensity(viewState.toolValues[4]);
    player->SetErosionIntensity(viewState.toolValues[5]);
    player->RestoreGridSpacing(viewState.toolValues[6]);
    player->SetAiRefinement(viewState.toolValues[7] != 0);
    GoToFrame(viewState.frame);
    // An empty string means that no layout was saved; the present one is kept then.
    if (!viewState.framePerspective.empty()) {
        manager.LoadPerspective(viewState.framePerspective);
        manager.Update();
    }
    // The zoom goes to the container as a menu command, the same path that a choice in the menu
    // takes through OnForwardToPanel. Mode 2 becomes ID_ZOOM_MODE_FIRST + 2, so the ids must
    // follow the order of the modes.
    wxCommandEvent zoom(wxEVT_MENU, ID_ZOOM_MODE_FIRST + viewState.zoomMode);
    playerContainer->OnCommand(zoom);
}

// Turns a frame index from 0 into the name of a file in the sequence. sequenceFormat has to be a
// printf-style format for one int. With the first number 5, the prefix "img", the format "%04d"
// and the suffix ".png", index 2 gives "img0007.png" in sequenceFolder.
wxString MyFrame::GetSequenceFileName(int index) const {
    return sequenceFolder + "/" + sequencePrefix + wxString::Format(sequenceFormat, index + sequenceFirst) +
           sequenceSuffix;
}

// The settings are loaded before the media is opened, so they are in place by then. An empty path
// just leaves the window without media.
void MyFrame::Start(const wxString& path) {
    LoadSettings();
    if (!path.empty()) OpenMedia(path, 0);
}

int MyFrame::GetStatusBarHeight() const { return statusBar ? statusBar->GetSize().y : 0; }

VideoToolbar* MyFrame::Toolbar() const { return playerContainer ? playerContainer->GetVideoToolbar() : nullptr; }

const wxString& MyFrame::GetStatusText(int field) const { return statusShown_[field]; }

// The field must be 0, 1 or 2: the message, the media's size text and the face count. The text is
// also kept in statusShown_, from which GetStatusText answers without asking the control.
void MyFrame::SetStatusField(int field, const wxString& text) {
    statusShown_[field] = text;
    if (statusTexts[field]) statusTexts[field]->SetText(text);
}

// ----------------------------------------------------------------------------------------------
// The dispatcher's decoder, player and windows

void MyFrame::Dispatch(wxCommandEvent& event) {
    // The event's client data must be null or point to a CommandData; the cast cannot check this.
    dispatcher.Dispatch(event.GetId(), static_cast<const CommandData*>(event.GetClientData()));
}

// Translates the player's command into the dispatcher's form, with layerId going into kind. The
// translated command is a local object, so the pointer given to the dispatcher is good only until
// this call returns. Null data stays null.
void MyFrame::Dispatch(int commandId, PlayerCommand* data) {
    CommandData command;
    if (data) {
        command.kind = data->layerId;
        command.frame = data->frameIndex;
        command.vertices = data->list;
    }
    dispatcher.Dispatch(commandId, data ? &command : nullptr);
}

// Succeeds only if the decoder delivers exactly the frame asked for; another index counts as a
// failure just as an error code does, and no picture reaches the player then. fetchCount therefore
// counts attempts, not frames. If the decoder asks for a rescan, one is scheduled for this index
// and the present fetch still fails.
bool MyFrame::FetchFrame(int index) {
    if (!decoder) return false;  // closed: nothing is fetched
    ++fetchCount;
    const int64_t got = decodeGetFrame(decoder, index);
    if (got == DECODE_ERROR_RESCAN) ScheduleRescan(index);
    if (got != index) return false;
    if (player) {
        const VideoProps* props = decodeGetProps(decoder);
        if (props) player->SetDecodedPicture(props->rgb);
    }
    return true;
}

// From here to SetTrackingMode the calls are passed on to the player. Once OnClose has cleared it
// they do nothing, or return false, 0 or, for PresentPreparedFrame, -1.
void MyFrame::SetCurrentFrame(int index) {
    if (player) player->SetCurrentFrame(index);
}

bool MyFrame::PrepareFrame(int index) { return player && player->PrepareFrame(index); }

int MyFrame::PresentPreparedFrame() { return player ? player->PresentPreparedFrame() : -1; }

int MyFrame::AheadLanes() { return player ? player->AheadLanes() : 0; }

void MyFrame::CopyAhead(int slot, int lane, int index) {
    if (player) player->CopyAhead(slot, lane, index);
}

void MyFrame::DetectAhead(int lane) {
    if (player) player->DetectAhead(lane);
}

bool MyFrame::TakeAhead(int slot, int index) { return player && player->TakeAhead(slot, index); }

void MyFrame::PrepareAhead(int lane, int index) {
    if (player) player->PrepareAhead(lane, index);
}

void MyFrame::ReleaseAheadSlots() {
    if (player) player->ReleaseAheadSlots();
}

int MyFrame::WantedAheadLanes() { return player ? player->WantedAheadLanes() : 0; }

void MyFrame::UpdateMasks() {
    if (player) player->UpdateMasks();
}

void MyFrame::ResetMasks() {
    if (player) player->ResetMasks();
}

void MyFrame::SetTrackingMode(int mode) {
    if (player) player->SetTrackingMode(mode);
}

void MyFrame::ShowFrameCounters(int frame, int frameCount) {
    // While a video export runs the counters and the face count stay on the frame shown before
    // it, with its picture (the export fetches its frames through the same dispatch).
    if (player && player->exporting) return;
    {
        // The counters and the face count of a frame change here without a paint of their own
        // (each only asks for a repaint): the player's repaint that follows draws them in the same
        // paint as the frame's picture. Nothing is frozen for it: a window frozen while another
        // paints is left out of that paint, and the toolbar showed black or not at all until its
        // next paint of its own.
        if (playerContainer) playerContainer->SetFrameCount(frame, frameCount);
        // The count of the frame shown, kept with it under the player lock (never waited for: a
        // caller may hold it; the idle update then brings the count).
        if (faceMasker && player && player->GetLock().try_lock()) {
            facesShown_ = player->ShownFaceCount();
            player->GetLock().unlock();
        }
        const wxString faces = FacesText(faceMasker ? facesShown_ : 0);
        // The text is set only when it differs from the one shown. RefreshInterfaceState uses the
        // same facesTextShown_, so whichever of the two comes first writes the field and the other
        // finds nothing to do.
        if (faces != facesTextShown_) {
            facesTextShown_ = faces;
            SetStatusField(2, faces);
        }
    }
    if (countersHook) countersHook(frame);
}

void MyFrame::ReleasePlayToggle() {
    VideoToolbar* toolbar = Toolbar();
    if (!toolbar) return;
    toolbar->GetPlayButton()->SetValue(false);
    toolbar->GetPlayButton()->Refresh();
    // Refresh only marks the button for painting; Update paints it at once, without waiting for
    // the event loop.
    toolbar->GetPlayButton()->Update();
}

void MyFrame::SetMessage(const wxString& text) { SetStatusField(0, text); }

void MyFrame::SetCloseButtonEnabled(bool enable) {
    closeButtonEnabled = enable;
    EnableCloseButton(enable);
}

// Arranges the panes and updates their manager before the window changes its mode. SCREEN_FULL
// keeps the tool panel and the chosen zoom, while SCREEN_FULL_FIT hides the panel and uses zoom
// mode 0. SCREEN_RESTORE therefore sets the zoom from the container's choice again. Other codes
// change nothing.
void MyFrame::ApplyScreenMode(int subCode) {
    if (!playerContainer) return;
    wxAuiManager& panelManager = playerContainer->GetManager();
    // An unknown name yields an empty pane and not an error, which is why IsOk is asked before a
    // pane is shown or hidden. These are references into the manager, so Show and Hide act on its
    // own entries.
    wxAuiPaneInfo& toolbarPane = panelManager.GetPane("videoTB");
    wxAuiPaneInfo& toolPane = panelManager.GetPane("toolPanel");
    if (subCode == SCREEN_RESTORE) {
        const int kind = dispatcher.GetMediaKind();
        if (toolbarPane.IsOk() && !(kind == 2 || kind == 3 || kind == 4)) toolbarPane.Hide();
        if (toolPane.IsOk()) toolPane.Show();
        panelManager.Update();
        ShowFullScreen(false, wxFULLSCREEN_ALL);
        if (player) {
            player->UseCachedPaint();
            player->SetZoomMode(playerContainer->GetZoomChoice());
        }
    } else if (subCode == SCREEN_FULL || subCode == SCREEN_FULL_FIT) {
        const wxSize display = wxGetDisplaySize();
        if (toolbarPane.IsOk()) toolbarPane.Hide();
        if (toolPane.IsOk()) toolPane.Show(subCode == SCREEN_FULL);
        panelManager.Update();
        ShowFullScreen(true, wxFULLSCREEN_ALL);
        // The container is stretched over the whole display directly, because full screen also
        // covers the area of the menu and status bars.
        playerContainer->SetSize(0, 0, display.x, display.y);
        if (player) player->SetZoomMode(subCode == SCREEN_FULL ? playerContainer->GetZoomChoice() : 0);
    }
}

void MyFrame::RepaintPlayer() {
    if (!player) return;
    player->Refresh(true);
    player->Update();
}

// A decoder that waits for a rescan is neither counted nor reported. The message counts frames
// from 1, so index 0 appears as frame 1.
void MyFrame::ReportFetchFailure(int frame) {
    if (DecoderWaitsForRescan()) return;
    ++fetchFailures;
    ShowText(wxString::Format(_("Frame %d of the video could not be decoded."), frame + 1));
}

void MyFrame::ReportDetectionFailure(const wxString& text) {
    // The text is captured by value, because the call may run after the reporting thread has left
    // its function. The counter is changed inside the call too, so only the GUI thread touches it
    // here.
    PostToGui([this, text] {
        ++detectionFailuresShown;
        ShowText(text);
    });
}

bool MyFrame::IsGuiThread() { return wxThread::IsMain(); }

// On the GUI thread the call has finished when this returns. From another thread it is queued for
// the event loop and the caller does not wait, so the call must own what it uses. Calls still
// queued when the frame is deleted are dropped.
void MyFrame::PostToGui(std::function<void()> call) {
    if (wxThread::IsMain()) {
        call();
        return;
    }
    CallAfter(std::move(call));
}

// These four read the container's present values when asked. Without a container they fall back to
// effect 0 and to 4 for the others.
int MyFrame::GetEffectIndex() { return playerContainer ? playerContainer->GetEffect() : 0; }
int MyFrame::GetStrength() { return playerContainer ? playerContainer->GetStrength() : 4; }
int MyFrame::GetFeather() { return playerContainer ? playerContainer->GetFeather() : 4; }
int MyFrame::GetPadding() { return playerContainer ? playerContainer->GetPadding() : 4; }

// ----------------------------------------------------------------------------------------------
// Media

FaceDetector* MyFrame::Detector() {
    // A detector set on the frame itself goes before the application's. The result is null if
    // there is neither.
    if (faceDetector) return faceDetector;
    MyApp* app = TheApplication();
    return app ? app->GetFaceDetector() : nullptr;
}

// Opening and closing go through the external tools (probe, audio extraction, re-wrap) and the
// decoder: see main_frame_media.cpp.
bool MyFrame::OpenMedia(const wxString& path, int kind) { return OpenMediaWithTools(path, kind); }

void MyFrame::CloseMedia() { CloseMediaWithTools(); }

void MyFrame::DisableMediaMenuItems() {
    if (fileMenu) {
        fileMenu->EnableItem(ID_EXPORT_IMAGE, false);
        fileMenu->EnableItem(ID_EXPORT_VIDEO, false);
    }
    if (playerContainer) {
        playerContainer->GetLaunchButton()->Enable(false);
        playerContainer->EnableVideoToolbar(false);
    }
}

// videoLoaded must be set before this call, because the video export follows it: with a still
// image only the image export becomes available. The launch button and the video toolbar, which
// DisableMediaMenuItems also turns off, are not touched here.
void MyFrame::EnableMediaMenuItems() {
    if (!fileMenu) return;
    fileMenu->EnableItem(ID_EXPORT_IMAGE, true);
    fileMenu->EnableItem(ID_EXPORT_VIDEO, videoLoaded);
}

void MyFrame::OpenVideoDialog() { ChooseAndOpenMedia(3, true); }

void MyFrame::OnOpenVideo(wxCommandEvent&) { ChooseAndOpenMedia(3, false); }

void MyFrame::OnOpenImage(wxCommandEvent&) { ChooseAndOpenMedia(1, false); }

void MyFrame::OnRecentFile(wxCommandEvent& event) { OpenRecentEntry(event.GetId()); }

void MyFrame::OnDropFiles(wxDropFilesEvent& event) {
    // Only the first file of a drop is opened; the others are ignored.
    if (event.GetNumberOfFiles() > 0 && event.GetFiles()) OpenDroppedFile(event.GetFiles()[0]);
    event.Skip();
}

// Settings, exports, the language and the update check: see main_frame_commands.cpp.
void MyFrame::LoadSettings() { LoadSettingsFile(); }
void MyFrame::SaveSettings() { SaveSettingsFile(); }
void MyFrame::ExportVideoDialog() {
    if (player) player->ExportVideoDialog();
}
void MyFrame::ExportImageDialog() {
    if (player) player->ExportImageDialog();
}

void MyFrame::CountUsageAction(int action) {
    MyApp* app = TheApplication();
    // The statistics object is tested as well as the application, since OnClose releases it while
    // the frame still exists.
    if (app && app->GetUsageStatistics()) app->GetUsageStatistics()->CountAction(action);
}

void MyFrame::OnExport(wxCommandEvent&) { ExportCommand(false); }

void MyFrame::OnExportImage(wxCommandEvent&) { ExportCommand(true); }

void MyFrame::OnCheckForUpdate(wxCommandEvent&) { ShowUpdateCheckOutcome(); }
void MyFrame::OnLanguage(wxCommandEvent&) { LanguageCommand(); }
void MyFrame::OnCopyToClipboard(wxCommandEvent&) { CopyToClipboardCommand(); }
void MyFrame::OnToolSettings(wxCommandEvent&) { ToolSettingsCommand(); }
void MyFrame::OnAbout(wxCommandEvent&) { AboutCommand(); }

// ----------------------------------------------------------------------------------------------
// Window, layout and closing

void MyFrame::OnMenuExit(wxCommandEvent&) {
    // The exit command is ignored while a worker runs. Otherwise OnClose is called directly with a
    // local event; its Skip has no effect here, and the Destroy call at its end removes the
    // window.
    if (IsPlaying()) return;
    wxCloseEvent close(wxEVT_NULL);
    close.SetCanVeto(true);
    OnClose(close);
}

// Settings are saved first, while the player and the media are still there. Then the media is
// closed, and only after that is the container destroyed.
void MyFrame::OnClose(wxCloseEvent& event) {
    SaveSettings();
    Freeze();
    if (MyApp* app = TheApplication()) app->ReleaseUsageStatistics();
    CloseMedia();
    if (playerContainer) {
        // The manager must let go of the container before it is destroyed, or it would keep a pane
        // that points to a deleted window.
        manager.DetachPane(playerContainer);
        playerContainer->Destroy();
        // Destroy only schedules the frame's deletion, so size and update events can still arrive;
        // the null pointers make their handlers return early.
        playerContainer = nullptr;
        player = nullptr;
    }
    event.Skip();
    if (wxTheApp) wxTheApp->ExitMainLoop();
    Thaw();
    // For a skipped close event the toolkit's default handling also destroys the window. Asking
    // twice does no harm, as a top-level window enters the list of pending deletions only once.
    Destroy();
}

void MyFrame::ApplySizePreset() {
    // OnSize takes nothing from its event and asks the window for its size, so an empty event is
    // enough to enforce the preset.
    wxSizeEvent empty;
    OnSize(empty);
}

// Keeps the window's present corner and fits the given size into the work area of the screen that
// holds the window's centre. A window of 800x600 at (100, 50) is looked up at (500, 350), so one
// that spans two screens goes by its middle.
wxRect MyFrame::RectInWorkArea(const wxSize& size) const {
    const wxRect now = GetRect();
    const wxRect area = kit::WorkAreaAt(wxPoint(now.x + now.width / 2, now.y + now.height / 2));
    return kit::FitRectInside(wxRect(now.GetPosition(), size), area);
}

// Steps through 0, 1, 2, 3 and back to 0. The free size is recorded only on the step away from 0
// and only in the normal state, so neither a preset nor a maximized size replaces it.
void MyFrame::CycleSizePreset() {
    const bool normal = !IsMaximized() && !IsIconized();
    // Leaving the free size: remember the user's own size, which the cycle returns to.
    if (sizePreset == 0 && normal) freeSize_ = GetSize();
    sizePreset = (sizePreset + 1) % 4;
    if (sizePreset != 0) {
        ApplySizePreset();
        return;
    }
    // Back at the free size, a maximized or minimized window keeps its size, as does one for which
    // no free size was recorded.
    if (!normal || freeSize_.x <= 0 || freeSize_.y <= 0) return;
    const wxRect free = RectInWorkArea(freeSize_);
    if (GetRect() != free) SetSize(free);
}

void MyFrame::LayoutStatusFields(int clientWidth, bool afterResize) {
    const StatusFieldLayout layout = ComputeStatusFieldLayout(clientWidth, afterResize);
    for (int i = 0; i < 3; ++i)
        if (statusTexts[i]) statusTexts[i]->SetSize(layout.x[i], 5, layout.width[i], 30);
}

// First records the geometry and enforces an active preset, then lays out the contents. Without a
// container only the first part runs.
void MyFrame::OnSize(wxSizeEvent&) {
    windowSize = GetSize();
    const bool normal = !IsMaximized() && !IsIconized();
    if (normal) {
        windowPos = GetPosition();
        // While a preset is active, a resize by the user is undone here. The preset is fitted into
        // the work area first, so the size applied can differ from the one in SizePresetSize.
        if (sizePreset != 0 && !inSizePreset_) {
            const wxRect preset = RectInWorkArea(SizePresetSize(sizePreset));
            windowSize = preset.GetSize();
            if (GetRect() != preset) {
                // Guarded: the resize comes back here.
                inSizePreset_ = true;
                SetSize(preset);
                inSizePreset_ = false;
                windowPos = GetPosition();
            }
        }
        // normalSize is written only in the normal state, so maximizing does not overwrite the
        // size to return to.
        if (windowSize.x > 0 && windowSize.y > 0) normalSize = windowSize;
    }
    if (!playerContainer) return;
    const wxSize client = GetClientSize();
    if (menuBar) menuBar->SetSize(client.x, kMenuBarHeight);
    if (mainPanel) mainPanel->SetSize(client.x, std::max(1, client.y - kMenuBarHeight));
    playerContainer->FitVideoToolbar();
    if (player) player->Relayout();
    if (!IsPlaying()) playerContainer->Refresh(false);
    LayoutStatusFields(client.x, true);
}

void MyFrame::OnMove(wxMoveEvent& event) {
    if (!IsMaximized() && !IsIconized()) windowPos = GetPosition();
    event.Skip();
}

// ----------------------------------------------------------------------------------------------
// Keys and interface state

void MyFrame::SendCommand(int id) {
    // Commands for the panel mean nothing without media. With media the container gets the id as a
    // button event and handles it before this call returns.
    if (!IsMediaLoaded() || !playerContainer) return;
    wxCommandEvent command(wxEVT_BUTTON, id);
    command.SetEventObject(this);
    playerContainer->GetEventHandler()->ProcessEvent(command);
}

void MyFrame::OnKeyUp(wxKeyEvent& event) { event.Skip(); }

// Only gathers the state of keys, focus, mouse and media; DecideShortcut chooses the action from
// that record alone and HandleShortcut carries it out.
void MyFrame::OnCharHook(wxKeyEvent& event) {
    ShortcutInput input;
    input.keyCode = event.GetKeyCode();
    input.control = event.ControlDown();
    input.shift = event.ShiftDown();
    wxWindow* focus = wxWindow::FindFocus();
    // Text input counts if the control is a wxTextCtrl or derived from it, or if its class is
    // named exactly "MyTextCtrl". The comparison by name does not cover classes derived from the
    // latter.
    input.focusInText = focus && (wxDynamicCast(focus, wxTextCtrl) != nullptr ||
                                  focus->GetClassInfo()->GetClassName() == wxString("MyTextCtrl"));
    input.mediaLoaded = IsMediaLoaded();
    input.workerExists = IsPlaying();
    const wxMouseState mouse = wxGetMouseState();
    input.mouseButtonDown = mouse.LeftIsDown() || mouse.RightIsDown();
    input.activeIsControl = wxDynamicCast(wxGetActiveWindow(), wxControl) != nullptr;
    HandleShortcut(DecideShortcut(input), event);
}

void MyFrame::HandleShortcut(const ShortcutAction& action, wxKeyEvent& event) {
    // The preset step does not depend on the kind of action, so a key can do both.
    if (action.cyclePreset) CycleSizePreset();
    switch (action.kind) {
    case ShortcutKind::PassOn:
        // Without Skip the key ends at this hook and the focused control does not get it. Thus
        // Consume and the command cases swallow the key.
        event.Skip();
        break;
    case ShortcutKind::Consume:
        break;
    case ShortcutKind::PlayerCommand:
        if (player) {
            // The command goes straight to the player's handler and not through an event table, so
            // its event type plays no part; the id tells what to do.
            wxCommandEvent command(wxEVT_NULL, action.id);
            player->OnCommand(command);
        }
        break;
    case ShortcutKind::PanelCommand:
        SendCommand(action.id);
        break;
    case ShortcutKind::RepaintPlayer:
        if (player) player->Refresh(true);
        break;
    }
}

void MyFrame::OnUpdateClipboardUI(wxUpdateUIEvent&) {
    // Nothing depends on the clipboard here.
}

void MyFrame::OnUpdateUI(wxUpdateUIEvent&) { RefreshInterfaceState(); }

namespace {
// The idle update runs often, so a control is touched only when its state really changes. A null
// window is accepted.
void EnableIfChanged(wxWindow* window, bool enable) {
    if (window && window->IsEnabled() != enable) window->Enable(enable);
}
}  // namespace

// Runs from the update events, so it is repeated often and writes texts and button states only on
// a change. The two recent lists follow their number of entries even without media; the rest is
// left alone until media is loaded.
void MyFrame::RefreshInterfaceState() {
    if (!fileMenu || !playerContainer) return;
    fileMenu->EnableItem(ID_RECENT_VIDEOS_MENU, recentVideos->GetCount() > 0);
    fileMenu->EnableItem(ID_RECENT_IMAGES_MENU, recentImages->GetCount() > 0);
    if (!IsMediaLoaded()) return;
    const bool idle = !IsPlaying();
    fileMenu->EnableItem(ID_OPEN_VIDEO, idle);
    fileMenu->EnableItem(ID_OPEN_IMAGE, idle);
    fileMenu->EnableItem(wxID_EXIT, idle);
    fileMenu->EnableItem(ID_RECENT_VIDEOS_MENU, idle && recentVideos->GetCount() > 0);
    fileMenu->EnableItem(ID_RECENT_IMAGES_MENU, idle && recentImages->GetCount() > 0);
    recentVideosMenu->EnableItem(ID_RECENT_VIDEO_FIRST, idle);
    recentImagesMenu->EnableItem(ID_RECENT_IMAGE_FIRST, idle);
    EnableIfChanged(playerContainer->GetLoadButton(), idle);
    EnableIfChanged(playerContainer->GetLaunchButton(), idle);
    fileMenu->EnableItem(ID_EXPORT_IMAGE, idle);
    fileMenu->EnableItem(ID_EXPORT_VIDEO, videoLoaded && idle);

    VideoToolbar* toolbar = Toolbar();
    // A run in any mode other than plain playback leaves the toolbar's buttons as they are.
    const bool tracking = IsPlaying() && dispatcher.GetPlayMode() != kPlaybackMode;
    if (videoLoaded && toolbar && !tracking) {
        const int frame = GetCurrentFrame();
        // With 100 frames the last index is 99: there play, next and last are off, while at frame
        // 0 first and previous are off. The play button does not depend on idle, so it stays
        // usable during playback.
        const int last = GetFrameCount() - 1;
        EnableIfChanged(toolbar->GetFirstButton(), idle && frame != 0);
        EnableIfChanged(toolbar->GetPreviousButton(), idle && frame != 0);
        EnableIfChanged(toolbar->GetPlayButton(), frame != last);
        EnableIfChanged(toolbar->GetNextButton(), idle && frame != last);
        EnableIfChanged(toolbar->GetLastButton(), idle && frame != last);
    }

    // The count of the frame shown, kept with it under the player lock; the idle update never
    // waits for the lock.
    if (faceMasker && player && player->GetLock().try_lock()) {
        facesShown_ = player->ShownFaceCount();
        player->GetLock().unlock();
    }
    const wxString faces = FacesText(faceMasker ? facesShown_ : 0);
    const wxString size = MediaSizeText(width, height, fps, GetFrameCount(), mediaKind);
    if (size != sizeTextShown_) {
        sizeTextShown_ = size;
        SetStatusField(1, size);
    }
    if (faces != facesTextShown_) {
        facesTextShown_ = faces;
        SetStatusField(2, faces);
    }
}

// ----------------------------------------------------------------------------------------------
// Forwarding and the timer

void MyFrame::OnForwardToPlayer(wxCommandEvent& event) {
    // Menu, button and toggle events share this handler; the player tells them apart by the
    // event's id.
    if (player) player->OnCommand(event);
}

void MyFrame::OnForwardToPanel(wxCommandEvent& event) {
    if (playerContainer) playerContainer->OnCommand(event);
}

// The event table accepts any timer id, so each timer event that reaches this frame asks the
// dispatcher for the next frame.
void MyFrame::OnTimer(wxTimerEvent&) { dispatcher.Dispatch(EVT_GET_NEXT_FRAME, nullptr); }
