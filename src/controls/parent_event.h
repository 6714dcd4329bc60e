// How the kit's owner-drawn controls tell their parent about a user change. GUI thread only.
#pragma once

#include <wx/event.h>

class wxWindow;

namespace kit {

// Posts a command event of that type and id to the window's parent (nothing without a parent).
void PostToParent(wxWindow* window, wxEventType type, int id);

}  // namespace kit
