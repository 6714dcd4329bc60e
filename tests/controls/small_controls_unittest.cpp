// Pure geometry and value rules of the check, pick and slider controls and the kit's windows.
#include "controls/alignment_ctrl.h"
#include "controls/check_box.h"
#include "controls/combo_toggle_button.h"
#include "controls/file_picker.h"
#include "controls/modeless_dialog.h"
#include "controls/range_slider.h"
#include "controls/slider_2d.h"
#include "controls/tab_art.h"
#include "controls/value_mixin.h"

#include <gtest/gtest.h>

#include <wx/filedlg.h>

namespace {

TEST(ValueMixin, ConstructionClampsAndSettersKeepTheRange) {
    struct Case {
        int value, bound, min, max, expected;
    } cases[] = {{5, 2, 0, 2, 2}, {-1, 2, 0, 2, 0}, {1, 2, 0, 2, 1}, {-3, -5, -5, 0, -3}, {4, -5, -5, 0, 0}};
    for (const Case& c : cases) {
        MyCtrlBase<int> v(c.value, c.bound);
        EXPECT_EQ(c.expected, v.GetValue()) << c.value << " " << c.bound;
        EXPECT_EQ(c.min, v.GetMin());
        EXPECT_EQ(c.max, v.GetMax());
    }
    MyCtrlBase<int> v(2, 2);
    v.SetValue(3);  // outside: ignored
    EXPECT_EQ(2, v.GetValue());
    v.SetMin(3);  // above max: ignored
    EXPECT_EQ(0, v.GetMin());
    v.SetMax(1);  // lowers the value with it
    EXPECT_EQ(1, v.GetMax());
    EXPECT_EQ(1, v.GetValue());
    v.SetMax(-1);  // below min: ignored
    EXPECT_EQ(1, v.GetMax());
    v.SetMin(1);
    EXPECT_EQ(1, v.GetValue());
    v.SetValue(0);  // below the new min: ignored
    EXPECT_EQ(1, v.GetValue());
}

TEST(AlignmentCells, HitTestTable) {
    struct Case {
        int alignment;
        wxSize client;
        wxPoint p;
        int cell;
    } cases[] = {
        {0, {100, 29}, {0, 0}, 0},       {0, {100, 29}, {29, 10}, 0},  // border point: left cell
        {0, {100, 29}, {30, 10}, 1},     {0, {100, 29}, {58, 10}, 1},   {0, {100, 29}, {87, 29}, 2},
        {0, {100, 29}, {88, 10}, -1},    {0, {100, 80}, {10, 70}, -1},  // below the cells
        {0, {100, 80}, {10, 25}, 0},     {wxALIGN_RIGHT, {100, 29}, {12, 5}, -1},
        {wxALIGN_RIGHT, {100, 29}, {13, 5}, 0}, {wxALIGN_RIGHT, {100, 29}, {99, 5}, 2},
        {wxALIGN_CENTER, {101, 29}, {7, 5}, 0}, {wxALIGN_CENTER, {101, 29}, {6, 5}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.cell, MyAlignmentCtrl::CellAt(c.alignment, c.client, c.p))
            << c.alignment << " " << c.p.x << "," << c.p.y << " in " << c.client.x << "x" << c.client.y;
}

TEST(ComboPopup, PlacementStaysOnTheScreen) {
    const wxRect screen(0, 0, 1000, 800);
    struct Case {
        wxSize popup;
        wxRect button;
        wxPoint expected;
    } cases[] = {
        {{200, 100}, {100, 100, 30, 30}, {130, 100}},   // right of the button, top-aligned
        {{200, 100}, {800, 100, 30, 30}, {600, 100}},   // does not fit right: opens to the left
        {{200, 100}, {100, 750, 30, 30}, {130, 680}},   // does not fit below the top: bottom-aligned
        {{200, 100}, {800, 750, 30, 30}, {600, 680}},   // both
        {{900, 100}, {500, 100, 30, 30}, {0, 100}},     // past the left screen edge: moved back on
        {{200, 900}, {100, 10, 30, 30}, {130, 0}},      // taller than the screen: top edge kept
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, ComboPopupPosition(c.popup, c.button, screen)) << c.button.x << "," << c.button.y;
    }
    EXPECT_TRUE(myComboBitmapToggleButton::InArrowArea(wxSize(40, 30), wxPoint(28, 18)));
    EXPECT_FALSE(myComboBitmapToggleButton::InArrowArea(wxSize(40, 30), wxPoint(27, 18)));
    EXPECT_FALSE(myComboBitmapToggleButton::InArrowArea(wxSize(40, 30), wxPoint(39, 17)));
}

TEST(RangeSliderGeometry, ThumbChoiceAndPositions) {
    using T = MyRangeSlider::Thumb;
    struct Case {
        int v, low, high;
        T thumb;
    } cases[] = {{2, 5, 10, T::Low}, {5, 5, 10, T::Low}, {12, 5, 10, T::High}, {10, 5, 10, T::High},
                 {7, 5, 10, T::Low}, {8, 5, 10, T::High}, {7, 4, 10, T::High},  // exactly between: high
                 {5, 5, 5, T::Low}};
    for (const Case& c : cases) EXPECT_EQ(c.thumb, MyRangeSlider::ThumbForPress(c.v, c.low, c.high)) << c.v;
    EXPECT_EQ(9, MyRangeSlider::ThumbX(0, 0, 100, 218));
    EXPECT_EQ(209, MyRangeSlider::ThumbX(100, 0, 100, 218));
    EXPECT_EQ(109, MyRangeSlider::ThumbX(50, 0, 100, 218));
    // An empty range neither divides by zero nor leaves the track.
    EXPECT_EQ(9, MyRangeSlider::ThumbX(7, 7, 7, 218));
    EXPECT_EQ(7, MyRangeSlider::ValueFromPosition(150, 7, 7, 218));
    EXPECT_EQ(50, MyRangeSlider::ValueFromPosition(109, 0, 100, 218));
    EXPECT_EQ(0, MyRangeSlider::ValueFromPosition(-20, 0, 100, 218));
    EXPECT_EQ(100, MyRangeSlider::ValueFromPosition(500, 0, 100, 218));
    // Too narrow for a track: the minimum, inside the range.
    EXPECT_EQ(10, MyRangeSlider::ValueFromPosition(5, 10, 20, 12));
}

TEST(Slider2dGeometry, KnobValuesFineDragAndWheel) {
    const wxSize client(120, 125);  // area 100 x 100 from (10, 15)
    EXPECT_EQ(wxPoint(10, 115), MySlider2d::KnobPosition(0, 0, 100, 0, 0, 100, client));
    EXPECT_EQ(wxPoint(110, 15), MySlider2d::KnobPosition(100, 0, 100, 100, 0, 100, client));
    EXPECT_EQ(wxPoint(60, 65), MySlider2d::KnobPosition(50, 0, 100, 50, 0, 100, client));
    // Empty ranges stay at the area's start.
    EXPECT_EQ(wxPoint(10, 115), MySlider2d::KnobPosition(3, 3, 3, 4, 4, 4, client));
    int x = 0, y = 0;
    MySlider2d::ValuesFromPosition(wxPoint(60, 65), client, 0, 100, 0, 100, x, y);
    EXPECT_EQ(50, x);
    EXPECT_EQ(50, y);
    MySlider2d::ValuesFromPosition(wxPoint(10, 15), client, 0, 100, 0, 100, x, y);
    EXPECT_EQ(0, x);
    EXPECT_EQ(100, y);  // y grows upwards
    MySlider2d::ValuesFromPosition(wxPoint(500, 500), client, 0, 100, -10, 10, x, y);
    EXPECT_EQ(100, x);
    EXPECT_EQ(-10, y);
    MySlider2d::ValuesFromPosition(wxPoint(5, 5), wxSize(15, 20), 3, 9, 4, 8, x, y);
    EXPECT_EQ(3, x);
    EXPECT_EQ(4, y);
    // Half a unit per pixel; upwards increases y.
    EXPECT_EQ(55, MySlider2d::FineX(110, 100, 50, 0, 100));
    EXPECT_EQ(45, MySlider2d::FineY(110, 100, 50, 0, 100));
    EXPECT_EQ(55, MySlider2d::FineY(90, 100, 50, 0, 100));
    EXPECT_EQ(100, MySlider2d::FineX(1000, 0, 50, 0, 100));
    struct Wheel {
        bool shift, control;
        wxPoint delta;  // for step +1
    } wheels[] = {{false, false, {1, 0}}, {true, false, {1, -1}}, {false, true, {0, -1}}, {true, true, {-1, -1}}};
    for (const Wheel& w : wheels) {
        EXPECT_EQ(w.delta, MySlider2d::WheelDelta(1, w.shift, w.control)) << w.shift << w.control;
        EXPECT_EQ(-w.delta, MySlider2d::WheelDelta(-1, w.shift, w.control)) << w.shift << w.control;
    }
}

TEST(ModelessDialogPlacement, KeepsTheRectangleOnTheScreen) {
    const wxRect screen(0, 0, 1000, 800);
    struct Case {
        wxRect in, out;
    } cases[] = {
        {{100, 100, 300, 200}, {100, 100, 300, 200}},
        {{900, 700, 300, 200}, {700, 600, 300, 200}},
        {{-50, -20, 300, 200}, {0, 0, 300, 200}},
        {{10, 10, 1200, 900}, {0, 0, 1000, 800}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, MyModelessDialog::KeepOnScreen(c.in, screen));
}

TEST(FilePickerStyle, PickerFlagsMapToDialogFlags) {
    struct Case {
        long picker, dialog;
    } cases[] = {
        {wxFLP_OPEN, wxFD_OPEN},
        {wxFLP_SAVE | wxFLP_OVERWRITE_PROMPT, wxFD_SAVE | wxFD_OVERWRITE_PROMPT},
        {wxFLP_OPEN | wxFLP_FILE_MUST_EXIST, wxFD_OPEN | wxFD_FILE_MUST_EXIST},
        // The working folder is never changed by the picker; other bits are dropped.
        {wxFLP_OPEN | wxFLP_CHANGE_DIR | wxFLP_USE_TEXTCTRL, wxFD_OPEN},
    };
    for (const Case& c : cases) EXPECT_EQ(c.dialog, MyFilePickerCtrl::DialogStyleFor(c.picker)) << c.picker;
}

TEST(TabArtSizing, FixedTabWidthTable) {
    struct Case {
        int strip;
        size_t tabs;
        unsigned flags;
        int width;
    } cases[] = {
        {500, 4, 0x400, 120},          // (500 - 0 - 4 - 16) / 4
        {500, 4, 0, 124},
        {500, 4, 0x400 | 0x200, 116},  // close and window-list buttons
        {500, 0, 0x400, 100},          // no tabs: the default width
        {60, 10, 0x400, MyTabArt::kMinFixedTabWidth},  // narrow strip: never below the minimum
        {0, 3, 0, MyTabArt::kMinFixedTabWidth},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.width, MyTabArt::FixedTabWidth(c.strip, c.tabs, c.flags, 16, 16)) << c.strip << " " << c.tabs;
}

TEST(CheckBoxSize, FitsTheLabel) {
    EXPECT_EQ(wxSize(16, 18), MyCheckBox::FittedSize(0));
    EXPECT_EQ(wxSize(62, 16), MyCheckBox::FittedSize(40));
}

}  // namespace
