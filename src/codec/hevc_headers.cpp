/*
 * Reads HEVC parameter sets and slice headers field by field, refusing a unit when a checked field
 * is out of range or the bits run out, then checks that the slices of a packet form one picture.
 * Each parameter set is stored under its number and needs the one it names to be stored already,
 * so sets go in as VPS, SPS, PPS before the slices that use them. The slice reader leaves the
 * shared headers alone; the picture check advances their decoding state and so has to be called
 * once per picture, in decoding order. Two helpers count slice units in raw packets without
 * parsing their headers.
 */
#include "codec/hevc_headers.h"

#include <stddef.h>

#include "codec/bit_reader.h"
#include "codec/codec_check.h"

namespace {

// Bits needed for a number below n (Ceil(Log2(n))).
int bitsFor(int64_t n)
{
    // For 510 blocks the loop stops at 9, as 256 is below 510 and 512 is not. For n = 1 it gives
    // 0, so a field choosing among one item takes no bits at all.
    int bits = 0;
    while ((int64_t(1) << bits) < n)
        ++bits;
    return bits;
}

bool skipBits(BitReader& bits, int n)
{
    // The reader is asked for at most 32 bits at a time: 88 goes as 32, 32 and 24. A count of zero
    // skips the loop and asks for zero bits, which happens whenever a PPS announces no extra slice
    // header bits.
    uint32_t v = 0;
    for (; n > 32; n -= 32)
        if (!bits.u(32, &v))
            return false;
    return bits.u(n, &v);
}

// The profile, tier and level; false for a profile whose slices are not read.
bool readProfileTierLevel(BitReader& bits, int maxSubLayersMinus1)
{
    uint32_t space = 0, tier = 0, profile = 0;
    if (!bits.u(2, &space) || !bits.u(1, &tier) || !bits.u(5, &profile))
        return false;
    if (profile < 1 || profile > 4)
        return false;  // Main, Main 10, Main Still Picture, range extensions
    // These 88 bits end with the 8 of the general level. They are passed over unchecked, but the
    // width must be exact, since every later field of the parameter set is found by its position
    // after them.
    if (!skipBits(bits, 32 + 4 + 43 + 1 + 8))
        return false;
    bool profilePresent[8] = {}, levelPresent[8] = {};
    for (int i = 0; i < maxSubLayersMinus1; ++i)
        if (!bits.flag(&profilePresent[i]) || !bits.flag(&levelPresent[i]))
            return false;
    // The presence flags and this padding together fill 16 bits: with 2 sub-layers, 4 flag bits
    // and 12 of padding. With none, neither is in the stream.
    if (maxSubLayersMinus1 > 0 && !skipBits(bits, 2 * (8 - maxSubLayersMinus1)))
        return false;
    // The flags of all sub-layers come before the first sub-layer's data, which is why they are
    // kept in arrays and walked a second time here.
    for (int i = 0; i < maxSubLayersMinus1; ++i)
        if ((profilePresent[i] && !skipBits(bits, 88)) || (levelPresent[i] && !skipBits(bits, 8)))
            return false;
    return true;
}

// Walks the lists without keeping a value, because only the position after them matters to the
// callers. Both the SPS and the PPS reader use it.
bool skipScalingListData(BitReader& bits)
{
    for (int sizeId = 0; sizeId < 4; ++sizeId) {
        // The largest size has two lists, at matrixId 0 and 3, the others six. The step of 3 is
        // divided out again below, so list 3 of that size may refer back by at most 1 and list 0
        // by 0.
        for (int matrixId = 0; matrixId < 6; matrixId += sizeId == 3 ? 3 : 1) {
            bool predMode = false;
            if (!bits.flag(&predMode))
                return false;
            uint32_t delta = 0;
            if (!predMode) {
                if (!bits.ue(&delta, static_cast<uint32_t>(matrixId / (sizeId == 3 ? 3 : 1))))
                    return false;
                continue;
            }
            // Sizes above the first all carry 64 values; the two largest add one separate value
            // ahead of them, read just below.
            const int coefficients = sizeId == 0 ? 16 : 64;
            int32_t v = 0;
            if (sizeId > 1 && !bits.se(&v, -7, 247))
                return false;
            for (int i = 0; i < coefficients; ++i)
                if (!bits.se(&v, -128, 127))
                    return false;
        }
    }
    return true;
}

// Reads short-term reference picture set `index` (the sets before it are in `sets`): one of the
// sequence's, or (inSlice, index equal to sets.size()) the one a slice header holds, which names the
// set it is predicted from.
bool readShortTermSet(BitReader& bits, const std::vector<HevcShortTermSet>& sets, size_t index, bool inSlice,
                      HevcShortTermSet* out)
{
    *out = HevcShortTermSet{};
    bool predicted = false;
    // Set 0 has nothing before it to be predicted from, so its flag is not in the stream. This
    // also keeps index - 1 below from wrapping when a slice holds its own set and the sequence has
    // none.
    if (index != 0 && !bits.flag(&predicted))
        return false;
    if (predicted) {
        uint32_t deltaIdx = 0, absDelta = 0;
        // Within the SPS the reference is the set just before. A slice may reach further back, and
        // the bound of index - 1 keeps the subscript into sets between 0 and index - 1.
        if (inSlice && !bits.ue(&deltaIdx, static_cast<uint32_t>(index - 1)))
            return false;
        bool sign = false;
        if (!bits.flag(&sign) || !bits.ue(&absDelta, 32767))
            return false;
        const int32_t deltaRps = (sign ? -1 : 1) * static_cast<int32_t>(absDelta + 1);
        const HevcShortTermSet& ref = sets[index - (deltaIdx + 1)];
        const size_t n = ref.deltaPoc.size();
        // One entry more than the reference set has, for the reference picture itself. useDelta
        // starts as true because its flag is in the stream only for a picture that is not used;
        // false leaves that picture out of the new set.
        std::vector<bool> used(n + 1), useDelta(n + 1, true);
        for (size_t j = 0; j <= n; ++j) {
            bool u = false;
            if (!bits.flag(&u))
                return false;
            used[j] = u;
            if (!u) {
                bool d = false;
                if (!bits.flag(&d))
                    return false;
                useDelta[j] = d;
            }
        }
        // The derivation of the set's pictures from the reference set's: negative ones nearest
        // first, then the positive ones (j = n stands for the reference picture itself).
        const int neg = ref.negatives;
        // Example: a reference set of -1, -3, +2 (two negatives) with deltaRps -1. The +2 becomes
        // +1 and is no negative, the reference picture itself gives -1, and the old negatives give
        // -2 and -4. The positive pass then picks up the +1, so the result is -1, -2, -4, +1 with
        // negatives = 3. A distance that comes out as 0 would be the current picture and enters
        // neither list.
        std::vector<std::pair<int32_t, bool>> negatives, positives;
        for (int j = static_cast<int>(n) - neg - 1; j >= 0; --j) {  // the reference's positives, farthest first
            const int32_t d = ref.deltaPoc[neg + j] + deltaRps;
            if (d < 0 && useDelta[neg + j])
                negatives.emplace_back(d, used[neg + j]);
        }
        if (deltaRps < 0 && useDelta[n])
            negatives.emplace_back(deltaRps, used[n]);
        for (int j = 0; j < neg; ++j) {
            const int32_t d = ref.deltaPoc[j] + deltaRps;
            if (d < 0 && useDelta[j])
                negatives.emplace_back(d, used[j]);
        }
        // Mirror image of the pass above: old negatives pushed past zero are the nearest
        // positives, so they come first, starting from the farthest negative. Changing the order
        // would change what later sets predicted from this one read for each flag.
        for (int j = neg - 1; j >= 0; --j) {
            const int32_t d = ref.deltaPoc[j] + deltaRps;
            if (d > 0 && useDelta[j])
                positives.emplace_back(d, used[j]);
        }
        if (deltaRps > 0 && useDelta[n])
            positives.emplace_back(deltaRps, used[n]);
        for (int j = 0; j < static_cast<int>(n) - neg; ++j) {
            const int32_t d = ref.deltaPoc[neg + j] + deltaRps;
            if (d > 0 && useDelta[neg + j])
                positives.emplace_back(d, used[neg + j]);
        }
        // Prediction can add one picture to the reference set, so a full set of 16 may grow to 17;
        // the limit has to be checked on the result.
        if (negatives.size() + positives.size() > 16)
            return false;
        // Negatives go in first, as the explicit form below also stores them. The derivation above
        // relies on this layout when it addresses positives as deltaPoc[neg + j].
        for (const auto* list : {&negatives, &positives})
            for (const auto& p : *list) {
                out->deltaPoc.push_back(p.first);
                out->used.push_back(p.second);
            }
        out->negatives = static_cast<int>(negatives.size());
        return true;
    }
    uint32_t negatives = 0, positives = 0;
    // The bound on the positives is what the negatives leave of 16, so the two together cannot
    // exceed it.
    if (!bits.ue(&negatives, 16) || !bits.ue(&positives, 16 - negatives))
        return false;
    int32_t poc = 0;
    for (uint32_t i = 0; i < negatives + positives; ++i) {
        // Distances are coded as steps from the previous picture, less one, and the positives
        // count from the current picture again. Negative steps of 0 and 1 give -1 and -3; a
        // positive step of 0 after them gives +1, not -2.
        if (i == negatives)
            poc = 0;
        uint32_t delta = 0;
        bool used = false;
        if (!bits.ue(&delta, 32767) || !bits.flag(&used))
            return false;
        poc += (i < negatives ? -1 : 1) * static_cast<int32_t>(delta + 1);
        out->deltaPoc.push_back(poc);
        out->used.push_back(used);
    }
    out->negatives = static_cast<int>(negatives);
    return true;
}

// Checks one reference list's weight table; the caller runs it a second time for list 1 of a B
// slice. offsetLimit is half the span of the luma offsets: 128 allows -128 to 127, and chroma gets
// four times that, -512 to 511.
bool readWeights(BitReader& bits, uint32_t active, bool chroma, int32_t offsetLimit)
{
    std::vector<bool> luma(active), chromaFlags(active);
    for (uint32_t i = 0; i < active; ++i) {
        bool f = false;
        if (!bits.flag(&f))
            return false;
        luma[i] = f;
    }
    // The luma flags of all references precede the chroma flags of all, and the weights come after
    // both, so the flags have to be collected first. Without chroma the vector stays false and the
    // weight loop below skips that part.
    for (uint32_t i = 0; chroma && i < active; ++i) {
        bool f = false;
        if (!bits.flag(&f))
            return false;
        chromaFlags[i] = f;
    }
    int32_t v = 0;
    for (uint32_t i = 0; i < active; ++i) {
        if (luma[i] && (!bits.se(&v, -128, 127) || !bits.se(&v, -offsetLimit, offsetLimit - 1)))
            return false;
        for (int c = 0; chromaFlags[i] && c < 2; ++c)
            if (!bits.se(&v, -128, 127) || !bits.se(&v, -4 * offsetLimit, 4 * offsetLimit - 1))
                return false;
    }
    return true;
}

bool isRandomAccess(int nalType)
{
    return nalType >= kHevcBlaWLp && nalType <= kHevcCra;
}

}  // namespace

