// Child processes run from an argument vector (never through a shell), with no input, their
// output captured, and an optional time limit.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ProcessResult {
    bool started = false;    // false: the program could not be started (see error)
    bool timedOut = false;   // the time limit ran out and the child was killed
    bool cancelled = false;  // keepGoing returned false and the child was killed
    int exitCode = -1;       // exit status; -1 when it did not exit normally
    int signal = 0;          // the signal that ended it, if any
    std::string output;      // what it wrote to standard output (capped at outputLimit)
    std::string error;       // what it wrote to standard error (capped), or why it did not start

    bool ok() const { return started && !timedOut && !cancelled && exitCode == 0; }
};

struct ProcessOptions {
    int timeoutMs = -1;                 // -1: no limit
    size_t outputLimit = 4 << 20;       // bytes kept of each stream
    std::function<bool()> keepGoing;    // polled about every 50 ms; false kills the child
};

// Runs argv[0] with the arguments argv[1..]. argv[0] is a path, or a bare name looked up on PATH.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// An external tool such as "ffmpeg": the executable of that name in the program's own folder,
// else the first one on PATH; empty when there is none.
std::string FindTool(const std::string& name);
