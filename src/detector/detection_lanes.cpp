/*
 * Turns core counts, clip rate and detection time into thread and lane counts, the lanes held
 * between 2 and kMostDetectionLanes, and estimates the memory of a lane.
 */
#include "detector/detection_lanes.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <thread>

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

namespace {

// Half as much again as the rate x time needs (see PlaybackDetectionLanes).
constexpr double kBesideOthers = 1.5;

// The lower bound is applied last, so a single core (most = 0) still gives 2.
int Bounded(int lanes, int most) { return std::max(2, std::min({lanes, most, kMostDetectionLanes})); }

}  // namespace

int PlaybackDetectionLanes(double framesPerSecond, double detectionSeconds, int cores) {
    // The negated comparisons also catch NaN.
    if (!(framesPerSecond > 0) || !(detectionSeconds > 0)) return 2;
    // 30 frames per second at 0.1 s each need ceil(4.5) = 5 lanes.
    const double needed = std::ceil(framesPerSecond * detectionSeconds * kBesideOthers);
    // Compared as a double first, because converting a value too large for int is undefined.
    const int lanes = needed > kMostDetectionLanes ? kMostDetectionLanes : static_cast<int>(needed);
    return Bounded(lanes, cores - 1);
}

int ExportRenderThreads(int cores) { return std::max(1, (cores + 2) / 5); }

int ExportDetectionLanes(int cores) {
    // Eight cores: 10 / 5 = 2 render threads, so 8 - 2 - 2 = 4 lanes.
    return Bounded(cores - 2 - ExportRenderThreads(cores), kMostDetectionLanes);
}

long long DetectionLaneBytes(int width, int height) {
    const long long session = 20ll << 20;
    const long long input = 640ll * 640 * 3 + 640ll * 640 * 3 * 4;
    const long long frame = static_cast<long long>(std::max(0, width)) * std::max(0, height);
    return session + input + frame + 3 * frame + frame;
}
