/*
 * Paints and runs the borderless onboarding windows. The constructors load the bitmaps, measure
 * the texts and fix the window size and button places; the paint handlers then draw from those
 * stored measurements. The fonts used for measuring and for painting therefore have to stay the
 * same, or texts and buttons drift apart. A tour page shows only itself and returns a direction
 * through EndModal, leaving it to the caller to open the next page.
 */
#include "dialogs/onboarding_dialogs.h"

#include "controls/bitmap_buttons.h"
#include "controls/kit_helpers.h"
#include "controls/text_button.h"
#include "controls/theme.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/intl.h>

wxColour OnboardingTeal() { return wxColour(68, 185, 170); }
wxColour OnboardingAccent() { return wxColour(0, 252, 200); }
wxColour OnboardingDotGrey() { return wxColour(81, 81, 81); }

namespace {

wxFont OnboardingFont(int points, bool bold = false) {
    return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
}

// A screen DC serves here because the texts are measured before the window is painted. Line breaks
// in the text are taken into account.
wxSize Measure(const wxString& text, const wxFont& font) {
    wxScreenDC dc;
    dc.SetFont(font);
    wxCoord w = 0, h = 0;
    dc.GetMultiLineTextExtent(text, &w, &h);
    return wxSize(w, h);
}

// A bitmap that failed to load counts as 0 x 0, so the layout can still be computed.
wxSize SizeOf(const wxBitmap& b) { return b.IsOk() ? b.GetSize() : wxSize(0, 0); }

// With no display reported, a 1024 x 768 area stands in, so that centring still has something to
// work with.
wxRect FirstDisplayArea() {
    if (wxDisplay::GetCount() == 0) return wxRect(0, 0, 1024, 768);
    return wxDisplay(0u).GetClientArea();
}

}  // namespace

// For width 320 and 4 pages, start is 95 and the step is trunc(131 / 3) = 43, so the dots lie at
// 95, 138, 181 and 224. The single page of a one-page tour gets 95 + 65 = 160, and the early
// return also avoids a division by zero.
int OnboardingDotX(int width, int pageCount, int page) {
    const int start = (width - 130) / 2;
    // One page: its logo in the middle of the row (there is no step between pages).
    if (pageCount <= 1) return start + 65;
    const int step = static_cast<int>(131.0f / static_cast<float>(pageCount - 1));
    return start + page * step;
}

// Example with title 200 x 20, heading 180 x 22, body 300 x 80, logo 24 x 24, next bitmap 38 x 38
// and button width 38: width is 340, height 122 + 24 + 120 = 266, headingY 67, bodyY 109, dotsY
// 224, previousX 42 and nextX 260.
OnboardingPageLayout ComputeOnboardingPageLayout(wxSize title, wxSize heading, wxSize body, wxSize logo,
                                                 wxSize nextBitmap, int buttonWidth) {
    OnboardingPageLayout l;
    const int widest = std::max({title.x, heading.x, body.x});
    // At the minimum width of 320 and with 38-pixel buttons, Previous starts at 32 and Next ends
    // at 288, so both keep a margin of 32 beside the dot row.
    l.width = std::max(widest + 40, 320);
    const int texts = body.y + heading.y + title.y;
    l.height = texts + logo.y + 120;
    // Subtracting half the bitmap height puts the middle of the buttons close to the dot line: in
    // the example above 204 + 19 = 223 against dotsY 224.
    l.buttonY = texts - nextBitmap.y / 2 + 101;
    l.previousX = (l.width - 130) / 2 - buttonWidth - 25;
    l.nextX = (l.width + 130) / 2 + 25;
    l.headingY = heading.y + 45;
    l.bodyY = 2 * heading.y + 65;
    l.dotsY = l.bodyY + body.y + 35;
    return l;
}

// ------------------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(GuiOnboardingDialog, wxDialog)
    EVT_BUTTON(ID_ONBOARDING_PREVIOUS, GuiOnboardingDialog::OnButton)
    EVT_BUTTON(ID_ONBOARDING_NEXT, GuiOnboardingDialog::OnButton)
    EVT_MOVE(GuiOnboardingDialog::OnMove)
    EVT_PAINT(GuiOnboardingDialog::OnPaint)
wxEND_EVENT_TABLE()

