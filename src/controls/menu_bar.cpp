/*
 * Draws a row of titles and drives their popups together with the shared MyMenuPopupHandler. A
 * press on a title gives the bar the capture and shows first the bar, then the popup, through the
 * handler. From then on the handler's pointer callbacks reach the bar, which switches popups as
 * the pointer crosses titles and closes them on a later release. The titles are child windows, and
 * titles_ keeps them in display order.
 */
#include "controls/menu_bar.h"

#include "controls/kit_helpers.h"
#include "controls/menu_popup.h"
#include "controls/mixins.h"
#include "controls/theme.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

// ---------------------------------------------------------------------------------------------
// Bar

MyMenuBar::MyMenuBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                     const wxString& name)
    : wxPanel(parent, id, pos, size, style, name) {
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    MyTextBase::SetFontSize(this, 9);
}

MyMenuBar::~MyMenuBar() {
    // Leave menu mode while the titles and the bar's capture still exist.
    MyMenuPopupHandler::Get()->ForgetMenu(this, this);
    // Drops pointers only; the titles are child windows and are destroyed by the window base class
    // after this body.
    items_.clear();
    titles_.clear();
}

MyMenuBarItem* MyMenuBar::Append(const wxString& title, MyMenuPopupBase* popup) {
    if (popup && popup->IsSubmenu()) popup = nullptr;
    auto* item = new MyMenuBarItem(this, title, popup);
    titles_.push_back(item);
    return item;
}

// Needed after Append, which leaves a title unplaced. Titles 50 and 60 wide land at x = 0 and x =
// 50.
void MyMenuBar::UpdateLayout() {
    int x = 0;
    for (MyMenuBarItem* title : titles_) {
        title->Move(x, 0);
        x += title->GetSize().x;
        title->UpdateMenuLayout();
    }
}

bool MyMenuBar::ContainsPoint(const wxPoint& screenPoint) const {
    return wxRect(GetScreenPosition(), GetSize()).Contains(screenPoint);
}

void MyMenuBar::OnMenuRightDown(MyMenuPopupHandler* handler) { handler->CloseAll(); }

void MyMenuBar::OnMenuRightUp(MyMenuPopupHandler* handler) { handler->CloseAll(); }

void MyMenuBar::OnMenuLeftUp(MyMenuPopupHandler* handler) {
    // The press set the flag to 0, so the release of that same click only sets it to 1 and the
    // menu stays open; the next release closes it.
    if (releaseArmed_)
        handler->CloseAll();
    else
        releaseArmed_ = 1;
}

void MyMenuBar::SwitchMenus(MyMenuPopupHandler* handler) {
    const wxPoint& pointer = handler->GetPointerPosition();
    for (MyMenuBarItem* title : titles_) {
        if (!title->GetScreenRect().Contains(pointer)) continue;
        MyMenuPopup* popup = title->GetPopup();
        // Runs on every motion, so a popup already open must be left alone instead of being hidden
        // and shown again. A title without a popup leaves the current menu open.
        if (!popup || popup->IsShown()) return;
        title->PositionMenu();
        // HideAll takes everything down, so the bar is shown again before the popup, in the same
        // order as on a press.
        handler->HideAll();
        handler->ShowMenu(this, MyMenuPopupHandler::SHOW_CLOSE_BELOW);
        handler->ShowMenu(popup, 0);
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// Title

MyMenuBarItem::MyMenuBarItem(MyMenuBar* bar, const wxString& title, MyMenuPopupBase* popup)
    : wxControl(bar, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "control"),
      MyMenuPopupItemBase(bar, popup),
      title_(title) {
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    if (bar && bar->GetFont().IsOk()) SetFont(bar->GetFont());
    // Measured in a fresh memory DC with no font selected.
    wxMemoryDC dc;
    wxSize extent = dc.GetTextExtent(title_);
    // Leaves 10 pixels at each side and 5 above and below, matching the (10, 5) origin in OnPaint:
    // a 30 x 15 text gives a 50 x 25 title.
    SetClientSize(extent.x + 20, extent.y + 10);
    Bind(wxEVT_PAINT, &MyMenuBarItem::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &MyMenuBarItem::OnLeftDown, this);
    Bind(wxEVT_ENTER_WINDOW, &MyMenuBarItem::OnEnterWindow, this);
    Bind(wxEVT_LEAVE_WINDOW, &MyMenuBarItem::OnLeaveWindow, this);
}

MyMenuBarItem::~MyMenuBarItem() {}

MyMenuPopup* MyMenuBarItem::GetPopup() const { return dynamic_cast<MyMenuPopup*>(submenu_); }

void MyMenuBarItem::PositionMenu() {
    if (MyMenuPopup* popup = GetPopup()) {
        wxPoint screen = GetScreenPosition();
        popup->Move(screen.x, screen.y + GetSize().y);
    }
}

void MyMenuBarItem::UpdateMenuLayout() {
    if (MyMenuPopup* popup = GetPopup()) popup->UpdateLayout();
}

void MyMenuBarItem::OnItemEnter(MyMenuPopupHandler* handler) {
    if (auto* bar = dynamic_cast<MyMenuBar*>(parentMenu_)) bar->SwitchMenus(handler);
}

void MyMenuBarItem::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    MyMenuPopup* popup = GetPopup();
    // The open popup keeps its title lit after the pointer has moved off it; OnSubmenuShown and
    // OnSubmenuHidden trigger the repaint.
    const bool lit = (popup && popup->IsShown()) || kit::IsPointerOver(this);
    dc.SetBackground(wxBrush(lit ? GetThemeColor(DARK_BACKGROUND_COLOR) : GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetThemeColor(TEXT_ENABLED_COLOR));
    dc.DrawText(title_, 10, 5);
}

void MyMenuBarItem::OnLeftDown(wxMouseEvent&) {
    auto* bar = dynamic_cast<MyMenuBar*>(GetParent());
    // A title without a popup does not start menu mode.
    if (!bar || !submenu_) return;
    // Must be cleared on each press, or the release of this click would close the menu it has just
    // opened.
    bar->releaseArmed_ = 0;
    PositionMenu();
    MyMenuPopupHandler* handler = MyMenuPopupHandler::Get();
    handler->StartCapture(bar);
    handler->SetCommandTarget(bar->GetParent());
    handler->HideAll();
    handler->ShowMenu(bar, MyMenuPopupHandler::SHOW_CLOSE_BELOW);
    // The popup opens only if the handler still has a capture window after the steps above.
    if (handler->GetCaptureWindow()) handler->ShowMenu(submenu_, 0);
}

void MyMenuBarItem::OnEnterWindow(wxMouseEvent&) { Refresh(); }

void MyMenuBarItem::OnLeaveWindow(wxMouseEvent&) { Refresh(); }
