/*
 * Reads H.264 parameter sets and slice headers far enough to judge whether a picture's headers
 * hold together. The sets are stored by id in H264Headers; a slice names its picture set and that
 * names its sequence set, so both must be read before the slice. The slices of one picture then go
 * to h264CheckPicture, which compares them with each other and with the last reference picture's
 * number, also kept in the headers. Fields are taken in bitstream order, many just to reach the
 * next, and a read that fails or a value out of range ends in false.
 */
#include "codec/h264_headers.h"

#include <stddef.h>

#include "codec/bit_reader.h"
#include "codec/codec_check.h"

namespace {

const int kNalIdr = 5;

// Skips a scaling list of `size` entries; false when it does not parse.
bool skipScalingList(BitReader& bits, int size)
{
    int last = 8, next = 8;
    for (int j = 0; j < size; ++j) {
        // Once next is 0 the list codes nothing more and the remaining entries repeat last without
        // taking bits. From the start value 8, a delta of -8 gives (8 - 8 + 256) % 256 = 0 and
        // ends the list at once.
        if (next != 0) {
            int32_t delta = 0;
            if (!bits.se(&delta, -128, 127))
                return false;
            next = (last + delta + 256) % 256;
        }
        last = next == 0 ? last : next;
    }
    return true;
}

// Profiles whose sequence set carries the chroma format, bit depths and scaling lists after its
// id. A wrong answer here would shift every field read later.
bool isHighProfile(uint32_t profile)
{
    switch (profile) {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118: case 128: case 138: case 139:
    case 134: case 135:
        return true;
    default:
        return false;
    }
}

// The numbers of a reference list's modification: at most one per active reference, then 3.
bool readListModification(BitReader& bits, uint32_t active)
{
    bool present = false;
    if (!bits.flag(&present))
        return false;
    if (!present)
        return true;
    for (uint32_t n = 0;; ++n) {
        uint32_t idc = 0;
        if (!bits.ue(&idc, 3))
            return false;
        // Tested before the count, so with two active references two changes followed by the
        // closing 3 pass, and a third change fails.
        if (idc == 3)
            return true;
        if (n >= active)
            return false;  // more changes than references
        // The value has no use here but must be read to reach the next change.
        uint32_t value = 0;
        if (!bits.ue(&value))
            return false;
    }
}

// Steps over a weight table: for each reference a flag with an optional luma weight and offset,
// then, if the stream has chroma, one flag for both chroma pairs. The values are checked for range
// and dropped.
bool readWeights(BitReader& bits, uint32_t active, bool chroma, int32_t limit)
{
    for (uint32_t i = 0; i < active; ++i) {
        bool luma = false;
        int32_t w = 0, o = 0;
        if (!bits.flag(&luma))
            return false;
        if (luma && (!bits.se(&w, -128, 127) || !bits.se(&o, -limit, limit - 1)))
            return false;
        if (!chroma)
            continue;
        bool present = false;
        if (!bits.flag(&present))
            return false;
        for (int c = 0; present && c < 2; ++c)
            if (!bits.se(&w, -128, 127) || !bits.se(&o, -limit, limit - 1))
                return false;
    }
    return true;
}

}  // namespace

