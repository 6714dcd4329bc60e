// The bitmap picker family: the grid arithmetic, the popup's size and placement, the size rule for
// added bitmaps, the grip's clamp, and real clicks that open the popup and pick a cell.
#include "controls/bitmap_picker.h"
#include "controls/bitmap_picker_panel.h"
#include "controls/theme.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include "controls_gui_support.h"
#include "kit_small_support.h"

namespace {

// Unlike a fixture that holds a window, this one only resets the theme and parks the pointer; each
// test makes the Host it needs.
class KitBitmapPicker : public ::testing::Test {
protected:
    void SetUp() override {
        ResetThemeState();
        ctest::PointerAway();
    }
};

wxBitmap Square(int w, int h, unsigned char shade) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), shade, 255 - shade, 90);
    return wxBitmap(image);
}

// Cells of 32 pixels with a gap of 4 repeat every 36 pixels, starting after a margin of 2. The
// expected numbers below follow from that.
BitmapGridGeometry Grid(int count) {
    BitmapGridGeometry g;
    g.bw = 32;
    g.bh = 32;
    g.sx = 4;
    g.sy = 4;
    g.mx = 2;
    g.my = 2;
    g.count = count;
    return g;
}

TEST(BitmapGridGeometry, ColumnsRowsAndHits) {
    const BitmapGridGeometry g = Grid(10);
    EXPECT_EQ(4, g.ColumnCount(150));
    // Ten cells in four columns fill rows of 4, 4 and 2. Zero columns are treated as one, which
    // gives ten rows.
    EXPECT_EQ(3, g.RowCount(4));
    EXPECT_EQ(10, g.RowCount(0));
    // Three rows of 36 plus both margins, less the gap after the last row, make 108.
    EXPECT_EQ(3 * 36 + 4 - 4, g.VirtualHeight(150));
    struct Hit {
        int x, y, index;
    };
    // For (111, 40), column 3 starts at 2 + 3 * 36 = 110 and row 1 at 38, so the index is 1 * 4 +
    // 3 = 7. Row 2 starts at 74 and that pixel already hits cell 8, whereas the grid's outer edge
    // at 2 does not hit cell 0.
    const Hit hits[] = {
        {3, 3, 0},     {33, 33, 0},  {34, 10, -1},  // right of cell 0: the gap
        {39, 10, 1},   {2, 10, -1},  {10, 2, -1},   // the grid's left and top edges are outside
        {111, 40, 7},  {10, 74, 8},  {45, 80, 9},
        {80, 80, -1},   // row 2, column 2 would be index 10: past the last cell
        {10, 115, -1},  // below the last row
    };
    for (const Hit& h : hits) EXPECT_EQ(h.index, g.HitTest(150, h.x, h.y)) << h.x << "," << h.y;
    BitmapGridGeometry flat = Grid(3);
    flat.bw = 0;
    flat.sx = 0;
    EXPECT_EQ(146, flat.ColumnCount(150)) << "a zero cell width counts as one pixel, no division by zero";
}

TEST(BitmapPickerSizes, PopupClientSizeForCounts) {
    struct Case {
        int count, height;
    };
    // Four cells go in a row and each row takes 36 pixels, so 5 cells need 72 plus the fixed 9.
    // Sixteen cells would need 144, but the row area stops at 126, three and a half rows, and 40
    // cells get the same height.
    const Case cases[] = {{0, 4 + 5}, {4, 36 + 4 + 5}, {5, 2 * 36 + 4 + 5}, {12, 3 * 36 + 4 + 5}, {16, 126 + 4 + 5},
                          {40, 126 + 4 + 5}};
    for (const Case& c : cases) {
        const wxSize size = MyBitmapPicker::PopupClientSize(c.count, 32, 32, 4, 4);
        EXPECT_EQ(164, size.x);
        EXPECT_EQ(c.height, size.y) << c.count;
    }
}

