// The header rows: hide and lock, the caption, the colour, the reset question, the selection and
// what a header paints.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "controls/bitmap_buttons.h"
#include "controls/bitmap_toggle_buttons.h"
#include "controls/colour_button.h"
#include "controls/colour_picker_dialog.h"
#include "controls/menu_popup.h"
#include "controls/theme.h"
#include "gui_support.h"
#include "layers/layer.h"
#include "panels/layer_header.h"
#include "panels/layer_manager.h"
#include "panels/layer_row.h"
#include "panels/shape_grid.h"
#include "manager_fixture.h"
#include "panels_test_support.h"

namespace {

class HeaderTest : public paneltest::ManagerFixture {
protected:
    // Two rows are made, and their layer ids are the row index plus one: header(1) belongs to
    // layer 2. The tests pass row indices to some calls and layer ids to others, so the two must
    // not be mixed up.
    void SetUp() override { Make(60, 2); }
    LayerRow* row(int i) const { return m()->GetRows()[i]; }
    Header* header(int i) const { return row(i)->GetHeader(); }
    // The event goes straight to the header's handler, so the toggle button does not flip by
    // itself as it would under a real click. Any value it shows afterwards was set by the
    // program's code.
    void Toggle(Header* h, int id) {
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, id);
        h->GetEventHandler()->ProcessEvent(event);
    }
    void Button(Header* h, int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        h->GetEventHandler()->ProcessEvent(event);
    }
    // Answers the colour command as the program's window would: the current layer (the header made
    // its layer current) takes the colour its header holds now.
    void ReceiveColours() {
        host.answer = [this](int id, const CommandData*) {
            // Only the colour command is answered; other commands are just recorded by the host.
            if (id != LAYER_CMD_LAYER_COLOUR) return;
            const int layerId = m()->GetCurrentLayerId();
            LayerRow* current = m()->FindRow(layerId);
            Layer* layer = sample->store()->FindLayer(layerId);
            if (!current || !layer) return;
            unsigned char rgb[3];
            current->GetColour(rgb);
            layer->SetColour(rgb);
        };
    }
    // Reads the colour held by the layer in the store, as opposed to the header's own copy.
    wxColour StoreColour(int layerId) const {
        unsigned char rgb[3];
        sample->store()->GetLayerColour(layerId, rgb);
        return wxColour(rgb[0], rgb[1], rgb[2]);
    }
    // Draws the header into a bitmap so that single pixels can be checked without reading the
    // screen. The inner scope ends the device context, which releases the bitmap before it is
    // converted.
    wxImage Painted(Header* h) {
        const wxSize size = h->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            wxMemoryDC dc(bitmap);
            h->Draw(dc);
        }
        return bitmap.ConvertToImage();
    }
};

}  // namespace

TEST_F(HeaderTest, HideAndLockCommandsByState) {
    // Each case gives the layer's state, the button used, the command expected and the values both
    // buttons show afterwards. A hidden layer changes what the lock button does: if it is also
    // locked, the button sends the show command instead of unlock, and if it is unlocked, nothing
    // is sent.
    const struct {
        bool visible, unlocked;
        int button;
        int command;  // -1: none
        bool lockShown, hideShown;
    } cases[] = {
        {true, true, Header::ID_HIDE, LAYER_CMD_HIDE_LAYER, false, true},
        {false, false, Header::ID_HIDE, LAYER_CMD_SHOW_LAYER, true, false},
        {true, true, Header::ID_LOCK, LAYER_CMD_LOCK_LAYER, true, true},
        {true, false, Header::ID_LOCK, LAYER_CMD_UNLOCK_LAYER, false, true},
        {false, false, Header::ID_LOCK, LAYER_CMD_SHOW_LAYER, false, true},
        {false, true, Header::ID_LOCK, -1, true, false},
    };
    for (const auto& c : cases) {
        Header* h = header(1);
        m()->SetLayerFlags(2, c.visible, c.unlocked);
        // Cleared after the flags are set, so that only commands caused by the button are counted.
        host.Clear();
        Toggle(h, c.button);
        if (c.command < 0) {
            EXPECT_TRUE(host.commands.empty());
        } else {
            ASSERT_EQ(host.commands.size(), 1u);
            EXPECT_EQ(host.commands[0].id, c.command);
            // The field named kind carries the layer id, 2 for the second row.
            EXPECT_EQ(host.commands[0].data.kind, 2);
            EXPECT_EQ(host.commands[0].sender, m());
        }
        EXPECT_EQ(h->GetLockButton()->GetValue(), c.lockShown) << c.visible << c.unlocked << c.button;
        EXPECT_EQ(h->GetHideButton()->GetValue(), c.hideShown) << c.visible << c.unlocked << c.button;
        // The header's copies change only when the receiver calls back.
        EXPECT_EQ(h->IsLayerVisible(), c.visible);
        EXPECT_EQ(h->IsLayerUnlocked(), c.unlocked);
    }
}

