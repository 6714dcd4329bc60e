// What the headers of H.264 packets tell before anything is decoded: the sequence and picture
// parameter sets, and whether each slice header reads in full with every field in range, in the
// order of the pictures (frame numbers that follow one another). A packet that passes decodes to
// one picture; one that fails is damaged (or uses a feature left to the decoder) and the frames of
// the file are then found by decoding them.
#pragma once

#include <stdint.h>

#include <vector>

// The fields of a sequence parameter set that a slice header's reading needs.
struct H264Sps {
    bool known = false;
    int log2MaxFrameNum = 0;
    int pocType = 0;
    int log2MaxPocLsb = 0;
    bool deltaPicOrderAlwaysZero = false;
    bool gapsInFrameNumAllowed = false;
    bool frameMbsOnly = true;
    bool separateColourPlane = false;
    int chromaArrayType = 1;
    int bitDepthLuma = 8;
    int64_t macroblocks = 0;  // of a frame
};

// The fields of a picture parameter set that a slice header's reading needs.
struct H264Pps {
    bool known = false;
    int sps = 0;
    bool cabac = false;
    bool bottomFieldPicOrder = false;
    bool sliceGroups = false;  // more than one slice group (not read further)
    int refIdxL0 = 1;          // default numbers of active references
    int refIdxL1 = 1;
    bool weightedPred = false;
    int weightedBipred = 0;
    int picInitQp = 26;
    bool deblockingControl = false;
    bool redundantPicCnt = false;
};

// The parameter sets known so far and the state of the picture order: the frame number of the
// last reference picture (-1 before the first picture).
struct H264Headers {
    std::vector<H264Sps> sps = std::vector<H264Sps>(32);
    std::vector<H264Pps> pps = std::vector<H264Pps>(256);
    int64_t macroblocks = 0;     // the pictures' size in macroblocks from the container, 0 when unknown
    int prevRefFrameNum = -1;
    // A picture was refused for being a field picture (two make a frame, in one packet or in two:
    // the pairing is left to the decoder).
    bool fieldPictures = false;
};

// Reads a sequence or picture parameter set (the NAL unit without its header byte) into headers;
// false when it does not parse or a field is out of range.
bool h264ReadSps(const uint8_t* data, uint32_t size, H264Headers* headers);
bool h264ReadPps(const uint8_t* data, uint32_t size, H264Headers* headers);

// What one slice header (the NAL unit with its header byte) holds; false when it does not read
// in full or a field is out of range.
struct H264Slice {
    uint32_t firstMb = 0;
    int type = 0;  // 0 P, 1 B, 2 I, 3 SP, 4 SI
    int frameNum = 0;
    int sps = 0;  // the sequence parameter set's number
    bool idr = false;
    bool reference = false;
    bool field = false;
    bool resetsFrameNum = false;  // memory management operation 5
    bool redundant = false;
};
bool h264ReadSliceHeader(const uint8_t* nal, uint32_t size, const H264Headers& headers, H264Slice* slice);

// Checks a whole picture's slices against the picture before (decoding order) and moves the
// picture order on: the first slice starts the picture at macroblock 0, the others follow it in
// the picture, all carry the same frame number, an IDR picture's is 0 and any other picture's is
// one more than the last reference picture's (where the sequence allows no gaps). Frame pictures
// only (of a progressive or an interlaced stream, macroblock-adaptive or not): a field picture is
// refused, and noted in headers->fieldPictures.
bool h264CheckPicture(const std::vector<H264Slice>& slices, H264Headers* headers);
