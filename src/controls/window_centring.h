// Centring the program's dialogs and message boxes on the window they block, with or without a
// window manager.
#pragma once

class wxTopLevelWindow;
class wxWindow;

namespace kit {

// Moves the window so that its centre is the centre of `over` (of the work area of its display when
// `over` is null or the window itself), kept on the display.
void CentreOn(wxTopLevelWindow& window, wxWindow* over);

// CentreOn now, again each time the window is mapped (when the window manager has placed it), and
// while it is on the screen whenever `over` is moved or resized. A window just shown under a window
// manager (the main window at start-up) is given its place and size only later: until then the
// toolkit knows it at a wrong place and size (a few pixels wide, or its least size), and a dialog
// centred on that alone goes to the screen's corner. Once on the screen, `over` is measured on the
// X server.
void CentreOnWhenShown(wxTopLevelWindow& window, wxWindow* over);

}  // namespace kit
