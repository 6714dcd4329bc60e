#include "panels/layer_header.h"

#include <cstdlib>

#include <wx/clrpicker.h>
#include <wx/dcbuffer.h>
#include <wx/textctrl.h>

#include "controls/bitmap_buttons.h"
#include "controls/bitmap_toggle_buttons.h"
#include "controls/colour_button.h"
#include "controls/menu_popup.h"
#include "controls/text_ctrl.h"
#include "controls/theme.h"
#include "layers/layer.h"
#include "layers/layer_store.h"
#include "panels/layer_manager.h"
#include "panels/layer_row.h"
#include "panels/panel_buttons.h"
#include "panels/shape_grid.h"

namespace {
wxFont CaptionFont() { return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL); }
}  // namespace

wxBEGIN_EVENT_TABLE(Header, wxWindow)
    EVT_TOGGLEBUTTON(Header::ID_LOCK, Header::OnToggleLock)
    EVT_TOGGLEBUTTON(Header::ID_HIDE, Header::OnToggleHide)
    EVT_BUTTON(Header::ID_COPY_PASTE, Header::OnCopyPasteEffects)
    EVT_BUTTON(Header::ID_RESET, Header::OnResetLayer)
    EVT_COLOURPICKER_CHANGED(Header::ID_COLOUR, Header::OnColourChanged)
    EVT_TEXT_ENTER(Header::ID_CAPTION, Header::OnTextEnter)
    EVT_PAINT(Header::OnPaint)
wxEND_EVENT_TABLE()

Header::Header(LayerRow* row, LayerManager* manager, wxWindow* parent)
    : parent_(parent), manager_(manager), row_(row) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, wxDefaultPosition, wxSize(kWidth, kHeight), wxCLIP_CHILDREN | wxBORDER_NONE, "panel");
    layer_ = row->GetLayer();
    layerId_ = row->GetLayerId();
    bitmapHidden_ = PanelBitmap("bitmapHidden");
    bitmapResetLayer_ = PanelBitmap("bitmapResetLayer");
    bitmapCopyPasteEffects_ = PanelBitmap("bitmapCopyPasteEffects");
    bitmapVisible_ = PanelBitmap("bitmapVisible");
    bitmapLock_ = PanelBitmap("bitmapLock");
    bitmapUnlock_ = PanelBitmap("bitmapUnlock");

    LayerStore* store = manager->GetLayerStore();
    Layer* layer = (store && layerId_ != -1) ? store->FindLayer(layerId_) : nullptr;
    // The caption field: 18-pixel rows hold it through the kit's compact entry style.
    captionCtrl_ = new wxTextCtrl(this, ID_CAPTION, layer ? layer->GetCaption() : wxString(), wxPoint(23, 2),
                                  wxSize(170, 14), wxBORDER_NONE | wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
    ApplyCompactEntryStyle(captionCtrl_);
    captionCtrl_->SetFont(CaptionFont());
    captionCtrl_->SetMaxLength(kCaptionLimit);
    captionCtrl_->SetSize(23, 2, 170, 14);
    visible_ = layer ? layer->IsVisible() : true;
    unlocked_ = layer ? layer->IsUnlocked() : true;

    resetButton_ = NewPanelButton(this, ID_RESET, bitmapResetLayer_, wxPoint(256, 0), wxSize(22, 17),
                                  _("Reset the layer (remove all its masks)"));
    copyPasteButton_ = NewPanelButton(this, ID_COPY_PASTE, bitmapCopyPasteEffects_, wxPoint(280, 0), wxSize(22, 17),
                                      _("Copy / Paste effects between layers"));
    hideButton_ = new MyBitmapToggleButton1(this, ID_HIDE, bitmapVisible_, bitmapHidden_, wxPoint(304, 0),
                                            wxSize(22, 17), true);
    lockButton_ = new MyBitmapToggleButton1(this, ID_LOCK, bitmapUnlock_, bitmapLock_, wxPoint(328, 0),
                                            wxSize(22, 17), true);
    hideButton_->SetToolTip(_("Hide the masks of the layer"));
    lockButton_->SetToolTip(_("Lock / protect the layer"));
    SetToggle(hideButton_, visible_);
    SetToggle(lockButton_, unlocked_);
    resetButton_->Disable();
    copyPasteButton_->Enable();
    lockButton_->Enable();
    hideButton_->Enable();
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));

    if (layer) layer->GetColour(colour_);
    colourCtrl_ = new MyColorCtrl(this, ID_COLOUR, wxColour(colour_[0], colour_[1], colour_[2], 255),
                                  wxPoint(2, 2), wxSize(13, 13));
    colourCtrl_->SetToolTip(_("Change color"));
    rowIndex_ = row->GetIndex();

    // The wheel over any part of the header scrolls the rows, as over the grid.
    Bind(wxEVT_MOUSEWHEEL, &Header::OnMouseWheel, this);
    for (wxWindow* child : GetChildren()) child->Bind(wxEVT_MOUSEWHEEL, &Header::OnMouseWheel, this);
    Bind(wxEVT_LEFT_DOWN, &Header::OnLeftDown, this);
    captionCtrl_->Bind(wxEVT_LEFT_DOWN, &Header::OnLeftDown, this);
    captionCtrl_->Bind(wxEVT_KILL_FOCUS, &Header::OnKillFocus, this);
    effectsMenu_ = new MyMenuPopup(this);
    effectsMenu_->Append(ID_COPY_EFFECTS, wxNullBitmap, _("Copy effects"));
    effectsMenu_->Append(ID_PASTE_EFFECTS, wxNullBitmap, _("Paste effects"));
    effectsMenu_->Append(ID_EFFECTS_TO_ALL, wxNullBitmap, _("Copy/Paste effects to all layers"));
    effectsMenu_->UpdateLayout();
}

