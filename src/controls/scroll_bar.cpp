/*
 * Derives a thumb from the size and view start of a scrolled target, paints it, and turns drags
 * and wheel turns into scrolling of that target. ComputeScrollThumb maps content to pixels and
 * ScrollStartForThumb maps back. UpdateThumb stores the thumb's place, which painting and dragging
 * read, so it must run after the target's size or position changes. The target is held by a bare
 * pointer that becomes null when the target is destroyed, so the methods that use it check it
 * first.
 */
#include "controls/scroll_bar.h"

#include "controls/kit_helpers.h"
#include "controls/theme.h"

#include <wx/dcbuffer.h>
#include <wx/utils.h>

namespace {
// Rounds to the nearest integer for values from zero up; the cast cuts toward zero, so negative
// values would round differently.
int Nearest(float v) { return static_cast<int>(v + 0.5f); }
}  // namespace

// A track of 200 with 100 lines, a page of 25 and start 30 gives length 50 and position 60: 30 /
// 75 of the 150 free pixels. The last start, 75, puts the thumb at the track's end.
ScrollThumb ComputeScrollThumb(int trackLength, int lines, int page, int start) {
    ScrollThumb thumb;
    // Nothing to scroll: no thumb (and no division by lines - page = 0).
    if (lines <= 0 || page >= lines || trackLength <= 0) return thumb;
    float sizeRatio = static_cast<float>(page) / static_cast<float>(lines);
    float positionRatio = static_cast<float>(start) / static_cast<float>(lines - page);
    thumb.length = Nearest(static_cast<float>(trackLength) * sizeRatio);
    // Long content would leave a thumb too small to grab: 10 of 1000 lines on 200 pixels gives 2,
    // raised to 20. A track of 20 or less uses half its length, so the thumb can still move. The
    // position is computed from the adjusted length and so still reaches the end.
    if (sizeRatio > 0.0f && thumb.length < 20) thumb.length = trackLength > 20 ? 20 : trackLength / 2;
    thumb.position = Nearest(static_cast<float>(trackLength - thumb.length) * positionRatio);
    return thumb;
}

// Position 60 with the track and content of the example above gives 75 * 60 / 150 = 30. A thumb as
// long as the track has no travel, and the check avoids dividing by zero.
int ScrollStartForThumb(int trackLength, int thumbLength, int position, int lines, int page) {
    if (trackLength == thumbLength) return 0;
    return Nearest(static_cast<float>(lines - page) * static_cast<float>(position) /
                   static_cast<float>(trackLength - thumbLength));
}

template <class T>
MyScrollBar<T>::MyScrollBar(wxWindow* parent, wxScrolled<T>* target, const wxPoint& pos, const wxSize& size)
    : target_(target) {
    // The assertion does nothing in builds without debug checks; a null target then gives a bar
    // without a thumb.
    wxASSERT_MSG(target != 0, "wxScrolled<T>*scrollBar is NULL");
    Create(parent, wxID_ANY, pos, size, wxBORDER_NONE, wxDefaultValidator, "control");
    activeColour_ = GetThemeColor(SPECIAL_COLOR);
    thumbColour_ = GetThemeColor(DARK_BACKGROUND_COLOR);
    if (target_) target_->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
    Bind(wxEVT_PAINT, &MyScrollBar::OnPaint, this);
    Bind(wxEVT_SIZE, &MyScrollBar::OnSize, this);
    Bind(wxEVT_LEFT_UP, &MyScrollBar::OnLeftUp, this);
    Bind(wxEVT_LEFT_DOWN, &MyScrollBar::OnLeftDown, this);
    Bind(wxEVT_ENTER_WINDOW, &MyScrollBar::OnEnterLeave, this);
    Bind(wxEVT_LEAVE_WINDOW, &MyScrollBar::OnEnterLeave, this);
    Bind(wxEVT_MOUSEWHEEL, &MyScrollBar::OnWheel, this);
    Bind(wxEVT_MOTION, &MyScrollBar::OnMotion, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &MyScrollBar::OnCaptureLost, this);
    if (target_) {
        // A target destroyed before the bar (siblings go in creation order) is forgotten.
        target_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
            // Destroy events also travel up from child windows, so only the target's own event may
            // clear the pointer.
            if (event.GetEventObject() == target_) target_ = nullptr;
            event.Skip();
        });
        target_->Bind(wxEVT_SIZE, &MyScrollBar::OnSize, this);
        for (wxEventType type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                                 wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                                 wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
            target_->Bind(wxEventTypeTag<wxScrollWinEvent>(type), &MyScrollBar::OnTargetScroll, this);
    }
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    // wxAutoBufferedPaintDC requires this style; OnPaint clears the background itself, which
    // avoids flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

