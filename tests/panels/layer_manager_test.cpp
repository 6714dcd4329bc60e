// The layer manager: its buttons and their enabling, the zoom, the frame selection, the bookmarks,
// the rows and the current row, with a host that records the commands.
#include <gtest/gtest.h>

#include "controls/bitmap_buttons.h"
#include "controls/slider.h"
#include "gui_support.h"
#include "layers/layer.h"
#include "panels/layer_header.h"
#include "panels/layer_manager.h"
#include "panels/layer_row.h"
#include "panels/shape_grid.h"
#include "panels/time_line.h"
#include "panels_test_support.h"

using paneltest::ClickButton;
using paneltest::ManagerFrame;
using paneltest::RecordingHost;
using paneltest::SampleStore;

namespace {

// The fixture owns the recording host, the sample store and the shown manager. A test calls Make
// first, since m(), On and Click go through view, which is null until then.
class ManagerTest : public ::testing::Test {
protected:
    // The store is built before the frame because ManagerFrame reads its layers and frame count.
    // The host is cleared last, so the commands sent while the panel was being filled do not count
    // in a test.
    void Make(int frames, int layers, const wxSize& size = wxSize(1000, 220)) {
        sample = std::make_unique<SampleStore>(frames, layers);
        view = std::make_unique<ManagerFrame>(&host, sample->store(), size);
        host.Clear();
    }
    // The view goes before the sample: the manager was given a raw pointer to the store, and the
    // frame's destructor still pumps events.
    void TearDown() override {
        view.reset();
        sample.reset();
    }
    LayerManager* m() const { return view->manager(); }
    bool On(int id) const { return m()->GetButton(id)->IsEnabled(); }
    // The event goes straight to the parent's handler, so the click arrives even when the button
    // is disabled. Several tests use this to check the handler's own guard. The pump then runs
    // whatever the handler has posted.
    void Click(int id) {
        ClickButton(m()->GetButton(id));
        vptest::Pump(20);
    }
    int SelectedRows() const {
        int n = 0;
        for (LayerRow* row : m()->GetRows()) n += row->IsSelected();
        return n;
    }

    // Declared first and so destroyed last; the manager holds its address for as long as it lives.
    RecordingHost host;
    std::unique_ptr<SampleStore> sample;
    std::unique_ptr<ManagerFrame> view;
};

}  // namespace

// The manager is built by hand because ManagerFrame calls EnableControls itself, which would hide
// the state before that call.
TEST_F(ManagerTest, ConstructionLeavesEverythingDisabledUntilEnabled) {
    sample = std::make_unique<SampleStore>(100, 0);
    paneltest::InitResources();
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "layers", wxPoint(0, 0), wxSize(900, 200));
    auto* manager = new LayerManager(frame, &host, sample->store(), wxDefaultPosition, wxSize(900, 200));
    frame->Show();
    vptest::Pump(40);
    for (int id : {1, 3, 4, 5, 6, 7, 8, 12, 13, 27, 28, 29, 30}) EXPECT_FALSE(manager->GetButton(id)->IsEnabled()) << id;
    EXPECT_FALSE(manager->GetGrid()->IsEnabled());
    manager->EnableControls();
    // The panel's own windows are enabled again, and with them the grid and the ruler.
    EXPECT_TRUE(manager->GetGrid()->IsEnabled());
    EXPECT_TRUE(manager->GetTimeLine()->IsEnabled());
    for (int id : {1, 3, 4, 12, 13, 27}) EXPECT_TRUE(manager->GetButton(id)->IsEnabled()) << id;
    // With no row and no bookmark in the panel, these seven stay off even after EnableControls.
    for (int id : {5, 6, 7, 8, 28, 29, 30}) EXPECT_FALSE(manager->GetButton(id)->IsEnabled()) << id;
    // view is null in this test, so TearDown would not remove the frame. Destroying it here and
    // pumping lets it go before the store does.
    frame->Destroy();
    vptest::Pump(20);
}

TEST_F(ManagerTest, EditorModeZeroHidesBackgroundAndDuplicate) {
    // Set before Make, so that the manager finds mode 0 while it is being built.
    host.editorMode = 0;
    Make(50, 1);
    EXPECT_FALSE(m()->GetButton(LayerManager::ID_BACKGROUND_LAYER)->IsShown());
    EXPECT_FALSE(m()->GetButton(LayerManager::ID_DUPLICATE_LAYER)->IsShown());
    EXPECT_TRUE(m()->GetButton(LayerManager::ID_NEW_LAYER)->IsShown());
}

