// Popup menus: the four-column layout, the disabled silhouette, submenu placement at the display's
// edges, hover and choice through menu mode (synthetic events on the capture window), radio items
// and painting.
#include "controls/menu_popup.h"
#include "controls/theme.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>

#include <algorithm>

#include "controls_gui_support.h"
#include "gui_support.h"
#include "menu_test_support.h"

using menutest::CentreOf;
using menutest::MenuHost;
using menutest::MouseAt;

namespace {

// The left half is opaque and the right half transparent. With size 8, columns 0 to 3 get alpha
// 255 and columns 4 to 7 get 0, so a test can see whether alpha survives a conversion.
wxBitmap SquareBitmap(int size, unsigned char r = 200, unsigned char g = 40, unsigned char b = 40) {
    wxImage image(size, size);
    // The image needs an alpha channel before SetAlpha may be called on it.
    image.InitAlpha();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            image.SetRGB(x, y, r, g, b);
            image.SetAlpha(x, y, x < size / 2 ? 255 : 0);
        }
    return wxBitmap(image);
}

// Width of a text as the items measure it: a memory DC in the popup's font.
int Measure(const wxWindow* window, const wxString& text) {
    // Expected widths are measured at run time in the window's own font, so the layout tests need
    // no fixed text widths.
    wxMemoryDC dc;
    dc.SetFont(window->GetFont());
    return dc.GetTextExtent(text).x;
}

// The popups are made with new and never deleted in the tests: each has the host frame or another
// popup as parent window, and wxWidgets destroys children along with their parent.
class PopupTest : public ::testing::Test {
protected:
    // Some tests switch the theme, so it is put back before each test along with the menu mode.
    void SetUp() override {
        ResetThemeState();
        menutest::ResetMenuMode();
    }
    void TearDown() override { menutest::ResetMenuMode(); }
    MenuHost host;
    MyMenuPopupHandler* h = MyMenuPopupHandler::Get();
};

TEST_F(PopupTest, ThePopupTakesThePanelsFontAtNinePoints) {
    auto* popup = new MyMenuPopup(host.frame());
    auto* item = popup->Append(1, wxNullBitmap, "Open");
    EXPECT_EQ(popup->GetFont().GetPointSize(), 9);
    EXPECT_EQ(item->GetFont().GetPointSize(), 9);
    EXPECT_EQ(item->GetName(), "control");
    EXPECT_EQ(item->GetId(), 1);
    EXPECT_EQ(popup->GetBackgroundColour(), GetThemeColor(DARK_BACKGROUND_COLOR));
    EXPECT_EQ(popup->GetItems().size(), 1u);
    EXPECT_FALSE(popup->IsShown());
}

