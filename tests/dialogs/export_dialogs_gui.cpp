// The export dialogs (crop rule through the controls, what OK and Cancel give back, the preview,
// Tab between the size fields) and the progress panel.
#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/statbmp.h>
#include <wx/uiaction.h>

#include "controls/slider.h"
#include "controls/spin_ctrl.h"
#include "controls/text_button.h"
#include "controls/text_ctrl.h"
#include "dialog_test_support.h"
#include "dialogs/export_image_dialog.h"
#include "dialogs/export_video_dialog.h"
#include "dialogs/progress_dialog.h"
#include "gui_support.h"

namespace {

// The value 200 is high enough for darkening to be read from a single pixel: a quarter of it is
// 50.
wxImage Frame(int w, int h) {
    wxImage image(w, h);
    unsigned char* d = image.GetData();
    for (int i = 0; i < w * h * 3; ++i) d[i] = 200;
    return image;
}

ExportSettings Settings(int index, int position) {
    ExportSettings s;
    s.cropRatioIndex = index;
    s.cropPosition = position;
    return s;
}

// Sets the slider and calls the handler directly, so the crop is worked out at once without a real
// drag or a running event loop.
void Choose(ExportCropDialog& d, int index) {
    d.cropRatioSlider->SetValue(index);
    wxCommandEvent e(wxEVT_SLIDER, ID_EXPORT_CROP_RATIO);
    d.OnCropRatio(e);
}

TEST(ExportImageDialogTest, SixteenByNineOnAPictureOf640x480) {
    // Index 5 is 16:9. The full width of 640 gives a height of 640 * 9 / 16 = 360, which are also
    // the upper limits. The lower limits keep the ratio as well: a height of 128 needs 227.6
    // columns, rounded to 228.
    ExportImageDialog d(nullptr, Frame(640, 480), Settings(5, 0), wxID_ANY, 640, 480, "Export image");
    EXPECT_EQ(d.widthField->GetValue(), 640);
    EXPECT_EQ(d.heightField->GetValue(), 360);
    EXPECT_EQ(d.widthField->GetMin(), 228);
    EXPECT_EQ(d.widthField->GetMax(), 640);
    EXPECT_EQ(d.heightField->GetMin(), 128);
    EXPECT_EQ(d.heightField->GetMax(), 360);
    EXPECT_TRUE(d.positionSlider->IsEnabled());
    EXPECT_EQ(dtest::RunModal(&d, {[&] {
                  wxCommandEvent ok(wxEVT_BUTTON, ID_EXPORT_OK);
                  d.GetEventHandler()->ProcessEvent(ok);
              }}),
              wxID_OK);
    // The choices are read after the modal loop has ended, into fresh settings, so every value
    // checked below comes from the dialog.
    ExportSettings s;
    d.StoreCropChoices(s);
    EXPECT_EQ(s.outWidth, 640);
    EXPECT_EQ(s.outHeight, 360);
    EXPECT_FLOAT_EQ(s.scale, 1.0f);
    EXPECT_TRUE(s.cropOn);
    EXPECT_EQ(s.cropRatioIndex, 5);
}

TEST(ExportImageDialogTest, OriginalGreysThePositionAndDarkensNothing) {
    // A position of 30 is passed in on purpose: without a crop there is nothing to move, so the
    // slider must be off all the same.
    ExportImageDialog d(nullptr, Frame(640, 480), Settings(0, 30), wxID_ANY, 640, 480, "Export image");
    EXPECT_FALSE(d.positionSlider->IsEnabled());
    EXPECT_FALSE(d.cropOn);
    EXPECT_EQ(d.outWidth, 640);
    EXPECT_EQ(d.outHeight, 480);
    const wxImage shown = d.preview->GetBitmap().ConvertToImage();
    EXPECT_EQ(shown.GetRed(0, 0), d.previewImage.GetRed(0, 0));
    // 1:1 darkens the bands at the left and right: a quarter of the brightness.
    Choose(d, 8);
    EXPECT_TRUE(d.positionSlider->IsEnabled());
    // A square cut from 640x480 leaves 160 columns for the bands. Column 0 lies in one of them and
    // shows 200 / 4 = 50, while the middle lies inside the crop and keeps 200.
    const wxImage banded = d.preview->GetBitmap().ConvertToImage();
    EXPECT_EQ(banded.GetRed(0, banded.GetHeight() / 2), 50);
    EXPECT_EQ(banded.GetRed(banded.GetWidth() / 2, banded.GetHeight() / 2), 200);
}

TEST(ExportImageDialogTest, SmallPictureKeepsTypedSizesInside) {
    ExportImageDialog d(nullptr, Frame(200, 100), Settings(0, 0), wxID_ANY, 200, 100, "Export image");
    // The typed 5000 must come back as no more than 200, the width of the picture.
    d.widthField->GetTextCtrl()->SetValue(5000);
    EXPECT_LE(d.widthField->GetTextCtrl()->GetIntValue(), 200);
}

TEST(ExportVideoDialogTest, ChoicesComeBackAndTheSizeResetsToTheRatio) {
    // One record goes through both dialogs: the first writes its choices into it, the second
    // starts from them. The inner block destroys the first dialog before the second is created.
    ExportSettings record;
    record.formatIndex = 0;
    record.quality = 7;
    {
        ExportVideoDialog d(nullptr, Frame(1920, 1080), record, wxID_ANY, 1920, 1080, "Export video");
        EXPECT_EQ(d.GetFormatName(), "MP4");
        EXPECT_EQ(d.GetQuality(), 7);
        d.formatList->SetSelection(1);
        d.qualitySlider->SetValue(3);
        Choose(d, 7);
        d.positionSlider->SetValue(-50);
        // At 4:3 a width of 1001 asks for a height of 750.75, shown as 751. The event is passed to
        // the handler by hand, as the arrows of the field would cause it.
        d.widthField->SetValue(1001);
        wxSpinEvent spin(wxEVT_SPIN, ID_EXPORT_WIDTH);
        d.OnWidthChanged(spin);
        EXPECT_EQ(d.heightField->GetValue(), 751);
        EXPECT_EQ(d.outWidth, d.widthField->GetValue()) << "the stored width is the width shown";
        const int end = dtest::RunModal(&d, {[&] {
                                            wxCommandEvent ok(wxEVT_BUTTON, ID_EXPORT_OK);
                                            d.GetEventHandler()->ProcessEvent(ok);
                                        }});
        EXPECT_EQ(end, wxID_OK);
        d.StoreChoices(record);
    }
    EXPECT_EQ(record.formatName, "AVI");
    EXPECT_EQ(record.quality, 3);
    EXPECT_EQ(record.cropRatioIndex, 7);
    EXPECT_EQ(record.cropPosition, -50);
    // The stored size is even: 1001x751 on screen becomes 1002x752. The scale is the height of the
    // crop, 1080, divided by the output height, about 1.44.
    EXPECT_EQ(record.outWidth, 1002);
    EXPECT_EQ(record.outHeight, 752);
    EXPECT_FLOAT_EQ(record.scale, 1080.0f / 752.0f);

    ExportVideoDialog again(nullptr, Frame(1920, 1080), record, wxID_ANY, 1920, 1080, "Export video");
    EXPECT_EQ(again.GetFormatName(), "AVI");
    EXPECT_EQ(again.GetQuality(), 3);
    EXPECT_EQ(again.GetCropRatioIndex(), 7);
    EXPECT_EQ(again.GetCropPosition(), -50);
    // Format, quality, ratio and position are restored, but the size is not: it starts again at
    // the largest 4:3 area of the frame, 1080 * 4 / 3 = 1440 wide.
    EXPECT_EQ(again.widthField->GetValue(), 1440);
    EXPECT_EQ(again.heightField->GetValue(), 1080);
    // Cancel, and the close box, end with wxID_CANCEL.
    const int end = dtest::RunModal(&again, {[&] {
                                        wxCommandEvent cancel(wxEVT_BUTTON, ID_EXPORT_CANCEL);
                                        again.GetEventHandler()->ProcessEvent(cancel);
                                    }});
    EXPECT_EQ(end, wxID_CANCEL);
}

TEST(ExportVideoDialogTest, OriginalOnAFullHdFrameGivesItsSize) {
    // Default settings mean no crop, so the frame size comes back unchanged with a scale of 1.
    ExportVideoDialog d(nullptr, Frame(1920, 1080), ExportSettings{}, wxID_ANY, 1920, 1080, "Export video");
    EXPECT_EQ(dtest::RunModal(&d, {[&] {
                  wxCommandEvent ok(wxEVT_BUTTON, ID_EXPORT_OK);
                  d.GetEventHandler()->ProcessEvent(ok);
              }}),
              wxID_OK);
    ExportSettings s;
    d.StoreChoices(s);
    EXPECT_EQ(s.outWidth, 1920);
    EXPECT_EQ(s.outHeight, 1080);
    EXPECT_FLOAT_EQ(s.scale, 1.0f);
    EXPECT_FALSE(s.cropOn);
}

TEST(ExportVideoDialogTest, TheShownDialogSettlesAndTabSwapsTheSizeFields) {
    ExportVideoDialog d(nullptr, Frame(640, 480), Settings(8, 0), wxID_ANY, 640, 480, "Export video");
    int previewPaints = 0;
    // Skip passes the event on to the preview's own paint handling; without it the picture would
    // not be drawn and the count would say nothing about the real control.
    d.preview->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        ++previewPaints;
        e.Skip();
    });
    d.Show();
    vptest::Pump(300);
    // The counts are taken after the dialog has had 300 ms to settle. In the second that follows
    // the preview must not be worked out again, and a few paints are tolerated because the display
    // may ask for them.
    const int updates = d.previewUpdates;
    previewPaints = 0;
    vptest::Pump(1000);
    EXPECT_EQ(d.previewUpdates, updates);
    EXPECT_LE(previewPaints, 3) << "the preview does not repaint itself in a loop";
    EXPECT_GE(d.GetClientSize().x, 240);
    vptest::SaveScreenshot(&d, "export-video-dialog");

    d.widthField->GetTextCtrl()->SetFocus();
    vptest::Pump(100);
    // Some displays give a window no keyboard focus; the rest would then test nothing, so the test
    // is skipped and not failed.
    if (wxWindow::FindFocus() != d.widthField->GetTextCtrl()) GTEST_SKIP() << "no keyboard focus on this display";
    dtest::CharHook(&d, WXK_TAB);
    EXPECT_EQ(wxWindow::FindFocus(), d.heightField->GetTextCtrl());
    // The second Tab goes back to the width, so the two fields form a closed ring.
    dtest::CharHook(&d, WXK_TAB);
    EXPECT_EQ(wxWindow::FindFocus(), d.widthField->GetTextCtrl());
}

