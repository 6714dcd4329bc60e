// The animated GIF, sequence, social-network and image-sequence dialogs and the onboarding pages:
// choices in, settings out, OK and Cancel, refusals, and their layout in the longest languages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/translation.h>
#include <wx/xrc/xmlres.h>

#include "controls/bitmap_buttons.h"
#include "controls/check_box.h"
#include "controls/radio_button.h"
#include "controls/slider.h"
#include "controls/spin_ctrl.h"
#include "controls/text_button.h"
#include "controls/text_ctrl.h"
#include "controls/theme.h"
#include "dialog_test_support.h"
#include "dialogs/export_gif_dialog.h"
#include "dialogs/export_sequence_dialog.h"
#include "dialogs/export_social_dialog.h"
#include "dialogs/onboarding_dialogs.h"
#include "dialogs/open_image_sequence_dialog.h"
#include "gui_support.h"
#include "resources/application_resources.h"
#include "test_support.h"

namespace {

// Every colour channel of the picture is 200, so a test can tell a part of a preview that was
// darkened from one left as it was by reading a single pixel.
wxImage Frame(int w, int h) {
    wxImage image(w, h);
    unsigned char* d = image.GetData();
    for (int i = 0; i < w * h * 3; ++i) d[i] = 200;
    return image;
}

// Frame numbers count from 1 and the end frame belongs to the range: 1 to 100 at 25 frames per
// second is 100 frames, or 4 s. Fields not set here keep the defaults of ExportSettings, and tests
// overwrite those they need.
ExportSettings Clip(int frames, float fps, int start, int end) {
    ExportSettings s;
    s.frameCount = frames;
    s.fps = fps;
    s.startFrame = start;
    s.endFrame = end;
    return s;
}

// Acts as a user changing a number field. The value is set first because the event carries only
// the id and the field, not the number. ProcessEvent runs the handler before it returns, so the
// dependent fields can be checked on the next line.
void Spin(wxWindow* dialog, MySpinCtrl* field, int value) {
    field->SetValue(value);
    wxSpinEvent e(wxEVT_SPIN, field->GetId());
    e.SetEventObject(field);
    dialog->GetEventHandler()->ProcessEvent(e);
}

// Sends the button event straight to the dialog, which picks the handler by id alone; no mouse,
// focus or event object takes part. In a modal dialog this is how the steps given to RunModal end
// it or get refused.
void Press(wxWindow* dialog, int id) {
    wxCommandEvent e(wxEVT_BUTTON, id);
    dialog->GetEventHandler()->ProcessEvent(e);
}

// The resources are set up once for the whole suite, while the current translations are global
// state that each test may replace. The handlers are registered before the resources so that they
// exist when a dialog is built from them.
class RangeDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        wxXmlResource::Get()->InitAllHandlers();
        InitXmlResource();
    }
    // Removes the catalog a test has set, so that the next test starts with the untranslated texts
    // its expectations are written in.
    void TearDown() override { wxTranslations::Set(nullptr); }
    // The program's own catalog of a language.
    void UseLanguage(const char* code) {
        // The prefix belongs to the loader class and not to one translations object, and it has to
        // be known before AddCatalog searches for the file.
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(vptest::ProgramDir() + "/Languages"));
        auto* t = new wxTranslations;
        t->SetLanguage(code);
        t->AddCatalog("veilpix");
        // Set takes ownership of the object and deletes the one before it, so nothing is deleted
        // here and the function can be called again for another language.
        wxTranslations::Set(t);
    }
    // Every child of the panel lies inside the panel, and no text is cut by its window.
    static void ExpectNothingClipped(wxWindow* dialog) {
        // The search starts at this dialog, so a panel of the same name in another open window is
        // not found. A failed ASSERT leaves only this function; the calling test goes on.
        wxWindow* panel = wxWindow::FindWindowByName("panel", dialog);
        ASSERT_NE(panel, nullptr);
        const wxSize area = panel->GetClientSize();
        for (wxWindow* child : panel->GetChildren()) {
            const wxRect r = child->GetRect();
            EXPECT_GE(r.x, 0) << child->GetLabel();
            EXPECT_LE(r.GetRight(), area.x) << child->GetLabel();
            EXPECT_LE(r.GetBottom(), area.y) << child->GetLabel();
            // A label with wxST_NO_AUTORESIZE keeps the size its layout gave it, so its width says
            // nothing about cut text and is not compared. Other labels must be at least as wide as
            // their text in the current font and language.
            if (auto* text = dynamic_cast<wxStaticText*>(child); text && !(text->GetWindowStyle() & wxST_NO_AUTORESIZE)) {
                EXPECT_GE(r.width, text->GetTextExtent(text->GetLabel()).x) << text->GetLabel();
            }
            // A button needs 4 pixels more than its text: a label 60 pixels wide asks for a button
            // of at least 64.
            if (auto* button = dynamic_cast<MyTextButton*>(child)) {
                EXPECT_GE(r.width, button->GetTextExtent(button->GetLabel()).x + 4) << button->GetLabel();
            }
        }
    }
};

