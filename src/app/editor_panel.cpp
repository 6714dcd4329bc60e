/*
 * Builds the tool panel, the video toolbar and the player, docks them with one wxAuiManager, and
 * turns what the user does in them into calls on the main frame. The effect controls hold the
 * settings; CopySettingsFromControls mirrors them into atomics, and the handlers then dispatch an
 * update so that the picture follows. Navigation goes from OnCommand through GoToFrame and
 * TogglePlay to the frame's dispatcher. The frame pointer may be null, in which case commands are
 * dropped. The constructor's order matters, because several helpers run while some members are
 * still null.
 */
#include "app/editor_panel.h"

#include <wx/sizer.h>
#include <wx/tooltip.h>
#include <wx/xrc/xmlres.h>

#include "core/command_dispatcher.h"
#include "app/main_frame.h"
#include "app/player.h"
#include "app/video_toolbar.h"
#include "controls/bitmap_buttons.h"
#include "controls/bitmap_toggle_buttons.h"
#include "controls/radio_button.h"
#include "controls/scroll_bar.h"
#include "controls/scrolled_window.h"
#include "controls/slider.h"
#include "controls/theme.h"

// clang-format off
wxBEGIN_EVENT_TABLE(PlayerContainer, wxPanel)
    EVT_SIZE(PlayerContainer::OnSize)
    EVT_BUTTON(ID_PREVIOUS_FRAME, PlayerContainer::OnCommand)
    EVT_BUTTON(ID_FIRST_FRAME, PlayerContainer::OnCommand)
    EVT_BUTTON(ID_NEXT_FRAME, PlayerContainer::OnCommand)
    EVT_BUTTON(ID_LAST_FRAME, PlayerContainer::OnCommand)
    EVT_BUTTON(ID_LOAD_FILE, PlayerContainer::OnLoadFile)
    EVT_BUTTON(ID_LAUNCH_EXPORT, PlayerContainer::OnLaunch)
    EVT_TOGGLEBUTTON(ID_PLAY_PAUSE, PlayerContainer::OnCommand)
    EVT_BUTTON(ID_EXPORT_IMAGE, PlayerContainer::OnCommand)
    EVT_BUTTON(ID_EFFECT_CHOICE_LAST, PlayerContainer::OnCommand)
    EVT_BUTTON(ID_EXPORT_VIDEO, PlayerContainer::OnCommand)
    EVT_COMMAND_RANGE(ID_ZOOM_MODE_FIRST, ID_ZOOM_MODE_ACTUAL, wxEVT_CHECKBOX, PlayerContainer::OnZoomChoice)
    EVT_COMMAND_RANGE(ID_EFFECT_CHOICE, ID_EFFECT_CHOICE_LAST, wxEVT_CHECKBOX, PlayerContainer::OnEffectChoice)
    EVT_ERASE_BACKGROUND(PlayerContainer::OnEraseBackground)
    EVT_SLIDER(ID_FEATHER, PlayerContainer::OnEffectSlider)
    EVT_SLIDER(ID_STRENGTH, PlayerContainer::OnEffectSlider)
    EVT_SLIDER(ID_PADDING, PlayerContainer::OnEffectSlider)
wxEND_EVENT_TABLE()
// clang-format on

