// Built into the test programs of a thread-sanitizer build only (cmake/VeilpixTesting.cmake).
// OpenCV hands the parts of its parallel loops to TBB's worker threads through TBB's own atomics,
// which the checker cannot see (TBB is not built with it): every loop would be reported as a
// race, and a race between the program's own threads would be lost among those reports. Under
// the checker OpenCV's loops therefore run on the thread that calls them; the program's own
// threads (playback, detection lanes, the export's stages) run as they always do.
#include <opencv2/core/utility.hpp>

namespace {

const bool kSerialLoops = [] {
    cv::setNumThreads(0);
    return true;
}();

}  // namespace