TEST_F(PopupTest, LayoutPlacesRowsAndSeparatorsInFourColumns) {
    MyMenuPopup* sub = new MyMenuPopup(host.frame());
    sub->Append(50, wxNullBitmap, "x");
    auto* popup = new MyMenuPopup(host.frame());
    const wxString longText = "Export the current frame...";
    // The bitmaps are 16 and 20 pixels wide and the radio item reserves 13. A column takes its
    // widest entry, hence the 20 expected below.
    auto* first = popup->Append(1, SquareBitmap(16), "Open video...", "Ctrl+O");
    popup->AppendSeparator();
    auto* second = popup->Append(2, SquareBitmap(20), longText, wxEmptyString, sub);
    popup->AppendRadioItem(3, "Radio", "R");
    popup->UpdateLayout();

    // The arrow's width comes from a resource, so it is read from the bitmap. The check after it
    // keeps the test from passing with an empty arrow column.
    const int arrow = MyMenuPopupItem::GetSubmenuBitmap().IsOk() ? MyMenuPopupItem::GetSubmenuBitmap().GetWidth() : 0;
    EXPECT_GT(arrow, 0) << "bitmapSubmenuPopup comes from the resources";
    const int bitmapCol = 20;
    const int textCol = std::max({Measure(first, "Open video..."), Measure(second, longText), Measure(first, "Radio")});
    const int secondCol = std::max(Measure(first, "Ctrl+O"), Measure(first, "R"));
    EXPECT_EQ(popup->GetBitmapColumnWidth(), bitmapCol);
    EXPECT_EQ(popup->GetTextColumnWidth(), textCol);
    EXPECT_EQ(popup->GetSecondTextColumnWidth(), secondCol);
    EXPECT_EQ(popup->GetArrowColumnWidth(), arrow);
    // The sum of the four columns. Rows are 30 pixels wider than this and the popup 40, which
    // leaves 5 pixels on each side of a row.
    const int w = bitmapCol + textCol + secondCol + arrow;

    // GetItems() hands out pointers to the item base class, which is not itself the window type.
    // The cast goes across to the wxWindow side of the same object to reach its geometry.
    auto* separator = dynamic_cast<wxWindow*>(popup->GetItems()[1]);
    auto* radio = dynamic_cast<wxWindow*>(popup->GetItems()[3]);
    // The first row spans y 5 to 27. The separator takes the next 5 pixels with its line at y 30,
    // the second row starts at 33 and the radio item at 56. That one ends at 78, and 5 pixels of
    // margin give a client height of 84.
    EXPECT_EQ(first->GetRect(), wxRect(5, 5, w + 30, 23));
    // Its line starts at 20 + 14 = 34 and is w + 1 wide, so its last pixel is w + 34, the same as
    // for a row: 5 + w + 30 - 1.
    EXPECT_EQ(separator->GetRect(), wxRect(bitmapCol + 14, 5 + 23 + 2, w + 21 - bitmapCol, 1));
    EXPECT_EQ(second->GetRect(), wxRect(5, 5 + 23 + 5, w + 30, 23));
    EXPECT_EQ(radio->GetRect(), wxRect(5, 5 + 23 + 5 + 23, w + 30, 23));
    EXPECT_EQ(popup->GetClientSize(), wxSize(w + 40, 5 + 23 * 3 + 5 + 5));
    // The submenu is laid out with its parent.
    EXPECT_EQ(sub->GetClientSize().y, 5 + 23 + 5);
    // The separator's right end meets the rows' right end.
    EXPECT_EQ(separator->GetRect().GetRight(), first->GetRect().GetRight());
    EXPECT_EQ(separator->GetBackgroundColour(), GetThemeColor(TEXT_ENABLED_COLOR));
}

TEST_F(PopupTest, LayoutEdgeCases) {
    // Only separators: (40, 10 + 5 per separator), and no reaction to the pointer.
    auto* separators = new MyMenuPopup(host.frame());
    for (int i = 0; i < 3; ++i) separators->AppendSeparator();
    separators->UpdateLayout();
    // Three separators give 10 + 15 = 25 pixels of height. The width of 40 is the bare margin with
    // all columns at 0.
    EXPECT_EQ(separators->GetClientSize(), wxSize(40, 10 + 5 * 3));
    separators->Move(CentreOf(host.panel()));
    h->StartCapture(host.panel());
    h->ShowMenu(separators, 0);
    // The popup was centred on the panel's middle and is open, so the motion does land on it.
    // Still no item may become the hovered one.
    MouseAt(host.panel(), wxEVT_MOTION, CentreOf(separators));
    EXPECT_EQ(separators->GetHoveredItem(), nullptr);
    EXPECT_EQ(separators->FindItemAt(CentreOf(separators)), nullptr);
    h->CloseAll();

    // Columns only grow: a shorter label keeps the former width.
    auto* popup = new MyMenuPopup(host.frame());
    auto* item = popup->Append(1, wxNullBitmap, "A rather long label for a menu item");
    popup->UpdateLayout();
    const wxSize wide = popup->GetClientSize();
    item->SetText("Short");
    popup->UpdateLayout();
    EXPECT_EQ(popup->GetClientSize(), wide);
    EXPECT_EQ(item->GetText(), "Short");

    // An invalid bitmap leaves the bitmap column at the other items' width, 0 if none has one.
    auto* plain = new MyMenuPopup(host.frame());
    auto* invalid = plain->Append(1, wxBitmap(), "No bitmap");
    plain->UpdateLayout();
    EXPECT_EQ(invalid->GetBitmapWidth(), 0);
    EXPECT_EQ(plain->GetBitmapColumnWidth(), 0);
    EXPECT_EQ(invalid->GetPosition().x, 5);
    plain->Append(2, SquareBitmap(18), "With bitmap");
    plain->UpdateLayout();
    // The column grows from 0 to 18 on the second layout, so UpdateLayout takes in items that were
    // appended after an earlier call.
    EXPECT_EQ(plain->GetBitmapColumnWidth(), 18);
}