Header::~Header() {
    MyMenuPopupHandler* handler = MyMenuPopupHandler::Get();
    if (handler->GetCommandTarget() == this) handler->SetCommandTarget(nullptr);
    if (effectsMenu_) effectsMenu_->Destroy();
}

void Header::SetToggle(MyBitmapToggleButton1* button, bool value) {
    button->SetValue(value);  // a grouped button releases the rest of its group itself
    button->Refresh(true);
    button->Update();
}

void Header::SetVisible(bool visible) {
    visible_ = visible;
    SetToggle(hideButton_, visible);
}

void Header::SetUnlocked(bool unlocked) {
    unlocked_ = unlocked;
    SetToggle(lockButton_, unlocked);
}

void Header::GetColour(unsigned char rgb[3]) const {
    rgb[0] = colour_[0];
    rgb[1] = colour_[1];
    rgb[2] = colour_[2];
}

void Header::SetColour(unsigned char r, unsigned char g, unsigned char b) {
    wxColourPickerEvent event(colourCtrl_, ID_COLOUR, wxColour(r, g, b, 255));
    OnColourChanged(event);
}

wxString Header::GetCaption() const { return captionCtrl_->GetValue(); }

void Header::SetCaption(const wxString& text) { captionCtrl_->ChangeValue(text); }

void Header::CommitCaption() {
    if (captionCtrl_->GetValue() != committedCaption_) CommitText();
}

void Header::ResetBackground() {
    SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    ClearBackground();
}

void Header::RandomColour(unsigned char rgb[3]) {
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<unsigned char>(std::rand() % 255 + 1);
}

void Header::OnMouseWheel(wxMouseEvent& event) {
    if (vopDisplay* grid = manager_->GetGrid()) grid->OnMouseWheel(event);
}

void Header::OnLeftDown(wxMouseEvent& event) {
    const bool onCaption = event.GetEventObject() == captionCtrl_;
    if (onCaption) committedCaption_ = captionCtrl_->GetValue();
    if (!row_->IsSelected() && !manager_->IsPlaying()) {
        manager_->SelectLayer(layerId_);
        manager_->CollapseSelection();
        manager_->NotifyCurrentLayer(layerId_);
    }
    // A click on the strip takes the keyboard focus from any caption field (which commits it)
    // to the grid, so that typing never renames another layer than the selected one.
    wxWindow* grid = manager_->GetGrid();
    if (!onCaption && grid) grid->SetFocus();
    if (onCaption) {
        captionCtrl_->SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
        captionCtrl_->SetForegroundColour(GetThemeColor(SPECIAL_COLOR));
        captionCtrl_->Refresh();
        event.Skip();
    }
}

void Header::OnTextEnter(wxCommandEvent&) { CommitText(); }

void Header::CommitText() {
    committedCaption_ = captionCtrl_->GetValue();
    Refresh(true);
    manager_->NotifyCaptionChanged(layerId_, committedCaption_);
    captionCtrl_->SetSelection(0, 0);
    captionCtrl_->SetInsertionPoint(0);
    if (captionCtrl_->GetValue().empty()) {
        // The field shows a blank; that blank is committed too, so leaving the field does not rename
        // the layer a second time.
        captionCtrl_->ChangeValue(" ");
        committedCaption_ = " ";
    }
    if (wxWindow* grid = manager_->GetGrid()) grid->SetFocus();
}

void Header::OnKillFocus(wxFocusEvent& event) {
    if (captionCtrl_->GetValue() != committedCaption_) CommitText();
    Refresh(true);
    Update();
    event.Skip();
}