// The number fields show ERROR_BACKGROUND_COLOR when marked, DARK_BACKGROUND_COLOR otherwise, on
// the screen (a pixel beside the digits, once GTK's colour transition is over).
void ExpectMarked(wxWindow* dialog, std::initializer_list<MySpinCtrl*> fields, bool marked) {
    const wxColour want = GetThemeColor(marked ? ERROR_BACKGROUND_COLOR : DARK_BACKGROUND_COLOR);
    vptest::Pump(400);
    // One capture serves all the fields, so it is taken after the wait and before the loop.
    const wxImage shot = vptest::Capture(dialog);
    for (MySpinCtrl* field : fields) {
        // The colour set on the field and the colour on the screen are checked separately, because
        // a GTK theme can paint something other than what the control reports.
        EXPECT_EQ(field->GetBackgroundColour(), want);
        const wxRect r = field->GetTextCtrl()->GetScreenRect();
        // The screen position is turned into the dialog's client coordinates, by which the capture
        // is indexed. The point lies 2 pixels from the left edge at half height; in a field 24
        // pixels high that is (2, 12) from its corner.
        const wxPoint at = dialog->ScreenToClient(r.GetPosition()) + wxPoint(2, r.height / 2);
        const wxColour seen(shot.GetRed(at.x, at.y), shot.GetGreen(at.x, at.y), shot.GetBlue(at.x, at.y));
        // The differences of the three channels are added: 4 in each gives 12 and passes, 5 in
        // each gives 15 and fails. This leaves room for small rounding in the drawing but not for
        // the other background colour.
        EXPECT_LE(std::abs(seen.Red() - want.Red()) + std::abs(seen.Green() - want.Green()) +
                      std::abs(seen.Blue() - want.Blue()),
                  12)
            << seen.GetAsString().utf8_string() << " instead of " << want.GetAsString().utf8_string();
    }
}

TEST_F(RangeDialogs, GifDurationsFollowTheFramesAndTheRate) {
    // Both ends count, so 1 to 100 is 100 frames. At 10 per second they last 10.0 s, there and
    // back 20.0 s, and with every third frame about 33 remain, which gives 3.3 s.
    struct Case {
        int from, to;
        bool pingPong;
        int fps, step;
        const char* text;
    } cases[] = {{1, 100, false, 10, 1, "10.0"}, {1, 100, true, 10, 1, "20.0"}, {1, 100, false, 10, 3, "3.3"}};
    for (const Case& c : cases) EXPECT_EQ(GifOutputText(c.from, c.to, c.pingPong, c.fps, c.step), c.text);
    // Seconds and frames at 25 frames per second; a clip of 4 s from frame 50 holds 100 frames.
    EXPECT_EQ(RangeSeconds(100, 25.0f), 4);
    // Only whole seconds count: one frame at 25 per second is 0.04 s and becomes 0.
    EXPECT_EQ(RangeSeconds(1, 25.0f), 0);
    EXPECT_EQ(RangeStartFrame(2, 25.0f), 50);
    // The end is the last frame inside the range: 50 + 4 * 25 - 1 = 149.
    EXPECT_EQ(RangeEndFrame(50, 4, 25.0f), 149);
    EXPECT_EQ(RangeSeconds(7, 0.0f), 7) << "a rate that is not positive counts as 1";
    EXPECT_EQ(RangeDurationLimit(25, 900, 30.0f), 5) << "25 s + 5 s end with the 30 s clip";
    // Even sizes: raised, or lowered at an odd maximum.
    EXPECT_EQ(EvenWithin(1001, 256, 1920), 1002);
    // Raising 1281 to 1282 would pass the maximum, so the even number below it is taken.
    EXPECT_EQ(EvenWithin(1281, 256, 1281), 1280);
    EXPECT_EQ(EvenWithin(721, 144, 721), 720);
}

