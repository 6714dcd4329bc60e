// Every dialog the program can open, laid out in each of the eight interface languages: no text
// is wider than the control that shows it, no two sibling controls overlap, and every control lies
// inside its parent. The German and Russian layouts are saved as screenshots.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/hyperlink.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/translation.h>
#include <wx/xrc/xmlres.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "controls/bitmap_message_dialog.h"
#include "controls/colour_picker_dialog.h"
#include "controls/font_dialog.h"
#include "controls/message_box.h"
#include "controls/modeless_dialog.h"
#include "controls/radio_button.h"
#include "controls/slider.h"
#include "controls/text_button.h"
#include "controls/theme.h"
#include "controls/theme_dialog.h"
#include "controls/theme_sample_dialog.h"
#include "dialogs/about_dialog.h"
#include "dialogs/export_gif_dialog.h"
#include "dialogs/export_image_dialog.h"
#include "dialogs/export_sequence_dialog.h"
#include "dialogs/export_social_dialog.h"
#include "dialogs/export_video_dialog.h"
#include "dialogs/language_dialog.h"
#include "dialogs/onboarding_dialogs.h"
#include "dialogs/open_image_sequence_dialog.h"
#include "dialogs/progress_dialog.h"
#include "dialogs/settings_dialog_tools.h"
#include "gui_support.h"
#include "layers/social_presets.h"
#include "resources/application_resources.h"
#include "test_support.h"

