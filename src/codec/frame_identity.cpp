/*
 * Maps between frame numbers and the keys their frames carry. The keys are held twice: by frame
 * number in pts, and sorted in byStamp for a binary search from key to number. frameIdentityChoose
 * tries three sources of keys in turn, the first two through frameIdentitySet, and each attempt
 * starts from a cleared identity. The questions asked afterwards read this state without changing
 * it, and an empty pts means that nothing is known.
 */
#include "codec/frame_identity.h"

#include <algorithm>

extern "C" {
#include <libavutil/avutil.h>
}

#include "codec/codec_check.h"

bool frameIdentitySet(FrameIdentity* identity, const std::vector<int64_t>& pts)
{
    CODEC_CHECK(identity != NULL);
    // Cleared before any test, so every return of false leaves the identity empty, and nothing of
    // an earlier video remains.
    frameIdentityClear(identity);
    std::vector<std::pair<int64_t, int64_t>> byStamp;
    byStamp.reserve(pts.size());
    for (size_t i = 0; i < pts.size(); ++i)
        if (pts[i] != AV_NOPTS_VALUE)
            byStamp.emplace_back(pts[i], static_cast<int64_t>(i));
    // Most frames must be known by their timestamp (a few without one, say where two encodes
    // were joined, are known by their position between the others).
    if (byStamp.size() < pts.size() - pts.size() / 16 || byStamp.empty())
        return false;
    // Sorting puts equal keys side by side, so comparing neighbours finds every duplicate.
    std::sort(byStamp.begin(), byStamp.end());
    for (size_t i = 1; i < byStamp.size(); ++i)
        if (byStamp[i].first == byStamp[i - 1].first)
            return false;
    identity->pts = pts;
    identity->byStamp = std::move(byStamp);
    return true;
}

void frameIdentityClear(FrameIdentity* identity)
{
    CODEC_CHECK(identity != NULL);
    identity->pts.clear();
    identity->byStamp.clear();
    identity->byPosition = false;
    identity->stamps.clear();
}

bool frameIdentityChoose(FrameIdentity* identity, const std::vector<int64_t>& positions, const std::vector<int64_t>& pts)
{
    CODEC_CHECK(identity != NULL);
    const bool everyPosition =
        !positions.empty() && std::none_of(positions.begin(), positions.end(), [](int64_t p) { return p < 0; });
    if (everyPosition) {
        std::vector<int64_t> keys(positions);
        if (frameIdentitySet(identity, keys) && identity->byStamp.size() == positions.size()) {
            identity->byPosition = true;
            return true;
        }
    }
    if (frameIdentitySet(identity, pts))
        return true;
    // Timestamps that repeat (files joined end to end) and packets of which only some have a
    // position: the positions that are known, each frame's timestamp beside them.
    if (positions.size() != pts.size())
        return false;
    // The failed attempt above left the identity empty. Here there is no limit on how many keys
    // may be missing; one known position is enough, as long as none repeats.
    std::vector<std::pair<int64_t, int64_t>> byStamp;
    for (size_t i = 0; i < positions.size(); ++i)
        if (positions[i] >= 0)
            byStamp.emplace_back(positions[i], static_cast<int64_t>(i));
    if (byStamp.empty())
        return false;
    std::sort(byStamp.begin(), byStamp.end());
    for (size_t i = 1; i < byStamp.size(); ++i)
        if (byStamp[i].first == byStamp[i - 1].first)
            return false;
    identity->pts.resize(positions.size());
    // A missing position becomes AV_NOPTS_VALUE, the mark by which frameIdentityMatches recognises
    // a frame without a key and turns to its timestamp in stamps.
    for (size_t i = 0; i < positions.size(); ++i)
        identity->pts[i] = positions[i] >= 0 ? positions[i] : AV_NOPTS_VALUE;
    identity->byStamp = std::move(byStamp);
    identity->byPosition = true;
    identity->stamps = pts;
    return true;
}

bool frameIdentityKnown(const FrameIdentity* identity)
{
    CODEC_CHECK(identity != NULL);
    return !identity->pts.empty();
}

int64_t frameIdentityNumber(const FrameIdentity* identity, int64_t pts)
{
    CODEC_CHECK(identity != NULL);
    if (pts == AV_NOPTS_VALUE)
        return -1;
    // INT64_MIN as the second member sorts before any frame number, so the search lands on the
    // pair with this key if there is one. With keys 0, 40 and 80, asking for 60 lands on 80, and
    // the comparison turns that into -1.
    auto it = std::lower_bound(identity->byStamp.begin(), identity->byStamp.end(), std::make_pair(pts, INT64_MIN));
    return it != identity->byStamp.end() && it->first == pts ? it->second : -1;
}

bool frameIdentityMatches(const FrameIdentity* identity, int64_t n, int64_t pts, int64_t stamp)
{
    CODEC_CHECK(identity != NULL);
    CODEC_CHECK(n >= 0);
    // A number past the known frames cannot be contradicted, so it passes.
    if (identity->pts.empty() || static_cast<size_t>(n) >= identity->pts.size())
        return true;
    if (identity->pts[n] == AV_NOPTS_VALUE) {
        if (static_cast<size_t>(n) < identity->stamps.size() && identity->stamps[n] != stamp)
            return false;  // known by its timestamp, and that is another
        // A key listed for some frame belongs to that frame and so rules out n, which has none; an
        // unlisted or absent key leaves n possible.
        return frameIdentityNumber(identity, pts) < 0;  // not another frame, at least
    }
    return identity->pts[n] == pts;
}

int64_t frameIdentityPts(const FrameIdentity* identity, int64_t n)
{
    CODEC_CHECK(identity != NULL);
    CODEC_CHECK(n >= 0);
    return static_cast<size_t>(n) < identity->pts.size() ? identity->pts[n] : AV_NOPTS_VALUE;
}
