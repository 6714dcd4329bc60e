// Prints the per-frame cost of the detector on a 1920 x 1080 frame, compared with the bare
// inference of the same session, the face masker's cost per frame with 1, 4 and 20 faces, and the
// frames detected per second with detections at once (as playback and export run them) against
// one detection after another.
//
//   detector_bench [model] [iterations] [detections at once] [threads per detection]
//
// The model defaults to the program folder's data/data6l.dat; the last two to the detector's own
// settings (given, they show what other settings would do).
//
// Result rows: Detect against the bare Run of its session (goal <= 1.30); the frames per second of
// N maskers detecting at once on the program's detector (N the export's lanes on the cores the
// process may use, ExportDetectionLanes, unless the third argument gives it) against one masker
// detecting one frame after another on a detector of one session with the runtime's own pool of
// threads (the way the program detected before), the same frames in rounds that alternate
// (goal >= 1.30).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_report.h"
#include "detector/detection_lanes.h"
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

// Resident memory of the process now, in MiB.
double ResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

bool SameFaces(const std::vector<FaceDetection>& a, const std::vector<FaceDetection>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].box != b[i].box || a[i].landmarks != b[i].landmarks || a[i].confidence != b[i].confidence)
            return false;
    return true;
}

// Detects frames[i % frames.size()] for i below `count` with one masker per thread, `threads`
// threads taking the next frame as they become free; the faces of each frame go to found[i].
// Returns the seconds it took.
double DetectFrames(FaceDetector& detector, const std::vector<cv::Mat>& frames, int count, int threads,
                    std::vector<std::vector<FaceDetection>>& found) {
    found.assign(static_cast<size_t>(count), {});
    std::vector<std::unique_ptr<AIFaceMasker>> maskers;
    for (int t = 0; t < threads; ++t)
        maskers.push_back(std::make_unique<AIFaceMasker>(frames[0].cols, frames[0].rows, &detector));
    std::atomic<int> next{0};
    const auto start = Clock::now();
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back([&, t] {
            for (int i = next++; i < count; i = next++) {
                maskers[t]->Process(frames[static_cast<size_t>(i) % frames.size()]);
                found[static_cast<size_t>(i)] = maskers[t]->faces;
            }
        });
    for (std::thread& t : running) t.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string model = argc > 1 ? argv[1] : Ort::ProgramFolder() + "/data/data6l.dat";
    const int iterations = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    FaceDetector detector;
    if (argc > 3) detector.detectionsAtOnce = std::max(1, std::atoi(argv[3]));
    if (argc > 4) detector.threadsPerDetection = std::max(0, std::atoi(argv[4]));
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

    // 3. Detections at once against one after another, on the same frames (1, 3 and 4 faces), in
    // rounds that alternate so that both see the same load of the machine. As many at once as the
    // export runs on the cores there are, unless the count was given.
    if (argc <= 3) detector.EnsureSessions(ExportDetectionLanes(benchreport::UsableCores()));
    const int atOnce = detector.SessionCount();
    const double beforeMb = ResidentMb();
    FaceDetector single;
    single.detectionsAtOnce = 1;
    single.threadsPerDetection = 0;
    if (!single.ReadModel(model)) {
        std::fprintf(stderr, "cannot load the detector model %s a second time\n", model.c_str());
        return 1;
    }
    const double singleMb = ResidentMb() - beforeMb;
    const std::vector<cv::Mat> frames = {Mosaic(1), Mosaic(3), Mosaic(4)};
    const int perRound = std::max(atOnce * 6, iterations);
    const int rounds = 3;
    double inFlightSeconds = 0, oneByOneSeconds = 0, sameDetectorSeconds = 0;
    bool same = true;
    std::vector<std::vector<FaceDetection>> reference, found;
    DetectFrames(detector, frames, atOnce * 2, atOnce, found);  // every session warm
    DetectFrames(single, frames, 2, 1, found);
    for (int round = 0; round < rounds; ++round) {
        oneByOneSeconds += DetectFrames(single, frames, perRound, 1, reference);
        inFlightSeconds += DetectFrames(detector, frames, perRound, atOnce, found);
        for (int i = 0; i < perRound; ++i) same = same && SameFaces(found[i], reference[i]);
        sameDetectorSeconds += DetectFrames(detector, frames, perRound, 1, found);
        for (int i = 0; i < perRound; ++i) same = same && SameFaces(found[i], reference[i]);
    }
    const int detected = rounds * perRound;
    const double inFlightFps = detected / inFlightSeconds, oneByOneFps = detected / oneByOneSeconds;
    std::printf("Detections at once on 1920x1080 frames with 1, 3 and 4 faces (%d rounds of %d frames, %d cores "
                "usable, load %s)\n",
                rounds, perRound, benchreport::UsableCores(), [] {
                    static char text[64] = "?";
                    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
                        if (!std::fgets(text, sizeof text, f)) text[0] = 0;
                        std::fclose(f);
                        // The three averages.
                        char* end = text;
                        for (int spaces = 0; *end && !(*end == ' ' && ++spaces == 3); ++end) {
                        }
                        *end = 0;
                    }
                    return text;
                }());
    std::printf("  %d at once (%d sessions, %d runtime thread(s) each): %7.1f frames/s\n", atOnce, atOnce,
                detector.threadsPerDetection, inFlightFps);
    std::printf("  one after another, 1 session with the runtime's own pool: %7.1f frames/s\n", oneByOneFps);
    std::printf("  one after another on the program's detector: %7.1f frames/s\n", detected / sameDetectorSeconds);
    std::printf("  the same faces on every frame, to the bit: %s; resident memory of one session %.1f MiB\n",
                same ? "yes" : "NO", singleMb);
    benchreport::Row("detections at once 1080p (" + std::to_string(atOnce) + " at once, " +
                         std::to_string(benchreport::UsableCores()) + " cores)",
                     benchreport::Figure(inFlightFps, "frames/s"),
                     "one after another " + benchreport::Figure(oneByOneFps, "frames/s"), inFlightFps / oneByOneFps,
                     benchreport::Bound::AtLeast, 1.30);
    return same ? 0 : 1;
}
