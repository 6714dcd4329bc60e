/*
 * Implements two bitmap toggle controls whose instances can be tied into mutually exclusive
 * groups. User input flips value_, switches off the other group members through their
 * SetValue(false), and queues wxEVT_TOGGLEBUTTON for the parent; a SetValue call does the same
 * without the event. Painting only reads the stored state, so each change of state is followed by
 * a repaint. The group is a borrowed pointer shared by its buttons and must stay alive as long as
 * one of them can be clicked or set.
 */
#include "controls/bitmap_toggle_buttons.h"

#include "controls/theme.h"

#include <memory>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

namespace {
// An invalid bitmap counts as 0 x 0, because wxBitmap must not be asked for its size before IsOk()
// holds.
wxSize SizeOf(const wxBitmap& bitmap) { return bitmap.IsOk() ? bitmap.GetSize() : wxSize(0, 0); }
}

wxBEGIN_EVENT_TABLE(MyBitmapToggleButton1, wxPanel)
    EVT_LEFT_DOWN(MyBitmapToggleButton1::OnLeftDown)
    EVT_LEFT_DCLICK(MyBitmapToggleButton1::OnLeftDown)
    EVT_ENTER_WINDOW(MyBitmapToggleButton1::OnEnterWindow)
    EVT_LEAVE_WINDOW(MyBitmapToggleButton1::OnLeaveWindow)
    EVT_PAINT(MyBitmapToggleButton1::OnPaint)
wxEND_EVENT_TABLE()

MyBitmapToggleButton1::MyBitmapToggleButton1(wxWindow* parent, wxWindowID id, const wxBitmap& onBitmap,
                                             const wxBitmap& offBitmap, const wxPoint& pos, const wxSize& size,
                                             bool noSelectedBackground)
    : wxPanel(parent, id, pos, size, wxBORDER_NONE, "panel"),
      noSelectedBackground_(noSelectedBackground),
      onBitmap_(onBitmap),
      offBitmap_(offBitmap) {
    onDisabledBitmap_ = MakeDisabledCopy(onBitmap);
    offDisabledBitmap_ = MakeDisabledCopy(offBitmap);
    wxColour clear = parent ? parent->GetBackgroundColour() : GetThemeColor(WINDOW_BACKGROUND_COLOR);
    Init(size, 3, clear);
    // group_ is still null here, so starting in the on state releases no other button.
    SetValue(true);
}

MyBitmapToggleButton1::MyBitmapToggleButton1(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                                             const wxPoint& pos, const wxSize& size, bool noSelectedBackground,
                                             MyBitmapToggleButton1Group* group)
    : wxPanel(parent, id, pos, size, wxBORDER_NONE | MyBitmapToggleButton1::kSingleBitmapStyle, "panel"),
      noSelectedBackground_(noSelectedBackground),
      onBitmap_(bitmap),
      offBitmap_(bitmap) {
    onDisabledBitmap_ = MakeDisabledCopy(bitmap);
    offDisabledBitmap_ = onDisabledBitmap_;
    // value_ is still false at this point, so a new member leaves the button that is currently on
    // alone.
    if (group) SetGroup(group);
    Init(size, 2, GetThemeColor(WINDOW_BACKGROUND_COLOR));
}

MyBitmapToggleButton1::~MyBitmapToggleButton1() {}

