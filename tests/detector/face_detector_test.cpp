/*
 * Follows a frame's way through the face detector: finding the runtime library, loading a model,
 * preparing the input, decoding the outputs into faces, and choosing the model file. The models
 * are small generated ones whose outputs are known, so boxes, landmarks and scores can be compared
 * exactly. Most tests build their own detector, while some change state of the whole process, such
 * as environment variables, the current folder or the captured output streams. Where the runtime
 * has to start in a different environment, a probe program runs as a child process.
 */
#include "detector/face_detector.h"
#include "detector/ort_api.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>
#include <chrono>

#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include "detector_test_support.h"
#include "test_support.h"

namespace {

// Compared as a whole with the captured output, so the order of the lines and their line breaks
// count.
const char* const kCpuLines =
    "Your ORT build without GPU. Change to CPU.\n"
    "************* Infer model on CPU! *************\n";

struct ReadResult {
    bool ok;
    std::string printed;
};

// Keeps the detector's lines out of the test log and hands them back for comparison. GoogleTest
// allows one capture of the standard output at a time, so a caller must not have one open already.
ReadResult Read(FaceDetector& detector, const std::string& path) {
    testing::internal::CaptureStdout();
    const bool ok = detector.ReadModel(path);
    return {ok, testing::internal::GetCapturedStdout()};
}

// The models fix scores before the logistic, so the expected confidence is worked out here without
// the detector's own code: a logit of 0 gives 0.5.
float Sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

// A box and its landmarks in pixels of the original frame, with the score as the model emits it,
// before the logistic.
struct ExpectedFace {
    cv::Rect box;
    std::vector<cv::Point> landmarks;
    float logit;
};

void ExpectFaces(const std::vector<FaceDetection>& faces, const std::vector<ExpectedFace>& expected) {
    // A fatal failure leaves only this helper, not the test that called it; it stops the loop
    // below from indexing past the shorter list. Faces are compared by position, so their order is
    // checked too.
    ASSERT_EQ(faces.size(), expected.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        SCOPED_TRACE("face " + std::to_string(i));
        EXPECT_EQ(faces[i].box, expected[i].box);
        EXPECT_EQ(faces[i].landmarks, expected[i].landmarks);
        EXPECT_FLOAT_EQ(faces[i].confidence, Sigmoid(expected[i].logit));
    }
}

// ---------------------------------------------------------------------------------------------
// The runtime library

TEST(OrtRuntime, LoadsVersion15TableOfTheProgramFolderLibrary) {
    const Ort::Api* api = Ort::GetApi();
    ASSERT_NE(api, nullptr) << Ort::RuntimeError();
    EXPECT_STREQ(api->version, "1.30.0");
    EXPECT_NE(api->AppendExecutionProviderCuda, nullptr);
}

TEST(OrtRuntime, MissingOrForeignLibraryGivesAReasonNotACrash) {
    Ort::Api api{};
    std::string error;
    EXPECT_FALSE(Ort::LoadApi("/nonexistent/libonnxruntime.so.1", api, error));
    EXPECT_NE(error.find("cannot be loaded"), std::string::npos) << error;
    // The maths library loads without trouble but has no ONNX Runtime entry point, which separates
    // this reason from a file that cannot be opened.
    EXPECT_FALSE(Ort::LoadApi("libm.so.6", api, error));
    EXPECT_NE(error.find("is not ONNX Runtime"), std::string::npos) << error;
}

TEST(OrtRuntime, FailedCallBecomesExceptionWithMessageAndCode) {
    const Ort::Api* api = Ort::GetApi();
    ASSERT_NE(api, nullptr);
    try {
        // A status made by hand stands for a failed call. The C interface reports success as a
        // null status, which is why null must not throw below.
        Ort::ThrowOnError(*api, api->CreateStatus(2, "bad argument here"));
        FAIL() << "no exception";
    } catch (const Ort::Exception& e) {
        EXPECT_STREQ(e.what(), "bad argument here");
        EXPECT_EQ(e.GetOrtErrorCode(), 2);
    }
    EXPECT_NO_THROW(Ort::ThrowOnError(*api, nullptr));
}

TEST(OrtRuntime, ProgramWithoutTheLibraryReportsItAndDetectsNothing) {
    // A child process is needed because the loader reads LD_LIBRARY_PATH when a program starts.
    // The pipe carries only the standard output, so the error stream is joined to it to catch the
    // message wherever it is written.
    FILE* pipe = popen("env -u LD_LIBRARY_PATH " VP_NO_RUNTIME_PROBE " 2>&1", "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe)) output += buffer;
    const int status = pclose(pipe);
    // The probe must also end normally: a missing library turns detection off but does not stop
    // the program.
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("AI face detector unavailable: ONNX Runtime library libonnxruntime.so.1 "
                          "cannot be loaded"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("loaded=0 detected=0 processed=0"), std::string::npos) << output;
}

// Starting the runtime writes nothing under the home folder (its telemetry wrote a device id and
// a database under ~/.cache on every start).
TEST(FaceDetector, StartingTheRuntimeWritesNothingInTheHomeFolder) {
    vptest::TempDir home;
    // Both variables are removed so that the tester's own settings cannot hide a write: a cache
    // folder set elsewhere would move the files out of the watched home, and a telemetry switch
    // would stop them being made.
    const std::string command = "env -u XDG_CACHE_HOME -u ORT_DISABLE_TELEMETRY HOME='" + home.path() + "' " +
                                VP_RUNTIME_START_PROBE + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe)) output += buffer;
    EXPECT_EQ(pclose(pipe), 0) << output;
    // If the runtime never started, an empty home folder would prove nothing, so the test is
    // skipped and not passed.
    if (output.find("started=1") == std::string::npos) GTEST_SKIP() << "the runtime library is absent: " << output;
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
        written.push_back(entry.path().string());
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(written.empty()) << written.front();
}

