// The face masker: runs the detector on a frame and fills every face's outline into one mask of the
// frame's size (255 on the background, the face's index on its pixels).
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "detector/face_detector.h"

// A face's ellipse in whole numbers: centre, first half-axis (along the angle), second half-axis,
// angle in degrees.
struct FaceEllipse {
    int32_t cx = 0;
    int32_t cy = 0;
    int32_t a = 0;
    int32_t b = 0;
    int32_t angle = 0;
};

// a * (1 - t) + b * t.
cv::Point2f LerpPoint(const cv::Point2f& a, const cv::Point2f& b, float t);
// The point at t of the quadratic Bezier curve from p0 to p2 with the control point p1.
cv::Point2f QuadBezierPoint(const cv::Point2f& p0, const cv::Point2f& p1, const cv::Point2f& p2,
                            float t);

// An allocator whose new elements are left uninitialised: the memory of a large buffer is not
// touched (and so not resident) until it is written.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

class AIFaceMasker {
public:
    // The largest value a face is written with: 255 is the background, so faces from index 254 on
    // all share 254 and stay hidden.
    static constexpr int kMaxFaceValue = 254;

    AIFaceMasker(int width, int height, FaceDetector* detector);
    ~AIFaceMasker();
    AIFaceMasker(const AIFaceMasker&) = delete;
    AIFaceMasker& operator=(const AIFaceMasker&) = delete;

    // Detects the faces of `frame` (8-bit, 3 channels, width x height) and rebuilds `mask`, `faces`,
    // `ellipses` and `faceCount`. False when the detector fails (mask and faceCount then keep the
    // previous frame's values).
    bool Process(const cv::Mat& frame);

    // Draws the faces now in `faces` into `mask` (reset to 255 first) and rebuilds `ellipses` and
    // `faceCount`; `frame` gives only the frame's size. Process calls it after a detection.
    void DrawFaces(const cv::Mat& frame);

    // Processes the frame and keeps in `mask` and `maskBuffer` the ellipse of the face that best
    // overlaps `rect` (more than half); false when detection fails or no face matches.
    bool FindFaceInRect(const cv::Mat& frame, const cv::Rect& rect);

    // The mask value at p, or 0 outside the frame.
    uint8_t GetValueAt(cv::Point p) const;
    // Turns `mask` in place into 255 on every face and 0 elsewhere, and returns it.
    cv::Mat* ToEffectMask();
    // The same 0/255 mask, as three channels in `maskBGR` (`mask` unchanged).
    cv::Mat* GetEffectMaskBGR();
    // When p lies on a face, `faceImage` becomes 255 on that face's pixels and 0 elsewhere and is
    // returned; otherwise null and nothing changes.
    cv::Mat* GetFaceImageAt(cv::Point p);
    // mask = 255, maskBGR = 0.
    void Reset();
    // Erases the face written with `index` from the mask.
    void RemoveFace(int index);
    // Direction in degrees, in [0, 360), from landmark 1 to landmark 0 of face `index`; 0 for an
    // index that is not a face of the last frame.
    double GetFaceAngle(int index) const;

    // The outline that hides one face: an ellipse (centre x, centre y, first half-axis, second
    // half-axis, angle in degrees) and its polygon. `landmarks` holds 5 or 68 points; `frame` gives
    // only the frame's size. False (nothing appended) for another landmark count, or when the head
    // pose leaves the axes undecided.
    static bool BuildFaceShape(const cv::Mat& frame, const cv::Rect& box,
                               const std::vector<cv::Point2f>& landmarks, std::vector<float>& ellipse,
                               std::vector<cv::Point2f>& polygon);

    FaceDetector* faceDetector = nullptr;
    cv::Mat mask;       // CV_8UC1: 255 background, face index on faces
    cv::Mat maskBGR;    // CV_8UC3
    cv::Mat faceImage;  // CV_8UC3
    // width x height bytes, rows one after the other; without content until FindFaceInRect
    std::vector<uint8_t, UninitializedAllocator<uint8_t>> maskBuffer;
    std::vector<FaceDetection> faces;
    std::vector<FaceEllipse> ellipses;  // index-aligned with faces
    int32_t width = 0;
    int32_t height = 0;
    int32_t faceCount = 0;
};
