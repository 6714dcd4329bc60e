// The names column beside the grid with more rows than fit: the keyboard focus follows a click on
// a header strip, the wheel over the column scrolls the rows, and the grid's horizontal bar keeps
// its own room below the last row.
#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "controls/bitmap_toggle_buttons.h"
#include "controls/slider.h"
#include "gui_support.h"
#include "panels/layer_display.h"
#include "panels/layer_header.h"
#include "panels/layer_manager.h"
#include "panels/layer_row.h"
#include "panels/shape_grid.h"
#include "manager_fixture.h"
#include "panels_test_support.h"

namespace {

class NamesColumnTest : public paneltest::ManagerFixture {
protected:
    void SetUp() override { Make(600, 12); }
    Header* header(int i) const { return m()->GetRows()[i]->GetHeader(); }
    void RealClick(wxWindow* window, const wxPoint& at) {
        const wxPoint target = window->ClientToScreen(at);
        sim.MouseMove(target);
        vptest::PumpUntil([&] { return wxGetMousePosition() == target; }, 1000);
        vptest::Pump(40);
        sim.MouseClick();
        vptest::Pump(100);
    }
    void ZoomIn() {
        m()->GetZoomSlider()->SetValue(6);
        wxCommandEvent slider(wxEVT_SLIDER, LayerManager::ID_ZOOM_SLIDER);
        m()->GetEventHandler()->ProcessEvent(slider);
        vptest::Pump(100);
    }
    wxUIActionSimulator sim;
};

TEST_F(NamesColumnTest, FocusFollowsAClickOnAnotherHeaderStrip) {
    m()->SelectRow(0);
    wxTextCtrl* first = header(0)->GetCaptionCtrl();
    wxTextCtrl* second = header(1)->GetCaptionCtrl();
    view->frame()->Raise();
    RealClick(first, wxPoint(first->GetSize().x - 5, 7));
    if (!first->HasFocus()) first->SetFocus();
    if (!vptest::PumpUntil([&] { return first->HasFocus(); }, 1000)) GTEST_SKIP() << "the display gives no keyboard focus";
    sim.Text("ab");
    vptest::PumpUntil([&] { return first->GetValue().Contains("ab"); }, 1000);
    host.Clear();
    // The strip of the second row, beside its caption and before its buttons.
    RealClick(header(1), wxPoint(225, 8));
    vptest::PumpUntil([&] { return !first->HasFocus(); }, 1000);
    EXPECT_TRUE(header(1)->IsSelected());
    EXPECT_FALSE(first->HasFocus());
    EXPECT_FALSE(second->HasFocus());
    EXPECT_TRUE(m()->GetGrid()->HasFocus());
    // Leaving the first caption committed its text once; what is typed now renames nothing.
    ASSERT_EQ(host.Count(LAYER_CMD_RENAME_LAYER), 1);
    EXPECT_EQ(host.Last(LAYER_CMD_RENAME_LAYER)->data.kind, 1);
    sim.Text("zz");
    vptest::Pump(200);
    EXPECT_FALSE(first->GetValue().Contains("zz")) << first->GetValue();
    EXPECT_EQ(second->GetValue(), "Layer 2");
    EXPECT_EQ(host.Count(LAYER_CMD_RENAME_LAYER), 1);
    sim.MouseMove(wxPoint(1500, 900));
    vptest::Pump(40);
}

TEST_F(NamesColumnTest, WheelOverTheNamesColumnScrollsTheRows) {
    vopDisplay* grid = m()->GetGrid();
    ASSERT_GT(static_cast<int>(m()->GetRows().size()) * LayerManager::kRowHeight, grid->GetClientSize().y);
    grid->Scroll(-1, 0);
    m()->NotifyViewScrolled();
    ASSERT_EQ(grid->FirstRow(), 0);
    // Down over a header strip, its caption and one of its buttons, then up over the column.
    const struct {
        wxWindow* over;
        int rotation;
        int firstRow;
    } steps[] = {
        {header(0), -120, 1},
        {header(1)->GetCaptionCtrl(), -120, 2},
        {header(2)->GetLockButton(), 120, 1},
        {m()->GetHeaderColumn(), 120, 0},
    };
    for (const auto& s : steps) {
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.m_wheelRotation = s.rotation;
        wheel.m_wheelDelta = 120;
        wheel.SetEventObject(s.over);
        s.over->GetEventHandler()->ProcessEvent(wheel);
        vptest::Pump(30);
        EXPECT_EQ(grid->FirstRow(), s.firstRow) << s.over->GetClassInfo()->GetClassName();
        // The names follow the grid: the first visible row's header is at the top.
        EXPECT_EQ(header(s.firstRow)->GetPosition().y, 0);
    }
}

TEST_F(NamesColumnTest, HorizontalBarLeavesTheLastRowInView) {
    ZoomIn();
    vopDisplay* grid = m()->GetGrid();
    grid->Scroll(-1, 100);
    m()->NotifyViewScrolled();
    vptest::Pump(100);
    const int last = static_cast<int>(m()->GetRows().size()) - 1;
    EXPECT_EQ(grid->LastVisibleRow(), last);
    // The bar takes room of its own below the rows instead of lying over them.
    EXPECT_LT(grid->GetClientSize().y, grid->GetSize().y);
    EXPECT_LE(grid->RowToY(last) + LayerManager::kRowHeight, grid->GetClientSize().y);
    const Header* lastHeader = header(last);
    EXPECT_EQ(lastHeader->GetPosition().y, grid->RowToY(last));
    vptest::SaveScreenshot(view->frame(), "panels-last-row-above-the-bar");
}

}  // namespace
