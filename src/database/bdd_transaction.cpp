/*
 * Opens a savepoint on construction and closes it exactly once, through Valider or through the
 * destructor.
 */
#include "database/bdd_transaction.h"

#include <string>

#include <sqlite3.h>

#include "database/bdd_exceptions.h"

BDD_Transaction::BDD_Transaction(sqlite3* base) : base_(base), ouverte_(false)
{
    if (!base_)
        throw BDD_MyException::ErreurRequete("connexion fermée");
    if (sqlite3_exec(base_, "SAVEPOINT bdd_ecriture;", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw BDD_MyException::ErreurRequete(sqlite3_errmsg(base_));
    ouverte_ = true;
}

BDD_Transaction::~BDD_Transaction()
{
    if (ouverte_)
        Annuler();
}

void BDD_Transaction::Valider()
{
    if (!ouverte_)
        return;
    if (sqlite3_exec(base_, "RELEASE bdd_ecriture;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Copied before Annuler, whose own statements replace the connection's error message.
        const std::string erreur = sqlite3_errmsg(base_);
        Annuler();
        throw BDD_MyException::ErreurRequete(erreur);
    }
    ouverte_ = false;
}

void BDD_Transaction::Annuler()
{
    // ROLLBACK TO undoes the writes but leaves the savepoint open; RELEASE then removes it. With
    // nested savepoints of this name, SQLite takes the innermost.
    sqlite3_exec(base_, "ROLLBACK TO bdd_ecriture;", nullptr, nullptr, nullptr);
    sqlite3_exec(base_, "RELEASE bdd_ecriture;", nullptr, nullptr, nullptr);
    ouverte_ = false;
}