template <class T>
MyScrollBar<T>::~MyScrollBar() {
    if (target_) {
        target_->Unbind(wxEVT_SIZE, &MyScrollBar::OnSize, this);
        for (wxEventType type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                                 wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                                 wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
            target_->Unbind(wxEventTypeTag<wxScrollWinEvent>(type), &MyScrollBar::OnTargetScroll, this);
    }
}

template <class T>
int MyScrollBar<T>::TrackLength() const {
    wxSize client = GetClientSize();
    return vertical_ ? client.y : client.x;
}

// Scroll units of the whole content and of one page, taken from the target's virtual and client
// sizes (the GTK port keeps no scroll-bar ranges while the native bars are hidden).
template <class T>
int MyScrollBar<T>::Lines() const {
    if (!target_) return 0;
    int ppuX = 0, ppuY = 0;
    target_->GetScrollPixelsPerUnit(&ppuX, &ppuY);
    int ppu = vertical_ ? ppuY : ppuX;
    if (ppu <= 0) return 0;
    wxSize virt = target_->GetVirtualSize();
    // Rounded up, so a partly filled last unit can be reached: 205 pixels at 10 per unit are 21
    // lines.
    return ((vertical_ ? virt.y : virt.x) + ppu - 1) / ppu;
}

template <class T>
int MyScrollBar<T>::Page() const {
    if (!target_) return 0;
    int ppuX = 0, ppuY = 0;
    target_->GetScrollPixelsPerUnit(&ppuX, &ppuY);
    int ppu = vertical_ ? ppuY : ppuX;
    if (ppu <= 0) return 0;
    wxSize client = target_->GetClientSize();
    // Rounded down, so only wholly visible units count: 95 pixels at 10 per unit are a page of 9.
    return (vertical_ ? client.y : client.x) / ppu;
}

template <class T>
int MyScrollBar<T>::Start() const {
    if (!target_) return 0;
    wxPoint start = target_->GetViewStart();
    return vertical_ ? start.y : start.x;
}

template <class T>
void MyScrollBar<T>::ScrollTargetTo(int start) {
    if (!target_) return;
    // A coordinate of -1 leaves the other axis where it is.
    if (vertical_)
        target_->Scroll(-1, start);
    else
        target_->Scroll(start, -1);
}

template <class T>
void MyScrollBar<T>::RefreshNow() {
    Refresh();
    // Paints at once instead of waiting for the event loop, so the thumb keeps up with the
    // pointer.
    Update();
}

template <class T>
void MyScrollBar<T>::UpdateThumb() {
    ScrollThumb thumb = ComputeScrollThumb(TrackLength(), Lines(), Page(), Start());
    thumbLength_ = thumb.length;
    thumbPosition_ = thumb.position;
}

template <class T>
void MyScrollBar<T>::NotifyParent() {
    if (!GetParent()) return;
    wxScrollWinEvent event(wxEVT_SCROLLWIN_THUMBTRACK, GetId(), 0);
    event.SetEventObject(this);
    wxPostEvent(GetParent(), event);
}

template <class T>
void MyScrollBar<T>::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    // Without a thumb the track is left out too, and only the background shows.
    if (thumbLength_ <= 0) return;
    wxSize client = GetClientSize();
    int across = vertical_ ? client.x : client.y;
    int length = TrackLength();
    int offset = (across - thickness_) / 2;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetThemeColor(SCROLLBAR_MARGIN_COLOR)));
    if (vertical_)
        dc.DrawRectangle(offset, 0, thickness_, length);
    else
        dc.DrawRectangle(0, offset, length, thickness_);
    wxColour colour = thumbColour_;
    // The capture keeps the highlight while a drag runs outside the bar. A pressed button shows
    // the full active colour; a pointer merely resting there shows it darkened, since a lightness
    // below 100 darkens.
    if (kit::IsPointerOver(this) || HasCapture())
        colour = wxGetMouseState().LeftIsDown() ? activeColour_ : activeColour_.ChangeLightness(60);
    dc.SetBrush(wxBrush(colour));
    if (vertical_)
        dc.DrawRoundedRectangle(offset, thumbPosition_, thickness_, thumbLength_, 2.0);
    else
        dc.DrawRoundedRectangle(thumbPosition_, offset, thumbLength_, thickness_, 2.0);
}

