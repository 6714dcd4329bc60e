// Menu mode with stand-in menus: the open chain, delayed requests, routing of the mouse events of
// the capture window, and the end of menu mode.
#include "controls/menu_popup_handler.h"

#include <gtest/gtest.h>

#include <wx/stopwatch.h>

#include <memory>
#include <string>
#include <vector>

#include "controls_gui_support.h"
#include "menu_test_support.h"

using menutest::MenuHost;
using menutest::MouseAt;

namespace {

// A menu with a fixed screen rectangle that logs what it is told.
class FakeMenu : public MyMenuPopupBase {
public:
    // The log is borrowed, not owned. The fixture declares its vector before the menus, so it
    // outlives each FakeMenu that writes to it. The rectangle is in screen coordinates.
    FakeMenu(std::string name, const wxRect& rect, std::vector<std::string>* log)
        : name_(std::move(name)), rect_(rect), log_(log) {}
    // Records the call first and then lets the base class do its part, so a test can wait on shown
    // and compare the order of shows and hides across menus.
    void ShowMenu() override {
        shown = true;
        ++showCount;
        Log("show");
        MyMenuPopupBase::ShowMenu();
    }
    void HideMenu() override {
        shown = false;
        Log("hide");
        MyMenuPopupBase::HideMenu();
    }
    // The rectangle stays fixed while the menu is closed, so shown has to take part in the hit
    // test. Without it a hidden menu would still catch the pointer.
    bool ContainsPoint(const wxPoint& p) const override { return shown && rect_.Contains(p); }
    void OnMenuEnter(MyMenuPopupHandler*) override { Log("enter"); }
    void OnMenuLeave(MyMenuPopupHandler*) override { Log("leave"); }
    void OnMenuRightDown(MyMenuPopupHandler*) override { Log("rdown"); }
    void OnMenuRightUp(MyMenuPopupHandler*) override { Log("rup"); }
    void OnMenuLeftDown(MyMenuPopupHandler*) override { Log("ldown"); }
    void OnMenuLeftUp(MyMenuPopupHandler*) override { Log("lup"); }
    void OnMenuMotion(MyMenuPopupHandler*) override { Log("motion"); }

    bool shown = false;
    // Tells a menu that simply stayed open from one that was hidden and shown again, which shown
    // alone cannot.
    int showCount = 0;

private:
    // Entries read like "A:hide". All four menus write to one vector, so its order is the order of
    // calls across menus.
    void Log(const char* what) { log_->push_back(name_ + ":" + what); }
    std::string name_;
    wxRect rect_;
    std::vector<std::string>* log_;
};

// Counts the submenu notices and ignores the pointer. The base constructor does the linking: the
// item joins its parent's list and becomes the parent item of the submenu, if there is one.
class FakeItem : public MyMenuPopupItemBase {
public:
    FakeItem(MyMenuPopupBase* parent, MyMenuPopupBase* submenu) : MyMenuPopupItemBase(parent, submenu) {}
    void OnSubmenuShown() override { ++shownNotices; }
    void OnSubmenuHidden() override { ++hiddenNotices; }
    void OnItemEnter(MyMenuPopupHandler*) override {}
    void OnItemLeave(MyMenuPopupHandler*) override {}
    void OnItemLeftUp(MyMenuPopupHandler*) override {}
    int shownNotices = 0;
    int hiddenNotices = 0;
};

// Root R (the bar's place) at the top of the frame; A hangs from R's first item, B from A's item,
// C from R's second item. A overlaps R so that deeper menus must win.
class HandlerTest : public ::testing::Test {
protected:
    // The handler comes from a static Get(), not from the fixture, so whatever menu mode a former
    // test left behind is cleared before new menus are built.
    void SetUp() override {
        menutest::ResetMenuMode();
        window = host.panel();
        wxPoint o = window->GetScreenPosition();
        // Relative to the panel, R covers y 0 to 24 and A starts at y 20, so rows 20 to 24 belong
        // to both for x 0 to 149. B begins at x 150, just right of A.
        root = std::make_unique<FakeMenu>("R", wxRect(o.x, o.y, 400, 25), &log);
        a = std::make_unique<FakeMenu>("A", wxRect(o.x, o.y + 20, 150, 200), &log);
        b = std::make_unique<FakeMenu>("B", wxRect(o.x + 150, o.y + 40, 150, 100), &log);
        c = std::make_unique<FakeMenu>("C", wxRect(o.x + 200, o.y + 25, 150, 100), &log);
        // Creation order is the order in GetItems(): itemA has to come before itemC for the first
        // test's expected list.
        itemA = std::make_unique<FakeItem>(root.get(), a.get());
        itemC = std::make_unique<FakeItem>(root.get(), c.get());
        itemB = std::make_unique<FakeItem>(a.get(), b.get());
        origin = o;
    }
    // Runs before the fixture's members are destroyed, so the handler lets go of the menus and the
    // capture window while they still exist.
    void TearDown() override { menutest::ResetMenuMode(); }

