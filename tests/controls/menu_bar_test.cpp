// The menu bar: titles and their layout, the press that starts menu mode, switching between
// titles, the armed release and closing; synthetic events on the bar, which holds the capture.
#include "controls/menu_bar.h"
#include "controls/menu_popup.h"
#include "controls/theme.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>

#include "controls_gui_support.h"
#include "gui_support.h"
#include "menu_test_support.h"

using menutest::CentreOf;
using menutest::MenuHost;
using menutest::MouseAt;

namespace {

// Builds a bar with three titles: File, whose second entry opens the submenu recent, Settings, and
// one without a menu. The menu handler is a single shared object, so menu mode is reset both
// before and after each test; otherwise an open menu would carry over to the next one.
class MenuBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetThemeState();
        menutest::ResetMenuMode();
        bar = new MyMenuBar(host.panel(), 77, wxPoint(0, 0), wxSize(500, 25));
        file = new MyMenuPopup(host.frame());
        // The submenu has the File popup as its parent window, while the two top menus belong to
        // the frame.
        recent = new MyMenuPopup(file);
        recent->Append(266, wxNullBitmap, "/videos/a.mp4");
        file->Append(110, wxNullBitmap, "Open video...");
        file->Append(105, wxNullBitmap, "Recent videos...", wxEmptyString, recent);
        file->Append(5006, wxNullBitmap, "Exit");
        settings = new MyMenuPopup(host.frame());
        settings->Append(152, wxNullBitmap, "Language...");
        fileTitle = bar->Append("File", file);
        settingsTitle = bar->Append("Settings", settings);
        noMenuTitle = bar->Append("Nothing", nullptr);
        // Titles get their size and place here, not in Append, so a test that adds a title must
        // call it again.
        bar->UpdateLayout();
        ctest::Pump(40);
    }
    void TearDown() override { menutest::ResetMenuMode(); }

    // Goes to the title itself, as it does before menu mode starts, while nothing holds the
    // capture.
    void Press(MyMenuBarItem* title) { ctest::Mouse(title, wxEVT_LEFT_DOWN, 5, 5); }
    // Goes to the bar with the screen position of another window, as it does in menu mode, when
    // the capture sends all mouse input to the bar wherever the pointer is.
    void OnBar(wxEventType type, wxWindow* over) { MouseAt(bar, type, CentreOf(over)); }

    MenuHost host;
    MyMenuPopupHandler* h = MyMenuPopupHandler::Get();
    MyMenuBar* bar = nullptr;
    MyMenuPopup *file = nullptr, *recent = nullptr, *settings = nullptr;
    MyMenuBarItem *fileTitle = nullptr, *settingsTitle = nullptr, *noMenuTitle = nullptr;
};

TEST_F(MenuBarTest, TitlesAreMeasuredAndPlacedLeftToRight) {
    EXPECT_EQ(bar->GetName(), "panel");
    EXPECT_EQ(bar->GetId(), 77);
    EXPECT_EQ(bar->GetFont().GetPointSize(), 9);
    EXPECT_EQ(bar->GetBackgroundColour(), GetThemeColor(WINDOW_BACKGROUND_COLOR));
    // Each title is the text plus 20 wide and starts where the last one ended. Texts 25 and 50
    // wide would give titles of 45 and 70, placed at x = 0 and 45, with the next at 115.
    int x = 0;
    for (MyMenuBarItem* title : bar->GetTitles()) {
        wxMemoryDC dc;  // the titles measure in a fresh DC with no font selected
        wxSize text = dc.GetTextExtent(title->GetTitle());
        EXPECT_EQ(title->GetClientSize(), wxSize(text.x + 20, text.y + 10)) << title->GetTitle();
        EXPECT_EQ(title->GetPosition(), wxPoint(x, 0)) << title->GetTitle();
        EXPECT_EQ(title->GetName(), "control");
        x += title->GetSize().x;
    }
    EXPECT_EQ(bar->GetItems().size(), 3u);
    EXPECT_EQ(file->GetParentItem(), fileTitle);
    EXPECT_EQ(noMenuTitle->GetSubmenu(), nullptr);
    // The popups were laid out with the bar, their submenus with them.
    EXPECT_GT(file->GetClientSize().x, 40);
    // One row of 23 with a margin of 5 above and below makes 33.
    EXPECT_EQ(recent->GetClientSize().y, 5 + 23 + 5);
}

