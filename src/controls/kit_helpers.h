// Small helpers shared by the kit's controls.
#pragma once

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/string.h>

class wxWindow;

namespace kit {

// True when the mouse pointer is inside the window's rectangle on the screen (its children lie
// inside it, so they count too). A hidden window never holds the pointer.
bool IsPointerOver(const wxWindow* window);

// The kit's owner-drawn text font: Swiss family, normal style and weight, default face.
wxFont KitFont(int pointSize = 8);

// A bitmap of the embedded resource document by name; an invalid bitmap when the document does
// not hold it (or is not loaded), without logging an error for it.
wxBitmap LoadResourceBitmap(const wxString& name);

}  // namespace kit
