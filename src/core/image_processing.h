// Free functions over OpenCV matrices used by the player canvas, the exports and the mask tools:
// frame buffers to matrices and back, region copies, mask feathering, blending an effect image into a
// frame through a mask, a Gaussian blur of one part of a frame, and a scene-change test.
#pragma once

#include <opencv2/core.hpp>

// Copies a packed buffer (row stride = the matrix's row step) into the pixels of an allocated
// CV_8UC1 or CV_8UC3 matrix. Any other type raises OpenCV's assertion error (-215) and copies nothing.
void BufferToMat(const unsigned char* buffer, cv::Mat mat);

// Copies the pixels of a matrix into a buffer of at least rows x row-step bytes.
void MatToBuffer(const cv::Mat mat, unsigned char* buffer);

// Clamps the rectangle to the source (writing the clamped values back) and copies that region into
// the destination. Nothing is copied (and the destination is left as it was) for an empty source, an
// empty rectangle, a rectangle that starts at or past the right or bottom edge, or a source that is
// not 8-bit.
void CopyRoi(const cv::Mat& source, cv::Mat* destination, cv::Rect* rect);

// Gaussian-like blur of a CV_8UC1 mask with the radius as standard deviation, by three box blurs.
// The destination must have the source's size and type and may be the source itself. The source's
// memory is used as scratch space and restored, so it is unchanged unless it is the destination.
void FeatherMask(cv::Mat& source, cv::Mat& destination, int radius);

// The raw pieces of FeatherMask over width x height byte buffers. The radius is limited to what the
// buffer's width (horizontal pass) or height (vertical pass) can hold, so any size is safe.
void BoxBlur(unsigned char* source, unsigned char* target, int width, int height, int radius);
void BoxBlurHorizontal(const unsigned char* input, unsigned char* output, int width, int height, int radius);
void BoxBlurVertical(const unsigned char* input, unsigned char* output, int width, int height, int radius);

// Lays the effect image into the frame through the mask, feathered by `feather` (< 1: the hard mask);
// `opacity` / 255 of the original frame is kept (0: full effect; 255: frame unchanged; values outside
// 0..255 extrapolate and the result is clamped). Effect and frame share size and channel count; the
// mask is single-channel of the same size.
void BlendThroughMask(cv::Mat effect, cv::Mat mask, cv::Mat frame, int feather, int opacity);

// Writes into `out` (8-bit, the frame's channel count, the part's size) exactly the pixels that
// cv::GaussianBlur(frame, blurred, Size(0, 0), sigma, sigma, BORDER_REFLECT_101) gives inside
// `part` (which must lie inside the frame), reading only the part and the kernel's reach around
// it. Its cost follows the part's area. `frame` is 8-bit with 1 or 3 channels; sigma > 0.
void GaussianBlurPart(const cv::Mat& frame, const cv::Rect& part, double sigma, cv::Mat& out);

// True when the two frames do not look like consecutive frames of one shot. Both matrices are
// replaced by quarter-size copies.
bool IsSceneChange(cv::Mat& previous, cv::Mat& current);
