/*
 * Implements the pointer test, the standard font and the quiet bitmap lookup that the controls
 * share.
 */
#include "controls/kit_helpers.h"

#include <wx/log.h>
#include <wx/utils.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

namespace kit {

bool IsPointerOver(const wxWindow* window) {
    // IsShownOnScreen also fails when a parent is hidden.
    if (!window || !window->IsShownOnScreen()) return false;
    return window->GetScreenRect().Contains(wxGetMousePosition());
}

wxFont KitFont(int pointSize) {
    return wxFont(pointSize, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                  wxEmptyString);
}

wxBitmap LoadResourceBitmap(const wxString& name) {
    // Suppresses logging until the function returns.
    wxLogNull quiet;
    return wxXmlResource::Get()->LoadBitmap(name);
}

}  // namespace kit
