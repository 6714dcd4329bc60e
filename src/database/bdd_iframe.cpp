#include "database/bdd_iframe.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sqlite3.h>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the key-frame BLOB is the entries' memory image");

BDD_IFRAME::BDD_IFRAME(sqlite3* base) : BDD_Objet(base) {}
BDD_IFRAME::~BDD_IFRAME() = default;

int BDD_IFRAME::Lire(bdd::SeekTable** table)
{
    if (!base || !table)
        return SQLITE_MISUSE;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare(base, "SELECT iFrames FROM IFRAME", -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const void* blob = sqlite3_column_blob(stmt, 0);
        const int n = sqlite3_column_bytes(stmt, 0);
        auto* lue = static_cast<bdd::SeekTable*>(std::calloc(1, sizeof(bdd::SeekTable)));
        void* entrees = n > 0 ? std::malloc(static_cast<size_t>(n)) : nullptr;
        if (!lue || (n > 0 && !entrees)) {
            std::free(lue);
            std::free(entrees);
            sqlite3_finalize(stmt);
            return SQLITE_NOMEM;
        }
        if (n > 0)
            std::memcpy(entrees, blob, static_cast<size_t>(n));
        lue->entries = static_cast<bdd::SeekTableEntry*>(entrees);
        lue->size = lue->capacity = n / static_cast<int>(sizeof(bdd::SeekTableEntry));
        lue->increment = 1024;
        *table = lue;
    }
    sqlite3_finalize(stmt);
    return rc;
}

int BDD_IFRAME::Ecrire(const bdd::SeekTable* table)
{
    if (!base || !table || table->size < 0 || (table->size > 0 && !table->entries))
        return SQLITE_MISUSE;
    if (table->size > INT_MAX / static_cast<int>(sizeof(bdd::SeekTableEntry)))
        return SQLITE_TOOBIG;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare(base, "INSERT INTO IFRAME (iFrames) VALUES (?)", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "Cannot prepare statement: %s\n", sqlite3_errmsg(base));
        return rc;
    }
    sqlite3_bind_blob(stmt, 1, table->entries, table->size * static_cast<int>(sizeof(bdd::SeekTableEntry)),
                      SQLITE_STATIC);
    rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
        std::printf("execution failed: %s", sqlite3_errmsg(base));
        std::fflush(stdout);
    }
    return sqlite3_finalize(stmt);
}

void BDD_IFRAME::Vider() { Executer("DELETE FROM IFRAME;", false); }

int BDD_IFRAME::CreerTable()
{
    if (!base)
        return SQLITE_MISUSE;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(base, "CREATE TABLE IFRAME(iFrames BLOB)", -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return rc;
}