// Reads no further than the profile and level and keeps just the fact that this number was seen,
// which hevcReadSps asks for before it accepts a set naming it.
bool hevcReadVps(const uint8_t* data, uint32_t size, HevcHeaders* headers)
{
    CODEC_CHECK(headers != NULL);
    BitReader bits(data, size);
    uint32_t id = 0, reserved = 0, layers = 0, subLayers = 0;
    bool nesting = false;
    if (!bits.u(4, &id) || !bits.u(2, &reserved) || reserved != 3 || !bits.u(6, &layers) || !bits.u(3, &subLayers) ||
        subLayers > 6 || !bits.flag(&nesting) || !bits.u(16, &reserved) || reserved != 0xFFFF ||
        !readProfileTierLevel(bits, static_cast<int>(subLayers)))
        return false;
    headers->vps[id] = true;
    return true;
}

// Fills a local set and stores it at the very end, so a set that fails halfway leaves the earlier
// one of the same number in place. Reading ends at the last field wanted here; what follows in the
// unit is not looked at.
bool hevcReadSps(const uint8_t* data, uint32_t size, HevcHeaders* headers)
{
    CODEC_CHECK(headers != NULL);
    BitReader bits(data, size);
    HevcSps sps;
    uint32_t vps = 0, subLayers = 0, id = 0, v = 0;
    bool flag = false;
    if (!bits.u(4, &vps) || !headers->vps[vps] || !bits.u(3, &subLayers) || subLayers > 6 || !bits.flag(&flag) ||
        !readProfileTierLevel(bits, static_cast<int>(subLayers)) || !bits.ue(&id, 15))
        return false;
    sps.vps = static_cast<int>(vps);
    uint32_t chroma = 0, width = 0, height = 0;
    if (!bits.ue(&chroma, 3) || (chroma == 3 && !bits.flag(&sps.separateColourPlane)))
        return false;
    // Separately coded colour planes are each read like a picture without chroma, so the slice
    // reader then skips the chroma fields, such as the chroma SAO flag and weights.
    sps.chromaArrayType = sps.separateColourPlane ? 0 : static_cast<int>(chroma);
    if (!bits.ue(&width, 16888) || !bits.ue(&height, 16888) || width == 0 || height == 0 || !bits.flag(&flag))
        return false;
    for (int i = 0; flag && i < 4; ++i)
        if (!bits.ue(&v))
            return false;
    uint32_t depth = 0, depthChroma = 0;
    // Up to 12 bits, as far as the decoder goes.
    if (!bits.ue(&depth, 4) || !bits.ue(&depthChroma, 4) || !bits.ue(&v, 12))
        return false;
    sps.bitDepth = 8 + static_cast<int>(depth);
    sps.log2MaxPocLsb = 4 + static_cast<int>(v);
    bool ordering = false;
    if (!bits.flag(&ordering))
        return false;
    // Without the flag a single entry is coded, for the highest sub-layer, so the loop starts at
    // its last step. With it, one entry per sub-layer is read.
    for (uint32_t i = ordering ? 0 : subLayers; i <= subLayers; ++i) {
        uint32_t buffering = 0, reorder = 0, latency = 0;
        if (!bits.ue(&buffering, 15) || !bits.ue(&reorder, buffering) || !bits.ue(&latency))
            return false;
        sps.reorder = static_cast<int>(reorder);  // the last one read is the highest sub-layer's
    }
    uint32_t log2MinCb = 0, diffCb = 0, log2MinTb = 0, diffTb = 0;
    // Block sizes are coded as powers of two above 8. Limiting the sum to 3 keeps the largest
    // block at 64 samples.
    if (!bits.ue(&log2MinCb, 3) || !bits.ue(&diffCb, 3) || log2MinCb + diffCb > 3 || !bits.ue(&log2MinTb, 3) ||
        !bits.ue(&diffTb, 3) || !bits.ue(&v, 4) || !bits.ue(&v, 4))
        return false;
    const uint32_t minCb = 1u << (log2MinCb + 3);
    if (width % minCb != 0 || height % minCb != 0)
        return false;
    const int64_t ctb = int64_t(1) << (log2MinCb + 3 + diffCb);
    // Partial blocks at the right and bottom edges count as whole ones: 1920x1080 with 64-sample
    // blocks gives 30 * 17 = 510. The slice reader takes both the width and the limit of a slice
    // address from this number.
    sps.ctbs = ((width + ctb - 1) / ctb) * ((height + ctb - 1) / ctb);
    bool scaling = false;
    if (!bits.flag(&scaling))
        return false;
    if (scaling && (!bits.flag(&flag) || (flag && !skipScalingListData(bits))))
        return false;
    bool pcm = false;
    if (!bits.flag(&flag) || !bits.flag(&sps.sao) || !bits.flag(&pcm))
        return false;
    if (pcm && (!bits.u(8, &v) || !bits.ue(&v, 2) || !bits.ue(&v, 3) || !bits.flag(&flag)))
        return false;
    uint32_t sets = 0;
    if (!bits.ue(&sets, 64))
        return false;
    // A set may be predicted from the one before it, so each is appended before the next is read;
    // i equals the vector's size at every call.
    for (uint32_t i = 0; i < sets; ++i) {
        HevcShortTermSet set;
        if (!readShortTermSet(bits, sps.shortTermSets, i, false, &set))
            return false;
        sps.shortTermSets.push_back(set);
    }
    if (!bits.flag(&sps.longTermRefs))
        return false;
    if (sps.longTermRefs) {
        uint32_t count = 0;
        if (!bits.ue(&count, 32))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            bool used = false;
            // The picture order bits are read to get past them. Just the used flag is kept, since
            // a slice that picks this entry needs it to count its references.
            if (!bits.u(sps.log2MaxPocLsb, &v) || !bits.flag(&used))
                return false;
            sps.longTermUsed.push_back(used);
        }
    }
    if (!bits.flag(&sps.temporalMvp) || !bits.flag(&flag))
        return false;
    sps.known = true;
    headers->sps[id] = sps;
    return true;
}

