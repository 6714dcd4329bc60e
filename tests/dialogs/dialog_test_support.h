// Runs a modal dialog from a test: the actions are queued before ShowModal and run inside its
// modal loop, one after the other.
#pragma once

#include <functional>
#include <vector>

class wxDialog;
class wxWindow;

namespace dtest {
// Shows the dialog modally and performs the actions while it runs; returns ShowModal's result.
// A dialog still open after the last action and a timeout is ended with -1.
int RunModal(wxDialog* dialog, std::vector<std::function<void()>> actions, int timeoutMs = 5000);
// Ends every open program message box (MyMessageBox) and returns how many there were.
int CloseMessageBoxes();
// How many message boxes have been closed by the helpers since the program started.
int ClosedMessageBoxes();
// Sends a char-hook key event to the window.
void CharHook(wxWindow* window, int keyCode);
// A click (press and release) at (x, y) of the window.
void Click(wxWindow* window, int x, int y);
}  // namespace dtest
