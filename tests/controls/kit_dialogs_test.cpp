// The bitmap message dialog, the modeless text dialog and the tab art of the docking notebook.
#include "controls/bitmap_message_dialog.h"
#include "controls/modeless_dialog.h"
#include "controls/scroll_bar.h"
#include "controls/tab_art.h"
#include "controls/text_button.h"
#include "controls/theme.h"

#include <gtest/gtest.h>

#include <functional>

#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/stattext.h>

#include "controls_gui_support.h"
#include "kit_small_support.h"

namespace {

// Checks the layout, colours and closing of the message and text dialogs, and the tab art both
// inside a notebook and on a bare memory canvas. ShowModal blocks its caller, so a modal test
// first queues a driver with WhileModal; the driver runs inside the dialog's own event loop, takes
// pictures, clicks a button and leaves its findings in local variables that are checked after
// ShowModal returns. The modeless dialogs live on the heap and destroy themselves when closed,
// which the tests follow through weak references. Expected positions are worked out from the
// measured text, so they hold for any font.
class KitDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ResetThemeState();
        ctest::PointerAway();
    }
};

// Call this before ShowModal: CallAfter only queues the work, and the modal loop then picks it up.
// The function is copied into the queued callback because the parameter is gone by then. Callers
// capture locals by reference, so they must stay in scope until the dialog has closed. The short
// pump lets the dialog appear before it is driven.
void WhileModal(std::function<void()> drive) {
    wxTheApp->CallAfter([drive] {
        ctest::Pump(80);
        drive();
    });
}

wxBitmap Picture(int w, int h, const wxColour& colour) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

TEST_F(KitDialogs, PictureAboveTheTextMovesTextAndButtonsDown) {
    const wxString text = "Export finished.\nThe video was written.";
    wxSize t = MeasureMessageText(text);
    MyBitmapMessageDialog dialog(nullptr, text, Picture(60, 40, wxColour(200, 40, 40)), 0, wxOK);
    EXPECT_EQ(30, dialog.GetBitmapY());
    // The text follows the picture with a 30-pixel gap: 30 + 40 + 30 = 100. The button comes
    // another 30 pixels below the text, at 100 + t.y + 30.
    EXPECT_EQ(100, dialog.GetMessagePosition().y);
    EXPECT_EQ(t.y + 130, dialog.GetOkButton()->GetPosition().y);
    EXPECT_EQ(wxSize(t.x + 100, t.y + 40 + 149), dialog.GetClientSize());

    wxColour picture, frame;
    WhileModal([&] {
        wxImage image = ctest::Grab(&dialog);
        // Row 50 lies within the picture, which covers rows 30 to 69.
        picture = ctest::PixelAt(image, dialog.GetSize().x / 2, 50);
        frame = ctest::PixelAt(image, 0, 10);
        kittest::SaveWindowShot(&dialog, "kit-bitmap-message-dialog");
        MyTextButton* ok = dialog.GetOkButton();
        kittest::RealClick(ok, 10, 10);
        // Queued behind the click as a fallback. The result 0 is not wxID_OK, so a click that
        // never arrived shows up as a failed expectation on ShowModal.
        wxTheApp->CallAfter([&] {
            ctest::Pump(500);
            if (dialog.IsModal()) dialog.EndModal(0);  // no input arrived: end so the test cannot hang
        });
    });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    EXPECT_TRUE(ctest::Near(wxColour(200, 40, 40), picture));
    EXPECT_TRUE(ctest::Near(GetThemeColor(SPECIAL_COLOR), frame));
}

TEST_F(KitDialogs, PictureBelowAndWithoutAPicture) {
    const wxString text = "Replace the file?";
    wxSize t = MeasureMessageText(text);
    // With 1 instead of 0 the order is turned round: the text stays at 30, the picture follows at
    // 30 + t.y + 30, and the buttons come 30 pixels below its 20 rows, at t.y + 110.
    MyBitmapMessageDialog below(nullptr, text, Picture(50, 20, *wxBLUE), 1, wxYES_NO);
    EXPECT_EQ(30, below.GetMessagePosition().y);
    EXPECT_EQ(t.y + 60, below.GetBitmapY());
    EXPECT_EQ(t.y + 20 + 90, below.GetYesButton()->GetPosition().y);

    // Without a valid picture it is a MyMessageDialog 30 pixels taller.
    for (int style : {wxOK, wxYES_NO, wxYES_NO | wxCANCEL}) {
        MyMessageDialog plain(nullptr, text, style);
        MyBitmapMessageDialog none(nullptr, text, wxNullBitmap, 0, style);
        EXPECT_EQ(plain.GetClientSize().x, none.GetClientSize().x) << style;
        EXPECT_EQ(plain.GetClientSize().y + 30, none.GetClientSize().y) << style;
        // The two question styles have no OK button, so their No button serves for the comparison.
        // Both dialogs are built with the same style, so a and b are the same kind of button.
        MyTextButton* a = plain.GetOkButton() ? plain.GetOkButton() : plain.GetNoButton();
        MyTextButton* b = none.GetOkButton() ? none.GetOkButton() : none.GetNoButton();
        EXPECT_EQ(a->GetPosition().x, b->GetPosition().x) << style;
        EXPECT_EQ(a->GetPosition().y + 30, b->GetPosition().y) << style;
    }
}

