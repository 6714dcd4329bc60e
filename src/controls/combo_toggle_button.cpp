/*
 * Builds a toggle button whose corner triangle opens a popup list, and carries the chosen row back
 * to the button. A release on a row posts wxEVT_TOGGLEBUTTON to the popup, which posts it on to
 * the button; OnChoice there takes over the row's id, tooltip and bitmaps, turns the button on and
 * lets the event travel to the parent. Rows are added with AddItem first and then placed by
 * Realize, which also sizes the popup. When an outside click closes the popup, the popup replays
 * that click to the window under the pointer, using a timer to wait for the release.
 */
#include "controls/combo_toggle_button.h"

#include "controls/kit_helpers.h"
#include "controls/theme.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/utils.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {
// "ComboSelection" is looked up once; the resources do not hold it, and its absence is quiet.
wxBitmap& SelectionBitmap() {
    static wxBitmap bitmap;
    static bool requested = false;
    if (!requested) {
        requested = true;
        bitmap = kit::LoadResourceBitmap("ComboSelection");
    }
    return bitmap;
}

// Falls back to display 0 for a null window or one that lies on no display. It takes the full
// geometry, not the client area, so a popup may cover a task bar.
wxRect ScreenAreaOf(const wxWindow* window) {
    int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    wxDisplay display(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index));
    return display.GetGeometry();
}
}  // namespace

// GetRight and GetBottom name the last pixel inside the rectangle, hence the + 1 for the edge. On
// a 1920 x 1080 screen, a 100 x 120 popup for a 40 x 30 button at (1800, 1000) would reach 1940
// and 1120, so it opens at x = 1800 - 100 = 1700 and y = 1000 + 30 - 120 = 910.
wxPoint ComboPopupPosition(const wxSize& popup, const wxRect& button, const wxRect& screen) {
    int x = button.x + popup.x + button.width > screen.GetRight() + 1 ? button.x - popup.x : button.x + button.width;
    int y = button.y + popup.y > screen.GetBottom() + 1 ? button.y + button.height - popup.y : button.y;
    // The lower bound is applied last, so a popup larger than the screen keeps its left and top
    // edges visible and overflows to the right or below.
    x = std::max(screen.x, std::min(x, screen.GetRight() + 1 - popup.x));
    y = std::max(screen.y, std::min(y, screen.GetBottom() + 1 - popup.y));
    return wxPoint(x, y);
}

// ---------------------------------------------------------------------------------------------

myComboBitmapToggleButtonPanel::myComboBitmapToggleButtonPanel(wxWindow* popup, wxWindowID id,
                                                               const wxBitmap& bitmap, const wxString& text1,
                                                               const wxString& text2, const wxString& tooltip,
                                                               int fontSize)
    : wxPanel(popup, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "panel"), tooltip_(tooltip) {
    SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    SetForegroundColour(GetThemeColor(TEXT_ENABLED_COLOR));
    const wxBitmap& indicator = SelectionBitmap();
    // Without the picture the pointer stays null and Realize reserves no width for it, so users of
    // GetIndicator must test for null.
    if (indicator.IsOk()) {
        selectionIndicator_ = new wxStaticBitmap(this, wxID_ANY, indicator, wxDefaultPosition, wxDefaultSize, 0,
                                                 "staticBitmap");
        selectionIndicator_->Hide();
        BindChild(selectionIndicator_);
    }
    // The row owns both copies and deletes them in its destructor. They stay null for an invalid
    // bitmap, which TakeChoice tests before it changes the button's picture.
    if (bitmap.IsOk()) {
        bitmap_ = new wxBitmap(bitmap);
        disabledBitmap_ = new wxBitmap(MakeDisabledCopy(bitmap));
        bitmapCtrl_ = new wxStaticBitmap(this, wxID_ANY, *bitmap_, wxDefaultPosition,
                                         wxSize(bitmap.GetWidth(), bitmap.GetHeight()), 0, "staticBitmap");
        BindChild(bitmapCtrl_);
    }
    auto makeText = [&](const wxString& text, long style) {
        auto* ctrl = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, style, "staticText");
        ctrl->SetForegroundColour(GetThemeColor(TEXT_ENABLED_COLOR));
        if (fontSize >= 0) SetFontSize(ctrl, fontSize);
        // Realize measures the columns with GetSize, so the control takes its best size here,
        // after the font is set.
        ctrl->SetSize(ctrl->GetBestSize());
        BindChild(ctrl);
        return ctrl;
    };
    if (!text1.empty()) text1Ctrl_ = makeText(text1, 0);
    if (!text2.empty()) text2Ctrl_ = makeText(text2, wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    SetToolTip(tooltip);
    Bind(wxEVT_PAINT, &myComboBitmapToggleButtonPanel::OnPaint, this);
    Bind(wxEVT_LEFT_UP, &myComboBitmapToggleButtonPanel::OnLeftUp, this);
    Bind(wxEVT_ENTER_WINDOW, &myComboBitmapToggleButtonPanel::OnEnterLeave, this);
    Bind(wxEVT_LEAVE_WINDOW, &myComboBitmapToggleButtonPanel::OnEnterLeave, this);
}