void Header::OnToggleHide(wxCommandEvent&) {
    if (visible_) {
        manager_->SendLayerCommand(layerId_, LAYER_CMD_HIDE_LAYER);
        lockButton_->SetValue(false);
    } else {
        manager_->SendLayerCommand(layerId_, LAYER_CMD_SHOW_LAYER);
        lockButton_->SetValue(true);
    }
    lockButton_->Refresh(true);
    lockButton_->Update();
    row_->SetHeaderDirty(true);
    Refresh(false);
}

void Header::OnToggleLock(wxCommandEvent&) {
    if (visible_) {
        manager_->SendLayerCommand(layerId_, unlocked_ ? LAYER_CMD_LOCK_LAYER : LAYER_CMD_UNLOCK_LAYER);
    } else if (!unlocked_) {
        // A hidden layer counts as locked: unlocking it shows it again.
        manager_->SendLayerCommand(layerId_, LAYER_CMD_SHOW_LAYER);
        SetToggle(hideButton_, true);
    }
    row_->SetHeaderDirty(true);
    Refresh(false);
}

void Header::OnCopyPasteEffects(wxCommandEvent&) {
    MyMenuPopupHandler* handler = MyMenuPopupHandler::Get();
    effectsMenu_->Move(wxGetMousePosition());
    handler->SetCommandTarget(this);
    if (handler->IsOpen(effectsMenu_)) return;
    // The popup is shown before the pointer is captured on it: a capture on a hidden popup fails.
    handler->HideAll();
    effectsMenu_->Show();
    handler->StartCapture(effectsMenu_);
    if (!handler->GetCaptureWindow()) return;
    handler->StopTimer();
    handler->ShowMenu(effectsMenu_, MyMenuPopupHandler::SHOW_CLOSE_BELOW);
}

void Header::OnResetLayer(wxCommandEvent&) {
    const wxString text =
        wxString(_("Do you really want to delete all the masks of this layer?\n")) + _("You can't undo this action");
    if (manager_->Ask(text)) manager_->SendResetLayer(layerId_);
    resetButton_->Refresh(true);
}

void Header::OnColourChanged(wxColourPickerEvent& event) {
    manager_->SelectLayer(layerId_);
    selected_ = true;
    manager_->CollapseSelection();
    const wxColour c = event.GetColour();
    colour_[0] = c.Red();
    colour_[1] = c.Green();
    colour_[2] = c.Blue();
    // The layer itself and the colour button are left alone: the receiver of the command changes
    // the layer (reading the colour from this header, its layer now the current one); the button
    // shows what the user picked in it.
    if (vopDisplay* grid = manager_->GetGrid()) grid->RefreshRow(row_->GetIndex());
    manager_->NotifyColourChanged();
    Refresh(false);
}

void Header::Draw(wxDC& dc) {
    const wxSize size = GetClientSize();
    const int w = size.x, h = size.y;
    const bool active = visible_ && unlocked_;
    // Painted from the header's own colour: a header without a layer paints as empty.
    const wxColour fill = active ? wxColour(colour_[0], colour_[1], colour_[2]) : GetThemeColor(LOCKED_LAYER_COLOR);
    const wxColour window = GetThemeColor(WINDOW_BACKGROUND_COLOR);
    dc.SetBackground(wxBrush(window));
    dc.Clear();
    if (selected_) {
        dc.SetPen(wxPen(fill, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(0, 0, w - 104, h);
        dc.SetPen(wxPen(window));
        dc.SetBrush(wxBrush(window));
        dc.DrawRectangle(w - 104, 0, 103, h);
        dc.SetPen(wxPen(GetThemeColor(DARK_BACKGROUND_COLOR), 1));
        dc.SetBrush(wxBrush(fill));
        const wxRect r = colourCtrl_->GetRect();
        dc.DrawRectangle(r.x - 1, r.y - 1, r.width + 2, r.height + 2);
    }
    dc.SetPen(wxPen(GetThemeColor(DARK_BACKGROUND_COLOR), 1));
    dc.DrawLine(0, h - 1, kWidth, h - 1);
    dc.DrawLine(kWidth - 1, 0, kWidth - 1, h - 1);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}

void Header::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
    const bool active = visible_ && unlocked_;
    const wxColour fill = active ? wxColour(colour_[0], colour_[1], colour_[2]) : GetThemeColor(LOCKED_LAYER_COLOR);
    const wxColour background = selected_ ? fill : GetThemeColor(WINDOW_BACKGROUND_COLOR);
    const wxColour text = selected_ ? GetThemeColor(LAYER_NAME_COLOR) : GetThemeColor(TEXT_ENABLED_COLOR);
    const bool editing = captionCtrl_->HasFocus();
    if (!editing && (captionCtrl_->GetBackgroundColour() != background || captionCtrl_->GetForegroundColour() != text)) {
        captionCtrl_->SetBackgroundColour(background);
        captionCtrl_->SetForegroundColour(text);
        captionCtrl_->Refresh();
    }
    row_->SetHeaderDirty(false);
}