    // Menu mode rooted at R with A and B open.
    void OpenThree() {
        // The capture has to start first, because ShowMenu does nothing outside menu mode.
        h->StartCapture(window);
        h->ShowMenu(root.get(), MyMenuPopupHandler::SHOW_CLOSE_BELOW);
        // With flags 0 the chain is kept up to the new menu's parent. R is the parent of A and A
        // the parent of B, so nothing closes here and each call adds one level.
        h->ShowMenu(a.get(), 0);
        h->ShowMenu(b.get(), 0);
        // The chain is listed deepest menu first and ends with the root.
        ASSERT_EQ(Chain(), (std::vector<MyMenuPopupBase*>{b.get(), a.get(), root.get()}));
        // Drops the "show" entries of the setup, so a test compares only what its own calls cause.
        log.clear();
    }
    std::vector<MyMenuPopupBase*> Chain() { return h->GetOpenChain(); }
    // Turns an offset from the panel's corner into screen coordinates, the same system as the
    // rectangles of the fake menus.
    wxPoint At(int x, int y) const { return wxPoint(origin.x + x, origin.y + y); }

    MenuHost host;
    wxWindow* window = nullptr;
    MyMenuPopupHandler* h = MyMenuPopupHandler::Get();
    std::vector<std::string> log;
    // Members are destroyed in reverse order: the items first, then the menus they point to, then
    // the log, and the host with its window last.
    std::unique_ptr<FakeMenu> root, a, b, c;
    std::unique_ptr<FakeItem> itemA, itemB, itemC;
    wxPoint origin;
};

TEST_F(HandlerTest, ItemsJoinTheirMenuAndBecomeTheSubmenusParent) {
    EXPECT_EQ(root->GetItems(), (std::vector<MyMenuPopupItemBase*>{itemA.get(), itemC.get()}));
    EXPECT_EQ(a->GetParentItem(), itemA.get());
    // The link runs through itemB, which was built with A as parent and B as submenu.
    EXPECT_EQ(b->GetParentMenu(), a.get());
    EXPECT_TRUE(b->IsSubmenu());
    EXPECT_FALSE(root->IsSubmenu());
    EXPECT_EQ(root->GetParentMenu(), nullptr);
    EXPECT_TRUE(itemA->IsEnabled());
    itemA->DisableItem();
    EXPECT_FALSE(itemA->IsEnabled());
    itemA->EnableItem(true);
    EXPECT_TRUE(itemA->IsEnabled());
}

TEST_F(HandlerTest, CaptureIsTakenAndReleased) {
    EXPECT_EQ(h, MyMenuPopupHandler::Get());
    h->StartCapture(window);
    EXPECT_EQ(h->GetCaptureWindow(), window);
    EXPECT_TRUE(window->HasCapture());
    // While captured, presses are the handler's: the panel's own handler never sees them.
    MouseAt(window, wxEVT_LEFT_DOWN, At(450, 300));
    // No menu is open in this test, so the press at (450, 300) counts as outside. It ends menu
    // mode and is still kept from the panel.
    EXPECT_EQ(host.panelPresses(), 0);
    EXPECT_EQ(h->GetCaptureWindow(), nullptr) << "a press outside every menu ends menu mode";
    EXPECT_FALSE(window->HasCapture());
    // Unbound again: the panel gets its presses back.
    MouseAt(window, wxEVT_LEFT_DOWN, At(450, 300));
    EXPECT_EQ(host.panelPresses(), 1);
    // A null window only stops the running capture.
    h->StartCapture(window);
    h->StartCapture(nullptr);
    EXPECT_FALSE(window->HasCapture());
    EXPECT_EQ(h->GetCaptureWindow(), nullptr);
}

TEST_F(HandlerTest, MenusOpenOnlyInMenuMode) {
    // Neither an immediate nor a delayed request is remembered for later: no menu opens, the timer
    // stays idle, and starting the capture afterwards leaves the chain empty.
    h->ShowMenu(root.get(), 0);
    h->ShowMenu(a.get(), MyMenuPopupHandler::SHOW_DELAYED);
    EXPECT_TRUE(Chain().empty());
    EXPECT_FALSE(h->GetTimer().IsRunning());
    EXPECT_TRUE(log.empty());
    h->StartCapture(window);
    h->ShowMenu(nullptr, 0);
    EXPECT_TRUE(Chain().empty());
}

TEST_F(HandlerTest, OpeningASiblingClosesTheBranchBelowTheCommonParent) {
    OpenThree();
    // C hangs from R, so the chain B, A, R is cut from its deep end until R is the last one left,
    // and only then is C shown.
    h->ShowMenu(c.get(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"B:hide", "A:hide", "C:show"}));
    EXPECT_EQ(Chain(), (std::vector<MyMenuPopupBase*>{c.get(), root.get()}));
    // Parent items hear of their submenu.
    EXPECT_EQ(itemB->hiddenNotices, 1);
    EXPECT_EQ(itemC->shownNotices, 1);
}

