/*
 * Draws and measures the tabs and buttons of a notebook's tab strip. The constructor prepares the
 * fonts, pens, brushes and button bitmaps, and the setters replace some of them. GetTabSize is the
 * common source of tab dimensions: DrawTab lays out from it, and GetBestTabCtrlSize derives the
 * strip height from it. In fixed-width mode it returns the width that SetSizingInfo last worked
 * out, so flags and sizing information have to be set before tabs are measured.
 */
#include "controls/tab_art.h"

#include "controls/theme.h"

#include <wx/aui/auibook.h>
#include <wx/aui/dockart.h>
#include <wx/aui/framemanager.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>
#include <cstring>

namespace {
// The 16 x 16 button patterns.
const char* const kClose[] = {
    "................", "................", "................", "................",
    "...xx.....xx....", "....xx...xx.....", ".....xx.xx......", "......xxx.......",
    "......xxx.......", ".....xx.xx......", "....xx...xx.....", "...xx.....xx....",
    "................", "................", "................", "................"};
// Each pattern needs 16 strings, the height the constructor passes for it.
const char* const kLeft[] = {
    "................", "................", "................", "........x.......",
    ".......xx.......", "......xxx.......", ".....xxxx.......", "....xxxxx.......",
    ".....xxxx.......", "......xxx.......", ".......xx.......", "........x.......",
    "................", "................", "................", "................"};
const char* const kRight[] = {
    "................", "................", "................", ".....x..........",
    ".....xx.........", ".....xxx........", ".....xxxx.......", ".....xxxxx......",
    ".....xxxx.......", ".....xxx........", ".....xx.........", ".....x..........",
    "................", "................", "................", "................"};
const char* const kWindowList[] = {
    "................", "................", "................", "................",
    "................", "................", "....xxxxxxx.....", "................",
    "....xxxxxxx.....", ".....xxxxx......", "......xxx.......", ".......x........",
    "................", "................", "................", "................"};

// Bits tested in the value given to SetFlags: the first makes GetTabSize use the fixed width, the
// other two make FixedTabWidth reserve room for a button.
constexpr unsigned kFixedWidthFlag = 0x80;
constexpr unsigned kWindowListFlag = 0x200;
constexpr unsigned kCloseFlag = 0x400;
}  // namespace

// The width comes from the first row, so the other rows must be at least as long. A height of 0
// reads no row and still gives a valid 1 x 1 image.
wxBitmap TabArtBitmapFromPattern(const char* const rows[], int height, const wxColour& colour) {
    int width = height > 0 ? static_cast<int>(std::strlen(rows[0])) : 0;
    wxImage image(std::max(width, 1), std::max(height, 1), true);
    // SetAlpha needs an alpha channel to exist already.
    image.InitAlpha();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool on = rows[y][x] == 'x';
            // Every pixel gets the colour; alpha alone separates the pattern from its
            // surroundings.
            image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
            image.SetAlpha(x, y, on ? 255 : 0);
        }
    return wxBitmap(image);
}

// Measures with the font currently selected in the DC, so the caller must select the drawing font
// first. The dots are part of each measurement, so the first candidate that fits is the longest:
// at 10 pixels per character and a width of 60, "Temperature" becomes "Tem...". The bare dots are
// returned even where they are too wide.
wxString TabArtChopText(wxDC& dc, const wxString& text, int maxWidth) {
    if (dc.GetTextExtent(text).x <= maxWidth) return text;
    const wxString ellipsis = "...";
    for (size_t len = text.length(); len > 0; --len) {
        wxString candidate = text.Left(len - 1) + ellipsis;
        if (dc.GetTextExtent(candidate).x <= maxWidth) return candidate;
    }
    return ellipsis;
}

