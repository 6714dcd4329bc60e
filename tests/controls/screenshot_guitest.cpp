// One of each control in the Dark and the Light theme, saved as PNG artifacts for a person to look at.
#include "controls/bitmap_buttons.h"
#include "controls/bitmap_toggle_buttons.h"
#include "controls/dialog_title_bar.h"
#include "controls/message_box.h"
#include "controls/radio_button.h"
#include "controls/scroll_bar.h"
#include "controls/slider.h"
#include "controls/spin_ctrl.h"
#include "controls/static_text.h"
#include "controls/text_button.h"
#include "controls/text_ctrl.h"
#include "controls/theme.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/graphics.h>

#include "controls_gui_support.h"
#include "gui_support.h"
#include "test_support.h"

namespace {

// A small picture drawn in code (the program's own bitmaps live in its resources).
wxBitmap MakeIcon(const wxColour& colour, int size = 16) {
    wxImage image(size, size);
    image.InitAlpha();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Offsets are doubled so that the centre of an even size, which falls between two
            // pixels, stays a whole number. For size 16, x = 7 gives -1 and x = 8 gives 1.
            int dx = 2 * x - size + 1, dy = 2 * y - size + 1;
            // The radius is doubled as well: 14 for size 16, that is 7 pixels. Column 0 has dx =
            // -15 and stays outside, while column 1 with dx = -13 reaches inside, so a one-pixel
            // transparent rim remains.
            bool inside = dx * dx + dy * dy <= (size - 2) * (size - 2);
            image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
            image.SetAlpha(x, y, inside ? 255 : 0);
        }
    return wxBitmap(image);
}

// Draws an X: only the two diagonals are opaque, and they cross at (4, 4).
wxBitmap MakeCloseIcon() {
    wxImage image(9, 9);
    image.InitAlpha();
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            image.SetRGB(x, y, 230, 230, 230);
            image.SetAlpha(x, y, (x == y || x == 8 - y) ? 255 : 0);
        }
    return wxBitmap(image);
}

// Builds and shows the whole window in its constructor, reading theme colours on the way, so the
// theme must be selected before a Gallery is created. The controls belong to their parent windows
// and go with the frame, which makes the stored pointers valid only during the Gallery's life.
class Gallery {
public:
    Gallery() {
        // Without a border, positions in the panel can be used directly as pixel positions in the
        // frame's picture.
        frame = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(40, 40), wxDefaultSize, wxBORDER_NONE);
        frame->SetClientSize(440, 330);
        panel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(440, 330));
        panel->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));

        // The close picture is set on the class, not on one bar, and is in place before the bar is
        // created.
        myDialogTitleBar::SetCloseBitmap(MakeCloseIcon());
        bar = new myDialogTitleBar(panel, MakeIcon(GetThemeColor(SPECIAL_COLOR), 11), _("Export video"),
                                   wxSize(440, 15));
        bar->SetPosition(wxPoint(0, 0));

        new MyTextButton(panel, wxID_OK, _("OK"), wxPoint(10, 30), wxSize(50, 29));
        disabledButton = new MyTextButton(panel, wxID_CANCEL, _("Cancel"), wxPoint(70, 30), wxSize(50, 29));
        disabledButton->Enable(false);
        new MyBitmapButton1(panel, wxID_ANY, MakeIcon(wxColour(230, 120, 40)), wxPoint(130, 32), wxSize(24, 24),
                            GetThemeColor(SPECIAL_COLOR));
        new MyBitmapButton2(panel, wxID_ANY, MakeIcon(wxColour(60, 170, 90)), wxPoint(160, 32), wxSize(24, 24));
        auto* on = new MyBitmapToggleButton1(panel, wxID_ANY, MakeIcon(wxColour(200, 60, 60)),
                                             MakeIcon(wxColour(120, 120, 120)), wxPoint(190, 32), wxSize(24, 24),
                                             false);
        on->SetValue(true);
        auto* toggle2 = new MyBitmapToggleButton2(panel, wxID_ANY, MakeIcon(wxColour(90, 140, 220)), wxNullBitmap,
                                                  wxPoint(220, 32), wxSize(24, 24));
        toggle2->SetValue(true);
        auto* flat = new MyBitmapButton1(panel, wxID_ANY, MakeIcon(wxColour(230, 120, 40)), wxPoint(250, 32),
                                         wxSize(24, 24), GetThemeColor(SPECIAL_COLOR));
        flat->Enable(false);

        const wxString effects[] = {_("Check"), _("Blur"), _("Pixelate")};
        auto* radio = new MyRadioButton(panel, 113, 3, effects, wxPoint(10, 72));
        radio->SetSelection(1);
        const wxString zoom[] = {_("Fit"), _("1:1")};
        auto* radioOff = new MyRadioButton(panel, 206, 2, zoom, wxPoint(100, 72));
        radioOff->SetSelection(0);
        radioOff->Enable(false);

        new MySlider(panel, wxID_ANY, _("Strength"), 60, 0, 100, wxPoint(180, 70), wxSize(240, 30), 1, true);
        auto* centred = new MySlider(panel, wxID_ANY, _("Position"), 25, 0, 100, wxPoint(180, 102), wxSize(240, 30), 0, true);
        centred->SetValueText("25 %");
        auto* off = new MySlider(panel, wxID_ANY, _("Feather"), 30, 0, 100, wxPoint(180, 134), wxSize(240, 30), 2, true);
        off->Enable(false);
        // The edge case of a slider whose minimum, maximum and value are all 1, with an empty
        // label.
        new MySlider(panel, wxID_ANY, "", 1, 1, 1, wxPoint(180, 166), wxSize(240, 14), 0, false);

        new MyStaticText(panel, _("Frame 120 of 2500 - a status text that is too long to fit"), wxPoint(10, 140),
                         wxSize(160, 14));
        auto* text = new MyTextCtrl(panel, wxID_ANY, "output.mp4", wxPoint(10, 190), wxSize(120, 14), 8);
        (void)text;
        (new MySpinCtrl(panel, wxID_ANY, 25, 1, 100, wxSize(60, 14), 8))->SetPosition(wxPoint(140, 190));
        (new MySpinCtrl(panel, wxID_ANY, 7, 0, 255, wxSize(60, 16), 8))->SetPosition(wxPoint(210, 189));

        target = new wxScrolled<wxPanel>(panel, wxID_ANY, wxPoint(10, 220), wxSize(200, 100));
        target->SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
        // Vertical scrolling goes in steps of 10 pixels; a rate of 0 turns horizontal scrolling
        // off.
        target->SetScrollRate(0, 10);
        target->SetVirtualSize(200, 400);
        for (int i = 0; i < 12; ++i)
            new MyStaticText(target, wxString::Format(_("List entry %d"), i + 1), wxPoint(6, 4 + 18 * i),
                             wxSize(180, 14));
        scrollBar = new MyScrollBar<wxPanel>(panel, target, wxPoint(212, 220), wxSize(7, 100));
        scrollBar->SetThumbColour(GetThemeColor(SCROLLBAR_COLOR));
        frame->Show();
        // Keeps the pointer from resting on a control, which could show it in its hover look.
        ctest::PointerAway();
        ctest::Pump(200);
        // The -1 leaves the horizontal position alone. Eight steps of 10 move the list by 80
        // pixels, within the 300 that a 400-pixel content allows in a 100-pixel view, so the fifth
        // entry, placed at y 76, is cut by the upper edge.
        target->Scroll(-1, 8);
        // Brings the thumb in line with the position just set from code, before the picture is
        // taken.
        scrollBar->UpdateThumb();
        scrollBar->Refresh();
        ctest::Pump(400);  // also lets GTK's colour transitions of the entries finish
    }
    ~Gallery() {
        // The frame is deleted later by the event loop, so the pump lets it go before the next
        // window is shown.
        frame->Destroy();
        ctest::Pump(30);
    }
    wxFrame* frame;
    wxPanel* panel;
    myDialogTitleBar* bar;
    MyTextButton* disabledButton;
    wxScrolled<wxPanel>* target;
    MyScrollBar<wxPanel>* scrollBar;
};

