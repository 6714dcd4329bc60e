#include "app/display_setup.h"

#include <cstdlib>
#include <memory>

#include <gtk/gtk.h>

#include <wx/evtloop.h>
#include <wx/stopwatch.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

void PrepareDisplayEnvironment() {
    setenv("GDK_GL", "disable", 0);  // 0: a value of the user's stays
}

bool WaitUntilOnScreen(wxTopLevelWindow& window, int timeoutMs) {
    auto* widget = static_cast<GtkWidget*>(window.GetHandle());
    if (!widget || !window.IsShown()) return false;
    // The start-up runs before the main loop: the events are then handled by a loop of our own.
    std::unique_ptr<wxGUIEventLoop> own;
    std::unique_ptr<wxEventLoopActivator> activate;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop) {
        own = std::make_unique<wxGUIEventLoop>();
        activate = std::make_unique<wxEventLoopActivator>(own.get());
        loop = own.get();
    }
    const wxStopWatch clock;
    while (!gtk_widget_get_mapped(widget)) {
        if (clock.Time() >= timeoutMs) return false;
        loop->YieldFor(wxEVT_CATEGORY_ALL & ~wxEVT_CATEGORY_USER_INPUT);
        wxMilliSleep(2);
    }
    return true;
}
