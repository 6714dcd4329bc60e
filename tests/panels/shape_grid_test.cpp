// The shape grid: geometry in fit and fixed mode, what a paint draws over a sample store, and its
// mouse, wheel and key input with the commands it reports.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "controls/slider.h"
#include "controls/theme.h"
#include "gui_support.h"
#include "layers/layer.h"
#include "panels/layer_header.h"
#include "panels/layer_manager.h"
#include "panels/layer_row.h"
#include "panels/shape_grid.h"
#include "panels/time_line.h"
#include "panels_test_support.h"

using paneltest::ManagerFrame;
using paneltest::Mouse;
using paneltest::PixelAt;
using paneltest::RecordingHost;
using paneltest::SampleStore;

namespace {

// Builds a manager over a sample store for each test and drives its grid with made-up events. The
// host is a plain member, so it outlives the view that reports to it.
class GridTest : public ::testing::Test {
protected:
    void Make(int frames, int layers, const wxSize& size = wxSize(1000, 220)) {
        sample = std::make_unique<SampleStore>(frames, layers);
        view = std::make_unique<ManagerFrame>(&host, sample->store(), size);
        // As the program's window does: a frame asked for becomes the current frame.
        host.answer = [this](int id, const CommandData* data) {
            if (id == LAYER_CMD_GO_TO_FRAME && data) m()->SetCurrentFrame(data->frame);
        };
        // Drops the commands sent while the view was built, so a test counts only what it causes
        // itself.
        host.Clear();
    }
    void TearDown() override {
        // The view goes before the store because its manager still points at the store's layers.
        view.reset();
        sample.reset();
    }
    LayerManager* m() const { return view->manager(); }
    vopDisplay* grid() const { return m()->GetGrid(); }
    // The value is the cell width in pixels, so Zoom(10) gives 10-pixel cells. The manager applies
    // it on the slider event, which is why both steps are needed.
    void Zoom(int value) {
        m()->GetZoomSlider()->SetValue(value);
        wxCommandEvent slider(wxEVT_SLIDER, LayerManager::ID_ZOOM_SLIDER);
        m()->GetEventHandler()->ProcessEvent(slider);
    }
    wxImage Painted() {
        const wxSize size = grid()->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            // The inner scope ends the DC before the bitmap is converted: a bitmap should not be
            // read while it is still selected into a memory DC.
            wxMemoryDC dc(bitmap);
            grid()->DrawAll(dc, size);
        }
        return bitmap.ConvertToImage();
    }
    wxColour LayerColour(int id) {
        unsigned char rgb[3];
        sample->store()->GetLayerColour(id, rgb);
        return wxColour(rgb[0], rgb[1], rgb[2]);
    }
    // The middle of the cell of frame f in row r (away from the grid lines).
    wxPoint Cell(int f, int r, int dy = 4) const { return wxPoint(grid()->FrameToX(f) + 5, grid()->RowToY(r) + dy); }

    RecordingHost host;
    std::unique_ptr<SampleStore> sample;
    std::unique_ptr<ManagerFrame> view;
};

}  // namespace

TEST_F(GridTest, FitModeCellWidths) {
    Make(1, 1);
    const int w = grid()->GetClientSize().x;
    ASSERT_GT(w, 100);
    EXPECT_FLOAT_EQ(grid()->GetCellWidth(), static_cast<float>(w));
    m()->SetFrameCount(1000);
    // A single frame takes the whole width w, but several frames share w - 1 pixels. With w = 901,
    // a thousand frames get 0.9 pixels each.
    EXPECT_FLOAT_EQ(grid()->GetCellWidth(), (w - 1) / 1000.0f);
    // The whole-pixel width stays at 1 although the real width is a fraction, so a drawn cell does
    // not vanish.
    EXPECT_EQ(grid()->GetCellWidthPixels(), 1);
    // Positions past the end are clamped to the last frame, and below to the last row, so callers
    // get a valid index for a point outside the cells.
    EXPECT_EQ(grid()->XToFrame(100000), 999);
    EXPECT_EQ(grid()->LastVisibleFrame(), 999);
    EXPECT_EQ(grid()->YToRow(1000), 0);
    // The ruler shows the grid's cells.
    EXPECT_FLOAT_EQ(m()->GetTimeLine()->GetPixelsPerFrame(), grid()->GetCellWidth());
}

