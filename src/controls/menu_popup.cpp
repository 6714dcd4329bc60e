/*
 * Builds, lays out, paints and drives an owner-drawn popup menu whose entries are child windows.
 * Each entry registers itself with its popup on construction, and UpdateLayout then measures the
 * columns and sizes the rows, so it has to run after appending and before the popup is shown or
 * placed beside an item. Painting reads the column widths back from the popup, which keeps the
 * rows aligned. The handler forwards pointer events to the popup, TrackHover turns them into enter
 * and leave calls on items, and the items answer by asking the handler to open a submenu, close
 * deeper ones or post a command.
 */
#include "controls/menu_popup.h"

#include "controls/kit_helpers.h"
#include "controls/mixins.h"
#include "controls/theme.h"

#include <algorithm>
#include <memory>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/graphics.h>
#include <wx/image.h>

namespace {

int BitmapWidth(const wxBitmap& bitmap) { return bitmap.IsOk() ? bitmap.GetWidth() : 0; }

// A fully transparent bitmap that only reserves its size (the radio items' bitmap column).
wxBitmap BlankBitmap(int width, int height) {
    wxImage image(width, height, true);
    image.InitAlpha();
    // InitAlpha starts with every pixel opaque, so without this fill the placeholder would show as
    // a black bar.
    std::fill(image.GetAlpha(), image.GetAlpha() + width * height, static_cast<unsigned char>(0));
    return wxBitmap(image);
}

}  // namespace

wxBitmap MakeDisabledBitmap(const wxBitmap& bitmap) {
    if (!bitmap.IsOk()) return bitmap;
    wxImage image = bitmap.ConvertToImage();
    if (!image.IsOk()) return bitmap;
    // Only the red component is read, so the silhouette is a neutral grey even if the theme colour
    // has a tint.
    unsigned char level = GetThemeColor(DISABLED_BACKGROUND_COLOR).Red();
    unsigned char* data = image.GetData();
    // Three bytes per pixel, so a 16x16 bitmap fills 768 bytes. wxImage keeps alpha in a separate
    // array, which is why the shape survives. The cast comes first so that the product is computed
    // as size_t and not as int.
    std::fill(data, data + static_cast<size_t>(image.GetWidth()) * image.GetHeight() * 3, level);
    return wxBitmap(image);
}

// ---------------------------------------------------------------------------------------------
// Popup

MyMenuPopup::MyMenuPopup() {}

MyMenuPopup::MyMenuPopup(wxWindow* parent) {
    wxASSERT_MSG(parent != 0, "parent != 0");
    wxPopupWindow::Create(parent, wxBORDER_NONE);
    SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    // The font belongs here, before any entry exists: InitItem copies the popup's font once, at
    // the item's construction, and both measuring and drawing use that copy.
    MyTextBase::SetFontSize(this, 9);
    Bind(wxEVT_PAINT, &MyMenuPopup::OnPaint, this);
}

MyMenuPopup::~MyMenuPopup() {
    // Leave menu mode before the entries (child windows) go.
    MyMenuPopupHandler::Get()->ForgetMenu(this, this);
    hovered_ = nullptr;
    // Drops the pointers only. The entries are child windows, which wxWidgets destroys together
    // with this window.
    items_.clear();
}

MyMenuPopupItem* MyMenuPopup::Append(int id, const wxBitmap& bitmap, const wxString& text,
                                     const wxString& secondText, MyMenuPopupBase* submenu) {
    // A menu stores a single parent item, and the item constructor would overwrite it. The walk
    // from a submenu up to the root would then lead through the new item while the earlier one
    // still pointed at the same submenu.
    if (submenu && submenu->IsSubmenu()) submenu = nullptr;
    // The pointer needs no storing here: the base constructor adds the item to items_, and the
    // parent window owns it as a child.
    return new MyMenuPopupItem(this, id, bitmap, text, secondText, submenu);
}

void MyMenuPopup::AppendSeparator() { new MyMenuPopupItemSeparator(this); }