TEST_F(PopupTest, DisabledBitmapIsAFlatSilhouette) {
    SelectTheme("Light");
    // One level is expected in all three channels, taken from the red part of the theme colour.
    // The source square has three different channel values, so any remainder of its colour would
    // show.
    const unsigned char level = GetThemeColor(DISABLED_BACKGROUND_COLOR).Red();
    wxImage image = MakeDisabledBitmap(SquareBitmap(8, 10, 200, 30)).ConvertToImage();
    ASSERT_TRUE(image.HasAlpha());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(image.GetRed(x, y), level);
            EXPECT_EQ(image.GetGreen(x, y), level);
            EXPECT_EQ(image.GetBlue(x, y), level);
            EXPECT_EQ(image.GetAlpha(x, y), x < 4 ? 255 : 0) << "alpha untouched";
        }
    // An invalid bitmap is passed through as an invalid one, so items without a bitmap need no
    // special case.
    EXPECT_FALSE(MakeDisabledBitmap(wxBitmap()).IsOk());
    // The item makes its disabled bitmap itself.
    auto* popup = new MyMenuPopup(host.frame());
    auto* item = popup->Append(1, SquareBitmap(8), "x");
    EXPECT_EQ(item->GetDisabledBitmap().ConvertToImage().GetGreen(0, 0), level);
    // 40 is the default green of SquareBitmap: making the disabled version must not change the
    // bitmap it was made from.
    EXPECT_EQ(item->GetBitmap().ConvertToImage().GetGreen(0, 0), 40);
}

TEST_F(PopupTest, EnableItemTouchesOnlyTheFirstEntryWithTheId) {
    auto* popup = new MyMenuPopup(host.frame());
    auto* a = popup->Append(7, wxNullBitmap, "a");
    auto* b = popup->Append(7, wxNullBitmap, "b");
    // Both entries carry the id 7. The search stops at the first match, so b cannot be reached
    // through its id.
    popup->EnableItem(7, false);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_TRUE(b->IsEnabled());
    // The qualified call asks the window's own state. The item keeps a separate flag, which is
    // what DisableItem and EnableItem change.
    EXPECT_TRUE(a->wxControl::IsEnabled()) << "the window itself stays enabled";
    popup->EnableItem(99, false);  // not in the menu: ignored
    popup->EnableItem(7, true);
    EXPECT_TRUE(a->IsEnabled());
}

TEST_F(PopupTest, SubmenuAlreadyAttachedElsewhereIsDropped) {
    auto* sub = new MyMenuPopup(host.frame());
    auto* popup = new MyMenuPopup(host.frame());
    auto* first = popup->Append(1, wxNullBitmap, "first", wxEmptyString, sub);
    // The second Append still creates an item, but one without a submenu. The first attachment
    // stays as it was, and no arrow width is reserved for the second item.
    auto* second = popup->Append(2, wxNullBitmap, "second", wxEmptyString, sub);
    EXPECT_EQ(first->GetSubmenu(), sub);
    EXPECT_EQ(second->GetSubmenu(), nullptr);
    EXPECT_EQ(sub->GetParentItem(), first);
    EXPECT_EQ(second->GetArrowWidth(), 0);
}

