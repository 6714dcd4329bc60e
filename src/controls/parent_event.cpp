/*
 * Hands a control's change to its parent through the event queue, so the parent's handler does not
 * run inside this call.
 */
#include "controls/parent_event.h"

#include <wx/window.h>

namespace kit {

void PostToParent(wxWindow* window, wxEventType type, int id) {
    wxWindow* parent = window->GetParent();
    if (!parent) return;
    wxCommandEvent event(type, id);
    wxPostEvent(parent, event);
}

}  // namespace kit
