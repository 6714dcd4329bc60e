// The main window's pure rules: keys x state, status texts, size presets and status fields.
#include <gtest/gtest.h>
#include <wx/defs.h>
#include <wx/init.h>
#include <wx/intl.h>
#include <wx/translation.h>

#include "app/language_setup.h"
#include "app/main_frame.h"
#include "app/shortcuts.h"
#include "test_support.h"

namespace {

// Tables of inputs and expected results pin down the window's decisions without creating a window.
// Key presses go through DecideShortcut as a filled ShortcutInput, and the returned action is
// compared field by field; the status texts, size presets and status field positions are checked
// by plain calls with numbers. Only the plural test touches shared state: it starts wxWidgets,
// installs a catalog for each row as the process-wide translations and removes it at the end,
// because the other text test expects the untranslated wording.
struct KeyCase {
    const char* what;
    // Letters come as capitals and as small letters: 'c' with Ctrl must give 101 and 'd' alone
    // 132, just as 'A' with Ctrl gives 7.
    int key;
    // The rows fill these six flags by position, so a changed order here still compiles but
    // silently gives the rows another meaning. The worker flag is what separates the idle rows
    // from the playback rows: D gives panel command 132 without it and is passed on with it.
    bool control, shift, text, media, worker, mouse;
    ShortcutKind kind;
    // Nonzero only in rows of kind PlayerCommand or PanelCommand; the other kinds expect 0, so a
    // stray id left in the action fails the row.
    int id;
    // Independent of the kind: Ctrl+R outside a text field is consumed and cycles the preset as
    // well, with or without media. Inside a text field the same key is passed on and must not
    // cycle.
    bool cycle;
};

TEST(Shortcuts, KeyTimesStateTable) {
    using K = ShortcutKind;
    // Rows that differ in one flag show which condition wins. Right during playback gives panel
    // command 139, Shift turns it into RepaintPlayer, and a held mouse button turns it into
    // Consume.
    const KeyCase cases[] = {
        // text field: every key but Ctrl+S goes to the field
        {"text Ctrl+C", 'C', true, false, true, true, false, false, K::PassOn, 0, false},
        {"text Ctrl+S", 'S', true, false, true, true, false, false, K::Consume, 0, false},
        {"text Ctrl+R", 'R', true, false, true, true, false, false, K::PassOn, 0, false},
        {"text digit", '5', false, false, true, true, true, false, K::PassOn, 0, false},
        // no media: Ctrl+R cycles, everything else is consumed
        {"no media Ctrl+R", 'R', true, false, false, false, false, false, K::Consume, 0, true},
        {"no media Home", WXK_HOME, false, false, false, false, false, false, K::Consume, 0, false},
        {"no media D", 'D', false, false, false, false, false, false, K::Consume, 0, false},
        // control keys to the player
        {"Ctrl+A", 'A', true, false, false, true, false, false, K::PlayerCommand, 7, false},
        {"Ctrl+c", 'c', true, false, false, true, true, false, K::PlayerCommand, 101, false},
        {"Ctrl+V", 'V', true, false, false, true, false, false, K::PlayerCommand, 102, false},
        {"Ctrl+X", 'X', true, false, false, true, false, false, K::PlayerCommand, 6, false},
        {"Ctrl+R media", 'R', true, false, false, true, false, false, K::Consume, 0, true},
        {"Ctrl+S media", 'S', true, false, false, true, false, false, K::Consume, 0, false},
        // without playback
        {"Space", WXK_SPACE, false, false, false, true, false, false, K::Consume, 0, false},
        {"D", 'd', false, false, false, true, false, false, K::PanelCommand, 132, false},
        {"E", 'E', false, false, false, true, false, false, K::PanelCommand, 131, false},
        {"I", 'I', false, false, false, true, false, false, K::PanelCommand, 103, false},
        {"S", 's', false, false, false, true, false, false, K::PanelCommand, 128, false},
        {"End", WXK_END, false, false, false, true, false, false, K::PanelCommand, 140, false},
        {"Home", WXK_HOME, false, false, false, true, false, false, K::PanelCommand, 137, false},
        {"Home mouse", WXK_HOME, false, false, false, true, false, true, K::Consume, 0, false},
        {"End mouse", WXK_END, false, false, false, true, false, true, K::Consume, 0, false},
        {"Right idle", WXK_RIGHT, false, false, false, true, false, false, K::Consume, 0, false},
        {"Left idle", WXK_LEFT, false, false, false, true, false, false, K::Consume, 0, false},
        {"K idle", 'K', false, false, false, true, false, false, K::Consume, 0, false},
        // during playback
        {"play Home", WXK_HOME, false, false, false, true, true, false, K::PassOn, 0, false},
        {"play End", WXK_END, false, false, false, true, true, false, K::PassOn, 0, false},
        {"play D", 'D', false, false, false, true, true, false, K::PassOn, 0, false},
        {"play E", 'E', false, false, false, true, true, false, K::PassOn, 0, false},
        {"play I", 'I', false, false, false, true, true, false, K::PassOn, 0, false},
        {"play S", 'S', false, false, false, true, true, false, K::PassOn, 0, false},
        {"play Space", WXK_SPACE, false, false, false, true, true, false, K::Consume, 0, false},
        {"play T", 'T', false, false, false, true, true, false, K::Consume, 0, false},
        {"play Right", WXK_RIGHT, false, false, false, true, true, false, K::PanelCommand, 139, false},
        {"play Left", WXK_LEFT, false, false, false, true, true, false, K::PanelCommand, 138, false},
        {"play Shift+Right", WXK_RIGHT, false, true, false, true, true, false, K::RepaintPlayer, 0, false},
        {"play Right mouse", WXK_RIGHT, false, false, false, true, true, true, K::Consume, 0, false},
    };
    for (const KeyCase& c : cases) {
        // The checks below don't stop the loop, so the row's name in the trace is what tells which
        // key and state failed.
        SCOPED_TRACE(c.what);
        // A new input for each row keeps flags of the previous row from leaking into this one.
        ShortcutInput input;
        input.keyCode = c.key;
        input.control = c.control;
        input.shift = c.shift;
        input.focusInText = c.text;
        input.mediaLoaded = c.media;
        input.workerExists = c.worker;
        input.mouseButtonDown = c.mouse;
        const ShortcutAction action = DecideShortcut(input);
        // Compared as integers so that a failure prints two readable numbers.
        EXPECT_EQ(static_cast<int>(action.kind), static_cast<int>(c.kind));
        EXPECT_EQ(action.id, c.id);
        EXPECT_EQ(action.cyclePreset, c.cycle);
    }
}

TEST(StatusTexts, FacesAndMediaSize) {
    EXPECT_EQ(FacesText(1), "1 face in this frame");
    // Zero takes the singular here; the plural starts at two.
    EXPECT_EQ(FacesText(0), "0 face in this frame");
    EXPECT_EQ(FacesText(3), "3 faces in this frame");
    EXPECT_EQ(MediaSizeText(640, 480, 0.0f, 1, 1), "640x480");
    EXPECT_EQ(MediaSizeText(1920, 1080, 25.0f, 250, 3), "1920x1080  -  25.00fps");
    // A nonzero rate is not enough to show it: 10 fps with a last argument of 2 gives the size
    // alone, while 25 fps with 3 above adds the rate, with two decimals.
    EXPECT_EQ(MediaSizeText(320, 200, 10.0f, 40, 2), "320x200");
}

// The face count takes the catalog's plural form for the number (Russian has three).
TEST(StatusTexts, FacesTextTakesTheCatalogsPluralForm) {
    struct Case {
        int language;
        int faces;
        const char* text;
    };
    // The Russian rows cover the traps of its rule: 21 takes the form of 1 and 22 that of 2, but
    // 11 takes the form of 5 although it ends in 1.
    const Case cases[] = {
        {wxLANGUAGE_ENGLISH, 1, "1 face in this frame"},
        {wxLANGUAGE_ENGLISH, 2, "2 faces in this frame"},
        {wxLANGUAGE_ENGLISH, 5, "5 faces in this frame"},
        {wxLANGUAGE_ENGLISH, 21, "21 faces in this frame"},
        {wxLANGUAGE_GERMAN, 1, "1 Gesicht in diesem Bild"},
        {wxLANGUAGE_GERMAN, 2, "2 Gesichter in diesem Bild"},
        {wxLANGUAGE_GERMAN, 5, "5 Gesichter in diesem Bild"},
        {wxLANGUAGE_GERMAN, 21, "21 Gesichter in diesem Bild"},
        {wxLANGUAGE_RUSSIAN, 1, "1 лицо в этом кадре"},
        {wxLANGUAGE_RUSSIAN, 2, "2 лица в этом кадре"},
        {wxLANGUAGE_RUSSIAN, 3, "3 лица в этом кадре"},
        {wxLANGUAGE_RUSSIAN, 5, "5 лиц в этом кадре"},
        {wxLANGUAGE_RUSSIAN, 11, "11 лиц в этом кадре"},
        {wxLANGUAGE_RUSSIAN, 21, "21 лицо в этом кадре"},
        {wxLANGUAGE_RUSSIAN, 22, "22 лица в этом кадре"},
    };
    wxInitializer init;  // the catalog search asks the application for its folders
    ASSERT_TRUE(init.IsOk());
    const wxString folder = wxString::FromUTF8(vptest::ProgramDir() + "/Languages");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Loaded again for each row, since the language changes between rows. A failed load ends
        // the test, as the text comparison would then say nothing about plurals.
        ASSERT_TRUE(LoadInterfaceCatalogs(c.language, folder)) << "the built catalogs are in " << folder;
        // Compared as UTF-8 bytes, so the Cyrillic texts don't depend on the locale the test runs
        // in.
        EXPECT_EQ(FacesText(c.faces).utf8_string(), c.text);
    }
    // The translations are global to the process; without this the Russian catalog of the last row
    // would still be in place for later tests that expect English.
    wxTranslations::Set(nullptr);
}

