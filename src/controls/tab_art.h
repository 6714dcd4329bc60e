// MyTabArt: a drawing provider for the tab strip of a docking notebook (wxAuiNotebook): flat
// rectangular tabs whose caption colours come from the colour theme. The notebook owns it and
// calls the operations below; the class holds no window.
#pragma once

#include <wx/aui/tabart.h>
#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/font.h>
#include <wx/pen.h>

class wxDC;

// A bitmap of `rows` (one string per row, 'x' for a pattern pixel) in the colour, the rest
// transparent. The kit's own counterpart of the docking library's bitmap helper.
wxBitmap TabArtBitmapFromPattern(const char* const rows[], int height, const wxColour& colour);
// The text shortened with "..." so that it fits into maxWidth pixels with the DC's font.
wxString TabArtChopText(wxDC& dc, const wxString& text, int maxWidth);

class MyTabArt : public wxAuiTabArt {
public:
    MyTabArt();
    ~MyTabArt() override;

    wxAuiTabArt* Clone() override;
    void SetFlags(unsigned int flags) override { flags_ = flags; }
    void SetSizingInfo(const wxSize& tabCtrlSize, size_t tabCount, wxWindow* wnd = nullptr) override;

    void SetNormalFont(const wxFont& font) override { normalFont_ = font; }
    void SetSelectedFont(const wxFont& font) override { selectedFont_ = font; }
    void SetMeasuringFont(const wxFont& font) override { measuringFont_ = font; }
    void SetColour(const wxColour& colour) override;
    void SetActiveColour(const wxColour& colour) override;

    void DrawBorder(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
    void DrawBackground(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
    void DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& inRect, int closeButtonState,
                 wxRect* outTabRect, wxRect* outButtonRect, int* xExtent) override;
    void DrawButton(wxDC& dc, wxWindow* wnd, const wxRect& inRect, int bitmapId, int buttonState, int orientation,
                    wxRect* outRect) override;
    wxSize GetTabSize(wxDC& dc, wxWindow* wnd, const wxString& caption, const wxBitmapBundle& bitmap, bool active,
                      int closeButtonState, int* xExtent) override;
    int ShowDropDown(wxWindow* wnd, const wxAuiNotebookPageArray& items, int activeIdx) override;
    int GetIndentSize() override { return 0; }
    int GetBorderWidth(wxWindow* wnd) override;
    int GetAdditionalBorderSpace(wxWindow*) override { return 0; }
    int GetBestTabCtrlSize(wxWindow* wnd, const wxAuiNotebookPageArray& pages, const wxSize& requiredBmpSize) override;

    int GetFixedTabWidth() const { return fixedTabWidth_; }
    unsigned int GetFlags() const { return flags_; }
    const wxBitmap& GetCloseBitmap(bool active) const { return active ? activeClose_ : disabledClose_; }

    // The fixed tab width for a strip width, tab count, flags and button widths: the strip shared
    // out among the tabs, never narrower than kMinFixedTabWidth.
    static int FixedTabWidth(int stripWidth, size_t tabCount, unsigned int flags, int closeWidth, int listWidth);
    static constexpr int kMinFixedTabWidth = 16;

private:
    void DrawButtonBitmap(wxDC& dc, const wxRect& rect, const wxBitmap& bitmap, int state);

    wxFont normalFont_, selectedFont_, measuringFont_;
    wxPen normalPen_, activePen_;
    wxBrush normalBrush_, activeBrush_, backgroundBrush_;
    wxBitmap activeClose_, activeLeft_, activeRight_, activeWindowList_;
    wxBitmap disabledClose_, disabledLeft_, disabledRight_, disabledWindowList_;
    wxColour normalTextColour_, activeTextColour_;
    int fixedTabWidth_ = 100;
    unsigned int flags_ = 0;
};
