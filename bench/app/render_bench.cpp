// Per-frame time of the player's mask update and rendering at 1920 x 1080 for each effect at the
// default strength, feather and padding (4, 4, 4), with one face, ten and fifty, printed beside the
// face detector's own per-frame time on the same frame from the same run. Then the detector's
// runtime settings (graph optimisation level, spinning worker threads) measured alone and with a
// render thread working beside the detection, as the player's loop does.
//
//   app_bench_render [model] [photo] [iterations]     (an empty argument takes the default)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_report.h"
#include "core/image_processing.h"
#include "core/player_effects.h"
#include "detector/face_detector.h"
#include "detector/face_masker.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Processor time of the whole process (all threads) in milliseconds: less sensitive than the
// wall clock to other programs on a busy machine.
double CpuMs() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Opening the file for reading is the test, so a file that is present but unreadable counts as
// missing.
bool Exists(const std::string& p) { return std::ifstream(p).good(); }

// The photo letterboxed into a 1920 x 1080 RGB frame.
cv::Mat OneFaceFrame(const cv::Mat& photo) {
    cv::Mat frame(1080, 1920, CV_8UC3, cv::Scalar(40, 40, 40));
    // The smaller of the two ratios keeps the whole photo inside the frame with its proportions
    // intact. A 4000 x 3000 photo gives min(0.48, 0.36) = 0.36, so it becomes 1440 x 1080 and is
    // pasted at x = 240, y = 0, with the grey fill left on both sides.
    const double k = std::min(1920.0 / photo.cols, 1080.0 / photo.rows);
    cv::Mat scaled;
    cv::resize(photo, scaled, cv::Size(), k, k, cv::INTER_AREA);
    scaled.copyTo(frame(cv::Rect((1920 - scaled.cols) / 2, (1080 - scaled.rows) / 2, scaled.cols, scaled.rows)));
    return frame;
}

// `columns` x `rows` copies of the face (with some of its surroundings) in a grid.
cv::Mat GridFrame(const cv::Mat& photo, const cv::Rect& face, int columns, int rows) {
    // The crop is twice the box in each direction and centred on it: a box at x = 300 with width
    // 200 gives x = 200 to 600.
    cv::Rect around(face.x - face.width / 2, face.y - face.height / 2, face.width * 2, face.height * 2);
    // A face near the border would push the crop outside the photo, and taking photo(around) would
    // then fail. The intersection trims it, so such a face ends up off centre in its cell.
    around &= cv::Rect(0, 0, photo.cols, photo.rows);
    cv::Mat frame(1080, 1920, CV_8UC3, cv::Scalar(40, 40, 40));
    // The 5 x 2 grid has cells of 384 x 540 pixels, the 10 x 5 grid cells of 192 x 216.
    const int cw = 1920 / columns, ch = 1080 / rows;
    for (int i = 0; i < columns * rows; ++i) {
        cv::Mat cell;
        // Ten pixels are held back in each direction so that neighbouring copies do not touch. A
        // 400 x 400 crop in a 384 x 540 cell gets min(374 / 400, 530 / 400) = 0.935 and comes out
        // 374 pixels wide, 5 from either side.
        const double k = std::min((cw - 10.0) / around.width, (ch - 10.0) / around.height);
        cv::resize(photo(around), cell, cv::Size(), k, k, cv::INTER_AREA);
        // Cells are filled row by row: with five columns, i = 7 is column 2 of row 1, whose corner
        // is at (768, 540). The second term centres the copy in its cell.
        const int x = (i % columns) * cw + (cw - cell.cols) / 2, y = (i / columns) * ch + (ch - cell.rows) / 2;
        cell.copyTo(frame(cv::Rect(x, y, cell.cols, cell.rows)));
    }
    return frame;
}

// Detection time and mask update + render time of each effect (Check, Blur, Pixelate).
struct Costs {
    double detect = 0;
    // Milliseconds per frame of mask update plus render, without detection, indexed by the effect
    // number that RenderEffect takes.
    double total[3] = {0, 0, 0};
};

