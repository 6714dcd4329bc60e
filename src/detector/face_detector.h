// The YOLOv8-face detector on ONNX Runtime: model loading and warm-up, input preparation
// (keep-ratio geometry and letterbox), output decoding and non-maximum suppression.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "detector/detection_lanes.h"
#include "detector/ort_api.h"

// One detected face, in frame pixels.
struct FaceDetection {
    float confidence = 0.0f;           // face score: above the detector's threshold, at most 1
    cv::Rect box;                      // the face's box
    std::vector<cv::Point> landmarks;  // five points: eyes (0, 1), nose tip (2), mouth corners (3, 4)
};

// Scale in x, scale in y, left border, top border of a letterboxed picture.
using LetterboxParams = cv::Vec4d;

// Letterboxes `frame` into `target` size: scaled to fit (enlarging allowed), centred, the rest
// filled with `color`. Writes the scale and borders to `params`.
void Letterbox(const cv::Mat& frame, cv::Mat& out, LetterboxParams& params, const cv::Size& target,
               const cv::Scalar& color);

// Where the detector model lives: "data6l.dat" in the "data" folder beside the program; when it is
// not there but "data/data6l.dat" relative to the current folder exists, that one. When neither
// exists, the path beside the program (so that messages name it).
std::string FindDetectorModel();

class FaceDetector {
public:
    // Creates the runtime environment, empty session options and the CPU memory description.
    // Throws Ort::Exception when the runtime fails; when no usable runtime library is found the
    // detector is still made, and ReadModel reports the reason and fails. The environment variable
    // kProgressLogVariable set to "info" turns logProgress on and lets the runtime log its
    // warnings; otherwise the runtime logs its errors only.
    FaceDetector();
    ~FaceDetector();
    FaceDetector(const FaceDetector&) = delete;
    FaceDetector& operator=(const FaceDetector&) = delete;

    // Loads the model at `modelPath` (UTF-8), checks that it has three outputs and warms it up.
    // Prints on the standard output what makes the model unusable, and with logProgress also its
    // progress (the device it infers on, the warm-up). True when the detector is ready to detect.
    bool ReadModel(const std::string& modelPath);

    // True after a successful ReadModel.
    bool IsLoaded() const { return loaded_; }

    // Finds the faces of one 8-bit, 3-channel frame. On success replaces `faces` and returns true;
    // returns false (faces untouched) when no model is loaded or the frame cannot be used.
    // Runtime failures throw Ort::Exception, OpenCV failures cv::Exception.
    // Threads: Detect and DetectBatch may be called from several threads at once; as many calls as
    // there are sessions (SessionCount) run at the same time, each on an inference session and
    // memory of its own (the same faces as one call after another, to the bit), and a further call
    // waits for one of them to end. ReadModel must not run beside them.
    bool Detect(const cv::Mat& frame, std::vector<FaceDetection>& faces);

    // The whole pipeline for 1 to `batch` frames; appends one list per frame to `results`.
    bool DetectBatch(const std::vector<cv::Mat>& images,
                     std::vector<std::vector<FaceDetection>>& results);

    // Decodes one output map of one image, viewed as a float matrix [1, C, H, W]; appends the cells
    // whose score passes the threshold.
    void DecodeOutput(const cv::Mat& map, std::vector<cv::Rect>& boxes, std::vector<float>& scores,
                      std::vector<std::vector<cv::Point>>& landmarkLists, int frameHeight,
                      int frameWidth, float ratioHeight, float ratioWidth, int padHeight,
                      int padWidth) const;

    // out[i] = exp(values[i]) / sum over j < count of exp(values[j]).
    static void Softmax(const float* values, float* out, int count);

    // The frame scaled into the network input with a black border, and its geometry. The caller sets
    // padHeight and padWidth to 0 first; at most one of them is written.
    cv::Mat ResizeKeepRatio(const cv::Mat& frame, int& newHeight, int& newWidth, int& padHeight,
                            int& padWidth) const;
    // The same geometry without making the picture.
    void KeepRatioGeometry(const cv::Size& frameSize, int& newHeight, int& newWidth, int& padHeight,
                           int& padWidth) const;

    // Letterboxes every image to the network input size (a network-sized image is passed as it is),
    // then pads the list with blank pictures up to `batch`. `params` gets one entry per picture.
    void Preprocess(const std::vector<cv::Mat>& images, std::vector<cv::Mat>& letterboxed,
                    std::vector<LetterboxParams>& params) const;

    // The network input for the letterboxed pictures: N x 3 x inputHeight x inputWidth floats in
    // [0, 1], planes in the order of the pictures' channels 0, 1, 2
    // (the frames' own R, G, B: the order the model was trained on).
    cv::Mat MakeBlob(const std::vector<cv::Mat>& letterboxed) const;
    void MakeBlob(const std::vector<cv::Mat>& letterboxed, cv::Mat& blob) const;

    // Geometry and thresholds.
    bool keepRatio = true;
    int inputWidth = 640;
    int inputHeight = 640;
    int classCount = 1;
    int regMax = 16;
    int batch = 1;
    bool dynamicShape = false;
    float confThreshold = 0.25f;
    float nmsThreshold = 0.5f;

