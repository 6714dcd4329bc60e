// Menu mode with real pointer and key input through the X server: the bar's capture must receive
// the events over the popups (separate windows), a click outside must end menu mode without
// reaching the window under the pointer, and keys must leave the menus alone.
#include "controls/menu_bar.h"
#include "controls/menu_popup.h"
#include "controls/theme.h"

#include <gtest/gtest.h>

#include "controls_gui_support.h"
#include "gui_support.h"
#include "menu_test_support.h"

using menutest::CentreOf;
using menutest::MenuHost;
using menutest::RealClick;
using menutest::RealMove;

namespace {

class RealMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetThemeState();
        menutest::ResetMenuMode();
        bar = new MyMenuBar(host.panel(), wxID_ANY, wxPoint(0, 0), wxSize(500, 25));
        file = new MyMenuPopup(host.frame());
        recent = new MyMenuPopup(file);
        recent->Append(266, wxNullBitmap, "/home/user/Videos/holiday.mp4");
        recent->Append(267, wxNullBitmap, "/home/user/Videos/interview.mkv");
        openItem = file->Append(110, wxNullBitmap, "Open video...", "Ctrl+O");
        recentItem = file->Append(105, wxNullBitmap, "Recent videos...", wxEmptyString, recent);
        file->AppendSeparator();
        auto* exportItem = file->Append(172, wxNullBitmap, "Export...");
        exportItem->DisableItem();
        file->AppendSeparator();
        file->Append(5006, wxNullBitmap, "Exit");
        settings = new MyMenuPopup(host.frame());
        settings->Append(152, wxNullBitmap, "Language...");
        settings->AppendRadioItem(300, "Blur");
        settings->AppendRadioItem(301, "Pixelate");
        fileTitle = bar->Append("File", file);
        settingsTitle = bar->Append("Settings", settings);
        bar->UpdateLayout();
        ctest::Pump(60);
    }
    void TearDown() override { menutest::ResetMenuMode(); }

    // Opens File with a real click on its title.
    void OpenFile() {
        RealClick(CentreOf(fileTitle));
        ASSERT_TRUE(ctest::PumpUntil([&] { return file->IsShown(); }, 1000));
        ASSERT_EQ(wxWindow::GetCapture(), bar);
    }
    wxWindow* Entry(MyMenuPopup* popup, size_t i) { return dynamic_cast<wxWindow*>(popup->GetItems()[i]); }

    MenuHost host;
    MyMenuPopupHandler* h = MyMenuPopupHandler::Get();
    MyMenuBar* bar = nullptr;
    MyMenuPopup *file = nullptr, *recent = nullptr, *settings = nullptr;
    MyMenuPopupItem *openItem = nullptr, *recentItem = nullptr;
    MyMenuBarItem *fileTitle = nullptr, *settingsTitle = nullptr;
};

TEST_F(RealMenuTest, OpenHoverIntoSubmenuAndChoose) {
    OpenFile();
    EXPECT_TRUE(file->IsShown()) << "the first release over the bar keeps the menu open";
    EXPECT_TRUE(bar->IsReleaseArmed());
    // Hovering the submenu item opens the submenu after the delay.
    RealMove(CentreOf(recentItem));
    EXPECT_EQ(file->GetHoveredItem(), recentItem) << "motion over the popup reached the bar's capture";
    ASSERT_TRUE(ctest::PumpUntil([&] { return recent->IsShown(); }, 1500));
    EXPECT_EQ(menutest::OpenChain(), (std::vector<MyMenuPopupBase*>{recent, file, bar}));
    // Into the submenu: along the row first, then down onto the second entry.
    RealMove(recent->GetScreenPosition() + wxPoint(15, CentreOf(Entry(recent, 0)).y - recent->GetScreenPosition().y));
    RealMove(CentreOf(Entry(recent, 1)));
    EXPECT_EQ(recent->GetHoveredItem(), Entry(recent, 1));
    ctest::Pump(400);
    EXPECT_TRUE(recent->IsShown()) << "hovering inside the submenu keeps it open";

    // The screenshot: bar, File menu and its open submenu, with the hovered entry lit.
    wxRect area = bar->GetScreenRect();
    area.Union(file->GetScreenRect());
    area.Union(recent->GetScreenRect());
    area.Inflate(10);
    wxImage shot = menutest::GrabScreen(area);
    menutest::SaveScreen(area, "menu_open_with_submenu");
    const wxPoint hovered = CentreOf(Entry(recent, 1)) - area.GetPosition();
    const wxPoint litLeft(hovered.x - Entry(recent, 1)->GetSize().x / 2 + 2, hovered.y);
    EXPECT_TRUE(ctest::Near(ctest::PixelAt(shot, litLeft.x, litLeft.y), GetThemeColor(WINDOW_BACKGROUND_COLOR)));

    RealClick(CentreOf(Entry(recent, 1)));
    EXPECT_FALSE(recent->IsShown());
    EXPECT_FALSE(file->IsShown());
    EXPECT_EQ(wxWindow::GetCapture(), nullptr) << "the capture is released";
    EXPECT_FALSE(h->IsMenuModeActive());
    ASSERT_TRUE(ctest::PumpUntil([&] { return !host.commands().empty(); }, 1000));
    EXPECT_EQ(host.commands(), std::vector<int>{267});
    EXPECT_EQ(host.panelPresses(), 0);
}

