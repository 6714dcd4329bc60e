/*
 * Shows one chosen bitmap and opens a popup grid to change it. The index itself lives in the
 * popup's panel, so the picker asks the panel when it paints and when its value is read or set. A
 * pick travels as a queued wxEVT_BUTTON from panel to popup, from popup to picker and from picker
 * to its own parent. Picker and popup share the armed flag, which keeps the click that closes the
 * popup from opening it again. Opening goes through Position, which the grip calls again after a
 * resize.
 */
#include "controls/bitmap_picker.h"

#include "controls/bitmap_picker_panel.h"
#include "controls/kit_helpers.h"
#include "controls/screen_fit.h"
#include "controls/scroll_bar.h"
#include "controls/theme.h"

#include <algorithm>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/sizer.h>

// The popup goes to the right of the bitmap and flips to the left when it would cross the right
// edge. With picker.x 1800, bitmap.x 10, bw 32, sx 4, a popup 200 wide and a right edge of 1919, x
// is 1846 and 2046 is too far; the flip gives 1606, so the popup ends 4 pixels before the bitmap.
wxPoint BitmapPopupPosition(const wxRect& picker, const wxPoint& bitmap, const wxSize& popup, const wxRect& area,
                            int bw, int bh, int sx, int my) {
    const int right = area.GetRight(), bottom = area.GetBottom();
    int x = picker.x + bitmap.x + bw + sx;
    const int y0 = picker.y + bitmap.y - my;
    int y = y0 - 4;
    if (x + popup.x > right) x = x - 2 * sx - bw - popup.x;
    // The flip aligns the popup's bottom with the bitmap's: my cancels out, leaving picker.y +
    // bitmap.y + bh - popup.y.
    if (y + popup.y > bottom) y = y0 + bh + my - popup.y;
    // Never past the left or top edge either.
    x = std::max(x, area.x);
    y = std::max(y, area.y);
    return wxPoint(x, y);
}

// ---- popup

MyBitmapPickerPopup::MyBitmapPickerPopup(MyBitmapPicker* picker, wxWindowID id, int bw, int bh, int sx, int sy,
                                         int mx, int my, const wxSize& clientSize)
    : wxPopupTransientWindow(picker, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE | wxPU_CONTAINS_CONTROLS),
      bw_(bw), bh_(bh), sx_(sx), my_(my) {
    SetId(id);
    SetClientSize(clientSize);
    // Kept as a window size; the grip converts it back to a client size for its lower limit.
    SetMinSize(ClientToWindowSize(wxSize(bw + 37, 3 * bh)));
    Bind(wxEVT_BUTTON, &MyBitmapPickerPopup::OnButton, this);
    Bind(wxEVT_CHAR_HOOK, &MyBitmapPickerPopup::OnCharHook, this);
    panel_ = new MyBitmapPickerPanel(this, id, bw, bh, sx, sy, mx, my);
    grip_ = new MyBitmapPickerGrip(this, this, wxID_ANY, wxDefaultPosition, wxSize(12, 12));
    scrollBar_ = new MyScrollBar<wxPanel>(this, panel_, wxDefaultPosition, wxSize(7, -1));
    // One scroll unit is one pixel, so the wheel step of 20 moves the grid by 20 pixels.
    panel_->SetScrollRate(0, 1);
    panel_->SetWheelStep(20);
    panel_->SetScrollBar(scrollBar_);
    scrollBar_->SetWheelStep(20);
    SetBackgroundColour(GetThemeColor(DARK_BACKGROUND_COLOR));
    scrollBar_->SetBackgroundColour(GetThemeColor(SCROLLBAR_MARGIN_COLOR));
    panel_->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    grip_->SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    scrollBar_->SetThumbColour(GetThemeColor(SCROLLBAR_COLOR));
    scrollBar_->SetThickness(5);
    // Beside the panel the layout takes 16 pixels of width: 2 on the left, 12 for the grip's
    // column and 2 on the right. PopupClientSize adds the same 16, so the two must change
    // together.
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(panel_, 1, wxEXPAND | wxLEFT | wxTOP | wxBOTTOM, 2);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(scrollBar_, 1, wxEXPAND | wxTOP, 2);
    column->Add(grip_, 0, 0);
    column->AddSpacer(2);
    sizer->Add(column, 0, wxEXPAND, 0);
    sizer->AddSpacer(2);
    SetSizer(sizer);
}

