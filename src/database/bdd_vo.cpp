/*
 * Stores the layers and reads them back, either as whole rows or as single values. The
 * single-column setters end in Modifier, and the single-value getters in LireTexte or LireEntier,
 * which release the result themselves. The array readers hand that duty to their caller. Column
 * names pass through Colonne before they enter a statement, while values are bound. The last
 * methods inspect or extend the table's layout.
 */
#include "database/bdd_vo.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "database/bdd_exceptions.h"
#include "database/bdd_noms.h"
#include "database/bdd_texte.h"

namespace {

// Gives the name to paste into the SQL and throws for an unknown one, so that callers need no null
// test.
const char* Colonne(const char* colonne)
{
    const char* nom = bdd::NomColonne("VO", colonne);
    if (!nom)
        throw BDD_MyException::ErreurRequete(std::string("colonne inconnue de VO : ") + (colonne ? colonne : "(nulle)"));
    return nom;
}

// Only the character '0' gives "0". The number 0, passed as a char, gives "1".
const char* Drapeau(char c) { return c == '0' ? "0" : "1"; }

}  // namespace

BDD_VO::BDD_VO(sqlite3* base) : BDD_Objet(base) {}
BDD_VO::~BDD_VO() = default;

void BDD_VO::Inserer(int id, const char* caption, const char* description, const char* url, const char* effects,
                     bool cache, bool verrouille, int rgb, int depth, int currentEffect)
{
    // thumbnail has no parameter and starts as an empty text.
    Executer("INSERT INTO VO (id, caption, description, url, effects, thumbnail, hidden, locked, rgb, depth, "
             "currentEffect)  VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
             {id, caption ? caption : "", description ? description : "", url ? url : "", effects ? effects : "", "",
              cache ? "1" : "0", verrouille ? "1" : "0", rgb, depth, currentEffect},
             false);
}

void BDD_VO::Modifier(int id, const char* colonne, const char* valeur)
{
    const std::string sql = std::string("UPDATE VO SET ") + Colonne(colonne) + "=? WHERE id = ?;";
    Executer(sql.c_str(), {valeur ? valeur : "", id}, false);
}

// Stores at most longueur bytes, stopping earlier at a terminator: "abcdef" with 3 gives "abc".
// The buffer therefore needs no terminator within that length. A null value is stored as an empty
// text.
void BDD_VO::ModifierAvecLongueur(int id, const char* colonne, const char* valeur, size_t longueur)
{
    std::string texte;
    if (valeur)
        texte.assign(valeur, strnlen(valeur, longueur));
    const std::string sql = std::string("UPDATE VO SET ") + Colonne(colonne) + "=? WHERE id = ?;";
    Executer(sql.c_str(), {texte, id}, false);
}

void BDD_VO::ModifierTous(const char* colonne, const char* valeur)
{
    // Without a WHERE clause, the value goes to every layer.
    const std::string sql = std::string("UPDATE VO SET ") + Colonne(colonne) + "=?;";
    Executer(sql.c_str(), {valeur ? valeur : ""}, false);
}

void BDD_VO::ModifierCaption(int id, const char* caption) { Modifier(id, "caption", caption); }
void BDD_VO::ModifierDescription(int id, const char* description) { Modifier(id, "description", description); }
void BDD_VO::ModifierEffets(int id, const char* effets) { Modifier(id, "effects", effets); }
void BDD_VO::ModifierCouleur(int id, int rgb) { Modifier(id, "rgb", std::to_string(rgb).c_str()); }
void BDD_VO::ModifierEffetCourant(int id, int effet) { Modifier(id, "currentEffect", std::to_string(effet).c_str()); }
void BDD_VO::ModifierProfondeur(int id, int profondeur) { Modifier(id, "depth", std::to_string(profondeur).c_str()); }
void BDD_VO::ModifierVerrouille(int id, char drapeau) { Modifier(id, "locked", Drapeau(drapeau)); }

void BDD_VO::ModifierEtat(int id, char cache, char verrouille)
{
    Modifier(id, "hidden", Drapeau(cache));
    Modifier(id, "locked", Drapeau(verrouille));
}

void BDD_VO::ViderEffets() { Executer("UPDATE VO SET effects = '';", false); }

void BDD_VO::Supprimer(int id) { Executer("DELETE FROM VO WHERE id = ?;", {id}, false); }

// Texts follow one another without row breaks, in the order of the columns selected. Layer i
// starts at 11 * i, so its depth is at 11 * i + 9, which is 31 for i = 2.
char** BDD_VO::Lire()
{
    return Executer("SELECT DISTINCT id, caption,description,url,effects,thumbnail,hidden,locked,rgb,depth,currentEffect "
                    "FROM VO Order by depth;",
                    true);
}

char** BDD_VO::LireSansEffets()
{
    // With two columns fewer the step is 9, and the depth of layer i moves to 9 * i + 8.
    return Executer("SELECT DISTINCT id, caption,description,url,thumbnail,hidden,locked,rgb,depth FROM VO Order by depth;",
                    true);
}

