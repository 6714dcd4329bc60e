// The owner-drawn popup menu: a borderless popup window holding a column of entries of equal
// width, laid out in four columns (bitmap, label, second text, submenu arrow) and painted in the
// theme's colours. Entries are items (optionally with a submenu), separators and radio items.
// Menus open and close, and report the chosen entry, through the menu mode of MyMenuPopupHandler.
#pragma once

#include "controls/menu_popup_handler.h"

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/popupwin.h>

class wxPaintDC;
class MyMenuPopupItem;

// A flat grey silhouette of the bitmap: every red, green and blue byte becomes the red component
// of DISABLED_BACKGROUND_COLOR, alpha untouched. An invalid bitmap is returned unchanged.
wxBitmap MakeDisabledBitmap(const wxBitmap& bitmap);

class MyMenuPopup : public wxPopupWindow, public MyMenuPopupBase {
public:
    // Row and margin geometry of the layout.
    static constexpr int kRowHeight = 23;
    static constexpr int kMargin = 5;
    static constexpr int kSeparatorStep = 5;
    static constexpr int kColumnGap = 6;

    // Creates no window.
    MyMenuPopup();
    explicit MyMenuPopup(wxWindow* parent);
    ~MyMenuPopup() override;

    // Adds an item; a submenu that already hangs from another item is dropped (the item gets none).
    // No layout. Returns the new item.
    MyMenuPopupItem* Append(int id, const wxBitmap& bitmap, const wxString& text,
                            const wxString& secondText = wxEmptyString, MyMenuPopupBase* submenu = nullptr);
    void AppendSeparator();
    void AppendRadioItem(int id, const wxString& text, const wxString& secondText = wxEmptyString);
    // Measures the entries and places them and the popup; call it after the entries change. The
    // column widths only ever grow.
    void UpdateLayout();
    // The first entry that is a window with that id gets EnableItem(enable); no repaint.
    void EnableItem(int id, bool enable);
    // The first item (radio items included, separators never) whose screen rectangle holds the
    // point, or null.
    MyMenuPopupItem* FindItemAt(const wxPoint& screenPoint) const;
    // Every radio entry but the given one becomes unselected.
    void UncheckRadiosExcept(MyMenuPopupItem* item);

    MyMenuPopupItem* GetHoveredItem() const { return hovered_; }
    int GetBitmapColumnWidth() const { return bitmapColumn_; }
    int GetTextColumnWidth() const { return textColumn_; }
    int GetSecondTextColumnWidth() const { return secondTextColumn_; }
    int GetArrowColumnWidth() const { return arrowColumn_; }

    // MyMenuPopupBase
    void ShowMenu() override;
    void HideMenu() override;
    bool ContainsPoint(const wxPoint& screenPoint) const override;
    void OnMenuEnter(MyMenuPopupHandler* handler) override;
    void OnMenuLeave(MyMenuPopupHandler* handler) override;
    void OnMenuRightDown(MyMenuPopupHandler* handler) override;
    void OnMenuRightUp(MyMenuPopupHandler* handler) override;
    void OnMenuLeftDown(MyMenuPopupHandler* handler) override;
    void OnMenuLeftUp(MyMenuPopupHandler* handler) override;
    void OnMenuMotion(MyMenuPopupHandler* handler) override;

private:
    void TrackHover(MyMenuPopupHandler* handler);
    void OnPaint(wxPaintEvent& event);

    MyMenuPopupItem* hovered_ = nullptr;
    int bitmapColumn_ = 0;
    int textColumn_ = 0;
    int secondTextColumn_ = 0;
    int arrowColumn_ = 0;
};

// An entry with a bitmap, a label, a right-aligned second text and, when it has a submenu, the
// submenu arrow.
class MyMenuPopupItem : public wxControl, public MyMenuPopupItemBase {
public:
    MyMenuPopupItem(MyMenuPopup* parent, int id, const wxBitmap& bitmap, const wxString& text,
                    const wxString& secondText, MyMenuPopupBase* submenu);
    // As above with the disabled bitmap given instead of made.
    MyMenuPopupItem(MyMenuPopup* parent, int id, const wxBitmap& bitmap, const wxBitmap& disabledBitmap,
                    const wxString& text, const wxString& secondText, MyMenuPopupBase* submenu);
    ~MyMenuPopupItem() override;

