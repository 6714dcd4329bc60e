/*
 * Sends pointer and key input through wxUIActionSimulator, then pumps events so that handlers can
 * run before the call returns; MoveTo also waits, for a limited time, until the pointer has
 * arrived.
 */
#include "real_input.h"

#include "gui_support.h"

#include <wx/uiaction.h>
#include <wx/window.h>

namespace realinput {

void MoveTo(const wxPoint& screen) {
    wxUIActionSimulator sim;
    sim.MouseMove(screen);
    vptest::PumpUntil([&] { return wxGetMousePosition() == screen; }, 1000);
    vptest::Pump(40);
}

void Press() {
    wxUIActionSimulator sim;
    sim.MouseDown();
    vptest::Pump(60);
}

void Release() {
    wxUIActionSimulator sim;
    sim.MouseUp();
    vptest::Pump(60);
}

void Key(int keyCode) {
    wxUIActionSimulator sim;
    sim.Char(keyCode);
    vptest::Pump(60);
}

}  // namespace realinput
