// Effect routines that change colours and tones, image filters and small measures. Three-channel
// routines read and write bytes 0, 1 and 2 of each pixel by position; where a routine gives them a
// colour meaning its comment says so. Random numbers come from the runtime's rand().
#pragma once

#include <opencv2/core.hpp>

// Colour and tone, in place on a three-channel image.
void SetSecondAndThirdChannels(cv::Mat& image, int a, int b);
void AddToChannels(cv::Mat& image, int a, int b, int c);
// Contrast curve around 128; x is limited to -128..127.
void AdjustContrast(cv::Mat& image, float x);
// HSV shift with byte 2 as red, byte 1 as green, byte 0 as blue; hue in degrees, saturation and
// value in hundredths.
void AdjustHsv(cv::Mat& image, int hue, int saturation, int value);
void ApplySepia(cv::Mat& image);
// Error diffusion of every channel to 0 or 255.
void DitherToEightColors(cv::Mat& image);
void BoostContrast(const cv::Mat& source, cv::Mat& destination);
// A new malloc'ed buffer of width x height bytes, each the mean of a pixel's three bytes.
unsigned char* GrayByChannelMean(const unsigned char* pixels, int width, int height);
void RgbToHsv(float r, float g, float b, float* hue, float* saturation, float* value);
void HsvToRgb(float hue, float saturation, float value, float* r, float* g, float* b);
// Black and the ink amounts of bytes 2, 1 and 0, each 0..255, into out[0..3].
void RgbToKcmy(const unsigned char* pixel, int out[4]);

// Filters.
void MaskBorder(cv::Mat& mask, int n);
void MaskBorderInOut(cv::Mat& mask, int inner, int outer);
void SobelEdges(const cv::Mat& source, cv::Mat& destination);
void SharpenImage(const cv::Mat& source, cv::Mat& destination);
void AddGaussianNoise(const cv::Mat& source, cv::Mat& destination);
void BlurOuterChannels(const cv::Mat& source, cv::Mat& destination);
void DrawSideBars(const cv::Mat& source, cv::Mat& destination, float fraction);
void RetroVideoLook(const cv::Mat& source, cv::Mat& destination);
void MakeNormalMap(const cv::Mat& source, cv::Mat& destination, double detail, bool invertX, bool invertY);
void EmbossImage(const cv::Mat& source, cv::Mat& destination, int size, int direction, bool gray);
void ConcealWithInpainting(const cv::Mat& image, const cv::Mat& mask, cv::Mat& destination, int blurRadius,
                           bool shrink);
void TintThroughMask(cv::Mat& image, const cv::Mat& maskImage, const cv::Scalar& colour);
// Blurs `mask` in place and blends `effect` into `frame` through it.
void BlendThroughBlurredMask(const cv::Mat& effect, cv::Mat& frame, cv::Mat& mask, int radius);
// Random discs around the packed colour (bits 0-7 red, 8-15 green, 16-23 blue). A spacing below 1
// draws nothing; a maximum radius below 1 counts as 1.
void DrawConfetti(cv::Mat& image, int colour, int maxRadius, int hueSpread, int saturationSpread, int valueSpread,
                  int spacing);

// Measures and small helpers.
int BorderMean(const cv::Mat& image);
float SampledMeanAbsDiff(const unsigned char* a, const unsigned char* b, int width, int height);
float GradientRatio(const unsigned char* a, const unsigned char* b, int rowLength, int rows);
int RandomInRange(int a, int b);
// A new malloc'ed array of the three box widths that feather a mask with standard deviation sigma.
int* GaussianBoxSizes(float sigma);
int AngleBetweenPoints(cv::Point p1, cv::Point p2);
