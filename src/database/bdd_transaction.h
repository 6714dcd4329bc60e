// A savepoint over a connection: what was written inside it is kept by Valider, and undone when
// the object goes without it (also when an exception passes). Savepoints nest.
#pragma once

struct sqlite3;

class BDD_Transaction {
public:
    // Throws BDD_MyException::ErreurRequete when the savepoint cannot be opened.
    explicit BDD_Transaction(sqlite3* base);
    ~BDD_Transaction();
    BDD_Transaction(const BDD_Transaction&) = delete;
    BDD_Transaction& operator=(const BDD_Transaction&) = delete;

    // Keeps the writes; throws BDD_MyException::ErreurRequete (and then undoes them) on failure.
    void Valider();

private:
    void Annuler();

    sqlite3* base_;
    bool ouverte_;
};
