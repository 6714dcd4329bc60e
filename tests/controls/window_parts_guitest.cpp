/*
 * Runs the dialog title bar and the scroll bar in real windows and checks their painting, mouse
 * handling and effect on the window they serve. Most tests send mouse events straight to the
 * control and then read its state or grab its pixels; the dialog drag moves the real pointer
 * instead. Window work is partly queued, so the tests pump the event loop before they check things
 * that arrive later. The pointer is moved away during setup, since one resting over a control
 * would change its hover state and colours.
 */
#include "controls/dialog_title_bar.h"
#include "controls/scroll_bar.h"
#include "controls/theme.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "controls_gui_support.h"
#include "gui_support.h"

using ctest::Host;

namespace {

// A plain near-white square, so that a single pixel check can tell the bitmap from the theme
// colours around it.
wxBitmap MakeCloseBitmap() {
    wxImage image(9, 9);
    image.SetRGB(wxRect(0, 0, 9, 9), 250, 250, 250);
    return wxBitmap(image);
}

class TitleBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetThemeState();
        // The close bitmap belongs to the class and not to one bar, so it is set before the bar is
        // built.
        myDialogTitleBar::SetCloseBitmap(MakeCloseBitmap());
        dialog = new wxDialog(nullptr, wxID_ANY, "", wxPoint(300, 300), wxSize(240, 120), wxBORDER_NONE, "dialog");
        ctest::PointerAway();
        bar = new myDialogTitleBar(dialog, wxNullBitmap, "Export video");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(bar, 0, wxEXPAND);
        dialog->SetSizer(sizer);
        dialog->Layout();
    }
    void TearDown() override {
        // Destroy only marks a top-level window for deletion; pumping lets the event loop delete
        // it before the next test starts.
        dialog->Destroy();
        ctest::Pump(30);
    }
    // For the 240 x 15 bar this is (232, 7). With a 9 x 9 bitmap the close box spans x 225 to 238
    // and y 1 to 14, so the point is well inside.
    wxPoint CloseBoxCentre() const { return wxPoint(bar->GetSize().x - 8, bar->GetSize().y / 2); }
    wxDialog* dialog = nullptr;
    myDialogTitleBar* bar = nullptr;
};

TEST_F(TitleBarTest, PaintsThemeColoursAndHoveredCloseBox) {
    dialog->Show();
    ctest::Pump(100);
    EXPECT_EQ(15, bar->GetSize().y);
    EXPECT_EQ(240, bar->GetSize().x);
    wxImage image = ctest::Grab(bar);
    EXPECT_TRUE(ctest::Near(GetThemeColor(DARK_BACKGROUND_COLOR), ctest::PixelAt(image, 150, 7)));
    // x = 231 lies in the bitmap; x = 226, used further down, lies in the box's margin to the left
    // of it.
    EXPECT_TRUE(ctest::Near(wxColour(250, 250, 250), ctest::PixelAt(image, bar->GetSize().x - 9, 7)));
    wxPoint c = CloseBoxCentre();
    ctest::Mouse(bar, wxEVT_MOTION, c.x, c.y);
    EXPECT_TRUE(bar->IsCloseBoxHovered());
    image = ctest::Grab(bar);
    // Around the bitmap the rounded box is SPECIAL_COLOR now.
    EXPECT_TRUE(ctest::Near(GetThemeColor(SPECIAL_COLOR), ctest::PixelAt(image, bar->GetSize().x - 14, 7)));
    ctest::Mouse(bar, wxEVT_LEAVE_WINDOW, 0, 0);
    EXPECT_FALSE(bar->IsCloseBoxHovered());
}

TEST_F(TitleBarTest, CloseBoxCancelsAModalDialog) {
    wxPoint c = CloseBoxCentre();
    // ShowModal blocks until the dialog ends, so the clicks are queued beforehand and run inside
    // its own event loop. The captured references stay valid because ShowModal returns before this
    // function does.
    wxTheApp->CallAfter([&] {
        ctest::Pump(50);
        ctest::Mouse(bar, wxEVT_MOTION, c.x, c.y);
        ctest::Mouse(bar, wxEVT_LEFT_DOWN, c.x, c.y);
        ctest::Mouse(bar, wxEVT_LEFT_UP, c.x, c.y);
    });
    EXPECT_EQ(wxID_CANCEL, dialog->ShowModal());
}