// Takes over the set-up of KitDialogs and adds the language code as the test's parameter.
class KitDialogLanguages : public KitDialogs, public ::testing::WithParamInterface<const char*> {};

TEST_P(KitDialogLanguages, QuestionWithAPictureScreenshot) {
    // The language has to be in place before the dialog is built, because the _() text is
    // translated at that moment, and it has to last until the screenshot is taken.
    kittest::ScopedLanguage language(GetParam());
    if (!language.ok()) GTEST_SKIP() << "the catalog of " << GetParam() << " could not be compiled (msgfmt)";
    MyBitmapMessageDialog dialog(nullptr, _("Browse"), Picture(80, 30, wxColour(30, 160, 90)), 1,
                                 wxYES_NO | wxCANCEL);
    wxRect yes, cancel;
    WhileModal([&] {
        kittest::SaveWindowShot(&dialog, std::string("kit-bitmap-question-") + GetParam());
        yes = dialog.GetYesButton()->GetRect();
        cancel = dialog.GetCancelButton()->GetRect();
        kittest::RealClick(dialog.GetCancelButton(), 10, 10);
        wxTheApp->CallAfter([&] {
            ctest::Pump(500);
            if (dialog.IsModal()) dialog.EndModal(0);
        });
    });
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    // Buttons of one width, 30 pixels apart: 50 pixels in English, wider where a translation
    // needs it (German "Abbrechen").
    EXPECT_EQ(yes.width, cancel.width);
    // The No button sits between the two, so Yes and Cancel are two steps of width plus gap apart.
    // In English that is 2 * (50 + 30) = 160.
    EXPECT_EQ(2 * (yes.width + 30), cancel.x - yes.x);
    if (std::string(GetParam()) == "en") {
        EXPECT_EQ(160, cancel.x - yes.x);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, KitDialogLanguages, ::testing::Values("en", "de", "ru"));

TEST_F(KitDialogs, ModelessColumnHeightAndCloseEnablesTheOwner) {
    ctest::Host host;
    auto* dialog = new MyModelessDialog(host.frame(), wxID_ANY, "Keyboard shortcuts", wxPoint(100, 100),
                                        wxSize(320, 260), host.frame());
    dialog->AddEntry(MyModelessDialog::kTitle, "Keyboard shortcuts");
    dialog->AddEntry(MyModelessDialog::kBullet, "Space plays and pauses the video.");
    dialog->AddEntry(MyModelessDialog::kBullet,
                     "The left and right arrow keys go one frame back or forward; with Shift they jump ten "
                     "frames, which is handy for long videos.");
    // All entries are added before this call; the panels and heights are read only after it.
    dialog->Build();
    const auto& panels = dialog->GetEntryPanels();
    ASSERT_EQ(3u, panels.size());
    // Returns the height of one child of an entry's panel. The text is child 0 in a title but
    // child 1 in a bullet entry, where another child comes first.
    auto textHeight = [](wxWindow* panel, int index) {
        wxWindowList& children = panel->GetChildren();
        return children.Item(static_cast<size_t>(index))->GetData()->GetSize().y;
    };
    int title = textHeight(panels[0], 0);
    int item1 = textHeight(panels[1], 1), item2 = textHeight(panels[2], 1);
    EXPECT_GT(item2, item1) << "the long item wraps onto more lines";
    // The column is 20 pixels of margin, the title, each item with 10 pixels of its own, and 20
    // pixels at the end. With a title of 20 and items of 15 and 45 that makes 20 + 20 + 25 + 55 +
    // 20 = 140.
    EXPECT_EQ(20 + title + (10 + item1) + (10 + item2) + 20, dialog->GetContentHeight());
    // The scrolled area is never smaller than the visible one, so a short column takes the height
    // of the window.
    EXPECT_EQ(std::max(dialog->GetContentHeight(), dialog->GetContent()->GetClientSize().y),
              dialog->GetContent()->GetVirtualSize().y);
    EXPECT_EQ(dialog->GetClientSize().x - 7, dialog->GetContentWidth());
    // The 10 pixels between items belong to the item's panel, so the panels can follow each other
    // without a gap, as the next line checks.
    EXPECT_EQ(10 + item1, panels[1]->GetSize().y);
    EXPECT_EQ(panels[0]->GetSize().y, panels[1]->GetPosition().y);

    dialog->Show();
    // Disabled by hand here, so that finding the frame enabled at the end can only be the effect
    // of closing the dialog.
    host.frame()->Enable(false);
    ctest::Pump(150);
    kittest::SaveWindowShot(dialog, "kit-modeless-dialog");
    // A weak reference turns null when the window is deleted. A top-level window is deleted later
    // from the event loop, not inside Close, so the test has to pump before it looks.
    wxWeakRef<wxWindow> alive(dialog);
    dialog->Close();
    ctest::PumpUntil([&] { return !alive; }, 1000);
    EXPECT_FALSE(alive) << "closing destroys the dialog";
    EXPECT_TRUE(host.frame()->IsEnabled()) << "and enables the owner";
}

TEST_F(KitDialogs, ModelessWithoutOwnerAndOffTheScreen) {
    wxRect screen = wxDisplay(0u).GetClientArea();
    // The left edge is asked for 500 pixels beyond the right end of the screen, so the dialog
    // would be out of sight if it were not moved. The null owner checks that closing also works
    // with nothing to enable.
    auto* dialog = new MyModelessDialog(nullptr, wxID_ANY, "Help", wxPoint(screen.GetRight() + 500, 20),
                                        wxSize(300, 200), nullptr);
    // Twelve paragraphs need more height than a dialog of 200 pixels offers, which is what gives
    // the scroll bar a thumb.
    for (int i = 0; i < 12; ++i) dialog->AddEntry(MyModelessDialog::kParagraph, "A paragraph of help text.");
    dialog->Build();
    dialog->Show();
    ctest::Pump(150);
    EXPECT_TRUE(screen.Contains(dialog->GetScreenRect())) << "the dialog is moved onto the screen";
    EXPECT_GT(dialog->GetScrollBar()->GetThumbLength(), 0) << "a long column scrolls";
    wxWeakRef<wxWindow> alive(dialog);
    dialog->Close();
    ctest::PumpUntil([&] { return !alive; }, 1000);
    EXPECT_FALSE(alive);
}

// Searches an area and stops at the first match, since the exact pixels of a smoothed caption
// depend on the font. A lower tolerance makes a match stricter, which matters where a colour is
// expected to be absent.
bool HasColour(const wxImage& image, const wxRect& area, const wxColour& colour, int tolerance = 30) {
    for (int y = area.y; y < area.GetBottom(); ++y)
        for (int x = area.x; x < area.GetRight(); ++x)
            if (ctest::Near(colour, ctest::PixelAt(image, x, y), tolerance)) return true;
    return false;
}

TEST_F(KitDialogs, TabArtDrawsCaptionsInThemeColours) {
    ctest::Host host(wxSize(500, 300));
    auto* book = new wxAuiNotebook(host.panel(), wxID_ANY, wxPoint(0, 0), wxSize(500, 300),
                                   wxAUI_NB_DEFAULT_STYLE);
    // The notebook takes ownership of the art provider, so it is not deleted here.
    book->SetArtProvider(new MyTabArt);
    for (const char* caption : {"Layers", "Effects", "Timeline"})
        book->AddPage(new wxPanel(book), caption);
    // Makes "Effects" the active tab, so the strip holds both caption colours at once: one active
    // caption and two others.
    book->SetSelection(1);
    ctest::Pump(200);
    kittest::SaveWindowShot(book, "kit-tab-art");
    wxImage image = ctest::Grab(book);
    const wxRect strip(0, 0, 500, 24);
    EXPECT_TRUE(HasColour(image, strip, GetThemeColor(SPECIAL_COLOR))) << "the active caption";
    EXPECT_TRUE(HasColour(image, strip, GetThemeColor(TEXT_ENABLED_COLOR))) << "the other captions";

    book->Enable(false);
    ctest::Pump(100);
    image = ctest::Grab(book);
    EXPECT_TRUE(HasColour(image, strip, GetThemeColor(TEXT_DISABLED_COLOR), 20));
    EXPECT_FALSE(HasColour(image, strip, GetThemeColor(SPECIAL_COLOR), 20)) << "the active caption too";
}

TEST_F(KitDialogs, TabArtSizesAndEmptyCaptions) {
    MyTabArt art;
    wxBitmap canvas(300, 40);
    wxMemoryDC dc(canvas);
    int extent = 0;
    wxSize shortTab = art.GetTabSize(dc, nullptr, "A", wxBitmapBundle(), true, wxAUI_BUTTON_STATE_HIDDEN, &extent);
    // The extent is how far the next tab is moved along. It is smaller than the tab's width, so
    // neighbours overlap: by 24 / 2 + 1 = 13 pixels for a tab 24 pixels high.
    EXPECT_EQ(shortTab.x - shortTab.y / 2 - 1, extent);
    wxSize closeTab = art.GetTabSize(dc, nullptr, "A", wxBitmapBundle(), true, wxAUI_BUTTON_STATE_NORMAL, &extent);
    EXPECT_EQ(shortTab.x + 16, closeTab.x);
    art.SetFlags(0x80 | 0x400);
    // The fixed width comes from the space and the number of tabs. Four tabs in 500 pixels get 120
    // each, a little under the even share of 125, and the caption's length no longer counts.
    art.SetSizingInfo(wxSize(500, 30), 4);
    EXPECT_EQ(120, art.GetFixedTabWidth());
    for (const char* caption : {"A", "A much longer caption"})
        EXPECT_EQ(120, art.GetTabSize(dc, nullptr, caption, wxBitmapBundle(), false, 0, &extent).x) << caption;
    // Clone hands over a new object that the caller must delete. The notebook works with clones of
    // its provider, so flags and fixed width have to be carried over or its tabs would be sized
    // differently.
    std::unique_ptr<wxAuiTabArt> clone(art.Clone());
    EXPECT_EQ(120, static_cast<MyTabArt*>(clone.get())->GetFixedTabWidth());
    EXPECT_EQ(0x480u, static_cast<MyTabArt*>(clone.get())->GetFlags());

    // An empty caption is measured as "Xj" but no text is drawn.
    art.SetFlags(0);
    dc.SetBackground(*wxBLACK_BRUSH);
    // The canvas starts black, so the white tab body found below can only come from DrawTab.
    dc.Clear();
    wxAuiNotebookPage page;
    page.caption = "";
    page.active = true;
    wxRect tab, button;
    art.DrawTab(dc, nullptr, page, wxRect(20, 0, 200, 30), wxAUI_BUTTON_STATE_HIDDEN, &tab, &button, &extent);
    // The bitmap has to be released from the drawing context before its pixels are read.
    dc.SelectObject(wxNullBitmap);
    wxImage image = canvas.ConvertToImage();
    EXPECT_GT(tab.height, 4);
    // Looks at the inside of the tab, where an active caption would stand in SPECIAL_COLOR.
    // Finding none shows that the "Xj" used for measuring is not painted.
    EXPECT_FALSE(HasColour(image, wxRect(tab.x + 13, 13, tab.width - 14, 16), GetThemeColor(SPECIAL_COLOR), 20));
    EXPECT_TRUE(ctest::Near(*wxWHITE, ctest::PixelAt(image, tab.x + 14, 20)))
        << "the active tab body " << ctest::PixelAt(image, tab.x + 14, 20).GetAsString().ToStdString() << " tab "
        << tab.x << "," << tab.y << " " << tab.width << "x" << tab.height;

    // The text shortening helper.
    wxBitmap small(10, 10);
    // A memory context needs a bitmap before it can measure text; the bitmap's small size does not
    // limit the widths it reports.
    wxMemoryDC measure(small);
    measure.SetFont(*wxNORMAL_FONT);
    wxString chopped = TabArtChopText(measure, "A much longer caption", 60);
    EXPECT_TRUE(chopped.EndsWith("..."));
    // The limit covers the dots as well, not just the part of the text that is kept.
    EXPECT_LE(measure.GetTextExtent(chopped).x, 60);
    EXPECT_EQ("Short", TabArtChopText(measure, "Short", 200));
}

}  // namespace