TEST_F(HeaderTest, EnterInAnEmptyCaptionRenamesOnce) {
    Header* h = header(0);
    wxTextCtrl* caption = h->GetCaptionCtrl();
    caption->SetFocus();
    vptest::Pump(30);
    // ChangeValue sets the text without sending a text event, so the Enter event below is what
    // triggers the rename.
    caption->ChangeValue("");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, Header::ID_CAPTION);
    enter.SetEventObject(caption);
    caption->GetEventHandler()->ProcessEvent(enter);
    vptest::Pump(60);
    ASSERT_EQ(host.Count(LAYER_CMD_RENAME_LAYER), 1);
    EXPECT_EQ(host.Last(LAYER_CMD_RENAME_LAYER)->data.texts[0], "");
    EXPECT_EQ(host.Last(LAYER_CMD_RENAME_LAYER)->data.kind, 1);
    // The command carries the empty text, but the field then holds a single space. The commit that
    // follows must not take that space for another change, so the count stays at 1.
    EXPECT_EQ(caption->GetValue(), " ");
    h->CommitCaption();  // what leaving the field does
    EXPECT_EQ(host.Count(LAYER_CMD_RENAME_LAYER), 1);
}

TEST_F(HeaderTest, LeavingTheCaptionCommitsOnlyAChange) {
    Header* h = header(0);
    wxTextCtrl* caption = h->GetCaptionCtrl();
    paneltest::Mouse(caption, wxEVT_LEFT_DOWN, wxPoint(3, 3));  // remembers the text
    // The event is handed to the control directly, so the test does not depend on the window
    // system really moving the focus.
    wxFocusEvent lost(wxEVT_KILL_FOCUS, caption->GetId());
    lost.SetEventObject(caption);
    caption->GetEventHandler()->ProcessEvent(lost);
    EXPECT_EQ(host.Count(LAYER_CMD_RENAME_LAYER), 0);
    caption->ChangeValue("Faces");
    caption->GetEventHandler()->ProcessEvent(lost);
    ASSERT_EQ(host.Count(LAYER_CMD_RENAME_LAYER), 1);
    EXPECT_EQ(host.Last(LAYER_CMD_RENAME_LAYER)->data.texts[0], "Faces");
    // Once sent, "Faces" becomes the text to compare with, so leaving the field again without an
    // edit sends nothing.
    caption->GetEventHandler()->ProcessEvent(lost);
    EXPECT_EQ(host.Count(LAYER_CMD_RENAME_LAYER), 1);
}

