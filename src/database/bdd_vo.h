// Table VO: one row per layer.
#pragma once

#include <cstddef>
#include <string>

#include "database/bdd_objet.h"

class BDD_VO : public BDD_Objet {
public:
    explicit BDD_VO(sqlite3* base);
    ~BDD_VO() override;

    // Writing. Column names must be columns of VO; values are plain texts (they are bound, not
    // pasted, so nothing needs escaping). Every operation throws BDD_MyException::ErreurRequete.
    void Inserer(int id, const char* caption, const char* description, const char* url, const char* effects,
                 bool cache, bool verrouille, int rgb, int depth, int currentEffect);
    void Modifier(int id, const char* colonne, const char* valeur);
    void ModifierAvecLongueur(int id, const char* colonne, const char* valeur, size_t longueur);
    void ModifierTous(const char* colonne, const char* valeur);
    void ModifierCaption(int id, const char* caption);
    void ModifierDescription(int id, const char* description);
    void ModifierEffets(int id, const char* effets);
    void ModifierCouleur(int id, int rgb);
    void ModifierEffetCourant(int id, int effet);
    void ModifierProfondeur(int id, int profondeur);
    void ModifierVerrouille(int id, char drapeau);
    void ModifierEtat(int id, char cache, char verrouille);
    void ViderEffets();
    void Supprimer(int id);

    // Reading: arrays of "column = value" texts (release with libererResultat), null when empty.
    char** Lire();            // 11 texts per layer, in ascending depth
    char** LireSansEffets();  // 9 texts per layer, for files without effects and currentEffect
    char** LireParId(int id); // 10 texts: caption ... currentEffect of that layer
    // Single values; a layer that does not exist gives the empty text or 0.
    std::string LireCaption(int id);
    std::string LireEffets(int id);
    int LireCouleur(int id);
    int LireProfondeur(int id);
    int LireEffetCourant(int id);
    bool EstCache(int id);
    bool EstVerrouille(int id);
    int Compter();
    int LireIdMax();
    // Appends a listing of the layers to "log.txt" in the current folder (nothing when it cannot
    // be opened).
    void EcrireJournal(const char* titre);

    // Older layouts.
    int CompterColonnes();
    bool ColonneExiste(const char* colonne);
    bool AjouterColonne(const char* colonne, const char* type);

private:
    std::string LireTexte(const char* sql, int id);
    int LireEntier(const char* sql, int id);
};
