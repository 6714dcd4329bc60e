// Mask work across frames and the placing of pictures over a frame: carrying a face mask to the
// next frame by enhanced-correlation alignment of its neighbourhood (MaskAligner), refining a mask
// edge with GrabCut, swapping a mask value, and blending an effect, a logo or a sticker into a
// frame. Frames and masks are passed as packed single-channel buffers of width x height bytes.
#pragma once

#include <opencv2/core.hpp>

struct VertexBox;

class MaskAligner {
public:
    MaskAligner(int width, int height, int iterations, double epsilon);
    ~MaskAligner();
    MaskAligner(const MaskAligner&) = delete;
    MaskAligner& operator=(const MaskAligner&) = delete;

    // The mask carried from the reference frame to the next one, in the aligner's buffer, or null
    // when the alignment fails. Model 0 translation, 1 Euclidean, 2 affine, 3 homography.
    unsigned char* PropagateMask(const unsigned char* reference, const unsigned char* next,
                                 const unsigned char* mask, const VertexBox* box, int model);
    // Only estimates the warp of the given model; `warp` then refers to it.
    bool EstimateWarp(const unsigned char* reference, const unsigned char* next, const unsigned char* mask,
                      const VertexBox* box, int model, cv::Mat& warp);
    // Tries the four models and keeps the one with the smallest masked error (a tie chooses the
    // homography). False when every model failed.
    bool FindBestMotion(const unsigned char* reference, const unsigned char* next, const unsigned char* mask,
                        const VertexBox* box, int* model, cv::Mat& warp);

    double GetError(int model) const { return model >= 0 && model < 4 ? errors[model] : 0.0; }

private:
    cv::Rect Region(const VertexBox& box) const;
    void Fill(const unsigned char* reference, const unsigned char* next, const unsigned char* mask);
    static bool Align(const cv::Mat& templ, const cv::Mat& input, cv::Mat& warp, int model, const cv::Mat& mask,
                      int iterations, double epsilon);

    int width;
    int height;
    int iterations;
    double epsilon;
    cv::Mat warps[4];
    double errors[4] = {0, 0, 0, 0};
    unsigned char* buffer = nullptr;
    cv::Mat reference;
    cv::Mat next;
    cv::Mat mask;
};

// Lets GrabCut decide the pixels along the edge of a 0/255 mask (changed in place). When the
// segmentation cannot run the mask is left as it was.
void RefineMaskWithGrabCut(const cv::Mat& image, cv::Mat& mask);
// Sets the pixels equal to a to b; false unless the matrix is 8-bit.
bool ReplaceValue(cv::Mat& mat, unsigned char a, unsigned char b);
// Blends the box-sized effect into the frame's box through the box-sized mask.
void BlendInRect(const cv::Mat& effect, const cv::Mat& mask, cv::Mat& frame, int opacity, const VertexBox* box);
// Blends a four-channel logo into the frame's box through its alpha.
void BlendLogoAndImage(cv::Mat logo, cv::Mat& frame, int opacity, const VertexBox* box);
// Lays a four-channel sub-image with its alpha over a three-channel image at (x, y).
void BlendImageAndSubImage(cv::Mat& image, const cv::Mat& subImage, int x, int y, unsigned char transparency);
// Fills an allocated CV_8UC4 matrix from packed three-byte pixels and one alpha byte per pixel.
void BufferToMatRGBA(const unsigned char* colour, const unsigned char* alpha, cv::Mat mat);
cv::Mat* CloneToHeap(const cv::Mat& mat);
void DrawNumber(cv::Mat mat, int n);
