// Helpers of the database tests: a laid-out project file in a temporary folder, the messages the
// project object shows, and short ways to read single values.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include <wx/string.h>

#include "database/bdd_architecture.h"
#include "database/bdd_connexion.h"
#include "database/bdd_objet.h"
#include "database/bdd_texte.h"
#include "database/messages.h"
#include "test_support.h"

namespace dbtest {

// Records the messages shown while it lives, instead of opening a window.
class MessagesEnregistres {
public:
    MessagesEnregistres()
    {
        bdd::DefinirAfficheurMessages([this](const wxString& m) { messages.push_back(std::string(m.utf8_str())); });
    }
    ~MessagesEnregistres() { bdd::DefinirAfficheurMessages({}); }
    std::vector<std::string> messages;
};

// A new project file laid out by the schema script, open for the test.
class BaseTemporaire {
public:
    explicit BaseTemporaire(const char* nom = "projet.vpx") : chemin(dossier.file(nom))
    {
        connexion.Ouvrir(chemin.c_str());
        BDD_Architecture architecture(connexion.base);
        architecture.Reconstruire(bdd::CopieScriptStructure());
    }
    sqlite3* base() const { return connexion.base; }

    vptest::TempDir dossier;
    std::string chemin;
    BDD_Connexion connexion;
};

// The first column of the first row of a query, as SQLite's text ("" when no row; "NULL" for NULL).
inline std::string Valeur(sqlite3* base, const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    std::string valeur;
    if (sqlite3_prepare_v2(base, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(stmt, 0);
        valeur = t ? reinterpret_cast<const char*>(t) : "NULL";
    }
    sqlite3_finalize(stmt);
    return valeur;
}

inline std::string TypeDe(sqlite3* base, const std::string& expression, const std::string& reste)
{
    return Valeur(base, "SELECT typeof(" + expression + ") " + reste);
}

// The result texts of a query (run by `requete`) as strings, released afterwards.
template <typename Requete>
std::vector<std::string> Textes(Requete requete)
{
    char** resultat = requete();
    const int nombre = BDD_Objet::nbResultats;
    std::vector<std::string> textes;
    for (int i = 0; i < nombre; ++i)
        textes.emplace_back(resultat[i]);
    libererResultat(resultat, nombre);
    return textes;
}

}  // namespace dbtest
