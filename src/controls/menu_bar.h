// The owner-drawn menu bar of the main window: a row of titles, each opening one popup menu.
// A press on a title starts menu mode with the bar holding the mouse capture and the bar's parent
// window receiving the chosen commands (wxEVT_MENU). In menu mode moving over another title
// switches to its menu at once; the first left release over the bar only arms it, the next one
// closes all menus.
#pragma once

#include "controls/menu_popup_handler.h"

#include <wx/control.h>
#include <wx/panel.h>

#include <vector>

class MyMenuBarItem;
class MyMenuPopup;

class MyMenuBar : public wxPanel, public MyMenuPopupBase {
public:
    MyMenuBar(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE, const wxString& name = "panel");
    ~MyMenuBar() override;

    // Adds a title; a popup that already hangs from an item is not attached (the title opens
    // nothing). Does not lay out. Returns the new title.
    MyMenuBarItem* Append(const wxString& title, MyMenuPopupBase* popup);
    // Places the titles left to right from (0, 0) and lays out their popups.
    void UpdateLayout();
    void Disarm() { releaseArmed_ = 0; }
    bool IsReleaseArmed() const { return releaseArmed_ != 0; }
    const std::vector<MyMenuBarItem*>& GetTitles() const { return titles_; }

    // In menu mode: opens the menu of the title under the pointer, closing the one open before.
    void SwitchMenus(MyMenuPopupHandler* handler);

    // MyMenuPopupBase: the bar is always visible.
    void ShowMenu() override {}
    void HideMenu() override {}
    bool ContainsPoint(const wxPoint& screenPoint) const override;
    void OnMenuEnter(MyMenuPopupHandler* handler) override { SwitchMenus(handler); }
    void OnMenuLeave(MyMenuPopupHandler*) override {}
    void OnMenuRightDown(MyMenuPopupHandler* handler) override;
    void OnMenuRightUp(MyMenuPopupHandler* handler) override;
    void OnMenuLeftDown(MyMenuPopupHandler*) override {}
    void OnMenuLeftUp(MyMenuPopupHandler* handler) override;
    void OnMenuMotion(MyMenuPopupHandler* handler) override { SwitchMenus(handler); }

private:
    friend class MyMenuBarItem;

    std::vector<MyMenuBarItem*> titles_;
    unsigned char releaseArmed_ = 1;
};

// One title of the bar; its submenu is the title's popup.
class MyMenuBarItem : public wxControl, public MyMenuPopupItemBase {
public:
    MyMenuBarItem(MyMenuBar* bar, const wxString& title, MyMenuPopupBase* popup);
    ~MyMenuBarItem() override;

    const wxString& GetTitle() const { return title_; }
    // The popup, if the title has one that is a MyMenuPopup.
    MyMenuPopup* GetPopup() const;
    // Moves the popup directly under the title.
    void PositionMenu();
    void UpdateMenuLayout();

    // The title's own flag has no effect.
    bool IsEnabled() const { return MyMenuPopupItemBase::IsEnabled(); }

    // MyMenuPopupItemBase
    void OnSubmenuShown() override { Refresh(); }
    void OnSubmenuHidden() override { Refresh(); }
    void OnItemEnter(MyMenuPopupHandler* handler) override;
    void OnItemLeave(MyMenuPopupHandler*) override { Refresh(); }
    void OnItemLeftUp(MyMenuPopupHandler*) override {}

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);

    wxString title_;
};
