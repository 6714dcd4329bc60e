// A tooltip on screen is hidden when a dialog opens over it, and no other window shows one while a
// modal dialog is up (the application's event filter passes every event to kit::WatchShownDialogs).
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <algorithm>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/progdlg.h>

#include "controls/message_box.h"
#include "controls/native_theme.h"
#include "controls/text_button.h"
#include "controls_gui_support.h"
#include "kit_small_support.h"

namespace {

// The toolkit's tooltip windows that are on screen now.
int TooltipsOnScreen() {
    int shown = 0;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        if (gtk_window_get_type_hint(window) == GDK_WINDOW_TYPE_HINT_TOOLTIP && gtk_widget_get_mapped(GTK_WIDGET(window)))
            ++shown;
    }
    g_list_free(windows);
    return shown;
}

using kittest::DialogWatch;

// A button with a tooltip under the real pointer until the tooltip is on screen.
bool ShowTooltip(ctest::Host& host, MyTextButton*& button) {
    button = new MyTextButton(host.panel(), wxID_ANY, "Load a file", wxPoint(20, 20), wxSize(90, 29));
    button->SetToolTip("Load a file");
    ctest::Pump(100);
    kittest::RealMove(button, 20, 10);
    kittest::RealMove(button, 24, 12);
    return ctest::PumpUntil([] { return TooltipsOnScreen() > 0; }, 4000);
}

TEST(KitTooltips, AnOpeningDialogHidesTheTooltip) {
    ctest::PointerAway();
    DialogWatch watch;
    ctest::Host host;
    MyTextButton* button = nullptr;
    ASSERT_TRUE(ShowTooltip(host, button)) << "the toolkit showed no tooltip under the pointer";
    for (int style : {wxOK, wxYES_NO}) {
        SCOPED_TRACE(style);
        if (TooltipsOnScreen() == 0) {
            kittest::RealMove(button, 30, 14);
            ASSERT_TRUE(ctest::PumpUntil([] { return TooltipsOnScreen() > 0; }, 4000));
        }
        MyMessageDialog dialog(nullptr, "Do you really want to cancel?", style);
        int whileOpen = -1;
        wxTheApp->CallAfter([&] {
            ctest::PumpUntil([&] { return dialog.IsShownOnScreen(); });
            ctest::Pump(300);
            whileOpen = TooltipsOnScreen();
            dialog.EndModal(wxID_CANCEL);
        });
        dialog.ShowModal();
        EXPECT_EQ(whileOpen, 0) << "a tooltip stayed on screen over the dialog";
    }
    ctest::PointerAway();
}

// The most tooltips on screen at once while the event loop runs for about the given time.
int MostTooltipsDuring(int milliseconds) {
    int most = 0;
    for (int waited = 0; waited < milliseconds; waited += 20) {
        ctest::Pump(20);
        most = std::max(most, TooltipsOnScreen());
    }
    return most;
}

// While a modal dialog is up, no tooltip of another window shows: not one whose timer started
// just before the dialog opened (the pointer resting on a button of the main window), not one
// under a pointer moved over the main window; the main window's tooltips return afterwards. The
// toolkit's application-modal progress window (the export's) counts as modal.
TEST(KitTooltips, NoTooltipOfAnotherWindowWhileAModalDialogIsUp) {
    ctest::PointerAway();
    DialogWatch watch;
    ctest::Host host;
    auto* button = new MyTextButton(host.panel(), wxID_ANY, "Load a file", wxPoint(20, 20), wxSize(90, 29));
    button->SetToolTip("Load a file");
    ctest::Pump(100);
    for (const bool progressWindow : {false, true}) {
        SCOPED_TRACE(progressWindow ? "progress window" : "message box");
        ctest::PointerAway();
        ctest::Pump(100);
        // The pointer comes to rest on the button; its tooltip timer runs when the dialog opens.
        kittest::RealMove(button, 20, 10);
        kittest::RealMove(button, 24, 12);
        int afterTimer = -1, afterMoves = -1;
        auto sample = [&] {
            afterTimer = MostTooltipsDuring(1500);
            // Real moves over the main window while the dialog is up.
            kittest::RealMove(button, 40, 14);
            kittest::RealMove(button, 44, 16);
            afterMoves = MostTooltipsDuring(1500);
        };
        if (progressWindow) {
            auto* progress = new wxProgressDialog(" ", "Exporting video...", 100, host.frame(), wxPD_APP_MODAL | wxPD_AUTO_HIDE);
            progress->Move(900, 600);  // away from the button under the pointer
            progress->Update(10);
            sample();
            delete progress;  // while shown, as when an export is cancelled
        } else {
            MyMessageDialog dialog(nullptr, "Do you really want to cancel?", wxYES_NO);
            wxTheApp->CallAfter([&] {
                ctest::PumpUntil([&] { return dialog.IsShownOnScreen(); });
                sample();
                dialog.EndModal(wxID_CANCEL);
            });
            dialog.ShowModal();
        }
        ctest::Pump(100);
        EXPECT_EQ(afterTimer, 0) << "the tooltip whose timer ran out after the dialog opened showed over it";
        EXPECT_EQ(afterMoves, 0) << "a tooltip of the main window showed while the dialog was up";
        // Closed: the main window's tooltip shows again.
        kittest::RealMove(button, 30, 10);
        kittest::RealMove(button, 34, 12);
        EXPECT_TRUE(ctest::PumpUntil([] { return TooltipsOnScreen() > 0; }, 4000)) << "the tooltip did not come back";
    }
    ctest::PointerAway();
}

}  // namespace