void MyMenuPopup::AppendRadioItem(int id, const wxString& text, const wxString& secondText) {
    new MyMenuPopupItemRadio(this, id, text, secondText);
}

// Two passes: the first finds the widest cell of each column, the second places the rows, since no
// row can be sized before all are measured. With columns of 16, 80, 40 and 8, w is 144, rows are
// 174 wide at x = 5, and the client width is 184, leaving 5 on the right as well. Three items and
// one separator end at y = 79, giving a height of 84.
void MyMenuPopup::UpdateLayout() {
    for (MyMenuPopupItemBase* entry : items_) {
        auto* item = dynamic_cast<MyMenuPopupItem*>(entry);
        if (!item) continue;
        bitmapColumn_ = std::max(bitmapColumn_, item->GetBitmapWidth());
        textColumn_ = std::max(textColumn_, item->GetTextWidth());
        secondTextColumn_ = std::max(secondTextColumn_, item->GetSecondTextWidth());
        if (item->GetSubmenu()) arrowColumn_ = std::max(arrowColumn_, item->GetArrowWidth());
    }
    const int w = bitmapColumn_ + textColumn_ + secondTextColumn_ + arrowColumn_;
    int y = kMargin;
    for (MyMenuPopupItemBase* entry : items_) {
        if (auto* item = dynamic_cast<MyMenuPopupItem*>(entry)) {
            // The extra 30 is the spacing DrawItem uses: 6 before the bitmap, 6 before the label,
            // 6 before the second text, 6 before the arrow and 6 after it. Change both places
            // together.
            item->SetSize(kMargin, y, w + 30, kRowHeight);
            // Recurses into popup submenus, so one call on the root lays out the whole tree.
            // PositionSubmenu depends on these sizes.
            item->UpdateSubmenuLayout();
            y += kRowHeight;
        } else if (auto* separator = dynamic_cast<MyMenuPopupItemSeparator*>(entry)) {
            // The line starts near the label and ends flush with the rows. For a bitmap column of
            // 16 and w = 144 it runs from 30 for 149 pixels to 179, the same edge as a row (5 +
            // 174).
            separator->SetSize(bitmapColumn_ + 14, y + 2, w + 21 - bitmapColumn_, 1);
            y += kSeparatorStep;
        }
    }
    SetClientSize(w + 40, y + kMargin);
}

void MyMenuPopup::EnableItem(int id, bool enable) {
    for (MyMenuPopupItemBase* entry : items_) {
        // The entry base class is not a window, so the id is reached by a cross-cast to wxWindow.
        // With duplicate ids only the first entry changes.
        auto* window = dynamic_cast<wxWindow*>(entry);
        if (window && window->GetId() == id) {
            entry->EnableItem(enable);
            return;
        }
    }
}

// Rows touch without gaps or overlap, so at most one item matches. Over a margin or a separator
// the result is null.
MyMenuPopupItem* MyMenuPopup::FindItemAt(const wxPoint& screenPoint) const {
    for (MyMenuPopupItemBase* entry : items_) {
        auto* item = dynamic_cast<MyMenuPopupItem*>(entry);
        if (item && item->GetScreenRect().Contains(screenPoint)) return item;
    }
    return nullptr;
}

// All radio items of a popup form one group; a separator between them does not split it.
void MyMenuPopup::UncheckRadiosExcept(MyMenuPopupItem* except) {
    for (MyMenuPopupItemBase* entry : items_) {
        auto* radio = dynamic_cast<MyMenuPopupItemRadio*>(entry);
        if (radio && radio != except) radio->SetSelected(false);
    }
}

void MyMenuPopup::ShowMenu() {
    // The window changes state before the base call, because that call makes the parent item
    // repaint and its outline depends on IsShown. HideMenu keeps the same order.
    Show();
    MyMenuPopupBase::ShowMenu();
}

void MyMenuPopup::HideMenu() {
    Hide();
    MyMenuPopupBase::HideMenu();
}

bool MyMenuPopup::ContainsPoint(const wxPoint& screenPoint) const {
    return GetScreenRect().Contains(screenPoint);
}

