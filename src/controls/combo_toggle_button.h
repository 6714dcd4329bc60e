// myComboBitmapToggleButton: a bitmap toggle button with a small triangle in its lower right
// corner. A click on the 12 x 12 corner opens a popup list of choices (one
// myComboBitmapToggleButtonPanel row each, in a myComboBitmapToggleButtonPopup); choosing a row
// gives the button that row's id, tooltip and bitmap and turns it on. A click elsewhere toggles
// the button like any MyBitmapToggleButton2. The popup always lies on the screen; a click outside
// it closes it and still reaches the window under the pointer.
#pragma once

#include "controls/bitmap_toggle_buttons.h"
#include "controls/mixins.h"

#include <vector>

#include <wx/popupwin.h>
#include <wx/timer.h>
#include <wx/weakref.h>

class wxStaticBitmap;
class wxStaticText;

// Where a popup of `popup` size opens beside a button occupying `button` (screen coordinates) on
// a screen area `screen`: to the right of the button when it fits, else to its left; top-aligned
// with the button when it fits below the button's top, else bottom-aligned; then moved inside
// the screen area.
wxPoint ComboPopupPosition(const wxSize& popup, const wxRect& button, const wxRect& screen);

class myComboBitmapToggleButtonPanel : public wxPanel, public MyTextBase {
public:
    myComboBitmapToggleButtonPanel(wxWindow* popup, wxWindowID id, const wxBitmap& bitmap, const wxString& text1,
                                   const wxString& text2, const wxString& tooltip, int fontSize);
    ~myComboBitmapToggleButtonPanel() override;

    void ShowIndicator(bool show);
    bool IsIndicatorShown() const { return indicatorShown_; }

    wxStaticBitmap* GetIndicator() const { return selectionIndicator_; }
    wxStaticBitmap* GetBitmapCtrl() const { return bitmapCtrl_; }
    wxStaticText* GetText1() const { return text1Ctrl_; }
    wxStaticText* GetText2() const { return text2Ctrl_; }
    const wxBitmap* GetBitmap() const { return bitmap_; }
    const wxBitmap* GetDisabledBitmap() const { return disabledBitmap_; }
    wxString GetRowTooltip() const { return tooltip_; }

private:
    void BindChild(wxWindow* child);
    void OnPaint(wxPaintEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnEnterLeave(wxMouseEvent& event);

    wxStaticBitmap* selectionIndicator_ = nullptr;
    wxStaticBitmap* bitmapCtrl_ = nullptr;
    wxStaticText* text1Ctrl_ = nullptr;
    wxStaticText* text2Ctrl_ = nullptr;
    wxBitmap* bitmap_ = nullptr;
    wxBitmap* disabledBitmap_ = nullptr;
    wxString tooltip_;
    bool indicatorShown_ = false;
};

class myComboBitmapToggleButtonPopup : public wxPopupTransientWindow {
public:
    explicit myComboBitmapToggleButtonPopup(wxWindow* button);
    ~myComboBitmapToggleButtonPopup() override;

    // Places the popup beside its button (ComboPopupPosition) and shows it; PositionNextTo only
    // places it.
    void PopupNextTo();
    void PositionNextTo();

protected:
    // Closed by a click outside: the click goes on to the window under the pointer (the press
    // at once, the release when the button comes up), so that it is not lost.
    void OnDismiss() override;

private:
    void OnChoice(wxCommandEvent& event);
    void OnReleaseTimer(wxTimerEvent& event);
    void SendMouse(wxEventType type);

    wxWeakRef<wxWindow> clickTarget_;
    wxPoint clickScreen_;
    wxTimer releaseTimer_;
    int releaseWaits_ = 0;
};

class myComboBitmapToggleButton : public MyBitmapToggleButton2 {
public:
    // A negative item font size keeps the rows' default font. The id is wxID_ANY until a choice.
    myComboBitmapToggleButton(wxWindow* parent, const wxPoint& pos, const wxSize& size,
                              MyBitmapToggleButton2Group* group = nullptr, int itemFontSize = -1);
    ~myComboBitmapToggleButton() override;

    void AddItem(wxWindowID id, const wxBitmap& bitmap, const wxString& text1, const wxString& text2,
                 const wxString& tooltip);
    // Lays the rows out, sizes the popup and makes the row with that id the choice (the first row
    // when none has it).
    void Realize(wxWindowID selectId);

    myComboBitmapToggleButtonPopup* GetPopup() const { return popup_; }
    const std::vector<myComboBitmapToggleButtonPanel*>& GetItems() const { return items_; }
    bool IsOverArrow() const { return overArrow_; }
    // The triangle area: the 12 x 12 pixels of the lower right corner.
    static bool InArrowArea(const wxSize& size, const wxPoint& pos);

private:
    void TakeChoice(myComboBitmapToggleButtonPanel* row);
    void OnPaint(wxPaintEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnChoice(wxCommandEvent& event);

    int itemFontSize_;
    bool overArrow_ = false;
    myComboBitmapToggleButtonPopup* popup_ = nullptr;
    std::vector<myComboBitmapToggleButtonPanel*> items_;

    wxDECLARE_EVENT_TABLE();
};