TEST_F(HeaderTest, ClickMakesTheLayerCurrentUnlessPlaying) {
    m()->SelectRow(0);
    host.Clear();
    // While the host reports playback, a click must not change the current layer.
    host.playing = true;
    paneltest::Mouse(header(1)->GetCaptionCtrl(), wxEVT_LEFT_DOWN, wxPoint(3, 3));
    EXPECT_EQ(host.Count(LAYER_CMD_CURRENT_LAYER), 0);
    EXPECT_EQ(header(1)->GetCaptionCtrl()->GetForegroundColour(), GetThemeColor(SPECIAL_COLOR));
    host.playing = false;
    // Opens a range from 4 to 9 so that its collapse can be seen: making another layer current has
    // to leave the start and end of the selection equal.
    m()->SetSelection(4, 9);
    paneltest::Mouse(header(1), wxEVT_LEFT_DOWN, wxPoint(200, 5));
    ASSERT_EQ(host.Count(LAYER_CMD_CURRENT_LAYER), 1);
    EXPECT_EQ(host.Last(LAYER_CMD_CURRENT_LAYER)->data.kind, 2);
    EXPECT_EQ(m()->GetCurrentRowIndex(), 1);
    EXPECT_TRUE(header(1)->IsSelected());
    EXPECT_FALSE(header(0)->IsSelected());
    EXPECT_EQ(m()->GetSelectionStart(), m()->GetSelectionEnd());
}

// The header changes only its own copy of the colour and reports it; the layer takes the colour
// from the receiver of the command, and the colour button keeps what it shows.
TEST_F(HeaderTest, TheLayerTakesAColourOnlyFromTheReceiverOfTheCommand) {
    // Starting with layer 1 current makes the later check meaningful: changing the colour of row 1
    // has to switch to layer 2 by itself.
    m()->SelectRow(0);
    host.Clear();
    const wxColour before = StoreColour(2);
    const wxColour shown = header(1)->GetColourCtrl()->GetColour();
    // If the layer already had the new colour, the comparison after the change would prove
    // nothing.
    ASSERT_NE(before, wxColour(10, 200, 30));
    row(1)->SetColour(10, 200, 30);
    unsigned char rgb[3];
    header(1)->GetColour(rgb);
    EXPECT_EQ(wxColour(rgb[0], rgb[1], rgb[2]), wxColour(10, 200, 30));
    EXPECT_EQ(host.Count(LAYER_CMD_LAYER_COLOUR), 1);
    EXPECT_EQ(m()->GetCurrentLayerId(), 2);
    EXPECT_EQ(StoreColour(2), before) << "no receiver answered: the layer keeps its colour";
    EXPECT_EQ(header(1)->GetColourCtrl()->GetColour(), shown);
    // Once the receiver answers, the layer takes the colour; the button still shows its own.
    ReceiveColours();
    row(1)->SetColour(40, 50, 60);
    // The header must have made layer 2 current before sending the command, because the receiver
    // looks up the current layer to decide which one to recolour.
    EXPECT_EQ(StoreColour(2), wxColour(40, 50, 60));
    EXPECT_EQ(header(1)->GetColourCtrl()->GetColour(), shown);
    EXPECT_EQ(host.Count(LAYER_CMD_LAYER_COLOUR), 2);
}

TEST_F(HeaderTest, ColourPickUpdatesHeaderStoreAndGrid) {
    ReceiveColours();
    m()->SelectRow(0);
    host.Clear();
    row(1)->SetColour(10, 200, 30);
    unsigned char rgb[3];
    header(1)->GetColour(rgb);
    EXPECT_EQ(rgb[1], 200);
    sample->store()->GetLayerColour(2, rgb);
    EXPECT_EQ(rgb[0], 10);
    EXPECT_EQ(rgb[1], 200);
    EXPECT_EQ(rgb[2], 30);
    EXPECT_EQ(m()->GetCurrentLayerId(), 2);
    EXPECT_EQ(host.Count(LAYER_CMD_LAYER_COLOUR), 1);
    // The command carries no data, so a receiver has to fetch the colour from the header of the
    // current layer, as ReceiveColours() does.
    EXPECT_FALSE(host.Last(LAYER_CMD_LAYER_COLOUR)->hasData);
    // The same colour again still makes the layer current and reports it.
    m()->SelectRow(0);
    row(1)->SetColour(10, 200, 30);
    EXPECT_EQ(host.Count(LAYER_CMD_LAYER_COLOUR), 2);
    EXPECT_EQ(m()->GetCurrentLayerId(), 2);
    // A selected header paints in that colour.
    const wxImage image = Painted(header(1));
    // The point (200, 8) serves in these tests as a sample of the header's background.
    EXPECT_EQ(paneltest::PixelAt(image, 200, 8), wxColour(10, 200, 30));
}