// Needs the named SPS to be stored first, because the range of the initial QP depends on its bit
// depth. As in hevcReadSps, the set is stored only once everything has been read, so a failure
// keeps the earlier one. It holds the SPS by number, and slices look that number up again.
bool hevcReadPps(const uint8_t* data, uint32_t size, HevcHeaders* headers)
{
    CODEC_CHECK(headers != NULL);
    BitReader bits(data, size);
    HevcPps pps;
    uint32_t id = 0, sps = 0, v = 0;
    bool flag = false, transformSkip = false, cuQpDelta = false;
    if (!bits.ue(&id, 63) || !bits.ue(&sps, 15) || !headers->sps[sps].known)
        return false;
    pps.sps = static_cast<int>(sps);
    // Each bit above 8 extends the QP range downwards by 6. At 10 bits this is 12, so qp may run
    // from -38 to 25 and initQp from -12 to 51.
    const int qpOffset = 6 * (headers->sps[sps].bitDepth - 8);
    uint32_t extra = 0, l0 = 0, l1 = 0;
    int32_t qp = 0, offset = 0;
    if (!bits.flag(&pps.dependentSlices) || !bits.flag(&pps.outputFlagPresent) || !bits.u(3, &extra) ||
        !bits.flag(&flag) || !bits.flag(&pps.cabacInitPresent) || !bits.ue(&l0, 14) || !bits.ue(&l1, 14) ||
        !bits.se(&qp, -(26 + qpOffset), 25) || !bits.flag(&flag) || !bits.flag(&transformSkip) ||
        !bits.flag(&cuQpDelta) || (cuQpDelta && !bits.ue(&v, 3)) || !bits.se(&offset, -12, 12) ||
        !bits.se(&offset, -12, 12) || !bits.flag(&pps.sliceChromaQpOffsets) || !bits.flag(&pps.weightedPred) ||
        !bits.flag(&pps.weightedBipred) || !bits.flag(&flag) || !bits.flag(&pps.tiles) || !bits.flag(&pps.entropySync))
        return false;
    pps.extraSliceHeaderBits = static_cast<int>(extra);
    pps.refIdxL0 = static_cast<int>(l0) + 1;
    pps.refIdxL1 = static_cast<int>(l1) + 1;
    pps.initQp = 26 + qp;
    if (pps.tiles) {
        uint32_t columns = 0, rows = 0;
        bool uniform = false;
        if (!bits.ue(&columns, 19) || !bits.ue(&rows, 21) || !bits.flag(&uniform))
            return false;
        // Columns and rows are coded less one, and the size of the last of each is not listed.
        // Coded values 3 and 1 mean 4 columns and 2 rows: 3 + 1 = 4 sizes to read and a tileCount
        // of 8.
        for (uint32_t i = 0; !uniform && i < columns + rows; ++i)
            if (!bits.ue(&v))
                return false;
        if (!bits.flag(&flag))
            return false;
        pps.tileCount = static_cast<int64_t>(columns + 1) * (rows + 1);
    }
    bool deblockingControl = false;
    if (!bits.flag(&pps.loopFilterAcrossSlices) || !bits.flag(&deblockingControl))
        return false;
    if (deblockingControl) {
        if (!bits.flag(&pps.deblockingOverride) || !bits.flag(&pps.deblockingDisabled))
            return false;
        if (!pps.deblockingDisabled && (!bits.se(&offset, -6, 6) || !bits.se(&offset, -6, 6)))
            return false;
    }
    bool extension = false;
    if (!bits.flag(&flag) || (flag && !skipScalingListData(bits)) || !bits.flag(&pps.listsModification) ||
        !bits.ue(&v, 12) || !bits.flag(&pps.sliceHeaderExtension) || !bits.flag(&extension))
        return false;
    if (extension) {
        bool range = false, multilayer = false, threeD = false, screen = false;
        if (!bits.flag(&range) || !bits.flag(&multilayer) || !bits.flag(&threeD) || !bits.flag(&screen) ||
            !bits.u(4, &v) || multilayer || threeD || screen)
            return false;  // the layered, 3D and screen content extensions change the slice header
        if (range) {
            if ((transformSkip && !bits.ue(&v, 3)) || !bits.flag(&flag) || !bits.flag(&pps.chromaQpOffsetList))
                return false;
            if (pps.chromaQpOffsetList) {
                uint32_t length = 0;
                if (!bits.ue(&v) || !bits.ue(&length, 5))
                    return false;
                // The length is coded less one, so the loop includes it: 0 means one pair of
                // offsets, 5 means six.
                for (uint32_t i = 0; i <= length; ++i)
                    if (!bits.se(&offset, -12, 12) || !bits.se(&offset, -12, 12))
                        return false;
            }
        }
    }
    pps.known = true;
    headers->pps[id] = pps;
    return true;
}