TEST_F(HandlerTest, OpeningAnOpenMenuChangesNothing) {
    OpenThree();
    // Both menus are already in the chain and the flags are 0, so even the menus below them stay
    // open. Closing those takes SHOW_CLOSE_BELOW.
    h->ShowMenu(a.get(), 0);
    h->ShowMenu(root.get(), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Chain().size(), 3u);
}

TEST_F(HandlerTest, CloseBelowKeepsTheMenuAndClosesOnlyWhatIsBelowIt) {
    OpenThree();
    int shows = a->showCount;
    h->ShowMenu(a.get(), MyMenuPopupHandler::SHOW_CLOSE_BELOW);
    EXPECT_EQ(log, (std::vector<std::string>{"B:hide"}));
    EXPECT_EQ(Chain(), (std::vector<MyMenuPopupBase*>{a.get(), root.get()}));
    EXPECT_EQ(a->showCount, shows) << "the menu is not shown again";
    // A menu that is not open closes everything and is then shown as the deepest menu.
    log.clear();
    // With this flag the common parent is not looked for: R is hidden too although C hangs from
    // it. With flags 0 the same request would have kept R open.
    h->ShowMenu(c.get(), MyMenuPopupHandler::SHOW_CLOSE_BELOW);
    EXPECT_EQ(log, (std::vector<std::string>{"A:hide", "R:hide", "C:show"}));
    EXPECT_EQ(h->GetDeepestMenu(), c.get());
}

TEST_F(HandlerTest, HideAllClosesDeepestFirstAndCloseAllEndsMenuMode) {
    OpenThree();
    h->SetCommandTarget(host.panel());
    // Leaves a request pending so that CloseAll has a timer to stop. C must not turn up in the log
    // afterwards.
    h->ShowMenu(c.get(), MyMenuPopupHandler::SHOW_DELAYED);
    h->CloseAll();
    EXPECT_EQ(log, (std::vector<std::string>{"B:hide", "A:hide", "R:hide"}));
    EXPECT_TRUE(Chain().empty());
    EXPECT_FALSE(h->GetTimer().IsRunning());
    EXPECT_EQ(h->GetTimer().GetPendingMenu(), nullptr);
    EXPECT_EQ(h->GetCaptureWindow(), nullptr);
    EXPECT_FALSE(window->HasCapture());
    EXPECT_EQ(h->GetCommandTarget(), host.panel()) << "the command target stays set";
}

TEST_F(HandlerTest, DelayedRequestsWaitAndTheNewestOneWins) {
    OpenThree();
    h->ShowMenu(c.get(), MyMenuPopupHandler::SHOW_DELAYED);
    EXPECT_TRUE(h->GetTimer().IsRunning());
    EXPECT_EQ(h->GetTimer().GetPendingMenu(), c.get());
    // If SHOW_DELAYED stayed in the pending flags, the request would be a delayed one again when
    // the timer fires.
    EXPECT_EQ(h->GetTimer().GetPendingFlags(), 0) << "the delay flag is not kept";
    EXPECT_TRUE(log.empty()) << "nothing opens before the delay";
    // A newer request replaces the older one; when it fires, its flags apply.
    h->ShowMenu(a.get(), MyMenuPopupHandler::SHOW_DELAYED | MyMenuPopupHandler::SHOW_CLOSE_BELOW);
    EXPECT_EQ(h->GetTimer().GetPendingMenu(), a.get());
    EXPECT_EQ(h->GetTimer().GetPendingFlags(), MyMenuPopupHandler::SHOW_CLOSE_BELOW);
    // Fires the timer by hand, so the outcome does not depend on the clock. A keeps its place, B
    // closes, and the replaced request for C is gone.
    h->GetTimer().Notify();
    EXPECT_EQ(log, (std::vector<std::string>{"B:hide"}));
    EXPECT_FALSE(c->shown);
    EXPECT_EQ(h->GetTimer().GetPendingMenu(), nullptr);
    EXPECT_FALSE(h->GetTimer().IsRunning());
    // A null menu cancels.
    h->GetTimer().Schedule(c.get(), 0);
    h->GetTimer().Schedule(nullptr, 0);
    EXPECT_FALSE(h->GetTimer().IsRunning());
    EXPECT_EQ(h->GetTimer().GetPendingMenu(), nullptr);
}