// A real click on a header's colour button opens the program's own colour picker; Ok recolours
// the layer, Cancel leaves it.
TEST_F(HeaderTest, ColourButtonOpensTheProgramsPicker) {
    MyColorCtrl* button = header(1)->GetColourCtrl();
    EXPECT_EQ(button->GetId(), 26);
    EXPECT_EQ(button->GetRect(), wxRect(2, 2, 13, 13));
    EXPECT_EQ(button->GetToolTipText(), "Change color");
    wxUIActionSimulator sim;
    // Opens the picker with a real click, sets a colour and closes it with the given button. The
    // dialog's modal loop would block any code placed after the click, so the answer has to come
    // from the timer. Returns false if the dialog never became modal.
    auto clickWith = [&](int endButton, const wxColour& colour) {
        bool opened = false;
        // A timer drives the dialog once its modal loop runs (timers fire in every loop).
        wxTimer poll;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            myColorPickerDialog* dialog = FindColorPickerDialog();
            // The timer may fire before the dialog exists or before its modal loop runs, and again
            // after the answer. In all these cases it does nothing.
            if (opened || !dialog || !dialog->IsModal()) return;
            opened = true;
            poll.Stop();
            dialog->SetRGB(colour.Red(), colour.Green(), colour.Blue());
            paneltest::ClickButton(dialog->FindWindow(endButton));
        });
        poll.Start(20);
        const wxPoint centre = button->ClientToScreen(wxPoint(6, 6));
        sim.MouseMove(centre);
        // Simulated pointer moves arrive asynchronously, so the click waits until the pointer has
        // really reached the button.
        vptest::PumpUntil([&] { return wxGetMousePosition() == centre; }, 1000);
        vptest::Pump(40);
        sim.MouseClick();
        // The dialog is looked up only after opened is true. It still exists once it is no longer
        // modal, which is why the test destroys it explicitly at the end.
        vptest::PumpUntil([&] { return opened && !FindColorPickerDialog()->IsModal(); }, 3000);
        poll.Stop();
        vptest::Pump(60);
        return opened;
    };
    ReceiveColours();
    m()->SelectRow(0);
    host.Clear();
    ASSERT_TRUE(clickWith(kColourIdOk, wxColour(10, 200, 30)));
    unsigned char rgb[3];
    sample->store()->GetLayerColour(2, rgb);
    EXPECT_EQ(wxColour(rgb[0], rgb[1], rgb[2]), wxColour(10, 200, 30));
    // After a pick through the dialog the button shows the new colour too, unlike after
    // LayerRow::SetColour, which leaves the button as it was.
    EXPECT_EQ(button->GetColour(), wxColour(10, 200, 30));
    EXPECT_EQ(host.Count(LAYER_CMD_LAYER_COLOUR), 1);
    EXPECT_EQ(m()->GetCurrentLayerId(), 2);
    // Cancel gets a different colour from the one stored, so a wrongly applied value would show up
    // in the checks below.
    ASSERT_TRUE(clickWith(kColourIdCancel, wxColour(90, 90, 90)));
    sample->store()->GetLayerColour(2, rgb);
    EXPECT_EQ(wxColour(rgb[0], rgb[1], rgb[2]), wxColour(10, 200, 30));
    EXPECT_EQ(host.Count(LAYER_CMD_LAYER_COLOUR), 1);
    // Moves the pointer off the colour button before the picker is destroyed, so neither carries
    // over into the next test.
    sim.MouseMove(wxPoint(1500, 900));
    DestroyColorPickerDialog();
    vptest::Pump(40);
}

