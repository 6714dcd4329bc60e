/*
 * Finds faces with five landmarks each in RGB frames, using an ONNX Runtime model with three
 * output maps. ReadModel has to succeed first: it makes and warms up a session and stores the
 * tensor names and shapes. DetectBatch then takes a free lane (a session with its buffers),
 * letterboxes the frames, runs the model, decodes the maps and suppresses overlapping boxes.
 * EnsureSessions adds lanes, RequestSessions does so on a thread of its own, and TrimSessions
 * removes them. Detections and growth share the lane list under laneMutex_; growMutex_ keeps
 * growing and trimming apart; requestMutex_ guards the pending request.
 */
#include "detector/face_detector.h"

#include <cstdlib>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <stdexcept>
#include <thread>

#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include "detector/detection_lanes.h"

namespace {

void Say(const std::string& line) { std::cout << line << std::endl; }

// Releases a runtime object when the scope ends.
template <typename T>
class Owned {
public:
    Owned(const Ort::Api* api, void (*release)(T*)) : api_(api), release_(release) {}
    ~Owned() { reset(); }
    // A copy would release the same object a second time.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    // Gives the runtime the address to store a new object in. What was held is released first,
    // since the runtime overwrites the pointer without looking at it.
    T** out() {
        reset();
        return &p_;
    }
    T* get() const { return p_; }
    void reset() {
        if (p_ && api_) release_(p_);
        p_ = nullptr;
    }

private:
    const Ort::Api* api_;
    void (*release_)(T*);
    T* p_ = nullptr;
};

// The three outputs of one run, released when the scope ends.
struct RunOutputs {
    explicit RunOutputs(const Ort::Api* api) : api(api) {}
    ~RunOutputs() { clear(); }
    void clear() {
        for (OrtValue*& v : values) {
            if (v) api->ReleaseValue(v);
            v = nullptr;
        }
    }
    const Ort::Api* api;
    // Null entries tell Run to allocate the outputs itself. They also let clear() skip what was
    // not filled when a run throws.
    OrtValue* values[3] = {nullptr, nullptr, nullptr};
};

// The number of values in a tensor, or -1 when a dimension is negative (still unknown) or the
// product exceeds INT32_MAX. {1, 3, 640, 640} gives 1228800; a dimension of 0 gives 0, so callers
// test for <= 0.
int64_t ShapeProduct(const std::vector<int64_t>& shape) {
    int64_t n = 1;
    for (int64_t d : shape) {
        // Dividing the limit tests for overflow before the multiplication; d > 0 keeps a zero
        // dimension out of the division.
        if (d < 0 || (d > 0 && n > INT32_MAX / d)) return -1;
        n *= d;
    }
    return n;
}

std::vector<int64_t> TensorShape(const Ort::Api& api, const OrtTensorTypeAndShapeInfo* info) {
    // The rank is asked for first because the caller has to supply a buffer of that many
    // dimensions.
    size_t rank = 0;
    Ort::ThrowOnError(api, api.GetDimensionsCount(info, &rank));
    std::vector<int64_t> dims(rank);
    if (rank) Ort::ThrowOnError(api, api.GetDimensions(info, dims.data(), rank));
    return dims;
}

}  // namespace

namespace {

// Letterboxes into `out` (never the frame's own memory), scaling through `scratch`; both keep
// their memory from one frame to the next.
void LetterboxInto(const cv::Mat& frame, cv::Mat& out, LetterboxParams& params,
                   const cv::Size& target, const cv::Scalar& color, cv::Mat& scratch) {
    const int rows = frame.rows, cols = frame.cols;
    // The smaller of the two scales makes the whole picture fit. 1920 x 1080 into 640 x 640:
    // min(0.593, 0.333) = 0.333, so the content is 640 x 360, dw is 0 and dh is 140.
    const float r = std::min(static_cast<float>(target.height) / rows,
                             static_cast<float>(target.width) / cols);
    const int unpaddedWidth = static_cast<int>(std::round(cols * r));
    const int unpaddedHeight = static_cast<int>(std::round(rows * r));
    const float dw = (target.width - unpaddedWidth) * 0.5f;
    const float dh = (target.height - unpaddedHeight) * 0.5f;
    const cv::Mat* content = &frame;
    if (cols != unpaddedWidth && rows != unpaddedHeight) {
        cv::resize(frame, scratch, cv::Size(unpaddedWidth, unpaddedHeight), 0, 0, cv::INTER_LINEAR);
        content = &scratch;
    }
    // The 0.1 shares out an odd number of spare rows: with 5, dh is 2.5, top is round(2.4) = 2 and
    // bottom round(2.6) = 3. With 4, both are 2, so the sum matches the target in either case.
    const int top = static_cast<int>(std::round(dh - 0.1f));
    const int bottom = static_cast<int>(std::round(dh + 0.1f));
    const int left = static_cast<int>(std::round(dw - 0.1f));
    const int right = static_cast<int>(std::round(dw + 0.1f));
    params = LetterboxParams(r, r, left, top);
    cv::copyMakeBorder(*content, out, top, bottom, left, right, cv::BORDER_CONSTANT, color);
}

}  // namespace

void Letterbox(const cv::Mat& frame, cv::Mat& out, LetterboxParams& params, const cv::Size& target,
               const cv::Scalar& color) {
    // Built in a local picture and assigned last, so the caller may pass the same Mat as frame and
    // out.
    cv::Mat result, scratch;
    LetterboxInto(frame, result, params, target, color, scratch);
    out = result;
}

// Looks beside the program first, then under the working directory. When neither file exists it
// still returns the first path, so the failure shows up in ReadModel and not here. Only existence
// is tested, not whether the file can be read.
std::string FindDetectorModel() {
    const std::string besideProgram = Ort::ProgramFolder() + "/data/data6l.dat";
    if (access(besideProgram.c_str(), F_OK) == 0) return besideProgram;
    const std::string relative = "data/data6l.dat";
    if (access(relative.c_str(), F_OK) == 0) return relative;
    return besideProgram;
}