TEST_F(ManagerTest, ZoomSliderScalesToTheWidth) {
    Make(400, 2);
    // Window borders make the client width differ from the 1000 asked for, so the expected zoom is
    // computed from the real width.
    const int w = m()->GetClientSize().x;
    m()->GetZoomSlider()->SetValue(2);
    wxCommandEvent slider(wxEVT_SLIDER, LayerManager::ID_ZOOM_SLIDER);
    m()->GetEventHandler()->ProcessEvent(slider);
    EXPECT_FALSE(m()->IsFitToWidth());
    EXPECT_FLOAT_EQ(m()->GetZoom(), 2.0f * w / 400);
    // The zoom keeps its fraction while the grid and the ruler get whole pixels: a width of 984
    // gives 2 * 984 / 400 = 4.92, and both hold 4.
    EXPECT_EQ(m()->GetGrid()->GetFixedCellWidth(), static_cast<int>(2.0f * w / 400));
    EXPECT_EQ(m()->GetTimeLine()->GetZoom(), static_cast<int>(2.0f * w / 400));
    EXPECT_EQ(host.Count(LAYER_CMD_ZOOM_CHANGED), 1);
    // Back to 0: fit, no fixed cell width, command 28 again.
    m()->GetZoomSlider()->SetValue(0);
    m()->GetEventHandler()->ProcessEvent(slider);
    EXPECT_TRUE(m()->IsFitToWidth());
    EXPECT_EQ(m()->GetZoom(), 0.0f);
    EXPECT_EQ(m()->GetGrid()->GetFixedCellWidth(), 0);
    EXPECT_EQ(host.Count(LAYER_CMD_ZOOM_CHANGED), 2);
}

TEST_F(ManagerTest, ZoomWithManyFramesUsesTheSliderValue) {
    // With 4000 frames the width formula would give about 2 * 1000 / 4000 = 0.5 pixels for a
    // frame. The expected zoom is the slider value itself, 2.
    Make(4000, 1);
    m()->GetZoomSlider()->SetValue(2);
    wxCommandEvent slider(wxEVT_SLIDER, LayerManager::ID_ZOOM_SLIDER);
    m()->GetEventHandler()->ProcessEvent(slider);
    EXPECT_FLOAT_EQ(m()->GetZoom(), 2.0f);
    EXPECT_FLOAT_EQ(m()->GetPixelsPerFrame(), 2.0f);
}

TEST_F(ManagerTest, ZoomWithoutFramesChangesNothing) {
    // With no frames the width cannot be divided by the frame count, so the panel stays fitted and
    // sends no command, although the slider stands at 4.
    Make(0, 0);
    m()->GetZoomSlider()->SetValue(4);
    wxCommandEvent slider(wxEVT_SLIDER, LayerManager::ID_ZOOM_SLIDER);
    m()->GetEventHandler()->ProcessEvent(slider);
    EXPECT_TRUE(m()->IsFitToWidth());
    EXPECT_EQ(m()->GetZoom(), 0.0f);
    EXPECT_EQ(host.Count(LAYER_CMD_ZOOM_CHANGED), 0);
}

TEST_F(ManagerTest, ZoomButtonsStepByTwoAndPostTheSliderEvent) {
    Make(100, 1);
    // Each step is 2 and the result is held within 0 to 10: 9 gives 10 rather than 11, and 1 gives
    // 0 rather than -1.
    const struct { int start, button, expected; } cases[] = {
        {0, LayerManager::ID_ZOOM_IN, 2}, {9, LayerManager::ID_ZOOM_IN, 10}, {10, LayerManager::ID_ZOOM_IN, 10},
        {1, LayerManager::ID_ZOOM_OUT, 0}, {0, LayerManager::ID_ZOOM_OUT, 0}, {6, LayerManager::ID_ZOOM_OUT, 4},
    };
    for (const auto& c : cases) {
        m()->GetZoomSlider()->SetValue(c.start);
        host.Clear();
        Click(c.button);
        EXPECT_EQ(m()->GetZoomSlider()->GetValue(), c.expected);
        // The command arrives through a posted event, hence the wait. It is expected even where
        // the slider was already at its end and did not move, as in the cases starting at 10 and
        // 0.
        EXPECT_TRUE(vptest::PumpUntil([&] { return host.Count(LAYER_CMD_ZOOM_CHANGED) == 1; }, 1000));
    }
}

