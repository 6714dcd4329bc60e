/*
 * Checks the splash screen's composed picture and lifetime, and the scroll behaviour of
 * MyScrolledWindow. Compose draws up to two text lines onto a copy of a plain bitmap, so the tests
 * compare images pixel by pixel within the row of each line. The live splash is then compared with
 * a freshly composed picture, and the scroll test moves the focus between two children.
 */
#include "controls/scrolled_window.h"
#include "controls/splash_screen.h"
#include "controls/theme.h"

#include <gtest/gtest.h>

#include <wx/stopwatch.h>
#include <wx/textctrl.h>

#include "controls_gui_support.h"
#include "gui_support.h"

namespace {

// A single flat colour, so a pixel that differs later must come from drawn text.
wxBitmap MakeSplashBitmap() {
    wxImage image(513, 274);
    image.SetRGB(wxRect(0, 0, 513, 274), 20, 40, 60);
    return wxBitmap(image);
}

// Number of pixels that differ between two images inside a rectangle.
int Differences(const wxImage& a, const wxImage& b, const wxRect& r) {
    int n = 0;
    for (int y = r.y; y < r.GetBottom(); ++y)
        for (int x = r.x; x < r.GetRight(); ++x)
            if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                a.GetBlue(x, y) != b.GetBlue(x, y))
                ++n;
    return n;
}

TEST(SplashScreen, StatusLineReplacesThePreviousOne) {
    wxBitmap base = MakeSplashBitmap();
    wxImage original = base.ConvertToImage();
    // The version row covers y 216 to 235 and the status row 240 to 255, so text in one is not
    // counted in the other.
    const wxRect versionRow(0, 274 - 58, 513, 20), statusRow(0, 274 - 34, 513, 16);
    wxImage first = MySplashScreen::Compose(base, "1.0.0.beta6", "Loading resources...").ConvertToImage();
    wxImage second = MySplashScreen::Compose(base, "1.0.0.beta6", "").ConvertToImage();
    EXPECT_GT(Differences(original, first, versionRow), 50);
    EXPECT_GT(Differences(original, first, statusRow), 50);
    EXPECT_GT(Differences(original, second, versionRow), 50);
    EXPECT_EQ(0, Differences(original, second, statusRow));  // empty status: the version line only
    // wxBitmap copies share their pixels, so drawing without a real copy would have marked the
    // base as well.
    EXPECT_EQ(0, Differences(original, base.ConvertToImage(), wxRect(0, 0, 513, 274)));  // base untouched
    // Grey text on no background.
    bool grey = false;
    for (int x = 37; x < 200 && !grey; ++x)
        for (int y = 274 - 58; y < 274 - 40 && !grey; ++y)
            grey = ctest::Near(ctest::PixelAt(first, x, y), wxColour(128, 128, 128), 4);
    EXPECT_TRUE(grey);
    EXPECT_FALSE(MySplashScreen::Compose(wxNullBitmap, "v", "s").IsOk());
}

TEST(SplashScreen, StaysUntilDeletedAndShowsTheStatus) {
    auto* splash = new MySplashScreen(MakeSplashBitmap());
    ctest::Pump(100);
    splash->SetStatusText("Reading configuration file...");
    splash->SetStatusText("Initializing main window...");
    // If the second status were drawn over the first, leftover pixels would differ from a picture
    // composed once.
    wxImage shown = splash->GetSplashWindow()->GetBitmap().ConvertToImage();
    wxImage expected =
        MySplashScreen::Compose(MakeSplashBitmap(), MySplashScreen::kDefaultVersion, "Initializing main window...")
            .ConvertToImage();
    EXPECT_EQ(0, Differences(shown, expected, wxRect(0, 0, 513, 274)));
    wxStopWatch watch;
    // Keeps the event loop running for over 2.3 seconds, so that a closing timer would get its
    // chance to fire.
    ctest::PumpUntil([&] { return watch.Time() > 2300; }, 3000);
    EXPECT_TRUE(splash->IsShown());
    EXPECT_EQ(wxSize(513, 274), splash->GetClientSize());
    splash->Destroy();
    ctest::Pump(30);
}

// A wxWidgets scrolled window normally scrolls a newly focused child into view. The far child at y
// 800 lies outside the 100 pixel high view, yet the view has to stay at its start.
TEST(ScrolledWindow, StylesAndNoJumpToAFocusedChild) {
    ctest::Host host(wxSize(300, 300));
    auto* both = new MyScrolledWindow(host.panel(), wxPoint(0, 0), wxSize(10, 10), wxBORDER_NONE);
    EXPECT_TRUE(both->HasFlag(wxHSCROLL));
    EXPECT_TRUE(both->HasFlag(wxVSCROLL));
    auto* window = new MyScrolledWindow(host.panel(), wxPoint(0, 20), wxSize(200, 100), wxVSCROLL);
    EXPECT_FALSE(window->HasFlag(wxHSCROLL));
    EXPECT_TRUE(window->HasFlag(wxVSCROLL));
    window->SetScrollRate(0, 10);
    window->SetVirtualSize(200, 1000);
    auto* top = new wxTextCtrl(window, wxID_ANY, "top", wxPoint(0, 0), wxSize(100, 24));
    auto* far = new wxTextCtrl(window, wxID_ANY, "far", wxPoint(0, 800), wxSize(100, 24));
    ctest::Pump(50);
    host.frame()->Raise();
    top->SetFocus();
    ctest::Pump(50);
    far->SetFocus();
    // Without the focus on the far child there would be no reason to jump at all.
    if (!ctest::PumpUntil([&] { return far->HasFocus(); }, 1000))
        GTEST_SKIP() << "the display gives no keyboard focus";
    ctest::Pump(100);
    EXPECT_EQ(0, window->GetViewStart().y);
}

}  // namespace