// ---------------------------------------------------------------------------------------------
// Loading

TEST(FaceDetectorLoad, LoadsWarmsUpAndAsksOutputsInOrder120) {
    FaceDetector detector;
    const ReadResult r = Read(detector, dtest::Model("mapping.onnx"));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(detector.IsLoaded());
    EXPECT_EQ(detector.inputCount, 1u);
    EXPECT_EQ(detector.outputCount, 3u);
    ASSERT_EQ(detector.inputNames.size(), 1u);
    EXPECT_STREQ(detector.inputNames[0], "images");
    ASSERT_EQ(detector.outputNames.size(), 3u);
    // Outputs are asked for in the order 1, 2, 0, and the detector's names and shapes both keep
    // that order: index 0 is the model's out1, not its first output.
    EXPECT_STREQ(detector.outputNames[0], "out1");
    EXPECT_STREQ(detector.outputNames[1], "out2");
    EXPECT_STREQ(detector.outputNames[2], "out0");
    EXPECT_EQ(detector.inputShape, (std::vector<int64_t>{1, 3, 640, 640}));
    // Declared shape of model output 1 (the 80-cell map of this model).
    EXPECT_EQ(detector.outputShapes[0], (std::vector<int64_t>{1, 80, 80, 80}));
    EXPECT_EQ(detector.inputElementType, 1);
    EXPECT_EQ(detector.outputElementType, 1);
    EXPECT_FALSE(detector.dynamicShape);
}