char** BDD_VO::LireParId(int id)
{
    // id is not selected, so caption is at index 0 and depth at 8.
    return Executer("SELECT caption,description,url,effects,thumbnail,hidden,locked,rgb,depth,currentEffect "
                    "FROM VO WHERE id = ?;",
                    {id}, true);
}

std::string BDD_VO::LireTexte(const char* sql, int id)
{
    char** r = Executer(sql, {id}, true);
    const int n = nbResultats;
    // The std::string takes its own copy, since ValeurDe points into the array released on the
    // next line.
    std::string valeur = n > 0 ? bdd::ValeurDe(r[0]) : "";
    libererResultat(r, n);
    return valeur;
}

// Reads the first text of the result as an integer. A query without a '?' runs unbound and ignores
// id, which is why Compter and LireIdMax pass 0.
int BDD_VO::LireEntier(const char* sql, int id)
{
    char** r = sql && std::strchr(sql, '?') ? Executer(sql, {id}, true) : Executer(sql, true);
    const int n = nbResultats;
    const int valeur = n > 0 ? bdd::EntierEnTete(bdd::ValeurDe(r[0])) : 0;
    libererResultat(r, n);
    return valeur;
}

std::string BDD_VO::LireCaption(int id) { return LireTexte("SELECT caption FROM VO where id = ?;", id); }
std::string BDD_VO::LireEffets(int id) { return LireTexte("SELECT effects FROM VO where id = ?;", id); }
int BDD_VO::LireCouleur(int id) { return LireEntier("SELECT rgb FROM VO where id = ?;", id); }
int BDD_VO::LireProfondeur(int id) { return LireEntier("SELECT depth FROM VO where id = ?;", id); }
int BDD_VO::LireEffetCourant(int id) { return LireEntier("SELECT currentEffect FROM VO where id = ?;", id); }
// Only a stored 1 counts as true, so a missing layer is reported as not hidden.
bool BDD_VO::EstCache(int id) { return LireEntier("SELECT hidden FROM VO where id = ?;", id) == 1; }
bool BDD_VO::EstVerrouille(int id) { return LireEntier("SELECT locked FROM VO where id = ?;", id) == 1; }
int BDD_VO::Compter() { return LireEntier("select count(*) from vo", 0); }
int BDD_VO::LireIdMax() { return LireEntier("select max(Id) from vo", 0); }

void BDD_VO::EcrireJournal(const char* titre)
{
    // Counted before the file is opened, so an exception from this query leaves no file to close.
    const int n = Compter();
    FILE* f = std::fopen("log.txt", "a");
    if (!f) {
        journaliser("Impossible d'ouvrir log.txt.");
        return;
    }
    std::fprintf(f, "%s\n", titre ? titre : "");
    try {
        char** r = Executer("SELECT id, caption, depth FROM VO ORDER BY depth;", true);
        const int textes = nbResultats;
        // Each layer takes three texts. The second condition keeps the index inside the result if
        // it holds fewer rows than were counted: with 6 texts, i stops after 1.
        for (int i = 0; i < n && 3 * i + 2 < textes; ++i)
            std::fprintf(f, "%s %s %s \n", r[3 * i], r[3 * i + 1], r[3 * i + 2]);
        libererResultat(r, textes);
    } catch (...) {
        // The stream has no owner that would close it, so it is closed here before the exception
        // goes on.
        std::fclose(f);
        throw;
    }
    std::fclose(f);
}

int BDD_VO::CompterColonnes() { return LireEntier("SELECT COUNT(*) FROM pragma_table_info('VO');", 0); }

// Probes by running a SELECT, which SQLite rejects when the column is absent, even on an empty
// table. A name refused by Colonne also gives false, as does any other failure of the query.
bool BDD_VO::ColonneExiste(const char* colonne)
{
    try {
        const std::string sql = std::string("SELECT ") + Colonne(colonne) + " from VO";
        Executer(sql.c_str(), false);
        return true;
    } catch (...) {
        return false;
    }
}

bool BDD_VO::AjouterColonne(const char* colonne, const char* type)
{
    try {
        const char* nomType = bdd::NomType(type);
        if (!nomType)
            return false;
        // The caller's spelling of the type is kept (it decides the default) once it is known to be
        // one of the schema's types.
        std::string sql = std::string("ALTER TABLE VO ADD COLUMN ") + Colonne(colonne) + " " + type;
        // The comparison is case-sensitive: "INTEGER" gets a default of 0, while "integer" gets no
        // default, and existing layers then hold NULL.
        if (std::strcmp(type, "INTEGER") == 0)
            sql += " DEFAULT 0";
        else if (std::strcmp(type, "TEXT") == 0)
            sql += " DEFAULT ''";
        Executer(sql.c_str(), false);
        return true;
    } catch (...) {
        return false;
    }
}