FaceDetector::FaceDetector() {
    const char* log = std::getenv(kProgressLogVariable);
    logProgress = log && std::string(log) == "info";
    api_ = Ort::GetApi();
    // Without the runtime the object stays constructed but empty, and ReadModel reports the reason
    // and returns false.
    if (!api_) return;
    try {
        // The runtime's telemetry writes a device id and a database under ~/.cache while the
        // environment is made; switching it off through the API comes too late for that, so it is
        // switched off through the variable the runtime reads then, and through the API as well.
        // The program writes only in its per-user folder and where the user exports.
        ::setenv("ORT_DISABLE_TELEMETRY", "1", 1);
        Ort::ThrowOnError(*api_, api_->CreateEnv(logProgress ? Ort::kLoggingLevelWarning : Ort::kLoggingLevelError,
                                                 "Yolov8-Face", &env));
        Ort::ThrowOnError(*api_, api_->DisableTelemetryEvents(env));
        Ort::ThrowOnError(*api_, api_->SetLanguageProjection(env, Ort::kProjectionCplusplus));
        Ort::ThrowOnError(*api_, api_->CreateSessionOptions(&sessionOptions));
        Ort::ThrowOnError(*api_, api_->CreateCpuMemoryInfo(Ort::kDeviceAllocator,
                                                           Ort::kMemTypeCpuOutput, &memoryInfo));
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so what was made so
        // far is released here. memoryInfo is made last and needs no release: if its creation
        // failed, there is none.
        if (sessionOptions) api_->ReleaseSessionOptions(sessionOptions);
        if (env) api_->ReleaseEnv(env);
        sessionOptions = nullptr;
        env = nullptr;
        throw;
    }
}

FaceDetector::~FaceDetector() {
    StopGrowing();  // its sessions' warm-ups read the names and shapes
    outputShapes.clear();
    inputShape.clear();
    // These lists hold the same pointers as the name holders, so they are emptied before the names
    // are freed.
    outputNames.clear();
    inputNames.clear();
    if (!api_) return;
    auto freeName = [this](char*& name) {
        // The names were allocated by the runtime's allocator and have to go back to it, not to
        // free().
        if (name && allocator_) api_->ReleaseStatus(api_->AllocatorFree(allocator_, name));
        name = nullptr;
    };
    freeName(outputNameHolders[2]);
    freeName(outputNameHolders[1]);
    freeName(outputNameHolders[0]);
    freeName(inputNameHolder);
    if (memoryInfo) api_->ReleaseMemoryInfo(memoryInfo);
    // Sessions go before the options and the environment, which has to outlive every session made
    // in it.
    ReleaseSessions();
    if (sessionOptions) api_->ReleaseSessionOptions(sessionOptions);
    if (env) api_->ReleaseEnv(env);
}