// Sessions asked for without waiting are made on the detector's own thread; once there, asking
// again (waiting or not) makes none, a trim lets the extra ones go, and a later ask makes them
// again. A detector destroyed while it makes sessions stops making them.
TEST(FaceDetectorLoad, SessionsAskedForAreMadeBesideTheCallerOnce) {
    std::unique_ptr<FaceDetector> detector = dtest::Loaded(dtest::Model("mapping.onnx"));
    ASSERT_TRUE(detector);
    // SessionCount is what exists now, while SessionsMade only grows. Five are made in all by the
    // first request; after the trim, growing to 4 makes two more, hence 7 further down, which
    // holds only while loading makes two.
    ASSERT_EQ(detector->SessionCount(), FaceDetector::kSessionsAtLoad);
    EXPECT_EQ(detector->SessionsMade(), FaceDetector::kSessionsAtLoad);
    detector->RequestSessions(5);
    // Polls for at most 600 x 100 ms, one minute, so a thread that never delivers fails the next
    // check and does not hang the run.
    for (int waited = 0; waited < 600 && detector->SessionCount() < 5; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(detector->SessionCount(), 5);
    detector->RequestSessions(5);
    detector->RequestSessions(3);
    // All five exist by now, so this returns at once; the total below shows that neither the
    // repeated request nor the smaller one made a session.
    EXPECT_EQ(detector->EnsureSessions(5), 5);
    EXPECT_EQ(detector->SessionsMade(), 5);
    detector->TrimSessions(FaceDetector::kSessionsAtLoad);
    EXPECT_EQ(detector->SessionCount(), FaceDetector::kSessionsAtLoad);
    EXPECT_EQ(detector->EnsureSessions(4), 4);
    EXPECT_EQ(detector->SessionsMade(), 7);
    detector->RequestSessions(16);
    // Destroys the detector right after a large request, when its thread may still be making
    // sessions. The test passes if this returns without a hang or a crash.
    detector.reset();
}

// The session gets the detector's runtime settings: by default the highest graph optimisation
// level with sleeping worker threads and no memory pattern; every level, either spinning setting
// and either memory setting load and detect the same faces.
TEST(FaceDetectorLoad, RuntimeSettingsLoadAndDetectTheSameFaces) {
    {
        FaceDetector fresh;
        EXPECT_EQ(fresh.graphOptimizationLevel, Ort::kEnableAll);
        EXPECT_FALSE(fresh.threadsSpin);
        EXPECT_FALSE(fresh.memoryPattern);
    }
    const cv::Mat frame(1080, 1920, CV_8UC3, cv::Scalar::all(90));
    std::vector<FaceDetection> first;
    // Four levels with three variants each give twelve loads. A variant switches on spinning or
    // the memory pattern or neither, never both.
    for (int level : std::vector<int>{0, 1, Ort::kEnableExtended, Ort::kEnableAll})
        for (int variant = 0; variant < 3; ++variant) {
            const bool spin = variant == 1, pattern = variant == 2;
            SCOPED_TRACE("level " + std::to_string(level) + (spin ? " spinning" : " sleeping") +
                         (pattern ? ", memory pattern" : ""));
            FaceDetector detector;
            detector.graphOptimizationLevel = level;
            detector.threadsSpin = spin;
            detector.memoryPattern = pattern;
            ASSERT_TRUE(Read(detector, dtest::Model("mapping.onnx")).ok);
            std::vector<FaceDetection> faces;
            ASSERT_TRUE(detector.Detect(frame, faces));
            // Without this check an empty result would leave `first` empty, the next combination
            // would become the reference, and the comparison would be skipped without notice.
            ASSERT_FALSE(faces.empty());
            // The first combination, level 0 with sleeping threads and no memory pattern, is the
            // reference for the other eleven.
            if (first.empty()) {
                first = faces;
                continue;
            }
            ASSERT_EQ(faces.size(), first.size());
            for (size_t i = 0; i < faces.size(); ++i) {
                EXPECT_EQ(faces[i].box, first[i].box);
                EXPECT_EQ(faces[i].landmarks, first[i].landmarks);
                EXPECT_FLOAT_EQ(faces[i].confidence, first[i].confidence);
            }
        }
}

TEST(FaceDetectorLoad, RefusesModelWithOneOutput) {
    FaceDetector detector;
    const ReadResult r = Read(detector, dtest::Model("one_output.onnx"));
    EXPECT_FALSE(r.ok);
    // A session exists, but detection does not reach it.
    std::vector<FaceDetection> faces(2);
    EXPECT_FALSE(detector.Detect(cv::Mat(640, 640, CV_8UC3, cv::Scalar::all(0)), faces));
    // A refused call leaves the caller's list as it was; the two entries put in beforehand would
    // be gone if it had been cleared.
    EXPECT_EQ(faces.size(), 2u);
}

// By default the standard output gets only what makes a model unusable; the progress lines (the
// device, the warm-up) come with logProgress, which the environment variable turns on.
TEST(FaceDetectorLoad, OnlyProblemsArePrintedUnlessProgressIsAskedFor) {
    vptest::TempDir dir;
    const std::string warm = "Start warming up\nWarm up done !\n";
    const std::string oneOutput =
        "This model has 1output(s), which is not a face detection model. Please check your model name or path!\n";
    // With progress on, the one-output model prints the device lines but no warm-up, so outputs
    // are counted before warming up. The data file is never created in the temporary folder: such
    // a load fails without a line of its own, and the caller has only the returned false to go by.
    const struct {
        std::string model;
        bool progress;
        bool ok;
        std::string printed;
    } cases[] = {
        {dtest::Model("mapping.onnx"), false, true, ""},
        {dtest::Model("mapping.onnx"), true, true, kCpuLines + warm},
        {dtest::Model("one_output.onnx"), false, false, oneOutput},
        {dtest::Model("one_output.onnx"), true, false, kCpuLines + oneOutput},
        {dir.file("data6l.dat"), false, false, ""},
        {dir.file("data6l.dat"), true, false, kCpuLines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model + (c.progress ? " with progress" : ""));
        FaceDetector detector;
        detector.logProgress = c.progress;
        const ReadResult r = Read(detector, c.model);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.printed, c.printed);
    }
    // Only the exact lower-case "info" switches progress on; other spellings and other level names
    // count as off.
    const struct {
        const char* value;  // null: unset
        bool progress;
    } variables[] = {{nullptr, false}, {"", false}, {"info", true}, {"INFO", false}, {"debug", false}};
    for (const auto& v : variables) {
        SCOPED_TRACE(v.value ? v.value : "(unset)");
        std::unique_ptr<vptest::ScopedEnv> set;
        if (v.value) set = std::make_unique<vptest::ScopedEnv>(FaceDetector::kProgressLogVariable, v.value);
        else unsetenv(FaceDetector::kProgressLogVariable);
        // The variable is read while a detector is constructed, so it has to be set before this
        // temporary is made; a detector that already exists keeps its setting.
        EXPECT_EQ(FaceDetector().logProgress, v.progress);
    }
}