TEST(BitmapPickerSizes, PopupPlacementStaysInTheWorkArea) {
    const wxRect area(0, 0, 1000, 800);
    const wxSize popup(164, 140);
    struct Case {
        wxRect picker;
        wxPoint expected;
        const char* what;
    };
    // bitmap at (4, 4) in the picker; bw = bh = 32, sx = 4, my = 2
    const Case cases[] = {
        {wxRect(100, 100, 40, 40), wxPoint(100 + 4 + 36, 100 + 4 - 2 - 4), "beside the bitmap"},
        {wxRect(900, 100, 40, 40), wxPoint(900 + 4 + 36 - 8 - 32 - 164, 98), "flipped to the left"},
        {wxRect(100, 750, 40, 40), wxPoint(140, 750 + 4 - 2 + 32 + 2 - 140), "raised to the bitmap's bottom"},
        {wxRect(0, 0, 40, 40), wxPoint(40, 0), "never above the top edge"},
    };
    // In the flipped case the popup would start at 940 and end at 1104, past the area's 1000, so
    // it moves left to 736. In the raised case it would run from 748 to 888, past 800, so its top
    // becomes 646. In the last case the top works out as -2 and is held at 0.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, BitmapPopupPosition(c.picker, wxPoint(4, 4), popup, area, 32, 32, 4, 2)) << c.what;
    // Too wide for either side: clamped to the left edge.
    EXPECT_EQ(0, BitmapPopupPosition(wxRect(150, 100, 40, 40), wxPoint(4, 4), wxSize(900, 100), area, 32, 32, 4, 2).x);
}

TEST_F(KitBitmapPicker, AddedBitmapsMustFitTheCell) {
    ctest::Host host;
    // The picker lives on the stack and is declared after the host, so it is destroyed first and
    // detaches from the panel before the frame is torn down. The opposite order would have the
    // panel delete it too.
    MyBitmapPicker picker(host.panel(), 4, 61, 32, 32, 4, 4, 2, 2, wxPoint(10, 10), wxSize(60, 40));
    MyBitmapPickerPanel* panel = picker.GetPopup()->GetPanel();
    EXPECT_EQ(0, picker.AddBitmap(Square(32, 32, 10)));
    // A refused bitmap still takes up an index, and its slot holds an invalid bitmap. Later
    // indices therefore match the order of the calls.
    EXPECT_EQ(1, picker.AddBitmap(Square(32, 20, 20)));
    EXPECT_EQ(2, picker.AddBitmap(Square(16, 16, 30)));
    EXPECT_TRUE(panel->GetBitmap(0)->IsOk());
    EXPECT_FALSE(panel->GetBitmap(1)->IsOk()) << "a height that does not fit is refused as well";
    EXPECT_FALSE(panel->GetBitmap(2)->IsOk());
    EXPECT_EQ(nullptr, panel->GetBitmap(3));
    EXPECT_EQ(2, panel->GetMax());
    picker.SetValue(5);
    EXPECT_EQ(0, picker.GetValue()) << "out of range: ignored";
    // The slot of a refused bitmap can still be selected, because only the index range is checked.
    picker.SetValue(2);
    EXPECT_EQ(2, picker.GetValue());
}

TEST_F(KitBitmapPicker, AlignmentPlacesTheBitmap) {
    ctest::Host host;
    MyBitmapPicker left(host.panel(), 1, wxID_ANY, 32, 32, 4, 4, 2, 2, wxDefaultPosition, wxSize(100, 40), 0);
    MyBitmapPicker right(host.panel(), 1, wxID_ANY, 32, 32, 4, 4, 2, 2, wxDefaultPosition, wxSize(100, 40), 2);
    MyBitmapPicker centre(host.panel(), 1, wxID_ANY, 32, 32, 4, 4, 2, 2, wxDefaultPosition, wxSize(100, 40), 7);
    int x = 0, y = 0;
    left.GetBitmapPosition(100, 40, &x, &y);
    EXPECT_EQ(wxPoint(4, 4), wxPoint(x, y));
    // Either output pointer may be null when just one coordinate is wanted. The right-aligned x is
    // 100 - 32 - 4 = 64.
    right.GetBitmapPosition(100, 40, &x, nullptr);
    EXPECT_EQ(64, x);
    // An alignment of 7 is centred like this: (101 - 32) / 2 and (41 - 32) / 2 round down to 34
    // and 4.
    centre.GetBitmapPosition(101, 41, &x, &y);
    EXPECT_EQ(wxPoint(34, 4), wxPoint(x, y));
}