MyTabArt::MyTabArt() {
    wxColour base = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    normalFont_ = *wxNORMAL_FONT;
    selectedFont_ = *wxNORMAL_FONT;
    selectedFont_.SetNumericWeight(700);
    // Tabs are measured in the bold font whether selected or not, so selecting one does not change
    // its width.
    measuringFont_ = selectedFont_;
    normalPen_ = wxPen(base, 1, wxPENSTYLE_SOLID);
    activePen_ = wxPen(*wxWHITE, 1, wxPENSTYLE_SOLID);
    normalBrush_ = wxBrush(base);
    activeBrush_ = wxBrush(*wxWHITE);
    backgroundBrush_ = wxBrush(base);
    const wxColour grey(128, 128, 128);
    activeClose_ = TabArtBitmapFromPattern(kClose, 16, *wxBLACK);
    disabledClose_ = TabArtBitmapFromPattern(kClose, 16, grey);
    activeLeft_ = TabArtBitmapFromPattern(kLeft, 16, *wxBLACK);
    disabledLeft_ = TabArtBitmapFromPattern(kLeft, 16, grey);
    activeRight_ = TabArtBitmapFromPattern(kRight, 16, *wxBLACK);
    disabledRight_ = TabArtBitmapFromPattern(kRight, 16, grey);
    activeWindowList_ = TabArtBitmapFromPattern(kWindowList, 16, *wxBLACK);
    disabledWindowList_ = TabArtBitmapFromPattern(kWindowList, 16, grey);
    // The caption colours are read from the theme once, here, whereas DrawBorder and the disabled
    // caption look theirs up at each drawing.
    normalTextColour_ = GetThemeColor(TEXT_ENABLED_COLOR);
    activeTextColour_ = GetThemeColor(SPECIAL_COLOR);
}

MyTabArt::~MyTabArt() {}

// The copy takes over the current fonts, colours, flags and fixed width, and belongs to the
// caller.
wxAuiTabArt* MyTabArt::Clone() { return new MyTabArt(*this); }

// A strip of 400 with both buttons 16 wide leaves 400 - 4 - 16 - 16 = 364; three tabs get 121
// each, while 50 tabs would get 7 and are raised to 16. The test for no tabs must stay ahead of
// the division.
int MyTabArt::FixedTabWidth(int stripWidth, size_t tabCount, unsigned int flags, int closeWidth, int listWidth) {
    int total = stripWidth - 0 - 4;
    if (flags & kCloseFlag) total -= closeWidth;
    if (flags & kWindowListFlag) total -= listWidth;
    if (tabCount == 0) return 100;
    // A narrow strip or many tabs would give zero or negative widths: keep a usable minimum.
    return std::max(total / static_cast<int>(tabCount), kMinFixedTabWidth);
}

// Uses the flags as they are now; SetFlags by itself does not recompute the width.
void MyTabArt::SetSizingInfo(const wxSize& tabCtrlSize, size_t tabCount, wxWindow*) {
    fixedTabWidth_ = FixedTabWidth(tabCtrlSize.x, tabCount, flags_, activeClose_.GetWidth(),
                                   activeWindowList_.GetWidth());
}

// Strip background and inactive tabs share one colour, so only the active tab stands out.
void MyTabArt::SetColour(const wxColour& colour) {
    backgroundBrush_ = wxBrush(colour);
    normalBrush_ = wxBrush(colour);
    normalPen_ = wxPen(colour, 1, wxPENSTYLE_SOLID);
}

void MyTabArt::SetActiveColour(const wxColour& colour) {
    activeBrush_ = wxBrush(colour);
    activePen_ = wxPen(colour, 1, wxPENSTYLE_SOLID);
}

void MyTabArt::DrawBorder(wxDC& dc, wxWindow* wnd, const wxRect& rect) {
    int count = GetBorderWidth(wnd);
    wxRect r = rect;
    dc.SetPen(wxPen(GetThemeColor(WINDOW_BACKGROUND_COLOR), 1, wxPENSTYLE_SOLID));
    // Draws one-pixel frames inside each other: with a width of 2, a 100 x 50 frame is followed by
    // a 98 x 48 one.
    for (int i = 0; i < count; ++i) {
        dc.DrawRectangle(r.x, r.y, r.width, r.height);
        r.Deflate(1);
    }
}

void MyTabArt::DrawBackground(wxDC& dc, wxWindow*, const wxRect& rect) {
    dc.SetBrush(backgroundBrush_);
    dc.SetPen(*wxTRANSPARENT_PEN);
    // Only the size of the rectangle is used; the extra pixel on each side makes sure the edges
    // are covered.
    dc.DrawRectangle(-1, -1, rect.width + 2, rect.height + 2);
}

// A caption measuring 60 x 15 gives a height of 19 and a width of 60 + 15 + 9 = 84, or 100 with a
// 16-pixel close button. The bitmap and the active state have no influence.
wxSize MyTabArt::GetTabSize(wxDC& dc, wxWindow*, const wxString& caption, const wxBitmapBundle&, bool,
                            int closeButtonState, int* xExtent) {
    dc.SetFont(measuringFont_);
    wxSize text = dc.GetTextExtent(caption);
    // An empty caption still has the font's height (GTK measures it as 0 x 0).
    if (caption.empty()) text.y = dc.GetTextExtent("Xj").y;
    int height = text.y + 4;
    int width = text.x + text.y + 9;
    if (closeButtonState != wxAUI_BUTTON_STATE_HIDDEN) width += activeClose_.GetWidth();
    // Replaces the measured width, close button included, so long captions have to be chopped in
    // DrawTab.
    if (flags_ & kFixedWidthFlag) width = fixedTabWidth_;
    // The advance to the next tab is less than the width: for 100 x 19 it is 100 - 9 - 1 = 90.
    // DrawTab makes up for the overlap by painting a narrower body.
    if (xExtent) *xExtent = width - height / 2 - 1;
    return wxSize(width, height);
}