TEST_F(TitleBarTest, CloseBoxAsksAModelessDialogToClose) {
    int closes = 0;
    // The veto keeps the dialog alive for the remaining steps, and the counter shows how often
    // closing was asked for.
    dialog->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& e) {
        ++closes;
        EXPECT_TRUE(e.CanVeto());
        e.Veto();
    });
    dialog->Show();
    ctest::Pump(50);
    wxPoint c = CloseBoxCentre();
    // A press that changes the hover state only repaints; the release then closes.
    ctest::Mouse(bar, wxEVT_LEFT_DOWN, c.x, c.y);
    EXPECT_TRUE(bar->IsCloseBoxHovered());
    // No capture means that the press on the close box did not start a drag.
    EXPECT_FALSE(bar->HasCapture());
    ctest::Mouse(bar, wxEVT_LEFT_UP, c.x, c.y);
    EXPECT_EQ(1, closes);
    EXPECT_TRUE(dialog->IsShown());  // vetoed
    // A release over the close box without a press on it does nothing.
    ctest::Mouse(bar, wxEVT_LEFT_UP, c.x, c.y);
    EXPECT_EQ(1, closes);
    // Press outside, drag over the close box, release there: the drag ends, nothing closes.
    ctest::Mouse(bar, wxEVT_MOTION, 50, 7);
    ctest::Mouse(bar, wxEVT_LEFT_DOWN, 50, 7);
    // Capture marks a running drag, and keeps mouse events coming while the pointer is outside the
    // bar.
    EXPECT_TRUE(bar->HasCapture());
    ctest::Mouse(bar, wxEVT_MOTION, c.x, c.y, false, true);
    ctest::Mouse(bar, wxEVT_LEFT_UP, c.x, c.y);
    EXPECT_FALSE(bar->HasCapture());
    EXPECT_EQ(1, closes);
    // Locked: no close box, no drag, no close. (Off the close box first: with it hovered, a press
    // would only repaint and could not show whether a drag starts.)
    ctest::Mouse(bar, wxEVT_MOTION, 50, 7);
    ASSERT_FALSE(bar->IsCloseBoxHovered());
    bar->Lock();
    ctest::Mouse(bar, wxEVT_LEFT_DOWN, 50, 7);
    EXPECT_FALSE(bar->HasCapture());
    ctest::Mouse(bar, wxEVT_LEFT_DOWN, c.x, c.y);
    ctest::Mouse(bar, wxEVT_LEFT_UP, c.x, c.y);
    EXPECT_EQ(1, closes);
    wxImage image = ctest::Grab(bar);
    // The same pixel held the near-white bitmap while unlocked; locked, it shows the bare bar.
    EXPECT_TRUE(ctest::Near(GetThemeColor(DARK_BACKGROUND_COLOR), ctest::PixelAt(image, bar->GetSize().x - 9, 7)));
    bar->Unlock();
}

TEST_F(TitleBarTest, DraggingTheBarMovesTheDialog) {
    dialog->Show();
    ctest::PumpUntil([&] { return dialog->IsShownOnScreen(); });
    ctest::Pump(100);
    // Read only once the dialog is on screen and has settled, since showing it may still change
    // its position.
    wxPoint before = dialog->GetScreenPosition();
    wxUIActionSimulator sim;
    wxPoint start = bar->ClientToScreen(wxPoint(60, 7));
    sim.MouseMove(start);
    ctest::Pump(80);
    sim.MouseDown();
    ctest::Pump(80);
    // Five steps of (10, 6) add up to (50, 30), the exact offset expected below.
    for (int i = 1; i <= 5; ++i) {
        sim.MouseMove(start + wxPoint(10 * i, 6 * i));
        ctest::Pump(40);
    }
    sim.MouseUp();
    // This wait ends at the first change of position, which may be an intermediate step; the pump
    // after it lets the remaining moves arrive.
    ctest::PumpUntil([&] { return dialog->GetScreenPosition() != before; }, 2000);
    ctest::Pump(80);
    EXPECT_EQ(before + wxPoint(50, 30), dialog->GetScreenPosition());
    EXPECT_FALSE(bar->HasCapture());
}

// ---------------------------------------------------------------------------------------------

class ScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetThemeState();
        ctest::PointerAway();
        target = new wxScrolled<wxPanel>(host.panel(), wxID_ANY, wxPoint(0, 0), wxSize(200, 200));
        // A vertical unit is 10 pixels, so 2000 pixels make 200 units and the 200-pixel window
        // shows 20. The rate of 0 turns horizontal scrolling off.
        target->SetScrollRate(0, 10);
        target->SetVirtualSize(200, 2000);  // 200 units, 20 per page
        bar = new MyScrollBar<wxPanel>(host.panel(), target, wxPoint(200, 0), wxSize(7, 200));
        ctest::Pump(60);
        bar->UpdateThumb();
    }
    Host host;
    wxScrolled<wxPanel>* target = nullptr;
    MyScrollBar<wxPanel>* bar = nullptr;
};