template <class T>
void MyScrollBar<T>::OnSize(wxSizeEvent& event) {
    // Serves both the bar's own size event, which changes the track, and the target's, which
    // changes the page. The event is skipped so that the window's normal size handling still runs.
    UpdateThumb();
    RefreshNow();
    event.Skip();
}

template <class T>
void MyScrollBar<T>::OnLeftDown(wxMouseEvent& event) {
    if (!HasFocus()) SetFocus();
    if (!HasCapture()) CaptureMouse();
    // Keeps the distance from the thumb's start to the pointer, so the thumb does not jump: a
    // press at 70 on a thumb at 60 stores 10. A press beside the thumb does not move it either;
    // the drag simply starts with a larger distance.
    if (thumbLength_ > 0) dragOffset_ = Along(event.GetPosition()) - thumbPosition_;
    RefreshNow();
}

template <class T>
void MyScrollBar<T>::OnMotion(wxMouseEvent& event) {
    if (!HasCapture() || !event.LeftIsDown() || thumbLength_ <= 0) return;
    int length = TrackLength();
    int position = Along(event.GetPosition()) - dragOffset_;
    if (position < 0)
        position = 0;
    else if (position > length - thumbLength_)
        position = length - thumbLength_;
    // Taken from the pointer and not from UpdateThumb, because the target moves in whole units:
    // with 75 steps over 150 pixels the thumb would otherwise jump two pixels at a time.
    thumbPosition_ = position;
    ScrollTargetTo(ScrollStartForThumb(length, thumbLength_, position, Lines(), Page()));
    NotifyParent();
    RefreshNow();
}

template <class T>
void MyScrollBar<T>::OnLeftUp(wxMouseEvent&) {
    // Releasing a mouse that was never captured is an error in wxWidgets.
    if (!HasCapture()) return;
    ReleaseMouse();
    RefreshNow();
}

template <class T>
void MyScrollBar<T>::OnEnterLeave(wxMouseEvent&) {
    RefreshNow();
}

template <class T>
void MyScrollBar<T>::OnWheel(wxMouseEvent& event) {
    // The wheel is ignored while any window of the program holds the mouse, which includes a drag
    // of this bar.
    if (wxWindow::GetCapture() || event.LeftIsDown() || thumbLength_ <= 0) return;
    // GTK also delivers sideways (smooth) scrolling: only the bar's own axis scrolls.
    bool verticalWheel = event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL;
    if (verticalWheel != vertical_) return;
    int step = wheelStep_;
    // Turning the wheel away from the user is positive and scrolls toward the start. Only the sign
    // counts, so a large rotation still moves one step.
    if (event.GetWheelRotation() >= 0) step = -step;
    ScrollTargetTo(Start() + step);
    NotifyParent();
    // Runs after the scrolling, so the thumb shows the position the target really took, also at
    // either end of the content.
    UpdateThumb();
    RefreshNow();
}

// wxWidgets expects a window that captures the mouse to handle this event; the check avoids
// releasing a capture that is already gone.
template <class T>
void MyScrollBar<T>::OnCaptureLost(wxMouseCaptureLostEvent&) {
    if (HasCapture()) ReleaseMouse();
}

template <class T>
void MyScrollBar<T>::OnTargetScroll(wxScrollWinEvent& event) {
    // While the thumb is dragged it stays under the pointer; the target's events wait.
    if (HasCapture()) return;
    UpdateThumb();
    RefreshNow();
    event.Skip();
}

// The method bodies are in this source file, so another panel type needs its own instantiation
// here and an extern declaration in the header.
template class MyScrollBar<wxPanel>;