void MyTabArt::DrawButtonBitmap(wxDC& dc, const wxRect& rect, const wxBitmap& bitmap, int state) {
    wxRect r = rect;
    // The shift applies to a local copy, so the rectangle the caller reports stays at the resting
    // position.
    if (state & wxAUI_BUTTON_STATE_PRESSED) r.Offset(1, 1);
    if (state & (wxAUI_BUTTON_STATE_HOVER | wxAUI_BUTTON_STATE_PRESSED)) {
        const wxColour base = *wxWHITE;
        // White cannot get lighter, so the square is white with a darker outline. It has to be
        // drawn before the bitmap, which would otherwise be covered.
        dc.SetBrush(wxBrush(base.ChangeLightness(120)));
        dc.SetPen(wxPen(base.ChangeLightness(75), 1));
        dc.DrawRectangle(r.x, r.y, 15, 15);
    }
    dc.DrawBitmap(bitmap, r.x, r.y, true);
}

void MyTabArt::DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& inRect,
                       int closeButtonState, wxRect* outTabRect, wxRect* outButtonRect, int* xExtent) {
    // An empty caption is measured as "Xj" to keep a usable text height.
    const wxString measured = page.caption.empty() ? wxString("Xj") : page.caption;
    dc.SetFont(selectedFont_);
    wxSize selectedText = dc.GetTextExtent(measured);
    dc.SetFont(normalFont_);
    wxSize normalText = dc.GetTextExtent(measured);

    // This call leaves the measuring font selected in the DC, so the drawing font must be chosen
    // after it and before the caption is chopped.
    wxSize tab = GetTabSize(dc, wnd, page.caption, page.bitmap, page.active, closeButtonState, xExtent);
    // The tab starts 11 pixels left of the given rectangle and its body 12 pixels further right,
    // one pixel inside. For a width of 100 the body is 88 wide, which fits within the advance of
    // 90.
    int tabX = inRect.x - 11;
    int bottom = inRect.y + inRect.height;
    int tabY = bottom - tab.y;

    wxSize text;
    if (page.active) {
        dc.SetPen(activePen_);
        dc.SetBrush(activeBrush_);
        dc.SetFont(selectedFont_);
        text = selectedText;
    } else {
        dc.SetPen(normalPen_);
        dc.SetBrush(normalBrush_);
        dc.SetFont(normalFont_);
        text = normalText;
    }
    dc.DrawRectangle(tabX + 12, bottom - 18, tab.x - 12, 18);

    bool closeShown = closeButtonState != wxAUI_BUTTON_STATE_HIDDEN;
    int closeWidth = closeShown ? activeClose_.GetWidth() : 0;
    // Centres the caption in the space beside the close button, with a shift to the right. For a
    // 100 x 19 tab, a 60-pixel text and a 16-pixel button this is 42 - 30 + 9 = 21.
    int offset = closeShown ? (tab.x - closeWidth) / 2 - text.x / 2 + tab.y / 2 : tab.x / 2 - text.x / 2 + tab.y / 3;
    // A long caption can make the offset small or negative; the tab height is the least indent. In
    // the example above the text starts at 21 and has 100 - 21 - 16 = 63 pixels, so it is not
    // chopped.
    int textX = tabX + std::max(offset, tab.y);
    int textY = bottom / 2 - text.y / 2 + 1;
    wxString caption = TabArtChopText(dc, page.caption, tab.x - (textX - tabX) - closeWidth);
    if (wnd && !wnd->IsEnabled())
        dc.SetTextForeground(GetThemeColor(TEXT_DISABLED_COLOR));
    else
        dc.SetTextForeground(page.active ? activeTextColour_ : normalTextColour_);
    dc.DrawText(caption, textX, textY);

    if (page.active && wnd && wxWindow::FindFocus() == wnd) {
        wxRect focus(textX, textY, selectedText.x, selectedText.y);
        focus.Inflate(2, 2);
        wxRendererNative::Get().DrawFocusRect(wnd, dc, focus, 0);
    }

    if (closeShown) {
        // Inactive tabs get the grey cross, although their button is not disabled.
        const wxBitmap& bitmap = page.active ? activeClose_ : disabledClose_;
        wxRect button(tabX + tab.x - closeWidth - 1, tabY + 1 + tab.y / 2 - bitmap.GetHeight() / 2, closeWidth,
                      tab.y - 1);
        DrawButtonBitmap(dc, button, bitmap, closeButtonState);
        // Written only when the close button is shown; otherwise the caller's rectangle keeps its
        // old content.
        if (outButtonRect) *outButtonRect = button;
    }
    if (outTabRect) *outTabRect = wxRect(tabX, tabY, tab.x, tab.y);
    // The DC is handed back without a clipping region, including one that was set before the call.
    dc.DestroyClippingRegion();
}