TEST_F(RealMenuTest, ClickOutsideClosesEverythingAndDoesNothingElse) {
    OpenFile();
    RealMove(CentreOf(recentItem));
    ASSERT_TRUE(ctest::PumpUntil([&] { return recent->IsShown(); }, 1500));
    // A release outside changes nothing; the press closes all and reaches no window.
    wxPoint outside = host.panel()->GetScreenPosition() + wxPoint(450, 300);
    ASSERT_FALSE(file->GetScreenRect().Contains(outside));
    RealMove(outside);
    menutest::RealPress();
    EXPECT_FALSE(file->IsShown());
    EXPECT_FALSE(recent->IsShown());
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    EXPECT_FALSE(h->IsMenuModeActive());
    menutest::RealRelease();
    ctest::Pump(60);
    EXPECT_EQ(host.panelPresses(), 0) << "the closing press was not passed on";
    EXPECT_TRUE(host.commands().empty());
    // Out of menu mode the panel gets its clicks again.
    RealClick(outside);
    EXPECT_EQ(host.panelPresses(), 1);
}

TEST_F(RealMenuTest, PressDragReleaseChoosesInOneGesture) {
    RealMove(CentreOf(settingsTitle));
    menutest::RealPress();
    ASSERT_TRUE(ctest::PumpUntil([&] { return settings->IsShown(); }, 1000));
    RealMove(CentreOf(Entry(settings, 2)));
    menutest::RealRelease();
    EXPECT_FALSE(settings->IsShown());
    ASSERT_TRUE(ctest::PumpUntil([&] { return !host.commands().empty(); }, 1000));
    EXPECT_EQ(host.commands(), std::vector<int>{301});
    EXPECT_TRUE(dynamic_cast<MyMenuPopupItemRadio*>(settings->GetItems()[2])->IsSelected());
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
}

TEST_F(RealMenuTest, SwitchingTitlesAndClosingFromTheBar) {
    OpenFile();
    RealMove(CentreOf(settingsTitle));
    EXPECT_TRUE(settings->IsShown());
    EXPECT_FALSE(file->IsShown());
    RealMove(CentreOf(fileTitle));
    EXPECT_TRUE(file->IsShown());
    EXPECT_FALSE(settings->IsShown());
    // A click on the open title closes the menus instead of reopening them.
    RealClick(CentreOf(fileTitle));
    EXPECT_FALSE(file->IsShown());
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    // A disabled entry and a separator choose nothing.
    OpenFile();
    RealClick(CentreOf(Entry(file, 3)));
    RealClick(CentreOf(Entry(file, 2)));
    EXPECT_TRUE(file->IsShown());
    ctest::Pump(40);
    EXPECT_TRUE(host.commands().empty());
}

TEST_F(RealMenuTest, KeysDoNotNavigateOrCloseTheMenus) {
    OpenFile();
    RealMove(CentreOf(openItem));
    host.frame()->SetFocus();
    ctest::Pump(40);
    const int keys[] = {WXK_DOWN, WXK_UP, WXK_RIGHT, WXK_RETURN, WXK_ESCAPE, 'e'};
    for (int key : keys) menutest::RealKey(key);
    ctest::Pump(350);
    EXPECT_TRUE(file->IsShown());
    EXPECT_FALSE(recent->IsShown());
    EXPECT_EQ(file->GetHoveredItem(), openItem);
    EXPECT_EQ(wxWindow::GetCapture(), bar);
    EXPECT_TRUE(host.commands().empty());
}

}  // namespace