class Screenshot : public ::testing::TestWithParam<const char*> {};

// The theme is reset and selected before any control exists. The gallery lives in its own block so
// that it is gone when the dialog opens.
TEST_P(Screenshot, EveryControlInTheme) {
    ResetThemeState();
    ASSERT_TRUE(SelectTheme(GetParam()));
    {
        Gallery gallery;
        wxImage image = ctest::Grab(gallery.frame);
        // The theme's background behind the controls and the disabled button's frame.
        EXPECT_TRUE(ctest::Near(GetThemeColor(WINDOW_BACKGROUND_COLOR), ctest::PixelAt(image, 430, 300)));
        // The title bar is 15 pixels high, so y = 7 is its middle row; x = 300 is meant to lie
        // beyond the title text.
        EXPECT_TRUE(ctest::Near(GetThemeColor(DARK_BACKGROUND_COLOR), ctest::PixelAt(image, 300, 7)));
        // This is the top left corner of the disabled Cancel button, which was placed at (70, 30).
        EXPECT_TRUE(ctest::Near(GetThemeColor(DISABLED_WIDGET_COLOR), ctest::PixelAt(image, 70, 30)));
        std::string path = vptest::SaveScreenshot(gallery.frame, std::string("controls-") + GetParam());
        EXPECT_TRUE(vptest::FileExists(path));
    }
    // The question dialog of the same theme.
    MyMessageDialog dialog(nullptr, _("The theme change will take effect after a restart.\nContinue?"),
                           wxYES_NO | wxCANCEL);
    // Queued before ShowModal so that it runs inside the modal loop. Capturing by reference works
    // because the dialog stays alive while the test waits, and EndModal supplies the result
    // expected below.
    wxTheApp->CallAfter([&] {
        ctest::Pump(150);
        vptest::SaveScreenshot(&dialog, std::string("message-dialog-") + GetParam());
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    // The theme is shared state, so it is put back for the tests that follow.
    ResetThemeState();
}

// Each name selects the theme and also ends the picture's file name, so the two runs do not
// overwrite each other.
INSTANTIATE_TEST_SUITE_P(Themes, Screenshot, ::testing::Values("Dark", "Light"));

}  // namespace