// Centres both pictures in the requested size and prepares the plate drawn behind the on picture.
// For a 40 pixel wide button and a 24 pixel bitmap, the x offset is (40 - 24) / 2 = 8; a bitmap
// larger than the button gets a negative offset and is cut off evenly.
void MyBitmapToggleButton1::Init(const wxSize& size, int inset, const wxColour& clearColour) {
    wxSize on = SizeOf(onBitmap_), off = SizeOf(offBitmap_);
    onX_ = (size.x - on.x) / 2;
    onY_ = (size.y - on.y) / 2;
    offX_ = (size.x - off.x) / 2;
    offY_ = (size.y - off.y) / 2;

    wxSize window = GetSize();
    // A window without area gets no plate; selectedBackground_ then stays invalid, which OnPaint
    // tests before drawing it.
    if (window.x <= 0 || window.y <= 0) return;
    selectedBackground_ = wxBitmap(window.x, window.y);
    wxMemoryDC dc(selectedBackground_);
    dc.SetBackground(wxBrush(clearColour));
    dc.Clear();
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (gc) {
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        const wxColour& dark = GetThemeColor(DARK_BACKGROUND_COLOR);
        gc->SetPen(wxPen(dark, 1, wxPENSTYLE_SOLID));
        gc->SetBrush(wxBrush(dark));
        // The plate starts at 1, so inset 2 leaves a one-pixel margin on both sides (40 wide: 38
        // from x = 1), while inset 3 leaves one pixel more at the right and bottom.
        gc->DrawRoundedRectangle(1, 1, window.x - inset, window.y - inset, 2);
    }
    // The graphics context draws through the memory DC, so it has to finish before the bitmap is
    // taken out of that DC.
    gc.reset();
    dc.SelectObject(wxNullBitmap);
}

// Joining only records the membership; exclusivity is applied when a member is next turned on.
void MyBitmapToggleButton1::SetGroup(MyBitmapToggleButton1Group* group) {
    group_ = group;
    if (group_) group_->push_back(this);
}

void MyBitmapToggleButton1::SetValue(bool value) {
    value_ = value;
    // This cannot recurse endlessly: the others receive SetValue(false), which never reaches the
    // group.
    if (value_ && group_) group_->ReleaseAllExcept(this);
    Refresh(true);
    Update();
}

bool MyBitmapToggleButton1::Enable(bool enable) {
    bool changed = wxPanel::Enable(enable);
    if (changed) {
        Refresh();
        Update();
    }
    return changed;
}

// Acts at the press and also serves double clicks, since the toolkit reports the second press of a
// fast pair as one. A grouped button that is on ignores the press, so the user can move the
// selection but not clear it.
void MyBitmapToggleButton1::OnLeftDown(wxMouseEvent& event) {
    if (!IsEnabled() || (group_ && value_)) return;
    value_ = !value_;
    if (value_ && group_) group_->ReleaseAllExcept(this);
    if (GetParent()) {
        wxCommandEvent command(wxEVT_TOGGLEBUTTON, event.GetId());
        // The event carries 0 for both states, so a handler has to ask GetValue() for the new one.
        // It is queued, and therefore runs after value_ and the group have been updated.
        command.SetInt(0);
        wxPostEvent(GetParent(), command);
    }
    Refresh();
    Update();
}

void MyBitmapToggleButton1::OnEnterWindow(wxMouseEvent& event) {
    hovered_ = true;
    Refresh(true);
    event.Skip();
}

void MyBitmapToggleButton1::OnLeaveWindow(wxMouseEvent& event) {
    hovered_ = false;
    Refresh(true);
    event.Skip();
}

// Paints nothing and does not skip the event, so the default erase is suppressed; it only keeps
// the window's own background colour in step with the state. OnPaint fills the whole area itself.
void MyBitmapToggleButton1::OnEraseBackground(wxEraseEvent&) {
    SetOwnBackgroundColour(value_ && !noSelectedBackground_ ? GetThemeColor(DARK_BACKGROUND_COLOR)
                                                            : GetThemeColor(WINDOW_BACKGROUND_COLOR));
}