TEST_F(HandlerTest, TheSameRequestDoesNotRestartTheDelay) {
    h->StartCapture(window);
    h->ShowMenu(root.get(), MyMenuPopupHandler::SHOW_CLOSE_BELOW);
    wxStopWatch watch;
    h->ShowMenu(a.get(), MyMenuPopupHandler::SHOW_DELAYED);
    // Uses up 220 ms of the 300 ms delay, which leaves about 80 ms in which the second request
    // must arrive.
    ctest::Pump(220);
    // Once A is open there is no pending request left to repeat, so the rest of the test would
    // prove nothing.
    if (a->shown) GTEST_SKIP() << "the event loop was too slow to ask again within the delay";
    // The same menu again, even with other flags, leaves the pending request as it was.
    h->ShowMenu(a.get(), MyMenuPopupHandler::SHOW_DELAYED | MyMenuPopupHandler::SHOW_CLOSE_BELOW);
    // The second request asked for SHOW_CLOSE_BELOW. Flags of 0 show that it was dropped as a
    // whole and not merged into the first.
    EXPECT_EQ(h->GetTimer().GetPendingFlags(), 0);
    ASSERT_TRUE(ctest::PumpUntil([&] { return a->shown; }, 2000));
    // Restarted, it would have opened 520 ms after the first request at the earliest.
    EXPECT_LT(watch.Time(), 500);
    // The other side of the check: repeating the request must not open the menu early either. The
    // bound leaves 10 ms of slack below the 300 ms delay.
    EXPECT_GE(watch.Time(), 290);
    EXPECT_EQ(Chain(), (std::vector<MyMenuPopupBase*>{a.get(), root.get()}));
}

TEST_F(HandlerTest, ADelayedRequestOpensOnlyAfterTheDelay) {
    h->StartCapture(window);
    h->ShowMenu(root.get(), MyMenuPopupHandler::SHOW_CLOSE_BELOW);
    wxStopWatch watch;
    h->ShowMenu(a.get(), MyMenuPopupHandler::SHOW_DELAYED);
    ASSERT_TRUE(ctest::PumpUntil([&] { return a->shown; }, 2000));
    // The delay is 300 ms; a timer never fires early, so only the lower bound is checked.
    EXPECT_GE(watch.Time(), 295);
    EXPECT_EQ(Chain(), (std::vector<MyMenuPopupBase*>{a.get(), root.get()}));
}

TEST_F(HandlerTest, MotionEntersTheDeepestMenuUnderThePointer) {
    OpenThree();
    // The steps depend on their order, since each starts with the menu the former step left under
    // the pointer. A change of menu logs leave and enter but no motion, and motion is logged only
    // when the menu stays the same.
    struct Step {
        wxPoint at;
        std::vector<std::string> expected;
        MyMenuPopupBase* under;
    } steps[] = {
        {At(300, 10), {"R:enter"}, root.get()},
        {At(310, 10), {"R:motion"}, root.get()},
        // (10, 22) lies in R and in A: the deeper menu wins.
        {At(10, 22), {"R:leave", "A:enter"}, a.get()},
        {At(160, 50), {"A:leave", "B:enter"}, b.get()},
        {At(170, 60), {"B:motion"}, b.get()},
        {At(450, 300), {"B:leave"}, nullptr},
        {At(460, 300), {}, nullptr},
    };
    for (const Step& s : steps) {
        log.clear();
        MouseAt(window, wxEVT_MOTION, s.at);
        EXPECT_EQ(log, s.expected) << "at " << s.at.x - origin.x << "," << s.at.y - origin.y;
        EXPECT_EQ(h->GetMenuUnderPointer(), s.under);
        // The position is updated by the two steps outside all menus as well.
        EXPECT_EQ(h->GetPointerPosition(), s.at);
    }
}

TEST_F(HandlerTest, LeavingAllMenusCancelsAPendingRequest) {
    OpenThree();
    // Puts the pointer into A first, so that the later motion to (450, 300) really leaves a menu.
    MouseAt(window, wxEVT_MOTION, At(10, 100));
    h->ShowMenu(c.get(), MyMenuPopupHandler::SHOW_DELAYED);
    ASSERT_TRUE(h->GetTimer().IsRunning());
    MouseAt(window, wxEVT_MOTION, At(450, 300));
    EXPECT_FALSE(h->GetTimer().IsRunning());
    EXPECT_EQ(h->GetTimer().GetPendingMenu(), nullptr);
    // Longer than the 300 ms delay, so a request that had survived would have opened C by now.
    ctest::Pump(400);
    EXPECT_FALSE(c->shown);
    // Leaving the menus cancels the request but closes nothing.
    EXPECT_EQ(Chain().size(), 3u);
}

