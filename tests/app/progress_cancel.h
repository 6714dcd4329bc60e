// Tests of the main window: presses Cancel in a progress window as a user would.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <wx/progdlg.h>
#include <wx/timer.h>

namespace mwtest {

// Presses Cancel in the first progress window shown, once `delayMs` have passed since it appeared
// and `ready` says so.
class CancelPresser : public wxTimer {
public:
    explicit CancelPresser(int delayMs, std::function<bool()> ready = nullptr)
        : delayMs_(delayMs), ready_(std::move(ready)) {
        Start(20);
    }
    void Notify() override {
        if (ready_ && !ready_()) return;
        for (wxWindow* w : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxGenericProgressDialog*>(w);
            if (!dialog || !dialog->IsShown()) continue;
            if (!seen_) seen_ = std::chrono::steady_clock::now();
            if (std::chrono::steady_clock::now() - *seen_ < std::chrono::milliseconds(delayMs_)) return;
            if (wxWindow* cancel = dialog->FindWindow(wxID_CANCEL)) {
                wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
                click.SetEventObject(cancel);
                cancel->GetEventHandler()->ProcessEvent(click);
                pressed = true;
                Stop();
            }
            return;
        }
    }
    bool pressed = false;

private:
    int delayMs_;
    std::function<bool()> ready_;
    std::optional<std::chrono::steady_clock::time_point> seen_;
};

}  // namespace mwtest