myComboBitmapToggleButtonPanel::~myComboBitmapToggleButtonPanel() {
    delete bitmap_;
    delete disabledBitmap_;
}

// Mouse events do not propagate from a child window to its parent, so the row's handlers are bound
// on each child too. They run with the row as this, so a release on a text or picture reports the
// row's id.
void myComboBitmapToggleButtonPanel::BindChild(wxWindow* child) {
    child->SetToolTip(tooltip_);
    child->Bind(wxEVT_LEFT_UP, &myComboBitmapToggleButtonPanel::OnLeftUp, this);
    child->Bind(wxEVT_ENTER_WINDOW, &myComboBitmapToggleButtonPanel::OnEnterLeave, this);
    child->Bind(wxEVT_LEAVE_WINDOW, &myComboBitmapToggleButtonPanel::OnEnterLeave, this);
}

void myComboBitmapToggleButtonPanel::ShowIndicator(bool show) {
    // The flag is kept even when there is no indicator control, so IsIndicatorShown still tells
    // which row is chosen.
    indicatorShown_ = show;
    if (selectionIndicator_) selectionIndicator_->Show(show);
}

void myComboBitmapToggleButtonPanel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    // Hover is asked for at paint time instead of being stored, so the enter and leave handlers
    // need only repaint the row.
    bool hot = IsEnabled() && kit::IsPointerOver(this);
    dc.SetPen(wxPen(GetThemeColor(hot ? SPECIAL_COLOR : DARK_BACKGROUND_COLOR), 1));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    wxSize size = GetClientSize();
    dc.DrawRectangle(0, 0, size.x, size.y);
}

// The event is queued, so this mouse handler has finished before the popup closes. It carries the
// row's id but no event object, and OnChoice of the button relies on that to tell it from the
// button's own toggle.
void myComboBitmapToggleButtonPanel::OnLeftUp(wxMouseEvent& event) {
    if (GetParent()) {
        wxCommandEvent choice(wxEVT_TOGGLEBUTTON, GetId());
        wxPostEvent(GetParent(), choice);
    }
    event.Skip();
}

void myComboBitmapToggleButtonPanel::OnEnterLeave(wxMouseEvent& event) {
    Refresh();
    Update();
    event.Skip();
}

// ---------------------------------------------------------------------------------------------

myComboBitmapToggleButtonPopup::myComboBitmapToggleButtonPopup(wxWindow* button)
    : wxPopupTransientWindow(button, wxBORDER_NONE | wxPU_CONTAINS_CONTROLS) {
    SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    Bind(wxEVT_TOGGLEBUTTON, &myComboBitmapToggleButtonPopup::OnChoice, this);
    releaseTimer_.SetOwner(this);
    Bind(wxEVT_TIMER, &myComboBitmapToggleButtonPopup::OnReleaseTimer, this);
}

myComboBitmapToggleButtonPopup::~myComboBitmapToggleButtonPopup() { releaseTimer_.Stop(); }

// wxWidgets calls this when the popup closes by itself, not after a direct Dismiss, so choosing a
// row does not replay a click. Clicks on the popup or its rows are left out as well.
void myComboBitmapToggleButtonPopup::OnDismiss() {
    if (!wxGetMouseState().LeftIsDown()) return;  // closed without a click (focus, key)
    clickScreen_ = wxGetMousePosition();
    wxWindow* target = wxFindWindowAtPoint(clickScreen_);
    if (!target || target == this || IsDescendant(target)) return;
    // A weak reference: if the window is destroyed before the release is sent, the reference
    // becomes null and SendMouse does nothing.
    clickTarget_ = target;
    SendMouse(wxEVT_LEFT_DOWN);
    releaseWaits_ = 0;
    releaseTimer_.Start(20);
}

// Builds the event by hand and has the target process it at once. The screen point is converted to
// client coordinates at sending time, so a target that has moved since the press still gets the
// right position.
void myComboBitmapToggleButtonPopup::SendMouse(wxEventType type) {
    wxWindow* target = clickTarget_.get();
    if (!target) return;
    wxMouseEvent event(type);
    event.SetEventObject(target);
    event.SetId(target->GetId());
    wxPoint client = target->ScreenToClient(clickScreen_);
    event.m_x = client.x;
    event.m_y = client.y;
    event.m_leftDown = type == wxEVT_LEFT_DOWN;
    target->GetEventHandler()->ProcessEvent(event);
}

