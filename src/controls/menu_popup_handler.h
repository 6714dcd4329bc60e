// Menu mode of the owner-drawn menus: what a menu and a menu entry are to the handler, the single
// handler that holds the mouse capture while menus are open and routes every mouse event to the
// deepest open menu under the pointer, and the timer that delays opening and closing submenus.
//
// While menu mode is active one window (the capture window) holds the mouse capture; the handler
// binds its mouse handlers on it, so the menus themselves never see raw mouse events. A chosen
// entry is queued as a wxEVT_MENU command with the entry's id on the command target. There is no
// keyboard navigation: keys go wherever they would go without menus.
#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>

#include <vector>

class wxWindow;
class MyMenuPopupItemBase;
class MyMenuPopupHandler;

// A menu: the menu bar or a popup menu. It knows the item it hangs from (none for the bar and for
// a popup that is not a submenu) and its items, which it does not own (they are child windows of
// the menu window).
class MyMenuPopupBase {
public:
    MyMenuPopupBase() = default;
    MyMenuPopupBase(const MyMenuPopupBase&) = delete;
    MyMenuPopupBase& operator=(const MyMenuPopupBase&) = delete;
    virtual ~MyMenuPopupBase();

    // Default: tell the parent item OnSubmenuShown / OnSubmenuHidden, if there is one.
    virtual void ShowMenu();
    virtual void HideMenu();
    // True when the screen point lies in the menu's window.
    virtual bool ContainsPoint(const wxPoint& screenPoint) const = 0;
    // The routed mouse events; the handler's pointer position is already up to date.
    virtual void OnMenuEnter(MyMenuPopupHandler* handler) = 0;
    virtual void OnMenuLeave(MyMenuPopupHandler* handler) = 0;
    virtual void OnMenuRightDown(MyMenuPopupHandler* handler) = 0;
    virtual void OnMenuRightUp(MyMenuPopupHandler* handler) = 0;
    virtual void OnMenuLeftDown(MyMenuPopupHandler* handler) = 0;
    virtual void OnMenuLeftUp(MyMenuPopupHandler* handler) = 0;
    virtual void OnMenuMotion(MyMenuPopupHandler* handler) = 0;

    bool IsSubmenu() const { return parentItem_ != nullptr; }
    MyMenuPopupItemBase* GetParentItem() const { return parentItem_; }
    // The parent item's menu, or null.
    MyMenuPopupBase* GetParentMenu() const;
    std::vector<MyMenuPopupItemBase*>& GetItems() { return items_; }
    const std::vector<MyMenuPopupItemBase*>& GetItems() const { return items_; }
    // Appends a non-null item.
    void AddItem(MyMenuPopupItemBase* item);
    void SetParentItem(MyMenuPopupItemBase* item) { parentItem_ = item; }

protected:
    MyMenuPopupItemBase* parentItem_ = nullptr;
    std::vector<MyMenuPopupItemBase*> items_;
};

// A menu entry: a title of the bar, a popup item, a separator or a radio item.
class MyMenuPopupItemBase {
public:
    // Stores both, appends the item to the parent menu (when there is one) and makes the new item
    // the submenu's parent item.
    MyMenuPopupItemBase(MyMenuPopupBase* parentMenu, MyMenuPopupBase* submenu);
    MyMenuPopupItemBase(const MyMenuPopupItemBase&) = delete;
    MyMenuPopupItemBase& operator=(const MyMenuPopupItemBase&) = delete;
    virtual ~MyMenuPopupItemBase();

    virtual void OnSubmenuShown() = 0;
    virtual void OnSubmenuHidden() = 0;
    // The pointer moved onto the item / off the item; the item is chosen.
    virtual void OnItemEnter(MyMenuPopupHandler* handler) = 0;
    virtual void OnItemLeave(MyMenuPopupHandler* handler) = 0;
    virtual void OnItemLeftUp(MyMenuPopupHandler* handler) = 0;
    // Store / clear the enabled flag; no repaint.
    virtual void EnableItem(bool enable);
    virtual void DisableItem();

