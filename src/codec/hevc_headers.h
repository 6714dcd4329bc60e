// What the headers of HEVC packets tell before anything is decoded: the video, sequence and
// picture parameter sets, and whether each slice segment header reads in full with every field in
// range and names known parameter sets; then, picture by picture, the kind of the picture (random
// access points, leading pictures) and its picture order count. A packet that passes decodes to
// one picture; one that fails is damaged (or uses a feature left to the decoder) and the frames of
// the file are then found by decoding them.
//
// Profiles Main, Main 10, Main Still Picture and the range extensions (up to 12 bits) only: the
// layered, screen content and 3D ones are left to the decoder (a layered stream's base layer is
// read, its NAL units of higher layers are for the caller to skip, as the decoder skips them). The
// parameter sets' video usability information and extensions are not read (nothing a slice header
// holds depends on them for these profiles).
#pragma once

#include <stdint.h>

#include <limits.h>
#include <stddef.h>

#include <vector>

// A short-term reference picture set: the picture order count differences of the pictures it
// names (negative ones first, nearest first; then the positive ones) and whether the current
// picture uses each.
struct HevcShortTermSet {
    std::vector<int32_t> deltaPoc;
    std::vector<bool> used;
    int negatives = 0;
};

// The fields of a sequence parameter set that a slice header's reading needs.
struct HevcSps {
    bool known = false;
    int vps = 0;
    int chromaArrayType = 1;
    bool separateColourPlane = false;
    int bitDepth = 8;
    int log2MaxPocLsb = 4;
    int reorder = 0;   // pictures the decoder holds back for reordering (of the highest sub-layer)
    int64_t ctbs = 0;  // coding tree blocks of a picture
    bool sao = false;
    std::vector<HevcShortTermSet> shortTermSets;
    bool longTermRefs = false;
    std::vector<bool> longTermUsed;  // of the long-term pictures the set names
    bool temporalMvp = false;
};

// The fields of a picture parameter set that a slice header's reading needs.
struct HevcPps {
    bool known = false;
    int sps = 0;
    bool dependentSlices = false;
    bool outputFlagPresent = false;
    int extraSliceHeaderBits = 0;
    bool cabacInitPresent = false;
    int refIdxL0 = 1;  // default numbers of active references
    int refIdxL1 = 1;
    int initQp = 26;
    bool sliceChromaQpOffsets = false;
    bool weightedPred = false;
    bool weightedBipred = false;
    bool tiles = false;
    bool entropySync = false;
    int64_t tileCount = 1;
    bool loopFilterAcrossSlices = false;
    bool deblockingOverride = false;
    bool deblockingDisabled = false;
    bool listsModification = false;
    bool sliceHeaderExtension = false;
    bool chromaQpOffsetList = false;
};

// The value of HevcHeaders::leadingLimit before a random access point has set it.
const int64_t kHevcNoLimit = INT64_MAX;

// The parameter sets known so far and the state of the picture order, as the decoder keeps it:
// the picture order count of the last picture of temporal layer 0 that can be a reference (the
// base of the next one's), whether an end of sequence came before the next picture, and the order
// count up to which the decoder drops the leading pictures that refer to pictures before the
// random access point it started from (RASL): the order count of that point where it is a clean
// random access or a broken link, the lowest value when it is an IDR picture or once such a
// leading picture came after it.
struct HevcHeaders {
    std::vector<bool> vps = std::vector<bool>(16, false);
    std::vector<HevcSps> sps = std::vector<HevcSps>(16);
    std::vector<HevcPps> pps = std::vector<HevcPps>(64);
    bool pictureSeen = false;
    int32_t prevTid0Poc = 0;
    bool endOfSequence = false;
    int64_t leadingLimit = kHevcNoLimit;
    int64_t sequence = 0;  // coded video sequences started so far (0 before the first picture)
};

// Reads a video, sequence or picture parameter set (the NAL unit without its two header bytes)
// into headers; false when it does not parse, a field is out of range, a set it names is unknown
// or the profile is not one whose slices are read.
bool hevcReadVps(const uint8_t* data, uint32_t size, HevcHeaders* headers);
bool hevcReadSps(const uint8_t* data, uint32_t size, HevcHeaders* headers);
bool hevcReadPps(const uint8_t* data, uint32_t size, HevcHeaders* headers);

// NAL unit types the readers tell apart.
enum HevcNalType {
    kHevcRaslN = 8,
    kHevcRaslR = 9,
    kHevcBlaWLp = 16,
    kHevcBlaNLp = 18,
    kHevcIdrWRadl = 19,
    kHevcIdrNLp = 20,
    kHevcCra = 21,
    kHevcVps = 32,
    kHevcSps = 33,
    kHevcPps = 34,
    kHevcEos = 36,
};

// What one slice segment header (the NAL unit with its two header bytes) holds; false when it
// does not read in full, a field is out of range or it names an unknown set.
struct HevcSlice {
    int nalType = 0;
    int layer = 0;
    int temporalId = 0;
    bool firstInPicture = false;
    bool noOutputOfPriorPics = false;
    bool dependent = false;
    uint32_t address = 0;
    int pps = 0;
    bool output = true;
    uint32_t pocLsb = 0;
};
bool hevcReadSliceHeader(const uint8_t* nal, uint32_t size, const HevcHeaders& headers, HevcSlice* slice);

// What a whole picture's slice segments make, checked against the picture before (decoding order):
// the first segment starts the picture, the others follow it in the picture with the same kind and
// picture parameter set, a dependent segment follows an independent one, the first picture is a
// random access point. Moves the picture order on and tells the picture's order count, its coded
// video sequence, whether it is a random access point, whether the decoder shows it (a leading
// picture it drops after the point it started from, or one not to be output, is not shown) and
// whether it makes the decoder drop the pictures still waiting to be shown (a random access point
// that starts a new sequence after the first picture, asking for that or after an end of
// sequence). false when the segments do not make a picture.
struct HevcPicture {
    bool randomAccess = false;
    bool shown = true;
    bool dropsWaiting = false;
    int64_t sequence = 0;
    int32_t poc = 0;
    int reorder = 0;  // of the picture's sequence parameter set
};
bool hevcCheckPicture(const std::vector<HevcSlice>& slices, HevcHeaders* headers, HevcPicture* picture);

// The slice segments (NAL units of types 0-31) of one packet: NAL units after lengths of
// `lengthSize` bytes (1, 2 or 4: MP4 and Matroska), or after start codes (lengthSize 0: transport
// streams and raw streams). Counts up to where the packet stops reading as such units.
int hevcSliceSegments(const uint8_t* data, size_t size, int lengthSize);
// The length size of NAL units an HEVC stream's extradata tells (its decoder configuration
// record), else 0 (start codes).
int hevcLengthSize(const uint8_t* extradata, size_t size);
