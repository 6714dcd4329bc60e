// Table HISTORY: the undo history, a pair of rows (before, after) per recorded change and single
// separator rows of type 0.
#pragma once

#include <cstdint>

#include "database/bdd_objet.h"

class BDD_HISTORY : public BDD_Objet {
public:
    explicit BDD_HISTORY(sqlite3* base);
    ~BDD_HISTORY() override;

    // Each writes its rows at position + 1 (and position + 2); the two rows of a pair are written
    // together or not at all. Every operation throws BDD_MyException::ErreurRequete.
    void InsererMarqueur(int position, int8_t type);
    void InsererTexteApres(int position, int8_t type, const char* texte, int vo, int a, int b);
    void InsererEntierFixe(int position, int8_t type, int vo, int n);
    void InsererPointeurApres(int position, int8_t type, int vo, int frame, int64_t p);
    void InsererBlobAvant(int position, int8_t type, int vo, int frame, int n, const char* texte, int64_t p);
    void InsererTextes(int position, int8_t type, int vo, const char* texteA, const char* texteB);
    void InsererEtats(int position, int8_t type, int vo, bool a1, bool b1, bool a2, bool b2);
    void InsererEntiers(int position, int8_t type, int vo, int a, int b);
    void InsererEntiersCroises(int position, int8_t type, int vo, int frame, int a, int b);
    void InsererDrapeau(int position, int8_t type, int vo, int frame, int a, int b, bool drapeau);
    void InsererBlobs(int position, int8_t type1, int8_t type2, int vo, int frame, int a, const char* texteA, int b,
                      const char* texteB);

    // The 10 texts of one row (release with libererResultat), null when no row has that id.
    char** Lire(int id);
    void Supprimer(int id);
    // Deletes every row whose id is above `id`.
    void SupprimerApres(int id);
    void Vider();
    int Compter();
    // The highest id, 0 for an empty table.
    int LireIdMax();

private:
    struct Ligne {
        int id;
        int8_t type;
        int vo = 0;
        int frame = 0;
        const char* textField = "";
        int integerField = 0;
        int integerField2 = 0;
        const char* blobField = "";
        char charField = ' ';
        int64_t pointerField = 0;
    };
    void Ecrire(const Ligne& ligne);
    void EcrirePaire(const Ligne& avant, const Ligne& apres);
};
