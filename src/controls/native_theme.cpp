#include "controls/native_theme.h"

#include "controls/theme.h"

#include <gtk/gtk.h>

#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/window.h>

namespace kit {

const char* const kThemedStyleClass = "veilpix-themed";

namespace {

wxString Css(const wxColour& c) { return wxString::Format("rgb(%d,%d,%d)", c.Red(), c.Green(), c.Blue()); }

GtkCssProvider* g_provider = nullptr;
wxString g_loaded;

}  // namespace

wxString NativeThemeStyleSheet() {
    const wxString window = Css(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    const wxString dark = Css(GetThemeColor(DARK_BACKGROUND_COLOR));
    const wxString text = Css(GetThemeColor(TEXT_ENABLED_COLOR));
    const wxString disabled = Css(GetThemeColor(TEXT_DISABLED_COLOR));
    const wxString special = Css(GetThemeColor(SPECIAL_COLOR));
    const wxString border = Css(GetThemeColor(DISABLED_WIDGET_COLOR));
    wxString css;
    // The windows: the marked ones and the toolkit's question and message boxes.
    css << "window." << kThemedStyleClass << ", messagedialog { background-color: " << window
        << "; background-image: none; color: " << text << "; }\n";
    css << "." << kThemedStyleClass << " label, messagedialog label { color: " << text << "; }\n";
    // Push buttons and the choice's button, its pop-up menu and rows.
    css << "." << kThemedStyleClass << " button, messagedialog button { background-color: " << dark
        << "; background-image: none; color: " << text << "; border-color: " << border
        << "; box-shadow: none; text-shadow: none; -gtk-icon-shadow: none; transition: none; }\n";
    css << "." << kThemedStyleClass << " button:hover, messagedialog button:hover { color: " << special
        << "; border-color: " << special << "; }\n";
    css << "." << kThemedStyleClass << " button:disabled, messagedialog button:disabled { color: " << disabled
        << "; }\n";
    css << "." << kThemedStyleClass << " button label, messagedialog button label { color: inherit; }\n";
    css << "." << kThemedStyleClass << " combobox window.popup menu, ." << kThemedStyleClass
        << " combobox window.popup { background-color: " << dark << "; color: " << text << "; }\n";
    css << "." << kThemedStyleClass << " combobox menuitem:hover { background-color: " << special << "; }\n";
    // The progress bar: a dark trough filled with the highlight colour.
    css << "." << kThemedStyleClass << " progressbar trough { background-color: " << dark
        << "; background-image: none; border-color: " << border << "; }\n";
    css << "." << kThemedStyleClass << " progressbar progress { background-color: " << special
        << "; background-image: none; border-color: " << special << "; }\n";
    css << "." << kThemedStyleClass << " progressbar text { color: " << text << "; }\n";
    return css;
}

void ApplyThemeToNativeWidgets() {
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen) return;  // no display: nothing is drawn
    const wxString css = NativeThemeStyleSheet();
    if (g_provider && css == g_loaded) return;
    if (!g_provider) {
        g_provider = gtk_css_provider_new();
        // Below the per-widget colours that the program sets through the toolkit, above the theme.
        gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(g_provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION - 1);
    }
    const wxScopedCharBuffer utf8 = css.utf8_str();
    gtk_css_provider_load_from_data(g_provider, utf8.data(), -1, nullptr);
    g_loaded = css;
}

void ThemeNativeWidgetsOf(wxWindow* window) {
    if (!window) return;
    GtkWidget* widget = static_cast<GtkWidget*>(window->GetHandle());
    if (widget) gtk_style_context_add_class(gtk_widget_get_style_context(widget), kThemedStyleClass);
}

void HideTooltips() {
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        if (gtk_window_get_type_hint(window) == GDK_WINDOW_TYPE_HINT_TOOLTIP && gtk_widget_get_visible(GTK_WIDGET(window)))
            gtk_widget_hide(GTK_WIDGET(window));
    }
    g_list_free(windows);
}

int WatchShownDialogs(wxEvent& event) {
    if (event.GetEventType() != wxEVT_SHOW) return wxEventFilter::Event_Skip;
    auto* dialog = wxDynamicCast(event.GetEventObject(), wxDialog);
    if (!dialog || !static_cast<wxShowEvent&>(event).IsShown()) return wxEventFilter::Event_Skip;
    HideTooltips();
    ApplyThemeToNativeWidgets();
    ThemeNativeWidgetsOf(dialog);
    return wxEventFilter::Event_Skip;
}

}  // namespace kit
