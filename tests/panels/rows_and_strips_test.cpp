// The row records, the rows panel, the header column and the folding tool panel; and real pointer
// input (through the X server) on the grid and a header.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "controls/bitmap_toggle_buttons.h"
#include "gui_support.h"
#include "layers/layer.h"
#include "panels/layer_display.h"
#include "panels/layer_header.h"
#include "panels/layer_manager.h"
#include "panels/layer_row.h"
#include "panels/shape_grid.h"
#include "manager_fixture.h"
#include "panels_test_support.h"

// Checks the height of the collapsed strip and which size is restored when the panel opens again.
// The panel sits in a plain holder panel, so its size and position change only through the calls
// made here.
TEST(ToolPanelTest, CollapsesToAStripAndExpandsToItsSize) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "tools", wxPoint(0, 0), wxSize(400, 300));
    auto* holder = new wxPanel(frame);  // a frame would stretch its only child
    auto* panel = new ToolPanel(holder, wxID_ANY, "Tools", wxPoint(5, 6), wxSize(200, 120));
    frame->Show();
    vptest::Pump(30);
    panel->Collapse(true);
    // The second collapse must change nothing. If it stored the current size again, the 200x21
    // strip would replace the remembered 200x120 and expanding could no longer bring the panel
    // back.
    panel->Collapse(true);
    EXPECT_EQ(panel->GetSize(), wxSize(200, 21));
    // A resize while collapsed does not touch the remembered size: expanding gives 200x120, not
    // 260x40.
    panel->SetSize(wxSize(260, 40));
    panel->Collapse(false);
    EXPECT_EQ(panel->GetSize(), wxSize(200, 120));
    EXPECT_EQ(panel->GetPosition(), wxPoint(5, 6));
    EXPECT_EQ(panel->GetCaption(), "Tools");
    auto* column = new layerDisplay(holder);
    EXPECT_EQ(column->GetSize(), wxSize(350, 1));
    // A top-level window is deleted later, from the event loop, and takes its children with it;
    // the pump lets that happen before the next test.
    frame->Destroy();
    vptest::Pump(20);
}

namespace {

// Two layers give rows 0 and 1 showing layers 1 and 2, so a row index is one less than its layer
// id in these tests.
class RowTest : public paneltest::ManagerFixture {
protected:
    void SetUp() override { Make(40, 2); }
};

}  // namespace

TEST_F(RowTest, SelectingWritesTheLayerAndTheGridRow) {
    LayerRow* top = m()->GetRows()[0];
    // Selecting row 1 first puts the top row in a known unselected state, so the next call repeats
    // a value it already holds and the later SetSelected(true) is a real change.
    m()->SelectRow(1);
    ASSERT_FALSE(top->IsSelected());
    top->SetSelected(false);  // the same value: nothing happens
    EXPECT_FALSE(top->IsHeaderDirty());
    top->SetSelected(true);
    EXPECT_EQ(sample->store()->FindLayer(1)->selected, 1);
    EXPECT_EQ(m()->GetGrid()->GetCurrentRow(), 0);
    top->SetSelected(false);
    EXPECT_EQ(sample->store()->FindLayer(1)->selected, 0);
    EXPECT_EQ(m()->GetGrid()->GetCurrentRow(), 0);  // deselecting leaves the grid's row
    top->ClearSelected();
    // A row that is not in the manager's list reports the list's length.
    LayerRow detached(m(), nullptr, -1, m()->GetHeaderColumn(), m()->GetGrid());
    // With two rows in the list the index is 2, one past the last valid one, so it must not be
    // used to look up a row.
    EXPECT_EQ(detached.GetIndex(), 2);
    EXPECT_TRUE(detached.IsUnlocked());
    EXPECT_TRUE(detached.IsVisible());
}