bool FaceDetector::ReadModel(const std::string& modelPath) {
    StopGrowing();  // its sessions are made with the options set below
    // Stays false until the first session has warmed up, so a load that fails on the way leaves a
    // detector that refuses frames.
    loaded_ = false;
    // The value replaces an open batch dimension below, where 0 would make the tensor empty.
    if (batch < 1) batch = 1;
    if (!api_ || !env || !sessionOptions || !memoryInfo) {
        Say("AI face detector unavailable: " +
            (api_ ? std::string("the runtime could not be set up") : Ort::RuntimeError()));
        return false;
    }
    const Ort::Api& api = *api_;
    // The tensor infos cast from these are views into them: they are not released on their own and
    // are valid only while the type info lives.
    Owned<OrtTypeInfo> inputInfo(api_, api.ReleaseTypeInfo);
    Owned<OrtTypeInfo> outputInfo1(api_, api.ReleaseTypeInfo);
    Owned<OrtTypeInfo> outputInfo2(api_, api.ReleaseTypeInfo);
    Owned<OrtTypeInfo> outputInfo0(api_, api.ReleaseTypeInfo);
    try {
        // Execution provider: CUDA when the runtime offers it, its provider libraries lie beside
        // the runtime (else the runtime only logs an error on trying) and it can really be added.
        char** providerArray = nullptr;
        int providerCount = 0;
        Ort::ThrowOnError(api, api.GetAvailableProviders(&providerArray, &providerCount));
        std::vector<std::string> providers;
        // The names are copied because the runtime takes its array back in the next step.
        for (int i = 0; i < providerCount; ++i) providers.emplace_back(providerArray[i]);
        Ort::ThrowOnError(api, api.ReleaseAvailableProviders(providerArray, providerCount));
        bool cudaOffered = std::find(providers.begin(), providers.end(),
                                     std::string("CUDAExecutionProvider")) != providers.end();
        bool onGpu = false;
        if (cudaOffered && api.AppendExecutionProviderCuda && Ort::GpuProviderLibrariesPresent(api.folder)) {
            // A failure here is no reason to give up the load: the status is released instead of
            // thrown, and the session runs on the CPU.
            OrtStatus* status = api.AppendExecutionProviderCuda(sessionOptions, 0);
            if (status)
                api.ReleaseStatus(status);
            else
                onGpu = true;
        }
        if (logProgress && onGpu) Say("************* Infer model on GPU! *************");
        if (logProgress && !onGpu) {
            Say("Your ORT build without GPU. Change to CPU.");
            Say("************* Infer model on CPU! *************");
        }

        Ort::ThrowOnError(api, api.SetSessionGraphOptimizationLevel(sessionOptions,
                                                                    graphOptimizationLevel));
        if (!memoryPattern) Ort::ThrowOnError(api, api.DisableMemPattern(sessionOptions));
        // Spinning threads answer the next step sooner but keep their cores busy while they wait;
        // without it they sleep.
        const char* spin = threadsSpin ? "1" : "0";
        Ort::ThrowOnError(api, api.AddSessionConfigEntry(sessionOptions, "session.intra_op.allow_spinning", spin));
        Ort::ThrowOnError(api, api.AddSessionConfigEntry(sessionOptions, "session.inter_op.allow_spinning", spin));
        // 0 leaves the number of threads to the runtime; a negative setting is treated as 0.
        Ort::ThrowOnError(api, api.SetIntraOpNumThreads(sessionOptions, std::max(0, threadsPerDetection)));

        // A second load replaces what the first one stored.
        ReleaseSessions();
        inputNames.clear();
        outputNames.clear();
        // The allocator is known only after a first session was made; before that there are no
        // names to free.
        if (allocator_) {
            for (char*& name : outputNameHolders) {
                if (name) api.ReleaseStatus(api.AllocatorFree(allocator_, name));
                name = nullptr;
            }
            if (inputNameHolder) api.ReleaseStatus(api.AllocatorFree(allocator_, inputNameHolder));
            inputNameHolder = nullptr;
        }

        // The path goes to the runtime as it is (UTF-8 on this platform).
        modelPath_ = modelPath;
        // The lane is in the list before its session is made, so whatever step throws afterwards,
        // ReleaseSessions finds the session and releases it.
        lanes_.push_back(std::make_unique<Lane>());
        Ort::ThrowOnError(api, api.CreateSession(env, modelPath.c_str(), sessionOptions, &lanes_[0]->session));
        session = lanes_[0]->session;
        Ort::ThrowOnError(api, api.GetAllocatorWithDefaultOptions(&allocator_));

        size_t count = 0;
        Ort::ThrowOnError(api, api.SessionGetInputCount(session, &count));
        inputCount = count;
        Ort::ThrowOnError(api, api.SessionGetInputName(session, 0, allocator_, &inputNameHolder));
        inputNames.push_back(inputNameHolder);

        Ort::ThrowOnError(api, api.SessionGetInputTypeInfo(session, 0, inputInfo.out()));
        const OrtTensorTypeAndShapeInfo* inputTensorInfo = nullptr;
        Ort::ThrowOnError(api, api.CastTypeInfoToTensorInfo(inputInfo.get(), &inputTensorInfo));
        if (!inputTensorInfo) throw std::runtime_error("model input 0 is not a tensor");
        Ort::ThrowOnError(api, api.GetTensorElementType(inputTensorInfo, &inputElementType));
        inputShape = TensorShape(api, inputTensorInfo);

        // The runtime reports an open dimension as -1, but an input tensor needs real sizes. With
        // batch 1 and an input size of 640 x 640, {-1, 3, -1, -1} becomes {1, 3, 640, 640}.
        if (!inputShape.empty() && inputShape[0] == -1) {
            dynamicShape = true;
            inputShape[0] = batch;
        }
        if (inputShape.size() >= 4 && (inputShape[2] == -1 || inputShape[3] == -1)) {
            dynamicShape = true;
            inputShape[2] = inputHeight;
            inputShape[3] = inputWidth;
        }

        Ort::ThrowOnError(api, api.SessionGetOutputCount(session, &count));
        outputCount = count;
        // Leaves with loaded_ still false. The session just made stays in its lane until the next
        // load or the destructor releases it.
        if (outputCount != 3) {
            std::cout << "This model has " << outputCount
                      << "output(s), which is not a face detection model. Please check your model "
                         "name or path!"
                      << std::endl;
            return false;
        }

        for (size_t k = 0; k < 3; ++k)
            Ort::ThrowOnError(api, api.SessionGetOutputName(session, k, allocator_,
                                                            &outputNameHolders[k]));
        // The run asks for the model's outputs in the order 1, 2, 0. Results and outputShapes
        // follow this order, so index 0 there means the model's output 1.
        outputNames = {outputNameHolders[1], outputNameHolders[2], outputNameHolders[0]};

        Ort::ThrowOnError(api, api.SessionGetOutputTypeInfo(session, 1, outputInfo1.out()));
        Ort::ThrowOnError(api, api.SessionGetOutputTypeInfo(session, 2, outputInfo2.out()));
        Ort::ThrowOnError(api, api.SessionGetOutputTypeInfo(session, 0, outputInfo0.out()));
        const OrtTensorTypeAndShapeInfo* tensorInfo = nullptr;
        Ort::ThrowOnError(api, api.CastTypeInfoToTensorInfo(outputInfo1.get(), &tensorInfo));
        if (!tensorInfo) throw std::runtime_error("model output 1 is not a tensor");
        Ort::ThrowOnError(api, api.GetTensorElementType(tensorInfo, &outputElementType));
        outputShapes.assign(3, {});
        outputShapes[0] = TensorShape(api, tensorInfo);
        // The other two outputs are only checked to be tensors; their shapes stay empty here until
        // DetectBatch stores those of a real run.
        for (OrtTypeInfo* info : {outputInfo2.get(), outputInfo0.get()}) {
            const OrtTensorTypeAndShapeInfo* other = nullptr;
            Ort::ThrowOnError(api, api.CastTypeInfoToTensorInfo(info, &other));
            if (!other) throw std::runtime_error("model output is not a tensor");
        }

        if (logProgress) Say("Start warming up");
        // WarmUp allocates this many floats; a -1 converted to an unsigned size would ask for an
        // enormous buffer.
        if (ShapeProduct(inputShape) <= 0) throw std::runtime_error("model input has no usable shape");
        double seconds = 0;
        // WarmUp overwrites the time at each run, so the third run counts and not the first, which
        // includes the runtime's initial allocations. It is the start value of the mean that
        // NoteDetectionTime keeps.
        WarmUp(session, 3, &seconds);
        {
            std::lock_guard<std::mutex> guard(laneMutex_);
            detectionSeconds_ = seconds;
        }
        sessionCount_ = 1;
        sessionsMade_ = 1;
        {
            std::lock_guard<std::mutex> asked(requestMutex_);
            // A failed growth may have lowered this limit for the sessions before; the new ones
            // start with the full range again.
            reachableSessions_ = kMostDetectionLanes;
        }
        // Has to be set before EnsureSessions, which adds nothing to a detector that is not
        // loaded. A throw after it reaches the catch below, which clears it again.
        loaded_ = true;
        // The other sessions of the same model, for detections at once.
        if (EnsureSessions(std::max(1, detectionsAtOnce)) < std::max(1, detectionsAtOnce))
            throw std::runtime_error("the runtime could not make the sessions asked for");
        if (logProgress) Say("Warm up done !");
        return true;
    } catch (const std::exception&) {
        loaded_ = false;
        return false;
    }
}