void MyBitmapToggleButton1::OnPaint(wxPaintEvent&) {
    // The flag makes the binding happen at the first paint only; without it each paint would add
    // another handler.
    if (bindEraseOnPaint_) {
        Bind(wxEVT_ERASE_BACKGROUND, &MyBitmapToggleButton1::OnEraseBackground, this);
        bindEraseOnPaint_ = false;
    }
    wxPaintDC dc(this);
    wxColour background = GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    if (IsEnabled()) {
        if (value_) {
            if (!noSelectedBackground_ && selectedBackground_.IsOk()) dc.DrawBitmap(selectedBackground_, 0, 0);
            if (onBitmap_.IsOk()) dc.DrawBitmap(onBitmap_, onX_, onY_);
        } else if (offBitmap_.IsOk()) {
            dc.DrawBitmap(offBitmap_, offX_, offY_);
        }
        // The hover frame comes last, so that it lies on top of the picture, and uses a
        // transparent brush to leave the inside visible.
        if (hovered_) {
            dc.SetPen(wxPen(GetThemeColor(SPECIAL_COLOR), 1, wxPENSTYLE_SOLID));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            wxSize size = GetSize();
            dc.DrawRectangle(0, 0, size.x, size.y);
        }
    } else {
        // The disabled look is the picture alone, without plate or hover frame, but it keeps the
        // offsets of the matching state.
        const wxBitmap& b = value_ ? onDisabledBitmap_ : offDisabledBitmap_;
        if (b.IsOk()) dc.DrawBitmap(b, value_ ? onX_ : offX_, value_ ? onY_ : offY_);
    }
}

// ---------------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(MyBitmapToggleButton2, MyBitmapButton2)
    EVT_PAINT(MyBitmapToggleButton2::OnPaint)
    EVT_LEFT_UP(MyBitmapToggleButton2::OnLeftUp)
wxEND_EVENT_TABLE()

MyBitmapToggleButton2::MyBitmapToggleButton2(wxWindow* parent, const wxBitmap& bitmap, const wxPoint& pos,
                                             const wxSize& size, MyBitmapToggleButton2Group* group)
    : MyBitmapButton2(parent, wxID_ANY, bitmap, pos, size), group_(group) {
    if (group_) group_->push_back(this);
}

// An invalid disabledBitmap is replaced by a copy derived from the normal bitmap, so callers may
// pass wxNullBitmap.
MyBitmapToggleButton2::MyBitmapToggleButton2(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                                             const wxBitmap& disabledBitmap, const wxPoint& pos,
                                             const wxSize& size, MyBitmapToggleButton2Group* group)
    : MyBitmapButton2(parent, id, bitmap, disabledBitmap.IsOk() ? disabledBitmap : MakeDisabledCopy(bitmap), pos,
                      size),
      group_(group) {
    if (group_) group_->push_back(this);
}

MyBitmapToggleButton2::~MyBitmapToggleButton2() {}

void MyBitmapToggleButton2::SetValue(bool value) {
    value_ = value;
    if (value_ && group_) group_->ReleaseAllExcept(this);
    Refresh(true);
    Update();
}

void MyBitmapToggleButton2::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetThemeColor(WINDOW_BACKGROUND_COLOR)));
    dc.Clear();
    if (value_) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(GetThemeColor(DARK_BACKGROUND_COLOR)));
        wxSize size = GetSize();
        dc.DrawRectangle(0, 0, size.x, size.y);
    }
    // The frame goes over both the state fill and the bitmap; drawn earlier, it would be covered
    // by them at the edges.
    DrawBitmap(dc);
    DrawBackground(dc);
}

void MyBitmapToggleButton2::OnLeftUp(wxMouseEvent& event) {
    // The click is taken before the enabled test, so that a press recorded earlier is used up even
    // if the control has been disabled since.
    bool click = TakeClick(event);
    if (!IsEnabled()) return;
    pressed_ = false;
    // A release that is no click, or one on the group's active button, still repaints, because
    // pressed_ has just changed.
    if (!click || (group_ && value_)) {
        Refresh();
        Update();
        return;
    }
    value_ = !value_;
    if (value_ && group_) group_->ReleaseAllExcept(this);
    Refresh();
    Update();
    if (GetParent()) {
        wxCommandEvent command(wxEVT_TOGGLEBUTTON, GetId());
        command.SetInt(0);
        wxPostEvent(GetParent(), command);
    }
}
