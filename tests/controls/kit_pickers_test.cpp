// The file picker (with a fake dialog) and the combo toggle button with its popup list.
#include "controls/check_box.h"
#include "controls/combo_toggle_button.h"
#include "controls/file_picker.h"
#include "controls/theme.h"

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "controls_gui_support.h"
#include "kit_small_support.h"

namespace {

// Stands in for the file dialog: ShowModal returns a prepared result at once and only counts the
// call, so the test can drive the picker without a real modal window.
class FakeChooser : public MyFileChooser {
public:
    FakeChooser(int* shown, int result, wxString path) : shown_(shown), result_(result), path_(std::move(path)) {}
    int ShowModal() override {
        ++*shown_;
        return result_;
    }
    wxString GetPath() const override { return path_; }
    // Changes the answer for later openings. The picker keeps the same chooser, so the test can
    // cancel the first click and accept the second through one object.
    void Answer(int result, const wxString& path) {
        result_ = result;
        path_ = path;
    }

private:
    // Not owned. It points at a local counter of the test, which must be alive whenever ShowModal
    // can run.
    int* shown_;
    int result_;
    wxString path_;
};

class Pickers : public ::testing::Test {
protected:
    // Runs before each test, so the colour checks and hover states do not depend on the theme or
    // pointer position a previous test left behind.
    void SetUp() override {
        ResetThemeState();
        ctest::PointerAway();
    }
};

TEST_F(Pickers, FilePickerReportsOnlyAcceptedChoices) {
    ctest::Host host;
    int shown = 0;
    auto chooser = std::make_unique<FakeChooser>(&shown, wxID_CANCEL, "/home/user/first.mp4");
    // The raw pointer has to be taken before the move, which leaves chooser empty. From then on
    // the picker holds the fake, so this pointer is good only while the picker keeps it.
    FakeChooser* fake = chooser.get();
    auto* picker = new MyFilePickerCtrl(host.panel(), 600, std::move(chooser), wxPoint(20, 20), wxSize(80, 25));
    kittest::EventLog log(host.panel(), {wxEVT_FILEPICKER_CHANGED});
    wxString pickedPath;
    // Skip keeps the event travelling after the path is read. wx tries the latest bound handler
    // first, so without it handlers bound earlier on the panel would not see the event.
    host.panel()->Bind(wxEVT_FILEPICKER_CHANGED, [&](wxFileDirPickerEvent& e) {
        pickedPath = e.GetPath();
        e.Skip();
    });
    // The path was given only to the fake, so the picker has to read it from its chooser before
    // any click.
    EXPECT_EQ("/home/user/first.mp4", picker->GetPath());
    EXPECT_EQ(_("Browse"), picker->GetLabel());

    kittest::RealClick(picker, 30, 12);  // cancelled
    // Nothing is expected to arrive after a cancel, so there is no condition to wait for; a fixed
    // pump gives an unwanted event time to show up.
    ctest::Pump(80);
    EXPECT_EQ(1, shown);
    EXPECT_EQ(0, log.Count(wxEVT_FILEPICKER_CHANGED));
    EXPECT_EQ("/home/user/first.mp4", picker->GetPath());

    // FromUTF8 is needed because a plain narrow literal would be converted by the current locale,
    // and the Cyrillic and umlaut characters could be lost before the picker sees them.
    fake->Answer(wxID_OK, wxString::FromUTF8("/home/user/Видео/clip ü.mkv"));
    kittest::RealClick(picker, 30, 12);
    ctest::PumpUntil([&] { return log.Count(wxEVT_FILEPICKER_CHANGED) == 1; }, 1000);
    EXPECT_EQ(2, shown);
    EXPECT_EQ(fake, picker->GetChooser()) << "one dialog serves every click";
    EXPECT_EQ(1, log.Count(wxEVT_FILEPICKER_CHANGED));
    EXPECT_EQ(600, log.events().front().id);
    EXPECT_EQ(wxString::FromUTF8("/home/user/Видео/clip ü.mkv"), pickedPath);
    EXPECT_EQ(wxString::FromUTF8("/home/user/Видео/clip ü.mkv"), picker->GetPath());
    EXPECT_EQ(0, host.Count(wxEVT_BUTTON)) << "the picker posts no button command";

    picker->Enable(false);
    kittest::RealClick(picker, 30, 12);
    ctest::Pump(80);
    EXPECT_EQ(2, shown) << "a disabled picker does not open";
}

// Covers the constructor that takes a path, message and wildcard instead of a chooser. The test
// never clicks, because that would open a real modal dialog and block.
TEST_F(Pickers, FilePickerMakesItsOwnDialog) {
    ctest::Host host;
    auto* picker = new MyFilePickerCtrl(host.panel(), 601, "/tmp/input.mp4", "Choose a video", "*.mp4",
                                        wxPoint(20, 20), wxSize(80, 25), wxFLP_OPEN | wxFLP_CHANGE_DIR);
    ASSERT_NE(nullptr, picker->GetChooser());
    EXPECT_EQ("/tmp/input.mp4", picker->GetPath());
}

// Fills the whole image with one colour, so that a single sampled pixel is enough to tell which
// row's bitmap is shown.
wxBitmap Square(const wxColour& colour, int side = 20) {
    wxImage image(side, side);
    image.SetRGB(wxRect(0, 0, side, side), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

// Builds a three-row combo with row 702 chosen. The combo is a child of the host's panel, which
// destroys it, so the fixture holds a plain pointer and the host must be declared first.
struct ComboFixture {
    explicit ComboFixture(ctest::Host& host, const wxPoint& pos = wxPoint(40, 40)) {
        // Created before the combo so that errors logged while adding and realizing rows are
        // counted. It is local to the constructor, hence the copy into loggedErrors.
        kittest::ErrorCounter errors;
        combo = new myComboBitmapToggleButton(host.panel(), pos, wxSize(40, 30));
        combo->AddItem(701, Square(*wxRED), "Blur", "3 px", "Blur the faces");
        // The odd row on purpose: its 24 pixel bitmap sets the width of the bitmap column, and its
        // empty second text gives a row without that control.
        combo->AddItem(702, Square(*wxGREEN, 24), "Pixelate", "", "Pixelate the faces");
        combo->AddItem(703, Square(*wxBLUE), "Check", "a longer text", "Tint the faces");
        combo->Realize(702);
        loggedErrors = errors.errors();
        ctest::Pump(80);
    }
    myComboBitmapToggleButton* combo = nullptr;
    int loggedErrors = 0;
};

TEST_F(Pickers, ComboLaysOutItsRowsAndTakesTheChosenRow) {
    ctest::Host host;
    ComboFixture f(host);
    myComboBitmapToggleButton* combo = f.combo;
    EXPECT_EQ(0, f.loggedErrors) << "the missing selection picture is quiet";
    EXPECT_EQ(702, combo->GetId());
    EXPECT_EQ("Pixelate the faces", combo->GetToolTipText());
    const auto& rows = combo->GetItems();
    ASSERT_EQ(3u, rows.size());
    // The indicator control can be null when its picture is missing, so the chosen row has to be
    // found through IsIndicatorShown and not through this pointer.
    EXPECT_EQ(nullptr, rows[0]->GetIndicator());
    EXPECT_TRUE(rows[1]->IsIndicatorShown());
    EXPECT_FALSE(rows[0]->IsIndicatorShown());

    // Columns: the largest bitmap, first text and second text widths; a row without a second
    // text keeps the column.
    int bitmapW = 24;
    int text1W = std::max({rows[0]->GetText1()->GetSize().x, rows[1]->GetText1()->GetSize().x,
                           rows[2]->GetText1()->GetSize().x});
    int text2W = std::max(rows[0]->GetText2()->GetSize().x, rows[2]->GetText2()->GetSize().x);
    EXPECT_EQ(nullptr, rows[1]->GetText2());
    // Row 0 has a 20 pixel bitmap in a 24 pixel column and still starts at 10, so bitmaps are
    // left-aligned; centring would give 12.
    EXPECT_EQ(10, rows[0]->GetBitmapCtrl()->GetPosition().x);
    // The left margin of 10, the 24 pixel column and a gap of 5 put the first text at 39. The
    // second text follows after text1W and another 5, and 5 more close the row, which gives the 25
    // in rowW.
    EXPECT_EQ(bitmapW + 15, rows[1]->GetText1()->GetPosition().x);
    EXPECT_EQ(bitmapW + text1W + 20, rows[2]->GetText2()->GetPosition().x);
    int rowW = bitmapW + text1W + text2W + 25;
    int rowH = rows[0]->GetSize().y;
    EXPECT_GE(rowH, 24 + 10);
    for (auto* row : rows) EXPECT_EQ(wxSize(rowW, rowH), row->GetSize());
    // Rows are stacked without gaps or a border: the popup is exactly three rows high and the
    // third row starts at twice the row height.
    EXPECT_EQ(wxSize(rowW, 3 * rowH), combo->GetPopup()->GetSize());
    EXPECT_EQ(2 * rowH, rows[2]->GetPosition().y);
}

TEST_F(Pickers, ComboCornerOpensTheListAndElsewhereToggles) {
    ctest::Host host(wxSize(500, 400));
    ComboFixture f(host);
    myComboBitmapToggleButton* combo = f.combo;
    // Kept well away from the combo so that the popup does not cover it; the last part of the test
    // needs a click that lands outside the list.
    auto* other = new MyCheckBox(host.panel(), 790, "Elsewhere", wxDefaultSize, *wxBLUE, *wxLIGHT_GREY);
    other->Move(300, 300);
    ctest::Pump(50);

    kittest::RealClick(combo, 10, 10);  // not the corner: toggles
    ctest::PumpUntil([&] { return combo->GetValue(); }, 1000);
    EXPECT_TRUE(combo->GetValue());
    EXPECT_FALSE(combo->GetPopup()->IsShown());
    kittest::RealClick(combo, 10, 10);
    ctest::PumpUntil([&] { return !combo->GetValue(); }, 1000);
    EXPECT_FALSE(combo->GetValue());

    kittest::RealMove(combo, 20, 20);
    kittest::RealClick(combo, 35, 25);  // the lower right corner
    ctest::PumpUntil([&] { return combo->GetPopup()->IsShown(); }, 1000);
    ASSERT_TRUE(combo->GetPopup()->IsShown());
    EXPECT_FALSE(combo->GetValue()) << "opening the list does not toggle";
    // Opens to the right of the button, top-aligned.
    wxRect button = combo->GetScreenRect();
    // GetRight is the last column inside the rectangle, so one more pixel makes the popup touch
    // the button: a 40 pixel button at x = 100 ends at 139 and the list starts at 140.
    EXPECT_EQ(wxPoint(button.GetRight() + 1, button.y), combo->GetPopup()->GetScreenPosition());
    kittest::SaveWindowShot(combo->GetPopup(), "kit-combo-popup");

    // Choosing a row: the button takes its id, tooltip and bitmap, turns on; the list closes.
    kittest::EventLog log(host.panel(), {wxEVT_TOGGLEBUTTON});
    // Drops the toggle events from the clicks above, so the count checked below can come only from
    // choosing a row.
    host.Clear();
    // Clicks the text control inside the row, not the row window itself. A child window gets its
    // own mouse events, so the row has to react to those too.
    kittest::RealClick(combo->GetItems()[2]->GetText1(), 3, 3);
    ctest::PumpUntil([&] { return !combo->GetPopup()->IsShown(); }, 1000);
    EXPECT_FALSE(combo->GetPopup()->IsShown());
    EXPECT_EQ(703, combo->GetId());
    EXPECT_EQ("Tint the faces", combo->GetToolTipText());
    EXPECT_TRUE(combo->GetValue());
    EXPECT_TRUE(combo->GetItems()[2]->IsIndicatorShown());
    EXPECT_FALSE(combo->GetItems()[1]->IsIndicatorShown());
    EXPECT_GE(host.Count(wxEVT_TOGGLEBUTTON, 703), 1);
    wxImage image = ctest::Grab(combo);
    // The button is 40 x 30, so (20, 15) is its centre. The earlier row's bitmap is green, which
    // makes blue proof that the picture was replaced.
    EXPECT_TRUE(ctest::Near(*wxBLUE, ctest::PixelAt(image, 20, 15))) << "the chosen row's bitmap";

    // Choosing the current row again only turns the button on and closes the list.
    combo->SetValue(false);
    kittest::RealClick(combo, 35, 25);
    ctest::PumpUntil([&] { return combo->GetPopup()->IsShown(); }, 1000);
    ASSERT_TRUE(combo->GetPopup()->IsShown());
    // At (2, 2) the click hits the row's own background, left of the bitmap that starts at x = 10.
    // The button was switched off first, so a true value afterwards must come from this choice.
    kittest::RealClick(combo->GetItems()[2], 2, 2);
    ctest::PumpUntil([&] { return !combo->GetPopup()->IsShown(); }, 1000);
    EXPECT_EQ(703, combo->GetId());
    EXPECT_TRUE(combo->GetValue());

    // An outside click closes the list and still reaches the window under the pointer.
    kittest::RealClick(combo, 35, 25);
    ctest::PumpUntil([&] { return combo->GetPopup()->IsShown(); }, 1000);
    ASSERT_TRUE(combo->GetPopup()->IsShown());
    host.Clear();
    kittest::RealClick(other, 8, 8);
    // One click has two effects, closing the list and toggling the check box, and they need not
    // arrive together, so the wait covers both.
    ctest::PumpUntil([&] { return !combo->GetPopup()->IsShown() && other->GetValue(); }, 1500);
    EXPECT_FALSE(combo->GetPopup()->IsShown());
    EXPECT_TRUE(other->GetValue()) << "the closing click is not lost";
    EXPECT_EQ(703, combo->GetId());
}

TEST_F(Pickers, ComboPopupStaysOnTheScreenNearItsEdges) {
    wxRect screen = wxDisplay(0u).GetGeometry();
    ctest::Host host(wxSize(200, 150));
    // The combo's right edge is at 150 + 40 = 190 in the panel, which leaves roughly 20 pixels to
    // the screen edge. A row needs at least 24 + 25 = 49 pixels plus its texts, so the list cannot
    // fit on the right.
    host.frame()->Move(screen.GetRight() - 210, screen.GetBottom() - 200);
    ctest::Pump(150);
    ComboFixture f(host, wxPoint(150, 100));
    myComboBitmapToggleButton* combo = f.combo;
    kittest::RealClick(combo, 35, 25);
    ctest::PumpUntil([&] { return combo->GetPopup()->IsShown(); }, 1000);
    ASSERT_TRUE(combo->GetPopup()->IsShown());
    wxRect popup = combo->GetPopup()->GetScreenRect();
    wxRect button = combo->GetScreenRect();
    EXPECT_TRUE(screen.Contains(popup)) << popup.x << "," << popup.y << " " << popup.width << "x" << popup.height;
    EXPECT_EQ(button.x - popup.width, popup.x) << "opens to the left";
    // Closes the list while the host still exists, so that no open popup is left during teardown.
    combo->GetPopup()->Dismiss();
    ctest::Pump(50);
}

TEST_F(Pickers, ComboPaintsTheTriangleInThemeColours) {
    ctest::Host host;
    ComboFixture f(host);
    myComboBitmapToggleButton* combo = f.combo;
    const int w = 40, h = 30;
    wxImage image = ctest::Grab(combo);
    // Bottom row of the triangle: y = h - 5, x from w - 12 to w - 5.
    EXPECT_TRUE(ctest::Near(GetThemeColor(DARK_BACKGROUND_COLOR), ctest::PixelAt(image, w - 6, h - 5)));
    kittest::RealMove(combo, 20, 20);
    // Moves from the plain part of the button into the corner, so the arrow's hover state has to
    // change on motion inside the button, without a new entry.
    kittest::RealMove(combo, 34, 24);
    ctest::PumpUntil([&] { return combo->IsOverArrow(); }, 1000);
    image = ctest::Grab(combo);
    EXPECT_TRUE(ctest::Near(GetThemeColor(SPECIAL_COLOR), ctest::PixelAt(image, w - 6, h - 5)));
    ctest::PointerAway();
    // With the pointer away the hover colour no longer applies. Switched on, the colours trade
    // places: the face takes the dark background and the triangle the window background.
    combo->SetValue(true);
    image = ctest::Grab(combo);
    EXPECT_TRUE(ctest::Near(GetThemeColor(WINDOW_BACKGROUND_COLOR), ctest::PixelAt(image, w - 6, h - 5)));
    EXPECT_TRUE(ctest::Near(GetThemeColor(DARK_BACKGROUND_COLOR), ctest::PixelAt(image, 3, 3)));
}

}  // namespace
