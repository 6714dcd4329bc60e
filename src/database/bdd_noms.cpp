#include "database/bdd_noms.h"

#include <strings.h>

namespace bdd {
namespace {

struct Table {
    const char* nom;
    const char* const* colonnes;
};

const char* const kIframe[] = {"iFrames", nullptr};
const char* const kVideo[] = {"fullName", "titre", "nbFrames", "width", "height", "fileType", "frameRate", nullptr};
const char* const kMisc[] = {"key", "value", nullptr};
const char* const kVo[] = {"id", "caption", "description", "url", "effects", "thumbnail",
                           "hidden", "locked", "rgb", "depth", "currentEffect", nullptr};
const char* const kVop[] = {"timeCode", "id_VO", "depth", "vertexCount", "vertices",
                            "leftKeyFrame", "rightKeyFrame", "face", nullptr};
const char* const kHistory[] = {"id", "type", "vo", "frame", "textField", "integerField",
                                "integerField2", "blobField", "charField", "pointerField", nullptr};

const Table kTables[] = {{"IFRAME", kIframe}, {"VIDEO", kVideo}, {"MISC", kMisc},
                         {"VO", kVo},         {"VOP", kVop},     {"HISTORY", kHistory}};

const char* const kTypes[] = {"INTEGER", "INTEGER(8)", "BIGINT", "FLOAT", "TEXT", "CHAR", "BLOB", nullptr};

const char* Chercher(const char* const* noms, const char* nom)
{
    if (!nom)
        return nullptr;
    for (const char* const* p = noms; *p; ++p)
        if (strcasecmp(*p, nom) == 0)
            return *p;
    return nullptr;
}

const Table* TableDe(const char* nom)
{
    if (!nom)
        return nullptr;
    for (const Table& t : kTables)
        if (strcasecmp(t.nom, nom) == 0)
            return &t;
    return nullptr;
}

}  // namespace

const char* NomColonne(const char* table, const char* colonne)
{
    const Table* t = TableDe(table);
    return t ? Chercher(t->colonnes, colonne) : nullptr;
}

const char* NomTable(const char* table)
{
    const Table* t = TableDe(table);
    return t ? t->nom : nullptr;
}

const char* NomType(const char* type) { return Chercher(kTypes, type); }

}  // namespace bdd