    // Runtime settings that ReadModel gives the session it makes. The graph is optimised at the
    // runtime's highest level: it finds the same faces as the extended level (boxes within a pixel,
    // scores within 0.01, checked on the face photos) and infers faster. The runtime's worker
    // threads either spin while they wait for work (taking cores from decoding and rendering) or
    // sleep.
    int graphOptimizationLevel = Ort::kEnableAll;
    bool threadsSpin = false;
    // The runtime's memory pattern: one block planned for all the tensors of a run, kept between
    // runs. Off, each tensor comes from the runtime's arena while it is needed: the same results at
    // the same speed, about 12 MB less held at a 640 x 640 input.
    bool memoryPattern = false;
    // How many detections can run at once from the load on: ReadModel makes this many sessions of
    // the model (at least one), each with the runtime's threads of its own; EnsureSessions makes
    // more when a user of the detector needs them. The model is small: one inference keeps the
    // runtime's threads waiting on each other layer after layer, so a pool of several threads runs
    // one inference hardly faster than one thread does, while N inferences at once on one thread
    // each detect nearly N times the frames in the same time (while there are cores for them).
    // How many playback and the export keep in flight follows the machine (detection_lanes.h).
    static constexpr int kSessionsAtLoad = 2;
    int detectionsAtOnce = kSessionsAtLoad;
    // The threads each inference runs on, the calling thread included (0 lets the runtime choose,
    // one per core). With one, a session has no pool of its own: the detection runs wholly on the
    // thread that asked for it.
    int threadsPerDetection = 1;

    // Whether ReadModel prints its progress as well as its problems (see the constructor).
    static constexpr const char* kProgressLogVariable = "VEILPIX_DETECTOR_LOG";
    bool logProgress = false;

    // Runtime objects (owned). `session` is the first of the sessions ReadModel made.
    OrtEnv* env = nullptr;
    OrtSessionOptions* sessionOptions = nullptr;
    OrtSession* session = nullptr;
    OrtMemoryInfo* memoryInfo = nullptr;
    // The number of sessions made so far (ReadModel's and EnsureSessions').
    int SessionCount() const { return sessionCount_.load(); }
    // Makes sessions of the loaded model until there are `count` (at most kMostDetectionLanes),
    // each warmed up, several at once; returns the count there is then (fewer when the runtime
    // could not make more: the detections go on on the sessions there are). May run beside
    // detections, which go on meanwhile; not beside ReadModel.
    int EnsureSessions(int count);
    // Asks for sessions until there are `count` without waiting for them: a thread of the
    // detector's own makes them (as EnsureSessions does) while the caller goes on, holding
    // whatever locks it holds; SessionCount tells how many are there so far. A count the runtime
    // could not reach before is not tried again until the model is loaded again.
    void RequestSessions(int count);
    // The sessions made since the model was loaded, those let go included (ReadModel's first).
    int SessionsMade() const { return sessionsMade_.load(); }
    // Lets the sessions beyond `count` (at least one) go once they are not detecting, so that
    // the memory of lanes no longer needed returns; detections go on meanwhile on the others.
    // Sessions asked for by RequestSessions and not yet begun are no longer made.
    void TrimSessions(int count);
    // The seconds one detection takes on one session, as measured: the warm-up's at first, then
    // a running mean of the detections made (on a 1080p frame including its letterbox and the
    // decoding of the outputs). 0 before a model is loaded.
    double DetectionSeconds() const;

    // Names of input 0 and of outputs 0, 1, 2 (allocated by the runtime's default allocator).
    char* inputNameHolder = nullptr;
    char* outputNameHolders[3] = {nullptr, nullptr, nullptr};
    std::vector<const char*> inputNames;   // input 0
    std::vector<const char*> outputNames;  // outputs 1, 2, 0: the order of every run
    uint64_t inputCount = 0;
    uint64_t outputCount = 0;
    int inputElementType = 0;
    int outputElementType = 0;
    std::vector<int64_t> inputShape;
    // The declared shape of output 1 after ReadModel; after a detection the shapes of the three
    // outputs of the last run that ended, in run order.
    std::vector<std::vector<int64_t>> outputShapes{3};

private:
    // One session with the memory of the pipeline kept between its detections; used by one
    // detection at a time.
    struct Lane {
        OrtSession* session = nullptr;
        std::vector<cv::Mat> letterboxBuffers;
        cv::Mat resizeScratch;
        cv::Mat blob;
        bool busy = false;
    };
    class LaneUse;
    void ReleaseSessions();
    // Ends the making of sessions RequestSessions started (the session under way is finished).
    void StopGrowing();
    // Warms a session of the model up: `runs` inferences on a blank input; the time of the last one
    // in `lastRunSeconds` when given. Throws Ort::Exception.
    void WarmUp(OrtSession* warmed, int runs, double* lastRunSeconds);
    void NoteDetectionTime(double seconds);  // laneMutex_ held

    const Ort::Api* api_ = nullptr;
    OrtAllocator* allocator_ = nullptr;
    bool loaded_ = false;
    std::string modelPath_;
    std::vector<std::unique_ptr<Lane>> lanes_;  // grown under laneMutex_, never shrunk but by ReadModel
    std::atomic<int> sessionCount_{0};
    double detectionSeconds_ = 0;  // under laneMutex_
    std::mutex growMutex_;  // one EnsureSessions at a time
    std::atomic<int> sessionsMade_{0};
    // RequestSessions' thread, and what it was asked for (under requestMutex_).
    std::mutex requestMutex_;
    std::thread grower_;
    bool growerRunning_ = false;
    int requestedSessions_ = 0;
    int reachableSessions_ = kMostDetectionLanes;  // lowered when the runtime made fewer
    std::atomic<bool> stopGrowing_{false};
    mutable std::mutex laneMutex_;  // the lanes (their list and busy flags), outputShapes, detectionSeconds_
    std::condition_variable laneFreed_;
};
