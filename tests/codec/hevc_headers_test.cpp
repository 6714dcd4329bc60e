// What the HEVC header reader makes of a run of pictures: the random access points, the leading
// pictures the decoder drops (those of the point it started from) and shows (those of a later
// point), the picture order counts, and the points that start a new sequence.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "codec/hevc_headers.h"

namespace {

struct PictureCase {
    int nalType;
    uint32_t pocLsb;
    bool endOfSequenceBefore;
    // What the reader tells.
    bool randomAccess;
    bool shown;
    bool dropsWaiting;
    int64_t sequence;
    int32_t poc;
};

const int kTrailR = 1, kRaslN = 8, kRaslR = 9;

TEST(HevcPictures, LeadingPicturesOfTheFirstPointAreDroppedAndThoseOfLaterPointsShown)
{
    HevcHeaders headers;
    headers.sps[0].known = true;
    headers.sps[0].log2MaxPocLsb = 8;
    headers.pps[0].known = true;
    const PictureCase run[] = {
        {kHevcCra, 0, false, true, true, false, 1, 0},
        // Shown before the first point: its references are not there, the decoder drops it (its
        // order count wraps below the point's).
        {kRaslN, 254, false, false, false, false, 1, -2},
        {kTrailR, 4, false, false, true, false, 1, 4},
        {kHevcCra, 8, false, true, true, false, 1, 8},
        {kRaslR, 6, false, false, true, false, 1, 6},
        {kRaslN, 7, false, false, true, false, 1, 7},
        {kHevcIdrWRadl, 0, false, true, true, false, 2, 0},
        {kTrailR, 2, false, false, true, false, 2, 2},
        // After an end of sequence a clean random access point starts a new sequence, and the
        // decoder drops the pictures still waiting to be shown.
        {kHevcCra, 16, true, true, true, true, 3, 16},
    };
    for (size_t i = 0; i < sizeof run / sizeof run[0]; ++i) {
        const PictureCase& c = run[i];
        if (c.endOfSequenceBefore) {
            headers.endOfSequence = true;
            headers.leadingLimit = kHevcNoLimit;
        }
        HevcSlice slice;
        slice.nalType = c.nalType;
        slice.firstInPicture = true;
        slice.pocLsb = c.pocLsb;
        HevcPicture picture;
        ASSERT_TRUE(hevcCheckPicture({slice}, &headers, &picture)) << "picture " << i;
        EXPECT_EQ(c.randomAccess, picture.randomAccess) << "picture " << i;
        EXPECT_EQ(c.shown, picture.shown) << "picture " << i;
        EXPECT_EQ(c.dropsWaiting, picture.dropsWaiting) << "picture " << i;
        EXPECT_EQ(c.sequence, picture.sequence) << "picture " << i;
        EXPECT_EQ(c.poc, picture.poc) << "picture " << i;
    }
}

TEST(HevcPictures, SegmentsThatDoNotMakeAPictureAreRefused)
{
    HevcHeaders headers;
    headers.sps[0].known = true;
    headers.pps[0].known = true;
    HevcSlice first;
    first.nalType = kHevcIdrNLp;
    first.firstInPicture = true;
    HevcSlice second = first;
    second.firstInPicture = false;
    second.address = 4;
    HevcPicture picture;
    HevcSlice trailing = first;
    trailing.nalType = kTrailR;
    EXPECT_FALSE(hevcCheckPicture({trailing}, &headers, &picture)) << "the first picture is a random access point";
    EXPECT_FALSE(hevcCheckPicture({second}, &headers, &picture)) << "no first segment";
    EXPECT_FALSE(hevcCheckPicture({}, &headers, &picture)) << "no segment";
    HevcSlice back = second;
    back.address = 2;
    EXPECT_FALSE(hevcCheckPicture({first, second, back}, &headers, &picture)) << "segments out of order";
    HevcSlice other = second;
    other.nalType = kHevcCra;
    EXPECT_FALSE(hevcCheckPicture({first, other}, &headers, &picture)) << "segments of two kinds";
    EXPECT_TRUE(hevcCheckPicture({first, second}, &headers, &picture));
}

// Random bytes as parameter sets and slice headers: every reader stops at the end of its data or
// at a field out of range (nothing read past the buffer, no set named that is not there).
TEST(HevcHeaders, RandomBytesReadNoFurtherThanTheirData)
{
    std::mt19937 rng(11);
    HevcHeaders headers;
    headers.vps[0] = true;
    int slices = 0;
    for (int i = 0; i < 20000; ++i) {
        std::vector<uint8_t> data(1 + rng() % 48);
        for (uint8_t& b : data)
            b = static_cast<uint8_t>(rng() % 4 == 0 ? 0xFF : rng());
        switch (i % 4) {
        case 0:
            hevcReadVps(data.data(), static_cast<uint32_t>(data.size()), &headers);
            break;
        case 1:
            hevcReadSps(data.data(), static_cast<uint32_t>(data.size()), &headers);
            break;
        case 2:
            hevcReadPps(data.data(), static_cast<uint32_t>(data.size()), &headers);
            break;
        default: {
            HevcSlice slice;
            if (hevcReadSliceHeader(data.data(), static_cast<uint32_t>(data.size()), headers, &slice)) {
                ++slices;
                HevcPicture picture;
                hevcCheckPicture({slice}, &headers, &picture);
            }
        }
        }
    }
    RecordProperty("sliceHeadersRead", slices);
}

}  // namespace
