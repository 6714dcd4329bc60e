// Effect routines that move pixels: coordinate warps, rotation, translation and reframing, the
// halftone screens in one and four inks, and the triangle and polygon mosaics along the image's
// edges. Images are 8-bit; three-channel routines use bytes 0, 1 and 2 by position.
#pragma once

#include <opencv2/core.hpp>

struct VertexBox;

// Vertical wave displacement; the columns stay in place.
void WaveWarp(const cv::Mat& source, cv::Mat& destination, float amplitude, float frequency);
// Radial distortion around the centre moved by (offsetX, offsetY): arctangent profile (mode 0) or
// quadratic profile (mode 1); any other mode leaves the image as it is.
void LensWarp(const cv::Mat& source, cv::Mat& destination, float strength, float offsetX, float offsetY,
              int mode);
// Swirl inside the inscribed ellipse.
void SwirlWarp(const cv::Mat& source, cv::Mat& destination, float strength);
// The image rotated by `angle` degrees (counter-clockwise) on a canvas that holds all of it.
void RotateToFit(const cv::Mat& source, cv::Mat& destination, float angle);
// Shifts the image, black where uncovered.
void TranslateImage(cv::Mat& image, float dx, float dy);
// Scales the image, then pads (wrapping around) or crops it to width x height.
void ScaleAndFit(cv::Mat& image, int width, int height, float scale);
// The image becomes a copy of the region, clamped to the image (the clamped values are written
// back). A region that ends up empty leaves the image unchanged.
void CropInPlace(cv::Mat& image, cv::Rect* rect);
// The largest centred square; false for an empty or non-8-bit image.
bool CropCenterSquare(const cv::Mat& source, cv::Mat& destination);
// Allocates the destination with the margins and copies the source into it; margins are 0.
void PadInto(const cv::Mat& source, cv::Mat& destination, int top, int bottom, int left, int right);
// The point rotated by `angle` radians about `centre`.
cv::Point2f RotatePoint(cv::Point2f point, float angle, cv::Point2f centre);
// The four corners of the box rotated by `angle` radians about its centre, as x0, y0, ..., x3, y3.
// Appends the angle to "log.txt" in the per-user folder.
void RotatedBoxCorners(const VertexBox& box, float* corners, float angle);

// One-ink screen: dots of the packed dot colour on the packed background colour.
void HalftoneTwoColors(const cv::Mat& source, cv::Mat& destination, int angle, int pitch, int maxRadius,
                       int dotColour, int backgroundColour);
// White background with black (mode 0), grey (mode 1) or coloured (other modes) dots.
void HalftoneDots(const cv::Mat& source, cv::Mat& destination, int angle, int pitch, int maxRadius, int mode);
void DrawBlackDot(const cv::Mat& source, cv::Mat& destination, int x, int y, int radius);
void DrawGrayDot(const cv::Mat& source, cv::Mat& destination, int x, int y, int radius);
void DrawColorDot(const cv::Mat& source, cv::Mat& destination, int x, int y, int radius);
// Four-ink screen: black at 45 degrees, then the inks of bytes 2, 1 and 0 at 15, 75 and 0 degrees.
void ColorHalftone(const cv::Mat& source, cv::Mat& destination, int pitch, int maxRadius);
// Flat-coloured triangles and polygon cells that follow the image's edges.
void TrianglePatchwork(const cv::Mat& source, cv::Mat& destination, int size, int thickness);
void PolygonPatchwork(const cv::Mat& source, cv::Mat& destination, int size, int thickness);