TEST_F(PopupTest, SubmenuPositionFlipsAndRisesAtTheEdges) {
    // The last two numbers are the last usable pixels, not sizes. In the first case x is 100 + 80
    // = 180. In the second, 180 + 1739 = 1919 still fits. In the third, 380 + 1740 = 2120 does
    // not, so x becomes 300 - 1740 = -1440, with no clamping at 0. Too low means y = 1100 + 23 -
    // 200 = 923.
    struct Case {
        const char* what;
        int ix, iy, iw, ih, pw, ph, right, bottom;
        wxPoint expected;
    } cases[] = {
        {"fits: right of the item, tops aligned", 100, 100, 80, 23, 120, 200, 1919, 1199, {180, 100}},
        {"exactly reaches the right edge", 100, 100, 80, 23, 1739, 200, 1919, 1199, {180, 100}},
        {"one pixel too wide: opens to the left", 300, 100, 80, 23, 1740, 200, 1919, 1199, {-1440, 100}},
        {"too low: bottoms aligned", 100, 1100, 80, 23, 120, 200, 1919, 1199, {180, 923}},
        {"both", 1800, 1100, 80, 23, 120, 200, 1919, 1199, {1680, 923}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MyMenuPopupItem::SubmenuPosition(c.ix, c.iy, c.iw, c.ih, c.pw, c.ph, c.right, c.bottom), c.expected)
            << c.what;
}

TEST_F(PopupTest, SubmenusStayOnTheDisplay) {
    const wxSize screen = wxGetDisplaySize();
    auto* popup = new MyMenuPopup(host.frame());
    auto* sub = new MyMenuPopup(popup);
    for (int i = 0; i < 6; ++i) sub->Append(100 + i, wxNullBitmap, wxString::Format("Entry %d", i));
    auto* item = popup->Append(1, wxNullBitmap, "Recent videos...", wxEmptyString, sub);
    popup->UpdateLayout();
    h->StartCapture(host.panel());
    struct Case {
        const char* what;
        wxPoint at;
        bool left, raised;
    } cases[] = {
        {"middle of the screen", {400, 300}, false, false},
        {"at the right edge", {screen.x - popup->GetSize().x - 10, 300}, true, false},
        {"at the bottom", {400, screen.y - 40}, false, true},
    };
    for (const Case& c : cases) {
        // HideAll and not CloseAll, because the capture is started once before the loop and
        // CloseAll would end it. ShowMenu would then do nothing in the next pass.
        h->HideAll();
        popup->Move(c.at);
        h->ShowMenu(popup, 0);
        ctest::Pump(40);
        // Places the submenu without showing it, so its position can be read while it stays
        // hidden.
        item->PositionSubmenu();
        wxRect i = item->GetScreenRect(), s(sub->GetPosition(), sub->GetSize());  // hidden: its own position
        // wxRect's right and bottom edges are inclusive, hence the + 1: the submenu begins on the
        // first pixel after the item, or ends just before it when flipped.
        EXPECT_EQ(s.x, c.left ? i.x - s.width : i.GetRight() + 1) << c.what;
        EXPECT_EQ(s.y, c.raised ? i.GetBottom() + 1 - s.height : i.y) << c.what;
        EXPECT_LE(s.GetRight(), screen.x - 1) << c.what;
        EXPECT_LE(s.GetBottom(), screen.y - 1) << c.what;
    }
}

// A popup in menu mode rooted at itself, driven by synthetic events on the capture window.
class PopupModeTest : public PopupTest {
protected:
    // Builds the rows in the order withSub, plain, separator, disabled, and tests reach the
    // separator by its index 2. The layout has to be done before the popup is shown, because the
    // synthetic events aim at the centres of the rows.
    void SetUp() override {
        PopupTest::SetUp();
        popup = new MyMenuPopup(host.frame());
        sub = new MyMenuPopup(popup);
        sub->Append(201, wxNullBitmap, "Sub entry");
        withSub = popup->Append(101, wxNullBitmap, "Recent videos...", wxEmptyString, sub);
        plain = popup->Append(102, wxNullBitmap, "Open video...");
        popup->AppendSeparator();
        disabledSub = new MyMenuPopup(popup);
        disabledSub->Append(301, wxNullBitmap, "Never");
        disabled = popup->Append(103, wxNullBitmap, "Recent images...", wxEmptyString, disabledSub);
        disabled->DisableItem();
        popup->UpdateLayout();
        popup->Move(host.panel()->GetScreenPosition() + wxPoint(20, 20));
        h->SetCommandTarget(host.panel());
        h->StartCapture(host.panel());
        h->ShowMenu(popup, 0);
        ctest::Pump(40);
    }
    // The event goes to the capture window and not to w. The handler has to find the popup and its
    // item from the screen position alone.
    void MoveTo(wxWindow* w) { MouseAt(host.panel(), wxEVT_MOTION, CentreOf(w)); }
    // Press and release come without a motion before them, so a click must work on an item that
    // was never hovered.
    void ClickOn(wxWindow* w) {
        MouseAt(host.panel(), wxEVT_LEFT_DOWN, CentreOf(w));
        MouseAt(host.panel(), wxEVT_LEFT_UP, CentreOf(w));
    }
    MyMenuPopup *popup = nullptr, *sub = nullptr, *disabledSub = nullptr;
    MyMenuPopupItem *withSub = nullptr, *plain = nullptr, *disabled = nullptr;
};

TEST_F(PopupModeTest, HoverOpensASubmenuOnlyAfterTheDelay) {
    MoveTo(withSub);
    // The hovered item changes at once. Only the opening of the submenu waits for the timer.
    EXPECT_EQ(popup->GetHoveredItem(), withSub);
    EXPECT_FALSE(sub->IsShown());
    EXPECT_EQ(h->GetTimer().GetPendingMenu(), sub);
    ASSERT_TRUE(ctest::PumpUntil([&] { return sub->IsShown(); }, 1500));
    EXPECT_EQ(h->GetDeepestMenu(), sub);
    // Placed to the right of its item, tops aligned.
    EXPECT_EQ(sub->GetScreenPosition(), withSub->GetScreenPosition() + wxPoint(withSub->GetSize().x, 0));
    // Back on a plain item of the same menu: the submenu closes after the delay.
    MoveTo(plain);
    EXPECT_TRUE(sub->IsShown());
    // The pending menu is the popup that is already open. Such a request serves to close what lies
    // below it, here sub.
    EXPECT_EQ(h->GetTimer().GetPendingMenu(), popup);
    ASSERT_TRUE(ctest::PumpUntil([&] { return !sub->IsShown(); }, 1500));
    EXPECT_EQ(h->GetDeepestMenu(), popup);
    EXPECT_TRUE(popup->IsShown());
}

TEST_F(PopupModeTest, ASubmenuItemLeftQuicklyNeverOpens) {
    MoveTo(withSub);
    // Well below the 300 ms delay, so the request for the submenu is still pending when the
    // pointer moves on.
    ctest::Pump(100);
    MoveTo(plain);
    EXPECT_EQ(h->GetTimer().GetPendingMenu(), popup) << "the plain item's request replaced the submenu's";
    // Long enough for either request to have fired, so the submenu staying closed is the result of
    // the replacement and not of a short wait.
    ctest::Pump(450);
    EXPECT_FALSE(sub->IsShown());
    EXPECT_EQ(h->GetDeepestMenu(), popup);
}

TEST_F(PopupModeTest, ClickingASubmenuItemOpensItAtOnce) {
    ClickOn(withSub);
    EXPECT_TRUE(sub->IsShown());
    // Opening by click goes past the timer and leaves no request behind that could fire later.
    EXPECT_FALSE(h->GetTimer().IsRunning());
    EXPECT_TRUE(h->IsMenuModeActive());
    ctest::Pump(30);
    EXPECT_TRUE(host.commands().empty());
    // Choosing in the submenu ends menu mode and queues the entry's id.
    auto* entry = dynamic_cast<wxWindow*>(sub->GetItems()[0]);
    MoveTo(entry);
    EXPECT_EQ(sub->GetHoveredItem(), entry);
    ClickOn(entry);
    EXPECT_FALSE(sub->IsShown());
    EXPECT_FALSE(popup->IsShown());
    EXPECT_FALSE(h->IsMenuModeActive());
    EXPECT_FALSE(host.panel()->HasCapture());
    EXPECT_TRUE(host.commands().empty()) << "queued, not sent";
    // Lets the event loop deliver the queued command. By then menu mode is over, so the command's
    // receiver runs without the capture.
    ctest::Pump(30);
    EXPECT_EQ(host.commands(), std::vector<int>{201});
}

TEST_F(PopupModeTest, ADisabledItemWithASubmenuNeverOpensItNorPosts) {
    // Opens the sibling's submenu first, so that hovering the disabled item has something to
    // close.
    ClickOn(withSub);
    ASSERT_TRUE(sub->IsShown());
    MoveTo(disabled);
    EXPECT_EQ(h->GetTimer().GetPendingMenu(), popup) << "hovering it closes deeper menus like a plain item";
    ClickOn(disabled);
    // Outlasts the delay: the request for the popup fires and closes sub, while disabledSub stays
    // shut in spite of the click.
    ctest::Pump(450);
    EXPECT_FALSE(disabledSub->IsShown());
    EXPECT_FALSE(sub->IsShown());
    EXPECT_TRUE(popup->IsShown());
    EXPECT_TRUE(h->IsMenuModeActive());
    EXPECT_TRUE(host.commands().empty());
    // A disabled plain item posts nothing either.
    plain->DisableItem();
    ClickOn(plain);
    ctest::Pump(30);
    EXPECT_TRUE(host.commands().empty());
    EXPECT_TRUE(popup->IsShown());
}

TEST_F(PopupModeTest, ReleaseOnASeparatorChoosesNothing) {
    auto* separator = dynamic_cast<wxWindow*>(popup->GetItems()[2]);
    ClickOn(separator);
    ctest::Pump(30);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_TRUE(host.commands().empty());
    // Leaving the popup forgets the hovered item.
    MoveTo(plain);
    EXPECT_EQ(popup->GetHoveredItem(), plain);
    // 40 pixels beyond the bottom right corner is outside the only open menu, so the popup is told
    // that the pointer left.
    MouseAt(host.panel(), wxEVT_MOTION, popup->GetScreenRect().GetBottomRight() + wxPoint(40, 40));
    EXPECT_EQ(popup->GetHoveredItem(), nullptr);
}

TEST_F(PopupModeTest, DestroyingAnOpenPopupEndsMenuMode) {
    ClickOn(withSub);
    ASSERT_TRUE(sub->IsShown());
    MoveTo(plain);  // a request for the popup is pending
    // The submenu has the popup as parent window and goes with it. wxWidgets may put off the
    // deletion until events are handled, hence the pump before the checks.
    popup->Destroy();
    ctest::Pump(30);
    EXPECT_FALSE(h->IsMenuModeActive());
    EXPECT_FALSE(host.panel()->HasCapture());
    EXPECT_EQ(h->GetDeepestMenu(), nullptr);
    EXPECT_EQ(h->GetTimer().GetPendingMenu(), nullptr);
    // Longer than the delay: a timer still holding the popup would fire here and touch a destroyed
    // window.
    ctest::Pump(400);  // nothing fires on the gone popup
}

TEST_F(PopupTest, RadioItemsSelectOneAndPostOnlyANewChoice) {
    auto* popup = new MyMenuPopup(host.frame());
    popup->AppendRadioItem(11, "Blur");
    popup->AppendRadioItem(12, "Pixelate");
    popup->Append(13, wxNullBitmap, "Plain");
    popup->UpdateLayout();
    EXPECT_EQ(popup->GetBitmapColumnWidth(), 13) << "radio items reserve a 13-pixel bitmap column";
    auto* blur = dynamic_cast<MyMenuPopupItemRadio*>(popup->GetItems()[0]);
    auto* pixelate = dynamic_cast<MyMenuPopupItemRadio*>(popup->GetItems()[1]);
    ASSERT_TRUE(blur && pixelate);
    EXPECT_FALSE(blur->IsSelected());
    blur->SetSelected(true);
    // Selecting one radio item clears the other in the same popup. It also sets the starting state
    // for the steps below, with pixelate selected.
    pixelate->SetSelected(true);
    EXPECT_FALSE(blur->IsSelected());
    EXPECT_TRUE(pixelate->IsSelected());

    popup->Move(host.panel()->GetScreenPosition() + wxPoint(20, 20));
    h->SetCommandTarget(host.panel());
    // The steps build on each other. Pixelate is already selected, so it posts nothing. Blur is a
    // new choice and posts 11, and choosing it again posts nothing. The menu closes in all three
    // cases.
    struct Step {
        MyMenuPopupItemRadio* choose;
        std::vector<int> posted;
        bool blurSelected;
    } steps[] = {
        {pixelate, {}, false},   // already selected: closes, posts nothing
        {blur, {11}, true},
        {blur, {}, true},
    };
    for (const Step& s : steps) {
        host.Clear();
        // Each choice ends menu mode, so the capture and the popup have to be started again for
        // every step.
        h->StartCapture(host.panel());
        h->ShowMenu(popup, 0);
        // The release alone makes the choice. No press is sent before it.
        MouseAt(host.panel(), wxEVT_LEFT_UP, CentreOf(s.choose));
        EXPECT_FALSE(popup->IsShown());
        EXPECT_FALSE(h->IsMenuModeActive());
        ctest::Pump(30);
        EXPECT_EQ(host.commands(), s.posted);
        EXPECT_EQ(blur->IsSelected(), s.blurSelected);
        // Together with the line above this says that exactly one of the two is selected.
        EXPECT_NE(pixelate->IsSelected(), s.blurSelected);
    }
    // A disabled radio does nothing at all.
    pixelate->DisableItem();
    h->StartCapture(host.panel());
    h->ShowMenu(popup, 0);
    MouseAt(host.panel(), wxEVT_LEFT_UP, CentreOf(pixelate));
    // The menu stays open as well, unlike after choosing an item that is already selected.
    EXPECT_TRUE(popup->IsShown());
    EXPECT_FALSE(pixelate->IsSelected());
}

TEST_F(PopupTest, PaintingUsesTheThemeColours) {
    SelectTheme("Red");
    auto* popup = new MyMenuPopup(host.frame());
    auto* sub = new MyMenuPopup(popup);
    sub->Append(1, wxNullBitmap, "x");
    auto* item = popup->Append(2, wxNullBitmap, "Item with submenu", wxEmptyString, sub);
    auto* disabled = popup->Append(3, wxNullBitmap, "Disabled");
    disabled->DisableItem();
    popup->UpdateLayout();
    popup->Move(host.panel()->GetScreenPosition() + wxPoint(20, 20));
    h->StartCapture(host.panel());
    h->ShowMenu(popup, 0);
    ctest::Pump(60);

    const wxColour window = GetThemeColor(WINDOW_BACKGROUND_COLOR), dark = GetThemeColor(DARK_BACKGROUND_COLOR);
    wxImage frame = vptest::Capture(popup);
    // Pixel (0, 0) lies on the outline and (2, 2) already on the popup's background, so the frame
    // is at most two pixels wide.
    EXPECT_TRUE(ctest::Near(ctest::PixelAt(frame, 0, 0), window)) << "the thin frame";
    EXPECT_TRUE(ctest::Near(ctest::PixelAt(frame, 2, 2), dark));

    // The real pointer over the enabled item lights it; the submenu's outline while it is open.
    menutest::RealMove(CentreOf(item));
    wxImage lit = ctest::Grab(item);
    EXPECT_TRUE(ctest::Near(ctest::PixelAt(lit, 3, 3), window));
    item->PositionSubmenu();
    h->ShowMenu(sub, 0);
    ctest::Pump(60);
    wxImage outlined = ctest::Grab(item);
    // The outline is looked for in the first column of the row, while (3, 3) further in must still
    // show the lit background.
    EXPECT_TRUE(ctest::Near(ctest::PixelAt(outlined, 0, 10), GetThemeColor(SPECIAL_COLOR)));
    EXPECT_TRUE(ctest::Near(ctest::PixelAt(outlined, 3, 3), window));
    // The arrow is drawn in the arrow column at the right end of the row.
    const wxBitmap& arrow = MyMenuPopupItem::GetSubmenuBitmap();
    ASSERT_TRUE(arrow.IsOk());
    int differing = 0;
    // The arrow column ends 6 pixels before the right end of the row. From there the loops count
    // pixels that differ from the lit background by more than the tolerance of 20.
    const int x0 = item->GetSize().x - 6 - popup->GetArrowColumnWidth();
    for (int x = x0; x < x0 + arrow.GetWidth(); ++x)
        for (int y = 0; y < item->GetSize().y; ++y)
            if (!ctest::Near(ctest::PixelAt(outlined, x, y), window, 20)) ++differing;
    // One differing pixel is enough. The check shows that something is drawn in the column and
    // does not compare its shape.
    EXPECT_GT(differing, 0);

    // The disabled item: never lit, text in TEXT_DISABLED_COLOR.
    menutest::RealMove(CentreOf(disabled));
    wxImage off = ctest::Grab(disabled);
    EXPECT_TRUE(ctest::Near(ctest::PixelAt(off, 3, 3), dark));
    const wxColour disabledText = GetThemeColor(TEXT_DISABLED_COLOR);
    bool found = false;
    // Glyph positions depend on the font, so an area inside the row is searched for a single pixel
    // close to the text colour. The wide tolerance of 40 allows for smoothed glyph edges.
    for (int x = 12; x < 60 && !found; ++x)
        for (int y = 4; y < 19 && !found; ++y) found = ctest::Near(ctest::PixelAt(off, x, y), disabledText, 40);
    EXPECT_TRUE(found);

    // Without a valid arrow the items still lay out and paint.
    const wxBitmap saved = arrow;
    // The arrow is shared by all items and is replaced for the rest of this test. It was copied
    // into saved first, because arrow is only a reference to what GetSubmenuBitmap returned.
    MyMenuPopupItem::SetSubmenuBitmap(wxBitmap());
    auto* other = new MyMenuPopup(host.frame());
    auto* noArrow = other->Append(4, wxNullBitmap, "y", wxEmptyString, new MyMenuPopup(other));
    // The next item reloads the arrow when it is missing; take it away again for this popup.
    MyMenuPopupItem::SetSubmenuBitmap(wxBitmap());
    other->UpdateLayout();
    EXPECT_EQ(noArrow->GetArrowWidth(), 0);
    EXPECT_EQ(other->GetArrowColumnWidth(), 0);
    other->Move(host.panel()->GetScreenPosition() + wxPoint(250, 20));
    // Shown directly and not through the handler, which is still in menu mode with the first popup
    // and its submenu.
    other->Show();
    // The grabbed image is not examined. The point is that the row can paint itself with no arrow
    // to draw.
    ctest::Grab(noArrow);
    other->Hide();
    // The bitmap is static and outlives this test, and the layout test expects an arrow with a
    // width above 0.
    MyMenuPopupItem::SetSubmenuBitmap(saved);
}

}  // namespace