// data starts at the profile byte, after the NAL header byte, unlike the input of
// h264ReadSliceHeader. The set is built in a local and stored at the end, so a damaged one leaves
// the earlier set with its id in place.
bool h264ReadSps(const uint8_t* data, uint32_t size, H264Headers* headers)
{
    CODEC_CHECK(headers != NULL);
    BitReader bits(data, size);
    uint32_t profile = 0, skip = 0, id = 0, v = 0;
    H264Sps sps;
    if (!bits.u(8, &profile) || !bits.u(16, &skip) || !bits.ue(&id, 31))
        return false;
    // Profiles that do not code the chroma format are 4:2:0, which is 1.
    uint32_t chromaFormat = 1;
    if (isHighProfile(profile)) {
        if (!bits.ue(&chromaFormat, 3))
            return false;
        if (chromaFormat == 3 && !bits.flag(&sps.separateColourPlane))
            return false;
        uint32_t depthLuma = 0, depthChroma = 0;
        bool bypass = false, matrix = false;
        if (!bits.ue(&depthLuma, 6) || !bits.ue(&depthChroma, 6) || !bits.flag(&bypass) || !bits.flag(&matrix))
            return false;
        sps.bitDepthLuma = 8 + static_cast<int>(depthLuma);
        // The first six lists are 4x4 with 16 entries, the others 8x8 with 64; 4:4:4 has six of
        // these instead of two.
        const int lists = chromaFormat != 3 ? 8 : 12;
        for (int i = 0; matrix && i < lists; ++i) {
            bool present = false;
            if (!bits.flag(&present) || (present && !skipScalingList(bits, i < 6 ? 16 : 64)))
                return false;
        }
    }
    // Separately coded colour planes are each coded like a monochrome picture, so their slices
    // carry no chroma weights.
    sps.chromaArrayType = sps.separateColourPlane ? 0 : static_cast<int>(chromaFormat);
    if (!bits.ue(&v, 12))
        return false;
    // The coded value 0 to 12 stands for a field of 4 to 16 bits, the width with which slice
    // headers read frameNum.
    sps.log2MaxFrameNum = static_cast<int>(v) + 4;
    if (!bits.ue(&v, 2))
        return false;
    sps.pocType = static_cast<int>(v);
    if (sps.pocType == 0) {
        if (!bits.ue(&v, 12))
            return false;
        sps.log2MaxPocLsb = static_cast<int>(v) + 4;
    } else if (sps.pocType == 1) {
        int32_t offset = 0;
        uint32_t cycle = 0;
        // The offsets of this order type are read just to get past them; the flag is kept because
        // it decides whether slices carry deltas.
        if (!bits.flag(&sps.deltaPicOrderAlwaysZero) || !bits.se(&offset) || !bits.se(&offset) || !bits.ue(&cycle, 255))
            return false;
        for (uint32_t i = 0; i < cycle; ++i)
            if (!bits.se(&offset))
                return false;
    }
    uint32_t refFrames = 0, widthMbs = 0, heightUnits = 0;
    if (!bits.ue(&refFrames, 16) || !bits.flag(&sps.gapsInFrameNumAllowed) || !bits.ue(&widthMbs, 1023) ||
        !bits.ue(&heightUnits, 1023) || !bits.flag(&sps.frameMbsOnly))
        return false;
    // A set that allows fields counts its height in units of two macroblock rows. 1920 x 1080
    // gives 120 x 68 = 8160 with frames only, and 120 x 34 x 2 = 8160 otherwise.
    sps.macroblocks = static_cast<int64_t>(widthMbs + 1) * (heightUnits + 1) * (sps.frameMbsOnly ? 1 : 2);
    sps.known = true;
    headers->sps[id] = sps;
    return true;
}

bool h264ReadPps(const uint8_t* data, uint32_t size, H264Headers* headers)
{
    CODEC_CHECK(headers != NULL);
    BitReader bits(data, size);
    uint32_t id = 0, sps = 0, groups = 0, l0 = 0, l1 = 0, bipred = 0;
    H264Pps pps;
    bool constrained = false;
    int32_t qp = 0, qs = 0, chromaOffset = 0;
    if (!bits.ue(&id, 255) || !bits.ue(&sps, 31) || !bits.flag(&pps.cabac) || !bits.flag(&pps.bottomFieldPicOrder) ||
        !bits.ue(&groups, 7))
        return false;
    // The sequence set need not be there yet; h264ReadSliceHeader checks it when a slice uses this
    // one.
    pps.sps = static_cast<int>(sps);
    pps.sliceGroups = groups > 0;
    if (pps.sliceGroups) {
        // Slice groups (baseline's flexible order) are left to the decoder: the set is known, and
        // its slices are never taken for pictures that decode (see h264ReadSliceHeader).
        pps.known = true;
        headers->pps[id] = pps;
        return true;
    }
    // The lowest QP depends on the bit depth, which is in the sequence set. This takes the widest
    // range, for 14 bits (-26 - 36 = -62), and the slice header checks the sum against the real
    // depth.
    if (!bits.ue(&l0, 31) || !bits.ue(&l1, 31) || !bits.flag(&pps.weightedPred) || !bits.u(2, &bipred) || bipred > 2 ||
        !bits.se(&qp, -26 - 6 * 6, 25) || !bits.se(&qs, -26, 25) || !bits.se(&chromaOffset, -12, 12) ||
        !bits.flag(&pps.deblockingControl) || !bits.flag(&constrained) || !bits.flag(&pps.redundantPicCnt))
        return false;
    pps.refIdxL0 = static_cast<int>(l0) + 1;
    pps.refIdxL1 = static_cast<int>(l1) + 1;
    pps.weightedBipred = static_cast<int>(bipred);
    pps.picInitQp = 26 + qp;
    pps.known = true;
    headers->pps[id] = pps;
    return true;
}