TEST_F(KitBitmapPicker, AClickOpensThePopupAndAPickPostsTheIndex) {
    ctest::Host host(wxSize(400, 300));
    // This picker is created with new and left to the panel, which deletes its children.
    auto* picker = new MyBitmapPicker(host.panel(), 10, 62, 32, 32, 4, 4, 2, 2, wxPoint(20, 20), wxSize(60, 44));
    for (int i = 0; i < 10; ++i) picker->AddBitmap(Square(32, 32, static_cast<unsigned char>(20 * i)));
    picker->UpdatePopupLayout();
    ctest::Pump(80);
    MyBitmapPickerPopup* popup = picker->GetPopup();
    MyBitmapPickerPanel* panel = popup->GetPanel();

    kittest::RealClick(picker, 30, 22);
    ASSERT_TRUE(ctest::PumpUntil([&] { return popup->IsShown(); }, 1500));
    const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
    EXPECT_TRUE(screen.Contains(popup->GetScreenRect()));
    kittest::SaveWindowShot(popup, "kit-bitmap-picker-popup");

    // Half a cell is added so that the click lands in the middle of cell 2, away from its edges.
    const wxPoint cell2 = panel->CellPosition(2) + wxPoint(16, 16);
    kittest::RealClick(panel, cell2.x, cell2.y);
    ASSERT_TRUE(ctest::PumpUntil([&] { return host.Count(wxEVT_BUTTON) == 1; }, 1500));
    EXPECT_EQ(1, host.Count(wxEVT_BUTTON, 62)) << "the pick carries the picker's id";
    EXPECT_EQ(2, picker->GetValue());
    EXPECT_TRUE(popup->IsShown()) << "a single click keeps the popup open";

    kittest::RealClick(panel, cell2.x, cell2.y);  // the selected cell again
    // An offset of 34 from the cell's left edge lies inside the gap, which runs from 32 to 36.
    const wxPoint gap = panel->CellPosition(1) + wxPoint(33 + 1, 10);
    kittest::RealClick(panel, gap.x, gap.y);  // between two cells
    ctest::Pump(100);
    // Neither click may post, so the count is still the 1 from the first pick.
    EXPECT_EQ(1, host.Count(wxEVT_BUTTON));

    kittest::RealKey(WXK_ESCAPE);
    ASSERT_TRUE(ctest::PumpUntil([&] { return !popup->IsShown(); }, 1500));
    EXPECT_TRUE(picker->IsArmed()) << "Escape leaves the picker ready to open again";
    kittest::RealClick(picker, 30, 22);
    EXPECT_TRUE(ctest::PumpUntil([&] { return popup->IsShown(); }, 1500));
    popup->Dismiss();
    ctest::Pump(60);
}

TEST_F(KitBitmapPicker, GripStopsAtTheMinimumAndSticks) {
    ctest::Host host;
    MyBitmapPicker picker(host.panel(), 8, wxID_ANY, 32, 32, 4, 4, 2, 2, wxPoint(10, 10), wxSize(60, 40));
    MyBitmapPickerPopup* popup = picker.GetPopup();
    const wxSize minimum = popup->WindowToClientSize(popup->GetMinSize());
    EXPECT_EQ(wxSize(32 + 37, 3 * 32), minimum);
    popup->SetClientSize(200, 200);
    MyBitmapPickerGrip* grip = popup->GetGrip();
    // The drag starts at (500, 500) with a client size of 200 by 200, so moving the pointer by
    // (20, 10) gives 220 by 210.
    grip->StartDrag(wxPoint(500, 500));
    grip->DragTo(wxPoint(520, 510));
    EXPECT_EQ(wxSize(220, 210), popup->GetClientSize());
    grip->DragTo(wxPoint(100, 100));  // far past the minimum
    EXPECT_EQ(minimum, popup->GetClientSize());
    grip->DragTo(wxPoint(200, 200));  // back, but not yet past where the limit was reached
    EXPECT_EQ(minimum, popup->GetClientSize());
    // Growth resumes from (520, 510), the last pointer position before the limit was hit, so (530,
    // 520) adds 10 each way to the minimum. Measured from the start of the drag it would have been
    // 230 by 220.
    grip->DragTo(wxPoint(530, 520));
    EXPECT_EQ(minimum + wxSize(10, 10), popup->GetClientSize());
}

}  // namespace