void FaceDetector::ReleaseSessions() {
    // Called before laneMutex_ is taken: the threads that make sessions need that mutex to add
    // them, so waiting for them while holding it would never end. No detection may be running at
    // this point, because unlike TrimSessions this does not wait for busy lanes.
    StopGrowing();
    std::lock_guard<std::mutex> guard(laneMutex_);
    for (const std::unique_ptr<Lane>& lane : lanes_)
        if (lane->session && api_) api_->ReleaseSession(lane->session);
    lanes_.clear();
    sessionCount_ = 0;
    session = nullptr;
}

// Runs a session on an all-zero input so that its one-time work is done before the first real
// frame. It reads inputShape and the name lists, so these have to be complete and must not change
// meanwhile.
void FaceDetector::WarmUp(OrtSession* warmed, int runs, double* lastRunSeconds) {
    const Ort::Api& api = *api_;
    // The tensor made below points into this buffer and does not copy it. Declared first, the
    // buffer is destroyed after the tensor.
    std::vector<float> buffer(static_cast<size_t>(ShapeProduct(inputShape)), 0.0f);
    Owned<OrtValue> warmInput(api_, api.ReleaseValue);
    Ort::ThrowOnError(api, api.CreateTensorWithDataAsOrtValue(
                               memoryInfo, buffer.data(), buffer.size() * sizeof(float),
                               inputShape.data(), inputShape.size(), Ort::kElementFloat,
                               warmInput.out()));
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        RunOutputs outputs(api_);
        const OrtValue* inputs[1] = {warmInput.get()};
        Ort::ThrowOnError(api, api.Run(warmed, nullptr, inputNames.data(), inputs, 1,
                                       outputNames.data(), 3, outputs.values));
        if (lastRunSeconds)
            *lastRunSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}

// Makes sessions until there are `count`, at most kMostDetectionLanes, and returns how many there
// are. That may be fewer than asked for, after a failure or a stop, so callers compare the result.
// growMutex_ lets one growth finish before the next one counts what is missing.
int FaceDetector::EnsureSessions(int count) {
    std::lock_guard<std::mutex> growing(growMutex_);
    count = std::min(count, kMostDetectionLanes);
    if (!loaded_ || !api_) return SessionCount();
    const int missing = count - SessionCount();
    if (missing <= 0) return SessionCount();
    // Made several at once (a session's load and warm-up are mostly one thread's work), each put
    // in the list as soon as it is ready.
    std::vector<std::thread> makers;
    // Hands out one ticket per missing session. With 5 missing and 3 makers, tickets 0 to 4 each
    // make one; a maker that draws 5 or more ends.
    std::atomic<int> nextToMake{0};
    const int makersCount = std::min(missing, UsableCores());
    for (int m = 0; m < makersCount; ++m)
        makers.emplace_back([this, missing, &nextToMake] {
            while (!stopGrowing_ && nextToMake++ < missing) {
                OrtSession* made = nullptr;
                try {
                    Ort::ThrowOnError(*api_, api_->CreateSession(env, modelPath_.c_str(), sessionOptions, &made));
                    // Warmed up before it enters the list, so no detection has to pay for the
                    // first runs of a new session.
                    WarmUp(made, 2, nullptr);
                } catch (const std::exception&) {
                    // A failure ends this maker only; the sessions already listed stay, and the
                    // other makers go on.
                    if (made) api_->ReleaseSession(made);
                    return;
                }
                ++sessionsMade_;
                auto lane = std::make_unique<Lane>();
                lane->session = made;
                {
                    std::lock_guard<std::mutex> guard(laneMutex_);
                    lanes_.push_back(std::move(lane));
                    sessionCount_ = static_cast<int>(lanes_.size());
                }
                // A detection waiting for a lane can take this one at once, while the remaining
                // sessions are still being made.
                laneFreed_.notify_all();
            }
        });
    // The makers use nextToMake by reference, so they have to end before it goes out of scope.
    for (std::thread& t : makers) t.join();
    return SessionCount();
}

// Asks for more sessions without waiting for them: the growth runs on grower_ while detections
// continue on the lanes there are.
void FaceDetector::RequestSessions(int count) {
    std::lock_guard<std::mutex> asked(requestMutex_);
    count = std::min(count, reachableSessions_);
    if (stopGrowing_ || count <= SessionCount()) return;
    // A request only raises the target: 3 after 5 leaves it at 5.
    requestedSessions_ = std::max(requestedSessions_, count);
    if (growerRunning_) return;  // the running thread takes the new count in its next round
    // Assigning to a thread that is still joinable would end the program. The join under
    // requestMutex_ cannot block for long: the old thread cleared growerRunning_ under this mutex,
    // released it and takes it no more.
    if (grower_.joinable()) grower_.join();  // one that ended
    growerRunning_ = true;
    grower_ = std::thread([this] {
        for (;;) {
            int wanted = 0;
            {
                // The target is read under the mutex but the growth runs without it, so new
                // requests can come in meanwhile.
                std::lock_guard<std::mutex> round(requestMutex_);
                wanted = requestedSessions_;
                if (stopGrowing_ || SessionCount() >= wanted) {
                    // Cleared under the same lock as the test above. A request therefore either
                    // comes before it and its count is seen, or comes after it and starts a new
                    // thread; none is lost in between.
                    growerRunning_ = false;
                    return;
                }
            }
            const int there = EnsureSessions(wanted);
            std::lock_guard<std::mutex> round(requestMutex_);
            // With 6 wanted and 4 made, both the limit and the target drop to 4. The next round
            // then ends, and later requests for more than 4 no longer try.
            if (there < wanted && !stopGrowing_) {
                // The runtime could not make more: the detections go on on those there are.
                reachableSessions_ = std::max(1, there);
                requestedSessions_ = there;
            }
        }
    });
}

