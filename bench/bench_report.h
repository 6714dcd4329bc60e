// One result row of a benchmark, in the form bench/run-all.sh gathers into its table:
//
//   RESULT | stage | figure | anchor | ratio | goal | met
//
// `figure` is what was measured (with its unit), `anchor` what it is compared with (a stage alone,
// another program, a fixed limit), `ratio` figure / anchor, `goal` the bound the ratio must keep.
// Benchmarks print their details as they like; only these rows are collected.
#pragma once

#include <sched.h>

#include <cstdio>
#include <string>
#include <thread>

namespace benchreport {

enum class Bound { AtMost, AtLeast };

// Prints the row and returns whether the goal is met.
inline bool Row(const std::string& stage, const std::string& figure, const std::string& anchor, double ratio,
                Bound bound, double goal) {
    const bool met = bound == Bound::AtMost ? ratio <= goal : ratio >= goal;
    std::printf("RESULT | %s | %s | %s | %.2f | %s %.2f | %s\n", stage.c_str(), figure.c_str(), anchor.c_str(), ratio,
                bound == Bound::AtMost ? "<=" : ">=", goal, met ? "met" : "NOT met");
    std::fflush(stdout);
    return met;
}

// A figure with its unit, e.g. Figure(12.345, "ms") gives "12.35 ms".
inline std::string Figure(double value, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %s", value, unit);
    return text;
}

// The cores this process may run on: all of them, or those `taskset` left it.
inline int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return static_cast<int>(std::thread::hardware_concurrency());
    return CPU_COUNT(&set);
}

}  // namespace benchreport
