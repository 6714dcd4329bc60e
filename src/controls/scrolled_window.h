// The program's scrollable panel: it does not jump to a child control that gets the focus.
#pragma once

#include <wx/scrolwin.h>

class MyScrolledWindow : public wxScrolledWindow {
public:
    // A style with neither wxHSCROLL nor wxVSCROLL scrolls both ways.
    MyScrolledWindow(wxWindow* parent, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = 0);
    // The id is accepted and not used.
    MyScrolledWindow(wxWindow* parent, wxWindowID, const wxPoint& pos, const wxSize& size, long style)
        : MyScrolledWindow(parent, pos, size, style) {}
    ~MyScrolledWindow() override;

protected:
    bool ShouldScrollToChildOnFocus(wxWindow* child) override;
};
