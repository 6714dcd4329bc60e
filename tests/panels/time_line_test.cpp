// The timeline ruler: tick steps, label formats and spacing, geometry and what it paints.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "controls/theme.h"
#include "gui_support.h"
#include "panels/time_line.h"
#include "panels_test_support.h"

// Up to 60 s the cases fit a fifth of the length, rounded down and at least 1: 59 / 5 gives 11,
// and 0 still gives 1. Longer videos can share one step, as 150 s and 299 s both give 30.
TEST(TimeLineArithmetic, TickStepFromTheVideoLength) {
    const struct { int seconds, step; } cases[] = {
        {0, 1}, {9, 1}, {10, 2}, {59, 11}, {60, 12}, {100, 12}, {125, 1}, {149, 1}, {150, 30}, {299, 30},
        {300, 60}, {600, 120}, {1200, 180}, {1800, 360}, {7200, 1080},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeLineTickStep(c.seconds), c.step) << c.seconds << " s";
}

// The mode depends on the number of frames, not on seconds, and the pairs 1499/1500 and
// 89999/90000 pin both limits. More frames give a lower mode and a longer label.
TEST(TimeLineArithmetic, LabelFormatFollowsTheFrameCount) {
    EXPECT_EQ(TimeLineLabelMode(1499), 2);
    EXPECT_EQ(TimeLineLabelMode(1500), 1);
    EXPECT_EQ(TimeLineLabelMode(89999), 1);
    EXPECT_EQ(TimeLineLabelMode(90000), 0);
    // 3725 s is 1 h, 2 min and 5 s.
    EXPECT_EQ(TimeLineLabel(0, 3725), "01:02:05");
    EXPECT_EQ(TimeLineLabel(1, 125), "02:05");
    // The shortest format drops the minutes, so 65 s reads as 05.
    EXPECT_EQ(TimeLineLabel(2, 65), "05");
}

TEST(TimeLineArithmetic, LabelsAboutEveryHundredPixels) {
    // The count is 100 divided by the pixels of a tick, rounded down: 100 / 75 gives 1 and 100 /
    // 25 gives 4.
    EXPECT_EQ(TimeLineLabelEvery(1, 75.0), 1);  // 25 fps at 3 pixels per frame: every tick
    EXPECT_EQ(TimeLineLabelEvery(1, 25.0), 4);  // 1 pixel per frame: every fourth second
    EXPECT_EQ(TimeLineLabelEvery(1, 0.0), 100);  // no division by zero
}

// Shows a ruler in a small frame, which owns and deletes it. Drawing into a bitmap of fixed size
// keeps the pixel checks independent of what the window system shows.
class TimeLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "ruler", wxPoint(0, 0), wxSize(600, 60));
        ruler = new TimeLine(frame, wxSize(600, TimeLine::kHeight));
        frame->Show();
        vptest::Pump(50);
    }
    void TearDown() override {
        frame->Destroy();
        vptest::Pump(20);
    }
    wxImage Drawn() {
        const wxSize size(600, TimeLine::kHeight);
        wxBitmap bitmap(size.x, size.y, 24);
        {
            // The DC must be gone before the bitmap is converted, hence the inner scope.
            wxMemoryDC dc(bitmap);
            ruler->Draw(dc, size);
        }
        return bitmap.ConvertToImage();
    }
    // Counts the pixels that differ from the background, so 0 means that neither a tick nor a
    // label nor a band was drawn.
    int CountInk(const wxImage& image) {
        const wxColour bg = GetThemeColor(WINDOW_BACKGROUND_COLOR);
        int n = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) n += paneltest::PixelAt(image, x, y) != bg;
        return n;
    }
    wxFrame* frame = nullptr;
    TimeLine* ruler = nullptr;
};

TEST_F(TimeLineTest, FewerThanTwoFramesShowOnlyTheBackground) {
    for (int frames : {0, 1}) {
        ruler->SetFrameCountAndZoom(frames, 0);
        EXPECT_EQ(CountInk(Drawn()), 0) << frames;
    }
}

TEST_F(TimeLineTest, ZoomAndGeometry) {
    ruler->SetZoom(0);
    EXPECT_EQ(ruler->GetPixelsPerFrame(), 0.0f);  // no frames yet: unchanged
    ruler->SetFrameCountAndZoom(250, 0);
    EXPECT_EQ(ruler->GetPixelsPerFrame(), 3.0f);
    ruler->SetZoom(5);
    EXPECT_EQ(ruler->GetPixelsPerFrame(), 5.0f);
    EXPECT_EQ(ruler->FrameToX(10), 50);
    // 52 / 5 is 10.4, and the part of a frame is dropped. Positions past the end give the last
    // frame, 249.
    EXPECT_EQ(ruler->XToFrame(52), 10);
    EXPECT_EQ(ruler->XToFrame(100000), 249);
    ruler->SetScrollOffset(100);
    // The offset is in pixels: 30 * 5 - 100 = 50, and back again (0 + 100) / 5 = 20.
    EXPECT_EQ(ruler->FrameToX(30), 50);
    EXPECT_EQ(ruler->XToFrame(0), 20);
}

TEST_F(TimeLineTest, TicksAndLabelsFollowTheScrollOffset) {
    ruler->SetFrameRate(25.0f);
    ruler->SetFrameCountAndZoom(250, 3);  // 10 s, a tick every 2 s, 150 pixels apart
    const wxImage at0 = Drawn();
    const wxColour bg = GetThemeColor(WINDOW_BACKGROUND_COLOR);
    EXPECT_NE(paneltest::PixelAt(at0, 150, TimeLine::kHeight - 1), bg);
    ruler->SetScrollOffset(75);
    const wxImage scrolled = Drawn();
    // The offset of 75 moves the tick from 150 to 75 and the next one from 300 to 225, so 150 is
    // now bare.
    EXPECT_EQ(paneltest::PixelAt(scrolled, 150, TimeLine::kHeight - 1), bg);
    EXPECT_NE(paneltest::PixelAt(scrolled, 75, TimeLine::kHeight - 1), bg);
}

TEST_F(TimeLineTest, CurrentFrameRepaintsAtOnce) {
    ruler->SetFrameCountAndZoom(250, 0);
    const int before = ruler->GetPaintCount();
    ruler->SetCurrentFrame(40);
    EXPECT_EQ(ruler->GetCurrentFrame(), 40);
    EXPECT_EQ(ruler->GetPreviousFrame(), 0);
    vptest::Pump(50);
    EXPECT_GT(ruler->GetPaintCount(), before);
    // The band is XORed with background XOR special: over the background it shows the special colour.
    const wxImage shot = vptest::Capture(ruler);
    ASSERT_TRUE(shot.IsOk());
    // At 3 pixels per frame, frame 40 covers x 120 to 122, so 121 is its middle; 110 belongs to
    // frame 36, outside the band.
    EXPECT_EQ(paneltest::PixelAt(shot, 121, 20), GetThemeColor(SPECIAL_COLOR));
    EXPECT_EQ(paneltest::PixelAt(shot, 110, 20), GetThemeColor(WINDOW_BACKGROUND_COLOR));
}