// Without the GPU provider's libraries beside the runtime the GPU is not tried, so the runtime
// writes no error about them; the CPU lines on the standard output stay.
TEST(FaceDetectorLoad, NoGpuProviderLibrariesNoRuntimeError) {
    const Ort::Api* api = Ort::GetApi();
    ASSERT_NE(api, nullptr) << Ort::RuntimeError();
    EXPECT_FALSE(api->folder.empty());
    if (Ort::GpuProviderLibrariesPresent(api->folder)) GTEST_SKIP() << "a GPU provider lies beside the runtime";
    FaceDetector detector;
    detector.logProgress = true;
    // The runtime writes its own log to the error stream. GoogleTest captures the two streams
    // separately, so this capture can stay open while Read captures the standard output.
    testing::internal::CaptureStderr();
    const ReadResult r = Read(detector, dtest::Model("free_batch.onnx"));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.printed.find("Your ORT build without GPU. Change to CPU."), 0u) << r.printed;
    EXPECT_EQ(errors.find("providers_shared"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;
}

TEST(FaceDetectorLoad, GpuProviderNeedsBothProviderLibrariesBesideTheRuntime) {
    vptest::TempDir dir;
    EXPECT_FALSE(Ort::GpuProviderLibrariesPresent(""));
    EXPECT_FALSE(Ort::GpuProviderLibrariesPresent(dir.path()));
    // One byte is enough, as only the presence of the files is checked and not whether they load.
    // The shared library alone must not count.
    std::ofstream(dir.file("libonnxruntime_providers_shared.so")) << "x";
    EXPECT_FALSE(Ort::GpuProviderLibrariesPresent(dir.path()));
    std::ofstream(dir.file("libonnxruntime_providers_cuda.so")) << "x";
    EXPECT_TRUE(Ort::GpuProviderLibrariesPresent(dir.path()));
}

TEST(FaceDetectorLoad, FreeDimensionsAreFilled) {
    struct Case {
        const char* model;
        // The free-batch case starts from 0, so the 1 expected afterwards can only come from
        // loading.
        int batchBefore;
    } cases[] = {{"free_batch.onnx", 0}, {"free_height.onnx", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        FaceDetector detector;
        detector.batch = c.batchBefore;
        ASSERT_TRUE(Read(detector, dtest::Model(c.model)).ok);
        EXPECT_EQ(detector.batch, 1);
        EXPECT_TRUE(detector.dynamicShape);
        EXPECT_EQ(detector.inputShape, (std::vector<int64_t>{1, 3, 640, 640}));
    }
}

TEST(FaceDetectorDetect, NeverLoadedDetectorRefusesWithoutTouchingFaces) {
    FaceDetector detector;
    std::vector<FaceDetection> faces(1);
    EXPECT_FALSE(detector.Detect(cv::Mat(480, 640, CV_8UC3, cv::Scalar::all(9)), faces));
    EXPECT_EQ(faces.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Input preparation

TEST(FaceDetectorInput, KeepRatioGeometryAndLetterbox) {
    // The two ways of resizing round differently. For 1001 x 750 the scaled height is 750 x 640 /
    // 1001 = 479.5: ResizeKeepRatio cuts it to 479, while the letterbox rounds to 480 and puts 80
    // rows on each side.
    struct Case {
        int cols, rows;
        // For 1920 x 1080 the height becomes 1080 x 640 / 1920 = 360, and the padding on each side
        // is (640 - 360) / 2 = 140. An odd remainder is cut here: 281 / 2 gives 140.
        int newHeight, newWidth, padHeight, padWidth;  // keep-ratio geometry
        int pictureCols, pictureRows;                  // letterboxed picture
        int top, bottom, left, right;                  // its borders
        double scale;
    } cases[] = {
        {640, 640, 640, 640, 0, 0, 640, 640, 0, 0, 0, 0, 1.0},
        {1920, 1080, 360, 640, 140, 0, 640, 640, 140, 140, 0, 0, 1.0 / 3},
        {1080, 1920, 640, 360, 0, 140, 640, 640, 0, 0, 140, 140, 1.0 / 3},
        {1001, 750, 479, 640, 80, 0, 640, 640, 80, 80, 0, 0, 640.0 / 1001},
        {660, 10, 9, 640, 315, 0, 660, 640, 315, 315, 0, 0, 640.0 / 660},
        {640, 359, 359, 640, 140, 0, 640, 640, 140, 141, 0, 0, 1.0},  // dh = 140.5
    };
    FaceDetector detector;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
        // The colour is neither black nor the grey of the letterbox, so border and content can be
        // told apart at every edge.
        cv::Mat frame(c.rows, c.cols, CV_8UC3, cv::Scalar(10, 200, 30));
        int newHeight = 0, newWidth = 0, padHeight = 0, padWidth = 0;
        cv::Mat resized = detector.ResizeKeepRatio(frame, newHeight, newWidth, padHeight, padWidth);
        EXPECT_EQ(newHeight, c.newHeight);
        EXPECT_EQ(newWidth, c.newWidth);
        EXPECT_EQ(padHeight, c.padHeight);
        EXPECT_EQ(padWidth, c.padWidth);
        EXPECT_EQ(resized.size(), cv::Size(640, 640));
        if (c.padHeight > 0) {
            // ResizeKeepRatio fills its border with black, unlike the letterbox below, which uses
            // the colour it is given.
            EXPECT_EQ(resized.at<cv::Vec3b>(c.padHeight - 1, 320), cv::Vec3b(0, 0, 0));
        }

        cv::Mat picture;
        LetterboxParams params;
        Letterbox(frame, picture, params, cv::Size(640, 640), cv::Scalar(114, 114, 114));
        EXPECT_EQ(picture.size(), cv::Size(c.pictureCols, c.pictureRows));
        // The parameters hold the two scales, then the left and the top border. The scale is 640
        // over the frame's longer side, and decoding needs all four to map a box back to the
        // frame.
        EXPECT_NEAR(params[0], c.scale, 1e-6);
        EXPECT_NEAR(params[1], c.scale, 1e-6);
        EXPECT_EQ(params[2], c.left);
        EXPECT_EQ(params[3], c.top);
        const cv::Vec3b grey(114, 114, 114);
        // Each border is checked by the two pixels on either side of its inner edge, so one row or
        // column too many or too few fails.
        if (c.top > 0) {
            EXPECT_EQ(picture.at<cv::Vec3b>(c.top - 1, picture.cols / 2), grey);
            EXPECT_NE(picture.at<cv::Vec3b>(c.top, picture.cols / 2), grey);
        }
        if (c.bottom > 0) {
            EXPECT_EQ(picture.at<cv::Vec3b>(picture.rows - c.bottom, picture.cols / 2), grey);
            EXPECT_NE(picture.at<cv::Vec3b>(picture.rows - c.bottom - 1, picture.cols / 2), grey);
        }
        if (c.left > 0) {
            EXPECT_EQ(picture.at<cv::Vec3b>(picture.rows / 2, c.left - 1), grey);
            EXPECT_NE(picture.at<cv::Vec3b>(picture.rows / 2, c.left), grey);
        }
    }
}

TEST(FaceDetectorInput, PreprocessPassesNetworkSizedFrameAndPadsTheBatch) {
    FaceDetector detector;
    cv::Mat square(640, 640, CV_8UC3, cv::Scalar(1, 2, 3));
    cv::Mat wide(1080, 1920, CV_8UC3, cv::Scalar(1, 2, 3));
    std::vector<cv::Mat> pictures;
    // An entry left from before shows that Preprocess appends to the parameters: a caller that
    // reuses the list has to clear it, or the indexes no longer match the pictures.
    std::vector<LetterboxParams> params{LetterboxParams(7, 7, 7, 7)};
    // Two frames for a batch of three: the missing one is filled with a black picture and neutral
    // parameters.
    detector.batch = 3;
    detector.Preprocess({square, wide}, pictures, params);
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0].data, square.data);  // shared, not copied
    EXPECT_EQ(pictures[1].size(), cv::Size(640, 640));
    EXPECT_EQ(cv::countNonZero(pictures[2].reshape(1)), 0);
    ASSERT_EQ(params.size(), 4u);  // not cleared
    // Index 0 is the old entry, so 1 belongs to the square frame, 2 to the wide one and 3 to the
    // black filler.
    EXPECT_EQ(params[1], LetterboxParams(1, 1, 0, 0));
    EXPECT_EQ(params[3], LetterboxParams(1, 1, 0, 0));
}

// The frames are R, G, B and the model was trained on R, G, B: the planes keep the frame's own
// channel order (swapping them made the model miss about half of the small faces).
TEST(FaceDetectorInput, BlobPlanesAreChannels012ScaledToUnit) {
    FaceDetector detector;
    cv::Mat frame(640, 640, CV_8UC3, cv::Scalar(255, 0, 51));
    cv::Mat blob = detector.MakeBlob({frame});
    ASSERT_EQ(blob.dims, 4);
    EXPECT_EQ(blob.size[0], 1);
    EXPECT_EQ(blob.size[1], 3);
    const float* p = blob.ptr<float>();
    // The blob is planar: all values of one channel lie together, so channel c starts at c x 640 x
    // 640. The value 51 becomes 51 / 255 = 0.2.
    const size_t plane = 640 * 640;
    EXPECT_FLOAT_EQ(p[0], 1.0f);          // channel 0
    EXPECT_FLOAT_EQ(p[plane], 0.0f);      // channel 1
    EXPECT_FLOAT_EQ(p[2 * plane], 0.2f);  // channel 2
}

TEST(FaceDetectorInput, BlobHasExactlyTheValuesOfOpenCvsBlob) {
    FaceDetector detector;
    // The odd picture is 660 wide, so the blob code must resize it to 640 just as OpenCV does; the
    // others already have the network's size.
    cv::Mat a(640, 640, CV_8UC3), b(640, 640, CV_8UC3), odd(640, 660, CV_8UC3);
    cv::randu(a, 0, 256);
    cv::randu(b, 0, 256);
    cv::randu(odd, 0, 256);
    for (const std::vector<cv::Mat>& pictures : {std::vector<cv::Mat>{a}, std::vector<cv::Mat>{a, b},
                                                 std::vector<cv::Mat>{odd}}) {
        cv::Mat expected = cv::dnn::blobFromImages(pictures, 1.0 / 255.0, cv::Size(640, 640),
                                                   cv::Scalar(0, 0, 0, 0), false, false, CV_32F);
        cv::Mat blob;
        detector.MakeBlob(pictures, blob);
        ASSERT_EQ(blob.total(), expected.total());
        // Compared bit for bit, with no tolerance: another way of scaling or rounding, even by the
        // last bit of a float, fails here.
        EXPECT_EQ(std::memcmp(blob.data, expected.data, blob.total() * sizeof(float)), 0);
    }
}

TEST(FaceDetectorInput, SoftmaxOfLargeValuesStaysFinite) {
    // e^100 is beyond the range of a float, so a plain exponential would give infinity over
    // infinity, which is not a number. Only the differences between values matter, so the two
    // equal largest ones share the whole weight.
    float values[4] = {100.0f, 100.0f, 0.0f, -5.0f};
    float out[4];
    FaceDetector::Softmax(values, out, 4);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
    EXPECT_NEAR(out[2], 0.0f, 1e-30);
    // The exponentials of these are 1, 2 and 5 with the sum 8, which gives the eighths below.
    float small[3] = {0.0f, std::log(2.0f), std::log(5.0f)};
    FaceDetector::Softmax(small, out, 3);
    EXPECT_NEAR(out[0], 1.0 / 8, 1e-7);
    EXPECT_NEAR(out[1], 2.0 / 8, 1e-7);
    EXPECT_NEAR(out[2], 5.0 / 8, 1e-7);
}

// ---------------------------------------------------------------------------------------------
// Decoding (models whose outputs are constants chosen in make_models.py)

TEST(FaceDetectorDecode, BoxesAndLandmarksMapBackToLandscapeAndPortraitFrames) {
    auto detector = dtest::Loaded(dtest::Model("mapping.onnx"));
    ASSERT_TRUE(detector);
    // The model's outputs come as 40-, 80-, 20-cell maps: strides follow the map sizes.
    struct Case {
        // Both frames scale by 3, but the border of 140 comes off y in landscape and off x in
        // portrait. The network box at (256, 96), 160 square, starts at y = (96 - 140) x 3 = -132
        // in landscape, which is cut to 0, and ends at (256 - 140) x 3 = 348. In portrait it lands
        // at x = 348, y = 288 with its full 480 x 480.
        int cols, rows;
        std::vector<ExpectedFace> faces;
    } cases[] = {
        {1920, 1080,
         {{{96, 0, 96, 1079}, std::vector<cv::Point>(5, cv::Point(96, 540)), 5.0f},
          {{384, 156, 168, 360}, {{456, 252}, {492, 276}, {516, 324}, {552, 348}, {576, 396}}, 2.0f},
          // Reaches above the content: starts at 0; landmarks keep their outside values.
          {{768, 0, 480, 348}, {{960, -228}, {1056, -36}, {1008, 12}, {960, 60}, {1056, 60}}, 1.0f},
          // Reaches past the right and bottom edges: cut at 1919 and 1079.
          {{1824, 1068, 95, 11},
           {{1872, 1116}, {1920, 1116}, {1896, 1164}, {1872, 1212}, {1920, 1212}},
           0.0f}}},
        // Two boxes lie wholly outside this frame (negative widths): they are left out, and the
        // best-scoring of them does not suppress the two faces inside.
        {1080, 1920,
         {{{0, 576, 132, 360}, {{36, 672}, {72, 696}, {96, 744}, {132, 768}, {156, 816}}, 2.0f},
          {{348, 288, 480, 480}, {{540, 192}, {636, 384}, {588, 432}, {540, 480}, {636, 480}}, 1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
        std::vector<FaceDetection> faces;
        ASSERT_TRUE(detector->Detect(cv::Mat(c.rows, c.cols, CV_8UC3, cv::Scalar::all(90)), faces));
        ExpectFaces(faces, c.faces);
        // The shapes stand in the order the outputs are asked for, not by size, so a stride cannot
        // follow from the index: 640 / 80 = 8, then 640 / 20 = 32, then 640 / 40 = 16.
        EXPECT_EQ(detector->outputShapes[0], (std::vector<int64_t>{1, 80, 80, 80}));
        EXPECT_EQ(detector->outputShapes[1], (std::vector<int64_t>{1, 80, 20, 20}));
        EXPECT_EQ(detector->outputShapes[2], (std::vector<int64_t>{1, 80, 40, 40}));
    }
}

TEST(FaceDetectorDecode, ExpectedBinThresholdAndFirstDecodedOfEqualScores) {
    auto detector = dtest::Loaded(dtest::Model("order.onnx"));
    ASSERT_TRUE(detector);
    std::vector<FaceDetection> faces;
    ASSERT_TRUE(detector->Detect(cv::Mat(640, 640, CV_8UC3, cv::Scalar::all(0)), faces));
    const std::vector<cv::Point> corner(5, cv::Point(0, 0));
    // Faces come with the highest score first, so the one just above the threshold is last. The
    // expected bin of the first is the softmax mean: weights 0.269 and 0.731 give 2 x 0.269 + 3 x
    // 0.731 = 2.731.
    ASSERT_EQ(faces.size(), 3u);
    // Left side: bins 2 and 3 with logits 0 and 1, expected bin 2.731 (not the top bin 3).
    EXPECT_EQ(faces[0].box, cv::Rect(62, 544, 41, 40));
    EXPECT_FLOAT_EQ(faces[0].confidence, Sigmoid(3.0f));
    EXPECT_EQ(faces[0].landmarks, std::vector<cv::Point>(5, cv::Point(80, 560)));
    // Two equal scores overlapping by more than 0.5: the one of model output 1, decoded first
    // (outputs run in the order 1, 2, 0), is kept.
    EXPECT_EQ(faces[1].box, cv::Rect(304, 304, 48, 48));
    // A score exactly at the threshold is rejected, the next one up accepted.
    EXPECT_EQ(faces[2].box, cv::Rect(512, 32, 96, 96));
    // Floats just above 0.25 lie about 0.00000003 apart, so these two bounds admit only the first
    // few values over the threshold.
    EXPECT_GT(faces[2].confidence, 0.25f);
    EXPECT_LT(faces[2].confidence, 0.2500001f);
}

// Channel 0 of the frame (R) reaches input plane 0: the network gets R, G, B, its training order.
TEST(FaceDetectorDecode, NetworkReceivesPlanesInChannelOrder012) {
    auto detector = dtest::Loaded(dtest::Model("channels.onnx"));
    ASSERT_TRUE(detector);
    // The model scores its cell by (mean of plane 0 - mean of plane 2).
    std::vector<FaceDetection> faces;
    // Only channel 0 is lit, so the difference of the means is 1 - 0 and the cell passes. In the
    // second call it is 0 - 1 and the score falls under the threshold; swapped planes would
    // exchange the two results.
    ASSERT_TRUE(detector->Detect(cv::Mat(640, 640, CV_8UC3, cv::Scalar(255, 0, 0)), faces));
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].box, cv::Rect(304, 304, 48, 48));
    EXPECT_FLOAT_EQ(faces[0].confidence, Sigmoid(10.0f));
    ASSERT_TRUE(detector->Detect(cv::Mat(640, 640, CV_8UC3, cv::Scalar(0, 0, 255)), faces));
    EXPECT_TRUE(faces.empty());
}

TEST(FaceDetectorDecode, FrameWithoutFacesEmptiesTheList) {
    auto detector = dtest::Loaded(dtest::Model("free_batch.onnx"));
    ASSERT_TRUE(detector);
    // Stale entries must go when detection succeeds and finds nothing, unlike a refused call,
    // which leaves the list alone.
    std::vector<FaceDetection> faces(4);
    ASSERT_TRUE(detector->Detect(cv::Mat(300, 500, CV_8UC3, cv::Scalar::all(128)), faces));
    EXPECT_TRUE(faces.empty());
}

TEST(FaceDetectorDecode, RefusesInputAndOutputsItCannotRead) {
    auto detector = dtest::Loaded(dtest::Model("free_batch.onnx"));
    ASSERT_TRUE(detector);
    std::vector<FaceDetection> faces(1);
    EXPECT_FALSE(detector->Detect(cv::Mat(), faces));
    EXPECT_FALSE(detector->Detect(cv::Mat(640, 640, CV_8UC1, cv::Scalar(0)), faces));
    // A single row 1920 wide would shrink to a third of a pixel, which leaves no height to resize
    // to, so the frame is refused.
    EXPECT_FALSE(detector->Detect(cv::Mat(1, 1920, CV_8UC3, cv::Scalar::all(0)), faces));
    std::vector<std::vector<FaceDetection>> results;
    cv::Mat frame(64, 64, CV_8UC3, cv::Scalar::all(0));
    EXPECT_FALSE(detector->DetectBatch({}, results));
    EXPECT_FALSE(detector->DetectBatch({frame, frame}, results));  // more than the batch
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(faces.size(), 1u);

    // Maps with fewer channels than the decoding reads.
    auto narrow = dtest::Loaded(dtest::Model("narrow_outputs.onnx"));
    ASSERT_TRUE(narrow);
    // This model loads, so its map channels are not a reason to refuse it then; the refusal comes
    // at detection, before the caller's list is touched.
    EXPECT_FALSE(narrow->Detect(frame, faces));
    EXPECT_EQ(faces.size(), 1u);
}

TEST(FaceDetectorModelPath, ProgramFolderFirstThenCurrentFolder) {
    const std::string beside = Ort::ProgramFolder() + "/data/data6l.dat";
    vptest::TempDir dir;
    // The current folder belongs to the whole process, so it is remembered here and restored at
    // the end for the tests that follow.
    const std::string cwd = [] {
        char b[4096];
        return std::string(getcwd(b, sizeof(b)) ? b : "");
    }();
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    // Nothing anywhere (the test program's folder has no data folder): the program's own path.
    EXPECT_EQ(FindDetectorModel(), beside);
    ASSERT_EQ(mkdir("data", 0755), 0);
    // An empty file is enough: the search looks for the file and does not read it. The path then
    // comes back relative, so it holds only while the current folder stays the same.
    FILE* f = fopen("data/data6l.dat", "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_EQ(FindDetectorModel(), "data/data6l.dat");
    ASSERT_EQ(chdir(cwd.c_str()), 0);
}

}  // namespace
