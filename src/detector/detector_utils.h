// Helpers around the detector: an input-size check, the logistic function, per-instance masks for
// segmentation networks (which output mask coefficients per detection and prototype masks), and
// debug drawings of detections.
#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "detector/face_detector.h"

// One detection of a segmentation network.
struct InstanceDetection {
    int classId = 0;          // index into the class names and colours
    float confidence = 0.0f;
    cv::Rect box;             // in source-image pixels
    cv::Mat boxMask;          // CV_8UC1 of the box's size: 255 on the instance; empty until built
};

struct InstanceMaskParams {
    int segChannels = 32;     // number of prototype masks
    int segWidth = 160;       // prototype size
    int segHeight = 160;
    int netWidth = 640;       // network input size
    int netHeight = 640;
    float maskThreshold = 0.5f;
    cv::Size sourceSize;      // the source image
    LetterboxParams letterbox;  // scale x, scale y, left, top of the source inside the network input
};

// True when both sizes are multiples of the largest stride (the last of `count` ascending ones);
// otherwise prints an error line and returns false.
bool CheckStride(int netHeight, int netWidth, const int* strides, int count);

float Sigmoid(float x);

// Fills boxMask of every instance; coefficients has one row of segChannels values per instance,
// prototypes is [1, segChannels, segHeight, segWidth].
void BuildInstanceMasks(const cv::Mat& coefficients, const cv::Mat& prototypes,
                        std::vector<InstanceDetection>& instances, const InstanceMaskParams& params);

// The same for one instance, cutting the prototypes to the instance's box first.
void BuildInstanceMask(const cv::Mat& coefficients, const cv::Mat& prototypes,
                       InstanceDetection& instance, const InstanceMaskParams& params);

// Draws boxes, labels and masks of segmented detections, blended half and half into the image.
void DrawDetections(cv::Mat& image, const std::vector<InstanceDetection>& instances,
                    const std::vector<std::string>& classNames, const std::vector<cv::Scalar>& colours);

// Draws each face's box (red in B, G, R order) and its landmarks (green dots).
void DrawFaceDetections(cv::Mat& image, const std::vector<FaceDetection>& faces);
