// A thin owner-drawn scroll bar that replaces the native scroll bars of one scrolled panel (its
// target): a slim track and a rounded thumb in theme colours. Dragging the thumb or turning the
// wheel over it scrolls the target; the bar follows the target's own scrolling and resizing.
#pragma once

#include <wx/control.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

// The thumb of a track of L pixels for content of `lines` units of which `page` are visible and
// the view starts at `start`: length 0 means no thumb.
struct ScrollThumb {
    int position = 0;
    int length = 0;
};
ScrollThumb ComputeScrollThumb(int trackLength, int lines, int page, int start);
// The first visible unit for a thumb at `position` (the inverse used while dragging).
int ScrollStartForThumb(int trackLength, int thumbLength, int position, int lines, int page);

template <class T>
class MyScrollBar : public wxControl {
public:
    MyScrollBar(wxWindow* parent, wxScrolled<T>* target, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);
    // The window id is accepted and not used (the bar always takes a new id).
    MyScrollBar(wxWindow* parent, wxWindowID, wxScrolled<T>* target, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize)
        : MyScrollBar(parent, target, pos, size) {}
    ~MyScrollBar() override;

    void SetThickness(int thickness) { thickness_ = thickness; }
    int GetThickness() const { return thickness_; }
    void SetThumbColour(const wxColour& colour) { thumbColour_ = colour; }
    void SetWheelStep(int step) { wheelStep_ = step; }

    // Recomputes the thumb from the target; does not repaint.
    void UpdateThumb();
    // Queues wxEVT_SCROLLWIN_THUMBTRACK (position: the bar's id) on the parent.
    void NotifyParent();

    int GetThumbPosition() const { return thumbPosition_; }
    int GetThumbLength() const { return thumbLength_; }

private:
    int Along(const wxPoint& p) const { return vertical_ ? p.y : p.x; }
    int TrackLength() const;
    int Orientation() const { return vertical_ ? wxVERTICAL : wxHORIZONTAL; }
    int Lines() const;
    int Page() const;
    int Start() const;
    void ScrollTargetTo(int start);
    void RefreshNow();

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnEnterLeave(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnTargetScroll(wxScrollWinEvent& event);

    wxScrolled<T>* target_;
    bool vertical_ = true;
    int thickness_ = 5;
    int dragOffset_ = 0;
    int thumbPosition_ = 0;
    int thumbLength_ = 0;
    wxColour activeColour_;
    wxColour thumbColour_;
    int wheelStep_ = 1;
};

extern template class MyScrollBar<wxPanel>;
