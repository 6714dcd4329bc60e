/*
 * Tracks the pointer through enter and leave events, which share one handler, and offers derived
 * controls a one-time first-paint step.
 */
#include "controls/hover_panel.h"

#include "controls/parent_event.h"

namespace {
void EmptyErase(wxEraseEvent&) {}
}  // namespace

wxBEGIN_EVENT_TABLE(MyHoverPanel, wxPanel)
    EVT_ENTER_WINDOW(MyHoverPanel::OnEnterOrLeave)
    EVT_LEAVE_WINDOW(MyHoverPanel::OnEnterOrLeave)
wxEND_EVENT_TABLE()

MyHoverPanel::MyHoverPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel") {}

void MyHoverPanel::PostCheckEvent(int id) { kit::PostToParent(this, wxEVT_CHECKBOX, id); }

bool MyHoverPanel::TakeFirstPaint() {
    if (!firstPaint_) return false;
    // A handler that does not skip the event ends its processing, so the default erase no longer
    // runs before each paint.
    Bind(wxEVT_ERASE_BACKGROUND, &EmptyErase);
    firstPaint_ = false;
    return true;
}

void MyHoverPanel::OnEnterOrLeave(wxMouseEvent& event) {
    hovered_ = event.Entering();
    Refresh(true);
    event.Skip();
}