// Follows the header to its closing alignment bit, since each field's presence and width depend on
// earlier ones and on the parameter sets; a wrong set or a damaged bit tends to surface as a range
// error or a bad ending. It resets *slice before parsing, so after a failure the slice may be
// partly filled and must not be used.
bool hevcReadSliceHeader(const uint8_t* nal, uint32_t size, const HevcHeaders& headers, HevcSlice* slice)
{
    CODEC_CHECK(slice != NULL);
    if (size < 3 || (nal[0] & 0x80) != 0)
        return false;
    *slice = HevcSlice{};
    // The layer number straddles the two header bytes. Bytes 0x26 0x01 give type 19, layer 0 and,
    // after taking off one, temporal id 0.
    slice->nalType = (nal[0] >> 1) & 0x3F;
    slice->layer = ((nal[0] & 1) << 5) | (nal[1] >> 3);
    if ((nal[1] & 7) == 0)
        return false;
    slice->temporalId = (nal[1] & 7) - 1;
    const int type = slice->nalType;
    // Slices of the reserved kinds are not read; a random access point is in layer 0.
    if ((type >= 10 && type <= 15) || type > kHevcCra || (isRandomAccess(type) && slice->temporalId != 0))
        return false;
    BitReader bits(nal + 2, size - 2);
    uint32_t ppsId = 0, v = 0;
    bool flag = false;
    if (!bits.flag(&slice->firstInPicture) || (isRandomAccess(type) && !bits.flag(&slice->noOutputOfPriorPics)) ||
        !bits.ue(&ppsId, 63))
        return false;
    const HevcPps& pps = headers.pps[ppsId];
    if (!pps.known || !headers.sps[pps.sps].known)
        return false;
    const HevcSps& sps = headers.sps[pps.sps];
    slice->pps = static_cast<int>(ppsId);
    if (!slice->firstInPicture) {
        if (pps.dependentSlices && !bits.flag(&slice->dependent))
            return false;
        // Address 0 belongs to the slice flagged as first in the picture, so any other slice
        // claiming it is refused. With 510 blocks the field is 9 bits wide and can hold values up
        // to 511, hence the upper check.
        if (!bits.u(bitsFor(sps.ctbs), &slice->address) || slice->address == 0 || slice->address >= sps.ctbs)
            return false;
    }
    bool saoLuma = false, saoChroma = false, deblockingDisabled = pps.deblockingDisabled;
    // A dependent slice carries none of these fields and takes them from the slice before it. They
    // keep their defaults here, which is why hevcCheckPicture does not compare pocLsb and output
    // for such slices.
    if (!slice->dependent) {
        uint32_t sliceType = 0;
        if (!skipBits(bits, pps.extraSliceHeaderBits) || !bits.ue(&sliceType, 2))
            return false;
        if (isRandomAccess(type) && sliceType != 2)
            return false;  // a random access point holds I slices only
        if (pps.outputFlagPresent && !bits.flag(&slice->output))
            return false;
        if (sps.separateColourPlane && (!bits.u(2, &v) || v > 2))
            return false;
        int pictures = 0;  // references the picture uses (NumPicTotalCurr)
        bool temporalMvp = false;
        // IDR pictures have no order count or reference sets in the header. pocLsb keeps its
        // default, and the count of references stays 0.
        if (type != kHevcIdrWRadl && type != kHevcIdrNLp) {
            bool fromSps = false;
            if (!bits.u(sps.log2MaxPocLsb, &slice->pocLsb) || !bits.flag(&fromSps))
                return false;
            HevcShortTermSet own;
            const HevcShortTermSet* set = &own;
            if (!fromSps) {
                if (!readShortTermSet(bits, sps.shortTermSets, sps.shortTermSets.size(), true, &own))
                    return false;
            } else {
                if (sps.shortTermSets.empty())
                    return false;
                uint32_t index = 0;
                // The index takes no bits when the sequence has one set. With 5 sets it takes 3
                // bits and could say 7, so it is checked before use.
                if (!bits.u(bitsFor(static_cast<int64_t>(sps.shortTermSets.size())), &index) ||
                    index >= sps.shortTermSets.size())
                    return false;
                set = &sps.shortTermSets[index];
            }
            for (bool used : set->used)
                pictures += used ? 1 : 0;
            if (sps.longTermRefs) {
                uint32_t fromSet = 0, listed = 0;
                const uint32_t inSps = static_cast<uint32_t>(sps.longTermUsed.size());
                // Entries picked from the SPS list come first, then those written out in the
                // slice, 32 at most together. The count for the SPS list is present only if that
                // list has entries.
                if ((inSps > 0 && !bits.ue(&fromSet, inSps)) || !bits.ue(&listed, 32 - fromSet))
                    return false;
                for (uint32_t i = 0; i < fromSet + listed; ++i) {
                    bool used = false;
                    if (i < fromSet) {
                        uint32_t index = 0;
                        if (inSps > 1 && !bits.u(bitsFor(inSps), &index))
                            return false;
                        if (index >= inSps)
                            return false;
                        used = sps.longTermUsed[index];
                    } else if (!bits.u(sps.log2MaxPocLsb, &v) || !bits.flag(&used)) {
                        return false;
                    }
                    pictures += used ? 1 : 0;
                    bool msb = false;
                    // The optional upper part of the picture order count follows every entry,
                    // whichever way it was given.
                    if (!bits.flag(&msb) || (msb && !bits.ue(&v)))
                        return false;
                }
            }
            if (sps.temporalMvp && !bits.flag(&temporalMvp))
                return false;
        }
        if (sps.sao && (!bits.flag(&saoLuma) || (sps.chromaArrayType != 0 && !bits.flag(&saoChroma))))
            return false;
        const bool p = sliceType == 1, b = sliceType == 0;
        if ((p || b) && pictures == 0)
            return false;  // a predicted slice with nothing to refer to
        if (p || b) {
            // The PPS defaults are already full counts, while an override is coded less one. For a
            // P slice without its own l1 the increment below touches a value that is not used,
            // because list 1 is read for B slices alone.
            uint32_t l0 = static_cast<uint32_t>(pps.refIdxL0), l1 = static_cast<uint32_t>(pps.refIdxL1);
            bool override = false;
            if (!bits.flag(&override))
                return false;
            if (override) {
                if (!bits.ue(&l0, 14) || (b && !bits.ue(&l1, 14)))
                    return false;
                l0 += 1;
                l1 += 1;
            }
            // With one picture there is nothing to reorder and the flags are absent. For 3
            // pictures each entry has 2 bits, and the value 3 is refused.
            if (pps.listsModification && pictures > 1) {
                const int entryBits = bitsFor(pictures);
                for (int list = 0; list < (b ? 2 : 1); ++list) {
                    bool modified = false;
                    if (!bits.flag(&modified))
                        return false;
                    for (uint32_t i = 0; modified && i < (list == 0 ? l0 : l1); ++i)
                        if (!bits.u(entryBits, &v) || v >= static_cast<uint32_t>(pictures))
                            return false;
                }
            }
            if ((b && !bits.flag(&flag)) || (pps.cabacInitPresent && !bits.flag(&flag)))
                return false;
            if (temporalMvp) {
                // Stays true for a P slice, which has no list 1 to choose. The index that follows
                // is present only when the chosen list has more than one entry.
                bool fromL0 = true;
                if (b && !bits.flag(&fromL0))
                    return false;
                if ((fromL0 ? l0 : l1) > 1 && !bits.ue(&v, (fromL0 ? l0 : l1) - 1))
                    return false;
            }
            if ((pps.weightedPred && p) || (pps.weightedBipred && b)) {
                const bool chroma = sps.chromaArrayType != 0;
                const int32_t limit = 128 << (sps.bitDepth > 8 ? sps.bitDepth - 8 : 0);
                int32_t delta = 0;
                if (!bits.ue(&v, 7) || (chroma && !bits.se(&delta, -7, 7)) || !readWeights(bits, l0, chroma, limit) ||
                    (b && !readWeights(bits, l1, chroma, limit)))
                    return false;
            }
            if (!bits.ue(&v, 4))
                return false;
        }
        int32_t delta = 0;
        const int qpOffset = 6 * (sps.bitDepth - 8);
        // The limits apply to the sum, not to the coded difference: at 8 bits the slice QP must
        // land in 0 to 51, at 10 bits in -12 to 51.
        if (!bits.se(&delta) || pps.initQp + delta < -qpOffset || pps.initQp + delta > 51)
            return false;
        if (pps.sliceChromaQpOffsets && (!bits.se(&delta, -12, 12) || !bits.se(&delta, -12, 12)))
            return false;
        if (pps.chromaQpOffsetList && !bits.flag(&flag))
            return false;
        bool overridden = false;
        if (pps.deblockingOverride && !bits.flag(&overridden))
            return false;
        if (overridden) {
            if (!bits.flag(&deblockingDisabled))
                return false;
            if (!deblockingDisabled && (!bits.se(&delta, -6, 6) || !bits.se(&delta, -6, 6)))
                return false;
        }
        // The flag is in the stream only if some filter is active in this slice, so this test
        // needs the final deblockingDisabled, after any override of the PPS value.
        if (pps.loopFilterAcrossSlices && (saoLuma || saoChroma || !deblockingDisabled) && !bits.flag(&flag))
            return false;
    }
    // Dependent slices carry entry points too, so this stands outside the block above. The offsets
    // are skipped as one run: 3 entries with a coded length of 9 are 3 * 10 = 30 bits.
    if (pps.tiles || pps.entropySync) {
        uint32_t entries = 0, length = 0;
        if (!bits.ue(&entries, static_cast<uint32_t>(sps.ctbs)))
            return false;
        if (entries > 0 && (!bits.ue(&length, 31) || !skipBits(bits, static_cast<int>(entries) * (length + 1))))
            return false;
    }
    if (pps.sliceHeaderExtension) {
        uint32_t length = 0;
        if (!bits.ue(&length, 256) || !skipBits(bits, 8 * static_cast<int>(length)))
            return false;
    }
    // byte_alignment(): a one bit, then zeros to the byte's end.
    return bits.flag(&flag) && flag;
}