// nal starts at its header byte. On false the slice may be partly filled, so its fields are not to
// be used.
bool h264ReadSliceHeader(const uint8_t* nal, uint32_t size, const H264Headers& headers, H264Slice* slice)
{
    CODEC_CHECK(slice != NULL);
    if (size < 2)
        return false;
    *slice = H264Slice{};
    // The low five bits are the type and the two above them the reference level: 0x65 is type 5
    // (IDR) with level 3, a reference picture.
    const int nalType = nal[0] & 0x1F;
    slice->idr = nalType == kNalIdr;
    slice->reference = ((nal[0] >> 5) & 3) != 0;
    BitReader bits(nal + 1, size - 1);
    uint32_t type = 0, ppsId = 0, v = 0;
    if (!bits.ue(&slice->firstMb) || !bits.ue(&type, 9) || !bits.ue(&ppsId, 255))
        return false;
    // Types 5 to 9 repeat 0 to 4 and add that the whole picture has that type, so 7 becomes 2. The
    // values are then P 0, B 1, I 2, SP 3 and SI 4.
    slice->type = static_cast<int>(type % 5);
    const H264Pps& pps = headers.pps[ppsId];
    if (!pps.known || pps.sliceGroups || !headers.sps[pps.sps].known)
        return false;
    const H264Sps& sps = headers.sps[pps.sps];
    slice->sps = pps.sps;
    // Where neither set of numbers gives a picture size, the position of the first macroblock goes
    // unchecked.
    const int64_t macroblocks = sps.macroblocks > 0 ? sps.macroblocks : headers.macroblocks;
    if (macroblocks > 0 && slice->firstMb >= macroblocks)
        return false;
    if (slice->idr && slice->type != 2 && slice->type != 4)
        return false;  // an IDR picture holds I and SI slices only
    if (slice->idr && !slice->reference)
        return false;
    if (sps.separateColourPlane && (!bits.u(2, &v) || v > 2))
        return false;
    // This width comes from the sequence set, so a slice read with the wrong set goes astray from
    // here on.
    if (!bits.u(sps.log2MaxFrameNum, &v))
        return false;
    slice->frameNum = static_cast<int>(v);
    if (!sps.frameMbsOnly) {
        bool bottom = false;
        if (!bits.flag(&slice->field) || (slice->field && !bits.flag(&bottom)))
            return false;
    }
    if (slice->idr && !bits.ue(&v, 65535))
        return false;
    int32_t delta = 0;
    if (sps.pocType == 0) {
        if (!bits.u(sps.log2MaxPocLsb, &v))
            return false;
        // The second delta is for the bottom field of a frame; a field picture has none.
        if (pps.bottomFieldPicOrder && !slice->field && !bits.se(&delta))
            return false;
    } else if (sps.pocType == 1 && !sps.deltaPicOrderAlwaysZero) {
        if (!bits.se(&delta) || (pps.bottomFieldPicOrder && !slice->field && !bits.se(&delta)))
            return false;
    }
    if (pps.redundantPicCnt) {
        if (!bits.ue(&v, 127))
            return false;
        slice->redundant = v > 0;
    }
    const bool p = slice->type == 0 || slice->type == 3;
    const bool b = slice->type == 1;
    bool flag = false;
    if (b && !bits.flag(&flag))
        return false;
    // The picture set's counts hold unless the slice overrides them, and they decide how many list
    // changes and weights are read below.
    uint32_t l0 = static_cast<uint32_t>(pps.refIdxL0), l1 = static_cast<uint32_t>(pps.refIdxL1);
    const uint32_t maxRefs = slice->field ? 32 : 16;
    if (p || b) {
        bool override = false;
        if (!bits.flag(&override))
            return false;
        if (override) {
            if (!bits.ue(&l0, 2 * maxRefs - 1))
                return false;
            l0 += 1;
            if (b) {
                if (!bits.ue(&l1, 2 * maxRefs - 1))
                    return false;
                l1 += 1;
            }
        }
        if (l0 > 2 * maxRefs || (b && l1 > 2 * maxRefs))
            return false;
    }
    if ((p || b) && !readListModification(bits, l0))
        return false;
    if (b && !readListModification(bits, l1))
        return false;
    // Bipredictive mode 1 sends its weights in the slice. Mode 2 derives them from picture
    // distances and has no table to read.
    if ((pps.weightedPred && p) || (pps.weightedBipred == 1 && b)) {
        const bool chroma = sps.chromaArrayType != 0;
        const int32_t limit = 128 << (sps.bitDepthLuma > 8 ? sps.bitDepthLuma - 8 : 0);
        if (!bits.ue(&v, 7) || (chroma && !bits.ue(&v, 7)) || !readWeights(bits, l0, chroma, limit) ||
            (b && !readWeights(bits, l1, chroma, limit)))
            return false;
    }
    if (slice->reference) {
        // An IDR picture has two flags here in place of the list of marking operations.
        if (slice->idr) {
            if (!bits.flag(&flag) || !bits.flag(&flag))
                return false;
        } else {
            bool adaptive = false;
            if (!bits.flag(&adaptive))
                return false;
            // The operations end with 0. Each takes its own numbers: 1 and 2 one, 3 two, 4 and 6
            // one, 5 none. The count is capped so that damaged data cannot keep the loop running.
            for (int n = 0; adaptive; ++n) {
                uint32_t op = 0;
                if (n > 66 || !bits.ue(&op, 6))
                    return false;
                if (op == 0)
                    break;
                // Operation 5 makes the picture count as number 0 for those after it;
                // h264CheckPicture uses this.
                if (op == 5)
                    slice->resetsFrameNum = true;
                if ((op == 1 || op == 3) && !bits.ue(&v))
                    return false;
                if (op == 2 && !bits.ue(&v))
                    return false;
                if ((op == 3 || op == 6) && !bits.ue(&v, 31))
                    return false;
                if (op == 4 && !bits.ue(&v, 32))
                    return false;
            }
        }
    }
    if (pps.cabac && slice->type != 2 && slice->type != 4 && !bits.ue(&v, 2))
        return false;
    const int qpOffset = 6 * (sps.bitDepthLuma - 8);
    // The final QP may go below zero by 6 for each bit of depth above 8. At 8 bits 26 - 30 = -4 is
    // refused; at 10 bits the lower limit is -12 and it passes.
    if (!bits.se(&delta) || pps.picInitQp + delta < -qpOffset || pps.picInitQp + delta > 51)
        return false;
    if (slice->type == 3 || slice->type == 4) {
        if (slice->type == 3 && !bits.flag(&flag))
            return false;
        if (!bits.se(&delta, -51, 51))
            return false;
    }
    if (pps.deblockingControl) {
        if (!bits.ue(&v, 2))
            return false;
        // Value 1 switches the deblocking filter off, and then no offsets follow.
        if (v != 1 && (!bits.se(&delta, -6, 6) || !bits.se(&delta, -6, 6)))
            return false;
    }
    return true;
}