GuiOnboardingDialog::GuiOnboardingDialog(wxWindow* parent, const wxString& headingText, const wxString& bodyText,
                                         const wxPoint& position, int index, int count)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "dialog") {
    heading = headingText;
    body = bodyText;
    // The count is raised to at least 1 first, because the clamp below needs an upper bound that
    // is not under 0. Index 7 of 4 pages becomes 3, the last page.
    pageCount = std::max(1, count);
    pageIndex = std::clamp(index, 0, pageCount - 1);
    SetBackgroundColour(OnboardingTeal());
    logo = kit::LoadResourceBitmap("onboardingLogo24");
    previousBitmap = kit::LoadResourceBitmap("bitmapButtonPrevious");
    nextBitmap = kit::LoadResourceBitmap("bitmapButtonNext");

    previousButton = new MyBitmapButton1(this, ID_ONBOARDING_PREVIOUS, previousBitmap, wxPoint(0, 0), wxSize(38, 38),
                                         *wxWHITE);
    nextButton = new MyBitmapButton1(this, ID_ONBOARDING_NEXT, nextBitmap, wxPoint(0, 0), wxSize(38, 38), *wxWHITE);
    if (pageIndex > 0)
        previousButton->SetToolTip(_("Previous help"));
    else
        previousButton->Enable(false);
    nextButton->SetToolTip(pageIndex < pageCount - 1 ? _("Next help") : _("Use Veilpix"));

    // The texts are measured now, so that the page has its size and place before it is shown.
    title = pageIndex == pageCount - 1 ? _("That's all. Enjoy Veilpix!") : _("How Veilpix works in 1 minute");
    // These sizes and weights repeat those in OnPaint; change them in both places.
    const wxSize t = Measure(title, OnboardingFont(13)), h = Measure(heading, OnboardingFont(14, true)),
                 b = Measure(body, OnboardingFont(12));
    widestText = std::max({t.x, h.x, b.x});
    bodyWidth = b.x;
    titleHeight = t.y;
    headingHeight = h.y;
    bodyHeight = b.y;
    layout = ComputeOnboardingPageLayout(t, h, b, SizeOf(logo), SizeOf(nextBitmap), 38);
    SetClientSize(layout.width, layout.height);
    // The buttons were created at (0, 0) because their places depend on the measured texts.
    previousButton->Move(layout.previousX, layout.buttonY);
    nextButton->Move(layout.nextX, layout.buttonY);

    const wxRect area = FirstDisplayArea();
    const wxWindow* grandparent = parent ? parent->GetParent() : nullptr;
    const wxSize size = GetSize();
    int x, y;
    // Each axis is decided separately: (-1, 40) centres the page horizontally on the first display
    // and puts it 40 pixels below the top of the parent's parent. Without such a window both axes
    // are centred.
    if (position.x == -1 || !grandparent)
        x = area.x + (area.width - size.x) / 2;
    else
        x = grandparent->GetScreenPosition().x + position.x;
    if (position.y == -1 || !grandparent)
        y = area.y + (area.height - size.y) / 2;
    else
        y = grandparent->GetScreenPosition().y + position.y;
    Move(x, y);
}

// The result is a step the caller can add to its page number: -1 for Previous, 1 for Next.
void GuiOnboardingDialog::OnButton(wxCommandEvent& event) {
    EndModal(event.GetId() == ID_ONBOARDING_PREVIOUS ? -1 : 1);
}

// The whole page is repainted after a move; Skip lets the default handling of the event go on.
void GuiOnboardingDialog::OnMove(wxMoveEvent& event) {
    Refresh();
    event.Skip();
}

void GuiOnboardingDialog::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const int w = GetClientSize().x;
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.DrawRectangle(0, 0, w, 40);
    dc.SetTextForeground(*wxWHITE);
    dc.SetFont(OnboardingFont(13));
    dc.DrawText(title, (w - dc.GetTextExtent(title).x) / 2, 10);
    dc.SetFont(OnboardingFont(14, true));
    dc.SetTextForeground(OnboardingAccent());
    wxCoord hw = 0, hh = 0;
    dc.GetMultiLineTextExtent(heading, &hw, &hh);
    dc.DrawText(heading, (w - hw) / 2, layout.headingY);
    dc.SetFont(OnboardingFont(12));
    dc.SetTextForeground(*wxWHITE);
    // The body is drawn as one block whose widest line is centred; its shorter lines start at the
    // same left edge.
    dc.DrawText(body, (w - bodyWidth) / 2, layout.bodyY);
    const wxSize logoSize = SizeOf(logo);
    // The current page is marked by the logo instead of a dot; pages before it get the accent
    // colour and later ones grey. On page 2 of 4, dots 0 and 1 are accented and dot 3 is grey.
    for (int p = 0; p < pageCount; ++p) {
        const int x = OnboardingDotX(w, pageCount, p);
        if (p == pageIndex) {
            if (logo.IsOk()) dc.DrawBitmap(logo, x - logoSize.x / 2, layout.dotsY - logoSize.y / 2 - 1, true);
            continue;
        }
        const wxColour c = p < pageIndex ? OnboardingAccent() : OnboardingDotGrey();
        dc.SetPen(wxPen(c));
        dc.SetBrush(wxBrush(c));
        dc.DrawEllipse(x - 3, layout.dotsY - 3, 6, 6);
    }
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}