// Measures one frame in three passes: detection followed by the mask update, the mask update by
// itself, then the render of each effect on one prepared mask. The figures are printed and also
// returned for the summary rows in main.
Costs Run(const char* label, const cv::Mat& frame, FaceDetector& detector, int iterations) {
    Costs costs;
    AIFaceMasker masker(frame.cols, frame.rows, &detector);
    masker.Process(frame);  // warm the path once
    double detect = 0, convert = 0, detectCpu = 0, convertCpu = 0;
    cv::Mat effect, inverted;
    for (int i = 0; i < iterations; ++i) {
        const auto t0 = Clock::now();
        const double c0 = CpuMs();
        masker.Process(frame);
        const auto t1 = Clock::now();
        const double c1 = CpuMs();
        BuildEffectMasks(masker.mask, 4, effect, inverted);
        // Copying the results back into the masker is part of the mask update, so it happens
        // before t2 and is counted in the conversion time.
        effect.copyTo(masker.mask);
        inverted.copyTo(masker.maskBGR);
        const auto t2 = Clock::now();
        detect += Ms(t0, t1);
        convert += Ms(t1, t2);
        detectCpu += c1 - c0;
        convertCpu += CpuMs() - c1;
    }
    // The mask update again on its own, away from the detection (whose threads may still be busy
    // right after it returns).
    double convertAlone = 0;
    // The loop above left the converted mask in masker.mask, so a new detection is needed to get
    // the plain face mask back. The clone keeps it, because each pass below overwrites masker.mask
    // again.
    masker.Process(frame);
    const cv::Mat faceMask = masker.mask.clone();
    for (int i = 0; i < iterations; ++i) {
        // Restored before the clock starts, so every pass converts the same input and the
        // restoring is not timed.
        faceMask.copyTo(masker.mask);
        const auto t1 = Clock::now();
        BuildEffectMasks(masker.mask, 4, effect, inverted);
        effect.copyTo(masker.mask);
        inverted.copyTo(masker.maskBGR);
        convertAlone += Ms(t1, Clock::now());
    }
    detect /= iterations;
    convert /= iterations;
    convertAlone /= iterations;
    detectCpu /= iterations;
    convertCpu /= iterations;
    std::printf("%-9s faces found %2d   detection %7.2f ms/frame (cpu %7.2f)   mask conversion and padding %6.2f ms (cpu %6.2f; "
                "away from the detection %6.2f ms)\n",
                label, masker.faceCount, detect, detectCpu, convert, convertCpu, convertAlone);
    // Prepares a single converted mask that all three effects share. Without the fresh Process
    // call, the mask converted by the last pass above would be converted a second time.
    masker.Process(frame);
    BuildEffectMasks(masker.mask, 4, effect, inverted);
    effect.copyTo(masker.mask);
    const char* names[] = {"Check", "Blur", "Pixelate"};
    // The loop index is handed to RenderEffect as the effect, so the order of names must agree
    // with the effect numbers; main also reads total with EFFECT_BLUR and EFFECT_PIXELATE.
    for (int e = 0; e < 3; ++e) {
        double render = 0, renderCpu = 0;
        for (int i = 0; i < iterations; ++i) {
            // Each pass starts from an unrendered copy, made before the clock starts so that the
            // cloning is not counted.
            cv::Mat src = frame.clone();
            const auto t0 = Clock::now();
            const double c0 = CpuMs();
            RenderEffect(src, masker.mask, e, 4, 4);
            render += Ms(t0, Clock::now());
            renderCpu += CpuMs() - c0;
        }
        render /= iterations;
        renderCpu /= iterations;
        // Uses the conversion time measured right after detection, not the isolated one. With 2 ms
        // conversion, 6 ms render and 10 ms detection the total is 8 ms, printed as 80% and within
        // target.
        const double total = convert + render, totalCpu = convertCpu + renderCpu;
        costs.total[e] = total;
        std::printf("          %-8s render %6.2f ms (cpu %6.2f)   mask update + render without detection %6.2f ms "
                    "(cpu %6.2f) = %4.0f%% of the detection's wall time, %4.0f%% of its cpu time %s\n",
                    names[e], render, renderCpu, total, totalCpu, 100.0 * total / detect, 100.0 * totalCpu / detectCpu,
                    total <= detect ? "(within target)" : "(OVER target)");
    }
    costs.detect = detect;
    return costs;
}

