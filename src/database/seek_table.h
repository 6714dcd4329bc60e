// The video decoder's key-frame table as the project file stores it.
// These are the decoder's own record layouts (entries and record on the C heap, released by
// seekTableDestroy); the database keeps its own declaration so that it builds without the decoder.
#pragma once

#include <cstdint>
#include <string>

namespace bdd {

struct SeekTableEntry {
    int64_t keyframeID;      // first frame of the key-frame interval
    int64_t nextKeyframeID;  // first frame after the interval
    int64_t timestamp;       // stream time stamp of the key frame
};
static_assert(sizeof(SeekTableEntry) == 24, "a key-frame entry is three 64-bit integers");

struct SeekTable {
    SeekTableEntry* entries;  // C heap, `capacity` entries
    int32_t size;             // entries in use
    int32_t capacity;         // entries allocated
    int32_t increment;        // entries added each time the array is full
};

// Frees the entries, then the record, and clears the caller's pointer (null is harmless).
void seekTableDestroy(SeekTable** table);

// Checks a table read from a project file before the decoder sees it: no entry at all (an image
// sequence), or key frames from 0 up, key-frame ids and time stamps strictly increasing, each interval ending
// where the next one starts, the last one ending after its key frame and, when nbFrames is
// positive, at most at nbFrames + 1. On failure `raison` (when given) says why.
bool VerifierTableImagesCles(const SeekTable* table, int64_t nbFrames, std::string* raison = nullptr);

}  // namespace bdd