// Expects slices that hevcReadSliceHeader accepted with these same headers, as it follows their
// PPS and SPS numbers without checking them again. All refusals come before the first change to
// headers, so a refused picture does not disturb the state for the next one.
bool hevcCheckPicture(const std::vector<HevcSlice>& slices, HevcHeaders* headers, HevcPicture* picture)
{
    CODEC_CHECK(headers != NULL && picture != NULL);
    if (slices.empty() || !slices[0].firstInPicture || slices[0].dependent)
        return false;
    const HevcSlice& first = slices[0];
    for (size_t i = 1; i < slices.size(); ++i) {
        const HevcSlice& s = slices[i];
        // Addresses must rise strictly, which catches repeated and reordered slices. Gaps are
        // accepted, since a slice header does not tell where the slice ends.
        if (s.firstInPicture || s.address <= slices[i - 1].address || s.nalType != first.nalType ||
            s.pps != first.pps || s.layer != first.layer || s.temporalId != first.temporalId ||
            (!s.dependent && (s.pocLsb != first.pocLsb || s.output != first.output)))
            return false;
    }
    if (first.layer != 0)
        return false;  // layers above the base one are not decoded
    const int type = first.nalType;
    const HevcSps& sps = headers->sps[headers->pps[first.pps].sps];
    *picture = HevcPicture{};
    picture->randomAccess = isRandomAccess(type);
    if (!headers->pictureSeen && !picture->randomAccess)
        return false;  // the decode starts with a random access point
    const bool idr = type == kHevcIdrWRadl || type == kHevcIdrNLp;
    const bool brokenLink = type >= kHevcBlaWLp && type <= kHevcBlaNLp;
    // A point that starts a new coded video sequence.
    const bool starts = picture->randomAccess && (idr || brokenLink || !headers->pictureSeen || headers->endOfSequence);
    if (starts)
        headers->sequence += 1;
    picture->dropsWaiting = starts && headers->pictureSeen && (first.noOutputOfPriorPics || headers->endOfSequence);
    // The picture order count as the decoder counts it: 0 for an IDR picture, else from the last
    // picture of layer 0 that can be a reference (a broken link starts again from its own).
    const int32_t maxLsb = int32_t(1) << sps.log2MaxPocLsb;
    const int32_t lsb = static_cast<int32_t>(first.pocLsb);
    int32_t msb = 0;
    if (!brokenLink) {
        // The slice gives just the low bits, so the upper part is chosen to land nearest the
        // previous count. With maxLsb 256, a previous count of 250 and lsb 4 differ by 246, so msb
        // moves up and the result is 260. From 260 back to lsb 250, msb moves down and gives 250.
        // The mask also works for negative counts: -3 splits into 253 and -256.
        const int32_t prevLsb = headers->prevTid0Poc & (maxLsb - 1);
        const int32_t prevMsb = headers->prevTid0Poc - prevLsb;
        if (lsb < prevLsb && prevLsb - lsb >= maxLsb / 2)
            msb = prevMsb + maxLsb;
        else if (lsb > prevLsb && lsb - prevLsb > maxLsb / 2)
            msb = prevMsb - maxLsb;
        else
            msb = prevMsb;
    }
    picture->poc = idr ? 0 : msb + lsb;
    picture->sequence = headers->sequence;
    picture->reorder = sps.reorder;
    // The leading pictures the decoder drops (those before the point it started from).
    if (headers->leadingLimit == kHevcNoLimit) {
        if (type == kHevcCra || brokenLink)
            headers->leadingLimit = picture->poc;
        else if (idr)
            headers->leadingLimit = INT64_MIN;
    }
    picture->shown = first.output;
    if (type == kHevcRaslN || type == kHevcRaslR) {
        // A hidden picture still counts as valid: the function goes on and returns true with shown
        // false. The first RASL_R picture beyond the limit lifts it for those that follow.
        if (picture->poc <= headers->leadingLimit)
            picture->shown = false;
        else if (type == kHevcRaslR)
            headers->leadingLimit = INT64_MIN;
    }
    // Up to 14, even types are pictures that others of the same sub-layer do not refer to. These
    // and the leading types 6 to 9 must not become the base for the next order count, or it would
    // drift from the decoder's.
    const bool subLayerNonReference = type <= 14 && type % 2 == 0;
    const bool leading = type >= 6 && type <= 9;
    if (first.temporalId == 0 && !leading && !subLayerNonReference)
        headers->prevTid0Poc = picture->poc;
    headers->pictureSeen = true;
    headers->endOfSequence = false;
    return true;
}