    bool IsEnabled() const { return enabled_ != 0; }
    MyMenuPopupBase* GetParentMenu() const { return parentMenu_; }
    MyMenuPopupBase* GetSubmenu() const { return submenu_; }

protected:
    MyMenuPopupBase* parentMenu_;
    MyMenuPopupBase* submenu_;
    int enabled_ = 1;
};

// The delay before a submenu opens or the menus below a popup close. It is its own owner.
class MyMenuPopupTimer : public wxTimer {
public:
    static constexpr int kDelayMs = 300;

    MyMenuPopupTimer() = default;

    // A null menu cancels. The menu already pending changes nothing (the delay is not restarted);
    // any other stops the timer, is stored with the flags (without the delay flag) and starts a
    // one-shot of 300 ms.
    void Schedule(MyMenuPopupBase* menu, int flags);
    void Cancel();
    // Shows the pending menu through the handler with the stored flags, then forgets it.
    void Notify() override;

    MyMenuPopupBase* GetPendingMenu() const { return pendingMenu_; }
    int GetPendingFlags() const { return pendingFlags_; }

private:
    MyMenuPopupBase* pendingMenu_ = nullptr;
    int pendingFlags_ = 0;
};

class MyMenuPopupHandler : public wxEvtHandler {
public:
    // ShowMenu flags.
    enum {
        SHOW_DELAYED = 1,       // open (or close below) after the 300 ms delay
        SHOW_CLOSE_BELOW = 4,   // close every open menu except this one and those above it
    };

    // The single handler, created on first use together with its timer and never destroyed.
    static MyMenuPopupHandler* Get();

    void SetCommandTarget(wxEvtHandler* target) { commandTarget_ = target; }
    wxEvtHandler* GetCommandTarget() const { return commandTarget_; }

    // Ends a running capture; then, for a non-null window, binds the six mouse handlers on it and
    // captures the mouse to it (unless it already holds the capture).
    void StartCapture(wxWindow* window);
    // Releases the mouse if the capture window holds it, unbinds the handlers, forgets the window.
    void StopCapture();
    // Opens a menu while menu mode is active (ignored otherwise). Flags 0: at once.
    void ShowMenu(MyMenuPopupBase* menu, int flags);
    // Hides every open menu, deepest first, the root included.
    void HideAll();
    void StopTimer();
    // StopTimer, HideAll, StopCapture. The command target stays set.
    void CloseAll();
    // Queues wxEVT_MENU with the id on the command target; nothing without one.
    void PostMenuCommand(int id);

    // Screen position of the pointer at the last routed mouse event.
    const wxPoint& GetPointerPosition() const { return pointer_; }
    wxWindow* GetCaptureWindow() const { return captureWindow_; }
    bool IsMenuModeActive() const { return captureWindow_ != nullptr; }
    MyMenuPopupBase* GetDeepestMenu() const { return deepest_; }
    MyMenuPopupBase* GetMenuUnderPointer() const { return underPointer_; }
    MyMenuPopupTimer& GetTimer() { return *timer_; }
    // True when the menu is in the chain of open menus.
    bool IsOpen(const MyMenuPopupBase* menu) const;
    // The open menus from the deepest to the root.
    std::vector<MyMenuPopupBase*> GetOpenChain() const;

    // Called by a menu window that is being destroyed: ends menu mode when that menu is open or
    // holds the capture, and forgets every reference to it.
    void ForgetMenu(MyMenuPopupBase* menu, wxWindow* window);

private:
    MyMenuPopupHandler();

    // The first open menu, walking from the deepest one up, that contains the pointer.
    MyMenuPopupBase* FindMenuUnderPointer() const;
    void UpdatePointer(const wxMouseEvent& event);

    void OnRightDown(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    wxPoint pointer_;
    wxEvtHandler* commandTarget_ = nullptr;
    wxWindow* captureWindow_ = nullptr;
    MyMenuPopupTimer* timer_ = nullptr;
    MyMenuPopupBase* deepest_ = nullptr;
    MyMenuPopupBase* underPointer_ = nullptr;
};
