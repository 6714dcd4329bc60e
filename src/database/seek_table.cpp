/*
 * Frees the key-frame table and checks that its intervals form a gapless, strictly rising chain;
 * the check stops at the first broken rule and reports it.
 */
#include "database/seek_table.h"

#include <cstdlib>

namespace bdd {

void seekTableDestroy(SeekTable** table)
{
    if (!table || !*table)
        return;
    std::free((*table)->entries);
    std::free(*table);
    *table = nullptr;
}

bool VerifierTableImagesCles(const SeekTable* table, int64_t nbFrames, std::string* raison)
{
    auto refuser = [&](const char* texte) {
        if (raison)
            *raison = texte;
        return false;
    };
    if (!table)
        return refuser("table absente");
    // A size above the capacity would let the loop below read past the allocated entries.
    if (table->size < 0 || table->capacity < table->size)
        return refuser("taille invalide");
    if (table->size == 0)
        return true;  // an image sequence: the decoder answers every frame by itself
    if (!table->entries)
        return refuser("entrées absentes");
    const SeekTableEntry* e = table->entries;
    if (e[0].keyframeID < 0)
        return refuser("image clé négative");
    // Neighbours are compared in pairs: intervals 0-12 and 12-30 pass, while 0-12 and 13-30 are
    // refused as not contiguous.
    for (int32_t i = 1; i < table->size; ++i) {
        if (e[i].keyframeID <= e[i - 1].keyframeID)
            return refuser("images clés non strictement croissantes");
        if (e[i].timestamp <= e[i - 1].timestamp)
            return refuser("horodatages non strictement croissants");
        if (e[i - 1].nextKeyframeID != e[i].keyframeID)
            return refuser("intervalles non contigus");
    }
    const SeekTableEntry& dernier = e[table->size - 1];
    if (dernier.nextKeyframeID <= dernier.keyframeID)
        return refuser("dernier intervalle vide ou non terminé");
    // With 100 frames a last nextKeyframeID of 101 passes and 102 is refused.
    if (nbFrames > 0 && dernier.nextKeyframeID > nbFrames + 1)
        return refuser("intervalle au-delà de la dernière image");
    return true;
}

}  // namespace bdd