TEST_F(ManagerTest, CurrentFrameAndFollowedSelection) {
    Make(100, 1);
    // A negative frame is refused with false and the current frame stays where it was.
    EXPECT_FALSE(m()->SetCurrentFrame(-1));
    EXPECT_EQ(m()->GetCurrentFrame(), 0);
    m()->SetSelection(10, 20);
    EXPECT_TRUE(m()->SetCurrentFrame(30));
    EXPECT_EQ(m()->GetSelectionStart(), 10);  // not following: the range stays
    EXPECT_EQ(m()->GetTimeLine()->GetCurrentFrame(), 30);
    EXPECT_EQ(m()->GetGrid()->GetCurrentFrame(), 30);
    // While following, a change of the current frame collapses the selection onto it: 10 to 20
    // becomes 40 to 40.
    m()->SetFollowFrame(true);
    m()->SetSelection(10, 20);
    m()->SetCurrentFrame(40);
    EXPECT_EQ(m()->GetSelectionStart(), 40);
    EXPECT_EQ(m()->GetSelectionEnd(), 40);
    int first = 0, last = 0;
    // GetSelection puts the ends in order and limits them to the 100 frames: 120 becomes 99 and -5
    // becomes 0. The stored start is still 120, as the checks below show.
    m()->SetSelection(120, -5);
    m()->GetSelection(&first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 99);
    m()->SetSelection(-1, 7);  // -1 keeps an end
    EXPECT_EQ(m()->GetSelectionStart(), 120);
    EXPECT_EQ(m()->GetSelectionEnd(), 7);
}

TEST_F(ManagerTest, BookmarkToggles) {
    Make(100, 1);
    // A collapsed selection away from the current frame toggles the current frame.
    m()->SetCurrentFrame(5);
    m()->SetSelection(50, 50);
    Click(LayerManager::ID_BOOKMARK);
    EXPECT_TRUE(m()->IsBookmarked(5));
    EXPECT_FALSE(m()->IsBookmarked(50));
    EXPECT_EQ(m()->GetBookmarkCount(), 1);
    EXPECT_EQ(host.Count(LAYER_CMD_BOOKMARKS_CHANGED), 1);
    EXPECT_TRUE(On(LayerManager::ID_NEXT_BOOKMARK));
    // A range whose first frame is not marked: all eleven marked.
    m()->SetSelection(20, 10);
    Click(LayerManager::ID_BOOKMARK);
    // The range was given backwards, 20 to 10, and still covers frames 10 to 20. These eleven and
    // frame 5 make 12.
    EXPECT_EQ(m()->GetBookmarkCount(), 12);
    // Its first frame now marked: the range is cleared; frame 5 stays.
    Click(LayerManager::ID_BOOKMARK);
    EXPECT_EQ(m()->GetBookmarkCount(), 1);
    EXPECT_TRUE(m()->IsBookmarked(5));
    EXPECT_FALSE(m()->IsBookmarked(15));
    // Frames already marked inside a range are counted once.
    m()->SetSelection(14, 16);
    Click(LayerManager::ID_BOOKMARK);
    m()->SetSelection(12, 20);
    Click(LayerManager::ID_BOOKMARK);
    // Frame 5 and 14 to 16 make four. The range 12 to 20 has nine frames, three of them marked
    // already, so six are added: 4 + 6 = 10.
    EXPECT_EQ(m()->GetBookmarkCount(), 10);
}

