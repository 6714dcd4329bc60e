#include "database/bdd_misc.h"

#include "database/bdd_texte.h"

BDD_MISC::BDD_MISC(sqlite3* base) : BDD_Objet(base) {}
BDD_MISC::~BDD_MISC() = default;

bool BDD_MISC::Existe(const char* cle)
{
    char** r = Executer("SELECT Misc.[key]FROM misc WHERE key=?;", {cle ? cle : ""}, true);
    const int n = nbResultats;
    libererResultat(r, n);
    return n > 0;
}

void BDD_MISC::Inserer(const char* cle, const char* valeur)
{
    Executer("INSERT INTO Misc (key, value) VALUES (?,?);", {cle ? cle : "", valeur ? valeur : ""}, false);
}

void BDD_MISC::MettreAJour(const char* cle, const char* valeur)
{
    Executer("UPDATE Misc SET value=? WHERE key=?;", {valeur ? valeur : "", cle ? cle : ""}, false);
}

void BDD_MISC::Modifier(const char* cle, const char* valeur) { MettreAJour(cle, valeur); }

void BDD_MISC::Ecrire(const char* cle, const char* valeur)
{
    if (Existe(cle))
        Modifier(cle, valeur);
    else
        Inserer(cle, valeur);
}

char** BDD_MISC::Lire() { return Executer("SELECT Misc.[key], Misc.[value] FROM Misc ;", true); }

void BDD_MISC::Supprimer(const char* cle) { Executer("DELETE FROM Misc WHERE key=?;", {cle ? cle : ""}, false); }
