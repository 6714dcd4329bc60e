// Table IFRAME: the video's key-frame table as one BLOB of little-endian 64-bit triples.
#pragma once

#include "database/bdd_objet.h"
#include "database/seek_table.h"

class BDD_IFRAME : public BDD_Objet {
public:
    explicit BDD_IFRAME(sqlite3* base);
    ~BDD_IFRAME() override;

    // Reads the first stored table into a new record on the C heap (release with
    // bdd::seekTableDestroy). Returns 100 when a table was stored at *table, 101 when IFRAME holds
    // no row (*table untouched), else SQLite's error code. Throws nothing.
    int Lire(bdd::SeekTable** table);
    // Adds a row holding the table's entries; returns SQLite's result code. Throws nothing.
    int Ecrire(const bdd::SeekTable* table);
    // Deletes every row; throws BDD_MyException::ErreurRequete.
    void Vider();
    // Creates table IFRAME; returns SQLite's result code. Throws nothing.
    int CreerTable();
};
