// Table MISC: the project's settings, pairs of texts keyed by a unique key.
#pragma once

#include "database/bdd_objet.h"

class BDD_MISC : public BDD_Objet {
public:
    explicit BDD_MISC(sqlite3* base);
    ~BDD_MISC() override;

    // Every operation throws BDD_MyException::ErreurRequete; keys and values are plain texts.
    bool Existe(const char* cle);
    void Inserer(const char* cle, const char* valeur);
    void MettreAJour(const char* cle, const char* valeur);
    void Modifier(const char* cle, const char* valeur);
    // Updates the key when it exists, else inserts it.
    void Ecrire(const char* cle, const char* valeur);
    // Two texts per setting (key, then value), null when there is none.
    char** Lire();
    void Supprimer(const char* cle);
};
