/*
 * Draws a column of choices in rows of fixed height and finds the row under the pointer by
 * dividing its y by that height. The mouse handlers change only the state and ask for a repaint;
 * OnPaint builds the whole picture from that state in a bitmap and copies it to the window.
 * Measuring and painting use the same font, so the computed width fits the drawn text.
 */
#include "controls/radio_button.h"

#include "controls/kit_helpers.h"
#include "controls/theme.h"

#include <memory>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/utils.h>

// The second press of a quick pair arrives as a double click, not as a left-down event; handling
// both alike keeps it from being lost.
wxBEGIN_EVENT_TABLE(MyRadioButton, MyHoverPanel)
    EVT_LEFT_DOWN(MyRadioButton::OnLeftDown)
    EVT_LEFT_DCLICK(MyRadioButton::OnLeftDown)
    EVT_MOTION(MyRadioButton::OnMotion)
    EVT_PAINT(MyRadioButton::OnPaint)
wxEND_EVENT_TABLE()

MyRadioButton::MyRadioButton(wxWindow* parent, wxWindowID id, int count, const wxString labels[],
                             const wxPoint& pos)
    : MyHoverPanel(parent, id, pos, wxDefaultSize),
      count_(count > 0 ? count : 0) {
    SetForegroundColour(GetThemeColor(TEXT_ENABLED_COLOR));
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));
    // The array must hold at least count_ strings; a negative count has become 0, so nothing is
    // read then.
    for (int i = 0; i < count_; ++i) labels_.Add(labels[i]);
    // Sized now as well as at the first paint, so that sizers and tests see the final size at once.
    SetSize(GetBestLayoutSize());
}

MyRadioButton::~MyRadioButton() {}

// The text is measured on a memory DC, which needs a bitmap selected into it. The 17 is the x at
// which OnPaint starts the text: three labels, the widest 60 pixels, give 77 by 57. Without items
// the height is 1, not 0.
wxSize MyRadioButton::GetBestLayoutSize() {
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(kit::KitFont(8));
    int widest = 0;
    for (const wxString& label : labels_) widest = std::max(widest, dc.GetTextExtent(label).x);
    maxLabelWidth_ = widest;
    return wxSize(maxLabelWidth_ + 17, std::max(1, count_ * kRowHeight));
}

// The base class is not called, so the window still receives the mouse and OnLeftDown has to check
// the flag itself.
bool MyRadioButton::Enable(bool enable) {
    if (enabled_ != enable) {
        enabled_ = enable;
        Refresh(true);
    }
    return true;
}

void MyRadioButton::OnLeftDown(wxMouseEvent& event) {
    if (!enabled_) return;
    // A press at y = 40 gives row 2 (40 / 19). The row is stored before the event is posted, so a
    // receiver that calls GetSelection sees the new choice.
    selection_ = event.GetY() / kRowHeight;
    PostCheckEvent(event.GetId());
    Refresh();
    Update();
}

void MyRadioButton::OnMotion(wxMouseEvent& event) {
    int row = event.GetY() / kRowHeight;
    // Moves inside one row cause no repaint. OnPaint does not use hoverRow_; it asks for the
    // pointer's position itself.
    if (row != hoverRow_) {
        hoverRow_ = row;
        Refresh(true);
    }
}

void MyRadioButton::OnPaint(wxPaintEvent&) {
    ++paintCount_;
    wxPaintDC paintDc(this);
    if (TakeFirstPaint()) SetSize(GetBestLayoutSize());
    // The buffer is the control's own size (not the parent's): the visible result is the same.
    wxSize size = GetClientSize();
    // A bitmap cannot have an empty side. The paint DC already exists here, which Windows needs to
    // regard the area as painted.
    if (size.x <= 0 || size.y <= 0) return;
    wxBitmap buffer(size.x, size.y);
    wxMemoryDC dc(buffer);
    dc.SetBackground(wxBrush(GetThemeColor(WINDOW_BACKGROUND_COLOR)));
    dc.Clear();
    dc.SetFont(kit::KitFont(8));
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (gc) {
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        gc->SetFont(kit::KitFont(8), GetThemeColor(TEXT_ENABLED_COLOR));
    }
    int pointerRow = -1;
    if (IsHovered() && kit::IsPointerOver(this)) pointerRow = ScreenToClient(wxGetMousePosition()).y / kRowHeight;
    for (int i = 0; i < count_; ++i) {
        int top = 1 + kRowHeight * i;
        wxColour pen, text;
        bool dot = i == selection_;
        if (enabled_) {
            if (dot) {
                pen = text = GetThemeColor(SPECIAL_COLOR);
            } else {
                text = (IsHovered() && pointerRow == i) ? GetThemeColor(SPECIAL_COLOR) : GetThemeColor(TEXT_ENABLED_COLOR);
                pen = GetThemeColor(ACTIVE_WIDGET_COLOR);
            }
        } else {
            pen = GetThemeColor(DISABLED_WIDGET_COLOR);
            text = GetThemeColor(TEXT_DISABLED_COLOR);
        }
        if (gc) {
            gc->SetPen(wxPen(pen, 1, wxPENSTYLE_SOLID));
            if (dot) {
                gc->SetBrush(wxBrush(pen));
                gc->DrawEllipse(4, top + 4, 4, 4);
            }
            // The brush is emptied after the dot, so that the ring drawn over it does not cover
            // it.
            gc->SetBrush(*wxTRANSPARENT_BRUSH);
            gc->DrawEllipse(0, top, 12, 12);
            gc->SetFont(kit::KitFont(8), text);
            gc->DrawText(labels_[i], 17, top + 1);
        }
    }
    // The graphics context may hold drawing back until it is destroyed, so it goes before the
    // bitmap is copied.
    gc.reset();
    paintDc.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    dc.SelectObject(wxNullBitmap);
}