namespace {

// Each pixel takes three bytes, so a 640x480 frame means 921600 writes; the same value in all
// three channels gives an even grey.
wxImage Frame(int w, int h) {
    wxImage image(w, h);
    unsigned char* d = image.GetData();
    for (int i = 0; i < w * h * 3; ++i) d[i] = 120;
    return image;
}

// The 640x480 here matches the frames handed to the export dialogs below, and source and output
// sizes are equal, so they start from an unscaled picture. 250 frames at 25 frames a second make a
// clip of ten seconds, of which frames 1 to 100 are chosen.
ExportSettings Clip() {
    ExportSettings s;
    s.frameCount = 250;
    s.fps = 25.0f;
    s.startFrame = 1;
    s.endFrame = 100;
    s.srcWidth = s.outWidth = 640;
    s.srcHeight = s.outHeight = 480;
    s.quality = 7;
    return s;
}

// A text the dialog paints itself, with its rectangle in the dialog's client area.
using DrawnTexts = std::function<std::vector<wxRect>(wxDialog*)>;

// One row of the dialog table. The test calls make only after it has set the language, so the
// labels are translated for that test. It calls drawn later, once the dialog is on screen, and
// then only if the function is not empty.
struct DialogCase {
    DialogCase(const char* n, std::function<wxDialog*()> m, DrawnTexts d = {})
        : name(n), make(std::move(m)), drawn(std::move(d)) {}
    const char* name;
    std::function<wxDialog*()> make;
    DrawnTexts drawn;  // may be empty
};

// The text is measured at the moment of the call, so the rectangle has the size of the translated
// text and not of the English one.
wxRect MessageTextAt(const wxPoint& at, const wxString& text) { return wxRect(at, MeasureMessageText(text)); }

// A function and not a constant, because _() looks the text up when it runs. A stored string would
// keep the language that was set when it was made and spoil the tests of the other languages.
wxString Question() { return _("Do you really want to cancel?"); }

// The position of a row is the test parameter, so the list must not change while the program runs.
// It is already built when the tests are registered, before any of them has set a language; that
// is why the rows hold only functions, and create windows and translated texts when called.
const std::vector<DialogCase>& Dialogs() {
    static const std::vector<DialogCase> cases = {
        {"about", [] { return new AboutDialog(nullptr, wxID_ANY, _("About"), wxDefaultPosition, wxSize(-1, 200)); }},
        {"language",
         [] { return new LanguageDialog(nullptr, wxID_ANY, _("Language"), wxDefaultPosition, wxSize(450, 500)); }},
        {"tool-settings", [] { return new SettingsDialogTools(nullptr, wxID_ANY, _("Tool settings")); }},
        {"export-video",
         [] { return new ExportVideoDialog(nullptr, Frame(640, 480), Clip(), wxID_ANY, 640, 480, _("Export video")); }},
        {"export-image",
         [] { return new ExportImageDialog(nullptr, Frame(640, 480), Clip(), wxID_ANY, 640, 480, _("Export image")); }},
        {"export-gif",
         [] {
             auto* d = new ExportGIFDialog(nullptr, Frame(640, 480), Clip(), wxID_ANY, wxSize(640, 480),
                                           _("Export animated GIF"));
             // This step is made on the finished dialog, with the same clip values the constructor
             // was given.
             d->ApplyFrameStep(Clip());
             return d;
         }},
        {"export-sequence", [] { return new ExportSequenceDialog(nullptr, Clip(), wxID_ANY, _("Export sequence")); }},
        {"export-social",
         [] {
             return new ExportSocialNetworkDialog(nullptr, Frame(640, 480), Clip(), SOCIAL_PRESETS_1_COUNT,
                                                  SOCIAL_PRESETS_1, wxID_ANY, wxSize(640, 480), _("Export video"));
         }},
        {"open-image-sequence",
         [] { return new OpenImageAsASequenceDialog(nullptr, {12, 60}, wxID_ANY, _("Export sequence")); }},
        {"progress", [] { return new MyProgressDialog(nullptr, _("Exporting video..."), wxSize(400, 130), true); }},
        {"onboarding-page",
         [] {
             return new GuiOnboardingDialog(nullptr, _("Export video"), _("Do you really want to export in check mode?"),
                                            wxPoint(-1, -1), 2, 7);
         }},
        {"onboarding-hint", [] { return new MiscOnboardingDialog(); }},
        {"message-box", [] { return new MyMessageBox(Question()); },
         [](wxDialog*) { return std::vector<wxRect>{MessageTextAt(wxPoint(50, 50), Question())}; }},
        {"message-ok", [] { return new MyMessageDialog(Question(), wxOK); },
         [](wxDialog* d) {
             // The position is asked from the dialog itself. The cast holds because the make
             // function of the same row creates a MyMessageDialog; a row that creates another
             // class needs a cast to that class, as the one with the picture has.
             return std::vector<wxRect>{
                 MessageTextAt(static_cast<MyMessageDialog*>(d)->GetTextPosition(), Question())};
         }},
        {"question-yes-no", [] { return new MyMessageDialog(Question(), wxYES_NO); },
         [](wxDialog* d) {
             return std::vector<wxRect>{
                 MessageTextAt(static_cast<MyMessageDialog*>(d)->GetTextPosition(), Question())};
         }},
        {"question-yes-no-cancel", [] { return new MyMessageDialog(Question(), wxYES_NO | wxCANCEL); },
         [](wxDialog* d) {
             return std::vector<wxRect>{
                 MessageTextAt(static_cast<MyMessageDialog*>(d)->GetTextPosition(), Question())};
         }},
        {"question-with-picture",
         [] {
             // The picture is painted here in one plain colour, so the case needs no image file;
             // for the layout only its size of 80x30 counts.
             wxImage picture(80, 30);
             picture.SetRGB(wxRect(0, 0, 80, 30), 30, 160, 90);
             return new MyBitmapMessageDialog(nullptr, Question(), wxBitmap(picture), 1, wxYES_NO | wxCANCEL);
         },
         [](wxDialog* d) {
             return std::vector<wxRect>{
                 MessageTextAt(static_cast<MyBitmapMessageDialog*>(d)->GetMessagePosition(), Question())};
         }},
        {"theme", [] { return MyAppThemeDialog::GetInstance(); }},
        {"theme-sample", [] { return new MyAppThemeModel(nullptr); }},
        {"font",
         [] {
             // The dialog is given a pointer to this list, so the list must outlive the lambda
             // that creates the dialog. Being static, it is filled on the first call and stays
             // until the program ends.
             static const wxArrayString faces = [] {
                 wxArrayString f;
                 f.Add("DejaVu Sans");
                 f.Add("DejaVu Serif");
                 return f;
             }();
             return new myFontDialog(wxID_ANY, wxDefaultPosition, &faces);
         }},
        {"colour-picker", [] { return new myColorPickerDialog(nullptr, wxID_ANY, wxColour(0, 0, 255)); }},
        {"keyboard-shortcuts",
         [] {
             // A title and one bullet are added before Build is called. Both texts are looked up
             // here, in the language of the running test.
             auto* d = new MyModelessDialog(nullptr, wxID_ANY, _("About"), wxPoint(100, 100), wxSize(320, 260),
                                            nullptr);
             d->AddEntry(MyModelessDialog::kTitle, _("About"));
             d->AddEntry(MyModelessDialog::kBullet, Question());
             d->Build();
             return d;
         }},
    };
    return cases;
}

// Gives a line such as "wxStaticText 'About' 10,5 80x20": class, label, position inside the
// parent, size. The label is turned into UTF-8 so that Russian and Chinese texts stay readable in
// the test output.
std::string Describe(wxWindow* w) {
    std::ostringstream out;
    out << w->GetClassInfo()->GetClassName() << " '" << w->GetLabel().utf8_string() << "' "
        << w->GetRect().x << "," << w->GetRect().y << " " << w->GetRect().width << "x" << w->GetRect().height;
    return out.str();
}

// A memory DC can only measure with a bitmap selected into it; one pixel is enough because nothing
// is drawn. For a text of several lines the width is that of the longest line.
wxSize TextExtent(const wxString& text, const wxFont& font) {
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(font);
    wxCoord w = 0, h = 0;
    dc.GetMultiLineTextExtent(text, &w, &h);
    return wxSize(w, h);
}

// The texts a control shows that do not fit it.
void CheckTexts(wxWindow* w, std::vector<std::string>& faults) {
    const wxSize size = w->GetClientSize();
    auto fault = [&](const std::string& what) { faults.push_back(Describe(w) + ": " + what); };
    // The first class that matches decides which check is made, and a control of a class not named
    // in this chain passes without one.
    if (auto* text = dynamic_cast<wxStaticText*>(w)) {
        // GetLabelText leaves out the ampersands that mark shortcut letters, since they are not
        // shown and would make the text seem wider. Only the width is compared, not the height.
        const int needed = TextExtent(text->GetLabelText(), text->GetFont()).x;
        if (needed > size.x) fault("text needs " + std::to_string(needed) + " pixels");
    } else if (auto* button = dynamic_cast<MyTextButton*>(w)) {
        // Four pixels are added to the label, so a label 60 pixels wide needs a button at least 64
        // wide.
        const int needed = button->GetLabelExtent().x + 4;
        if (needed > size.x) fault("label needs " + std::to_string(needed) + " pixels");
    } else if (auto* slider = dynamic_cast<MySlider*>(w)) {
        // Both rectangles are compared with an area that starts at (0, 0), so they are in the
        // slider's own coordinates. An empty one means there is no such text, and its checks are
        // left out.
        const wxRect label = slider->GetLabelRect(), value = slider->GetValueTextRect();
        const wxRect area(wxPoint(0, 0), size);
        if (!label.IsEmpty() && !area.Contains(label)) fault("label leaves the slider");
        if (!value.IsEmpty() && !area.Contains(value)) fault("value text leaves the slider");
        // The value text is widened by two pixels on each side, on a copy, so texts that nearly
        // touch count as overlapping. A value that covers columns 100 to 139 is tested as 98 to
        // 141: a label ending at column 97 passes, one ending at 98 does not.
        if (!label.IsEmpty() && !value.IsEmpty() && wxRect(value).Inflate(2, 0).Intersects(label))
            fault("label and value text overlap");
    } else if (auto* choice = dynamic_cast<wxChoice*>(w)) {
        // The whole window size is used here and not the client size, because the best size of a
        // control includes its borders.
        if (choice->GetBestSize().x > w->GetSize().x) fault("choice narrower than its texts");
    } else if (auto* radio = dynamic_cast<MyRadioButton*>(w)) {
        const wxSize best = radio->GetBestLayoutSize();
        if (best.x > w->GetSize().x || best.y > w->GetSize().y) fault("rows need more room");
    } else if (auto* link = dynamic_cast<wxGenericHyperlinkCtrl*>(w)) {
        if (link->GetBestSize().x > w->GetSize().x) fault("link text cut");
    }
}

// Recursively: texts fit, children lie inside their parent and siblings do not overlap.
void CheckTree(wxWindow* parent, std::vector<std::string>& faults) {
    // Hidden children take up no room, and top-level children are windows of their own with screen
    // positions, so neither can be compared with the siblings.
    std::vector<wxWindow*> shown;
    for (wxWindow* child : parent->GetChildren())
        if (!child->IsTopLevel() && child->IsShown()) shown.push_back(child);
    const wxSize area = parent->GetClientSize();
    // The rows of a scrolled list lie beyond its visible area on purpose.
    const bool scrolls = dynamic_cast<wxScrollHelperBase*>(parent) != nullptr;
    for (size_t i = 0; i < shown.size(); ++i) {
        wxWindow* a = shown[i];
        const wxRect r = a->GetRect();
        // GetRight is the last column inside the rectangle, hence the >=. In a parent 100 pixels
        // wide, a child at 20 with a width of 80 ends at column 99 and fits; with a width of 81 it
        // ends at 100 and is reported. For scrolled windows only this check is dropped; overlaps
        // and texts are still looked at.
        if (!scrolls && (r.x < 0 || r.y < 0 || r.GetRight() >= area.x || r.GetBottom() >= area.y))
            faults.push_back(Describe(a) + ": outside its parent of " + std::to_string(area.x) + "x" +
                             std::to_string(area.y));
        // Starting at i + 1 compares each pair once and no control with itself.
        for (size_t j = i + 1; j < shown.size(); ++j)
            if (r.Intersects(shown[j]->GetRect())) faults.push_back(Describe(a) + " overlaps " + Describe(shown[j]));
        // Texts are checked for children only, so the dialog that starts the recursion is not
        // measured itself.
        CheckTexts(a, faults);
        CheckTree(a, faults);
    }
}

// A painted text belongs to no window, so CheckTree cannot see it. Only direct children are
// compared with it, because their rectangles are in the dialog's client coordinates as the text
// is; those of deeper windows count from their own parent.
void CheckDrawnTexts(wxDialog* dialog, const std::vector<wxRect>& texts, std::vector<std::string>& faults) {
    const wxRect area(wxPoint(0, 0), dialog->GetClientSize());
    for (const wxRect& t : texts) {
        if (!area.Contains(t)) faults.push_back("the painted text leaves the dialog");
        for (wxWindow* child : dialog->GetChildren())
            if (child->IsShown() && !child->IsTopLevel() && child->GetRect().Intersects(t))
                faults.push_back(Describe(child) + " overlaps the painted text");
    }
}

// Each code both selects the message catalog and ends the name of the test, so it may hold only
// characters that are allowed in a test name.
const char* const kLanguages[] = {"de", "en", "es", "fr", "it", "pt", "ru", "zh"};

// The parameter is a pair: an index into Dialogs() and a language code. Resources are loaded once
// for all the tests, while the translations are set and dropped for each one.
class DialogLayout : public ::testing::TestWithParam<std::tuple<size_t, const char*>> {
protected:
    // The handlers are registered before the resources are loaded, as XRC needs a handler for each
    // kind of object it creates.
    static void SetUpTestSuite() {
        wxXmlResource::Get()->InitAllHandlers();
        InitXmlResource();
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(vptest::ProgramDir() + "/Languages"));
    }
    // Setting null deletes the current translations, so no language is carried over into the next
    // test.
    void TearDown() override { wxTranslations::Set(nullptr); }
    // wxTranslations::Set takes ownership of the object, so it is not deleted here. For "en" a
    // missing catalog is accepted, because the texts in the code are English already.
    bool UseLanguage(const char* code) {
        auto* t = new wxTranslations;
        t->SetLanguage(code);
        const bool loaded = t->AddCatalog("veilpix");
        wxTranslations::Set(t);
        return loaded || std::string(code) == "en";
    }
};