TEST_F(RangeDialogs, GifDialogChoicesComeBack) {
    ExportSettings s = Clip(250, 25.0f, 1, 100);
    // The rate, the crop index and the frame step are all outside their ranges on purpose; the
    // dialog has to bring each one to a usable value instead of failing.
    s.gifFps = 0;
    s.cropRatioIndex = 16;
    s.frameStep = 300;
    ExportGIFDialog d(nullptr, Frame(1920, 1080), s, wxID_ANY, wxSize(1920, 1080), "Export animated GIF");
    EXPECT_EQ(d.gifFpsField->GetValue(), 10) << "a GIF rate below 1 becomes 10";
    EXPECT_EQ(d.cropRatioSlider->GetValue(), 0) << "a crop index outside the table is Original";
    EXPECT_EQ(d.outputDurationText->GetLabel(), "") << "empty until the frame step is applied";
    d.ApplyFrameStep(s);
    // A step of 300 is cut to the slider's end, 100.
    EXPECT_EQ(d.frameStepSlider->GetValue(), 100);
    EXPECT_EQ(d.range.duration->GetValue(), 4);
    EXPECT_EQ(d.range.start->GetValue(), 0);
    // The size fields accept 128 lines at the least.
    EXPECT_EQ(d.widthField->GetTextCtrl()->GetMin(), 228);
    EXPECT_EQ(d.heightField->GetTextCtrl()->GetMin(), 128);
    Spin(&d, d.range.start, 2);
    // Moving the start keeps the duration: 2 s at 25 frames per second is frame 50, and 4 s more
    // end at frame 149.
    EXPECT_EQ(d.range.From(), 50);
    EXPECT_EQ(d.range.To(), 149);
    Spin(&d, d.gifFpsField, 20);
    d.frameStepSlider->SetValue(1);
    // The slider's value is set in code, so the event that makes the dialog work out the duration
    // again is sent by hand. 100 frames at a step of 1 and 20 per second last 5.0 s.
    wxCommandEvent step(wxEVT_SLIDER, ID_EXPORT_FRAME_STEP);
    d.GetEventHandler()->ProcessEvent(step);
    EXPECT_EQ(d.outputDurationText->GetLabel(), "5.0");
    d.pingPongBox->SetValue(true);
    wxCommandEvent pong(wxEVT_CHECKBOX, ID_EXPORT_PING_PONG);
    d.GetEventHandler()->ProcessEvent(pong);
    EXPECT_EQ(d.outputDurationText->GetLabel(), "10.0");
    // 1:1 with an odd width: OK makes the size even and sets the scale.
    d.cropRatioSlider->SetValue(8);
    wxCommandEvent ratio(wxEVT_SLIDER, ID_EXPORT_CROP_RATIO);
    d.GetEventHandler()->ProcessEvent(ratio);
    // A square cut from a 1920 x 1080 picture leaves room at the sides, so there is a position to
    // choose.
    EXPECT_TRUE(d.positionSlider->IsEnabled());
    Spin(&d, d.widthField, 1001);
    // While the user types, the odd number stays and the height only follows the ratio; the size
    // is made even on OK.
    EXPECT_EQ(d.heightField->GetValue(), 1001);
    // From after to: OK keeps the dialog open and marks both fields.
    int end = dtest::RunModal(&d, {[&] {
                                       // RunModal takes the steps in order while the dialog is
                                       // modal. The OK in this step must not end it, since the
                                       // second step depends on the dialog still being open.
                                       Spin(&d, d.range.from, 140);
                                       Spin(&d, d.range.to, 120);
                                       Press(&d, ID_EXPORT_OK);
                                   },
                                   [&] {
                                       EXPECT_TRUE(d.IsModal()) << "a range out of order is refused";
                                       ExpectMarked(&d, {d.range.from, d.range.to}, true);
                                       // The marks have to go as soon as the range is in order
                                       // again, before OK is pressed a second time.
                                       Spin(&d, d.range.to, 180);
                                       ExpectMarked(&d, {d.range.from, d.range.to}, false);
                                       Press(&d, ID_EXPORT_OK);
                                   }});
    EXPECT_EQ(end, wxID_OK);
    // A fresh object, so that the values checked below can only come from the dialog or the
    // defaults and not from the settings it was opened with.
    ExportSettings out;
    d.StoreChoices(out);
    EXPECT_EQ(out.startFrame, 140);
    EXPECT_EQ(out.endFrame, 180);
    EXPECT_EQ(out.gifFps, 20);
    EXPECT_EQ(out.frameStep, 1);
    EXPECT_TRUE(out.pingPong);
    EXPECT_TRUE(out.cropOn);
    EXPECT_EQ(out.cropRatioIndex, 8);
    EXPECT_EQ(out.outWidth, 1002);
    EXPECT_EQ(out.outHeight, 1002);
    // The scale is source pixels per output pixel: the square crop is 1080 high in the source and
    // 1002 in the output, about 1.078.
    EXPECT_FLOAT_EQ(out.scale, 1080.0f / 1002.0f);

    ExportGIFDialog again(nullptr, Frame(1080, 1920), Clip(50, 25.0f, 1, 50), wxID_ANY, wxSize(1080, 1920), "GIF");
    // For an upright picture the roles change: the width is now the smaller side, and the height
    // gets the minimum of 228.
    EXPECT_EQ(again.heightField->GetTextCtrl()->GetMin(), 228);
    EXPECT_EQ(dtest::RunModal(&again, {[&] { Press(&again, ID_EXPORT_CANCEL); }}), wxID_CANCEL);
}

