// The identity of every frame number: a key its frame carries in the linear decode (the decode
// from the start of the video), either the byte position of the frame's packet in the file or its
// presentation timestamp. A frame that comes out of the decoder after a seek is known by it for
// the frame it is, whatever the decoder held back or dropped on the way, so that frame numbers
// after a seek are the linear decode's.
//
// The packets' positions are preferred: they stay the same however the frame was reached, where
// timestamps may not (files joined end to end start their timestamps again; an index may give
// other timestamps than a linear read). Known when (nearly) every frame carries a key and no two
// share one, or, in a file whose timestamps repeat (joined end to end) but whose packets' known
// positions are all different, by the positions that are known; otherwise the identity is empty
// and every question about it is answered "unknown". A frame without a key is known by its place
// between the others, and, where the keys are positions, by its presentation timestamp there (an
// MPEG program stream gives no position to the packets of some frames).
#pragma once

#include <stdint.h>

#include <utility>
#include <vector>

struct FrameIdentity {
    std::vector<int64_t> pts;                          // the key by frame number
    std::vector<std::pair<int64_t, int64_t>> byStamp;  // (key, frame number), sorted by key
    bool byPosition = false;                           // the keys are the packets' positions
    // With byPosition: the presentation timestamps by frame number (AV_NOPTS_VALUE where a frame
    // has none), which the frames without a position are checked by.
    std::vector<int64_t> stamps;
};

// Takes the keys of frames 0, 1, ... (AV_NOPTS_VALUE where a frame has none): false (and the
// identity empty) when two are equal or more than one in 16 is missing.
bool frameIdentitySet(FrameIdentity* identity, const std::vector<int64_t>& pts);
// Takes the packets' positions of frames 0, 1, ... (-1 where a frame has none) when every frame
// has one and no two share one, else the presentation timestamps (as frameIdentitySet), else the
// positions that are known when no two share one (with the timestamps beside them); false when
// none of these is known.
bool frameIdentityChoose(FrameIdentity* identity, const std::vector<int64_t>& positions,
                         const std::vector<int64_t>& pts);
void frameIdentityClear(FrameIdentity* identity);
bool frameIdentityKnown(const FrameIdentity* identity);
// The number of the frame with that key; -1 when unknown.
int64_t frameIdentityNumber(const FrameIdentity* identity, int64_t pts);
// The key of frame n; AV_NOPTS_VALUE when unknown.
int64_t frameIdentityPts(const FrameIdentity* identity, int64_t n);
// Whether a frame carrying the key pts (and the presentation timestamp stamp, AV_NOPTS_VALUE when
// unknown) may be frame number n: true when the identity is unknown for it; for a frame without a
// key, when its timestamp is frame n's where the identity keeps the timestamps (byPosition), and
// when pts is no other frame's.
bool frameIdentityMatches(const FrameIdentity* identity, int64_t n, int64_t pts, int64_t stamp = INT64_MIN);
