/*
 * Stores and retrieves shapes, addressed by layer id and time code together. Ecrire is the one
 * method that groups several statements, using a BDD_Transaction; the others run theirs directly.
 * Column updates go through Modifier, which checks the column name and binds the value.
 */
#include "database/bdd_vop.h"

#include <string>

#include "database/bdd_exceptions.h"
#include "database/bdd_noms.h"
#include "database/bdd_texte.h"
#include "database/bdd_transaction.h"

BDD_VOP::BDD_VOP(sqlite3* base) : BDD_Objet(base) {}
BDD_VOP::~BDD_VOP() = default;

void BDD_VOP::Inserer(int idVO, int timeCode)
{
    Executer("INSERT INTO VOP (id_VO, timeCode) VALUES (?,?);", {idVO, timeCode}, false);
}

void BDD_VOP::Modifier(int idVO, int timeCode, const char* colonne, const char* valeur)
{
    const char* nom = bdd::NomColonne("VOP", colonne);
    if (!nom)
        throw BDD_MyException::ErreurRequete(std::string("colonne inconnue de VOP : ") + (colonne ? colonne : "(nulle)"));
    const std::string sql = std::string("UPDATE VOP SET ") + nom + "=? WHERE id_VO=? AND timeCode=?;";
    Executer(sql.c_str(), {valeur ? valeur : "", idVO, timeCode}, false);
}

void BDD_VOP::Ecrire(int idVO, int timeCode, int nbSommets, const char* sommets, bool face)
{
    // If any statement below throws, the destructor undoes the insertion too, so no row without
    // its shape is left behind.
    BDD_Transaction transaction(base);
    char** r = Chercher(idVO, timeCode);
    // Only the number of texts matters: 0 means that the row must be created before the UPDATE can
    // reach it.
    const int n = nbResultats;
    libererResultat(r, n);
    if (n == 0)
        Inserer(idVO, timeCode);
    // depth and the two key-frame columns are not named, so an existing row keeps them.
    Executer("UPDATE VOP SET vertexCount=?, vertices=?, face=? WHERE id_VO=? AND timeCode=?;",
             {std::to_string(nbSommets), sommets ? sommets : "", face ? "1" : "0", idVO, timeCode}, false);
    transaction.Valider();
}

char** BDD_VOP::Chercher(int idVO, int timeCode)
{
    return Executer("SELECT timeCode FROM VOP WHERE id_VO=? AND timeCode=?;", {idVO, timeCode}, true);
}

char** BDD_VOP::Lire(int idVO)
{
    // Row i starts at 7 * i, which puts its vertices at 7 * i + 3.
    return Executer("SELECT timeCode,depth,vertexCount,vertices,leftKeyFrame,rightKeyFrame,face FROM VOP "
                    "WHERE id_VO = ? Order by timeCode;",
                    {idVO}, true);
}

void BDD_VOP::ModifierProfondeur(int idVO, int timeCode, int profondeur)
{
    Modifier(idVO, timeCode, "depth", std::to_string(profondeur).c_str());
}

void BDD_VOP::ModifierTimeCode(int idVO, int timeCode, int nouveauTimeCode)
{
    // The row is found by its old time code; later calls must use the new one.
    Modifier(idVO, timeCode, "timeCode", std::to_string(nouveauTimeCode).c_str());
}

void BDD_VOP::ModifierImagesCles(int idVO, char drapeau, int timeCodeGauche, int timeCodeDroite)
{
    const char* valeur = drapeau == '0' ? "0" : "1";
    // The same flag goes to two frames: leftKeyFrame at the left time code and rightKeyFrame at
    // the right one. Any character but '0' sets it.
    Modifier(idVO, timeCodeGauche, "leftKeyFrame", valeur);
    Modifier(idVO, timeCodeDroite, "rightKeyFrame", valeur);
}

void BDD_VOP::Supprimer(int idVO, int timeCode)
{
    Executer("DELETE FROM VOP WHERE id_VO=? AND timeCode=?;", {idVO, timeCode}, false);
}

int BDD_VOP::Compter()
{
    char** r = Executer("select count(*) from vop", true);
    const int n = nbResultats;
    const int valeur = n > 0 ? bdd::EntierEnTete(bdd::ValeurDe(r[0])) : 0;
    libererResultat(r, n);
    return valeur;
}