// "Ping pong" is the kit's check box: its box in DARK_BACKGROUND_COLOR, in TEXT_DISABLED_COLOR
// while disabled; a press on it toggles it and doubles the output duration.
TEST_F(RangeDialogs, GifPingPongIsTheKitsCheckBox) {
    ExportSettings s = Clip(250, 25.0f, 1, 100);
    s.gifFps = 10;
    s.frameStep = 1;
    ExportGIFDialog d(nullptr, Frame(640, 480), s, wxID_ANY, wxSize(640, 480), "Export animated GIF");
    d.ApplyFrameStep(s);
    MyCheckBox* box = d.pingPongBox;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCheckLabel(), "Ping pong");
    EXPECT_EQ(box->GetId(), ID_EXPORT_PING_PONG);
    EXPECT_FALSE(box->GetValue());
    // Captures the box anew at each call, so the same pixel can be compared before and after the
    // box is disabled. Pixel (8, 8) lies inside the square and not on the label.
    auto boxPixel = [&] {
        const wxImage shot = vptest::Capture(box);
        return wxColour(shot.GetRed(8, 8), shot.GetGreen(8, 8), shot.GetBlue(8, 8));
    };
    // Filled while the dialog is open and compared after it has ended, because the box has to be
    // on the screen to be captured.
    wxColour enabled, disabled;
    EXPECT_EQ(dtest::RunModal(&d, {[&] {
                                       vptest::Pump(100);
                                       enabled = boxPixel();
                                       box->Enable(false);
                                       disabled = boxPixel();
                                       // Enabled again before the press, since the press is
                                       // expected to toggle it.
                                       box->Enable(true);
                                       wxMouseEvent press(wxEVT_LEFT_DOWN);
                                       press.SetEventObject(box);
                                       press.SetId(box->GetId());
                                       box->GetEventHandler()->ProcessEvent(press);
                                   },
                                   [&] { Press(&d, ID_EXPORT_CANCEL); }}),
              wxID_CANCEL);
    EXPECT_EQ(enabled, GetThemeColor(DARK_BACKGROUND_COLOR));
    EXPECT_EQ(disabled, GetThemeColor(TEXT_DISABLED_COLOR));
    EXPECT_TRUE(box->GetValue());
    EXPECT_EQ(d.outputDurationText->GetLabel(), "20.0") << "100 frames at 10 per second, there and back";
}

TEST_F(RangeDialogs, SequenceDialogKeepsTheRatioAndEvenSizes) {
    ExportSettings s = Clip(500, 25.0f, 1, 250);
    s.srcWidth = 1920;
    s.srcHeight = 1080;
    // Both sizes are out of range and are limited separately: the width rises to the minimum of
    // 256 and the height falls to the source's 1080. The ratio is applied only once a field is
    // changed.
    s.outWidth = 100;
    s.outHeight = 5000;
    {
        ExportSequenceDialog d(nullptr, s, 4321, "Export sequence");
        EXPECT_EQ(d.GetId(), 4321);
        EXPECT_EQ(d.widthField->GetValue(), 256);
        EXPECT_EQ(d.heightField->GetValue(), 1080);
        EXPECT_EQ(d.range.duration->GetValue(), 10);
        Spin(&d, d.range.start, 4);
        EXPECT_EQ(d.range.From(), 100);
        // The 250 frames move along with the start: 100 + 250 - 1 = 349.
        EXPECT_EQ(d.range.To(), 349);
        Spin(&d, d.widthField, 1001);
        // 1001 * 1080 / 1920 = 563.06, so the height is 563. OK then raises both odd numbers, to
        // 1002 and 564.
        EXPECT_EQ(d.heightField->GetValue(), 563);
        EXPECT_EQ(dtest::RunModal(&d, {[&] { Press(&d, ID_EXPORT_OK); }}), wxID_OK);
        ExportSettings out;
        d.StoreChoices(out);
        EXPECT_EQ(out.outWidth, 1002);
        EXPECT_EQ(out.outHeight, 564);
        EXPECT_EQ(out.startFrame, 100);
    }
    // The source itself has odd sides and the output starts at these maximums, so OK cannot raise
    // the sizes and has to lower them: 1281 becomes 1280.
    s.srcWidth = 1281;
    s.srcHeight = 721;
    s.outWidth = 1281;
    s.outHeight = 721;
    ExportSequenceDialog odd(nullptr, s, wxID_ANY, "Export sequence");
    int end = dtest::RunModal(&odd, {[&] {
                                         Spin(&odd, odd.range.from, 300);
                                         Spin(&odd, odd.range.to, 200);
                                         Press(&odd, ID_EXPORT_OK);
                                     },
                                     [&] {
                                         EXPECT_TRUE(odd.IsModal());
                                         Spin(&odd, odd.range.to, 400);
                                         Press(&odd, ID_EXPORT_OK);
                                     }});
    EXPECT_EQ(end, wxID_OK);
    EXPECT_EQ(odd.widthField->GetValue() % 2, 0) << odd.widthField->GetValue();
    EXPECT_EQ(odd.heightField->GetValue() % 2, 0) << odd.heightField->GetValue();
    EXPECT_EQ(odd.widthField->GetValue(), 1280);
}

