/*
 * Turns the detector's faces into one index mask and answers questions about it. Process fills
 * faces and hands them to DrawFaces, which writes face indices (capped at 254) into mask and one
 * entry per face into ellipses; the point queries and the exports then read mask. FindFaceInRect
 * and ToEffectMask overwrite mask with a 0/255 picture, so GetFaceImageAt, RemoveFace and
 * GetEffectMaskBGR, which expect indices, have to run before them or after a new Process.
 */
#include "detector/face_masker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/imgproc.hpp>

namespace {

// Copies the matrix's rows one after another into `buffer` (rows x step bytes).
void CopyRowsToBuffer(const cv::Mat& matrix, uint8_t* buffer) {
    // The copy uses the stride, so the buffer must hold rows x step bytes, which equals width x
    // height only while the matrix has no row padding.
    const size_t rowBytes = matrix.step[0];
    for (int y = 0; y < matrix.rows; ++y)
        std::memcpy(buffer + static_cast<size_t>(y) * rowBytes, matrix.ptr(y), rowBytes);
}

FaceEllipse Truncated(const std::vector<float>& e) {
    FaceEllipse result;
    result.cx = static_cast<int32_t>(e[0]);
    result.cy = static_cast<int32_t>(e[1]);
    result.a = static_cast<int32_t>(e[2]);
    result.b = static_cast<int32_t>(e[3]);
    result.angle = static_cast<int32_t>(e[4]);
    return result;
}

}  // namespace

// The mask starts as all background. The detector is borrowed: the defaulted destructor does not
// delete it, so it must outlive its use here.
AIFaceMasker::AIFaceMasker(int width, int height, FaceDetector* detector)
    : faceDetector(detector),
      mask(height, width, CV_8UC1, cv::Scalar(255)),
      maskBGR(height, width, CV_8UC3),
      faceImage(height, width, CV_8UC3),  // filled by GetFaceImageAt before it is read
      maskBuffer(static_cast<size_t>(width) * static_cast<size_t>(height)),
      width(width),
      height(height) {}

AIFaceMasker::~AIFaceMasker() = default;

bool AIFaceMasker::Process(const cv::Mat& frame) {
    faces.clear();
    ellipses.clear();
    // A missing detector counts as a failed detection. A frame without faces still succeeds and
    // leaves an all-255 mask.
    if (!faceDetector || !faceDetector->Detect(frame, faces)) return false;
    DrawFaces(frame);
    return true;
}

void AIFaceMasker::DrawFaces(const cv::Mat& frame) {
    ellipses.clear();
    faceCount = static_cast<int32_t>(faces.size());
    mask.setTo(cv::Scalar(255));
    std::vector<cv::Point2f> landmarks;
    std::vector<float> ellipse;
    std::vector<cv::Point2f> polygon;
    std::vector<std::vector<cv::Point>> outline(1);
    for (size_t i = 0; i < faces.size(); ++i) {
        const FaceDetection& face = faces[i];
        // 255 is the background: every face from index 254 on is written with 254.
        const cv::Scalar value(static_cast<double>(std::min<size_t>(i, kMaxFaceValue)));
        landmarks.assign(face.landmarks.begin(), face.landmarks.end());
        ellipse.clear();
        polygon.clear();
        if (BuildFaceShape(frame, face.box, landmarks, ellipse, polygon)) {
            // Both branches push one ellipse, which keeps ellipses aligned with faces for
            // FindFaceInRect.
            ellipses.push_back(Truncated(ellipse));
            if (!polygon.empty()) {
                outline[0].clear();
                for (const cv::Point2f& p : polygon)
                    outline[0].emplace_back(static_cast<int>(p.x + 0.5f),
                                            static_cast<int>(p.y + 0.5f));
                cv::fillPoly(mask, outline, value, cv::LINE_8, 0, cv::Point());
            }
        } else {
            // No outline from the shape builder: the face is still hidden, by the ellipse of its
            // box (1.2 times the box's half sizes).
            const cv::Rect& box = face.box;
            const std::vector<float> fallback = {box.x + box.width * 0.5f,
                                                 box.y + box.height * 0.5f, 0.6f * box.width,
                                                 0.6f * box.height, 0.0f};
            const FaceEllipse e = Truncated(fallback);
            ellipses.push_back(e);
            // A box 1 pixel wide gives 0.6, cut to 0: nothing is drawn, but the entry stays for
            // the alignment.
            if (e.a > 0 && e.b > 0)
                cv::ellipse(mask, cv::Point(e.cx, e.cy), cv::Size(e.a, e.b), 0, 0, 360, value,
                            cv::FILLED, cv::LINE_8);
        }
    }
}

