/*
 * Keeps totals by index and appends each accepted event to a text log, so the order of events
 * survives beside the counts. Report joins the elapsed minutes, the totals and the log into one
 * tab-separated text.
 */
#include "app/usage_statistics.h"

#include "layers/action_codes.h"

std::int64_t UsageStatistics::SteadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Members are initialised in the order the class declares them: the three counts come before the
// vectors sized by them, and clock_ before startClock_, which calls it. Keep that order in the
// header.
UsageStatistics::UsageStatistics(Clock clock)
    : clock_(std::move(clock)),
      startClock_(clock_()),
      actionCounters_(actionCount, 0),
      effectCounters_(effectCount, 0),
      flags_(flagCount, 0) {}

void UsageStatistics::CountAction(int index) {
    if (index < 0 || index >= actionCount) return;
    ++actionCounters_[index];
    log_ << ACTION_CODES[index] << '\t';
}

void UsageStatistics::CountEffect(int index) {
    if (index < 0 || index >= effectCount) return;
    ++effectCounters_[index];
    log_ << wxString::Format("E%d\t", index);
}

void UsageStatistics::SetFlag(int index) {
    if (index < 0 || index >= flagCount) return;
    // Setting a flag twice leaves it at 1 but adds two entries to the log.
    flags_[index] = 1;
    log_ << wxString::Format("Tu%d\t", index);
}

int UsageStatistics::ActionCounter(int index) const {
    return index >= 0 && index < actionCount ? actionCounters_[index] : 0;
}
int UsageStatistics::EffectCounter(int index) const {
    return index >= 0 && index < effectCount ? effectCounters_[index] : 0;
}
bool UsageStatistics::Flag(int index) const { return index >= 0 && index < flagCount && flags_[index]; }

std::string UsageStatistics::Report() const {
    wxString text;
    float minutes = static_cast<float>(clock_() - startClock_) / 60000.0f;
    // The cast drops the fraction: 90000 ms is 1.5 minutes and gives D=1.
    text << wxString::Format("D=%d\t", static_cast<int>(minutes));
    for (int i = 0; i < actionCount; ++i) text << ACTION_CODES[i] << wxString::Format("=%d\t", actionCounters_[i]);
    text << "E=\t";
    for (int i = 0; i < effectCount; ++i) text << wxString::Format("%d\t", effectCounters_[i]);
    text << "T=\t";
    for (int i = 0; i < flagCount; ++i) text << (flags_[i] ? "1\t" : "0\t");
    text << "A=\t" << log_;
    return text.utf8_string();
}