void FaceDetector::StopGrowing() {
    std::thread ending;
    {
        std::lock_guard<std::mutex> asked(requestMutex_);
        stopGrowing_ = true;
        // Taken out under the lock but joined outside it: the grower needs requestMutex_ in each
        // round, so a join with it held would deadlock. A session already in the making is
        // finished first, because the makers look at stopGrowing_ only between two sessions.
        ending = std::move(grower_);
    }
    if (ending.joinable()) ending.join();
    std::lock_guard<std::mutex> asked(requestMutex_);
    // Reset once the thread has ended, so that later requests can grow again.
    requestedSessions_ = 0;
    growerRunning_ = false;
    stopGrowing_ = false;
}

void FaceDetector::TrimSessions(int count) {
    // Stopped before growMutex_ is taken; otherwise this would wait until the whole requested
    // growth is done.
    StopGrowing();
    std::lock_guard<std::mutex> growing(growMutex_);
    // At least the first lane stays, which also keeps begin() + 1 below within the list.
    const size_t keep = static_cast<size_t>(std::max(1, count));
    std::vector<OrtSession*> released;
    {
        std::unique_lock<std::mutex> guard(laneMutex_);
        while (lanes_.size() > keep) {
            // Never the first session (`session` names it); another one that is not detecting.
            auto idle = lanes_.end();
            // Waiting gives laneMutex_ up, so running detections can finish and free their lanes.
            // When the wait ends the lock is held again, so the lane found is still idle and the
            // iterator still valid at the erase.
            laneFreed_.wait(guard, [&] {
                idle = std::find_if(lanes_.begin() + 1, lanes_.end(),
                                    [](const std::unique_ptr<Lane>& lane) { return !lane->busy; });
                return idle != lanes_.end();
            });
            released.push_back((*idle)->session);
            lanes_.erase(idle);
        }
        sessionCount_ = static_cast<int>(lanes_.size());
    }
    // Released after laneMutex_ is given up, so that detections do not wait for the runtime's
    // clean-up.
    for (OrtSession* s : released)
        if (s && api_) api_->ReleaseSession(s);
}

double FaceDetector::DetectionSeconds() const {
    std::lock_guard<std::mutex> guard(laneMutex_);
    return detectionSeconds_;
}

void FaceDetector::NoteDetectionTime(double seconds) {
    // A running mean over about the last 16 detections: it follows the machine's load and the
    // clip's frame size without jumping with one frame.
    detectionSeconds_ = detectionSeconds_ > 0 ? detectionSeconds_ + (seconds - detectionSeconds_) / 16 : seconds;
}

// A lane taken for one detection and given back when the scope ends; waits while every lane is
// busy.
class FaceDetector::LaneUse {
public:
    explicit LaneUse(FaceDetector& detector) : detector_(detector) {
        std::unique_lock<std::mutex> guard(detector_.laneMutex_);
        // The condition both looks for a lane and remembers it. It runs under the mutex, and the
        // lane is marked busy before the mutex is released, so two detections cannot take the same
        // one. DetectBatch checks beforehand that there is a session, as an empty list would leave
        // nothing to wait for.
        detector_.laneFreed_.wait(guard, [this] {
            for (const std::unique_ptr<Lane>& lane : detector_.lanes_)
                if (!lane->busy) {
                    lane_ = lane.get();
                    return true;
                }
            return false;
        });
        lane_->busy = true;
    }
    ~LaneUse() {
        {
            std::lock_guard<std::mutex> guard(detector_.laneMutex_);
            lane_->busy = false;
        }
        // Every waiter looks: a detection waiting for a lane, or TrimSessions for one to let go.
        detector_.laneFreed_.notify_all();
    }
    LaneUse(const LaneUse&) = delete;
    LaneUse& operator=(const LaneUse&) = delete;
    Lane& operator*() const { return *lane_; }

private:
    FaceDetector& detector_;
    // Stays valid while the list grows, because the list holds pointers to lanes and not the lanes
    // themselves; TrimSessions leaves busy lanes alone.
    Lane* lane_ = nullptr;
};

bool FaceDetector::Detect(const cv::Mat& frame, std::vector<FaceDetection>& faces) {
    std::vector<cv::Mat> images{frame};
    std::vector<std::vector<FaceDetection>> results;
    // On failure `faces` keeps what the caller had in it.
    if (!DetectBatch(images, results)) return false;
    faces = std::move(results.front());
    return true;
}

cv::Mat FaceDetector::MakeBlob(const std::vector<cv::Mat>& letterboxed) const {
    cv::Mat blob;
    MakeBlob(letterboxed, blob);
    return blob;
}

void FaceDetector::MakeBlob(const std::vector<cv::Mat>& letterboxed, cv::Mat& blob) const {
    const cv::Size size(inputWidth, inputHeight);
    // The fast path needs every picture to be 8-bit with three channels and exactly the input
    // size, since it reads the bytes without checks. Anything else goes through OpenCV, which
    // resizes and converts.
    bool direct = !letterboxed.empty();
    for (const cv::Mat& picture : letterboxed)
        direct = direct && picture.type() == CV_8UC3 && picture.size() == size;
    if (!direct) {
        cv::dnn::blobFromImages(letterboxed, blob, 1.0 / 255.0, size, cv::Scalar(0, 0, 0, 0), false,
                                false, CV_32F);
        return;
    }
    // The same values as OpenCV's blob (channels 0, 1, 2 as they come: the frames are R, G, B,
    // the order the model was trained on; each byte times 1/255 in single precision), written in
    // one pass into memory kept from frame to frame.
    const int sizes[4] = {static_cast<int>(letterboxed.size()), 3, inputHeight, inputWidth};
    // Allocates only when the size changes, so a lane's blob is reused from frame to frame.
    blob.create(4, sizes, CV_32F);
    const float scale = static_cast<float>(1.0 / 255.0);
    const size_t plane = static_cast<size_t>(inputHeight) * inputWidth;
    for (size_t i = 0; i < letterboxed.size(); ++i) {
        const cv::Mat& picture = letterboxed[i];
        // The values lie picture by picture and, within a picture, channel by channel. At 640 x
        // 640 a plane has 409600 values, so picture 1 starts at 1228800 and its channel 2 lies
        // 819200 further on.
        float* first = blob.ptr<float>() + i * 3 * plane;
        // Each row writes cells of its own, so the parallel stripes (about 4) need no lock.
        cv::parallel_for_(cv::Range(0, inputHeight), [&](const cv::Range& range) {
            for (int y = range.start; y < range.end; ++y) {
                const uint8_t* row = picture.ptr<uint8_t>(y);
                float* p0 = first + static_cast<size_t>(y) * inputWidth;
                float* p1 = p0 + plane;
                float* p2 = p1 + plane;
                for (int x = 0; x < inputWidth; ++x) {
                    p0[x] = static_cast<float>(row[3 * x]) * scale;
                    p1[x] = static_cast<float>(row[3 * x + 1]) * scale;
                    p2[x] = static_cast<float>(row[3 * x + 2]) * scale;
                }
            }
        }, 4);
    }
}