TEST_F(ScrollBarTest, TargetKeepsItsSizeAndThumbMatches) {
    EXPECT_EQ(wxSize(200, 200), target->GetSize());
    // The page is a tenth of the content, so the thumb is a tenth of the track: 200 * 20 / 200 =
    // 20 pixels.
    EXPECT_EQ(20, bar->GetThumbLength());
    EXPECT_EQ(0, bar->GetThumbPosition());
    target->Scroll(-1, 90);
    ctest::Pump(30);
    EXPECT_EQ(90, target->GetViewStart().y);
    bar->UpdateThumb();
    EXPECT_EQ(90, bar->GetThumbPosition());  // (200 - 20) * 90 / 180
    host.panel()->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    wxImage image = ctest::Grab(bar);
    // With the thumb at 90 to 110, y = 10 is bare track and y = 100 is thumb. x = 0 is the bar's
    // edge and x = 3 the middle of its 7 pixels.
    EXPECT_TRUE(ctest::Near(GetThemeColor(WINDOW_BACKGROUND_COLOR), ctest::PixelAt(image, 0, 10)));
    EXPECT_TRUE(ctest::Near(GetThemeColor(SCROLLBAR_MARGIN_COLOR), ctest::PixelAt(image, 3, 10)));
    EXPECT_TRUE(ctest::Near(GetThemeColor(DARK_BACKGROUND_COLOR), ctest::PixelAt(image, 3, 100)));
    // Under the pointer the thumb takes the darkened accent colour.
    ctest::PointerTo(bar, 3, 100);
    image = ctest::Grab(bar);
    EXPECT_TRUE(ctest::Near(GetThemeColor(SPECIAL_COLOR).ChangeLightness(60), ctest::PixelAt(image, 3, 100)));
    ctest::PointerAway();
}

TEST_F(ScrollBarTest, DragPinsAtBothEndsAndNotifiesTheParent) {
    // The press lands 5 pixels into the thumb, and that distance is kept: moving to 95 puts the
    // thumb at 90. Thumb travel and scroll range are both 180 here, so position and first unit are
    // equal.
    ctest::Mouse(bar, wxEVT_LEFT_DOWN, 3, 5);
    EXPECT_TRUE(bar->HasCapture());
    ctest::Mouse(bar, wxEVT_MOTION, 3, 95, false, true);  // thumb to 90
    EXPECT_EQ(90, bar->GetThumbPosition());
    EXPECT_EQ(90, target->GetViewStart().y);
    // 1000 - 5 is far past the end and is held at 200 - 20 = 180.
    ctest::Mouse(bar, wxEVT_MOTION, 3, 1000, false, true);
    EXPECT_EQ(180, bar->GetThumbPosition());
    EXPECT_EQ(180, target->GetViewStart().y);
    // While dragging, the target's own scroll events leave the thumb alone.
    wxScrollWinEvent lineUp(wxEVT_SCROLLWIN_LINEUP, 0, wxVERTICAL);
    target->GetEventHandler()->ProcessEvent(lineUp);
    EXPECT_EQ(180, bar->GetThumbPosition());
    ctest::Mouse(bar, wxEVT_MOTION, 3, -500, false, true);
    EXPECT_EQ(0, bar->GetThumbPosition());
    EXPECT_EQ(0, target->GetViewStart().y);
    ctest::Mouse(bar, wxEVT_LEFT_UP, 3, -500);
    EXPECT_FALSE(bar->HasCapture());
    ctest::Pump(30);
    // One notification for each of the three moves; the press and the release add none.
    EXPECT_EQ(3, host.Count(wxEVT_SCROLLWIN_THUMBTRACK, bar->GetId()));
}

TEST_F(ScrollBarTest, WheelScrollsByTheStep) {
    // A rotation of -120 is one notch down. It scrolls one unit by default, then 20 after
    // SetWheelStep, giving 1, 21 and back to 1.
    ctest::Wheel(bar, 3, 50, -120);
    EXPECT_EQ(1, target->GetViewStart().y);
    bar->SetWheelStep(20);
    ctest::Wheel(bar, 3, 50, -120);
    EXPECT_EQ(21, target->GetViewStart().y);
    ctest::Wheel(bar, 3, 50, 120);
    EXPECT_EQ(1, target->GetViewStart().y);
    ctest::Pump(30);
    EXPECT_EQ(3, host.Count(wxEVT_SCROLLWIN_THUMBTRACK));
}

TEST_F(ScrollBarTest, ContentThatFitsHasNoThumb) {
    // 100 pixels of content are 10 units against a page of 20, so there is nothing to scroll, and
    // neither a drag nor the wheel may move the target.
    target->SetVirtualSize(200, 100);
    bar->UpdateThumb();
    EXPECT_EQ(0, bar->GetThumbLength());
    ctest::Mouse(bar, wxEVT_LEFT_DOWN, 3, 5);
    ctest::Mouse(bar, wxEVT_MOTION, 3, 100, false, true);
    ctest::Mouse(bar, wxEVT_LEFT_UP, 3, 100);
    ctest::Wheel(bar, 3, 50, -120);
    EXPECT_EQ(0, target->GetViewStart().y);
    host.panel()->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    wxImage image = ctest::Grab(bar);
    // Even the middle column shows plain background here: without a thumb the track is not painted
    // either.
    EXPECT_TRUE(ctest::Near(GetThemeColor(WINDOW_BACKGROUND_COLOR), ctest::PixelAt(image, 3, 10)));
}

}  // namespace