TEST(FrameLayout, SizePresetsAndStatusFields) {
    // Preset 0 has no size of its own and gives an empty one.
    EXPECT_EQ(SizePresetSize(0), wxSize(0, 0));
    EXPECT_EQ(SizePresetSize(1), wxSize(1600, 900));
    EXPECT_EQ(SizePresetSize(2), wxSize(1200, 900));
    EXPECT_EQ(SizePresetSize(3), wxSize(1024, 1024));
    // Each field starts 10 pixels into its third of the width and is 10 narrower than that third:
    // 900 / 3 = 300 gives starts 10, 310 and 610 and width 290.
    const StatusFieldLayout start = ComputeStatusFieldLayout(900, false);
    EXPECT_EQ(start.x[0], 10);
    EXPECT_EQ(start.x[1], 310);
    EXPECT_EQ(start.x[2], 610);
    for (int w : start.width) EXPECT_EQ(w, 290);
    // After a resize the last field alone gives up another 20 pixels: 1200 / 3 = 400 gives 390,
    // 390 and 370.
    const StatusFieldLayout resized = ComputeStatusFieldLayout(1200, true);
    EXPECT_EQ(resized.x[1], 410);
    EXPECT_EQ(resized.x[2], 810);
    EXPECT_EQ(resized.width[0], 390);
    EXPECT_EQ(resized.width[1], 390);
    EXPECT_EQ(resized.width[2], 370);
}

// A window on its way to the screen reports a client width near 0 (GTK refuses a negative size
// and says so on the terminal).
TEST(FrameLayout, StatusFieldsOfANarrowWindowHaveNoNegativeWidth) {
    const struct {
        int clientWidth;
        // Width 60 has thirds of 20, so the fields get 10, and the last one after a resize would
        // be 10 - 20 = -10 and must come out as 0. At 120 the thirds are 40, giving 30 and 10.
        int width, lastAfterResize;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {30, 0, 0}, {60, 10, 0}, {90, 20, 0}, {120, 30, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clientWidth);
        // Both modes run on each width, because only the third field depends on the flag.
        for (bool afterResize : {false, true}) {
            const StatusFieldLayout layout = ComputeStatusFieldLayout(c.clientWidth, afterResize);
            EXPECT_EQ(layout.width[0], c.width);
            EXPECT_EQ(layout.width[1], c.width);
            EXPECT_EQ(layout.width[2], afterResize ? c.lastAfterResize : c.width);
        }
    }
}

}  // namespace