TEST_F(GridTest, FixedModeDrawsRunsDotsAndGreyLayers) {
    Make(1000, 3);
    sample->Key(1, 2);
    sample->Key(1, 3);
    sample->Key(1, 4);
    sample->Key(1, 5);
    sample->Key(1, 6);
    sample->Run(2, 10, 20);
    sample->Key(3, 2);
    Zoom(10);
    ASSERT_EQ(grid()->GetCellWidthPixels(), 10);
    // Only the selected row is drawn in the full layer colour; the others are darkened to a
    // lightness of 40, which the expected colours below take into account.
    m()->SelectRow(0);
    m()->SetLayerUnlocked(3, false);
    const wxImage image = Painted();
    const wxColour band = GetThemeColor(VOP_EMPTY_COLOR);
    // Five keys: one block of 50 pixels in the layer's colour on the selected row.
    for (int f = 2; f <= 6; ++f) EXPECT_EQ(PixelAt(image, Cell(f, 0).x, Cell(f, 0).y), LayerColour(1)) << f;
    EXPECT_EQ(PixelAt(image, Cell(7, 0).x, Cell(7, 0).y), band);
    // Five cells of 10 pixels cover offsets 0 to 49 from the start of frame 2, so offset 49 is the
    // block's last pixel and must still be filled.
    EXPECT_EQ(PixelAt(image, grid()->FrameToX(2) + 49, 8), LayerColour(1));
    // An interpolation: a line through the middle of the (unselected, darker) row, a dot on its keys.
    const wxColour dark = LayerColour(2).ChangeLightness(40);
    EXPECT_EQ(PixelAt(image, Cell(15, 1).x, grid()->RowToY(1) + 8), dark);
    // Five pixels above the line only the row's background shows, itself darkened because the row
    // is not selected.
    EXPECT_EQ(PixelAt(image, Cell(15, 1).x, grid()->RowToY(1) + 3), band.ChangeLightness(60));
    // The dot lies in the middle of the 10-pixel cell of the first key, frame 10, and is painted
    // over the line.
    EXPECT_EQ(PixelAt(image, grid()->FrameToX(10) + 5, grid()->RowToY(1) + 8), wxColour(0, 0, 0));
    // The locked layer is grey.
    EXPECT_EQ(PixelAt(image, Cell(2, 2).x, Cell(2, 2).y), vopDisplay::Grey(LayerColour(3).ChangeLightness(40)));
}

TEST_F(GridTest, HiddenSelectedLayerIsGrey) {
    Make(100, 1);
    sample->Key(1, 40);
    m()->SelectRow(0);
    m()->SetLayerFlags(1, false, false);
    const wxImage image = Painted();
    // The cell width depends on the window in fit mode, so the middle is taken between the starts
    // of frames 40 and 41 and not from a fixed offset.
    const int x = (grid()->FrameToX(40) + grid()->FrameToX(41)) / 2;
    const wxColour c = PixelAt(image, x, 4);
    // Equal red, green and blue mean grey. Selection alone would give the full layer colour, so
    // being hidden takes precedence over being selected.
    EXPECT_EQ(c.Red(), c.Green());
    EXPECT_EQ(c.Green(), c.Blue());
}

TEST_F(GridTest, SelectionAndCurrentFrameLine) {
    Make(1000, 2);
    Zoom(10);
    // Selecting row 1 leaves row 0 free of the checker, so the current-frame line can be tested
    // there on its own.
    m()->SelectRow(1);
    m()->SetCurrentFrame(3);
    m()->SetSelection(3, 8);
    const wxImage image = Painted();
    // The checker of the selection: black points in the selected range of the current row.
    int black = 0;
    // The selection includes its last frame, so the scan runs up to the start of frame 9: six
    // cells of 10 pixels, 17 pixels high, 1020 points in all. Asking for more than 100 black ones
    // leaves the exact pattern open.
    for (int x = grid()->FrameToX(3); x < grid()->FrameToX(9); ++x)
        for (int y = grid()->RowToY(1); y < grid()->RowToY(1) + 17; ++y) black += PixelAt(image, x, y) == wxColour(0, 0, 0);
    EXPECT_GT(black, 100);
    // The current-frame line through the other row.
    const int x = (grid()->FrameToX(3) + grid()->FrameToX(4) + 1) / 2;
    EXPECT_EQ(PixelAt(image, x, 5), GetThemeColor(SPECIAL_COLOR));
}