TEST_F(ManagerTest, BookmarkSearchAndClear) {
    Make(100, 1);
    m()->SetCurrentFrame(10);
    Click(LayerManager::ID_BOOKMARK);
    m()->SetCurrentFrame(60);
    Click(LayerManager::ID_BOOKMARK);
    // Frame 30 lies between the two bookmarks, so the searches forward and backward must find
    // different frames, 60 and 10.
    m()->SetCurrentFrame(30);
    host.Clear();
    Click(LayerManager::ID_NEXT_BOOKMARK);
    ASSERT_NE(host.Last(LAYER_CMD_GO_TO_FRAME), nullptr);
    EXPECT_EQ(host.Last(LAYER_CMD_GO_TO_FRAME)->data.frame, 60);
    Click(LayerManager::ID_PREVIOUS_BOOKMARK);
    EXPECT_EQ(host.Last(LAYER_CMD_GO_TO_FRAME)->data.frame, 10);
    // Past the last bookmark the search does not wrap round to frame 10, and no command is sent.
    m()->SetCurrentFrame(99);
    host.Clear();
    Click(LayerManager::ID_NEXT_BOOKMARK);
    EXPECT_EQ(host.Count(LAYER_CMD_GO_TO_FRAME), 0);

    wxString asked;
    // SetQuestion puts a callback in place of the confirmation, so no dialog blocks the test.
    // Returning false refuses, and the text is kept for the check of the bookmark count at its
    // end.
    m()->SetQuestion([&](const wxString& text) { asked = text; return false; });
    Click(LayerManager::ID_CLEAR_BOOKMARKS);
    EXPECT_TRUE(asked.EndsWith(" (2)")) << asked;
    EXPECT_EQ(m()->GetBookmarkCount(), 2);
    // One command since the last Clear of the host, although the question was refused and both
    // bookmarks remain.
    EXPECT_EQ(host.Count(LAYER_CMD_BOOKMARKS_CHANGED), 1);
    m()->SetQuestion([](const wxString&) { return true; });
    Click(LayerManager::ID_CLEAR_BOOKMARKS);
    EXPECT_EQ(m()->GetBookmarkCount(), 0);
    EXPECT_FALSE(m()->IsBookmarked(10));
    EXPECT_FALSE(On(LayerManager::ID_CLEAR_BOOKMARKS));
    host.Clear();
    asked.clear();
    Click(LayerManager::ID_CLEAR_BOOKMARKS);  // none left: no question, no command
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(host.Count(LAYER_CMD_BOOKMARKS_CHANGED), 0);
}

TEST_F(ManagerTest, BookmarksWithoutFramesChangeNothing) {
    Make(0, 1);
    Click(LayerManager::ID_BOOKMARK);
    EXPECT_EQ(m()->GetBookmarkCount(), 0);
    EXPECT_EQ(host.Count(LAYER_CMD_BOOKMARKS_CHANGED), 0);
}

TEST_F(ManagerTest, ButtonStatesFollowTheCurrentRow) {
    Make(50, 3);
    // The top row cannot move up and the bottom row cannot move down. Locking the middle row turns
    // off deleting but leaves both moves on.
    const struct { int row; bool locked; bool playing; bool del, up, down; } cases[] = {
        {0, false, false, true, false, true},
        {1, false, false, true, true, true},
        {2, false, false, true, true, false},
        {1, true, false, false, true, true},
    };
    for (const auto& c : cases) {
        m()->SelectRow(c.row);
        m()->SetLayerUnlocked(m()->GetLayerIdAt(c.row), !c.locked);
        EXPECT_EQ(On(LayerManager::ID_DELETE_LAYER), c.del) << c.row;
        EXPECT_EQ(On(LayerManager::ID_LAYER_UP), c.up) << c.row;
        EXPECT_EQ(On(LayerManager::ID_LAYER_DOWN), c.down) << c.row;
        EXPECT_TRUE(On(LayerManager::ID_NEW_LAYER));
        EXPECT_TRUE(On(LayerManager::ID_DUPLICATE_LAYER));
        // Unlocked again, so that a locked layer does not carry over into the next case or the
        // playing check.
        m()->SetLayerUnlocked(m()->GetLayerIdAt(c.row), true);
    }
    // The flag is set on the host without telling the manager, so UpdateButtons has to be called
    // to read it again. The bookmark button stays on during playback.
    host.playing = true;
    m()->UpdateButtons();
    for (int id : {3, 4, 5, 6, 7, 8, 28, 29, 30}) EXPECT_FALSE(On(id)) << id;
    EXPECT_TRUE(On(LayerManager::ID_BOOKMARK));
}

