// What the program settles with the display layer before the toolkit starts.
#pragma once

// The program draws with the toolkit's 2-D drawing alone and never with OpenGL. On X11, GDK
// otherwise loads the OpenGL driver while it opens the display, to pick its visuals (unless an
// earlier program on the same display recorded them): on a display without a graphics card that
// maps the software rasteriser and its compiler, some 50 MB, into the process for nothing.
// Sets GDK_GL=disable unless the user set GDK_GL; call it before the toolkit starts.
void PrepareDisplayEnvironment();
