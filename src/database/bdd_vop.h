// Table VOP: the shape of a layer at one frame, one row per layer id and time code.
#pragma once

#include "database/bdd_objet.h"

class BDD_VOP : public BDD_Objet {
public:
    explicit BDD_VOP(sqlite3* base);
    ~BDD_VOP() override;

    // Every operation throws BDD_MyException::ErreurRequete. Column names must be columns of VOP;
    // values are plain texts (bound, not pasted).
    void Inserer(int idVO, int timeCode);
    void Modifier(int idVO, int timeCode, const char* colonne, const char* valeur);
    // Stores a shape: the row is made when missing, then vertexCount, vertices and face are set,
    // all of it or nothing.
    void Ecrire(int idVO, int timeCode, int nbSommets, const char* sommets, bool face);
    char** Chercher(int idVO, int timeCode);  // one text when the row exists, else null
    char** Lire(int idVO);                    // 7 texts per row, ascending time code
    void ModifierProfondeur(int idVO, int timeCode, int profondeur);
    void ModifierTimeCode(int idVO, int timeCode, int nouveauTimeCode);
    void ModifierImagesCles(int idVO, char drapeau, int timeCodeGauche, int timeCodeDroite);
    void Supprimer(int idVO, int timeCode);
    int Compter();
};
