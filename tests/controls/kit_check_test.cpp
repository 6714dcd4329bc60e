// The check box, the check list and the alignment control under real pointer input.
#include "controls/alignment_ctrl.h"
#include "controls/check_box.h"
#include "controls/check_list_box.h"
#include "controls/kit_helpers.h"
#include "controls/theme.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>

#include "controls_gui_support.h"
#include "kit_small_support.h"

namespace {

// Puts each control on the panel of a ctest::Host window, works it with real pointer input and
// checks the result in three ways: the value it reports, the events that reached the host or an
// EventLog, and the colours in a grabbed picture. Input and events arrive through the event loop,
// so each test pumps after a click before it reads anything. Clearing the counters between steps
// makes each expected count stand for one step alone. The fixture resets the theme and moves the
// pointer away before each test, so neither a colour change nor a hover carries over.
class CheckControls : public ::testing::Test {
protected:
    void SetUp() override {
        ResetThemeState();
        ctest::PointerAway();
    }
};

// Measures with the font the expected size is based on, so the size check follows the installed
// font instead of a fixed number of pixels.
int LabelWidth(wxWindow* window, const wxString& label) {
    wxClientDC dc(window);
    dc.SetFont(kit::KitFont(8));
    return dc.GetTextExtent(label).x;
}

TEST_F(CheckControls, CheckBoxTogglesOnPressAndTwiceOnADoubleClick) {
    ctest::Host host;
    const wxColour box(40, 90, 160), disabledBox(120, 120, 120);
    auto* check = new MyCheckBox(host.panel(), 321, "Refine the edges", wxDefaultSize, box, disabledBox);
    check->Move(20, 20);
    ctest::Pump(100);
    EXPECT_EQ(MyCheckBox::FittedSize(LabelWidth(check, "Refine the edges")), check->GetSize());

    wxImage before = ctest::Grab(check);
    EXPECT_TRUE(ctest::Near(box, ctest::PixelAt(before, 7, 7)));

    kittest::RealClick(check, 40, 8);  // on the label: the whole control toggles
    // The wait ends as soon as the event arrives. Its result is not checked, because the count
    // below fails if the time runs out.
    ctest::PumpUntil([&] { return host.Count(wxEVT_CHECKBOX, 321) == 1; }, 1000);
    EXPECT_TRUE(check->GetValue());
    EXPECT_EQ(1, host.Count(wxEVT_CHECKBOX, 321));
    wxImage checked = ctest::Grab(check);
    // Checking swaps the colours: the area around the tick takes SPECIAL_COLOR, while the box
    // colour seen at (7, 7) before is now found in the tick at (8, 10).
    EXPECT_TRUE(ctest::Near(GetThemeColor(SPECIAL_COLOR), ctest::PixelAt(checked, 3, 3)));
    EXPECT_TRUE(ctest::Near(box, ctest::PixelAt(checked, 8, 10))) << "the tick is drawn in the box colour";

    host.Clear();
    kittest::RealMoveScreen(check->ClientToScreen(wxPoint(200, 200)) + wxPoint(0, 0));
    ctest::Pump(200);  // keep the double click apart from the earlier click
    kittest::RealDoubleClick(check, 8, 8);
    // The second press of a double click arrives as a separate double-click event, not as another
    // plain press. A control that handled only plain presses would stop at one event and end up
    // unchecked; here the value goes true, false, true.
    ctest::PumpUntil([&] { return host.Count(wxEVT_CHECKBOX, 321) == 2; }, 1000);
    EXPECT_EQ(2, host.Count(wxEVT_CHECKBOX, 321));
    EXPECT_TRUE(check->GetValue()) << "two toggles bring it back";

    // The program's setter posts nothing.
    host.Clear();
    check->SetValue(false);
    ctest::Pump(50);
    EXPECT_EQ(0, host.Count(wxEVT_CHECKBOX));
}

TEST_F(CheckControls, DisabledCheckBoxIgnoresClicksAndDrawsDisabledColours) {
    ctest::Host host;
    const wxColour box(40, 90, 160), disabledBox(120, 120, 120);
    auto* check = new MyCheckBox(host.panel(), 322, "Disabled", wxDefaultSize, box, disabledBox);
    check->Move(20, 20);
    // The return value tells whether the state changed, so the second identical call gives false.
    EXPECT_TRUE(check->Enable(false));
    EXPECT_FALSE(check->Enable(false)) << "unchanged state";
    kittest::RealClick(check, 8, 8);
    ctest::Pump(100);
    EXPECT_FALSE(check->GetValue());
    EXPECT_EQ(0, host.Count(wxEVT_CHECKBOX));
    wxImage image = ctest::Grab(check);
    EXPECT_TRUE(ctest::Near(disabledBox, ctest::PixelAt(image, 7, 7)));
    bool disabledText = false;
    // The scan starts at x = 20, to the right of the box, and accepts any match. Glyphs are
    // smoothed and their place depends on the font, so no single pixel could be relied on.
    for (int x = 20; x < image.GetWidth() && !disabledText; ++x)
        for (int y = 0; y < image.GetHeight(); ++y)
            if (ctest::Near(GetThemeColor(TEXT_DISABLED_COLOR), ctest::PixelAt(image, x, y), 20)) disabledText = true;
    EXPECT_TRUE(disabledText);

    // The test is on the control's own flag: under a disabled parent it still changes.
    auto* other = new MyCheckBox(host.panel(), 323, "Other", wxDefaultSize, box, disabledBox);
    host.panel()->Enable(false);
    // wxWindow's IsEnabled() also reports false when a parent is disabled. A comparison with it
    // would take this control for disabled already and return false here.
    EXPECT_TRUE(other->Enable(false));
    host.panel()->Enable(true);
}

TEST_F(CheckControls, EmptyLabelKeepsTheSmallSize) {
    ctest::Host host;
    auto* check = new MyCheckBox(host.panel(), wxID_ANY, "", wxDefaultSize, *wxBLUE, *wxLIGHT_GREY);
    ctest::Grab(check);
    EXPECT_EQ(wxSize(16, 18), check->GetSize());
}

TEST_F(CheckControls, CheckListClicksPostTheirEvents) {
    ctest::Host host;
    const wxString labels[] = {"Faces", "Plates", "Logos"};
    const wxString tips[] = {"tip 1", "tip 2", "tip 3"};
    auto* list = new MyCheckListBox(host.panel(), 400, wxPoint(10, 10), wxSize(200, 60), 3, labels, tips);
    // Command events travel up from the list to its parent, so a log on the panel sees them.
    kittest::EventLog log(host.panel(), {wxEVT_CHECKLISTBOX, wxEVT_LISTBOX});
    ctest::Pump(80);
    list->Dim(2);
    EXPECT_TRUE(list->IsDimmed(2));

    // The steps build on each other, so their order matters: row 1 is checked by the first,
    // selected by the second, left alone by the third and unchecked by the fourth. The three
    // counts are the events of that step only; selection is the list's value after it.
    struct Step {
        int row, x;
        bool checkedAfter;
        int checkbox, checklist, listbox;
        int selection;
    } steps[] = {
        {1, 60, true, 1, 1, 0, 0},   // label of an unchecked row: checks it
        {1, 60, true, 0, 0, 1, 1},   // label of a checked row: only selects it
        {1, 60, true, 0, 0, 0, 1},   // label of the selected row: nothing
        {1, 8, false, 1, 1, 0, 1},   // box of a checked row: unchecks it
        {2, 60, true, 1, 1, 0, 1},   // a dimmed row keeps working
        {0, 8, true, 1, 1, 0, 1},
        {0, 60, true, 0, 0, 1, 0},   // row 0 is "selected" at first but not shown: this selects it
    };
    int n = 0;
    for (const Step& s : steps) {
        host.Clear();
        log.Clear();
        ctest::PointerAway();
        // Positions are relative to the row's own window. Rows are 18 pixels high, so y = 9 is the
        // middle; x = 8 hits the box and x = 60 the label.
        kittest::RealClick(list->GetEntry(s.row), s.x, 9);
        ctest::Pump(80);
        EXPECT_EQ(s.checkedAfter, list->IsChecked(s.row)) << "step " << n;
        EXPECT_EQ(s.checkbox, host.Count(wxEVT_CHECKBOX, 400)) << "step " << n;
        EXPECT_EQ(s.checklist, log.Count(wxEVT_CHECKLISTBOX)) << "step " << n;
        EXPECT_EQ(s.listbox, log.Count(wxEVT_LISTBOX)) << "step " << n;
        // Whichever of the two events was posted, it has to carry the index of the clicked row.
        for (const auto& e : log.events()) EXPECT_EQ(s.row, e.value) << "step " << n;
        EXPECT_EQ(s.selection, list->GetSelection()) << "step " << n;
        ++n;
    }
    // The shown selection follows the last step.
    EXPECT_TRUE(list->GetEntry(0)->IsSelected());
    EXPECT_FALSE(list->GetEntry(1)->IsSelected());

    wxImage image = ctest::Grab(list);
    // Row 2 starts at y = 36, so this samples y = 40, inside its box.
    EXPECT_TRUE(ctest::Near(GetThemeColor(SPECIAL_COLOR), ctest::PixelAt(image, 4, 18 * 2 + 4)))
        << "checked box of row 2";
    EXPECT_TRUE(ctest::Near(GetThemeColor(DARK_BACKGROUND_COLOR), ctest::PixelAt(image, 150, 9)))
        << "selected row background";
}

TEST_F(CheckControls, AlignmentCellsSelectOnReleaseAndPaintTheirState) {
    ctest::Host host;
    auto* align = new MyAlignmentCtrl(host.panel(), 500, 5, wxPoint(10, 10), wxSize(120, 60), 0);
    EXPECT_EQ(2, align->GetValue());
    // The setter does not take 3 over: the value is 2 before and after.
    align->SetValue(3);
    EXPECT_EQ(2, align->GetValue());
    ctest::Pump(60);

    kittest::RealClick(align, 14, 30);  // cell 0 (rows 15..44)
    ctest::PumpUntil([&] { return host.Count(wxEVT_BUTTON, 500) == 1; }, 1000);
    EXPECT_EQ(0, align->GetValue());
    EXPECT_EQ(1, host.Count(wxEVT_BUTTON, 500));
    // The pointer still rests on the cell after the release, so the hover stays along with the new
    // selection.
    EXPECT_EQ(0, align->GetHoverCell());

    host.Clear();
    kittest::RealClick(align, 40, 55);  // below the cells
    ctest::Pump(60);
    EXPECT_EQ(0, align->GetValue());
    EXPECT_EQ(0, host.Count(wxEVT_BUTTON));

    kittest::RealMove(align, 70, 30);  // hover over cell 2
    ctest::PumpUntil([&] { return align->GetHoverCell() == 2; }, 1000);
    wxImage image = ctest::Grab(align);
    // Cells are 29 pixels square and centred vertically: 31 / 2 gives 15 in whole numbers.
    // Horizontally, cell 1 starts at x = 29 and cell 2 at x = 58, which is why the outline of the
    // hovered cell is sampled at 58 and its inside at 60.
    const int top = (60 - 29) / 2;
    EXPECT_TRUE(ctest::Near(GetThemeColor(DARK_BACKGROUND_COLOR), ctest::PixelAt(image, 2, top + 2)))
        << "the selected cell is filled";
    EXPECT_TRUE(ctest::Near(GetThemeColor(SPECIAL_COLOR), ctest::PixelAt(image, 58, top + 10)))
        << "the hovered cell is outlined";
    EXPECT_TRUE(ctest::Near(host.panel()->GetBackgroundColour(), ctest::PixelAt(image, 60, top + 2)))
        << "inside the hover outline stays clear";

    align->Enable(false);
    image = ctest::Grab(align);
    // The sample at (43, 29) is the middle of cell 1, which is not the selected one, so the
    // disabled colour shows without the selection's fill.
    EXPECT_TRUE(ctest::Near(GetThemeColor(DISABLED_WIDGET_COLOR), ctest::PixelAt(image, 29 + 14, top + 14)));
}

}  // namespace
