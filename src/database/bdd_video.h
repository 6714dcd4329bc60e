// Table VIDEO: the one row that describes the project's video.
#pragma once

#include "database/bdd_objet.h"

class BDD_VIDEO : public BDD_Objet {
public:
    explicit BDD_VIDEO(sqlite3* base);
    ~BDD_VIDEO() override;

    // Every operation throws BDD_MyException::ErreurRequete. The frame rate is written with six
    // decimals and a point, whatever the locale.
    void Inserer(const char* fullName, const char* titre, int nbFrames, int width, int height, int fileType,
                 float frameRate);
    char** Lire();       // 7 texts per row, null when the table is empty
    char** LireTitre();
    // Sets a column of VIDEO (a plain value; it is bound) in the table's row.
    void Modifier(const char* colonne, const char* valeur);
    void ModifierNomComplet(const char* fullName);
    void ModifierTitre(const char* titre);
    void ModifierNbFrames(int nbFrames);
    void Supprimer(const char* fullName);
    void AjouterFrameRate();
};
