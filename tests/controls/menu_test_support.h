// Helpers for the menu tests: a shown frame whose panel records the wxEVT_MENU commands that menu
// mode queues on it, synthetic mouse events given in screen coordinates, real pointer input and
// screen captures.
#pragma once

#include <wx/frame.h>
#include <wx/panel.h>

#include <string>
#include <vector>

class MyMenuPopupBase;

namespace menutest {

class MenuHost {
public:
    explicit MenuHost(const wxPoint& pos = wxPoint(60, 60), const wxSize& clientSize = wxSize(500, 360));
    ~MenuHost();
    wxFrame* frame() const { return frame_; }
    wxPanel* panel() const { return panel_; }

    // Ids of the wxEVT_MENU commands the panel processed, in order.
    const std::vector<int>& commands() const { return commands_; }
    // Left presses that reached the panel's own handler (in menu mode they must not).
    int panelPresses() const { return panelPresses_; }
    void Clear() {
        commands_.clear();
        panelPresses_ = 0;
    }

private:
    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    std::vector<int> commands_;
    int panelPresses_ = 0;
};

// A mouse event of that type sent straight to the window's handlers, at a screen position.
void MouseAt(wxWindow* window, wxEventType type, const wxPoint& screen);
// The centre of a window on the screen.
wxPoint CentreOf(const wxWindow* window);

// Real pointer input through the X server (XTest), waiting until it has been processed.
void RealMove(const wxPoint& screen);
void RealPress();
void RealRelease();
void RealClick(const wxPoint& screen);
void RealKey(int keyCode);

// A rectangle of the screen as an image, and saved under the artifacts folder as <name>.png.
wxImage GrabScreen(const wxRect& rect);
std::string SaveScreen(const wxRect& rect, const std::string& name);

// The open chain of the handler, deepest first.
std::vector<MyMenuPopupBase*> OpenChain();
// Closes menu mode and moves the pointer out of the way.
void ResetMenuMode();

}  // namespace menutest
