// What the application benchmarks share: the toolkit started without a main loop, and their
// inputs from the command line ([seconds] [model] [photo]), defaulting to the program folder's
// model (else the shared one) and the shared face photo.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <wx/app.h>
#include <wx/init.h>

#include "app/display_setup.h"

namespace benchapp {

using Clock = std::chrono::steady_clock;
inline double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }
inline bool Exists(const std::string& p) { return std::ifstream(p).good(); }

// The peak resident memory of this process so far (VmHWM), in MB; 0 when unreadable.
inline double PeakResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}
// One line of /proc/self/status in MB (VmRSS: resident now, RssAnon: of it the process's own
// memory, RssFile: of it mapped files such as libraries); 0 when unreadable.
inline double StatusMb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::atof(line.c_str() + prefix.size()) / 1024.0;
    return 0;
}
inline double ResidentMb() { return StatusMb("VmRSS"); }
// Starts a new peak from the memory used now.
inline void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Inputs {
    int seconds = 0;
    std::string model;
    std::string photo;
};

inline Inputs ReadInputs(int argc, char** argv, int defaultSeconds) {
    Inputs in;
    in.seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultSeconds;
    in.model = argc > 2 ? argv[2] : std::string(VEILPIX_BIN_DIR) + "/data/data6l.dat";
    if (!Exists(in.model)) in.model = std::string(VEILPIX_SHARED_DIR) + "/models/yolov8-face-lite-t.onnx";
    in.photo = argc > 3 ? argv[3] : std::string(VEILPIX_SHARED_DIR) + "/fixtures/faces/selfie-1.jpg";
    return in;
}

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// Starts the toolkit (a display is needed: run under xvfb-run -a); false when it cannot start.
inline bool StartToolkit(int& argc, char** argv) {
    PrepareDisplayEnvironment();  // as the program starts
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the GUI toolkit (run under xvfb-run -a)\n");
        return false;
    }
    wxTheApp->CallOnInit();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    return true;
}

}  // namespace benchapp