TEST_F(ManagerTest, OneRowDisablesDeleteAndMoves) {
    Make(50, 1);
    EXPECT_FALSE(On(LayerManager::ID_DELETE_LAYER));
    EXPECT_FALSE(On(LayerManager::ID_LAYER_UP));
    EXPECT_FALSE(On(LayerManager::ID_LAYER_DOWN));
    // Without rows the buttons that act on a current row are off, and their handlers do nothing.
    m()->RemoveRow(0);
    EXPECT_EQ(m()->GetCurrentRowIndex(), -1);
    EXPECT_FALSE(On(LayerManager::ID_DUPLICATE_LAYER));
    host.Clear();
    // These clicks reach the handlers although the buttons are off, so the empty command list
    // shows that the handlers themselves cope with a missing current row.
    for (int id : {LayerManager::ID_DELETE_LAYER, LayerManager::ID_DUPLICATE_LAYER, LayerManager::ID_LAYER_UP,
                   LayerManager::ID_LAYER_DOWN})
        Click(id);
    EXPECT_TRUE(host.commands.empty());
}

TEST_F(ManagerTest, AddRowsAtTopAndEnd) {
    Make(50, 0);
    Layer* a = sample->Add(1);
    Layer* b = sample->Add(2);
    m()->AddRow(a, 1, 0);
    // Inserting at index 0 pushes the first row down to index 1. The new row becomes the current
    // one, and the selected flags of both layers change with it.
    m()->AddRow(b, 2, 0);  // at the top
    EXPECT_EQ(m()->GetLayerIdAt(0), 2);
    EXPECT_EQ(m()->GetCurrentRowIndex(), 0);
    EXPECT_EQ(SelectedRows(), 1);
    EXPECT_EQ(b->selected, 1);
    EXPECT_EQ(a->selected, 0);
    EXPECT_TRUE(On(LayerManager::ID_DELETE_LAYER));
    m()->AddRow(nullptr, -1, 2);  // appended, without a layer
    EXPECT_EQ(m()->GetLayerIdAt(2), -1);
    LayerRow* empty = m()->GetRows()[2];
    EXPECT_TRUE(empty->IsUnlocked());
    EXPECT_TRUE(empty->IsVisible());
    EXPECT_EQ(m()->GetGrid()->GetRowCount(), 3);
    // Rows are 18 pixels high, so the third header starts at 2 * 18 = 36.
    EXPECT_EQ(empty->GetHeader()->GetPosition().y, 36);
}

TEST_F(ManagerTest, RemovingRowsMovesTheCurrentRow) {
    Make(50, 3);
    m()->SelectRow(2);
    host.Clear();
    m()->RemoveRow(2);  // the bottom row: the new bottom row is current
    EXPECT_EQ(m()->GetCurrentRowIndex(), 1);
    EXPECT_EQ(m()->GetCurrentLayerId(), 2);
    ASSERT_NE(host.Last(LAYER_CMD_CURRENT_LAYER), nullptr);
    // For this command data.kind carries the id of the new current layer; it is -1 once no row is
    // left.
    EXPECT_EQ(host.Last(LAYER_CMD_CURRENT_LAYER)->data.kind, 2);
    m()->SelectRow(0);
    // The rows hold layers 1 and 2 here. Removing layer 1 leaves the index at 0 but makes layer 2
    // current.
    m()->RemoveRow(0);  // its successor becomes current
    EXPECT_EQ(m()->GetCurrentLayerId(), 2);
    m()->RemoveRow(0);
    EXPECT_EQ(m()->GetCurrentRowIndex(), -1);
    EXPECT_EQ(host.Last(LAYER_CMD_CURRENT_LAYER)->data.kind, -1);
}

TEST_F(ManagerTest, SwappingKeepsTheCurrentRowAndTheGridFollows) {
    Make(50, 3);
    m()->SelectRow(0);
    // The order becomes 3, 2, 1. The current row belongs to the layer, not the position, so it
    // moves with layer 1 from index 0 to index 2.
    m()->SwapRows(0, 2);
    EXPECT_EQ(m()->GetCurrentRowIndex(), 2);
    EXPECT_EQ(m()->GetCurrentLayerId(), 1);
    EXPECT_EQ(m()->GetGrid()->GetCurrentRow(), 2);
    EXPECT_EQ(m()->GetRows()[2]->GetHeader()->GetPosition().y, 36);
    EXPECT_EQ(m()->GetRows()[0]->GetHeader()->GetPosition().y, 0);
}