PlayerContainer::PlayerContainer(wxWindow* parent, MyFrame* frame, int editorMode)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "panel"),
      frame_(frame),
      editorMode_(editorMode) {
    manager_.SetManagedWindow(this);
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    frameCount_ = 0;

    // The tool panel: a scrolled window with its own scroll bar.
    toolPanel_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(toolPanelWidth_, toolPanelHeight_),
                             wxBORDER_NONE | wxTAB_TRAVERSAL, "panel");
    toolPanel_->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    // Only the first column and row grow, so the scrolled window takes all spare room while the
    // scroll bar keeps its width.
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 2, 0, 0);
    grid->AddGrowableCol(0);
    grid->AddGrowableRow(0);
    toolPanel_->SetSizer(grid);
    scrolledWindow_ = new MyScrolledWindow(toolPanel_, wxPoint(0, 0), wxSize(117, 100), wxVSCROLL);
    scrolledWindow_->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    grid->Add(scrolledWindow_, 1, wxEXPAND | wxALL, 0);
    // The client height can still be 0 this early, hence the fallback of 100.
    scrollBar_ = new MyScrollBar<wxPanel>(toolPanel_, scrolledWindow_, wxPoint(117, 0),
                                          wxSize(7, GetClientSize().y > 0 ? GetClientSize().y : 100));
    grid->Add(scrollBar_, 0, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, 0);
    scrolledWindow_->SetScrollbars(0, 1, 0, 100);
    scrollBar_->SetThumbColour(GetThemeColor(SCROLLBAR_COLOR));
    scrollBar_->SetThickness(5);
    scrollBar_->UpdateThumb();
    scrollBar_->Refresh();
    scrollBar_->Update();

    wxXmlResource* resources = wxXmlResource::Get();
    const int w = scrolledWindow_->GetSize().x;
    // Centres the 80-pixel buttons: a width of 117 gives x0 = 18 by integer division.
    const int x0 = (w - 80) / 2;
    loadButton_ = new MyBitmapButton1(scrolledWindow_, ID_LOAD_FILE, resources->LoadBitmap("bitmapButtonLoadFile"),
                                      wxPoint(x0, 20), wxSize(80, 50), GetThemeColor(SPECIAL_COLOR));
    loadButton_->SetToolTip(_("Load a file"));
    // The position in this array is the effect number that GetEffect returns and SetEffect
    // accepts, so the order of the labels must not change on its own.
    const wxString effects[3] = {_("Check"), _("Blur"), _("Pixelate")};
    effectChoice_ = new MyRadioButton(scrolledWindow_, ID_EFFECT_CHOICE, 3, effects, wxPoint(20, 90));
    effectChoice_->SetToolTip(_("The kind of effect applied to the faces"));
    effectChoice_->SetSelection(0);
    const wxString zooms[2] = {_("Fit"), _("1:1")};
    zoomChoice_ = new MyRadioButton(scrolledWindow_, ID_ZOOM_MODE_FIRST, 2, zooms, wxPoint(0, 90));
    zoomChoice_->SetSelection(0);
    // The control stays hidden but still holds the zoom selection, which GetZoomChoice and
    // OnZoomChoice read.
    zoomChoice_->Hide();

    // The sliders start below the effect choice's three rows.
    int y = 110 + 3 * MyRadioButton::kRowHeight;
    strengthSlider_ = new MySlider(scrolledWindow_, ID_STRENGTH, _("Strength"), 4, 1, 10, wxPoint(0, y),
                                   wxSize(118, 27), 1, true);
    strengthSlider_->SetToolTip(_("Strength of bluring / pixelation"));
    y += strengthSlider_->GetSize().y + 20;
    featherSlider_ = new MySlider(scrolledWindow_, ID_FEATHER, _("Feather"), 4, 0, 20, wxPoint(0, y),
                                  wxSize(118, 27), 1, true);
    featherSlider_->SetToolTip(_("Feather size"));
    y += featherSlider_->GetSize().y + 20;
    paddingSlider_ = new MySlider(scrolledWindow_, ID_PADDING, _("Padding"), 4, 0, 20, wxPoint(0, y),
                                  wxSize(118, 27), 1, true);
    paddingSlider_->SetToolTip(_("Padding size"));
    y += paddingSlider_->GetSize().y + 20;
    launchButton_ = new MyBitmapButton1(scrolledWindow_, ID_LAUNCH_EXPORT, resources->LoadBitmap("bitmapButtonExportFile"),
                                        wxPoint(x0, y), wxSize(80, 50), GetThemeColor(SPECIAL_COLOR));
    launchButton_->SetToolTip(_("Launch the process and the export"));
    // Starts disabled; code that gets the button through GetLaunchButton has to enable it before
    // OnLaunch can be reached by a click.
    launchButton_->Enable(false);
    // Must come after the effect choice and all three sliders exist, since it reads each of them
    // without a null check.
    CopySettingsFromControls();

    wxSizeEvent empty;
    // A direct call, as the handler ignores its event. The tool panel is not in the manager yet,
    // so it gets its fixed width and keeps its own height; the toolbar is still null and is
    // skipped.
    OnSize(empty);

    videoToolbar_ = new VideoToolbar(this, wxSize(-1, -1), frame_);
    // Enter in a text field is a command event and climbs from the field to the toolbar, where
    // this binding picks it up.
    videoToolbar_->Bind(wxEVT_TEXT_ENTER, &PlayerContainer::OnFrameEntered, this);
    if (frame_) frame_->nextFrameDecoding = 1;
    videoToolbar_->GetPlayButton()->SetValue(false);

    // These setters are static, so the times, in milliseconds, apply to the whole program and not
    // just to this panel.
    wxToolTip::SetDelay(600);
    wxToolTip::SetAutoPop(2500);
    wxToolTip::SetReshow(600);

    FitVideoToolbar();

    const int statusHeight = frame_ ? frame_->GetStatusBarHeight() : 0;
    // Layer 2 lies outside the tool panel's layer 1, so the toolbar runs along the full bottom
    // edge, below the tool panel as well. Equal minimum and maximum sizes pin its height, and the
    // width of 9000 is meant to exceed the window. The pane starts hidden; ShowVideoToolbar finds
    // it again by the name "videoTB".
    manager_.AddPane(videoToolbar_, wxAuiPaneInfo()
                                        .Name("videoTB")
                                        .ToolbarPane()
                                        .Bottom()
                                        .Layer(2)
                                        .Row(0)
                                        .CloseButton(false)
                                        .PaneBorder(false)
                                        .TopDockable(true)
                                        .BottomDockable(true)
                                        .LeftDockable(false)
                                        .RightDockable(false)
                                        .CaptionVisible(false)
                                        .Gripper(false)
                                        .Resizable(false)
                                        .Floatable(false)
                                        .BestSize(9000, VideoToolbar::kHeight)
                                        .MinSize(9000, VideoToolbar::kHeight)
                                        .MaxSize(9000, VideoToolbar::kHeight)
                                        .Hide());
    // Best, minimum and maximum size are equal, which fixes the width while docked. This pane may
    // float, and for that reason OnSize looks it up by name and checks its state before touching
    // its size.
    manager_.AddPane(toolPanel_, wxAuiPaneInfo()
                                     .Name("toolPanel")
                                     .Left()
                                     .Layer(1)
                                     .PinButton(true)
                                     .LeftDockable(true)
                                     .RightDockable(true)
                                     .TopDockable(false)
                                     .BottomDockable(false)
                                     .PaneBorder(true)
                                     .CloseButton(false)
                                     .BestSize(toolPanelWidth_, toolPanelHeight_)
                                     .MinSize(toolPanelWidth_, toolPanelHeight_)
                                     .MaxSize(toolPanelWidth_, toolPanelHeight_)
                                     .FloatingSize(134, 102 + statusHeight)
                                     .Resizable(false)
                                     .Floatable(true)
                                     .Gripper(true)
                                     .CaptionVisible(false));

    // Created after the settings were copied, so the values the player reads from this panel
    // already match the controls. As the centre pane it gets whatever room the docked panes leave.
    player_ = new Player(this, frame_ ? frame_->GetPlayerHost() : nullptr, wxPoint(0, 0));
    player_->SetZoomMode(0);
    player_->SetBrushSize(10, false);
    player_->Show();
    manager_.AddPane(player_, wxAuiPaneInfo().Name("player").Layer(0).CenterPane());

    // Adds to the manager's flags and keeps those already set.
    manager_.SetFlags(manager_.GetFlags() | 365);
    wxAuiDockArt* art = manager_.GetArtProvider();
    // Metrics and colours are set before the first Update, so that the first layout already uses
    // them.
    art->SetMetric(wxAUI_DOCKART_GRIPPER_SIZE, 8);
    art->SetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE, 1);
    art->SetColour(wxAUI_DOCKART_GRIPPER_COLOUR, GetThemeColor(WINDOW_BACKGROUND_COLOR));
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR, GetThemeColor(WINDOW_BACKGROUND_COLOR));
    art->SetColour(wxAUI_DOCKART_SASH_COLOUR, GetThemeColor(WINDOW_SASH_COLOR));
    art->SetColour(wxAUI_DOCKART_BORDER_COLOUR, GetThemeColor(DARK_BACKGROUND_COLOR));
    art->SetColour(wxAUI_DOCKART_BACKGROUND_COLOUR, GetThemeColor(WINDOW_BACKGROUND_COLOR));

    // The manager applies pane changes only on Update; without this call the panes added above
    // would not be laid out.
    manager_.Update();
    EnableVideoToolbar(false);
}

