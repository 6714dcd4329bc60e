// Keeping popups and dialogs on the screen: the work area of the display that holds a point or a
// rectangle, and the position that moves a rectangle inside it.
#pragma once

#include <wx/gdicmn.h>

namespace kit {

// The work area (without task bars) of the display under the point; the main display's area when
// the point lies on no display.
wxRect WorkAreaAt(const wxPoint& point);
// The top-left corner that keeps the rectangle inside the area: moved left or up when it passes
// the right or bottom edge, then right or down when it passes the left or top edge.
wxPoint FitInside(const wxRect& rect, const wxRect& area);
// The rectangle made no larger than the area (each side at most the area's) and then moved inside
// it as FitInside does.
wxRect FitRectInside(const wxRect& rect, const wxRect& area);
// FitInside of the work area of the display under the rectangle's centre.
wxPoint KeepOnDisplay(const wxRect& rect);

}  // namespace kit
