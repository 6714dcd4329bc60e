/*
 * Runs menu mode: it keeps the chain of open menus, routes captured mouse events to them and
 * delays submenu changes. StartCapture has to come first, because ShowMenu ignores requests while
 * no window is captured. The chain is stored only as its deepest menu; the rest follows from the
 * parent links, so opening and closing move that one pointer. Each mouse event first updates the
 * pointer position and then goes to the deepest menu containing it. CloseAll ends the mode after a
 * choice, a press outside the menus or a lost capture.
 */
#include "controls/menu_popup_handler.h"

#include <wx/utils.h>
#include <wx/window.h>

// ---------------------------------------------------------------------------------------------
// Menus and items

MyMenuPopupBase::~MyMenuPopupBase() {}

void MyMenuPopupBase::ShowMenu() {
    if (parentItem_) parentItem_->OnSubmenuShown();
}

void MyMenuPopupBase::HideMenu() {
    if (parentItem_) parentItem_->OnSubmenuHidden();
}

MyMenuPopupBase* MyMenuPopupBase::GetParentMenu() const {
    // Goes through the parent item to the menu holding it. The null at a root menu is what ends
    // every walk along the open chain.
    return parentItem_ ? parentItem_->GetParentMenu() : nullptr;
}

void MyMenuPopupBase::AddItem(MyMenuPopupItemBase* item) {
    // The order of insertion is the order in which a popup lays out and searches its entries.
    if (item) items_.push_back(item);
}

MyMenuPopupItemBase::MyMenuPopupItemBase(MyMenuPopupBase* parentMenu, MyMenuPopupBase* submenu)
    : parentMenu_(parentMenu), submenu_(submenu) {
    // Runs before the derived part of the item exists, which works because AddItem only stores the
    // pointer.
    if (parentMenu_) parentMenu_->AddItem(this);
    if (submenu_) submenu_->SetParentItem(this);
}

MyMenuPopupItemBase::~MyMenuPopupItemBase() {}

void MyMenuPopupItemBase::EnableItem(bool enable) { enabled_ = enable ? 1 : 0; }

void MyMenuPopupItemBase::DisableItem() { enabled_ = 0; }

// ---------------------------------------------------------------------------------------------
// Timer

void MyMenuPopupTimer::Schedule(MyMenuPopupBase* menu, int flags) {
    if (!menu) {
        Cancel();
        return;
    }
    // Repeated requests for the same menu must not push the deadline back. The flags of the
    // repeated call are ignored too.
    if (menu == pendingMenu_) return;
    if (IsRunning()) Stop();
    pendingMenu_ = menu;
    // If the delay flag stayed in, Notify would schedule the menu again instead of showing it. For
    // example, 5 (delayed and close below) is stored as 4.
    pendingFlags_ = flags & ~MyMenuPopupHandler::SHOW_DELAYED;
    Start(kDelayMs, wxTIMER_ONE_SHOT);
}

void MyMenuPopupTimer::Cancel() {
    if (IsRunning()) Stop();
    pendingMenu_ = nullptr;
    pendingFlags_ = 0;
}