void myComboBitmapToggleButtonPopup::OnReleaseTimer(wxTimerEvent&) {
    // The release belonged to the closed popup; give it to the same window once the button is up
    // (or after two seconds).
    if (wxGetMouseState().LeftIsDown() && ++releaseWaits_ < 100) return;
    releaseTimer_.Stop();
    // The release carries the pointer's present position, which may lie outside the window that
    // got the press.
    clickScreen_ = wxGetMousePosition();
    SendMouse(wxEVT_LEFT_UP);
    clickTarget_ = nullptr;
}

// Posts a copy to the button and does not skip the original, which therefore ends here and reaches
// the button once.
void myComboBitmapToggleButtonPopup::OnChoice(wxCommandEvent& event) {
    if (GetParent()) wxPostEvent(GetParent(), event);
}

// Uses the popup's current size, so Realize must have run before. PopupNextTo repeats this at each
// opening because the button may have moved.
void myComboBitmapToggleButtonPopup::PositionNextTo() {
    wxWindow* button = GetParent();
    if (!button) return;
    Move(ComboPopupPosition(GetSize(), button->GetScreenRect(), ScreenAreaOf(button)));
}

void myComboBitmapToggleButtonPopup::PopupNextTo() {
    PositionNextTo();
    Popup();
}

// ---------------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(myComboBitmapToggleButton, MyBitmapToggleButton2)
    EVT_PAINT(myComboBitmapToggleButton::OnPaint)
    EVT_LEFT_UP(myComboBitmapToggleButton::OnLeftUp)
    EVT_MOTION(myComboBitmapToggleButton::OnMotion)
    EVT_ENTER_WINDOW(myComboBitmapToggleButton::OnEnterWindow)
    EVT_LEAVE_WINDOW(myComboBitmapToggleButton::OnLeaveWindow)
    EVT_TOGGLEBUTTON(wxID_ANY, myComboBitmapToggleButton::OnChoice)
wxEND_EVENT_TABLE()

myComboBitmapToggleButton::myComboBitmapToggleButton(wxWindow* parent, const wxPoint& pos, const wxSize& size,
                                                     MyBitmapToggleButton2Group* group, int itemFontSize)
    : MyBitmapToggleButton2(parent, wxNullBitmap, pos, size, group), itemFontSize_(itemFontSize) {
    // The popup is a child window of the button and is destroyed with it, so the destructor has
    // nothing to delete.
    popup_ = new myComboBitmapToggleButtonPopup(this);
}

myComboBitmapToggleButton::~myComboBitmapToggleButton() {}

bool myComboBitmapToggleButton::InArrowArea(const wxSize& size, const wxPoint& pos) {
    // For a 40 x 40 button the area starts at (28, 28).
    return pos.x >= size.x - 12 && pos.y >= size.y - 12;
}

void myComboBitmapToggleButton::AddItem(wxWindowID id, const wxBitmap& bitmap, const wxString& text1,
                                        const wxString& text2, const wxString& tooltip) {
    // The popup, as parent window, destroys the row; items_ merely borrows the pointer. The row
    // has no proper place until Realize runs.
    items_.push_back(new myComboBitmapToggleButtonPanel(popup_, id, bitmap, text1, text2, tooltip, itemFontSize_));
}

// Works in two passes: the first finds the widest control of each column and the tallest of all,
// the second gives every row that common grid, so the columns line up.
void myComboBitmapToggleButton::Realize(wxWindowID selectId) {
    int bitmapW = 0, text1W = 0, text2W = 0, tallest = 0;
    for (auto* row : items_) {
        if (auto* b = row->GetBitmapCtrl()) {
            bitmapW = std::max(bitmapW, b->GetSize().x);
            tallest = std::max(tallest, b->GetSize().y);
        }
        if (auto* t = row->GetText1()) {
            text1W = std::max(text1W, t->GetSize().x);
            tallest = std::max(tallest, t->GetSize().y);
        }
        if (auto* t = row->GetText2()) {
            text2W = std::max(text2W, t->GetSize().x);
            tallest = std::max(tallest, t->GetSize().y);
        }
    }
    // Leaves 5 pixels above and below the tallest control.
    int rowH = tallest + 10;
    int indicatorW = SelectionBitmap().IsOk() ? SelectionBitmap().GetWidth() : 0;
    // The 25 is five gaps of 5 pixels. With no indicator and columns of 16, 50 and 30 the row is
    // 121 wide: bitmap at 10, first text at 31, second text at 86, ending 5 before the edge.
    int rowW = bitmapW + text1W + text2W + indicatorW + 25;
    auto centreY = [rowH](wxWindow* w) { return (rowH - w->GetSize().y) / 2; };
    for (size_t k = 0; k < items_.size(); ++k) {
        myComboBitmapToggleButtonPanel* row = items_[k];
        row->SetSize(0, static_cast<int>(k) * rowH, rowW, rowH);
        if (auto* i = row->GetIndicator()) i->Move(5, centreY(i));
        if (auto* b = row->GetBitmapCtrl()) {
            // The control is widened to its column but keeps its own height, which centreY then
            // uses.
            b->SetSize(bitmapW, b->GetSize().y);
            b->Move(indicatorW + 10, centreY(b));
        }
        if (auto* t = row->GetText1()) {
            t->SetSize(text1W, t->GetSize().y);
            t->Move(bitmapW + indicatorW + 15, centreY(t));
        }
        if (auto* t = row->GetText2()) {
            t->SetSize(text2W, t->GetSize().y);
            t->Move(indicatorW + bitmapW + text1W + 20, centreY(t));
        }
    }
    popup_->SetSize(rowW, static_cast<int>(items_.size()) * rowH);
    // With no rows there is no choice to make, and front() below needs at least one.
    if (items_.empty()) return;
    myComboBitmapToggleButtonPanel* chosen = items_.front();
    for (auto* row : items_)
        if (row->GetId() == selectId) {
            chosen = row;
            break;
        }
    TakeChoice(chosen);
}

