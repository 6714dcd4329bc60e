// The two image steps of the player on every frame, as pure functions: turning the face masker's
// mask into the effect mask widened by the padding, and laying the chosen effect into the frame
// through the feathered mask. Both work only in the parts of the frame around the faces, so their
// cost follows the faces' area; the render works on several parts at once on the image library's
// threads. Each calling thread keeps its working memory (at most a few frames' worth) between
// calls; calls from different threads do not share it.
#pragma once

#include <opencv2/core.hpp>

enum PlayerEffect { EFFECT_CHECK = 0, EFFECT_BLUR = 1, EFFECT_PIXELATE = 2 };

// From the masker's mask (255 on the background, a face index below 255 on every face pixel):
// `effect` = 255 on the faces and 0 elsewhere, `invertedRGB` = its three-channel inverse; both
// dilated `padding` times with a 5 x 5 ellipse (in the inverse the background grows).
void BuildEffectMasks(const cv::Mat& faceMask, int padding, cv::Mat& effect, cv::Mat& invertedRGB);
// The effect mask alone (the same bytes as BuildEffectMasks gives it), for callers that never
// read the inverse: the player renders through the effect mask only.
void BuildEffectMask(const cv::Mat& faceMask, int padding, cv::Mat& effect);

// Renders the effect into `frame` (8-bit RGB) through `effectMask` at strength 1..10, feathered by
// `feather`: "Check" a green tint with opacity 255 - 30 x strength, "Blur" a Gaussian blur of
// sigma 3 x strength, "Pixelate" a blur of sigma 3 shrunk by 3 x strength (at least one block per
// side) and enlarged again. Any other effect index leaves the frame unchanged.
void RenderEffect(cv::Mat& frame, const cv::Mat& effectMask, int effect, int strength, int feather);