// Each child takes itself off the popup's child list as it is deleted, so the base destructor does
// not delete it again.
MyBitmapPickerPopup::~MyBitmapPickerPopup() {
    delete panel_;
    delete grip_;
    delete scrollBar_;
}

MyBitmapPicker* MyBitmapPickerPopup::Picker() const { return dynamic_cast<MyBitmapPicker*>(GetParent()); }

void MyBitmapPickerPopup::Popup(wxWindow* focus) {
    // Placed before each showing, since the picker may have moved in the meantime.
    Position();
    wxPopupTransientWindow::Popup(focus);
}

void MyBitmapPickerPopup::Dismiss() {
    // Escape and a double click call Dismiss directly and leave the picker armed. When wxWidgets
    // closes the popup for a click outside, it calls OnDismiss after this, which disarms the
    // picker.
    if (MyBitmapPicker* picker = Picker()) picker->SetArmed(true);
    wxPopupTransientWindow::Dismiss();
}

// If the outside click landed on the picker's bitmap, its release finds the picker disarmed and
// only arms it again, so the popup stays closed.
void MyBitmapPickerPopup::OnDismiss() {
    if (MyBitmapPicker* picker = Picker()) picker->SetArmed(false);
}

void MyBitmapPickerPopup::Position() {
    MyBitmapPicker* picker = Picker();
    if (!picker) return;
    const wxPoint origin = picker->ClientToScreen(wxPoint(0, 0));
    const wxSize size = picker->GetSize();
    wxPoint bitmap;
    picker->GetBitmapPosition(size.x, size.y, &bitmap.x, &bitmap.y);
    const wxRect area = kit::WorkAreaAt(origin);
    Move(BitmapPopupPosition(wxRect(origin, size), bitmap, GetSize(), area, bw_, bh_, sx_, my_));
}

void MyBitmapPickerPopup::OnButton(wxCommandEvent& event) {
    // Not skipped, so the original event stops here and the picker gets just the queued copy.
    if (GetParent()) wxPostEvent(GetParent(), event);
}

void MyBitmapPickerPopup::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE)
        Dismiss();
    else
        event.Skip();
}

// ---- grip

wxBitmap MyBitmapPickerGrip::gripBitmap_;

MyBitmapPickerGrip::MyBitmapPickerGrip(wxWindow* parent, MyBitmapPickerPopup* popup, wxWindowID, const wxPoint&,
                                       const wxSize& size)
    : wxControl(parent, wxID_ANY, wxDefaultPosition, size, wxBORDER_NONE, wxDefaultValidator, "control"),
      popup_(popup) {
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    SetCursor(wxCursor(wxCURSOR_SIZENWSE));
    SetMinSize(size);
    Bind(wxEVT_PAINT, &MyBitmapPickerGrip::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &MyBitmapPickerGrip::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &MyBitmapPickerGrip::OnLeftUp, this);
    Bind(wxEVT_MOTION, &MyBitmapPickerGrip::OnMotion, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &MyBitmapPickerGrip::OnCaptureLost, this);
    // One bitmap serves all grips: the first one built loads it, and a later one tries again if
    // that failed.
    if (!gripBitmap_.IsOk()) gripBitmap_ = kit::LoadResourceBitmap("bitmapResizeGrip");
}

MyBitmapPickerGrip::~MyBitmapPickerGrip() {
    if (HasCapture()) ReleaseMouse();
}

void MyBitmapPickerGrip::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (gripBitmap_.IsOk()) dc.DrawBitmap(gripBitmap_, 0, 0, false);
}

void MyBitmapPickerGrip::OnLeftDown(wxMouseEvent&) {
    if (HasCapture() || !popup_) return;
    CaptureMouse();
    // Kept in screen coordinates, because the grip itself moves as the popup changes size.
    last_ = wxGetMousePosition();
}