// The lock button's pressed state means unlocked. Locking the row leaves the other button of the
// group pressed; unlocking presses the lock button and so releases the other.
TEST_F(RowTest, UnlockingReleasesTheGroupsOtherButtons) {
    LayerRow* row = m()->GetRows()[0];
    MyBitmapToggleButton1Group group;
    auto* other = new MyBitmapToggleButton1(m(), wxID_ANY, wxBitmap(8, 8), wxDefaultPosition, wxSize(10, 10), true, &group);
    row->GetHeader()->GetLockButton()->SetGroup(&group);
    other->SetValue(true);
    row->SetUnlocked(false);
    EXPECT_TRUE(other->GetValue());
    row->SetUnlocked(true);
    EXPECT_FALSE(other->GetValue());
    EXPECT_TRUE(row->GetHeader()->GetLockButton()->GetValue());
    other->Destroy();
}

TEST_F(RowTest, RowsPanelForwardsThumbTrackingOnlyWhenTold) {
    vopPanel* panel = m()->GetRowsPanel();
    EXPECT_EQ(panel->GetDisplay(), nullptr);
    // The same event is sent twice, before and after the panel gets its display, so the display is
    // the only difference between the two outcomes.
    wxScrollWinEvent event(wxEVT_SCROLLWIN_THUMBTRACK, 0, wxVERTICAL);
    panel->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(host.Count(LAYER_CMD_VIEW_SCROLLED), 0);
    panel->SetDisplay(m()->GetGrid());
    panel->GetEventHandler()->ProcessEvent(event);
    EXPECT_TRUE(vptest::PumpUntil([&] { return host.Count(LAYER_CMD_VIEW_SCROLLED) == 1; }, 1000));
}

TEST_F(RowTest, RealClicksOnTheGridAndALockButton) {
    // The grid only asks for a frame; the current frame moves when the host answers. Without this
    // answer the check of GetCurrentFrame below would not see the click.
    host.answer = [this](int id, const CommandData* data) {
        if (id == LAYER_CMD_GO_TO_FRAME && data) m()->SetCurrentFrame(data->frame);
    };
    m()->SelectRow(0);
    vptest::Pump(100);
    vopDisplay* grid = m()->GetGrid();
    const int frame = 20;
    const wxPoint target = grid->ClientToScreen(wxPoint(grid->FrameToX(frame) + 1, grid->RowToY(1) + 8));
    wxUIActionSimulator sim;
    sim.MouseMove(target);
    // The X server moves the pointer asynchronously, so the click waits until the pointer has
    // arrived; otherwise it could land on the old position.
    vptest::PumpUntil([&] { return wxGetMousePosition() == target; }, 1000);
    vptest::Pump(40);
    sim.MouseClick();
    // This command is sent on release, after those of the press, so once it has arrived the whole
    // click has been handled and the other commands can be checked.
    ASSERT_TRUE(vptest::PumpUntil([&] { return host.Count(LAYER_CMD_UPDATE_MASKS) == 1; }, 2000));
    EXPECT_EQ(m()->GetCurrentLayerId(), 2);
    EXPECT_EQ(host.Last(LAYER_CMD_CURRENT_LAYER)->data.kind, 2);
    EXPECT_EQ(host.Count(LAYER_CMD_RESET_MASKS), 1);
    // The expected frame is worked out from the clicked pixel and not taken as 20, so rounding
    // between frames and pixels cannot make the check fail.
    EXPECT_EQ(m()->GetCurrentFrame(), grid->XToFrame(grid->FrameToX(frame) + 1));

    host.Clear();
    MyBitmapToggleButton1* lock = m()->GetRows()[0]->GetHeader()->GetLockButton();
    const wxPoint centre = lock->ClientToScreen(wxPoint(lock->GetClientSize().x / 2, lock->GetClientSize().y / 2));
    sim.MouseMove(centre);
    vptest::PumpUntil([&] { return wxGetMousePosition() == centre; }, 1000);
    vptest::Pump(40);
    sim.MouseClick();
    ASSERT_TRUE(vptest::PumpUntil([&] { return host.Count(LAYER_CMD_LOCK_LAYER) == 1; }, 2000));
    EXPECT_EQ(host.Last(LAYER_CMD_LOCK_LAYER)->data.kind, 1);
    // Takes the pointer off the button, so that no hover state carries over into a later test.
    sim.MouseMove(wxPoint(1500, 900));
    vptest::Pump(40);
}
