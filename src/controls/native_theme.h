// The toolkit's own widgets in the current theme, and what every dialog gets when it opens.
//
// Ownership: the style sheet lives for the program; windows are only marked, never owned; the
// widgets whose tooltips a modal dialog turns off are referenced until they are turned back on.
// Errors: a style sheet that does not load leaves the toolkit's look (the toolkit logs why).
// Threads: the main (GUI) thread only.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

class wxWindow;

namespace kit {

// The style class of windows whose native widgets (labels, buttons, choices, progress bars) follow
// the theme.
extern const char* const kThemedStyleClass;

// The style sheet for the current theme: the marked windows' native widgets and the toolkit's
// question and message boxes in the theme's colours.
wxString NativeThemeStyleSheet();

// Loads the style sheet of the current theme for the whole display, when it differs from the one
// loaded; nothing without a display.
void ApplyThemeToNativeWidgets();

// Marks the window, so that its native widgets follow the theme. A native GTK dialog (the file,
// folder, colour and font choosers) is not marked: it keeps the system's theme.
void ThemeNativeWidgetsOf(wxWindow* window);

// Hides every tooltip on the screen.
void HideTooltips();

// For the application's event filter: when a dialog is shown, the tooltips are hidden and the
// dialog's native widgets follow the current theme (a native GTK dialog keeps the system's).
// While a modal dialog is up, no other window shows a tooltip (one whose timer runs out later,
// or one under a pointer that moves over another window); they come back when the dialog is
// hidden or destroyed. Always wxEventFilter::Event_Skip.
int WatchShownDialogs(wxEvent& event);

}  // namespace kit