TEST_F(RangeDialogs, SocialDialogPresetsWarningAndRefusal) {
    ExportSettings s = Clip(900, 30.0f, 1, 300);  // 10 s of a 30 s clip
    ExportSocialNetworkDialog d(nullptr, Frame(1920, 1080), s, SOCIAL_PRESETS_1_COUNT, SOCIAL_PRESETS_1, wxID_ANY,
                                wxSize(1920, 1080), "Export for social networks");
    EXPECT_EQ(d.presetChoice->GetCount(), 4);
    EXPECT_EQ(d.outWidth, 1080);
    EXPECT_EQ(d.outHeight, 1920);
    // 1080 / 1920 = 0.5625, the upright shape of the first preset, which is chosen when the dialog
    // opens.
    EXPECT_FLOAT_EQ(d.cropRatio, 0.5625f);
    EXPECT_TRUE(d.positionSlider->IsEnabled());
    EXPECT_FALSE(d.IsWarningShown());
    // The kept window of the preview is 64 x 114; the bands beside it are darkened.
    const wxImage shown = d.preview->GetBitmap().ConvertToImage();
    EXPECT_EQ(shown.GetSize(), wxSize(200, 114));
    // With the 64 pixel window in the middle of 200 pixels, each band is 68 wide. So x = 10 and x
    // = 190 lie in the bands, where 200 is darkened to 50, and x = 100 lies in the kept part.
    EXPECT_EQ(shown.GetRed(10, 50), 50);
    EXPECT_EQ(shown.GetRed(100, 50), 200);
    EXPECT_EQ(shown.GetRed(190, 50), 50);
    Spin(&d, d.durationField, 20);
    EXPECT_TRUE(d.IsWarningShown()) << "20 s is over the 15 s of a story";
    EXPECT_EQ(d.warning->GetBackgroundColour(), GetThemeColor(ERROR_BACKGROUND_COLOR));
    // Selects a preset and then sends the event for it by hand. The dialog takes the change as a
    // wxEVT_CHECKBOX event with the preset's id, although the control is a choice.
    auto choose = [&](int preset) {
        d.presetChoice->SetSelection(preset);
        wxCommandEvent e(wxEVT_CHECKBOX, ID_EXPORT_PRESET);
        d.GetEventHandler()->ProcessEvent(e);
    };
    choose(2);
    EXPECT_FALSE(d.IsWarningShown()) << "no limit";
    choose(1);
    EXPECT_FALSE(d.IsWarningShown()) << "within 60 s";
    // A start that runs past the end shortens the duration to what is left.
    Spin(&d, d.startField, 25);
    // The clip has 900 / 30 = 30 s, so a start at 25 s leaves 5 s of the 20.
    EXPECT_EQ(d.durationField->GetValue(), 5);
    choose(0);
    // The start goes back first: at 25 s the duration could not be set to 20 again.
    Spin(&d, d.startField, 0);
    Spin(&d, d.durationField, 20);
    // OK over the limit is refused with a message; within it the dialog ends.
    const int closedBefore = dtest::ClosedMessageBoxes();
    // The closing call is queued before the press, because the press does not return while the
    // message box is open. The box's own event loop then runs the call and lets the handler
    // finish.
    int end = dtest::RunModal(&d, {[&] { wxTheApp->CallAfter([] { dtest::CloseMessageBoxes(); }); Press(&d, ID_EXPORT_OK); },
                                   [&] {
                                       EXPECT_TRUE(d.IsModal());
                                       EXPECT_EQ(d.refusals, 1);
                                       Spin(&d, d.durationField, 15);
                                       Press(&d, ID_EXPORT_OK);
                                   }});
    EXPECT_EQ(end, wxID_OK);
    EXPECT_GE(dtest::ClosedMessageBoxes(), closedBefore + 1);
    ExportSettings out;
    d.StoreChoices(out);
    EXPECT_EQ(out.outWidth, 1080);
    EXPECT_EQ(out.outHeight, 1920);
    // The crop uses the full 1080 lines of the source for 1920 lines of output. A scale below 1
    // therefore means that the picture is enlarged.
    EXPECT_FLOAT_EQ(out.scale, 1080.0f / 1920.0f);
    // A start of 0 s is frame 1, as frames count from 1, and 15 s at 30 per second end at frame
    // 450.
    EXPECT_EQ(out.startFrame, 1);
    EXPECT_EQ(out.endFrame, 450);

    // A square preset on a square picture: nothing to move, nothing to crop.
    ExportSocialNetworkDialog square(nullptr, Frame(1080, 1080), s, SOCIAL_PRESETS_1_COUNT, SOCIAL_PRESETS_1,
                                     wxID_ANY, wxSize(1080, 1080), "Social");
    // The preset at index 1 is square like the picture, so the crop would cover all of it; the
    // slider and the crop are both off.
    square.presetChoice->SetSelection(1);
    wxCommandEvent e(wxEVT_CHECKBOX, ID_EXPORT_PRESET);
    square.GetEventHandler()->ProcessEvent(e);
    EXPECT_FALSE(square.positionSlider->IsEnabled());
    EXPECT_FALSE(square.cropOn);
    EXPECT_EQ(dtest::RunModal(&square, {[&] { Press(&square, ID_EXPORT_CANCEL); }}), wxID_CANCEL);
}