    virtual void DrawItem(wxPaintDC& dc);

    // The entry's own enabled flag (not the window's state).
    bool IsEnabled() const { return MyMenuPopupItemBase::IsEnabled(); }

    const wxString& GetText() const { return text_; }
    // Does not lay out or repaint.
    void SetText(const wxString& text) { text_ = text; }
    const wxString& GetSecondText() const { return secondText_; }
    const wxBitmap& GetBitmap() const { return bitmap_; }
    const wxBitmap& GetDisabledBitmap() const { return disabledBitmap_; }
    // The larger width of the two bitmaps (0 for invalid ones).
    int GetBitmapWidth() const;
    // Text widths in the item's font.
    int GetTextWidth() const;
    int GetSecondTextWidth() const;
    // The arrow bitmap's width when the item has a submenu, else 0.
    int GetArrowWidth() const;
    void UpdateSubmenuLayout();
    // Places a popup submenu beside the item, to the left or raised when it would leave the display.
    void PositionSubmenu();
    // The parent popup, or null when the parent menu is not a MyMenuPopup.
    MyMenuPopup* GetPopup() const;

    // The submenu arrow shared by all items ("bitmapSubmenuPopup" from the resources) and its
    // disabled form; loaded by the first item constructed while it is invalid.
    static const wxBitmap& GetSubmenuBitmap() { return submenuBitmap_; }
    static const wxBitmap& GetSubmenuDisabledBitmap() { return submenuDisabledBitmap_; }
    static void SetSubmenuBitmap(const wxBitmap& bitmap);

    // The screen position at which a submenu of size (pw, ph) opens beside an item at (ix, iy) of
    // size (iw, ih), inside the usable area whose last pixel is (right, bottom).
    static wxPoint SubmenuPosition(int ix, int iy, int iw, int ih, int pw, int ph, int right, int bottom);

    // MyMenuPopupItemBase
    void OnSubmenuShown() override;
    void OnSubmenuHidden() override;
    void OnItemEnter(MyMenuPopupHandler* handler) override;
    void OnItemLeave(MyMenuPopupHandler* handler) override;
    void OnItemLeftUp(MyMenuPopupHandler* handler) override;

protected:
    // True when the real pointer is inside the item.
    bool IsPointerInside() const;
    int TextWidth(const wxString& text) const;

private:
    void InitItem(MyMenuPopup* parent, int id);
    void OnPaint(wxPaintEvent& event);

    wxBitmap bitmap_;
    wxBitmap disabledBitmap_;
    wxString text_;
    wxString secondText_;

    static wxBitmap submenuBitmap_;
    static wxBitmap submenuDisabledBitmap_;
};

// A one-pixel line: a control whose background colour (TEXT_ENABLED_COLOR) is the line.
class MyMenuPopupItemSeparator : public wxControl, public MyMenuPopupItemBase {
public:
    explicit MyMenuPopupItemSeparator(MyMenuPopup* parent);
    ~MyMenuPopupItemSeparator() override;

    bool IsEnabled() const { return MyMenuPopupItemBase::IsEnabled(); }

    void OnSubmenuShown() override {}
    void OnSubmenuHidden() override {}
    void OnItemEnter(MyMenuPopupHandler*) override {}
    void OnItemLeave(MyMenuPopupHandler*) override {}
    void OnItemLeftUp(MyMenuPopupHandler*) override {}
};

// An item with a radio circle in the bitmap column; selecting one unselects the others of its popup.
class MyMenuPopupItemRadio : public MyMenuPopupItem {
public:
    MyMenuPopupItemRadio(MyMenuPopup* parent, int id, const wxString& text, const wxString& secondText);
    ~MyMenuPopupItemRadio() override;

    void DrawItem(wxPaintDC& dc) override;
    bool IsSelected() const { return selected_ != 0; }
    // No change: nothing. Becoming selected unselects the popup's other radio items. No repaint.
    void SetSelected(bool selected);

    void OnItemLeftUp(MyMenuPopupHandler* handler) override;

private:
    unsigned char selected_ = 0;
};