// Appends one list of faces per image, in the order of the images; `results` should come in empty,
// as Detect passes it, since it reads the first entry. Refused input and unusable output maps
// return false, while an error of the runtime is thrown.
bool FaceDetector::DetectBatch(const std::vector<cv::Mat>& images,
                               std::vector<std::vector<FaceDetection>>& results) {
    // Nothing reaches the runtime without a loaded model, and only input the tensors can hold.
    if (!loaded_ || !api_ || SessionCount() == 0 || inputNames.size() != 1 || outputNames.size() != 3)
        return false;
    if (images.empty() || images.size() > static_cast<size_t>(batch)) return false;
    for (const cv::Mat& image : images)
        if (image.empty() || image.type() != CV_8UC3) return false;
    const Ort::Api& api = *api_;

    // The paddings have to start at 0: KeepRatioGeometry sets at most one of them.
    int newHeight = 0, newWidth = 0, padHeight = 0, padWidth = 0;
    // The geometry of the first image serves the whole batch, so the images have to share its
    // proportions.
    KeepRatioGeometry(images.front().size(), newHeight, newWidth, padHeight, padWidth);
    // A frame so thin that its content has no row (or column) in the network input.
    if (newHeight <= 0 || newWidth <= 0) return false;

    // The letterboxed pictures (as Preprocess makes them) and the blob, in the lane's memory kept
    // from one frame to the next: fresh large buffers for every frame cost more than the letterbox
    // itself.
    const LaneUse use(*this);
    Lane& lane = *use;
    // Started once the lane is there, so the time spent waiting for one does not count as
    // detection time.
    const auto started = std::chrono::steady_clock::now();
    std::vector<cv::Mat> letterboxed;
    const cv::Size target(inputWidth, inputHeight);
    if (lane.letterboxBuffers.size() < images.size()) lane.letterboxBuffers.resize(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // A frame that already has the input size is used as it is; the Mat shares its pixels,
        // nothing is copied.
        if (images[i].size() == target) {
            letterboxed.push_back(images[i]);
        } else {
            LetterboxParams unused;
            LetterboxInto(images[i], lane.letterboxBuffers[i], unused, target,
                          cv::Scalar(114, 114, 114), lane.resizeScratch);
            letterboxed.push_back(lane.letterboxBuffers[i]);
        }
    }
    // The tensor has a fixed number of pictures, so a short batch is filled up with black ones.
    // Their output is never decoded, because the loop below runs over `images` only.
    while (letterboxed.size() < static_cast<size_t>(batch))
        letterboxed.push_back(cv::Mat::zeros(inputHeight, inputWidth, CV_8UC3));
    MakeBlob(letterboxed, lane.blob);
    cv::Mat& blob = lane.blob;

    const int64_t n = ShapeProduct(inputShape);
    // The runtime will read n floats from the blob. A model with a fixed input size other than
    // inputHeight x inputWidth is refused here.
    if (n <= 0 || static_cast<size_t>(n) != blob.total()) return false;
    Owned<OrtValue> input(api_, api.ReleaseValue);
    // The tensor uses the blob's memory without a copy, one more reason to keep the lane until the
    // run is over.
    Ort::ThrowOnError(api, api.CreateTensorWithDataAsOrtValue(
                               memoryInfo, blob.ptr<float>(), static_cast<size_t>(n) * sizeof(float),
                               inputShape.data(), inputShape.size(), Ort::kElementFloat,
                               input.out()));
    RunOutputs outputs(api_);
    const OrtValue* inputs[1] = {input.get()};
    Ort::ThrowOnError(api, api.Run(lane.session, nullptr, inputNames.data(), inputs, 1,
                                   outputNames.data(), 3, outputs.values));

    // Four box sides of regMax bins, the class scores, and 5 landmarks of 3 values. With regMax 16
    // and one class: 64 + 1 + 15 = 80.
    const int64_t channelsNeeded = 4 * regMax + classCount + 15;
    float* data[3] = {nullptr, nullptr, nullptr};
    int64_t perImage[3] = {0, 0, 0};
    bool usable = true;
    std::vector<std::vector<int64_t>> shapes(3);
    for (int k = 0; k < 3; ++k) {
        void* p = nullptr;
        Ort::ThrowOnError(api, api.GetTensorMutableData(outputs.values[k], &p));
        data[k] = static_cast<float*>(p);
        Owned<OrtTensorTypeAndShapeInfo> info(api_, api.ReleaseTensorTypeAndShapeInfo);
        Ort::ThrowOnError(api, api.GetTensorTypeAndShape(outputs.values[k], info.out()));
        int elementType = 0;
        Ort::ThrowOnError(api, api.GetTensorElementType(info.get(), &elementType));
        shapes[k] = TensorShape(api, info.get());
        const std::vector<int64_t>& shape = shapes[k];
        // Every cell is read up to its last landmark channel: refuse maps that do not hold them.
        if (elementType != Ort::kElementFloat || shape.size() != 4 ||
            shape[0] < static_cast<int64_t>(images.size()) || shape[1] < channelsNeeded ||
            shape[2] <= 0 || shape[3] <= 0 || shape[1] > INT32_MAX || shape[2] > INT32_MAX ||
            shape[3] > INT32_MAX) {
            // Goes on with the next output, so that the shapes of all three are recorded even when
            // one is refused.
            usable = false;
            continue;
        }
        // The distance between two images in the output: {2, 80, 80, 80} gives 1024000 / 2 =
        // 512000 values. A product that is too large comes back as -1 and ends as 0 or less, which
        // is refused below.
        perImage[k] = ShapeProduct(shape) / shape[0];
        if (perImage[k] <= 0) usable = false;
    }
    {
        std::lock_guard<std::mutex> guard(laneMutex_);
        // Detections on other lanes write the same member, so it is set under the mutex.
        outputShapes = shapes;
        // The time covers letterboxing, the blob and the run, but not the decoding below, and is
        // shared out among the images.
        if (usable)
            NoteDetectionTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() /
                              static_cast<double>(images.size()));
    }
    if (!usable) return false;

    for (size_t i = 0; i < images.size(); ++i) {
        const int rows = images[i].rows, cols = images[i].cols;
        // Source pixels per pixel of letterboxed content: 1080 rows shown in 360 give 3.
        const float ratioHeight = static_cast<float>(rows) / static_cast<float>(newHeight);
        const float ratioWidth = static_cast<float>(cols) / static_cast<float>(newWidth);
        std::vector<cv::Rect> boxes;
        std::vector<float> scores;
        std::vector<std::vector<cv::Point>> landmarkLists;
        for (int k = 0; k < 3; ++k) {
            const int sizes[4] = {1, static_cast<int>(shapes[k][1]),
                                  static_cast<int>(shapes[k][2]),
                                  static_cast<int>(shapes[k][3])};
            // A view into the runtime's memory, valid while `outputs` lives. All three maps add to
            // the same lists, so that the suppression can compare boxes found at different scales.
            cv::Mat view(4, sizes, CV_32F, data[k] + static_cast<int64_t>(i) * perImage[k]);
            DecodeOutput(view, boxes, scores, landmarkLists, rows, cols, ratioHeight, ratioWidth,
                         padHeight, padWidth);
        }
        // A box wholly outside the frame comes out with a negative width or height. The
        // suppression counts its overlap with any box of smaller area as complete, so it would
        // remove real faces; such boxes cover no pixel of the frame and are left out.
        size_t usableCount = 0;
        for (size_t j = 0; j < boxes.size(); ++j) {
            if (boxes[j].width < 0 || boxes[j].height < 0) continue;
            // Closes the gaps in place. The three lists are moved together because an index has to
            // mean the same detection in each of them.
            if (usableCount != j) {
                boxes[usableCount] = boxes[j];
                scores[usableCount] = scores[j];
                landmarkLists[usableCount] = std::move(landmarkLists[j]);
            }
            ++usableCount;
        }
        boxes.resize(usableCount);
        scores.resize(usableCount);
        landmarkLists.resize(usableCount);
        std::vector<int> kept;
        // `kept` receives indexes into the lists, not boxes; they pick the matching score and
        // landmarks below.
        cv::dnn::NMSBoxes(boxes, scores, confThreshold, nmsThreshold, kept, 1.0f, 0);
        std::vector<FaceDetection> faces;
        faces.reserve(kept.size());
        for (int index : kept) {
            FaceDetection face;
            face.confidence = scores[index];
            face.box = boxes[index];
            face.landmarks = landmarkLists[index];
            faces.push_back(std::move(face));
        }
        results.push_back(std::move(faces));
    }
    // An image without a face adds an empty list, so finding nothing still counts as success.
    return !results.empty();
}

