#include "database/bdd_connexion.h"

#include <sqlite3.h>

#include <string>

#include <unistd.h>

#include "database/bdd_exceptions.h"

BDD_Connexion::BDD_Connexion() : base(nullptr), ouverte(false) {}

BDD_Connexion::~BDD_Connexion() { FermerSiOuverte(); }

BDD_Connexion& BDD_Connexion::OuvrirSansPragma(const char* chemin, bool creer)
{
    FermerSiOuverte();
    ouverte = false;
    // An empty path would give SQLite's private temporary database, lost when it closes.
    if (!chemin || !*chemin)
        throw BDD_MyException::ErreurConnexion();
    // The name is only a path: SQLite reads a name beginning with "file:" as a URI (with options
    // such as mode=memory) and ":memory:" as a database in memory, so a relative name is given
    // as "./name".
    const std::string nom = chemin[0] == '/' ? std::string(chemin) : "./" + std::string(chemin);
    return OuvrirNom(nom, SQLITE_OPEN_READWRITE | (creer ? SQLITE_OPEN_CREATE : 0));
}

BDD_Connexion& BDD_Connexion::OuvrirNom(const std::string& nom, int drapeaux)
{
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(nom.c_str(), &handle, drapeaux, nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        base = nullptr;
        throw BDD_MyException::ErreurConnexion();
    }
    base = handle;
    ouverte = true;
    return *this;
}

namespace {

// The path as the path part of a "file:" URI: the characters that would end it or start an
// escape ('?', '#', '%') and every byte outside printable ASCII are written as %XX.
std::string CheminUri(const std::string& chemin)
{
    static const char chiffres[] = "0123456789ABCDEF";
    std::string uri;
    for (unsigned char c : chemin) {
        if (c <= 0x20 || c >= 0x7F || c == '?' || c == '#' || c == '%') {
            uri += '%';
            uri += chiffres[c >> 4];
            uri += chiffres[c & 15];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri;
}

}  // namespace

BDD_Connexion& BDD_Connexion::OuvrirPourExamen(const char* chemin)
{
    FermerSiOuverte();
    if (!chemin || !*chemin)
        throw BDD_MyException::ErreurConnexion();
    std::string absolu = chemin;
    if (absolu[0] != '/') {
        char dossier[4096];
        if (!::getcwd(dossier, sizeof dossier))
            throw BDD_MyException::ErreurConnexion();
        absolu = std::string(dossier) + "/" + absolu;
    }
    return OuvrirNom("file:" + CheminUri(absolu) + "?mode=ro&immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

BDD_Connexion& BDD_Connexion::Ouvrir(const char* chemin, bool creer)
{
    OuvrirSansPragma(chemin, creer);
    sqlite3_exec(base, "PRAGMA synchronous = OFF;", nullptr, nullptr, nullptr);
    return *this;
}

void BDD_Connexion::FermerSiOuverte()
{
    if (ouverte)
        Fermer();
    ouverte = false;
}

int BDD_Connexion::Fermer()
{
    const int rc = sqlite3_close_v2(base);
    base = nullptr;
    ouverte = false;
    return rc;
}

int BDD_Connexion::Compacter()
{
    if (!base)
        return SQLITE_MISUSE;
    return sqlite3_exec(base, "vacuum;", nullptr, nullptr, nullptr);
}