void MyMenuPopup::OnMenuEnter(MyMenuPopupHandler* handler) { TrackHover(handler); }

void MyMenuPopup::OnMenuMotion(MyMenuPopupHandler* handler) { TrackHover(handler); }

// Called when the pointer goes to another menu or off all of them. hovered_ is cleared before the
// callback, so the item already finds itself no longer hovered.
void MyMenuPopup::OnMenuLeave(MyMenuPopupHandler* handler) {
    MyMenuPopupItem* previous = hovered_;
    hovered_ = nullptr;
    if (previous) previous->OnItemLeave(handler);
}

// Right clicks and left presses inside the popup do nothing and leave it open; an item is chosen
// when the left button is released.
void MyMenuPopup::OnMenuRightDown(MyMenuPopupHandler*) {}
void MyMenuPopup::OnMenuRightUp(MyMenuPopupHandler*) {}
void MyMenuPopup::OnMenuLeftDown(MyMenuPopupHandler*) {}

void MyMenuPopup::OnMenuLeftUp(MyMenuPopupHandler* handler) {
    // Tests the position afresh instead of using hovered_, so the release counts for the item
    // under the pointer at that moment. On a separator or margin nothing happens and the menus
    // stay open.
    if (MyMenuPopupItem* item = FindItemAt(handler->GetPointerPosition())) item->OnItemLeftUp(handler);
}

// Reports a crossing once, leave before enter, and ignores motion within one item. When the
// pointer moves onto a separator or margin, only the leave is sent, so a submenu opening or
// closing that the previous item scheduled stays pending.
void MyMenuPopup::TrackHover(MyMenuPopupHandler* handler) {
    MyMenuPopupItem* found = FindItemAt(handler->GetPointerPosition());
    if (found == hovered_) return;
    MyMenuPopupItem* previous = hovered_;
    hovered_ = found;
    if (previous) previous->OnItemLeave(handler);
    if (found) found->OnItemEnter(handler);
}

void MyMenuPopup::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    wxSize size = GetClientSize();
    dc.SetPen(wxPen(GetThemeColor(WINDOW_BACKGROUND_COLOR), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(GetThemeColor(DARK_BACKGROUND_COLOR), wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, size.x, size.y);
}

// ---------------------------------------------------------------------------------------------
// Item

wxBitmap MyMenuPopupItem::submenuBitmap_;
wxBitmap MyMenuPopupItem::submenuDisabledBitmap_;

MyMenuPopupItem::MyMenuPopupItem(MyMenuPopup* parent, int id, const wxBitmap& bitmap, const wxString& text,
                                 const wxString& secondText, MyMenuPopupBase* submenu)
    : MyMenuPopupItemBase(parent, submenu),
      bitmap_(bitmap),
      disabledBitmap_(MakeDisabledBitmap(bitmap)),
      text_(text),
      secondText_(secondText) {
    // The window is created only now, in the second step of wxWidgets' two-step creation; the base
    // constructor has already listed the item in the popup.
    InitItem(parent, id);
}

MyMenuPopupItem::MyMenuPopupItem(MyMenuPopup* parent, int id, const wxBitmap& bitmap,
                                 const wxBitmap& disabledBitmap, const wxString& text,
                                 const wxString& secondText, MyMenuPopupBase* submenu)
    : MyMenuPopupItemBase(parent, submenu),
      bitmap_(bitmap),
      disabledBitmap_(disabledBitmap),
      text_(text),
      secondText_(secondText) {
    InitItem(parent, id);
}

void MyMenuPopupItem::InitItem(MyMenuPopup* parent, int id) {
    wxASSERT_MSG(parent != 0, "parent != 0");
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "control");
    // The label is measured and drawn in the popup's font.
    if (parent && parent->GetFont().IsOk()) SetFont(parent->GetFont());
    SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    Bind(wxEVT_PAINT, &MyMenuPopupItem::OnPaint, this);
    // An arrow set earlier through SetSubmenuBitmap is kept. If loading gives an invalid bitmap,
    // the next item constructed tries again.
    if (!submenuBitmap_.IsOk()) SetSubmenuBitmap(kit::LoadResourceBitmap("bitmapSubmenuPopup"));
}