// One runtime setting of the detector: detection alone, and the player's overlapped loop (one
// thread detects frame n + 1 while another updates the masks and renders frame n with Blur).
struct Overlap {
    // Sums while the loops run, averages per frame in milliseconds once they have been divided at
    // the end.
    double alone = 0, aloneCpu = 0, loop = 0, loopCpu = 0;
};

Overlap MeasureSetting(const std::string& model, int level, bool spin, const cv::Mat& frame, int iterations) {
    Overlap o;
    FaceDetector detector;
    // Both settings are assigned before ReadModel so that they are in place when the model is
    // loaded.
    detector.graphOptimizationLevel = level;
    detector.threadsSpin = spin;
    std::printf("  loading with level %d, spinning %s: ", level, spin ? "on" : "off");
    // The text has no newline yet, so it could stay in the buffer during the load unless it is
    // flushed.
    std::fflush(stdout);
    // A failed load returns all zeros, and main prints the row with those zeros.
    if (!detector.ReadModel(model)) return o;
    AIFaceMasker masker(frame.cols, frame.rows, &detector);
    // Serves only as the holder of a finished mask, so it needs no detector. The render thread
    // reads this copy while masker.Process works on its own mask, which keeps the two threads off
    // the same data.
    AIFaceMasker shown(frame.cols, frame.rows, nullptr);
    masker.Process(frame);
    masker.mask.copyTo(shown.mask);
    for (int i = 0; i < iterations; ++i) {
        const auto t0 = Clock::now();
        const double c0 = CpuMs();
        masker.Process(frame);
        o.alone += Ms(t0, Clock::now());
        o.aloneCpu += CpuMs() - c0;
    }
    cv::Mat effect, inverted;
    for (int i = 0; i < iterations; ++i) {
        const auto t0 = Clock::now();
        const double c0 = CpuMs();
        // The lambda captures by reference, so the thread must be joined before the iteration
        // ends. Until then only this thread touches effect and inverted. Starting the thread and
        // cloning the frame are both part of the loop time.
        std::thread render([&] {
            cv::Mat src = frame.clone();
            BuildEffectMasks(shown.mask, 4, effect, inverted);
            RenderEffect(src, effect, EFFECT_BLUR, 4, 4);
        });
        masker.Process(frame);
        render.join();
        // Wall time follows the slower side: 20 ms of detection beside 8 ms of rendering comes to
        // a little over 20 ms if neither slows the other, not 28. The processor time below adds up
        // both.
        o.loop += Ms(t0, Clock::now());
        o.loopCpu += CpuMs() - c0;
    }
    o.alone /= iterations;
    o.aloneCpu /= iterations;
    o.loop /= iterations;
    o.loopCpu /= iterations;
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    std::string model = argc > 1 && argv[1][0] ? argv[1] : std::string(VEILPIX_BIN_DIR) + "/data/data6l.dat";
    // The fallback applies to a path given on the command line as well as to the default one.
    if (!Exists(model)) model = std::string(VEILPIX_SHARED_DIR) + "/models/yolov8-face-lite-t.onnx";
    const std::string photoPath = argc > 2 && argv[2][0] ? argv[2] : std::string(VEILPIX_SHARED_DIR) + "/fixtures/faces/selfie-1.jpg";
    // atoi returns 0 for text that is not a number; raising that and negative values to 1 keeps
    // the averages from dividing by zero.
    const int iterations = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;

    cv::Mat photo = cv::imread(photoPath, cv::IMREAD_COLOR);
    if (photo.empty()) {
        std::fprintf(stderr, "cannot read %s\n", photoPath.c_str());
        return 1;
    }
    // imread delivers BGR, while the frames are meant to be RGB. Converting here, before the first
    // detection, covers every frame built from the photo.
    cv::cvtColor(photo, photo, cv::COLOR_BGR2RGB);
    FaceDetector detector;
    if (!detector.ReadModel(model)) {
        std::fprintf(stderr, "cannot load the detector model %s\n", model.c_str());
        return 1;
    }
    std::vector<FaceDetection> faces;
    // At least one face is required because faces.front() supplies the crop for both grids.
    if (!detector.Detect(photo, faces) || faces.empty()) {
        std::fprintf(stderr, "no face found in %s\n", photoPath.c_str());
        return 1;
    }
    std::printf("1920 x 1080, strength 4, feather 4, padding 4, %d iterations\n", iterations);
    Run("one face", OneFaceFrame(photo), detector, iterations);
    // Kept in a variable because the runtime settings further down are measured on this same
    // frame.
    const cv::Mat ten = GridFrame(photo, faces.front().box, 5, 2);
    const Costs tenCosts = Run("ten faces", ten, detector, iterations);
    const Costs fiftyCosts = Run("50 faces", GridFrame(photo, faces.front().box, 10, 5), detector, iterations);

    std::printf("Detector runtime settings on the ten-face frame (detection alone; detection beside a thread "
                "updating the masks and rendering Blur)\n");
    struct Setting {
        int level;
        bool spin;
        const char* name;
    } settings[] = {{Ort::kEnableExtended, true, "extended level, spinning"},
                    {Ort::kEnableExtended, false, "extended level, no spinning"},
                    {Ort::kEnableAll, true, "all level, spinning"},
                    {Ort::kEnableAll, false, "all level, no spinning"}};
    for (const Setting& setting : settings) {
        const Overlap o = MeasureSetting(model, setting.level, setting.spin, ten, iterations);
        // The arrow marks the row whose level and spinning both equal those of the detector used
        // for the runs above, on which main sets neither.
        std::printf("  %-28s detection alone %7.2f ms (cpu %7.2f)   overlapped loop %7.2f ms/frame (cpu %7.2f)%s\n",
                    setting.name, o.alone, o.aloneCpu, o.loop, o.loopCpu,
                    setting.level == detector.graphOptimizationLevel && setting.spin == detector.threadsSpin
                        ? "   <- the detector's setting"
                        : "");
    }

    using benchreport::Bound;
    using benchreport::Figure;
    const std::string anchor = "detection of the same frame";
    // The ratio is mask update plus render over detection, both from the same Run, so it depends
    // less on the machine's speed than the milliseconds do. 8 ms against 10 ms gives 0.80, under
    // the bound of 1.00.
    benchreport::Row("Blur 10 faces 1080p", Figure(tenCosts.total[EFFECT_BLUR], "ms"),
                     anchor + " " + Figure(tenCosts.detect, "ms"), tenCosts.total[EFFECT_BLUR] / tenCosts.detect,
                     Bound::AtMost, 1.00);
    // With fifty faces the bound is twice the detection time instead of once.
    benchreport::Row("Blur 50 faces 1080p", Figure(fiftyCosts.total[EFFECT_BLUR], "ms"),
                     anchor + " " + Figure(fiftyCosts.detect, "ms"),
                     fiftyCosts.total[EFFECT_BLUR] / fiftyCosts.detect, Bound::AtMost, 2.00);
    benchreport::Row("Pixelate 10 faces 1080p", Figure(tenCosts.total[EFFECT_PIXELATE], "ms"),
                     anchor + " " + Figure(tenCosts.detect, "ms"),
                     tenCosts.total[EFFECT_PIXELATE] / tenCosts.detect, Bound::AtMost, 1.00);
    return 0;
}
