// Shared helpers of the detector tests: the generated test models and a loaded detector.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "detector/face_detector.h"

namespace dtest {

// A model made by make_models.py at build time, e.g. Model("mapping.onnx").
inline std::string Model(const std::string& name) { return std::string(VP_DETECTOR_MODELS) + "/" + name; }

// A detector with the named model loaded (its printed lines swallowed); null when loading failed.
inline std::unique_ptr<FaceDetector> Loaded(const std::string& path) {
    auto detector = std::make_unique<FaceDetector>();
    testing::internal::CaptureStdout();
    const bool ok = detector->ReadModel(path);
    testing::internal::GetCapturedStdout();
    if (!ok) return nullptr;
    return detector;
}

}  // namespace dtest