// ------------------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(MiscOnboardingDialog, wxDialog)
    EVT_BUTTON(wxID_OK, MiscOnboardingDialog::OnButton)
    EVT_PAINT(MiscOnboardingDialog::OnPaint)
wxEND_EVENT_TABLE()

MiscOnboardingDialog::MiscOnboardingDialog()
    : wxDialog(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "dialog") {
    logo = kit::LoadResourceBitmap("onboardingLogo32");
    // The line break that ends the first text adds an empty line to its measured height, which
    // sets it apart from the two hints below.
    lines = {_("For all the drawing mask tools (pen, brush, magic wand, shapes):\n"),
             _("- Left click draws or adds"), _("- Right click erases or removes")};
    SetBackgroundColour(OnboardingTeal());
    okButton = new MyTextButton(this, wxID_OK, _("OK"), wxPoint(0, 0), wxSize(50, 29));
    okButton->SetSize(okButton->WidthForLabel(50), 29);
    okButton->SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    Bind(wxEVT_CHAR_HOOK, &MiscOnboardingDialog::OnCharHook, this);
    // The button keeps its own size: a dialog with a single child would otherwise stretch it
    // over the whole window.
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) { Refresh(); });

    int widest = 0, sum = 0;
    for (const wxString& line : lines) {
        const wxSize s = Measure(line, OnboardingFont(11));
        widest = std::max(widest, s.x);
        lineHeights.push_back(s.y);
        sum += s.y;
    }
    const int S = sum - 1, L = SizeOf(logo).y;
    // The width leaves 30 pixels on either side of the widest line. With a logo 32 high and line
    // heights 36, 18 and 18, S is 71 and the client height 252; the texts run from 92 to 164, and
    // the button from 193 to 222, 30 above the bottom edge.
    SetClientSize(widest + 60, L + S + 149);
    okButton->Move((GetClientSize().x - okButton->GetSize().x) / 2, L + S + 90);
    Centre(wxBOTH);
}

void MiscOnboardingDialog::OnButton(wxCommandEvent& event) { EndModal(event.GetId()); }

// The hook sees a key before the focused child does. Return and the keypad's Enter are turned into
// a click on OK, which travels up from the button to OnButton as a command event; the key event
// itself is passed on in either case.
void MiscOnboardingDialog::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(this);
        okButton->GetEventHandler()->ProcessEvent(ok);
    }
    event.Skip();
}

void MiscOnboardingDialog::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize client = GetClientSize();
    dc.SetFont(OnboardingFont(11));
    if (logo.IsOk()) dc.DrawBitmap(logo, static_cast<int>((client.x - logo.GetWidth()) * 0.5), 30, true);
    dc.SetTextForeground(*wxWHITE);
    // The same start, L + 60, is assumed in the constructor's height and button position, so these
    // offsets belong together.
    int y = SizeOf(logo).y + 60;
    for (size_t i = 0; i < lines.size(); ++i) {
        dc.DrawText(lines[i], 30, y);
        y += lineHeights[i];
    }
    dc.SetPen(wxPen(GetThemeColor(SPECIAL_COLOR)));
    // The frame is drawn last, and without a filling brush, so that it outlines the window without
    // covering the texts.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, client.x, client.y);
}

// ------------------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(OnboardingFrame, wxPanel)
    EVT_PAINT(OnboardingFrame::OnPaint)
    EVT_ERASE_BACKGROUND(OnboardingFrame::OnEraseBackground)
wxEND_EVENT_TABLE()

OnboardingFrame::OnboardingFrame(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, wxID_ANY, pos, size, wxTAB_TRAVERSAL, "panel") {}

// The picture is drawn unscaled at the top left corner, and an invalid one draws nothing.
// SetPicture only stores the bitmap, so a panel already on screen shows it at its next repaint.
void OnboardingFrame::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (picture.IsOk()) dc.DrawBitmap(picture, 0, 0, false);
}
