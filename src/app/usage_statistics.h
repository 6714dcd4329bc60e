// Counters of what the user does while the program runs: 17 actions (keyed by the two-letter
// codes of ACTION_CODES), 106 effects and 9 flags, a log of the counted events in their order,
// and the time since the record was made.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

class UsageStatistics {
public:
    // Milliseconds of a monotonic clock; tests give their own.
    using Clock = std::function<std::int64_t()>;
    static std::int64_t SteadyMilliseconds();

    explicit UsageStatistics(Clock clock = SteadyMilliseconds);

    const int actionCount = 17;
    const int effectCount = 106;
    const int flagCount = 9;

    // Indexes out of range are ignored.
    void CountAction(int index);
    void CountEffect(int index);
    void SetFlag(int index);

    int ActionCounter(int index) const;
    int EffectCounter(int index) const;
    bool Flag(int index) const;
    const wxString& Log() const { return log_; }

    // "D=<minutes>\t", "<code>=<n>\t" for each action, "E=\t" and the effect counters, "T=\t" and
    // the flags, "A=\t" and the log; every item ends with a tab.
    std::string Report() const;

private:
    Clock clock_;
    std::int64_t startClock_;
    std::vector<int> actionCounters_;
    std::vector<int> effectCounters_;
    std::vector<unsigned char> flags_;
    wxString log_;
};