void MyTabArt::DrawButton(wxDC& dc, wxWindow*, const wxRect& inRect, int bitmapId, int buttonState,
                          int orientation, wxRect* outRect) {
    bool disabled = (buttonState & wxAUI_BUTTON_STATE_DISABLED) != 0;
    const wxBitmap* bitmap = nullptr;
    switch (bitmapId) {
        case wxAUI_BUTTON_CLOSE: bitmap = disabled ? &disabledClose_ : &activeClose_; break;
        case wxAUI_BUTTON_WINDOWLIST: bitmap = disabled ? &disabledWindowList_ : &activeWindowList_; break;
        case wxAUI_BUTTON_LEFT: bitmap = disabled ? &disabledLeft_ : &activeLeft_; break;
        case wxAUI_BUTTON_RIGHT: bitmap = disabled ? &disabledRight_ : &activeRight_; break;
        // An unknown button draws nothing and leaves outRect untouched.
        default: return;
    }
    if (!bitmap->IsOk()) return;
    int y = (inRect.y + inRect.height) / 2 - bitmap->GetHeight() / 2;
    // Any orientation other than wxLEFT places the button at the right edge.
    int x = orientation == wxLEFT ? inRect.x : inRect.x + inRect.width - bitmap->GetWidth();
    wxRect rect(x, y, bitmap->GetWidth(), bitmap->GetHeight());
    DrawButtonBitmap(dc, rect, *bitmap, buttonState);
    if (outRect) *outRect = rect;
}

int MyTabArt::ShowDropDown(wxWindow* wnd, const wxAuiNotebookPageArray& items, int activeIdx) {
    if (!wnd) return -1;
    wxMenu menu;
    for (size_t i = 0; i < items.GetCount(); ++i) {
        // Ids start at 1000 so that a choice maps back to its page: the third item has id 1002 and
        // returns 2.
        menu.AppendCheckItem(1000 + static_cast<int>(i), items.Item(i).caption, wxEmptyString);
        if (static_cast<int>(i) == activeIdx) menu.Check(1000 + static_cast<int>(i), true);
    }
    wxPoint pt = wnd->ScreenToClient(wxGetMousePosition());
    // Opens the menu 100 pixels left of the pointer but not beyond the window's left edge: x = 250
    // becomes 150, x = 60 becomes 0. The next line puts it at the bottom of the client area.
    pt.x = pt.x < 100 ? 0 : pt.x - 100;
    pt.y = wnd->GetClientSize().y + wnd->GetClientAreaOrigin().y;
    // The menu's choice comes back directly (the toolkit records it while the menu is open).
    int chosen = wnd->GetPopupMenuSelectionFromUser(menu, pt);
    // Closing the menu without a choice yields an id below 1000, reported as -1.
    return chosen >= 1000 ? chosen - 1000 : -1;
}

// Takes the pane border size from the docking manager responsible for the window, so the
// notebook's border matches the panes; without a manager it is 1.
int MyTabArt::GetBorderWidth(wxWindow* wnd) {
    if (wxAuiManager* manager = wxAuiManager::GetManager(wnd))
        if (wxAuiDockArt* art = manager->GetArtProvider()) return art->GetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE);
    return 1;
}

// The result is a height. It depends on the measuring font and not on the pages, so the strip
// stays equally high as pages come and go: a text height of 15 gives 19 + 3 = 22. The hidden
// button state affects only the width, which is not used.
int MyTabArt::GetBestTabCtrlSize(wxWindow* wnd, const wxAuiNotebookPageArray&, const wxSize&) {
    wxClientDC dc(wnd);
    dc.SetFont(measuringFont_);
    int extent = 0;
    wxSize size = GetTabSize(dc, wnd, "ABCDEFGHIj", wxBitmapBundle(), true, wxAUI_BUTTON_STATE_HIDDEN, &extent);
    return size.y + 3;
}
