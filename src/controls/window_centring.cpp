#include "controls/window_centring.h"

#include "controls/screen_fit.h"

#include <gtk/gtk.h>

#include <wx/toplevel.h>
#include <wx/weakref.h>

namespace kit {

namespace {

// Where `over` is on the screen. A top-level window on the screen as the X server has it, with the
// window manager's frame: the toolkit learns its place and size from the window manager only later.
// A window not on the screen (or not top-level) as the toolkit knows it.
wxRect ScreenRectOf(wxWindow* over) {
    GdkWindow* shown = over->IsTopLevel() ? gtk_widget_get_window(static_cast<GtkWidget*>(over->GetHandle())) : nullptr;
    if (shown && gdk_window_is_visible(shown)) {
        GdkRectangle frame;
        gdk_window_get_frame_extents(shown, &frame);
        return wxRect(frame.x, frame.y, frame.width, frame.height);
    }
    return over->GetScreenRect();
}

wxPoint CentredPosition(wxTopLevelWindow& window, wxWindow* over) {
    const wxSize size = window.GetSize();
    if (!over || over == &window) {
        const wxRect now = window.GetScreenRect();
        const wxRect area = WorkAreaAt(now.GetPosition() + now.GetSize() / 2);
        return FitInside(wxRect(area.GetPosition() + (area.GetSize() - size) / 2, size), area);
    }
    const wxRect around = ScreenRectOf(over);
    return KeepOnDisplay(wxRect(around.GetPosition() + (around.GetSize() - size) / 2, size));
}

struct Centring {
    wxWeakRef<wxTopLevelWindow> window;
    wxWeakRef<wxWindow> over;
    gulong overMoved = 0;  // the handler of `over`'s configure events
};

// Centred again on the screen: a window on the screen is moved by the toolkit directly, as the
// toolkit may still believe it to be at the place asked for. A window whose `over` has gone away
// meanwhile is centred on the screen.
void CentreAgain(Centring& centring) {
    if (!centring.window) return;
    auto* widget = static_cast<GtkWidget*>(centring.window->GetHandle());
    if (!gtk_widget_get_mapped(widget)) return;
    const wxPoint p = CentredPosition(*centring.window, centring.over.get());
    gtk_window_move(GTK_WINDOW(widget), p.x, p.y);
}

gboolean OnEvent(GtkWidget*, GdkEvent*, gpointer data) {
    CentreAgain(*static_cast<Centring*>(data));
    return FALSE;
}

void ForgetCentring(gpointer data, GClosure*) {
    auto* centring = static_cast<Centring*>(data);
    if (centring->over && centring->overMoved)
        g_signal_handler_disconnect(centring->over->GetHandle(), centring->overMoved);
    delete centring;
}

}  // namespace

void CentreOn(wxTopLevelWindow& window, wxWindow* over) { window.Move(CentredPosition(window, over)); }

void CentreOnWhenShown(wxTopLevelWindow& window, wxWindow* over) {
    CentreOn(window, over);
    auto* centring = new Centring{&window, over};
    // Once mapped the window manager has placed the window; while it is shown, `over` may still
    // be given its place and size.
    if (over && over != &window)
        centring->overMoved = g_signal_connect(over->GetHandle(), "configure-event", G_CALLBACK(OnEvent), centring);
    g_signal_connect_data(window.GetHandle(), "map-event", G_CALLBACK(OnEvent), centring, ForgetCentring,
                          GConnectFlags(0));
}

}  // namespace kit
