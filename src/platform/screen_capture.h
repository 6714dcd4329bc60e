// Reading the pixels of the screen, for the colour picker's eye-dropper. It works on an X11
// display (Xvfb included), reading the root window through GDK; on any other display it reports
// that it cannot. The GUI toolkit must have been started (GTK initialised) first. GUI thread only.
// Plain types only: no GUI header is needed to call it.
#pragma once

#include <vector>

namespace platform {

// True when the default display is an X11 one whose screen can be read.
bool ScreenCaptureAvailable();

// The w x h pixels of the whole screen (the virtual desktop) whose top-left corner is (x, y), as
// packed R, G, B bytes, row after row. Pixels outside the screen are black. False (and `rgb`
// emptied) when the screen cannot be read or the size is not positive.
bool CaptureScreenRGB(int x, int y, int w, int h, std::vector<unsigned char>& rgb);

}  // namespace platform
