/*
 * Runs SQL on a SQLite handle it does not own and turns result rows into heap-allocated "name =
 * value" texts. Executer compiles one statement, binds its values, steps it to the end and passes
 * each wanted row to CollecterLigne, which grows an array. The array goes to the caller while its
 * length stays in the static nbResultats, so that count must be read before another query resets
 * it. Because this state is static, two queries must not overlap. Failures go through Echouer,
 * which logs the text and throws ErreurRequete.
 */
#include "database/bdd_objet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sqlite3.h>

#include "database/bdd_exceptions.h"
#include "database/bdd_texte.h"

int BDD_Objet::nbResultats = 0;
char** BDD_Objet::tableauResultats = nullptr;
int BDD_Objet::capaciteResultats = 0;

namespace {

// Finalizes a statement when the scope ends.
struct Instruction {
    sqlite3_stmt* stmt = nullptr;
    ~Instruction() { sqlite3_finalize(stmt); }
};

// The message arrives as a std::string, so a text from sqlite3_errmsg is already copied when the
// throw unwinds and the statement is finalized.
[[noreturn]] void Echouer(const char* sql, const std::string& erreur)
{
    std::string journal = "Erreur lors de l'exécution d'une requête (";
    journal += sql ? sql : "";
    journal += ").\n";
    journal += erreur;
    journaliser(journal.c_str());
    throw BDD_MyException::ErreurRequete(erreur);
}

// Semicolons count as blanks: after "SELECT 1; ;" the rest " ;" passes, while " SELECT 2" fails.
// An SQL comment after the statement fails too, and null passes.
bool QueDesBlancs(const char* p)
{
    for (; p && *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';')
            return false;
    return true;
}

}  // namespace

BDD_Objet::BDD_Objet(sqlite3* base) : base(base) {}

BDD_Objet::~BDD_Objet() = default;

char** BDD_Objet::Executer(const char* sql, bool lignes) { return Executer(sql, {}, lignes); }

char** BDD_Objet::Executer(const char* sql, std::initializer_list<BDD_Valeur> valeurs, bool lignes)
{
    nbResultats = 0;
    tableauResultats = nullptr;
    capaciteResultats = 0;
    if (!base)
        Echouer(sql, "connexion fermée");
    if (!sql)
        Echouer(sql, "requête absente");

    Instruction instruction;
    const char* reste = nullptr;
    if (sqlite3_prepare_v2(base, sql, -1, &instruction.stmt, &reste) != SQLITE_OK)
        Echouer(sql, sqlite3_errmsg(base));
    if (!QueDesBlancs(reste))
        Echouer(sql, "une seule instruction par requête");
    if (!instruction.stmt)
        return nullptr;  // nothing but blanks

    // SQLite would run an unbound parameter as NULL without an error, so two ? with one value must
    // be stopped here.
    if (static_cast<int>(valeurs.size()) != sqlite3_bind_parameter_count(instruction.stmt))
        Echouer(sql, "nombre de valeurs différent du nombre de paramètres");
    int indice = 1;
    for (const BDD_Valeur& v : valeurs) {
        int rc = SQLITE_OK;
        switch (v.sorte()) {
        case BDD_Valeur::Sorte::Nul:
            rc = sqlite3_bind_null(instruction.stmt, indice);
            break;
        case BDD_Valeur::Sorte::Entier:
            rc = sqlite3_bind_int64(instruction.stmt, indice, v.entier());
            break;
        case BDD_Valeur::Sorte::Texte:
            // SQLITE_TRANSIENT makes SQLite copy the bytes, and the length is given, so a zero
            // byte inside the text does not end it.
            rc = sqlite3_bind_text(instruction.stmt, indice, v.texte().data(),
                                   static_cast<int>(v.texte().size()), SQLITE_TRANSIENT);
            break;
        }
        if (rc != SQLITE_OK)
            Echouer(sql, sqlite3_errmsg(base));
        ++indice;
    }

    char** resultat = nullptr;
    const int colonnes = sqlite3_column_count(instruction.stmt);
    // Errors inside the loop are noted here instead of thrown at once, so that the rows gathered
    // so far can be released first.
    std::string erreur;
    for (;;) {
        const int rc = sqlite3_step(instruction.stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            erreur = sqlite3_errmsg(base);
            if (erreur.empty())
                erreur = sqlite3_errstr(rc);
            break;
        }
        if (!lignes)
            continue;
        // The cells of this row as exec would hand them to its callback.
        char* cellules[64];
        char* noms[64];
        char** pCellules = cellules;
        char** pNoms = noms;
        std::string grand;
        char** tasCellules = nullptr;
        if (colonnes > 64) {
            // One block serves both arrays: with 70 columns it has 140 pointers, and the names
            // start at index 70.
            tasCellules = static_cast<char**>(std::malloc(sizeof(char*) * 2 * colonnes));
            if (!tasCellules) {
                erreur = "mémoire insuffisante";
                break;
            }
            pCellules = tasCellules;
            pNoms = tasCellules + colonnes;
        }
        for (int i = 0; i < colonnes; ++i) {
            pCellules[i] = reinterpret_cast<char*>(const_cast<unsigned char*>(sqlite3_column_text(instruction.stmt, i)));
            pNoms[i] = const_cast<char*>(sqlite3_column_name(instruction.stmt, i));
        }
        tableauResultats = resultat;
        const int ok = CollecterLigne(&resultat, colonnes, pCellules, pNoms);
        std::free(tasCellules);
        if (ok != 0) {
            erreur = "mémoire insuffisante";
            break;
        }
    }
    if (!erreur.empty()) {
        // nbResultats counts each text as it is stored, so a row that was only half copied is
        // released too.
        libererResultat(resultat, nbResultats);
        nbResultats = 0;
        tableauResultats = nullptr;
        capaciteResultats = 0;
        Echouer(sql, erreur);
    }
    tableauResultats = nullptr;  // the result belongs to the caller now
    capaciteResultats = 0;
    return lignes ? resultat : nullptr;
}

