// Prints the per-frame cost of the detector on a 1920 x 1080 frame, compared with the bare
// inference of the same session, and the face masker's cost per frame with 1, 4 and 20 faces.
//
//   detector_bench [model] [iterations]
//
// The model defaults to the program folder's data/data6l.dat.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_report.h"
#include "detector/face_detector.h"
#include "detector/face_masker.h"

namespace {

using Clock = std::chrono::steady_clock;

// Median and mean of `iterations` runs of `work`, in milliseconds.
struct Timing {
    double median = 0, mean = 0;
};

Timing Measure(int iterations, const std::function<void()>& work) {
    std::vector<double> ms;
    for (int i = 0; i < iterations; ++i) {
        const auto start = Clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    Timing t;
    t.median = ms[ms.size() / 2];
    for (double v : ms) t.mean += v;
    t.mean /= ms.size();
    return t;
}

// A 1920 x 1080 RGB frame holding `count` copies of a face photo in a grid (grey when the photo
// is missing).
cv::Mat Mosaic(int count) {
    cv::Mat frame(1080, 1920, CV_8UC3, cv::Scalar::all(90));
    cv::Mat photo = cv::imread(std::string(VEILPIX_SHARED_DIR) + "/fixtures/faces/selfie-1.jpg");
    if (photo.empty()) return frame;
    cv::cvtColor(photo, photo, cv::COLOR_BGR2RGB);
    int columns = 1;
    while (columns * columns < count) ++columns;
    int rows = (count + columns - 1) / columns;
    if (count == 20) columns = 5, rows = 4;
    const int cellWidth = 1920 / columns, cellHeight = 1080 / rows;
    for (int i = 0; i < count; ++i) {
        const double scale = std::min(static_cast<double>(cellWidth) / photo.cols,
                                      static_cast<double>(cellHeight) / photo.rows);
        cv::Mat small;
        cv::resize(photo, small, cv::Size(), scale, scale, cv::INTER_AREA);
        const int x = (i % columns) * cellWidth + (cellWidth - small.cols) / 2;
        const int y = (i / columns) * cellHeight + (cellHeight - small.rows) / 2;
        small.copyTo(frame(cv::Rect(x, y, small.cols, small.rows)));
    }
    return frame;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string model = argc > 1 ? argv[1] : Ort::ProgramFolder() + "/data/data6l.dat";
    const int iterations = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    FaceDetector detector;
    if (!detector.ReadModel(model)) {
        std::fprintf(stderr, "cannot load the detector model %s\n", model.c_str());
        return 1;
    }
    const Ort::Api& api = *Ort::GetApi();

    // 1. Detect against the bare Run of the same session on a prepared blob, interleaved so that
    // both see the same machine load.
    const cv::Mat frame = Mosaic(1);
    std::vector<FaceDetection> faces;
    std::vector<cv::Mat> letterboxed;
    std::vector<LetterboxParams> params;
    detector.Preprocess({frame}, letterboxed, params);
    cv::Mat blob = detector.MakeBlob(letterboxed);
    OrtValue* input = nullptr;
    Ort::ThrowOnError(api, api.CreateTensorWithDataAsOrtValue(
                               detector.memoryInfo, blob.ptr<float>(), blob.total() * sizeof(float),
                               detector.inputShape.data(), detector.inputShape.size(),
                               Ort::kElementFloat, &input));
    auto bareRun = [&] {
        OrtValue* outputs[3] = {nullptr, nullptr, nullptr};
        const OrtValue* inputs[1] = {input};
        Ort::ThrowOnError(api, api.Run(detector.session, nullptr, detector.inputNames.data(), inputs,
                                       1, detector.outputNames.data(), 3, outputs));
        for (OrtValue* v : outputs) api.ReleaseValue(v);
    };
    for (int i = 0; i < 3; ++i) {
        detector.Detect(frame, faces);
        bareRun();
    }
    std::vector<double> detectMs, runMs;
    for (int i = 0; i < iterations; ++i) {
        detectMs.push_back(Measure(1, [&] { detector.Detect(frame, faces); }).median);
        runMs.push_back(Measure(1, bareRun).median);
    }
    api.ReleaseValue(input);
    auto summary = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        Timing t;
        t.median = v[v.size() / 2];
        for (double x : v) t.mean += x;
        t.mean /= v.size();
        return t;
    };
    const Timing detect = summary(detectMs), run = summary(runMs);

    // The steps around the run, each on its own.
    int nh = 0, nw = 0, ph = 0, pw = 0;
    const Timing prepare = Measure(iterations, [&] {
        detector.KeepRatioGeometry(frame.size(), nh, nw, ph, pw);
        detector.Preprocess({frame}, letterboxed, params);
    });
    const Timing makeBlob = Measure(iterations, [&] { blob = detector.MakeBlob(letterboxed); });

    std::printf("Detector on a 1920x1080 frame (%d runs, %zu face(s) found)\n", iterations,
                faces.size());
    std::printf("  FaceDetector::Detect     median %7.2f ms  mean %7.2f ms\n", detect.median, detect.mean);
    std::printf("  bare Run on a blob       median %7.2f ms  mean %7.2f ms\n", run.median, run.mean);
    std::printf("  ratio Detect / Run       median %7.3f      mean %7.3f  (target <= 1.30)\n",
                detect.median / run.median, detect.mean / run.mean);
    std::printf("  of which letterbox       median %7.2f ms\n", prepare.median);
    std::printf("  of which blob            median %7.2f ms\n", makeBlob.median);
    benchreport::Row("detector Detect vs bare Run", benchreport::Figure(detect.median, "ms"),
                     "bare Run on a blob " + benchreport::Figure(run.median, "ms"), detect.median / run.median,
                     benchreport::Bound::AtMost, 1.30);

    // 2. The masker per frame.
    std::printf("AIFaceMasker on 1920x1080 frames (%d runs)\n", iterations);
    for (int count : {1, 4, 20}) {
        const cv::Mat mosaic = Mosaic(count);
        AIFaceMasker masker(1920, 1080, &detector);
        masker.Process(mosaic);
        const Timing process = Measure(iterations, [&] { masker.Process(mosaic); });
        const Timing draw = Measure(iterations, [&] { masker.DrawFaces(mosaic); });
        std::printf("  %2d face(s) placed, %2d found: Process median %7.2f ms (mean %7.2f), "
                    "of which shapes and mask %6.2f ms\n",
                    count, masker.faceCount, process.median, process.mean, draw.median);
    }
    return 0;
}
