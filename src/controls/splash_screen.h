// The start-up window: the splash picture with the program's version and a status line naming
// the start-up step in progress. Borderless, on top, centred on the screen; it stays until it is
// deleted.
#pragma once

#include <wx/splash.h>

class MySplashScreen : public wxSplashScreen {
public:
    static const char* const kDefaultVersion;  // "1.0.0.beta6"

    explicit MySplashScreen(const wxBitmap& bitmap, const wxString& version = kDefaultVersion);
    ~MySplashScreen() override;

    // Redraws the picture from the untouched original with the version line and this status line.
    void SetStatusText(const wxString& status);

    // The picture with the two lines drawn on a copy of `base` (what SetStatusText shows).
    static wxBitmap Compose(const wxBitmap& base, const wxString& version, const wxString& status);

private:
    wxBitmap* baseBitmap_ = nullptr;
    wxString version_;
};