int BDD_Objet::CollecterLigne(void* contexte, int nombre, char** valeurs, char** noms)
{
    char** tableau = *static_cast<char***>(contexte);
    if (nbResultats + nombre > capaciteResultats) {
        // Capacity starts at 16 and doubles: with 7 columns, two rows fill 14 slots and the third
        // needs 21, so it becomes 32.
        int capacite = capaciteResultats ? capaciteResultats * 2 : 16;
        while (capacite < nbResultats + nombre)
            capacite *= 2;
        char** agrandi = static_cast<char**>(std::realloc(tableau, sizeof(char*) * capacite));
        if (!agrandi)
            return 1;
        tableau = agrandi;
        capaciteResultats = capacite;
        *static_cast<char***>(contexte) = tableau;
    }
    for (int i = 0; i < nombre; ++i) {
        const char* nom = noms[i] ? noms[i] : "";
        const char* valeur = valeurs[i] ? valeurs[i] : "NULL";
        // The 4 extra bytes are " = " and the final zero: "id" and "7" give 2 + 1 + 4 = 7 bytes
        // for "id = 7".
        const size_t n = std::strlen(nom) + std::strlen(valeur) + 4;
        char* texte = static_cast<char*>(std::malloc(n));
        if (!texte)
            return 1;
        std::snprintf(texte, n, "%s = %s", nom, valeur);
        tableau[nbResultats++] = texte;
    }
    tableauResultats = tableau;
    return 0;
}

int BDD_Objet::AfficherLigne(void*, int nombre, char** valeurs, char** noms)
{
    for (int i = 0; i < nombre; ++i)
        std::printf("%s = %s\n", noms[i], valeurs[i] ? valeurs[i] : "NULL");
    std::printf("\n");
    return 0;
}

void BDD_Objet::ExecuterScript(const char* script)
{
    nbResultats = 0;
    tableauResultats = nullptr;
    if (!base)
        Echouer("script", "connexion fermée");
    char* erreur = nullptr;
    // sqlite3_exec stops at the first statement that fails; the ones before it keep their effect
    // unless the script opened a transaction.
    if (sqlite3_exec(base, script, nullptr, nullptr, &erreur) != SQLITE_OK) {
        // The text is copied before sqlite3_free releases SQLite's buffer.
        std::string texte = erreur ? erreur : sqlite3_errmsg(base);
        sqlite3_free(erreur);
        Echouer("script", texte);
    }
}
