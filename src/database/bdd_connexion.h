// The connection to a project file.
#pragma once

#include <string>

struct sqlite3;

class BDD_Connexion {
public:
    BDD_Connexion();
    // Closes the handle when it is still open, so that a connection is never leaked.
    ~BDD_Connexion();
    BDD_Connexion(const BDD_Connexion&) = delete;
    BDD_Connexion& operator=(const BDD_Connexion&) = delete;

    // Opens the file at the UTF-8 path (created when missing unless `creer` is false) and switches
    // off synchronous writes. Throws BDD_MyException::ErreurConnexion; the connection stays closed.
    BDD_Connexion& Ouvrir(const char* chemin, bool creer = true);
    // The same without the pragma.
    BDD_Connexion& OuvrirSansPragma(const char* chemin, bool creer = true);
    // Opens an existing file only to look at it, changing nothing: read-only and as immutable,
    // so that SQLite takes no lock and neither rolls back a journal nor reads, replays or deletes
    // a write-ahead log or its shared-memory file (what it reads is the main file as it lies).
    // Throws BDD_MyException::ErreurConnexion; the connection stays closed.
    BDD_Connexion& OuvrirPourExamen(const char* chemin);
    // Closes the handle when it is open; does nothing otherwise.
    void FermerSiOuverte();
    // Closes the handle (harmless when already closed) and returns SQLite's result of the close.
    int Fermer();
    // Runs "vacuum;" and returns SQLite's result code.
    int Compacter();

    sqlite3* base;
    bool ouverte;

private:
    // Opens the name as SQLite reads it with these flags; throws ErreurConnexion.
    BDD_Connexion& OuvrirNom(const std::string& nom, int drapeaux);
};