TEST_P(DialogLayout, TextsFitAndNothingOverlaps) {
    const DialogCase& c = Dialogs()[std::get<0>(GetParam())];
    const std::string language = std::get<1>(GetParam());
    ASSERT_TRUE(UseLanguage(language.c_str())) << "no catalog for " << language << " in the program folder";
    wxDialog* dialog = c.make();
    std::vector<std::string> faults;
    // ShowModal blocks, so the checks are queued before it and run inside its event loop. The
    // EndModal at their end is what lets the test go on.
    wxTheApp->CallAfter([&] {
        // Being on screen is not enough: the further 150 ms leave time for pending size and paint
        // events, so that the final layout is measured.
        vptest::PumpUntil([&] { return dialog->IsShownOnScreen(); });
        vptest::Pump(150);
        CheckTree(dialog, faults);
        if (c.drawn) CheckDrawnTexts(dialog, c.drawn(dialog), faults);
        if (language == "de" || language == "ru")
            vptest::SaveScreenshot(dialog, std::string("layout-") + c.name + "-" + language);
        dialog->EndModal(wxID_CANCEL);
    });
    dialog->ShowModal();
    // All faults are gathered into one message, so a single run shows everything that is wrong
    // with a dialog in that language.
    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << c.name << " in " << language << ":" << all;
    // The theme dialog comes from GetInstance, so it is given back through DestroyInstance. The
    // choice hangs on the name of the case: whoever renames "theme" in the table must change it
    // here too.
    if (std::string(c.name) == "theme")
        MyAppThemeDialog::DestroyInstance();
    else
        dialog->Destroy();
    // Destroy only marks a top-level window for deletion; the window goes when the event loop is
    // next idle, so the loop is run briefly here.
    vptest::Pump(30);
}

// Every dialog is paired with every language: 22 rows and 8 codes give 176 tests. A new row in the
// table is picked up without a change here.
INSTANTIATE_TEST_SUITE_P(AllDialogs, DialogLayout,
                         ::testing::Combine(::testing::Range<size_t>(0, Dialogs().size()),
                                            ::testing::ValuesIn(kLanguages)),
                         [](const ::testing::TestParamInfo<DialogLayout::ParamType>& info) {
                             // Test names may not contain hyphens, so "tool-settings" in German
                             // becomes "tool_settings_de".
                             std::string name = Dialogs()[std::get<0>(info.param)].name;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name + "_" + std::get<1>(info.param);
                         });

}  // namespace