// Real key presses: a size field can be emptied and retyped; while its text is no number it keeps
// its last good value without rewriting the text, and Enter settles it.
TEST(ExportVideoDialogTest, SizeFieldsCanBeClearedAndRetypedWithRealKeys) {
    ExportVideoDialog d(nullptr, Frame(640, 480), ExportSettings{}, wxID_ANY, 640, 480, "Export video");
    d.Show();
    vptest::Pump(300);
    MyIntegerCtrl* width = d.widthField->GetTextCtrl();
    width->SetFocus();
    vptest::Pump(100);
    if (wxWindow::FindFocus() != width) GTEST_SKIP() << "no keyboard focus on this display";
    // With everything selected, the first key replaces the old text and is not added to it.
    width->SelectAll();
    wxUIActionSimulator keys;
    auto type = [&](const char* text) {
        for (const char* c = text; *c; ++c) {
            // In the strings typed below, '\b' stands for the Backspace key and '\r' for Enter;
            // other characters are sent as their own code.
            const int code = *c == '\b' ? static_cast<int>(WXK_BACK) : *c == '\r' ? static_cast<int>(WXK_RETURN) : *c;
            keys.Char(code);
            // The loop runs after each key, so that the field has handled it before the next one
            // arrives.
            vptest::Pump(40);
        }
    };
    type("600");
    // The qualified call reads the raw text of the field, while GetValue of the spin control gives
    // the number it holds. The two differ while the field is empty.
    EXPECT_EQ(width->wxTextCtrl::GetValue(), "600");
    EXPECT_EQ(d.widthField->GetValue(), 600);
    type("\b\b\b");
    EXPECT_EQ(width->wxTextCtrl::GetValue(), "") << "an emptied field stays empty";
    EXPECT_EQ(d.widthField->GetValue(), 600) << "and keeps its last good value";
    type("512");
    EXPECT_EQ(width->wxTextCtrl::GetValue(), "512");
    EXPECT_EQ(d.widthField->GetValue(), 512);
    EXPECT_EQ(d.outWidth, 512);
    // Clears the field and presses Enter, which must bring back 512, the last valid number.
    type("\b\b\b\r");
    EXPECT_EQ(width->wxTextCtrl::GetValue(), "512") << "Enter settles on the last good value";
    EXPECT_EQ(d.widthField->GetValue(), 512);
}

