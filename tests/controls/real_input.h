// Real pointer and key input through the X server (XTest) for the kit's GUI tests; each call
// waits until the toolkit has processed it.
#pragma once

#include <wx/gdicmn.h>

namespace realinput {

// Moves the pointer to that screen position and waits until it is there.
void MoveTo(const wxPoint& screen);
void Press();
void Release();
// Types the key (down and up).
void Key(int keyCode);

}  // namespace realinput
