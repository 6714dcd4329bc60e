/*
 * Chooses a display's work area and shifts or shrinks rectangles to fit it, using plain coordinate
 * arithmetic.
 */
#include "controls/screen_fit.h"

#include <wx/display.h>

#include <algorithm>

namespace kit {

wxRect WorkAreaAt(const wxPoint& point) {
    int index = wxDisplay::GetFromPoint(point);
    if (index == wxNOT_FOUND) index = 0;
    // Without displays, index 0 would name none, so this check comes before the wxDisplay is made.
    if (wxDisplay::GetCount() == 0) return wxRect(wxPoint(0, 0), wxGetDisplaySize());
    return wxDisplay(static_cast<unsigned>(index)).GetClientArea();
}

wxPoint FitInside(const wxRect& rect, const wxRect& area) {
    wxPoint p = rect.GetPosition();
    // GetRight is the last column inside, hence the + 1. The left and top checks come last, so a
    // rectangle larger than the area keeps its top-left corner visible: 500 wide in 0 to 399 goes
    // to -100, then to 0.
    if (p.x + rect.width > area.GetRight() + 1) p.x = area.GetRight() + 1 - rect.width;
    if (p.y + rect.height > area.GetBottom() + 1) p.y = area.GetBottom() + 1 - rect.height;
    if (p.x < area.x) p.x = area.x;
    if (p.y < area.y) p.y = area.y;
    return p;
}

wxRect FitRectInside(const wxRect& rect, const wxRect& area) {
    wxRect fitted(rect.GetPosition(), wxSize(std::min(rect.width, area.width), std::min(rect.height, area.height)));
    fitted.SetPosition(FitInside(fitted, area));
    return fitted;
}

wxPoint KeepOnDisplay(const wxRect& rect) {
    const wxPoint centre(rect.x + rect.width / 2, rect.y + rect.height / 2);
    return FitInside(rect, WorkAreaAt(centre));
}

}  // namespace kit