TEST_F(MenuBarTest, PressingATitleStartsMenuModeWithItsMenuUnderIt) {
    Press(fileTitle);
    EXPECT_TRUE(bar->HasCapture());
    EXPECT_EQ(h->GetCaptureWindow(), bar);
    EXPECT_EQ(h->GetCommandTarget(), host.panel()) << "the bar's parent receives the commands";
    EXPECT_TRUE(file->IsShown());
    // The chain runs from the innermost open menu outwards, so the bar comes last.
    EXPECT_EQ(menutest::OpenChain(), (std::vector<MyMenuPopupBase*>{file, bar}));
    EXPECT_FALSE(bar->IsReleaseArmed());
    wxPoint t = fileTitle->GetScreenPosition();
    // The menu's top left corner meets the title's bottom left corner, in screen coordinates.
    EXPECT_EQ(file->GetPosition(), wxPoint(t.x, t.y + fileTitle->GetSize().y));
    // The first release over the bar only arms it; the next closes everything.
    OnBar(wxEVT_LEFT_UP, fileTitle);
    EXPECT_TRUE(bar->IsReleaseArmed());
    EXPECT_TRUE(file->IsShown());
    OnBar(wxEVT_LEFT_DOWN, fileTitle);
    EXPECT_TRUE(file->IsShown()) << "a press on the bar does not reopen";
    OnBar(wxEVT_LEFT_UP, fileTitle);
    EXPECT_FALSE(file->IsShown());
    EXPECT_FALSE(h->IsMenuModeActive());
    EXPECT_FALSE(bar->HasCapture());
}

TEST_F(MenuBarTest, MovingOverAnotherTitleSwitchesAtOnce) {
    Press(fileTitle);
    OnBar(wxEVT_LEFT_UP, fileTitle);
    // Open the submenu, then switch: the whole File branch closes without delay.
    h->ShowMenu(recent, 0);
    // Needed for the check below: with the submenu closed, its being hidden after the switch would
    // prove nothing.
    ASSERT_TRUE(recent->IsShown());
    OnBar(wxEVT_MOTION, settingsTitle);
    EXPECT_FALSE(file->IsShown());
    EXPECT_FALSE(recent->IsShown());
    EXPECT_TRUE(settings->IsShown());
    // No hide or show may be left waiting, or it would act on the new menu later.
    EXPECT_FALSE(h->GetTimer().IsRunning());
    EXPECT_EQ(menutest::OpenChain(), (std::vector<MyMenuPopupBase*>{settings, bar}));
    wxPoint t = settingsTitle->GetScreenPosition();
    EXPECT_EQ(settings->GetPosition(), wxPoint(t.x, t.y + settingsTitle->GetSize().y));
    // Moving within the same title changes nothing; back over File reopens File.
    MouseAt(bar, wxEVT_MOTION, CentreOf(settingsTitle) + wxPoint(3, 1));
    EXPECT_TRUE(settings->IsShown());
    OnBar(wxEVT_MOTION, fileTitle);
    EXPECT_TRUE(file->IsShown());
    EXPECT_FALSE(settings->IsShown());
    // A title without a menu keeps the open one; so does the empty rest of the bar.
    OnBar(wxEVT_MOTION, noMenuTitle);
    EXPECT_TRUE(file->IsShown());
    // The bar is 500 wide and the titles end well before x = 480, so this point is on the bar but
    // on no title.
    MouseAt(bar, wxEVT_MOTION, bar->GetScreenPosition() + wxPoint(480, 10));
    EXPECT_TRUE(file->IsShown());
    EXPECT_TRUE(h->IsMenuModeActive());
    // The title's own enter notice switches the same way.
    MouseAt(bar, wxEVT_MOTION, CentreOf(settingsTitle));
    EXPECT_TRUE(settings->IsShown());
    // Menu mode is started again with the bar alone and no title pressed, so the direct
    // OnItemEnter call is what opens Settings.
    h->HideAll();
    h->ShowMenu(bar, MyMenuPopupHandler::SHOW_CLOSE_BELOW);
    settingsTitle->OnItemEnter(h);
    EXPECT_TRUE(settings->IsShown());
}

