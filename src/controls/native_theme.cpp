#include "controls/native_theme.h"

#include "controls/theme.h"

#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <algorithm>
#include <vector>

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
    // A dialog the toolkit takes whole from GTK (the file and folder choosers, the colour and font
    // choosers) has parts the style sheet does not cover, such as the choosers' sidebar and lists:
    // it stays in the system's theme, as the toolkit's message box does apart from its own rules.
    if (!widget || GTK_IS_DIALOG(widget)) return;
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), kThemedStyleClass);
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

namespace {

// The widgets whose tooltips are off while a modal dialog is up, per open modal dialog (the
// innermost last). Each widget is referenced until its tooltip is back.
struct SilencedTooltips {
    const wxObject* dialog;  // compared only: the destroy event comes when it is no longer a dialog
    std::vector<GtkWidget*> widgets;
};
std::vector<SilencedTooltips> g_silenced;

void SilenceTooltipsIn(GtkWidget* widget, gpointer data) {
    if (gtk_widget_get_has_tooltip(widget)) {
        static_cast<std::vector<GtkWidget*>*>(data)->push_back(GTK_WIDGET(g_object_ref(widget)));
        gtk_widget_set_has_tooltip(widget, FALSE);
    }
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), SilenceTooltipsIn, data);
}

bool IsSilencedFor(const wxObject* dialog) {
    return std::any_of(g_silenced.begin(), g_silenced.end(), [&](const SilencedTooltips& s) { return s.dialog == dialog; });
}

// Turns off the tooltips of every other window (a tooltip whose timer runs out later, or one of a
// window the pointer moves over, would show above the dialog); the dialog's own stay.
void SilenceTooltipsOutside(wxDialog* dialog) {
    if (IsSilencedFor(dialog)) return;
    SilencedTooltips silenced{dialog, {}};
    GtkWidget* own = static_cast<GtkWidget*>(dialog->GetHandle());
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWidget* window = GTK_WIDGET(item->data);
        if (window == own || gtk_window_get_type_hint(GTK_WINDOW(window)) == GDK_WINDOW_TYPE_HINT_TOOLTIP) continue;
        SilenceTooltipsIn(window, &silenced.widgets);
    }
    g_list_free(windows);
    g_silenced.push_back(std::move(silenced));
}

void RestoreTooltipsAfter(const wxObject* dialog) {
    auto found = std::find_if(g_silenced.begin(), g_silenced.end(), [&](const SilencedTooltips& s) { return s.dialog == dialog; });
    if (found == g_silenced.end()) return;
    for (GtkWidget* widget : found->widgets) {
        if (!gtk_widget_in_destruction(widget)) gtk_widget_set_has_tooltip(widget, TRUE);
        g_object_unref(widget);
    }
    g_silenced.erase(found);
}

// Modal in effect: shown modally, or shown with every other window disabled (the toolkit's
// application-modal progress window).
bool IsModalInEffect(wxDialog* dialog) {
    if (dialog->IsModal()) return true;
    for (wxWindow* top : wxTopLevelWindows)
        if (top != dialog && top->IsShown() && !top->IsEnabled()) return true;
    return false;
}

}  // namespace

int WatchShownDialogs(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_DESTROY) {
        RestoreTooltipsAfter(event.GetEventObject());
        return wxEventFilter::Event_Skip;
    }
    if (type != wxEVT_SHOW) return wxEventFilter::Event_Skip;
    auto* dialog = wxDynamicCast(event.GetEventObject(), wxDialog);
    if (!dialog) return wxEventFilter::Event_Skip;
    if (!static_cast<wxShowEvent&>(event).IsShown()) {
        RestoreTooltipsAfter(dialog);
        return wxEventFilter::Event_Skip;
    }
    HideTooltips();
    ApplyThemeToNativeWidgets();
    ThemeNativeWidgetsOf(dialog);
    // A dialog run by ShowModal is shown before it becomes modal: then decide once its modal
    // loop runs.
    if (IsModalInEffect(dialog)) {
        SilenceTooltipsOutside(dialog);
    } else if (wxTheApp) {
        wxWeakRef<wxDialog> shown(dialog);
        wxTheApp->CallAfter([shown] {
            if (shown && shown->IsShown() && IsModalInEffect(shown.get())) SilenceTooltipsOutside(shown.get());
        });
    }
    return wxEventFilter::Event_Skip;
}

}  // namespace kit