// The manager hooks into the event handling of the window it manages, so it has to let go while
// this panel still exists. The member's own destruction would come after this body.
PlayerContainer::~PlayerContainer() { manager_.UnInit(); }

// Copies all four values whichever control changed, so callers need not know which one did. It
// reads widgets and therefore belongs on the GUI thread; other threads use the getters, which
// touch only the atomics. Each value is atomic by itself, but the four do not change as one unit.
void PlayerContainer::CopySettingsFromControls() {
    effect_ = effectChoice_->GetSelection();
    strength_ = strengthSlider_->GetValue();
    feather_ = featherSlider_->GetValue();
    padding_ = paddingSlider_->GetValue();
}

void PlayerContainer::ShowVideoToolbar(bool show) {
    wxAuiPaneInfo& pane = manager_.GetPane("videoTB");
    // GetPane returns an invalid pane rather than null for an unknown name, so IsOk is the test to
    // use.
    if (pane.IsOk()) pane.Show(show);
    // A hidden toolbar is disabled as well. This switches the toolbar window itself; children that
    // EnableVideoToolbar disabled stay disabled when it is shown again.
    videoToolbar_->Enable(show);
    manager_.Update();
}

void PlayerContainer::EnableVideoToolbar(bool enable) {
    for (wxWindow* child : videoToolbar_->GetChildren()) {
        const int id = child->GetId();
        // Children with ids 1 to 5 keep the state they have, whichever way the others are
        // switched.
        if (id >= 1 && id <= 5) continue;
        child->Enable(enable);
    }
}