// The refusal counts its seconds in the catalog's plural forms (Russian has three).
TEST_F(RangeDialogs, TheRefusalCountsItsSecondsInTheCatalogsPluralForms) {
    // The length and the limit each choose their own plural form, which the row with 22 and 15
    // shows. In Russian 1 and 21 share a form, and the two sentences need different cases of the
    // word, so a form found for one cannot serve the other.
    const struct {
        const char* language;
        int seconds, limit;
        const char* text;
    } cases[] = {
        {"en", 1, 1, "The clip is 1 second long. This export type allows at most 1 second."},
        {"en", 2, 2, "The clip is 2 seconds long. This export type allows at most 2 seconds."},
        {"en", 5, 5, "The clip is 5 seconds long. This export type allows at most 5 seconds."},
        {"en", 21, 21, "The clip is 21 seconds long. This export type allows at most 21 seconds."},
        {"de", 1, 1, "Der Ausschnitt ist 1 Sekunde lang. Diese Exportart erlaubt höchstens 1 Sekunde."},
        {"de", 2, 2, "Der Ausschnitt ist 2 Sekunden lang. Diese Exportart erlaubt höchstens 2 Sekunden."},
        {"de", 5, 5, "Der Ausschnitt ist 5 Sekunden lang. Diese Exportart erlaubt höchstens 5 Sekunden."},
        {"de", 21, 21, "Der Ausschnitt ist 21 Sekunden lang. Diese Exportart erlaubt höchstens 21 Sekunden."},
        {"ru", 1, 1, "Фрагмент длится 1 секунду. Этот тип экспорта допускает не более 1 секунды."},
        {"ru", 2, 2, "Фрагмент длится 2 секунды. Этот тип экспорта допускает не более 2 секунд."},
        {"ru", 5, 5, "Фрагмент длится 5 секунд. Этот тип экспорта допускает не более 5 секунд."},
        {"ru", 21, 21, "Фрагмент длится 21 секунду. Этот тип экспорта допускает не более 21 секунды."},
        {"ru", 22, 15, "Фрагмент длится 22 секунды. Этот тип экспорта допускает не более 15 секунд."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        UseLanguage(c.language);
        // Both sides are compared as UTF-8, so the Cyrillic letters and the umlauts do not depend
        // on the locale of the machine.
        EXPECT_EQ(ClipTooLongText(c.seconds, c.limit).utf8_string(), c.text);
    }
    wxTranslations::Set(nullptr);
    // With no translations set, wxWidgets picks between the two English forms by whether the
    // number is 1, here once each way in the same text.
    EXPECT_EQ(ClipTooLongText(1, 60), "The clip is 1 second long. This export type allows at most 60 seconds.")
        << "without a catalog the texts as written";
}

TEST_F(RangeDialogs, ImageSequenceDurations) {
    OpenImageAsASequenceDialog d(nullptr, {12, 60}, wxID_ANY, "Open image as a sequence");
    EXPECT_EQ(d.durationText->GetLabel(), "");
    EXPECT_NE(d.durationText->GetId(), d.okButton->GetId());
    // The field changed last decides the number of decimals: 60 frames at 12 per second read 5.00
    // after a change of the rate and 5.0 after a change of the frame count.
    struct Case {
        int fps, frames;
        bool fpsChanged;
        const char* text;
    } cases[] = {{12, 60, true, "5.00 sec"}, {12, 60, false, "5.0 sec"}, {1, 10000, false, "10000.0 sec"},
                 {3, 100, true, "33.33 sec"}};
    for (const Case& c : cases) {
        d.fpsCtrl->SetValue(c.fps);
        d.frameCountCtrl->SetValue(c.frames);
        // Both fields already hold their values; this call sets one of them again and sends the
        // event under its id, which selects the format.
        Spin(&d, c.fpsChanged ? d.fpsCtrl : d.frameCountCtrl, c.fpsChanged ? c.fps : c.frames);
        EXPECT_EQ(d.durationText->GetLabel(), c.text);
    }
    // The last case left 3 and 100 in the fields. The defaults are the 12 and 60 given to the
    // constructor, and the duration text has to follow them without an event.
    d.SetDefaults();
    EXPECT_EQ(d.durationText->GetLabel(), "5.0 sec");
    EXPECT_EQ(dtest::RunModal(&d, {[&] { Press(&d, ID_SEQUENCE_OK); }}), wxID_OK);
    EXPECT_EQ(d.GetFps(), 12);
    EXPECT_EQ(d.GetFrameCount(), 60);
}

TEST_F(RangeDialogs, OnboardingPageGeometry) {
    // Title 230 x 20, heading 100 x 22, body 150 x 40, logo 24 x 24, Next picture 38 x 38.
    const OnboardingPageLayout narrow = ComputeOnboardingPageLayout(
        wxSize(230, 20), wxSize(100, 22), wxSize(150, 40), wxSize(24, 24), wxSize(38, 38), 38);
    // The widest text is the title: 230 + 40 = 270, which is below the minimum width of 320.
    EXPECT_EQ(narrow.width, 320);
    EXPECT_EQ(narrow.height, 40 + 22 + 20 + 24 + 120);
    EXPECT_EQ(narrow.buttonY, 40 + 22 + 20 - 19 + 101);
    // The dots span 130 pixels around the middle, from 95 to 225 on a page of 320. Each arrow
    // keeps 25 pixels from them, and the left one also needs its own 38.
    EXPECT_EQ(narrow.previousX, 95 - 38 - 25);
    EXPECT_EQ(narrow.nextX, 225 + 25);
    EXPECT_EQ(narrow.headingY, 22 + 45);
    EXPECT_EQ(narrow.bodyY, 44 + 65);
    // A body of 400 pixels: 40 pixels wider than the widest text.
    const OnboardingPageLayout wide = ComputeOnboardingPageLayout(
        wxSize(230, 20), wxSize(100, 22), wxSize(400, 40), wxSize(24, 24), wxSize(38, 38), 38);
    EXPECT_EQ(wide.width, 440);
    // On a page of 440 the span of the dots stays 130, so it ends at 220 + 65 = 285.
    EXPECT_EQ(wide.nextX, 285 + 25);
}

TEST_F(RangeDialogs, OnboardingPages) {
    EXPECT_EQ(OnboardingDotX(320, 7, 0), 95);
    // Seven dots have six gaps: 130 / 6 is cut to a step of 21 whole pixels.
    EXPECT_EQ(OnboardingDotX(320, 7, 1), 95 + 21);
    EXPECT_EQ(OnboardingDotX(320, 1, 0), 160) << "one page: no step, no division by zero";
    wxFrame top(nullptr, wxID_ANY, "top");
    // A panel inside the frame gives the pages a parent that has a parent itself; the page further
    // down uses the frame directly to cover the other case. The frame owns the panel and outlives
    // the dialogs in the inner blocks.
    wxPanel* inside = new wxPanel(&top);
    {
        // Page numbers count from 0, so 0 of 7 is the first page and 6 the last. The first has no
        // page to go back to, which is why its Previous button is disabled.
        GuiOnboardingDialog first(inside, "Open a video", "Drop a file\non the window.", wxPoint(-1, -1), 0, 7);
        EXPECT_FALSE(first.previousButton->IsEnabled());
        EXPECT_EQ(first.nextButton->GetToolTipText(), "Next help");
        EXPECT_EQ(first.title, "How Veilpix works in 1 minute");
        EXPECT_EQ(first.GetClientSize().x, 320) << "a short body keeps 320 pixels";
        EXPECT_EQ(first.GetClientSize().y,
                  first.titleHeight + first.headingHeight + first.bodyHeight + first.logo.GetHeight() + 120)
            << "texts + logo + 120";
        // The modal result is the step to the next page to show: 1 for Next and -1 for Previous,
        // so the caller can add it to the page number.
        EXPECT_EQ(dtest::RunModal(&first, {[&] {
                                               vptest::Pump(150);
                                               vptest::SaveScreenshot(&first, "onboarding-first-page");
                                               Press(&first, ID_ONBOARDING_NEXT);
                                           }}),
                  1);
    }
    {
        GuiOnboardingDialog last(inside, "Export", "Done.", wxPoint(20, 20), 6, 7);
        EXPECT_EQ(last.nextButton->GetToolTipText(), "Use Veilpix");
        EXPECT_EQ(last.title, "That's all. Enjoy Veilpix!");
        EXPECT_EQ(dtest::RunModal(&last, {[&] { Press(&last, ID_ONBOARDING_PREVIOUS); }}), -1);
    }
    {
        // One page, and a parent without a parent: centred, painted, no crash.
        GuiOnboardingDialog alone(&top, "Only", "One page.", wxPoint(10, 10), 0, 1);
        alone.Show();
        vptest::Pump(200);
        vptest::SaveScreenshot(&alone, "onboarding-one-page");
        alone.Hide();
    }
    MiscOnboardingDialog hint;
    EXPECT_EQ(hint.lines.size(), 3u);
    EXPECT_EQ(hint.okButton->GetSize(), wxSize(50, 29));
    // The first key must leave the dialog open, or the second step would find it closed; Return
    // then ends it like OK.
    EXPECT_EQ(dtest::RunModal(&hint, {[&] { dtest::CharHook(&hint, 'A'); },
                                      [&] {
                                          EXPECT_TRUE(hint.IsModal()) << "other keys do nothing";
                                          vptest::SaveScreenshot(&hint, "onboarding-hint");
                                          dtest::CharHook(&hint, WXK_RETURN);
                                      }}),
              wxID_OK);
}

// Each dialog laid out in English, German and Russian: nothing cut off, a screenshot to look at.
TEST_F(RangeDialogs, LayoutInTheLongestLanguages) {
    for (const char* code : {"en", "de", "ru"}) {
        SCOPED_TRACE(code);
        // The language is set before the dialogs are built, because they take their texts when
        // they are constructed.
        UseLanguage(code);
        const std::string suffix = std::string("-") + code;
        ExportSettings s = Clip(250, 25.0f, 1, 100);
        s.srcWidth = 640;
        s.srcHeight = 480;
        s.outWidth = 640;
        s.outHeight = 480;
        std::vector<std::pair<wxDialog*, std::string>> dialogs = {
            {new ExportGIFDialog(nullptr, Frame(640, 480), s, wxID_ANY, wxSize(640, 480), _("Export animated GIF")),
             "dialog-export-gif"},
            {new ExportSequenceDialog(nullptr, s, wxID_ANY, "Export sequence"), "dialog-export-sequence"},
            {new ExportSocialNetworkDialog(nullptr, Frame(640, 480), s, SOCIAL_PRESETS_2_COUNT, SOCIAL_PRESETS_2,
                                           wxID_ANY, wxSize(640, 480), "Social"),
             "dialog-export-social"},
            {new OpenImageAsASequenceDialog(nullptr, {12, 60}, wxID_ANY, "Sequence"), "dialog-image-sequence"},
        };
        // The preset labels pass through the catalog.
        auto* social = static_cast<ExportSocialNetworkDialog*>(dialogs[2].first);
        EXPECT_EQ(social->presetLabels[1], wxGetTranslation("Story ad 9:16 (1080 x 1920)"));
        // The check above compares the label with the same catalog and would also hold if the
        // catalog were not found. The fixed German text proves that it was loaded.
        if (std::string(code) == "de") {
            EXPECT_EQ(social->presetLabels[1], "Story-Anzeige 9:16 (1080 x 1920)");
        }
        for (auto& [dialog, name] : dialogs) {
            SCOPED_TRACE(name);
            // The output duration of the GIF dialog is empty until the frame step is applied, and
            // an empty label could not show whether its text fits.
            if (auto* gif = dynamic_cast<ExportGIFDialog*>(dialog)) gif->ApplyFrameStep(s);
            dialog->Show();
            vptest::Pump(150);
            ExpectNothingClipped(dialog);
            vptest::SaveScreenshot(dialog, name + suffix);
            // Destroy deletes a dialog later, from the event loop, so the wait after the loop lets
            // all four go before the next language replaces the translations.
            dialog->Destroy();
        }
        vptest::Pump(50);
    }
}

}  // namespace
