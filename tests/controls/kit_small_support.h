// Helpers for the GUI tests of the check, pick, slider and dialog controls: the embedded
// resources, a log of the command events a window receives, real pointer and key input through
// the X server, and screenshots of top-level windows.
#pragma once

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/gdicmn.h>

#include "controls/native_theme.h"

#include <string>
#include <vector>

class wxWindow;

namespace kittest {

struct LoggedEvent {
    wxEventType type;
    int id;
    int value;  // the event's integer
};

// Records the command events of the given types that reach the window (posted or propagated).
class EventLog {
public:
    EventLog(wxWindow* window, std::vector<wxEventType> types);
    ~EventLog();
    const std::vector<LoggedEvent>& events() const { return events_; }
    int Count(wxEventType type) const;
    void Clear() { events_.clear(); }

private:
    void OnEvent(wxCommandEvent& event);
    wxWindow* window_;
    std::vector<wxEventType> types_;
    std::vector<LoggedEvent> events_;
};

// Real input through the X server (XTest); each waits until the toolkit has processed it.
void RealMove(wxWindow* window, int x, int y);  // client coordinates of the window
void RealMoveScreen(const wxPoint& screen);
void RealPress();
void RealRelease();
void RealClick(wxWindow* window, int x, int y);
void RealDoubleClick(wxWindow* window, int x, int y);
// Holds Shift or Control while a drag runs.
void RealModifier(int keyCode, bool down);
void RealKey(int keyCode);

// The screen under a window (its whole rectangle), saved as build/artifacts/<name>.png.
std::string SaveWindowShot(wxWindow* window, const std::string& name);

// Shows the user interface in a language of the project's catalogs (po/<language>.po) while
// it lives; "en" keeps the source texts. False when the catalog could not be compiled.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const std::string& language);
    ~ScopedLanguage();
    bool ok() const { return ok_; }

private:
    std::string folder_;
    bool ok_ = false;
};

// While it lives, every event passes the dialog watcher as in the program's event filter
// (kit::WatchShownDialogs).
class DialogWatch : public wxEventFilter {
public:
    DialogWatch() { wxEvtHandler::AddFilter(this); }
    ~DialogWatch() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override { return kit::WatchShownDialogs(event); }
};

// Counts toolkit error messages logged while it lives.
class ErrorCounter {
public:
    ErrorCounter();
    ~ErrorCounter();
    int errors() const;

private:
    class Target;
    Target* target_;
    void* previous_;
};

}  // namespace kittest