MyMenuPopupItem::~MyMenuPopupItem() {}

// Both forms are replaced together so they stay in step. Existing items use the new arrow at their
// next paint, but a wider one needs UpdateLayout to widen its column.
void MyMenuPopupItem::SetSubmenuBitmap(const wxBitmap& bitmap) {
    submenuBitmap_ = bitmap;
    submenuDisabledBitmap_ = MakeDisabledBitmap(bitmap);
}

MyMenuPopup* MyMenuPopupItem::GetPopup() const { return dynamic_cast<MyMenuPopup*>(parentMenu_); }

int MyMenuPopupItem::GetBitmapWidth() const {
    // Taking the larger of the two keeps the layout valid when an item is enabled or disabled
    // later.
    return std::max(BitmapWidth(bitmap_), BitmapWidth(disabledBitmap_));
}

int MyMenuPopupItem::TextWidth(const wxString& text) const {
    if (text.empty()) return 0;
    // Layout runs outside paint events, so a memory DC does the measuring. Its font must be the
    // one DrawItem sets, or the texts would not fit their columns.
    wxMemoryDC dc;
    dc.SetFont(GetFont());
    return dc.GetTextExtent(text).x;
}

int MyMenuPopupItem::GetTextWidth() const { return TextWidth(text_); }

int MyMenuPopupItem::GetSecondTextWidth() const { return TextWidth(secondText_); }

int MyMenuPopupItem::GetArrowWidth() const { return submenu_ ? BitmapWidth(submenuBitmap_) : 0; }

void MyMenuPopupItem::UpdateSubmenuLayout() {
    if (auto* popup = dynamic_cast<MyMenuPopup*>(submenu_)) popup->UpdateLayout();
}

// Prefers the right side with tops aligned. Take an item at (1700, 1000) of size 174x23, a submenu
// of 184x200 and limits of 1919 and 1039. The right side would end at 2058, so x becomes 1700 -
// 184 = 1516. The bottom would be 1200, so y becomes 1000 + 23 - 200 = 823, which aligns the two
// lower edges.
wxPoint MyMenuPopupItem::SubmenuPosition(int ix, int iy, int iw, int ih, int pw, int ph, int right, int bottom) {
    int x = ix + iw;
    if (x + pw > right) x = ix - pw;
    int y = iy;
    if (iy + ph > bottom) y = iy + ih - ph;
    return wxPoint(x, y);
}

void MyMenuPopupItem::PositionSubmenu() {
    auto* popup = dynamic_cast<MyMenuPopup*>(submenu_);
    if (!popup) return;
    wxPoint itemPos = GetScreenPosition();
    wxSize itemSize = GetSize();
    wxSize popupSize = popup->GetSize();
    int right, bottom;
    int display = wxDisplay::GetFromWindow(this);
    if (display != wxNOT_FOUND) {
        // The client area leaves out taskbars and the like, and its origin matters with several
        // displays: one starting at x = 1920 with a width of 1920 has its right limit at 3839.
        wxRect area = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
        right = area.x + area.width - 1;
        bottom = area.y + area.height - 1;
    } else {
        // Used when the item's window lies on no known display.
        wxSize screen = wxGetDisplaySize();
        right = screen.x;
        bottom = screen.y;
    }
    popup->Move(SubmenuPosition(itemPos.x, itemPos.y, itemSize.x, itemSize.y, popupSize.x, popupSize.y, right,
                                bottom));
}

bool MyMenuPopupItem::IsPointerInside() const { return kit::IsPointerOver(this); }

void MyMenuPopupItem::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    DrawItem(dc);
}