void PlayerContainer::FitVideoToolbar() {
    if (!player_ && videoToolbar_ == nullptr) return;
    wxWindow* parent = GetParent();
    if (!parent || !videoToolbar_) return;
    const int w = parent->GetClientSize().x;
    // At a parent width of 1 the toolbar is left as it is.
    if (w == 1) return;
    videoToolbar_->SetSize(w, VideoToolbar::kHeight);
    // The slider is fitted only after the toolbar has its new width. Update then paints at once
    // instead of waiting for the next paint event.
    videoToolbar_->FitSeekSlider();
    videoToolbar_->Refresh(false);
    videoToolbar_->Update();
}

void PlayerContainer::SetFrameCount(int frame, int count) {
    // The count is stored first, so a toolbar that asks for GetFrameCount while updating gets the
    // new one. StoreFrameCount sets the same field but leaves the counters alone.
    frameCount_ = count;
    if (videoToolbar_) videoToolbar_->UpdateCounters(frame);
}

// Changes the control and its copy but dispatches no EVT_PERFORM_AI_UPDATE, unlike OnEffectChoice;
// a caller that wants the picture redone has to ask for that itself.
void PlayerContainer::SetEffect(int effect) {
    if (effect < 0 || effect > 2) return;
    effectChoice_->SetSelection(effect);
    effect_ = effectChoice_->GetSelection();
}

void PlayerContainer::SetStrength(int value) {
    strengthSlider_->SetValue(value);
    // Read back from the slider instead of using value, so the copy equals what the slider really
    // holds even if it adjusted the number. SetFeather and SetPadding rely on the same step.
    strength_ = strengthSlider_->GetValue();
}

void PlayerContainer::SetFeather(int value) {
    featherSlider_->SetValue(value);
    feather_ = featherSlider_->GetValue();
}

void PlayerContainer::SetPadding(int value) {
    paddingSlider_->SetValue(value);
    padding_ = paddingSlider_->GetValue();
}

int PlayerContainer::GetZoomChoice() const { return zoomChoice_->GetSelection(); }

// ----------------------------------------------------------------------------------------------
// Commands