TEST_F(MenuBarTest, RightButtonOnTheBarClosesEverything) {
    // Press and release are tried separately, each in a fresh menu mode, so either of them has to
    // close everything by itself.
    for (wxEventType type : {wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP}) {
        Press(settingsTitle);
        ASSERT_TRUE(settings->IsShown());
        OnBar(type, settingsTitle);
        EXPECT_FALSE(settings->IsShown());
        EXPECT_FALSE(h->IsMenuModeActive());
        EXPECT_FALSE(bar->HasCapture());
    }
}

// Covers a title given no menu and one given a popup that already has a parent item. Both count as
// titles in the layout, but pressing them must not start menu mode or take the capture.
TEST_F(MenuBarTest, TitlesWithoutAMenuOpenNothing) {
    // A popup that already is somebody's submenu is not attached to a title.
    MyMenuBarItem* borrowed = bar->Append("Borrowed", recent);
    bar->UpdateLayout();
    EXPECT_EQ(borrowed->GetSubmenu(), nullptr);
    // The refused popup still belongs to its entry in the File menu.
    EXPECT_EQ(recent->GetParentItem()->GetParentMenu(), file);
    for (MyMenuBarItem* title : {borrowed, noMenuTitle}) {
        Press(title);
        EXPECT_FALSE(h->IsMenuModeActive());
        EXPECT_FALSE(bar->HasCapture());
        EXPECT_FALSE(recent->IsShown());
    }
    // GetRight() is the last pixel inside the rectangle: a title at x = 100 and 50 wide gives 149,
    // so the next starts at 150.
    EXPECT_EQ(borrowed->GetPosition().x, noMenuTitle->GetRect().GetRight() + 1) << "it still takes its place";
}

// One held drag: press on the title, move to the entry, release there. This is the first release
// after the press, yet over an entry it chooses and does not merely arm.
TEST_F(MenuBarTest, DraggingFromATitleToAnItemChoosesIt) {
    Press(fileTitle);
    // Index 2 is "Exit", the third entry appended in SetUp, with id 5006.
    auto* exitItem = dynamic_cast<wxWindow*>(file->GetItems()[2]);
    OnBar(wxEVT_MOTION, exitItem);
    OnBar(wxEVT_LEFT_UP, exitItem);
    EXPECT_FALSE(file->IsShown());
    EXPECT_FALSE(h->IsMenuModeActive());
    // The command arrives through the event queue, so the loop has to run before it can be seen.
    ctest::Pump(30);
    EXPECT_EQ(host.commands(), std::vector<int>{5006});
    EXPECT_EQ(host.panelPresses(), 0);
}

TEST_F(MenuBarTest, TitlesLightWhileTheirMenuIsOpen) {
    // The bar and its titles were created under the theme SetUp left, so the new background is set
    // on them by hand.
    SelectTheme("Light");
    bar->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    for (MyMenuBarItem* t : bar->GetTitles()) t->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    const wxColour normal = GetThemeColor(WINDOW_BACKGROUND_COLOR), lit = GetThemeColor(DARK_BACKGROUND_COLOR);
    // The point (2, 2) is near the corner, in the space around the text, so it shows the
    // background colour.
    EXPECT_TRUE(ctest::Near(ctest::PixelAt(ctest::Grab(fileTitle), 2, 2), normal));
    Press(fileTitle);
    ctest::Pump(40);
    EXPECT_TRUE(ctest::Near(ctest::PixelAt(ctest::Grab(fileTitle), 2, 2), lit));
    EXPECT_TRUE(ctest::Near(ctest::PixelAt(ctest::Grab(settingsTitle), 2, 2), normal));
    h->CloseAll();
    ctest::Pump(40);
    EXPECT_TRUE(ctest::Near(ctest::PixelAt(ctest::Grab(fileTitle), 2, 2), normal));
}

// After Destroy the pointer bar must not be used again, so the checks ask the handler, wxWindow
// and the popup. A capture left on a destroyed window would swallow all later mouse input.
TEST_F(MenuBarTest, DestroyingTheBarInMenuModeReleasesTheCapture) {
    Press(fileTitle);
    ASSERT_TRUE(bar->HasCapture());
    bar->Destroy();
    ctest::Pump(30);
    EXPECT_FALSE(h->IsMenuModeActive());
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    EXPECT_FALSE(file->IsShown());
}

}  // namespace