// Counts units of type below 32, the range of slice data, by their header byte alone. A lengthSize
// of 0, as hevcLengthSize returns for other extradata, selects the search for start codes.
int hevcSliceSegments(const uint8_t* data, size_t size, int lengthSize)
{
    int segments = 0;
    if (lengthSize > 0) {
        for (size_t at = 0; at + static_cast<size_t>(lengthSize) + 2 <= size;) {
            size_t length = 0;
            for (int i = 0; i < lengthSize; ++i)
                length = (length << 8) | data[at + i];
            at += static_cast<size_t>(lengthSize);
            // A unit too short for its two header bytes or running past the packet ends the walk,
            // and the count so far is returned. Comparing with size - at avoids adding an untested
            // length to the position.
            if (length < 2 || length > size - at)
                break;
            if (((data[at] >> 1) & 0x3F) < 32)
                ++segments;
            at += length;
        }
        return segments;
    }
    // A four-byte start code is found at its second zero. The bound leaves room for both header
    // bytes, and the extra step of 2 with the loop's own moves on to the first of them.
    for (size_t at = 0; at + 4 < size; ++at)
        if (data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1) {
            if (((data[at + 3] >> 1) & 0x3F) < 32)
                ++segments;
            at += 2;
        }
    return segments;
}

int hevcLengthSize(const uint8_t* extradata, size_t size)
{
    // configurationVersion 1, the length size in the low bits of byte 21 (minus one).
    if (!extradata || size < 23 || extradata[0] != 1)
        return 0;
    return (extradata[21] & 3) + 1;
}