TEST_F(HeaderTest, LockedSelectedHeaderUsesTheLockedColour) {
    m()->SelectRow(0);
    // The first argument is the layer id, so this locks the layer of header 0. For a selected
    // header the locked colour takes the place of the layer's own.
    m()->SetLayerUnlocked(1, false);
    const wxImage image = Painted(header(0));
    EXPECT_EQ(paneltest::PixelAt(image, 200, 8), GetThemeColor(LOCKED_LAYER_COLOR));
    // Not selected: the window background.
    const wxImage other = Painted(header(1));
    EXPECT_EQ(paneltest::PixelAt(other, 200, 8), GetThemeColor(WINDOW_BACKGROUND_COLOR));
}

TEST_F(HeaderTest, HeaderWithoutALayerPaintsAsEmpty) {
    // Adds a third row that has no layer, at index 2 behind the two existing ones. Its header must
    // cope with the null layer: both toggle buttons are down and the caption is empty.
    m()->AddRow(nullptr, -1, 2);
    Header* h = header(2);
    EXPECT_TRUE(h->GetHideButton()->GetValue());
    EXPECT_TRUE(h->GetLockButton()->GetValue());
    EXPECT_TRUE(h->GetCaption().empty());
    // Forces an on-screen repaint as well, so the paint handler also runs without a layer, not
    // only the off-screen Draw().
    h->Refresh();
    h->Update();
    vptest::Pump(40);
    const wxImage image = Painted(h);
    EXPECT_EQ(paneltest::PixelAt(image, 200, 8), wxColour(0, 0, 0));  // selected, the empty colour
}

TEST_F(HeaderTest, ResetAsksFirst) {
    wxString asked;
    // The callback stands in for the confirmation dialog: it keeps the question's text and answers
    // no, so no reset command may follow.
    m()->SetQuestion([&](const wxString& text) { asked = text; return false; });
    Button(header(0), Header::ID_RESET);
    EXPECT_TRUE(asked.Contains("You can't undo this action")) << asked;
    EXPECT_EQ(host.Count(LAYER_CMD_RESET_LAYER), 0);
    m()->SetQuestion([](const wxString&) { return true; });
    Button(header(0), Header::ID_RESET);
    ASSERT_EQ(host.Count(LAYER_CMD_RESET_LAYER), 1);
    EXPECT_EQ(host.Last(LAYER_CMD_RESET_LAYER)->data.kind, 1);
    // A confirmed reset also disables the button, while the refused one sent nothing.
    EXPECT_FALSE(header(0)->GetResetButton()->IsEnabled());
}

TEST_F(HeaderTest, EffectsMenuIsShownBeforeTheCapture) {
    Header* h = header(0);
    Button(h, Header::ID_COPY_PASTE);
    vptest::Pump(60);
    MyMenuPopupHandler* handler = MyMenuPopupHandler::Get();
    EXPECT_TRUE(h->GetEffectsMenu()->IsShown());
    EXPECT_EQ(handler->GetCaptureWindow(), h->GetEffectsMenu());
    EXPECT_TRUE(handler->IsOpen(h->GetEffectsMenu()));
    // Commands chosen in the menu go to the header that opened it, not to the menu window.
    EXPECT_EQ(handler->GetCommandTarget(), h);
    // Closing through the handler has to hide the menu as well.
    handler->CloseAll();
    vptest::Pump(30);
    EXPECT_FALSE(h->GetEffectsMenu()->IsShown());
}

// RandomColour needs no header object, so this test runs without the fixture and its windows. No
// component may be 0, which means a random colour can never equal the black painted for a header
// without a layer. The upper bound needs no check because an unsigned char cannot exceed 255.
TEST(HeaderColours, RandomColoursStayInRange) {
    for (int i = 0; i < 50; ++i) {
        unsigned char rgb[3];
        Header::RandomColour(rgb);
        for (unsigned char c : rgb) EXPECT_GE(c, 1);
    }
}
