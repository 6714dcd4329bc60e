// The onboarding windows, painted by hand on a teal background with the program's own logos:
// GuiOnboardingDialog, one page of a paged tour (title band, heading, body, page dots, Previous and
// Next, which end the dialog with -1 and +1); MiscOnboardingDialog, the one-page hint on the
// drawing mask tools (OK or Return end it with wxID_OK); OnboardingFrame, a panel that shows one
// picture. Each measures its texts and places its buttons when it is built, before it is shown.
#pragma once

#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/panel.h>

class MyBitmapButton1;
class MyTextButton;

// The fixed colours of the onboarding windows.
wxColour OnboardingTeal();
wxColour OnboardingAccent();
wxColour OnboardingDotGrey();

// Where the page dots of a tour page lie: the row starts at (width - 130) / 2 and steps by
// trunc(131 / (pageCount - 1)); a tour of one page has no step (its one dot is in the middle).
int OnboardingDotX(int width, int pageCount, int page);

// The sizes a tour page derives from its measured texts and bitmaps.
struct OnboardingPageLayout {
    int width = 0;
    int height = 0;
    int buttonY = 0;
    int previousX = 0;
    int nextX = 0;
    int headingY = 0;
    int bodyY = 0;
    int dotsY = 0;  // the centre line of the dots and the logo
};
OnboardingPageLayout ComputeOnboardingPageLayout(wxSize title, wxSize heading, wxSize body, wxSize logo,
                                                 wxSize nextBitmap, int buttonWidth);

enum OnboardingButtonId { ID_ONBOARDING_PREVIOUS = 5, ID_ONBOARDING_NEXT = 6 };

class GuiOnboardingDialog : public wxDialog {
public:
    // position (-1, -1) centres the page on the first display; otherwise it is relative to the
    // parent's parent (or, without one, to the display's work area).
    GuiOnboardingDialog(wxWindow* parent, const wxString& heading, const wxString& body, const wxPoint& position,
                        int pageIndex, int pageCount);

    void OnButton(wxCommandEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxBitmap logo, previousBitmap, nextBitmap;
    wxString title, heading, body;
    int pageIndex = 0;
    int pageCount = 1;
    MyBitmapButton1* previousButton = nullptr;
    MyBitmapButton1* nextButton = nullptr;
    int widestText = 0, bodyWidth = 0;
    int titleHeight = 0, headingHeight = 0, bodyHeight = 0;
    OnboardingPageLayout layout;

private:
    wxDECLARE_EVENT_TABLE();
};

class MiscOnboardingDialog : public wxDialog {
public:
    MiscOnboardingDialog();

    void OnButton(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxBitmap logo;
    std::vector<wxString> lines;
    std::vector<int> lineHeights;
    MyTextButton* okButton = nullptr;

private:
    wxDECLARE_EVENT_TABLE();
};

class OnboardingFrame : public wxPanel {
public:
    OnboardingFrame(wxWindow* parent, const wxPoint& pos, const wxSize& size);
    void SetPicture(const wxBitmap& bitmap) { picture = bitmap; }

    wxBitmap picture;

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    wxDECLARE_EVENT_TABLE();
};