// A press reports the layer, then the frame, then the reset of the masks, so the host knows the
// new layer before it is asked for the frame. The release reports the mask update and closes the
// selection.
TEST_F(GridTest, ClickSelectsTheLayerAndTheFrame) {
    Make(100, 2);
    m()->SelectRow(0);
    host.Clear();
    const wxPoint p = Cell(30, 1);
    Mouse(grid(), wxEVT_LEFT_DOWN, p);
    const std::vector<int> expected = {LAYER_CMD_CURRENT_LAYER, LAYER_CMD_GO_TO_FRAME, LAYER_CMD_RESET_MASKS};
    EXPECT_EQ(host.Ids(), expected);
    EXPECT_EQ(host.commands[0].data.kind, 2);
    EXPECT_EQ(host.commands[1].data.frame, 30);
    EXPECT_EQ(host.commands[2].sender, grid());
    EXPECT_EQ(m()->GetCurrentRowIndex(), 1);
    // Holds because the host's answer has already called SetCurrentFrame while the press was being
    // handled.
    EXPECT_EQ(m()->GetCurrentFrame(), 30);
    Mouse(grid(), wxEVT_LEFT_UP, p);
    EXPECT_EQ(host.commands.back().id, LAYER_CMD_UPDATE_MASKS);
    EXPECT_EQ(m()->GetSelectionStart(), 30);
    EXPECT_EQ(m()->GetSelectionEnd(), 30);
    EXPECT_FALSE(grid()->HasCapture());
    // Shift on the selected row extends the selection.
    Mouse(grid(), wxEVT_LEFT_DOWN, Cell(60, 1), true);
    // The shifted press keeps the old start, 30, and drags only the end. The release needs no
    // shift: the mode was settled by the press.
    EXPECT_TRUE(grid()->IsDragging());
    Mouse(grid(), wxEVT_LEFT_UP, Cell(60, 1));
    EXPECT_EQ(m()->GetSelectionStart(), 30);
    EXPECT_EQ(m()->GetSelectionEnd(), 60);
    EXPECT_TRUE(grid()->IsInSelection(Cell(45, 1)));
    // The selection belongs to the current row, so frame 45 is selected in row 1 but not in row 0.
    EXPECT_FALSE(grid()->IsInSelection(Cell(45, 0)));
}

TEST_F(GridTest, DragExtendsAndReleaseIsClamped) {
    Make(100, 1);
    m()->SelectRow(0);
    Mouse(grid(), wxEVT_LEFT_DOWN, Cell(10, 0));
    // Clears the press's own commands, so the count below is that of the single motion.
    host.Clear();
    Mouse(grid(), wxEVT_MOTION, Cell(20, 0));
    EXPECT_EQ(m()->GetSelectionEnd(), 20);
    EXPECT_EQ(m()->GetCurrentFrame(), 20);
    ASSERT_EQ(host.Count(LAYER_CMD_GO_TO_FRAME), 1);
    Mouse(grid(), wxEVT_MOTION, wxPoint(grid()->GetClientSize().x + 400, 4));  // past the end: the last frame
    EXPECT_EQ(m()->GetCurrentFrame(), 99);
    Mouse(grid(), wxEVT_MOTION, wxPoint(-40, 4));  // left of the grid: nothing
    EXPECT_EQ(m()->GetCurrentFrame(), 99);
    Mouse(grid(), wxEVT_LEFT_UP, wxPoint(-400, 4));  // the end never leaves the frames
    EXPECT_EQ(m()->GetSelectionStart(), 10);
    // A release left of the grid is clamped to frame 0, while a motion there is ignored. The start
    // stays at 10, so the end can lie before the start and code that reads the range must allow
    // for that.
    EXPECT_EQ(m()->GetSelectionEnd(), 0);
    EXPECT_EQ(host.commands.back().id, LAYER_CMD_UPDATE_MASKS);
}

TEST_F(GridTest, PressesAreIgnoredDuringPlaybackButNotReleases) {
    Make(100, 2);
    host.playing = true;
    Mouse(grid(), wxEVT_LEFT_DOWN, Cell(30, 0));
    EXPECT_TRUE(host.commands.empty());
    // The release handler does not look at playback and reports the mask update even though the
    // press before it was ignored.
    Mouse(grid(), wxEVT_LEFT_UP, Cell(30, 0));
    EXPECT_EQ(host.Ids(), std::vector<int>{LAYER_CMD_UPDATE_MASKS});
}

TEST_F(GridTest, WheelAndKeys) {
    // Fourteen rows do not fit into a window 140 pixels high, so there is something to scroll.
    Make(100, 14, wxSize(1000, 140));
    m()->SelectRow(0);
    host.Clear();
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // One wheel notch is 120; a negative rotation scrolls down, here by one row.
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    grid()->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(grid()->FirstRow(), 1);
    EXPECT_EQ(host.Count(LAYER_CMD_VIEW_SCROLLED), 1);
    // The headers are moved from the event loop, so their position is read only after a pump.
    vptest::Pump(30);
    EXPECT_EQ(m()->GetRows()[1]->GetHeader()->GetPosition().y, 0);  // the headers follow
    // Two notches up from row 1 would lead to row -1; the view stops at row 0.
    wheel.m_wheelRotation = 240;
    grid()->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(grid()->FirstRow(), 0);

    m()->SetCurrentFrame(5);
    host.Clear();
    paneltest::Key(grid(), WXK_RIGHT);
    EXPECT_EQ(m()->GetCurrentFrame(), 6);
    paneltest::Key(grid(), WXK_LEFT);
    paneltest::Key(grid(), WXK_LEFT);
    EXPECT_EQ(m()->GetCurrentFrame(), 4);
    paneltest::Key(grid(), WXK_DOWN);
    EXPECT_EQ(m()->GetCurrentRowIndex(), 1);
    EXPECT_EQ(host.Last(LAYER_CMD_CURRENT_LAYER)->data.kind, 2);
    paneltest::Key(grid(), WXK_UP);
    // The second press finds no row above and leaves row 0 current.
    paneltest::Key(grid(), WXK_UP);
    EXPECT_EQ(m()->GetCurrentRowIndex(), 0);
}

