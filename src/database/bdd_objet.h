// Base of the table classes: the one primitive through which the layer's SQL runs.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

struct sqlite3;

// A value bound to a parameter (?) of a statement.
class BDD_Valeur {
public:
    enum class Sorte { Nul, Entier, Texte };

    BDD_Valeur(int valeur) : sorte_(Sorte::Entier), entier_(valeur) {}
    BDD_Valeur(int64_t valeur) : sorte_(Sorte::Entier), entier_(valeur) {}
    // A text value; null binds NULL.
    BDD_Valeur(const char* texte) : sorte_(texte ? Sorte::Texte : Sorte::Nul), texte_(texte ? texte : "") {}
    BDD_Valeur(std::string texte) : sorte_(Sorte::Texte), texte_(std::move(texte)) {}
    static BDD_Valeur Nul() { return BDD_Valeur(static_cast<const char*>(nullptr)); }

    Sorte sorte() const { return sorte_; }
    int64_t entier() const { return entier_; }
    const std::string& texte() const { return texte_; }

private:
    Sorte sorte_;
    int64_t entier_ = 0;
    std::string texte_;
};

class BDD_Objet {
public:
    explicit BDD_Objet(sqlite3* base);
    BDD_Objet(const BDD_Objet&) = delete;
    BDD_Objet& operator=(const BDD_Objet&) = delete;

    // Runs one statement of the program's own text. With `lignes` it returns the cells of every row
    // as heap texts "column = value" ("NULL" for a NULL value), `nbResultats` of them, or null when
    // no row came; the caller releases them with libererResultat. Without `lignes` it returns null.
    // A text holding more than one statement is refused. Throws BDD_MyException::ErreurRequete.
    virtual char** Executer(const char* sql, bool lignes);
    virtual void Inoperant1(...) {}
    virtual void Inoperant2(...) {}
    virtual void Inoperant3(...) {}
    virtual void Inoperant4(...) {}
    virtual ~BDD_Objet();

    // The same with values bound, in order, to the statement's parameters.
    char** Executer(const char* sql, std::initializer_list<BDD_Valeur> valeurs, bool lignes);

    // Row callbacks of SQLite's exec form (context, column count, values, column names).
    static int CollecterLigne(void* contexte, int nombre, char** valeurs, char** noms);
    static int AfficherLigne(void* contexte, int nombre, char** valeurs, char** noms);

    // Texts collected by the last Executer; read it right after the query. One query at a time in
    // the whole process.
    static int nbResultats;

    sqlite3* Base() const { return base; }

protected:
    // Runs the project file's schema script, the only text of several statements the layer runs.
    void ExecuterScript(const char* script);

    sqlite3* base;

private:
    static char** tableauResultats;
    static int capaciteResultats;
};
