// What the program settles with the display layer: before the toolkit starts, and when a window
// it has shown must be on the screen before the next one comes.
#pragma once

class wxTopLevelWindow;

// The program draws with the toolkit's 2-D drawing alone and never with OpenGL. On X11, GDK
// otherwise loads the OpenGL driver while it opens the display, to pick its visuals (unless an
// earlier program on the same display recorded them): on a display without a graphics card that
// maps the software rasteriser and its compiler, some 50 MB, into the process for nothing.
// Sets GDK_GL=disable unless the user set GDK_GL; call it before the toolkit starts.
void PrepareDisplayEnvironment();

// Under a window manager the toolkit puts a shown window with a frame on the screen only once the
// manager has said how large that frame is, a moment after Show. A window shown in that moment (a
// dialog over the new window) reaches the manager first, and the window it belongs to is then
// stacked above it. This handles the display's events (user input waits for later) until `window`,
// already shown, is on the screen, at most `timeoutMs` milliseconds; true when it is there.
// Without a window manager a shown window is on the screen at once. GUI thread only.
bool WaitUntilOnScreen(wxTopLevelWindow& window, int timeoutMs);
