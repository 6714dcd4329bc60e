/*
 * Shows start-up progress by drawing the version and a status line on a fresh copy of the splash
 * picture each time, so successive status texts do not pile up.
 */
#include "controls/splash_screen.h"

#include "controls/kit_helpers.h"

#include <wx/dcmemory.h>

const char* const MySplashScreen::kDefaultVersion = "1.0.0.beta6";

MySplashScreen::MySplashScreen(const wxBitmap& bitmap, const wxString& version)
    : wxSplashScreen(bitmap, wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_NO_TIMEOUT, 2000, nullptr, wxID_ANY,
                     wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxSTAY_ON_TOP),
      version_(version) {
    // A deep copy: status updates never draw on the original.
    baseBitmap_ = new wxBitmap(bitmap.IsOk() ? wxBitmap(bitmap.ConvertToImage()) : wxBitmap());
}

MySplashScreen::~MySplashScreen() { delete baseBitmap_; }

wxBitmap MySplashScreen::Compose(const wxBitmap& base, const wxString& version, const wxString& status) {
    if (!base.IsOk()) return wxBitmap();
    wxBitmap copy(base.ConvertToImage());
    wxMemoryDC dc(copy);
    dc.SetTextForeground(wxColour(128, 128, 128));
    dc.SetBackgroundMode(wxTRANSPARENT);
    int h = copy.GetHeight();
    dc.SetFont(kit::KitFont(15));
    // Both lines are placed from the bottom edge: in a picture 300 high they start at y = 242 and
    // 266.
    dc.DrawText(wxString::Format(_("Version %s 64-bit "), version), 37, h - 58);
    dc.SetFont(kit::KitFont(10));
    dc.DrawText(status, 37, h - 34);
    dc.SelectObject(wxNullBitmap);
    return copy;
}

void MySplashScreen::SetStatusText(const wxString& status) {
    wxBitmap composed = Compose(*baseBitmap_, version_, status);
    if (!composed.IsOk()) return;
    GetSplashWindow()->SetBitmap(composed);
    GetSplashWindow()->Refresh(true);
    // Paints at once, without waiting for the event loop.
    GetSplashWindow()->Update();
}
