// The video's key-frame table as the project file stores it: the database's own record, not the
// decoder's. Entries and record live on the C heap and are released by bdd::seekTableDestroy.
// An entry has the decoder's three fields (table IFRAME keeps the entries' memory image), but the
// decoder's table record is larger, with fields of its own after `increment` (the answer for an
// empty table among them), so the two records are never cast into each other: the program copies
// between them entry by entry (app/project_bridge.h). The database builds without the decoder.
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