void PlayerContainer::GoToFrame(int n) {
    // The counters change with the frame's picture, in the dispatcher's call that shows it (the
    // same paint), never before it while its faces are detected.
    CommandData data;
    // Frames count from 0, and n is not checked here, so callers must keep it between 0 and
    // frameCount_ - 1.
    data.frame = n;
    if (frame_) frame_->Dispatch(EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE, &data);
}

void PlayerContainer::TogglePlay() {
    // The cast gives the null pointer its type, so the call goes to the CommandData form of
    // Dispatch, with no data attached.
    if (frame_) frame_->Dispatch(EVT_PLAY_PAUSE, static_cast<const CommandData*>(nullptr));
}

void PlayerContainer::SendViewCommand(int subCode) {
    CommandData data;
    data.subCode = subCode;
    if (frame_) frame_->Dispatch(EVT_SCREEN_MODE, &data);
}

// The common path for commands without data; SendCommand, SendSimpleCommand and
// SendTrackingCommand all end here.
void PlayerContainer::DispatchSimple(int id) {
    if (frame_) frame_->Dispatch(id, static_cast<const CommandData*>(nullptr));
}

void PlayerContainer::SendCommand(int id) { DispatchSimple(id); }

void PlayerContainer::SendSimpleCommand(int id) { DispatchSimple(id); }

void PlayerContainer::SendTextCommand(int kind, const wxString& text) {
    CommandData data;
    data.kind = kind;
    // The text travels in slot 3, so whoever handles this command must read it from that slot.
    data.texts[3] = text;
    if (frame_) frame_->Dispatch(31, &data);
}

void PlayerContainer::SendTrackingCommand(int id) {
    DispatchSimple(id);
    // The playing state is tested after the dispatch, so a command that starts playback is not
    // counted.
    if (!frame_ || frame_->IsPlaying()) return;
    int action = -1;
    // The action numbers do not follow the order of the ids (offset 0 gives 15, offset 1 gives
    // 12), so they cannot be computed from the offset. An id outside these five keeps -1: it is
    // dispatched but not counted.
    switch (id) {
    case EVT_TRACK_RUN_FIRST + 0: action = 15; break;
    case EVT_TRACK_RUN_FIRST + 1: action = 12; break;
    case EVT_TRACK_RUN_FIRST + 2: action = 14; break;
    case EVT_TRACK_RUN_FIRST + 3: action = 13; break;
    case EVT_TRACK_RUN_FIRST + 4: action = 16; break;
    default: break;
    }
    if (action >= 0) frame_->CountUsageAction(action);
}

// ----------------------------------------------------------------------------------------------
// Event handlers

void PlayerContainer::OnSize(wxSizeEvent&) {
    wxAuiPaneInfo& pane = manager_.GetPane("toolPanel");
    // A floating panel is left alone, as its size then belongs to its floating frame. A pane that
    // is not registered yet counts as docked, which is the case during construction.
    if (toolPanel_ && (!pane.IsOk() || !pane.IsFloating())) {
        // The height comes from the docked rectangle once the manager has laid one out, and before
        // that from the panel itself.
        const int height = pane.IsOk() && pane.rect.height > 0 ? pane.rect.height : toolPanel_->GetSize().y;
        toolPanel_->SetSize(toolPanelWidth_, height);
    }
    if (videoToolbar_) videoToolbar_->FitSeekSlider();
}

