// Tests of the exports and the open: this process's children found by their command lines, and a
// child stopped (SIGSTOP) as soon as it appears, as a tool that stops answering would be.
#pragma once

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/types.h>

#include <wx/dir.h>

namespace childtest {

// The pid of this process's child whose command line holds `word` (0 when none).
inline pid_t ChildWith(const std::string& word) {
    wxArrayString tasks;
    wxDir dir("/proc/self/task");
    wxString task;
    for (bool more = dir.GetFirst(&task, wxEmptyString, wxDIR_DIRS); more; more = dir.GetNext(&task)) {
        std::ifstream children(std::string("/proc/self/task/") + std::string(task.utf8_str()) + "/children");
        pid_t pid;
        while (children >> pid) {
            std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
            const std::string line((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
            if (line.find(word) != std::string::npos) return pid;
        }
    }
    return 0;
}

// Stops (SIGSTOP) the first child of this process whose command line holds `word`, as soon as it
// appears, before it has done its work. A child still stopped `safetyMs` later is killed, so that a
// program that waits for it without end fails the test instead of hanging it.
class ChildStopper {
public:
    ChildStopper(std::string word, int safetyMs) : word_(std::move(word)), safetyMs_(safetyMs) {
        thread_ = std::thread([this] { Run(); });
    }
    ~ChildStopper() {
        done_ = true;
        thread_.join();
    }
    bool Stopped() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    bool KilledForSafety() const { return killed_; }

private:
    void Run() {
        while (!done_ && pid_ == 0) {
            const pid_t pid = ChildWith(word_);
            if (pid > 0 && kill(pid, SIGSTOP) == 0) pid_ = pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(safetyMs_);
        while (!done_ && pid_ > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done_ && pid_ > 0 && kill(pid_, 0) == 0) {
            killed_ = true;
            kill(pid_, SIGKILL);
        }
    }
    const std::string word_;
    const int safetyMs_;
    std::atomic<bool> done_{false}, killed_{false};
    std::atomic<pid_t> pid_{0};
    std::thread thread_;
};

}  // namespace childtest
