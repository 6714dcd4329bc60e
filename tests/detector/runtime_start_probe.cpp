// Run by the tests in a fresh process (the runtime's environment is made once per process) with
// a home folder of their own: starts the runtime as the program does and says whether it could.
#include <cstdio>

#include "detector/face_detector.h"

int main() {
    bool started = false;
    try {
        FaceDetector detector;
        started = detector.env != nullptr;
    } catch (...) {
        started = false;
    }
    std::printf("started=%d\n", started ? 1 : 0);
    return 0;
}