TEST_F(ManagerTest, OnlyOneRowIsEverSelected) {
    Make(50, 3);
    m()->DeselectAllRows();
    EXPECT_EQ(SelectedRows(), 0);
    // None selected: the top row becomes the current row.
    LayerRow* row = m()->GetCurrentRow();
    EXPECT_EQ(row, m()->GetRows()[0]);
    EXPECT_EQ(m()->GetCurrentRowIndex(), 0);
    m()->SelectRow(2);
    EXPECT_EQ(SelectedRows(), 1);
    // The selected flags in the store must agree with the rows, so both the old and the new layer
    // are checked.
    EXPECT_EQ(sample->store()->FindLayer(1)->selected, 0);
    EXPECT_EQ(sample->store()->FindLayer(3)->selected, 1);
}

TEST_F(ManagerTest, SelectRowScrollsItIntoView) {
    // Twelve rows of 18 pixels need 216 pixels, more than this low window has, so the grid must
    // scroll. The two asserts below make sure of that before any scroll position is checked.
    Make(50, 12, wxSize(1000, 140));
    vopDisplay* grid = m()->GetGrid();
    const int fullRows = grid->GetClientSize().y / 18;
    ASSERT_GT(fullRows, 0);
    ASSERT_LT(fullRows, 12);
    m()->SelectRow(0);
    EXPECT_EQ(grid->FirstRow(), 0);
    m()->SelectRow(11);  // below: just to the bottom edge
    // With five full rows, for example, the first row would be 11 - 5 + 1 = 7, and rows 7 to 11
    // fill the view.
    EXPECT_EQ(grid->FirstRow(), 11 - fullRows + 1);
    const int v = grid->FirstRow();
    m()->SelectRow(v + 1);  // visible: no scroll
    EXPECT_EQ(grid->FirstRow(), v);
    m()->SelectRow(1);  // above: to the top
    EXPECT_EQ(grid->FirstRow(), 1);
    EXPECT_EQ(m()->GetRows()[1]->GetHeader()->GetPosition().y, 0);
}

TEST_F(ManagerTest, LayerIdQueries) {
    Make(50, 3);
    EXPECT_EQ(m()->PreviousLayerId(1), -1);
    EXPECT_EQ(m()->PreviousLayerId(3), 2);
    EXPECT_EQ(m()->NextLayerId(3), -1);
    EXPECT_EQ(m()->NextLayerId(1), 2);
    // An unknown id has the first layer as its next one, whereas the index and row lookups below
    // report that nothing was found.
    EXPECT_EQ(m()->NextLayerId(77), 1);
    EXPECT_EQ(m()->LastLayerId(), 3);
    EXPECT_EQ(m()->IndexOfLayer(77), -1);
    EXPECT_EQ(m()->FindRow(77), nullptr);
    m()->SelectRow(1);
    // The depth is the row's index from the top, and the arrow marks the current row.
    EXPECT_EQ(m()->RowListText(), "id = 1 depth = 0 \nid = 2 depth = 1 <--\nid = 3 depth = 2 \n");
    m()->SetLayerCaption(77, "nothing");  // unknown ids change nothing
    m()->SetLayerCaption(2, "Renamed");
    EXPECT_EQ(m()->GetRows()[1]->GetCaption(), "Renamed");
}

