// The identity of every frame number: the presentation timestamp its frame carries in the
// linear decode (the decode from the start of the video). A frame that comes out of the decoder
// after a seek is known by it for the frame it is, whatever the decoder held back or dropped on
// the way, so that frame numbers after a seek are the linear decode's.
//
// Known only when (nearly) every frame carries a presentation timestamp and no two share one;
// otherwise the identity is empty and every question about it is answered "unknown". A frame
// without a timestamp is known by its position between the others.
#pragma once

#include <stdint.h>

#include <utility>
#include <vector>

struct FrameIdentity {
    std::vector<int64_t> pts;                          // by frame number
    std::vector<std::pair<int64_t, int64_t>> byStamp;  // (pts, frame number), sorted by pts
};

// Takes the presentation timestamps of frames 0, 1, ... (AV_NOPTS_VALUE where a frame has none);
// false (and the identity empty) when two are equal or more than one in 16 is missing.
bool frameIdentitySet(FrameIdentity* identity, const std::vector<int64_t>& pts);
void frameIdentityClear(FrameIdentity* identity);
bool frameIdentityKnown(const FrameIdentity* identity);
// The number of the frame with that timestamp; -1 when unknown.
int64_t frameIdentityNumber(const FrameIdentity* identity, int64_t pts);
// The timestamp of frame n; AV_NOPTS_VALUE when unknown.
int64_t frameIdentityPts(const FrameIdentity* identity, int64_t n);
// Whether a frame carrying pts may be frame number n: true when the identity is unknown for it;
// for a frame without a timestamp, when pts is no other frame's.
bool frameIdentityMatches(const FrameIdentity* identity, int64_t n, int64_t pts);
