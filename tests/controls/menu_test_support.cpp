/*
 * Gives menu tests a window to aim at and the input to drive it. MenuHost shows a frame whose
 * panel writes the commands and presses it receives into the host's own members, while the free
 * functions send synthetic or real input, copy the screen and query the popup handler. That
 * handler is one shared object reached through Get(), so open menus outlive a test unless the
 * host's destructor or ResetMenuMode closes them.
 */
#include "menu_test_support.h"

#include "controls/menu_popup_handler.h"
#include "controls/theme.h"

#include "controls_gui_support.h"
#include "real_input.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

namespace menutest {

namespace {
// Writes through pointers it does not own, so their targets must outlive the panel. The press
// handler does not call Skip, so the event stops there.
class RecorderPanel : public wxPanel {
public:
    RecorderPanel(wxWindow* parent, const wxSize& size, std::vector<int>* commands, int* presses)
        : wxPanel(parent, wxID_ANY, wxPoint(0, 0), size), commands_(commands), presses_(presses) {
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) { commands_->push_back(e.GetId()); });
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { ++*presses_; });
    }

private:
    std::vector<int>* commands_;
    int* presses_;
};
}  // namespace

MenuHost::MenuHost(const wxPoint& pos, const wxSize& clientSize) {
    frame_ = new wxFrame(nullptr, wxID_ANY, "menu test", pos, wxDefaultSize);
    frame_->SetClientSize(clientSize);
    panel_ = new RecorderPanel(frame_, clientSize, &commands_, &panelPresses_);
    frame_->Show();
    frame_->Raise();
    ctest::PumpUntil([&] { return frame_->IsShownOnScreen(); }, 1000);
    ctest::Pump(100);
}

// Destroy() only schedules a top-level window for deletion. The pump gives that deletion time to
// run while the members the panel points to still exist.
MenuHost::~MenuHost() {
    MyMenuPopupHandler::Get()->CloseAll();
    frame_->Destroy();
    ctest::Pump(30);
}

void MouseAt(wxWindow* window, wxEventType type, const wxPoint& screen) {
    wxPoint client = window->ScreenToClient(screen);
    ctest::Mouse(window, type, client.x, client.y);
}

wxPoint CentreOf(const wxWindow* window) {
    wxRect r = window->GetScreenRect();
    return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
}

void RealMove(const wxPoint& screen) { realinput::MoveTo(screen); }

void RealPress() { realinput::Press(); }

void RealRelease() { realinput::Release(); }

void RealClick(const wxPoint& screen) {
    RealMove(screen);
    RealPress();
    RealRelease();
}

void RealKey(int keyCode) { realinput::Key(keyCode); }

wxImage GrabScreen(const wxRect& rect) {
    // Lets pending repaints reach the screen before it is copied.
    ctest::Pump(30);
    wxScreenDC screen;
    wxBitmap bitmap(rect.width, rect.height, 24);
    wxMemoryDC mem(bitmap);
    mem.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    // A bitmap should be released from its DC before it is used elsewhere.
    mem.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

std::string SaveScreen(const wxRect& rect, const std::string& name) {
    std::string path = vptest::ArtifactDir() + "/" + name + ".png";
    GrabScreen(rect).SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

std::vector<MyMenuPopupBase*> OpenChain() { return MyMenuPopupHandler::Get()->GetOpenChain(); }

void ResetMenuMode() {
    MyMenuPopupHandler::Get()->CloseAll();
    MyMenuPopupHandler::Get()->SetCommandTarget(nullptr);
    ctest::PointerAway();
}

}  // namespace menutest