bool AIFaceMasker::FindFaceInRect(const cv::Mat& frame, const cv::Rect& rect) {
    if (!Process(frame) || faces.empty()) return false;
    int chosen = -1;
    float best = 0.5f;
    for (size_t i = 0; i < faces.size(); ++i) {
        const cv::Rect& box = faces[i].box;
        // The score divides by the rectangle enclosing both, not by the union: two 100 x 100 boxes
        // shifted by 20 in x and y give 6400 / 14400 = 0.44 and do not match.
        const double intersection = static_cast<double>((box & rect).area());
        const double bounding = static_cast<double>((box | rect).area());
        const float score = static_cast<float>(intersection / bounding);
        if (score > best) {
            best = score;
            chosen = static_cast<int>(i);
        }
    }
    if (chosen < 0) return false;
    const FaceEllipse& e = ellipses[chosen];
    mask.setTo(cv::Scalar(255));
    // Drawn as 0 on 255 and then inverted, so the result is 255 inside the ellipse, unlike the
    // index mask.
    cv::ellipse(mask, cv::Point(e.cx, e.cy), cv::Size(e.a, e.b), e.angle, 0, 360, cv::Scalar(0),
                cv::FILLED, cv::LINE_8);
    cv::bitwise_not(mask, mask);
    if (maskBuffer.size() >= mask.total()) CopyRowsToBuffer(mask, maskBuffer.data());
    return true;
}

uint8_t AIFaceMasker::GetValueAt(cv::Point p) const {
    // The 0 returned outside is also the value of face 0, so a caller that must tell them apart
    // checks the bounds itself.
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return 0;
    if (p.x >= mask.cols || p.y >= mask.rows) return 0;
    return mask.at<uint8_t>(p.y, p.x);
}

// The indices are lost here, and a second call on the result would swap faces and background.
cv::Mat* AIFaceMasker::ToEffectMask() {
    // Above 254 (the background) becomes 0, every face value 255.
    cv::threshold(mask, mask, 254, 255, cv::THRESH_BINARY_INV);
    return &mask;
}

cv::Mat* AIFaceMasker::GetEffectMaskBGR() {
    cv::Mat effect;
    cv::threshold(mask, effect, 254, 255, cv::THRESH_BINARY_INV);
    cv::cvtColor(effect, maskBGR, cv::COLOR_GRAY2BGR);
    return &maskBGR;
}

cv::Mat* AIFaceMasker::GetFaceImageAt(cv::Point p) {
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return nullptr;
    if (p.x >= mask.cols || p.y >= mask.rows) return nullptr;
    const uint8_t v = mask.at<uint8_t>(p.y, p.x);
    if (v >= 255) return nullptr;
    cv::Mat selected = (mask == v);
    faceImage.setTo(cv::Scalar::all(0));
    faceImage.setTo(cv::Scalar::all(255), selected);
    return &faceImage;
}

void AIFaceMasker::Reset() {
    mask.setTo(cv::Scalar(255));
    maskBGR.setTo(cv::Scalar::all(0));
}

// faces, ellipses and faceCount keep the face; pixels it took from an earlier overlapping face
// also become background.
void AIFaceMasker::RemoveFace(int index) {
    if (index < 0 || index > 255) return;
    mask.setTo(cv::Scalar(255), mask == index);
}

double AIFaceMasker::GetFaceAngle(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= faces.size()) return 0.0;
    const std::vector<cv::Point>& l = faces[index].landmarks;
    if (l.size() < 2) return 0.0;
    // With y pointing down, landmark 0 at (10, 10) and landmark 1 at (10, 30) give atan2(-20, 0) =
    // -90, returned as 270.
    double angle = std::atan2(static_cast<double>(l[0].y - l[1].y),
                              static_cast<double>(l[0].x - l[1].x)) * 180.0 / CV_PI;
    if (angle < 0) angle += 360.0;
    return angle;
}
