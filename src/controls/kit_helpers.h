// Small helpers shared by the kit's controls.
#pragma once

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/string.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace kit {

// True when the mouse pointer is inside the window's rectangle on the screen (its children lie
// inside it, so they count too). A hidden window never holds the pointer.
bool IsPointerOver(const wxWindow* window);

// The kit's owner-drawn text font: Swiss family, normal style and weight, default face.
wxFont KitFont(int pointSize = 8);

// A bitmap of the embedded resource document by name; an invalid bitmap when the document does
// not hold it (or is not loaded), without logging an error for it.
wxBitmap LoadResourceBitmap(const wxString& name);

// The keyboard focus a control borrows while the pointer is over it: Take gives the control the
// focus and remembers who had it, GiveBack hands it back (once), Forget keeps the control focused
// for good (a press or a drag). A window destroyed meanwhile is not given anything.
class BorrowedFocus {
public:
    void Take(wxWindow* control) {
        if (control->HasFocus()) return;
        previous_ = wxWindow::FindFocus();
        control->SetFocus();
    }
    void GiveBack() {
        wxWindow* previous = previous_;
        previous_ = nullptr;
        if (previous) previous->SetFocus();
    }
    void Forget() { previous_ = nullptr; }

private:
    wxWeakRef<wxWindow> previous_;
};

}  // namespace kit