void FaceDetector::DecodeOutput(const cv::Mat& map, std::vector<cv::Rect>& boxes,
                                std::vector<float>& scores,
                                std::vector<std::vector<cv::Point>>& landmarkLists,
                                int frameHeight, int frameWidth, float ratioHeight,
                                float ratioWidth, int padHeight, int padWidth) const {
    const int H = map.size[2];
    const int W = map.size[3];
    // Cells per channel: the value of channel c for a cell is at c * A + cell.
    const size_t A = static_cast<size_t>(H) * W;
    const float* data = map.ptr<float>();
    // Input pixels per cell: a map of 80 rows for an input of 640 gives 8.
    const float s = static_cast<float>(
        static_cast<int>(std::ceil(static_cast<float>(inputHeight) / static_cast<float>(H))));
    const int scoreChannel = 4 * regMax;
    const int landmarkChannel = 4 * regMax + classCount;
    std::vector<float> bins(regMax), probabilities(regMax);
    const float padW = static_cast<float>(padWidth), padH = static_cast<float>(padHeight);
    for (int row = 0; row < H; ++row) {
        for (int col = 0; col < W; ++col) {
            const size_t cell = static_cast<size_t>(row) * W + col;
            // A start value far below zero, whose logistic value is 0. The largest raw class value
            // is also the one with the largest score, so a single exp per cell is enough.
            float raw = -10000.0f;
            for (int c = 0; c < classCount; ++c)
                raw = std::max(raw, data[(scoreChannel + c) * A + cell]);
            const float score = 1.0f / (1.0f + std::exp(-raw));
            // Skips the cell before the costlier box and landmark steps; written as a negation, it
            // drops a NaN score too.
            if (!(score > confThreshold)) continue;

            float distance[4];
            for (int side = 0; side < 4; ++side) {
                for (int m = 0; m < regMax; ++m) bins[m] = data[(side * regMax + m) * A + cell];
                Softmax(bins.data(), probabilities.data(), regMax);
                float expected = 0.0f;
                // The distance to a side is the mean of a distribution over the bins: half the
                // weight on bin 3 and half on bin 4 gives 3.5, at 8 pixels a cell 28 pixels.
                for (int m = 0; m < regMax; ++m) expected += m * probabilities[m];
                distance[side] = s * expected;
            }
            // Column 10 at 8 pixels a cell has its centre at 84. With a left distance of 28, no
            // side bar and a ratio of 3, x0 is (84 - 28) * 3 = 168 in the frame. In row 40 the
            // centre is at 324; a top bar of 140 leaves 184, which is 552 in the frame.
            const float cx = (col + 0.5f) * s;
            const float cy = (row + 0.5f) * s;
            const float x0 = std::max(0.0f, (cx - distance[0] - padW) * ratioWidth);
            const float y0 = std::max(0.0f, (cy - distance[1] - padH) * ratioHeight);
            const float x1 = std::min(static_cast<float>(frameWidth - 1),
                                      (cx + distance[2] - padW) * ratioWidth);
            const float y1 = std::min(static_cast<float>(frameHeight - 1),
                                      (cy + distance[3] - padH) * ratioHeight);
            boxes.emplace_back(static_cast<int>(x0), static_cast<int>(y0),
                               static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
            scores.push_back(score);

            std::vector<cv::Point> points;
            points.reserve(5);
            for (int p = 0; p < 5; ++p) {
                // Each landmark has three channels, of which the first two, x and y, are read
                // here. The offsets count in half cells from the cell's corner: kx = 0.25 in
                // column 10 gives (0.5 + 10) * 8 = 84, the centre. The points are not clamped, so
                // they can lie outside the frame.
                const float kx = data[(landmarkChannel + 3 * p) * A + cell];
                const float ky = data[(landmarkChannel + 3 * p + 1) * A + cell];
                const float x = ((2.0f * kx + col) * s - padW) * ratioWidth;
                const float y = ((2.0f * ky + row) * s - padH) * ratioHeight;
                points.emplace_back(static_cast<int>(x), static_cast<int>(y));
            }
            landmarkLists.push_back(std::move(points));
        }
    }
}

void FaceDetector::Softmax(const float* values, float* out, int count) {
    if (count <= 0) return;
    // Shifting by the largest value gives the same distribution and keeps exp from overflowing.
    float largest = values[0];
    for (int i = 1; i < count; ++i) largest = std::max(largest, values[i]);
    // The largest value contributes exp(0) = 1, so for finite input the sum is at least 1 and the
    // division cannot be by zero. Two values of 1000 give 0.5 each.
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) {
        out[i] = std::exp(values[i] - largest);
        sum += out[i];
    }
    for (int i = 0; i < count; ++i) out[i] /= sum;
}