// Takes every column width from the popup, not from this item, so texts line up across rows. With
// columns of 16, 80, 40 and 8, the label starts at 28, the second text ends at 154 and the arrow
// occupies 160 to 168 of the 174-pixel row.
void MyMenuPopupItem::DrawItem(wxPaintDC& dc) {
    const wxSize client = GetClientSize();
    const int h = client.y;
    MyMenuPopup* popup = GetPopup();
    const int bitmapColumn = popup ? popup->GetBitmapColumnWidth() : 0;
    const int textColumn = popup ? popup->GetTextColumnWidth() : 0;
    const int secondColumn = popup ? popup->GetSecondTextColumnWidth() : 0;
    const int arrowColumn = popup ? popup->GetArrowColumnWidth() : 0;
    const bool enabled = IsEnabled();

    dc.SetFont(GetFont());
    // Follows the real pointer and not the popup's hovered_, so a repaint for any reason shows the
    // current state. A disabled item is not highlighted.
    const bool highlight = enabled && IsPointerInside();
    dc.SetBackground(wxBrush(highlight ? GetThemeColor(WINDOW_BACKGROUND_COLOR) : GetBackgroundColour(),
                             wxBRUSHSTYLE_SOLID));
    dc.Clear();

    if (bitmapColumn > 0) {
        const wxBitmap& bitmap = enabled ? bitmap_ : disabledBitmap_;
        if (bitmap.IsOk())
            dc.DrawBitmap(bitmap, (bitmapColumn - bitmap.GetWidth()) / 2 + 6, (h - bitmap.GetHeight()) / 2, false);
    }

    int x = bitmapColumn + 12;
    dc.SetTextForeground(GetThemeColor(enabled ? TEXT_ENABLED_COLOR : TEXT_DISABLED_COLOR));
    if (!text_.empty()) {
        wxSize extent = dc.GetTextExtent(text_);
        dc.DrawText(text_, x, (h - extent.y) / 2);
    }

    x += textColumn + 6;
    if (!secondText_.empty()) {
        wxSize extent = dc.GetTextExtent(secondText_);
        // Right-aligns within the column: a text 25 wide in a column of 40 begins 15 pixels in.
        dc.DrawText(secondText_, x + secondColumn - extent.x, (h - extent.y) / 2);
    }

    x += secondColumn;
    if (auto* submenu = dynamic_cast<MyMenuPopup*>(submenu_)) {
        if (arrowColumn > 0) {
            const wxBitmap& arrow = enabled ? submenuBitmap_ : submenuDisabledBitmap_;
            if (arrow.IsOk())
                dc.DrawBitmap(arrow, x + (arrowColumn - arrow.GetWidth()) / 2 + 6, (h - arrow.GetHeight()) / 2,
                              false);
        }
        // The outline marks the item whose submenu is open, even after the pointer has moved into
        // that submenu and the highlight is gone.
        if (submenu->IsShown()) {
            dc.SetPen(wxPen(GetThemeColor(SPECIAL_COLOR), 1, wxPENSTYLE_SOLID));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(0, 0, client.x, h);
        }
    }
}

// Repainting is what makes the outline around the item appear; the hidden notification removes it
// the same way.
void MyMenuPopupItem::OnSubmenuShown() { Refresh(); }

void MyMenuPopupItem::OnSubmenuHidden() { Refresh(); }

// An enabled item with a submenu schedules its opening. Any other item, including a disabled one
// with a submenu, schedules its own popup with the close-below flag: if a sibling's submenu is
// open, it closes after the delay while this popup stays. That request also replaces a sibling's
// pending opening.
void MyMenuPopupItem::OnItemEnter(MyMenuPopupHandler* handler) {
    if (submenu_ && IsEnabled()) {
        PositionSubmenu();
        handler->ShowMenu(submenu_, MyMenuPopupHandler::SHOW_DELAYED);
    } else {
        handler->ShowMenu(parentMenu_, MyMenuPopupHandler::SHOW_DELAYED | MyMenuPopupHandler::SHOW_CLOSE_BELOW);
    }
    Refresh();
}

void MyMenuPopupItem::OnItemLeave(MyMenuPopupHandler*) {
    // A disabled item had no highlight to remove.
    if (IsEnabled()) Refresh();
}

