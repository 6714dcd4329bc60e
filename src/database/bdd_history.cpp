#include "database/bdd_history.h"

#include <string>

#include "database/bdd_texte.h"
#include "database/bdd_transaction.h"

BDD_HISTORY::BDD_HISTORY(sqlite3* base) : BDD_Objet(base) {}
BDD_HISTORY::~BDD_HISTORY() = default;

void BDD_HISTORY::Ecrire(const Ligne& l)
{
    Executer("INSERT INTO HISTORY (id, type, vo, frame, textField, integerField, integerField2, blobField, charField, "
             "pointerField) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
             {l.id, static_cast<int>(l.type), l.vo, l.frame, l.textField ? l.textField : "", l.integerField,
              l.integerField2, l.blobField ? l.blobField : "", std::string(1, l.charField), l.pointerField},
             false);
}

void BDD_HISTORY::EcrirePaire(const Ligne& avant, const Ligne& apres)
{
    BDD_Transaction transaction(base);
    Ecrire(avant);
    Ecrire(apres);
    transaction.Valider();
}

void BDD_HISTORY::InsererMarqueur(int position, int8_t type)
{
    Ligne l{position + 1, type};
    Ecrire(l);
}

void BDD_HISTORY::InsererTexteApres(int position, int8_t type, const char* texte, int vo, int a, int b)
{
    Ligne avant{position + 1, type};
    avant.vo = vo;
    avant.charField = '.';
    Ligne apres{position + 2, type};
    apres.vo = vo;
    apres.textField = texte;
    apres.integerField = a;
    apres.integerField2 = b;
    apres.charField = '.';
    EcrirePaire(avant, apres);
}

void BDD_HISTORY::InsererEntierFixe(int position, int8_t type, int vo, int n)
{
    Ligne avant{position + 1, type};
    avant.vo = vo;
    avant.frame = -1;
    avant.integerField = n;
    Ligne apres = avant;
    apres.id = position + 2;
    EcrirePaire(avant, apres);
}

void BDD_HISTORY::InsererPointeurApres(int position, int8_t type, int vo, int frame, int64_t p)
{
    Ligne avant{position + 1, type};
    avant.vo = vo;
    avant.frame = frame;
    Ligne apres = avant;
    apres.id = position + 2;
    apres.pointerField = p;
    EcrirePaire(avant, apres);
}

void BDD_HISTORY::InsererBlobAvant(int position, int8_t type, int vo, int frame, int n, const char* texte, int64_t p)
{
    Ligne avant{position + 1, type};
    avant.vo = vo;
    avant.frame = frame;
    avant.integerField = n;
    avant.blobField = texte;
    avant.pointerField = p;
    Ligne apres{position + 2, type};
    apres.vo = vo;
    apres.frame = frame;
    EcrirePaire(avant, apres);
}

void BDD_HISTORY::InsererTextes(int position, int8_t type, int vo, const char* texteA, const char* texteB)
{
    Ligne avant{position + 1, type};
    avant.vo = vo;
    avant.textField = texteA;
    Ligne apres{position + 2, type};
    apres.vo = vo;
    apres.textField = texteB;
    EcrirePaire(avant, apres);
}

void BDD_HISTORY::InsererEtats(int position, int8_t type, int vo, bool a1, bool b1, bool a2, bool b2)
{
    const char avantTexte[3] = {a1 ? '1' : '0', b1 ? '1' : '0', '\0'};
    const char apresTexte[3] = {a2 ? '1' : '0', b2 ? '1' : '0', '\0'};
    InsererTextes(position, type, vo, avantTexte, apresTexte);
}

void BDD_HISTORY::InsererEntiers(int position, int8_t type, int vo, int a, int b)
{
    Ligne avant{position + 1, type};
    avant.vo = vo;
    avant.integerField = a;
    Ligne apres{position + 2, type};
    apres.vo = vo;
    apres.integerField = b;
    EcrirePaire(avant, apres);
}

void BDD_HISTORY::InsererEntiersCroises(int position, int8_t type, int vo, int frame, int a, int b)
{
    Ligne avant{position + 1, type};
    avant.vo = vo;
    avant.frame = frame;
    avant.integerField = a;
    avant.integerField2 = b;
    Ligne apres = avant;
    apres.id = position + 2;
    apres.integerField = b;
    apres.integerField2 = a;
    EcrirePaire(avant, apres);
}

void BDD_HISTORY::InsererDrapeau(int position, int8_t type, int vo, int frame, int a, int b, bool drapeau)
{
    Ligne avant{position + 1, type};
    avant.vo = vo;
    avant.frame = frame;
    avant.integerField = a;
    avant.integerField2 = b;
    avant.charField = drapeau ? '0' : '1';
    Ligne apres = avant;
    apres.id = position + 2;
    apres.charField = drapeau ? '1' : '0';
    EcrirePaire(avant, apres);
}

void BDD_HISTORY::InsererBlobs(int position, int8_t type1, int8_t type2, int vo, int frame, int a,
                               const char* texteA, int b, const char* texteB)
{
    Ligne avant{position + 1, type1};
    avant.vo = vo;
    avant.frame = frame;
    avant.integerField2 = a;
    avant.blobField = texteA;
    Ligne apres{position + 2, type2};
    apres.vo = vo;
    apres.frame = frame;
    apres.integerField2 = b;
    apres.blobField = texteB;
    EcrirePaire(avant, apres);
}

char** BDD_HISTORY::Lire(int id) { return Executer("SELECT * FROM HISTORY WHERE id = ?;", {id}, true); }

void BDD_HISTORY::Supprimer(int id) { Executer("DELETE FROM HISTORY WHERE id = ?;", {id}, false); }

void BDD_HISTORY::SupprimerApres(int id) { Executer("DELETE FROM HISTORY WHERE id > ?;", {id}, false); }

void BDD_HISTORY::Vider() { Executer("DELETE FROM HISTORY;", false); }

int BDD_HISTORY::Compter()
{
    char** r = Executer("select count(*) from history", true);
    const int n = nbResultats;
    const int valeur = n > 0 ? bdd::EntierEnTete(bdd::ValeurDe(r[0])) : 0;
    libererResultat(r, n);
    return valeur;
}

int BDD_HISTORY::LireIdMax()
{
    char** r = Executer("select max(id) from history", true);
    const int n = nbResultats;
    const int valeur = n > 0 ? bdd::EntierEnTete(bdd::ValeurDe(r[0])) : 0;
    libererResultat(r, n);
    return valeur;
}