TEST_F(ManagerTest, LayerButtonsReportTheirCommands) {
    Make(50, 3);
    m()->SelectRow(1);
    host.Clear();
    Click(LayerManager::ID_LAYER_UP);
    Click(LayerManager::ID_LAYER_DOWN);
    Click(LayerManager::ID_BACKGROUND_LAYER);
    // The host only records and swaps nothing, so layer 2 stays in the middle for both clicks. Its
    // neighbour is layer 1 for the move up and layer 3 for the move down.
    ASSERT_EQ(host.Count(LAYER_CMD_MOVE_LAYER), 2);
    EXPECT_EQ(host.commands[0].data.kind, 2);
    EXPECT_EQ(host.commands[0].data.otherLayerId, 1);
    EXPECT_EQ(host.commands[1].data.otherLayerId, 3);
    EXPECT_EQ(host.Count(LAYER_CMD_BACKGROUND_LAYER), 1);
    EXPECT_FALSE(host.Last(LAYER_CMD_BACKGROUND_LAYER)->hasData);
    EXPECT_EQ(host.commands[0].sender, m());

    wxString asked;
    m()->SetQuestion([&](const wxString& text) { asked = text; return false; });
    Click(LayerManager::ID_DELETE_LAYER);
    EXPECT_EQ(host.Count(LAYER_CMD_DELETE_LAYER), 0);
    EXPECT_TRUE(asked.Contains(m()->GetRows()[1]->GetCaption())) << asked;
    m()->SetQuestion([](const wxString&) { return true; });
    Click(LayerManager::ID_DELETE_LAYER);
    EXPECT_EQ(host.Count(LAYER_CMD_DELETE_LAYER), 1);
}

TEST_F(ManagerTest, DuplicateCopiesTheShapesToTheNewLayer) {
    Make(50, 2);
    // Key shapes at frames 5 and 9 with a segment between them give the copy something to find.
    sample->Run(1, 5, 9);
    m()->SelectRow(0);
    // The host does what the program's window would: a new layer and its row below the current one.
    host.answer = [&](int id, const CommandData*) {
        if (id != LAYER_CMD_DUPLICATE_LAYER) return;
        AddLayerBuffer(sample->buffers(), 7, 160, 120);
        Layer* layer = sample->store()->NewLayer(7, 1);
        m()->AddRow(layer, 7, 1);
    };
    Click(LayerManager::ID_DUPLICATE_LAYER);
    ASSERT_EQ(m()->GetLayerIdAt(1), 7);
    EXPECT_EQ(m()->GetRows()[1]->GetCaption(), m()->GetRows()[0]->GetCaption() + " - copy");
    EXPECT_EQ(m()->GetCurrentLayerId(), 7);
    EXPECT_NE(sample->store()->GetShape(7, 5), nullptr);
    EXPECT_NE(sample->store()->GetShape(7, 9), nullptr);
    // The source shape keeps its own layer id, so the shapes were copied and not moved.
    EXPECT_EQ(sample->store()->GetShape(1, 5)->layerId, 1);
    EXPECT_EQ(SelectedRows(), 1);
}

TEST_F(ManagerTest, DuplicateWithoutANewRowStopsAfterTheCommand) {
    Make(50, 1);
    // No answer is set on the host, so no row appears after the command, and the manager must not
    // copy into a row that is not there.
    Click(LayerManager::ID_DUPLICATE_LAYER);
    EXPECT_EQ(host.Count(LAYER_CMD_DUPLICATE_LAYER), 1);
    EXPECT_EQ(m()->GetRows().size(), 1u);
}

TEST_F(ManagerTest, LockingTheCurrentLayerDisablesDelete) {
    Make(50, 2);
    m()->SelectRow(0);
    EXPECT_TRUE(On(LayerManager::ID_DELETE_LAYER));
    m()->SetSelection(3, 9);
    m()->SetLayerUnlocked(1, false);
    EXPECT_FALSE(On(LayerManager::ID_DELETE_LAYER));
    // Locking the current layer also drops the range 3 to 9 and sets the selection start back to
    // the current frame.
    EXPECT_EQ(m()->GetSelectionStart(), m()->GetCurrentFrame());
    m()->SetLayerFlags(1, false, false);
    EXPECT_FALSE(m()->GetRows()[0]->IsVisible());
    EXPECT_FALSE(m()->GetRows()[0]->GetHeader()->IsLayerVisible());
}

TEST_F(ManagerTest, ResetEmptiesThePanel) {
    Make(50, 3);
    m()->Reset();
    EXPECT_TRUE(m()->GetRows().empty());
    EXPECT_EQ(m()->GetCurrentRowIndex(), -1);
    EXPECT_EQ(m()->GetFrameCount(), 0);
    EXPECT_EQ(m()->GetGrid()->GetRowCount(), 0);
    // The same buttons as before EnableControls are off, so a reset panel has to be filled and
    // enabled again.
    for (int id : {1, 3, 4, 5, 6, 7, 8, 12, 13, 27, 28, 29, 30}) EXPECT_FALSE(On(id)) << id;
}