void MyMenuPopupItem::OnItemLeftUp(MyMenuPopupHandler* handler) {
    if (!IsEnabled()) return;
    if (!submenu_) {
        // Closing comes first, so the menus are hidden and the mouse is released before the
        // command runs. The command target survives CloseAll, so the id can still be posted.
        handler->CloseAll();
        handler->PostMenuCommand(GetId());
        return;
    }
    PositionSubmenu();
    // With no flags the submenu opens at once, and the handler drops the pending delayed request.
    handler->ShowMenu(submenu_, 0);
}

// ---------------------------------------------------------------------------------------------
// Separator

MyMenuPopupItemSeparator::MyMenuPopupItemSeparator(MyMenuPopup* parent) : MyMenuPopupItemBase(parent, nullptr) {
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "control");
    SetBackgroundColour(GetThemeColor(TEXT_ENABLED_COLOR));
}

MyMenuPopupItemSeparator::~MyMenuPopupItemSeparator() {}

// ---------------------------------------------------------------------------------------------
// Radio item

MyMenuPopupItemRadio::MyMenuPopupItemRadio(MyMenuPopup* parent, int id, const wxString& text,
                                           const wxString& secondText)
    : MyMenuPopupItem(parent, id, BlankBitmap(13, 1), text, secondText, nullptr) {}

MyMenuPopupItemRadio::~MyMenuPopupItemRadio() {}

void MyMenuPopupItemRadio::SetSelected(bool selected) {
    if (IsSelected() == selected) return;
    // The flag is stored before the others are cleared. Their SetSelected(false) does not enter
    // the branch below, so the calls cannot go round in circles.
    selected_ = selected ? 1 : 0;
    if (selected) {
        if (MyMenuPopup* popup = GetPopup()) popup->UncheckRadiosExcept(this);
    }
}

void MyMenuPopupItemRadio::DrawItem(wxPaintDC& dc) {
    // The base paints the background, the texts and the transparent 13-pixel placeholder; the
    // circle then goes on top in the space that placeholder reserved.
    MyMenuPopupItem::DrawItem(dc);
    MyMenuPopup* popup = GetPopup();
    if (!popup) return;
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc) return;
    const int c = popup->GetBitmapColumnWidth();
    const int h = GetClientSize().y;
    const bool enabled = IsEnabled();
    const bool inside = IsPointerInside();
    // Centres the 13-pixel circle as the base centres a bitmap: a column of 16 and a height of 23
    // give x = 7 and y = 5.
    const int x = (c - 13) / 2 + 6;
    const int y = (h - 13) / 2;
    wxColour pen;
    if (enabled)
        pen = GetThemeColor(IsSelected() || inside ? SPECIAL_COLOR : ACTIVE_WIDGET_COLOR);
    else
        pen = GetThemeColor(DISABLED_WIDGET_COLOR);
    gc->SetPen(wxPen(pen, 1, wxPENSTYLE_SOLID));
    // The circle's inside matches the row background drawn by the base in both the highlighted and
    // the normal state.
    gc->SetBrush(wxBrush(GetThemeColor(inside && enabled ? WINDOW_BACKGROUND_COLOR : DARK_BACKGROUND_COLOR)));
    gc->DrawEllipse(x, y, 13, 13);
    if (IsSelected()) {
        wxColour dot = GetThemeColor(enabled ? SPECIAL_COLOR : DISABLED_WIDGET_COLOR);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(wxBrush(dot));
        // A 3-pixel dot with 5 pixels on each side fills the 13-pixel circle symmetrically.
        gc->DrawEllipse(x + 5, y + 5, 3, 3);
    }
}

void MyMenuPopupItemRadio::OnItemLeftUp(MyMenuPopupHandler* handler) {
    if (!IsEnabled()) return;
    // Read before SetSelected changes it. Choosing the item that is already selected closes the
    // menus but posts no command.
    const bool wasSelected = IsSelected();
    SetSelected(true);
    handler->CloseAll();
    if (!wasSelected) handler->PostMenuCommand(GetId());
}
