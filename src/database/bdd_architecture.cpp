#include "database/bdd_architecture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <strings.h>

#include <sqlite3.h>

#include "database/bdd_exceptions.h"
#include "database/bdd_texte.h"
#include "database/bdd_transaction.h"

namespace bdd {
extern const unsigned char ScriptStructureOctets[];
extern const std::size_t ScriptStructureOctetsTaille;

const std::string& ScriptStructure()
{
    static const std::string script(reinterpret_cast<const char*>(ScriptStructureOctets),
                                    ScriptStructureOctetsTaille);
    return script;
}

char* CopieScriptStructure()
{
    const std::string& script = ScriptStructure();
    char* copie = static_cast<char*>(std::malloc(script.size() + 1));
    if (copie)
        std::memcpy(copie, script.c_str(), script.size() + 1);
    return copie;
}

}  // namespace bdd

namespace {

// The text without CR and without line ends at its end: two scripts that differ only in the kind
// of their line ends, or in a last line end, are the same script.
std::string SansFinsDeLigne(const char* texte)
{
    std::string s;
    for (const char* p = texte; *p; ++p)
        if (*p != '\r')
            s += *p;
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

}  // namespace

BDD_Architecture::BDD_Architecture(sqlite3* base) : BDD_Objet(base) {}

BDD_Architecture::~BDD_Architecture() = default;

BDD_Architecture::Contenu BDD_Architecture::Examiner()
{
    char** r = Executer("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\';", true);
    const int n = nbResultats;
    if (n == 0) {
        libererResultat(r, n);
        return Contenu::Vide;
    }
    static const char* const tables[] = {"IFRAME", "VIDEO", "MISC", "VO", "VOP", "HISTORY"};
    int trouvees = 0;
    for (const char* table : tables) {
        for (int i = 0; i + 1 < n; i += 2) {
            if (std::strcmp(bdd::ValeurDe(r[i]), "table") == 0 && strcasecmp(bdd::ValeurDe(r[i + 1]), table) == 0) {
                ++trouvees;
                break;
            }
        }
    }
    libererResultat(r, n);
    return trouvees == 6 ? Contenu::Projet : Contenu::Etrangere;
}

bool BDD_Architecture::ProjetVide()
{
    char** r = Executer("SELECT (SELECT count(*) FROM IFRAME) + (SELECT count(*) FROM VIDEO) + "
                        "(SELECT count(*) FROM MISC) + (SELECT count(*) FROM VO) + "
                        "(SELECT count(*) FROM VOP) + (SELECT count(*) FROM HISTORY);",
                        true);
    const int n = nbResultats;
    const int lignes = n > 0 ? bdd::EntierEnTete(bdd::ValeurDe(r[0])) : 0;
    libererResultat(r, n);
    return lignes == 0;
}

void BDD_Architecture::Reconstruire(char* script)
{
    std::unique_ptr<char, decltype(&std::free)> texte(script, &std::free);
    try {
        if (!texte || SansFinsDeLigne(texte.get()) != SansFinsDeLigne(bdd::ScriptStructure().c_str()))
            throw BDD_MyException::ErreurRequete("script refusé : ce n'est pas le script de structure du projet");
        if (Examiner() != Contenu::Vide)
            throw BDD_MyException::ErreurRequete("la base contient déjà des tables : structure non reconstruite");
        // All of the layout or none of it.
        BDD_Transaction transaction(base);
        ExecuterScript(texte.get());
        transaction.Valider();
    } catch (const BDD_MyException::ErreurRequete& e) {
        journaliser("Echec de reconstruction de la base de donnée.");
        throw BDD_MyException::ErreurRequete(e);
    }
    journaliser("Reconstruction de la base de donnée.");
}

void BDD_Architecture::ReconstruireDepuisFichier(const char* chemin)
{
    FILE* f = chemin ? std::fopen(chemin, "rb") : nullptr;
    if (!f)
        throw BDD_MyException::ErreurRequete(std::string("impossible d'ouvrir le script ") + (chemin ? chemin : ""));
    std::string contenu;
    char tampon[4096];
    size_t n;
    while ((n = std::fread(tampon, 1, sizeof tampon, f)) > 0)
        contenu.append(tampon, n);
    const bool erreur = std::ferror(f) != 0;
    std::fclose(f);
    if (erreur)
        throw BDD_MyException::ErreurRequete(std::string("impossible de lire le script ") + chemin);
    char* texte = static_cast<char*>(std::malloc(contenu.size() + 1));
    if (!texte)
        throw BDD_MyException::ErreurRequete("mémoire insuffisante");
    std::memcpy(texte, contenu.c_str(), contenu.size() + 1);
    Reconstruire(texte);
}
