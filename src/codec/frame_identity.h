// The identity of every frame number: a key its frame carries in the linear decode (the decode
// from the start of the video), either the byte position of the frame's packet in the file or its
// presentation timestamp. A frame that comes out of the decoder after a seek is known by it for
// the frame it is, whatever the decoder held back or dropped on the way, so that frame numbers
// after a seek are the linear decode's.
//
// The packets' positions are preferred: they stay the same however the frame was reached, where
// timestamps may not (files joined end to end start their timestamps again; an index may give
// other timestamps than a linear read). Known only when (nearly) every frame carries a key and no
// two share one; otherwise the identity is empty and every question about it is answered
// "unknown". A frame without a key is known by its position between the others.
#pragma once

#include <stdint.h>

#include <utility>
#include <vector>

struct FrameIdentity {
    std::vector<int64_t> pts;                          // the key by frame number
    std::vector<std::pair<int64_t, int64_t>> byStamp;  // (key, frame number), sorted by key
    bool byPosition = false;                           // the keys are the packets' positions
};

// Takes the keys of frames 0, 1, ... (AV_NOPTS_VALUE where a frame has none): false (and the
// identity empty) when two are equal or more than one in 16 is missing.
bool frameIdentitySet(FrameIdentity* identity, const std::vector<int64_t>& pts);
// Takes the packets' positions of frames 0, 1, ... when every frame has one (not -1) and no two
// share one, else the presentation timestamps (as frameIdentitySet); false when neither is known.
bool frameIdentityChoose(FrameIdentity* identity, const std::vector<int64_t>& positions,
                         const std::vector<int64_t>& pts);
void frameIdentityClear(FrameIdentity* identity);
bool frameIdentityKnown(const FrameIdentity* identity);
// The number of the frame with that key; -1 when unknown.
int64_t frameIdentityNumber(const FrameIdentity* identity, int64_t pts);
// The key of frame n; AV_NOPTS_VALUE when unknown.
int64_t frameIdentityPts(const FrameIdentity* identity, int64_t n);
// Whether a frame carrying the key pts may be frame number n: true when the identity is unknown
// for it; for a frame without a key, when pts is no other frame's.
bool frameIdentityMatches(const FrameIdentity* identity, int64_t n, int64_t pts);
