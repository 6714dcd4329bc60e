/*
 * Fills in missing scroll flags before the base window is built and stops focus changes from
 * moving the view.
 */
#include "controls/scrolled_window.h"

namespace {
long WithScrollBars(long style) {
    if (!(style & (wxHSCROLL | wxVSCROLL))) style |= wxHSCROLL | wxVSCROLL;
    return style;
}
}  // namespace

MyScrolledWindow::MyScrolledWindow(wxWindow* parent, const wxPoint& pos, const wxSize& size, long style)
    : wxScrolledWindow(parent, wxID_ANY, pos, size, WithScrollBars(style), "panel") {}

MyScrolledWindow::~MyScrolledWindow() {}

bool MyScrolledWindow::ShouldScrollToChildOnFocus(wxWindow*) { return false; }