// Makes one row the current choice without touching the toggle state or sending an event. Taking
// the row's id matters: OnChoice compares against it to see whether the choice changed. A row
// without a bitmap leaves the button's picture as it was.
void myComboBitmapToggleButton::TakeChoice(myComboBitmapToggleButtonPanel* chosen) {
    for (auto* row : items_) row->ShowIndicator(row == chosen);
    SetId(chosen->GetId());
    SetToolTip(chosen->GetRowTooltip());
    if (chosen->GetBitmap()) {
        SetBitmap(*chosen->GetBitmap());
        SetBitmapDisabled(*chosen->GetDisabledBitmap());
    }
}

void myComboBitmapToggleButton::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetThemeColor(WINDOW_BACKGROUND_COLOR)));
    dc.Clear();
    wxSize size = GetClientSize();
    int w = size.x, h = size.y;
    if (GetValue()) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(GetThemeColor(DARK_BACKGROUND_COLOR)));
        dc.DrawRectangle(0, 0, w, h);
    }
    DrawBitmap(dc);
    DrawBackground(dc);
    wxColour triangle;
    if (IsEnabled()) {
        triangle = overArrow_ ? GetThemeColor(SPECIAL_COLOR)
                              : GetThemeColor(GetValue() ? WINDOW_BACKGROUND_COLOR : DARK_BACKGROUND_COLOR);
    } else {
        // The red part is used for all three channels, so the disabled triangle is a neutral grey
        // whatever the theme colour.
        unsigned char grey = GetThemeColor(DISABLED_BACKGROUND_COLOR).Red();
        triangle = wxColour(grey, grey, grey);
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(triangle));
    for (int i = 1; i <= 8; ++i) dc.DrawRectangle(w - 4 - i, h - 13 + i, i, 1);
}

void myComboBitmapToggleButton::OnLeftUp(wxMouseEvent& event) {
    // The arrow click is not skipped, so the base class does not see the release and the button
    // does not toggle. Whether it is an arrow click comes from the last enter or motion event, not
    // from the release position.
    if (overArrow_ && IsEnabled()) {
        TakeClick(event);
        pressed_ = false;
        Refresh();
        Update();
        popup_->PopupNextTo();
        return;
    }
    event.Skip();
}

void myComboBitmapToggleButton::OnMotion(wxMouseEvent& event) {
    bool over = InArrowArea(GetClientSize(), event.GetPosition());
    // Repaints only when the pointer crosses the border of the corner, not on each motion.
    if (over != overArrow_) {
        overArrow_ = over;
        Refresh();
        Update();
    }
    event.Skip();
}

void myComboBitmapToggleButton::OnEnterWindow(wxMouseEvent& event) {
    overArrow_ = InArrowArea(GetClientSize(), event.GetPosition());
    event.Skip();
}

void myComboBitmapToggleButton::OnLeaveWindow(wxMouseEvent& event) {
    overArrow_ = false;
    event.Skip();
}

void myComboBitmapToggleButton::OnChoice(wxCommandEvent& event) {
    // The table entry takes wxEVT_TOGGLEBUTTON of any id, so the button's own toggles come through
    // here as well as the rows' choices.
    if (event.GetEventObject() == this) {
        // The button's own toggle, on its way to the parent.
        event.Skip();
        return;
    }
    // Choosing the current row again skips the change of picture, but still turns the button on
    // and closes the list.
    if (event.GetId() != GetId()) {
        for (auto* row : items_)
            if (row->GetId() == event.GetId()) TakeChoice(row);
        Refresh();
        Update();
    }
    SetValue(true);
    popup_->Dismiss();
    // The parent's handler runs after this one returns, so it finds the button already with the
    // new id and switched on.
    event.Skip();
}