// Follows the first visible frame as the current frame leaves the view by a page, by a long jump
// to the right and by one to the left. The ruler's offset is in pixels, so it must equal the first
// frame times the cell width of 10.
TEST_F(GridTest, CurrentFramePagesTheViewAndTheRulerFollows) {
    Make(1000, 1);
    Zoom(10);
    const int page = grid()->VisibleFrameCount();
    ASSERT_GT(page, 10);
    // Reaching the last visible frame already turns the page, so the next frames are in view
    // before they are needed; the old page length becomes the new first frame.
    m()->SetCurrentFrame(grid()->LastVisibleFrame());
    EXPECT_EQ(grid()->FirstFrame(), page);
    EXPECT_EQ(m()->GetTimeLine()->GetScrollOffset(), page * 10);
    m()->SetCurrentFrame(700);  // far right: the view ends at it
    // With 65 visible frames, for example, the view would start at 700 - 65 + 1 = 636 and show 700
    // as its last frame.
    EXPECT_EQ(grid()->FirstFrame(), 700 - grid()->VisibleFrameCount() + 1);
    m()->SetCurrentFrame(3);  // left of the view: a page left, then the view starts at it
    EXPECT_EQ(grid()->FirstFrame(), 3);
    EXPECT_EQ(m()->GetTimeLine()->GetScrollOffset(), 30);
    m()->SetCurrentFrame(500);
    m()->CentreCurrentFrame();
    const int half = (grid()->LastVisibleFrame() - grid()->FirstFrame()) / 2;
    // Halving whole frames rounds, so the first frame may be off by one.
    EXPECT_NEAR(grid()->FirstFrame(), 500 - half, 1);
}

TEST_F(GridTest, ShapeQueries) {
    Make(50, 2);
    sample->Run(1, 10, 14);
    // The end of the range is exclusive: 0 to 10 misses the key at frame 10, and 0 to 11 includes
    // it.
    EXPECT_TRUE(grid()->IsRangeEmpty(1, 0, 10));
    EXPECT_FALSE(grid()->IsRangeEmpty(1, 0, 11));
    // An unknown layer id counts as an empty range and not as an error.
    EXPECT_TRUE(grid()->IsRangeEmpty(77, 0, 50));
    EXPECT_TRUE(grid()->HasShapesAround(1, 12));
    // Shapes are needed on both sides: frame 12 lies inside the run, while frame 10 begins it and
    // has nothing before it.
    EXPECT_FALSE(grid()->HasShapesAround(1, 10));
    EXPECT_TRUE(grid()->HasShapeAt(wxPoint(grid()->FrameToX(12) + 1, 3)));
    EXPECT_FALSE(grid()->HasShapeAt(wxPoint(grid()->FrameToX(12) + 1, 21)));
}

TEST_F(GridTest, PopupItemsLockAndReport) {
    Make(50, 2);
    host.Clear();
    // The menu event carries no position, so the row comes from the stored one, which must be set
    // before the item is chosen.
    grid()->SetPopupPosition(wxPoint(10, 20));  // the second row
    wxCommandEvent item2(wxEVT_MENU, vopDisplay::ID_MENU_ITEM_2);
    grid()->GetEventHandler()->ProcessEvent(item2);
    EXPECT_FALSE(m()->GetRows()[1]->IsUnlocked());
    ASSERT_EQ(host.Count(LAYER_CMD_LOCK_LAYER), 1);
    EXPECT_EQ(host.Last(LAYER_CMD_LOCK_LAYER)->data.kind, 2);
    wxCommandEvent item1(wxEVT_MENU, vopDisplay::ID_MENU_ITEM_1);
    // This item changes nothing checked here; the grid passes it on to the host as a command.
    grid()->GetEventHandler()->ProcessEvent(item1);
    EXPECT_EQ(host.Count(LAYER_CMD_GRID_MENU_ITEM), 1);
}