// Takes the slices of one picture in the order they came. Redundant slices are left out, as they
// repeat macroblocks of the primary ones. The headers change with the verdict, so pictures must be
// passed once each, in decoding order.
bool h264CheckPicture(const std::vector<H264Slice>& slices, H264Headers* headers)
{
    CODEC_CHECK(headers != NULL);
    std::vector<const H264Slice*> primary;
    for (const H264Slice& s : slices)
        if (!s.redundant)
            primary.push_back(&s);
    if (primary.empty())
        return false;
    // Field pictures pair up in ways left to the decoder (two fields in one packet would also read
    // as two pictures here).
    for (const H264Slice* s : primary)
        if (s->field) {
            headers->fieldPictures = true;
            return false;
        }
    const H264Slice& first = *primary[0];
    if (first.firstMb != 0)
        return false;
    // The first macroblocks must rise strictly, so a repeated or reordered slice fails, and all
    // slices must agree on what describes the whole picture.
    for (size_t i = 1; i < primary.size(); ++i) {
        const H264Slice& s = *primary[i];
        if (s.firstMb <= primary[i - 1]->firstMb || s.frameNum != first.frameNum || s.idr != first.idr || s.sps != first.sps ||
            s.reference != first.reference || s.field != first.field)
            return false;
    }
    bool ok = true;
    if (first.idr) {
        // A negative number means that no reference picture has been accepted yet, and there is
        // nothing to compare with.
        ok = first.frameNum == 0;
    } else if (headers->prevRefFrameNum >= 0) {
        // Every picture after a reference picture carries its number plus one (where gaps are not
        // allowed): a picture whose header was spoiled carries another.
        const H264Sps& sps = headers->sps[first.sps];
        // The number wraps at its field width: with 4 bits, 15 is followed by 0. Non-reference
        // pictures do not move prevRefFrameNum, so several in a row may carry the same number, as
        // may the reference picture after them.
        if (!sps.gapsInFrameNumAllowed)
            ok = first.frameNum == (headers->prevRefFrameNum + 1) % (1 << sps.log2MaxFrameNum);
    }
    // A rejected picture leaves the number alone, so later ones are still measured against the
    // last accepted reference until an IDR picture, which is not compared with it. After a reset
    // the next picture is expected to carry 1.
    if (ok && first.reference)
        headers->prevRefFrameNum = first.resetsFrameNum ? 0 : first.frameNum;
    return ok;
}