// Computes the size of the picture's content inside the network input and the bar before it. It
// writes only the padding of the side that has bars, so the caller sets both to 0 first. Square
// frames, and any frame when keepRatio is off, fill the whole input.
void FaceDetector::KeepRatioGeometry(const cv::Size& frameSize, int& newHeight, int& newWidth,
                                     int& padHeight, int& padWidth) const {
    const int rows = frameSize.height, cols = frameSize.width;
    newHeight = inputHeight;
    newWidth = inputWidth;
    if (keepRatio && rows != cols) {
        const float hw = static_cast<float>(rows) / static_cast<float>(cols);
        if (hw > 1.0f) {
            newHeight = inputHeight;
            newWidth = static_cast<int>(inputWidth / hw);
            padWidth = static_cast<int>((inputWidth - newWidth) * 0.5);
        } else {
            // 1920 x 1080 into 640 x 640: 640 * 0.5625 = 360 rows and a bar of 140. The cut to a
            // whole number can give 0 for a very thin frame (1 row by 2000 columns), which
            // DetectBatch refuses.
            newHeight = static_cast<int>(inputHeight * hw);
            newWidth = inputWidth;
            padHeight = static_cast<int>((inputHeight - newHeight) * 0.5);
        }
    }
}

cv::Mat FaceDetector::ResizeKeepRatio(const cv::Mat& frame, int& newHeight, int& newWidth,
                                      int& padHeight, int& padWidth) const {
    KeepRatioGeometry(frame.size(), newHeight, newWidth, padHeight, padWidth);
    cv::Mat resized;
    if (keepRatio && frame.rows != frame.cols) {
        cv::resize(frame, resized, cv::Size(newWidth, newHeight), 0, 0, cv::INTER_LINEAR);
        cv::Mat out;
        // One side fills the input, so only the other gets bars. The bar after the content takes
        // the odd pixel: 365 rows in 640 leave 137 above and 138 below.
        if (newWidth != inputWidth)
            cv::copyMakeBorder(resized, out, 0, 0, padWidth, inputWidth - newWidth - padWidth,
                               cv::BORDER_CONSTANT, cv::Scalar::all(0));
        else
            cv::copyMakeBorder(resized, out, padHeight, inputHeight - newHeight - padHeight, 0, 0,
                               cv::BORDER_CONSTANT, cv::Scalar::all(0));
        return out;
    }
    cv::resize(frame, resized, cv::Size(inputWidth, inputHeight), 0, 0, cv::INTER_LINEAR);
    return resized;
}

void FaceDetector::Preprocess(const std::vector<cv::Mat>& images, std::vector<cv::Mat>& letterboxed,
                              std::vector<LetterboxParams>& params) const {
    // The pictures are replaced but `params` is only appended to, so the caller passes it empty to
    // keep the two lists in step.
    letterboxed.clear();
    const cv::Size target(inputWidth, inputHeight);
    for (const cv::Mat& image : images) {
        if (image.cols == inputWidth && image.rows == inputHeight) {
            letterboxed.push_back(image);
            params.emplace_back(1, 1, 0, 0);
        } else {
            // New for each image: the list shares the picture's pixels, and a buffer reused for
            // the next image would overwrite them.
            cv::Mat picture, scratch;
            LetterboxParams p;
            LetterboxInto(image, picture, p, target, cv::Scalar(114, 114, 114), scratch);
            letterboxed.push_back(picture);
            params.push_back(p);
        }
    }
    while (letterboxed.size() < static_cast<size_t>(batch)) {
        letterboxed.push_back(cv::Mat::zeros(inputHeight, inputWidth, CV_8UC3));
        // The black filler pictures get neutral parameters, so both lists keep one entry per
        // picture of the batch.
        params.emplace_back(1, 1, 0, 0);
    }
}