void PlayerContainer::OnCommand(wxCommandEvent& event) {
    // The player is created late in the constructor, so commands arriving before that are ignored.
    if (!player_) return;
    const int id = event.GetId();
    // The mask-tool ids (paint brush, move vertex, magic wand, rectangle, ellipse) are routed to the player, never here, so the
    // first-use help of those tools has no way in.
    const bool playing = frame_ && frame_->IsPlaying();
    VideoToolbar* tb = videoToolbar_;
    switch (id) {
    case ID_PLAY_PAUSE:
        // This handler is public and can be called with an id and no click, so each transport
        // command checks that its button is enabled.
        if (tb->GetPlayButton()->IsEnabled()) TogglePlay();
        break;
    case ID_FIRST_FRAME:
        if (!tb->GetFirstButton()->IsEnabled()) break;
        // Playback is paused for the jump and then resumed, so it carries on from frame 0. The
        // playing flag was read before the switch and does not change with the toggles.
        if (playing) {
            TogglePlay();
            GoToFrame(0);
            TogglePlay();
        } else {
            GoToFrame(0);
        }
        break;
    case ID_PREVIOUS_FRAME: {
        if (!tb->GetPreviousButton()->IsEnabled()) break;
        // The step starts from the number in the toolbar, not from the frame's current one. At 0
        // nothing is sent.
        const int n = tb->GetTypedFrame();
        if (n != 0) GoToFrame(n - 1);
        break;
    }
    case ID_NEXT_FRAME: {
        if (!tb->GetNextButton()->IsEnabled()) break;
        const int n = tb->GetTypedFrame();
        // With 100 frames, 98 moves on to 99, and at 99 nothing is sent.
        if (n != frameCount_ - 1) GoToFrame(n + 1);
        break;
    }
    case ID_LAST_FRAME:
        if (!tb->GetLastButton()->IsEnabled()) break;
        // Unlike the jump to the first frame, playback is not resumed, because no frame follows
        // the last one.
        if (playing) TogglePlay();
        GoToFrame(frameCount_ - 1);
        break;
    case ID_EXPORT_IMAGE:
        if (frame_) frame_->ExportImageDialog();
        break;
    case ID_EXPORT_VIDEO:
        if (frame_) frame_->ExportVideoDialog();
        break;
    case ID_INTERFACE_MODE:
        player_->Refresh(false);
        break;
    case ID_ZOOM_MODE_FIRST:
    case ID_ZOOM_MODE_ACTUAL:
    case ID_ZOOM_MODE_LAST:
        // The offset from ID_ZOOM_MODE_FIRST serves as both the selection and the player's mode,
        // so ID_ZOOM_MODE_FIRST itself gives 0, "Fit". Setting both keeps the hidden control in
        // step with the player.
        zoomChoice_->SetSelection(id - ID_ZOOM_MODE_FIRST);
        zoomChoice_->Refresh();
        player_->SetZoomMode(id - ID_ZOOM_MODE_FIRST);
        break;
    case SCREEN_RESTORE:
    case SCREEN_FULL:
    case SCREEN_FULL_FIT:
        // The id itself is the sub-code that EVT_SCREEN_MODE carries.
        SendViewCommand(id);
        break;
    default:
        break;
    }
}

void PlayerContainer::OnLoadFile(wxCommandEvent&) {
    if (frame_) frame_->OpenVideoDialog();
}

void PlayerContainer::OnLaunch(wxCommandEvent&) {
    if (!frame_) return;
    // OnExport has the signature of an event handler, so it is given an empty event.
    wxCommandEvent event(wxEVT_NULL, 0);
    frame_->OnExport(event);
}

void PlayerContainer::OnZoomChoice(wxCommandEvent&) {
    if (player_) player_->SetZoomMode(zoomChoice_->GetSelection());
}

void PlayerContainer::OnEffectChoice(wxCommandEvent&) {
    // The copy must come before the dispatch; otherwise the update could still run with the old
    // effect.
    CopySettingsFromControls();
    CommandData data;
    if (frame_) frame_->Dispatch(EVT_PERFORM_AI_UPDATE, &data);
}

// Serves all three sliders, since every value is copied again whichever one moved.
void PlayerContainer::OnEffectSlider(wxCommandEvent&) {
    CopySettingsFromControls();
    CommandData data;
    if (frame_) frame_->Dispatch(EVT_PERFORM_AI_UPDATE, &data);
}

void PlayerContainer::OnFrameEntered(wxCommandEvent&) {
    // With 100 frames, 0 to 99 are accepted. Any other number sends no command, and the counters
    // go back to the current frame; with no frames loaded that happens for every entry.
    const int n = videoToolbar_->GetTypedFrame();
    if (n >= 0 && n < frameCount_)
        GoToFrame(n);
    else
        videoToolbar_->UpdateCounters(frame_ ? frame_->GetCurrentFrame() : 0);
}

void PlayerContainer::OnSkipEvent(wxEvent& event) {
    // Raises the propagation level so that even an event that normally stops at its own window can
    // climb to the parents. Skip is needed too, because a handled event would not be passed on.
    event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    event.Skip();
}