void MyMenuPopupTimer::Notify() {
    // ShowMenu normally cancels this timer and clears both fields itself, which is harmless since
    // they are passed by value. The lines below cover the case where it returns early because menu
    // mode has ended.
    if (pendingMenu_) MyMenuPopupHandler::Get()->ShowMenu(pendingMenu_, pendingFlags_);
    if (IsRunning()) Stop();
    pendingMenu_ = nullptr;
    pendingFlags_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Handler

MyMenuPopupHandler::MyMenuPopupHandler() : timer_(new MyMenuPopupTimer) {}

MyMenuPopupHandler* MyMenuPopupHandler::Get() {
    // Never destroyed: menus may still refer to it while the program shuts down.
    static MyMenuPopupHandler* handler = new MyMenuPopupHandler;
    return handler;
}

void MyMenuPopupHandler::StartCapture(wxWindow* window) {
    // Ends the earlier session first, so the handlers are not bound twice and the old window does
    // not keep them.
    StopCapture();
    if (!window) return;
    captureWindow_ = window;
    window->Bind(wxEVT_RIGHT_DOWN, &MyMenuPopupHandler::OnRightDown, this);
    window->Bind(wxEVT_RIGHT_UP, &MyMenuPopupHandler::OnRightUp, this);
    window->Bind(wxEVT_LEFT_DOWN, &MyMenuPopupHandler::OnLeftDown, this);
    window->Bind(wxEVT_LEFT_UP, &MyMenuPopupHandler::OnLeftUp, this);
    window->Bind(wxEVT_MOTION, &MyMenuPopupHandler::OnMotion, this);
    window->Bind(wxEVT_MOUSE_CAPTURE_LOST, &MyMenuPopupHandler::OnCaptureLost, this);
    if (!window->HasCapture()) window->CaptureMouse();
}

void MyMenuPopupHandler::StopCapture() {
    wxWindow* window = captureWindow_;
    if (!window) return;
    // Cleared before the mouse is released, so a nested call finds no window and returns.
    captureWindow_ = nullptr;
    // After a lost capture the window no longer holds the mouse, and wxWidgets allows a release
    // only by the holder.
    if (window->HasCapture()) window->ReleaseMouse();
    window->Unbind(wxEVT_RIGHT_DOWN, &MyMenuPopupHandler::OnRightDown, this);
    window->Unbind(wxEVT_RIGHT_UP, &MyMenuPopupHandler::OnRightUp, this);
    window->Unbind(wxEVT_LEFT_DOWN, &MyMenuPopupHandler::OnLeftDown, this);
    window->Unbind(wxEVT_LEFT_UP, &MyMenuPopupHandler::OnLeftUp, this);
    window->Unbind(wxEVT_MOTION, &MyMenuPopupHandler::OnMotion, this);
    window->Unbind(wxEVT_MOUSE_CAPTURE_LOST, &MyMenuPopupHandler::OnCaptureLost, this);
}

// With the chain A, B, C (C deepest), showing A with SHOW_CLOSE_BELOW hides C and B and leaves A
// open. Showing D, a submenu of B, with no flags hides C and then opens D. If the menu or its
// parent is not in the chain, the whole chain closes first.
void MyMenuPopupHandler::ShowMenu(MyMenuPopupBase* menu, int flags) {
    if (!captureWindow_ || !menu) return;
    if (flags & SHOW_DELAYED) {
        timer_->Schedule(menu, flags);
        return;
    }
    StopTimer();
    if (flags & SHOW_CLOSE_BELOW) {
        while (deepest_) {
            if (deepest_ == menu) return;  // stays open; everything below it is closed now
            MyMenuPopupBase* closing = deepest_;
            // The chain is shortened before HideMenu runs, so during that call the closing menu no
            // longer counts as open.
            deepest_ = closing->GetParentMenu();
            closing->HideMenu();
        }
    } else {
        // An open menu is left alone, together with any submenus open below it.
        if (IsOpen(menu)) return;
        MyMenuPopupBase* parent = menu->GetParentMenu();
        while (deepest_ && deepest_ != parent) {
            MyMenuPopupBase* closing = deepest_;
            deepest_ = closing->GetParentMenu();
            closing->HideMenu();
        }
    }
    deepest_ = menu;
    menu->ShowMenu();
}

void MyMenuPopupHandler::HideAll() {
    while (deepest_) {
        MyMenuPopupBase* closing = deepest_;
        deepest_ = closing->GetParentMenu();
        closing->HideMenu();
    }
}

void MyMenuPopupHandler::StopTimer() { timer_->Cancel(); }

void MyMenuPopupHandler::CloseAll() {
    // The timer goes first so that no delayed menu can open afterwards. Each step does nothing
    // when there is nothing to end, so calling this twice is harmless.
    StopTimer();
    HideAll();
    StopCapture();
}

void MyMenuPopupHandler::PostMenuCommand(int id) {
    if (!commandTarget_) return;
    wxCommandEvent event(wxEVT_MENU, id);
    // The event is copied and queued, so the target handles it after the current mouse handler has
    // returned.
    wxPostEvent(commandTarget_, event);
}

bool MyMenuPopupHandler::IsOpen(const MyMenuPopupBase* menu) const {
    if (!menu) return false;
    for (MyMenuPopupBase* m = deepest_; m; m = m->GetParentMenu())
        if (m == menu) return true;
    return false;
}

std::vector<MyMenuPopupBase*> MyMenuPopupHandler::GetOpenChain() const {
    std::vector<MyMenuPopupBase*> chain;
    for (MyMenuPopupBase* m = deepest_; m; m = m->GetParentMenu()) chain.push_back(m);
    return chain;
}

void MyMenuPopupHandler::ForgetMenu(MyMenuPopupBase* menu, wxWindow* window) {
    // The menus of the open chain are still whole here: a menu window tells the handler before its
    // child windows (items, submenus) are destroyed.
    if ((menu && IsOpen(menu)) || (window && window == captureWindow_)) CloseAll();
    // A menu can be pending without being open, so this is needed even when CloseAll was not
    // called above.
    if (menu && timer_->GetPendingMenu() == menu) timer_->Cancel();
    if (menu && underPointer_ == menu) underPointer_ = nullptr;
    if (window && commandTarget_ == window) commandTarget_ = nullptr;
}

MyMenuPopupBase* MyMenuPopupHandler::FindMenuUnderPointer() const {
    // Starting at the deepest menu lets a submenu win where it overlaps its parent.
    for (MyMenuPopupBase* m = deepest_; m; m = m->GetParentMenu())
        if (m->ContainsPoint(pointer_)) return m;
    return nullptr;
}

void MyMenuPopupHandler::UpdatePointer(const wxMouseEvent& event) {
    // Event positions are relative to the capture window, while menus and items are tested in
    // screen coordinates.
    pointer_ = captureWindow_ ? captureWindow_->ClientToScreen(event.GetPosition()) : wxGetMousePosition();
}

// Every routed event stays handled (not skipped): no other handler of the capture window sees the
// mouse in menu mode, and a click never reaches the window under the pointer.

void MyMenuPopupHandler::OnRightDown(wxMouseEvent& event) {
    UpdatePointer(event);
    if (MyMenuPopupBase* menu = FindMenuUnderPointer())
        menu->OnMenuRightDown(this);
    else
        CloseAll();
}

void MyMenuPopupHandler::OnRightUp(wxMouseEvent& event) {
    UpdatePointer(event);
    if (MyMenuPopupBase* menu = FindMenuUnderPointer())
        menu->OnMenuRightUp(this);
    else
        CloseAll();
}

void MyMenuPopupHandler::OnLeftDown(wxMouseEvent& event) {
    UpdatePointer(event);
    if (MyMenuPopupBase* menu = FindMenuUnderPointer())
        menu->OnMenuLeftDown(this);
    else
        CloseAll();
}

void MyMenuPopupHandler::OnLeftUp(wxMouseEvent& event) {
    UpdatePointer(event);
    // Unlike a press, a release outside the menus does not close them.
    if (MyMenuPopupBase* menu = FindMenuUnderPointer()) menu->OnMenuLeftUp(this);
}

void MyMenuPopupHandler::OnMotion(wxMouseEvent& event) {
    UpdatePointer(event);
    MyMenuPopupBase* menu = FindMenuUnderPointer();
    if (menu) {
        if (menu == underPointer_) {
            menu->OnMenuMotion(this);
        } else {
            MyMenuPopupBase* previous = underPointer_;
            // Updated before the callbacks, so both menus see the new state; the old one is left
            // before the new one is entered.
            underPointer_ = menu;
            if (previous) previous->OnMenuLeave(this);
            menu->OnMenuEnter(this);
        }
        return;
    }
    // Off all menus, a pending opening or closing is dropped and the open menus stay as they are.
    timer_->Cancel();
    MyMenuPopupBase* previous = underPointer_;
    underPointer_ = nullptr;
    if (previous) previous->OnMenuLeave(this);
}

// wxWidgets expects a window that captures the mouse to handle this event. Without the capture no
// mouse events could be routed, so menu mode ends.
void MyMenuPopupHandler::OnCaptureLost(wxMouseCaptureLostEvent&) { CloseAll(); }
