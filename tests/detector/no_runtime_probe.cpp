// Run by the tests from a folder without the runtime library: the detector must report the
// missing library and refuse to detect, without crashing.
#include <cstdio>

#include "detector/face_detector.h"
#include "detector/face_masker.h"

int main(int argc, char** argv) {
    FaceDetector detector;
    const bool loaded = detector.ReadModel(argc > 1 ? argv[1] : "data/data6l.dat");
    std::vector<FaceDetection> faces;
    cv::Mat frame(240, 320, CV_8UC3, cv::Scalar::all(0));
    const bool detected = detector.Detect(frame, faces);
    AIFaceMasker masker(320, 240, &detector);
    const bool processed = masker.Process(frame);
    std::printf("loaded=%d detected=%d processed=%d\n", loaded, detected, processed);
    return 0;
}