// An axis held at its minimum keeps its old last_, so it grows again only when the pointer has
// come back past that point. With a minimum of 100, a width of 101 and last_.x 400, a pointer at
// 390 gives 91, raised to 100; a pointer at 410 then gives 110.
void MyBitmapPickerGrip::DragTo(const wxPoint& screen) {
    if (!popup_) return;
    const wxSize client = popup_->GetClientSize();
    const wxSize minimum = popup_->WindowToClientSize(popup_->GetMinSize());
    int w = client.x + screen.x - last_.x;
    int h = client.y + screen.y - last_.y;
    if (w < minimum.x)
        w = minimum.x;
    else
        last_.x = screen.x;
    if (h < minimum.y)
        h = minimum.y;
    else
        last_.y = screen.y;
    popup_->SetClientSize(w, h);
    popup_->Layout();
}

void MyBitmapPickerGrip::OnMotion(wxMouseEvent& event) {
    if (!HasCapture() || !event.Dragging() || !event.LeftIsDown() || !popup_) return;
    DragTo(ClientToScreen(event.GetPosition()));
}

void MyBitmapPickerGrip::OnLeftUp(wxMouseEvent&) {
    if (!HasCapture()) return;
    ReleaseMouse();
    // The new size may cross the work area's edge, so the side is chosen again, but only after the
    // drag, so that the popup does not jump under the pointer.
    if (popup_) popup_->Position();
}

// wxWidgets expects every window that captures the mouse to handle this event. The popup keeps the
// size it has reached.
void MyBitmapPickerGrip::OnCaptureLost(wxMouseCaptureLostEvent&) {
    if (HasCapture()) ReleaseMouse();
}

// ---- picker

wxSize MyBitmapPicker::PopupClientSize(int count, int bw, int bh, int sx, int sy) {
    // Four columns, with the last row possibly part full. From four rows on, the height shows
    // three and a half, and the cut row hints at more. With bh 32 and sy 4, 10 bitmaps make 3 rows
    // and 117 pixels; 13 make 4 rows and 135.
    const int rows = count / 4 + (count % 4 ? 1 : 0);
    float visible = static_cast<float>(std::min(rows, 4));
    if (rows >= 4) visible = 3.5f;
    const int width = 4 * bw + 5 * sx + 16;
    const int height = static_cast<int>(static_cast<float>(bh + sy) * visible + static_cast<float>(sy) + 5.0f);
    return wxSize(width, height);
}

MyBitmapPicker::MyBitmapPicker(wxWindow* parent, int count, wxWindowID id, int bw, int bh, int sx, int sy, int mx,
                               int my, const wxPoint& pos, const wxSize& size, unsigned char alignment)
    : wxControl(parent, id, pos, size, wxBORDER_NONE, wxDefaultValidator, "control"),
      bw_(bw), bh_(bh), count_(count), sx_(sx), sy_(sy), alignment_(alignment) {
    if (parent) SetBackgroundColour(parent->GetBackgroundColour());
    Bind(wxEVT_BUTTON, &MyBitmapPicker::OnButton, this);
    Bind(wxEVT_PAINT, &MyBitmapPicker::OnPaint, this);
    Bind(wxEVT_ENTER_WINDOW, &MyBitmapPicker::OnEnterWindow, this);
    Bind(wxEVT_LEAVE_WINDOW, &MyBitmapPicker::OnLeaveWindow, this);
    Bind(wxEVT_LEFT_DOWN, &MyBitmapPicker::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &MyBitmapPicker::OnLeftUp, this);
    Bind(wxEVT_LEFT_DCLICK, &MyBitmapPicker::OnLeftDClick, this);
    Bind(wxEVT_MOTION, &MyBitmapPicker::OnMotion, this);
    popup_ = new MyBitmapPickerPopup(this, id, bw, bh, sx, sy, mx, my, PopupClientSize(count, bw, bh, sx, sy));
}

MyBitmapPicker::~MyBitmapPicker() {
    // Deleted while this object is still a MyBitmapPicker, so the popup's Picker() can still find
    // it.
    if (popup_) {
        if (popup_->IsShown()) popup_->Hide();
        delete popup_;
    }
}

int MyBitmapPicker::AddBitmap(const wxBitmap& bitmap) { return popup_->GetPanel()->AddBitmap(bitmap); }

void MyBitmapPicker::UpdatePopupLayout() { popup_->SendSizeEvent(); }

int MyBitmapPicker::GetValue() const { return popup_->GetPanel()->GetValue(); }

