// Helpers for GUI tests; the test program's main (gui_test_main.cpp) has already started wx.
#pragma once

#include <string>

class wxWindow;
class wxImage;

namespace vptest {

// Runs the event loop for about the given time so that paints, timers, posted events and queued
// calls (CallAfter) happen. The one pump of all GUI tests: it needs no running or active main loop.
void Pump(int milliseconds = 50);
// Runs the event loop until the predicate holds or the time is over; returns the predicate's last value.
template <class Pred>
bool PumpUntil(Pred pred, int timeoutMs = 3000) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (pred()) return true;
        Pump(20);
    }
    return pred();
}
// What the window shows on screen now (its client area), as an image.
wxImage Capture(wxWindow* window);
// Saves what the window shows as build/artifacts/<name>.png for a person to look at; returns the path.
std::string SaveScreenshot(wxWindow* window, const std::string& name);

}  // namespace vptest