TEST_F(HandlerTest, ButtonsInsideGoToTheMenuUnderThePointer) {
    OpenThree();
    const std::pair<wxEventType, const char*> cases[] = {
        {wxEVT_LEFT_DOWN, "B:ldown"}, {wxEVT_LEFT_UP, "B:lup"}, {wxEVT_RIGHT_DOWN, "B:rdown"},
        {wxEVT_RIGHT_UP, "B:rup"}};
    // No motion is sent before the buttons, so the handler has to find B from the position of the
    // button event itself. The log must hold that one entry, without an "enter". The loop's c
    // hides the fixture's menu of the same name.
    for (const auto& c : cases) {
        log.clear();
        MouseAt(window, c.first, At(160, 50));
        EXPECT_EQ(log, std::vector<std::string>{c.second});
    }
    EXPECT_EQ(Chain().size(), 3u);
    EXPECT_TRUE(window->HasCapture());
    EXPECT_EQ(host.panelPresses(), 0);
}

TEST_F(HandlerTest, ReleaseOutsideChangesNothingPressOutsideClosesEverything) {
    OpenThree();
    MouseAt(window, wxEVT_LEFT_UP, At(450, 300));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Chain().size(), 3u);
    EXPECT_TRUE(window->HasCapture());
    // The two releases differ: a right release outside closes the menus, a left one does not.
    const wxEventType closing[] = {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP};
    for (wxEventType type : closing) {
        // Each pass needs a fresh chain because the former one ended menu mode. The first pass
        // starts with the three menus still open, and OpenThree must arrive at the same chain from
        // there.
        OpenThree();
        h->ShowMenu(c.get(), MyMenuPopupHandler::SHOW_DELAYED);
        MouseAt(window, type, At(450, 300));
        EXPECT_EQ(log, (std::vector<std::string>{"B:hide", "A:hide", "R:hide"}));
        EXPECT_TRUE(Chain().empty());
        EXPECT_FALSE(h->GetTimer().IsRunning());
        EXPECT_EQ(h->GetCaptureWindow(), nullptr);
        EXPECT_FALSE(window->HasCapture());
    }
    EXPECT_EQ(host.panelPresses(), 0) << "the closing press does nothing else";
}

TEST_F(HandlerTest, LosingTheCaptureEndsMenuMode) {
    OpenThree();
    wxMouseCaptureLostEvent lost(window->GetId());
    lost.SetEventObject(window);
    // The event is made by hand and sent through GetEventHandler(), so handlers pushed onto the
    // window get it as well.
    window->GetEventHandler()->ProcessEvent(lost);
    EXPECT_TRUE(Chain().empty());
    EXPECT_EQ(h->GetCaptureWindow(), nullptr);
    EXPECT_FALSE(window->HasCapture());
}

TEST_F(HandlerTest, CommandsAreQueuedOnTheTarget) {
    h->SetCommandTarget(nullptr);
    // Without a target the command is dropped, not kept: the list at the end holds 42 once,
    // although it was posted twice.
    h->PostMenuCommand(42);
    ctest::Pump(30);
    EXPECT_TRUE(host.commands().empty());
    h->SetCommandTarget(host.panel());
    h->PostMenuCommand(42);
    EXPECT_TRUE(host.commands().empty()) << "queued, not processed at once";
    ctest::Pump(30);
    EXPECT_EQ(host.commands(), std::vector<int>{42});
}

TEST_F(HandlerTest, KeysDoNotNavigateTheMenus) {
    OpenThree();
    h->SetCommandTarget(host.panel());
    const int keys[] = {WXK_DOWN, WXK_UP, WXK_RIGHT, WXK_LEFT, WXK_RETURN, WXK_ESCAPE, 'F'};
    // Both events go to the capture window, the place where the handler would pick up keys if it
    // used them.
    for (int key : keys) {
        ctest::Key(window, wxEVT_KEY_DOWN, key);
        ctest::Key(window, wxEVT_CHAR_HOOK, key);
    }
    ctest::Pump(30);
    // An empty log rules out more than closing: no menu was entered, left or shown either.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Chain().size(), 3u);
    EXPECT_TRUE(host.commands().empty());
}

}  // namespace