TEST(ProgressPanelTest, BarAndCancelButton) {
    // The bar is 340 pixels wide when full, that is 3.4 pixels a percent, so 50 gives 170.
    EXPECT_EQ(MyProgressPanel::FilledWidth(0), 0);
    EXPECT_EQ(MyProgressPanel::FilledWidth(50), 170);
    EXPECT_EQ(MyProgressPanel::FilledWidth(100), 340);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "progress", wxDefaultPosition, wxSize(420, 200));
    auto* plain = new MyProgressPanel(frame, "Working", wxPoint(0, 0), wxSize(400, 150), false);
    frame->Show();
    vptest::Pump(200);
    EXPECT_EQ(plain->GetCancelButton(), nullptr);
    plain->SetProgress(50);
    EXPECT_EQ(plain->GetProgress(), 50);
    plain->Reset();
    EXPECT_EQ(plain->GetProgress(), 0);
    // The panel is a child of the frame and is deleted with it, so plain must not be used after
    // this.
    frame->Destroy();

    MyProgressDialog dialog(nullptr, "Working", wxSize(400, 150), true);
    dialog.Show();
    vptest::Pump(200);
    MyTextButton* cancel = dialog.GetPanel()->GetCancelButton();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->GetId(), wxID_CANCEL);
    // The button is centred in the 400 pixels of the panel: (400 - 50) / 2 = 175.
    EXPECT_EQ(cancel->GetPosition().x, 175);
    EXPECT_EQ(cancel->GetSize(), wxSize(50, 29));
    dialog.Hide();
}

}  // namespace
