// Helpers for the controls kit's GUI tests: a frame whose panel records the command events that
// the controls post on it, synthesised mouse and key events, and pixel reads.
#pragma once

#include "gui_support.h"

#include <wx/event.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <utility>
#include <vector>

namespace ctest {

// The one pump of the GUI tests (tests/support): GTK events, queued wx events, idle handling and
// timers for about that time, or until a predicate holds.
using vptest::Pump;
using vptest::PumpUntil;

// A shown frame with one panel (the controls' parent) that records posted command events.
class Host {
public:
    explicit Host(const wxSize& clientSize = wxSize(400, 300));
    ~Host();
    wxFrame* frame() const { return frame_; }
    wxPanel* panel() const { return panel_; }

    // Events seen on the panel since the last Clear, as (type, id).
    const std::vector<std::pair<wxEventType, int>>& events() const { return events_; }
    int Count(wxEventType type, int id = wxID_ANY) const;
    void Clear() { events_.clear(); }

private:
    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    std::vector<std::pair<wxEventType, int>> events_;
};

// Sends a mouse event of that type at (x, y) in the window's client coordinates straight to the
// window's handlers.
void Mouse(wxWindow* window, wxEventType type, int x, int y, bool shift = false, bool leftDown = false);
// A full click: press and release at the same place.
void Click(wxWindow* window, int x, int y);
void Wheel(wxWindow* window, int x, int y, int rotation);
// A key event (wxEVT_KEY_DOWN or wxEVT_CHAR_HOOK) sent to the window; returns true when some
// handler consumed it (did not skip).
bool Key(wxWindow* window, wxEventType type, int keyCode, bool shift = false);

// Moves the real pointer to (x, y) in the window's client coordinates, or far away from it.
void PointerTo(wxWindow* window, int x, int y);
void PointerAway();

// Repaints the window now and reads its client area.
wxImage Grab(wxWindow* window);
wxColour PixelAt(const wxImage& image, int x, int y);
// Same colour within a small tolerance per channel (antialiasing, colour depth).
bool Near(const wxColour& a, const wxColour& b, int tolerance = 6);
// In a picture of a dialog with the kit's 15-pixel title bar across its top: a pixel of the bar
// 40 pixels from its right end, beside the title and the close box, where the bar shows its
// background (DARK_BACKGROUND_COLOR).
wxColour TitleBarPixel(const wxImage& dialog);

}  // namespace ctest
