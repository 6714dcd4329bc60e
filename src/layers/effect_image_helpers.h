// The image routines of ten catalogue effects: puzzle, colour map, cyclic colour map, motion, zoom
// and spin blur, trinitron, erode, dilate and 3D pattern. Images are CV_8UC3 in red, green, blue
// order; a destination gets the size and type of its source.
#pragma once

#include <opencv2/core.hpp>

// Colours of the puzzle outline passes.
extern const cv::Scalar PUZZLE_HIGHLIGHT;
extern const cv::Scalar PUZZLE_SHADOW;
extern const cv::Scalar PUZZLE_WHITE;

// "Puzzle": cell size a, line thickness n.
void DrawPuzzle(const cv::Mat& source, cv::Mat& destination, int a, int n);
// "Color map": map 0..51 (clamped as the colour-map list clamps), glow 0..20, invert.
void ApplyColourMap(const cv::Mat& source, cv::Mat& destination, int map, int glow, bool invert);
// "Cyclic color map": palette 0..4, cycles >= 1, grey blur size, smoothing, shift.
void ApplyCyclicColourMap(const cv::Mat& source, cv::Mat& destination, bool invert, int palette, int cycles,
                          int size, int smooth, int shift);
// One pixel of the cyclic colour map.
cv::Vec3b CyclicMapColour(int palette, int cycles, int value, int shift, bool smooth);
// "Motion blur": size a, angle in degrees. The blur line is centred on the pixel and the kernel
// normalised by its sum, so the image neither shifts nor darkens.
void ApplyMotionBlur(const cv::Mat& source, cv::Mat& destination, int a, float angle);
// The point at `length` and `angle` (radians) from (|length| / 2, |length| / 2), rounded.
cv::Point PointAtAngle(int length, float angle);
// "Zoom blur" and "Spin blur": size a, origin in percent of the image size.
void ApplyZoomBlur(const cv::Mat& source, cv::Mat& destination, int a, float originX, float originY);
void ApplySpinBlur(const cv::Mat& source, cv::Mat& destination, int a, int originX, int originY);
// "Trinitron": bar size a (0: copy), horizontal bars or vertical ones.
void ApplyTrinitron(const cv::Mat& source, cv::Mat& destination, int a, bool horizontal);
// "Erode" and "Dilate": size a; neighbourhood code 0 rectangle, 1 cross, any other ellipse.
void ApplyErode(const cv::Mat& source, cv::Mat& destination, int a, int code);
void ApplyDilate(const cv::Mat& source, cv::Mat& destination, int a, int code);
// "3D pattern": tinted copies of `pattern` laid through `mask` in tiles of width d, stepped by the
// three factors. An empty mask or pattern, or a step that comes out as 0, gives a copy of the source.
void ApplyPatternTiles(const cv::Mat& source, cv::Mat& destination, cv::Mat mask, cv::Mat pattern, float sx,
                       float sy, float so, int d);
