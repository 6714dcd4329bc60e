// The layer panels' pictures and bitmap buttons: the header rows and the manager's button bar build
// their buttons the same way.
#pragma once

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class MyBitmapButton1;
class wxWindow;

// A bitmap of the embedded resources by name; an empty 16 x 16 bitmap when there is none.
wxBitmap PanelBitmap(const char* name);

// A bitmap button of `size` at `pos` in `parent`, framed in the theme's special colour while the
// pointer is over it, with the tool tip `tip`. It is enabled; the parent owns it.
MyBitmapButton1* NewPanelButton(wxWindow* parent, int id, const wxBitmap& bitmap, const wxPoint& pos,
                                const wxSize& size, const wxString& tip);
