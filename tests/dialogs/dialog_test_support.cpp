/*
 * Drives a modal dialog from a test through timers that fire inside the dialog's own event loop.
 * RunModal starts a StepTimer, which performs one queued action a tick and ends an overdue dialog,
 * and a BoxCloser, which calls CloseMessageBoxes. Closed boxes add to one counter for the whole
 * program, so callers compare two readings of it. CharHook and Click hand made-up events straight
 * to a window's handler.
 */
#include "dialog_test_support.h"

#include "controls/message_box.h"
#include "gui_support.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <memory>

namespace dtest {
namespace {
int g_closedBoxes = 0;

class StepTimer : public wxTimer {
public:
    // The timeout is counted in ticks of 50 ms, so 5000 ms give 100 ticks, and they are used up
    // only after the last action.
    StepTimer(wxDialog* dialog, std::vector<std::function<void()>> actions, int timeoutMs)
        : dialog_(dialog), actions_(std::move(actions)), left_(timeoutMs / 50) {}
    void Notify() override {
        if (next_ < actions_.size()) {
            // A nested modal loop (a message box) may run inside an action: stop ticking meanwhile.
            Stop();
            actions_[next_++]();
            // The action may have ended the dialog; then the timer stays stopped and the remaining
            // actions are dropped.
            if (dialog_->IsModal()) Start(50);
            return;
        }
        if (--left_ <= 0 && dialog_->IsModal()) {
            Stop();
            dialog_->EndModal(-1);
        }
    }

private:
    wxDialog* dialog_;
    std::vector<std::function<void()>> actions_;
    size_t next_ = 0;
    int left_;
};
// Goes on ticking while an action is held up by a message box it opened, which is what lets that
// action return.
class BoxCloser : public wxTimer {
public:
    void Notify() override { CloseMessageBoxes(); }
};
}  // namespace

int RunModal(wxDialog* dialog, std::vector<std::function<void()>> actions, int timeoutMs) {
    auto timer = std::make_unique<StepTimer>(dialog, std::move(actions), timeoutMs);
    BoxCloser closer;
    timer->Start(100);
    closer.Start(120);
    int result = dialog->ShowModal();
    timer->Stop();
    closer.Stop();
    return result;
}

int CloseMessageBoxes() {
    int count = 0;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* box = dynamic_cast<MyMessageBox*>(window);
        if (box && box->IsModal()) {
            box->EndModal(1);
            ++count;
        }
    }
    g_closedBoxes += count;
    return count;
}

int ClosedMessageBoxes() { return g_closedBoxes; }

void CharHook(wxWindow* window, int keyCode) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = keyCode;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

void Click(wxWindow* window, int x, int y) {
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = y;
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }
}
}  // namespace dtest