void MyBitmapPicker::SetValue(int v) {
    // The panel ignores an index outside its range, and a change made here posts no event.
    popup_->GetPanel()->SetValue(v);
    Refresh();
    Update();
}

// With width 100, bw 32 and sx 4, x is 4 on the left, 64 on the right and 34 in the centre.
// Painting, hit testing and popup placement all use this origin.
void MyBitmapPicker::GetBitmapPosition(int width, int height, int* x, int* y) const {
    if (x) *x = alignment_ == 0 ? sx_ : alignment_ == 2 ? width - sx_ - bw_ : (width - bw_) / 2;
    if (y) *y = (height - bh_) / 2;
}

bool MyBitmapPicker::HitTest(const wxMouseEvent& event) const {
    const wxSize client = GetClientSize();
    int bx = 0, by = 0;
    GetBitmapPosition(client.x, client.y, &bx, &by);
    const int x = event.GetX(), y = event.GetY();
    // Both ends count: a bitmap 32 wide at 34 is hit from 34 to 66.
    return bx <= x && x <= bx + bw_ && by <= y && y <= by + bh_;
}

void MyBitmapPicker::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    MyBitmapPickerPanel* panel = popup_->GetPanel();
    const int value = panel->GetValue();
    const wxBitmap* bitmap = panel->GetBitmap(value);
    const wxSize client = GetClientSize();
    int x = 0, y = 0;
    GetBitmapPosition(client.x, client.y, &x, &y);
    // The pressed look moves the bitmap by one pixel, and the frame below follows because it uses
    // the same x and y.
    if (hovered_ && pressed_) {
        ++x;
        ++y;
    }
    if (bitmap && bitmap->IsOk()) {
        if (IsEnabled())
            dc.DrawBitmap(*bitmap, x, y, false);
        else
            dc.DrawBitmap(wxBitmap(bitmap->ConvertToImage().ConvertToGreyscale()), x, y, false);
    } else {
        MyBitmapPickerPanel::DrawPlaceholder(dc, x, y, bw_, bh_, value);
    }
    if (hovered_) {
        dc.SetPen(wxPen(GetThemeColor(SPECIAL_COLOR), 1));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(x - sx_ / 2, y - sy_ / 2, bw_ + sx_, bh_ + sy_);
    }
}

void MyBitmapPicker::OnEnterWindow(wxMouseEvent& event) {
    hovered_ = HitTest(event);
    // Entering with the button held counts as pressed.
    pressed_ = event.LeftIsDown();
    armed_ = true;
    if (hovered_) Refresh();
}

void MyBitmapPicker::OnLeaveWindow(wxMouseEvent&) {
    if (hovered_) {
        hovered_ = false;
        Refresh();
    }
    pressed_ = false;
    armed_ = true;
}

void MyBitmapPicker::OnLeftDown(wxMouseEvent&) {
    pressed_ = true;
    // A press on the bitmap leaves armed_ alone, so that the release can still tell whether this
    // click has just closed the popup.
    if (hovered_)
        Refresh();
    else
        armed_ = true;
}

void MyBitmapPicker::OnLeftUp(wxMouseEvent& event) {
    // The release goes to the pressed window: count it only over the bitmap.
    hovered_ = HitTest(event);
    if (hovered_) {
        // A disarmed picker spends this release on arming itself; the next click opens the popup.
        if (pressed_ && armed_)
            popup_->Popup(this);
        else
            armed_ = true;
        pressed_ = false;
        Refresh();
    } else {
        pressed_ = false;
        armed_ = true;
    }
}

// The second press of a fast pair arrives as a double click instead of a left down. Clearing
// pressed_ keeps its release from opening the popup.
void MyBitmapPicker::OnLeftDClick(wxMouseEvent&) {
    pressed_ = false;
    armed_ = true;
}

void MyBitmapPicker::OnMotion(wxMouseEvent& event) {
    const bool hit = HitTest(event);
    if (hit == hovered_) return;
    hovered_ = hit;
    Refresh();
}

void MyBitmapPicker::OnButton(wxCommandEvent& event) {
    // The panel has stored the new index before this runs, so the parent can read it at once, and
    // the repaint shows it here.
    if (GetParent()) wxPostEvent(GetParent(), event);
    Refresh();
}
