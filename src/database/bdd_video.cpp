/*
 * Reads and writes the video's description through the Executer calls inherited from BDD_Objet.
 * Values are bound as parameters, and null texts are stored as empty ones. The single-column
 * setters all go through Modifier, which checks the column name before building the statement.
 */
#include "database/bdd_video.h"

#include <string>

#include "database/bdd_exceptions.h"
#include "database/bdd_noms.h"
#include "database/bdd_texte.h"

BDD_VIDEO::BDD_VIDEO(sqlite3* base) : BDD_Objet(base) {}
BDD_VIDEO::~BDD_VIDEO() = default;

void BDD_VIDEO::Inserer(const char* fullName, const char* titre, int nbFrames, int width, int height, int fileType,
                        float frameRate)
{
    // The rate is widened to double and bound as text, so the float 29.97 is stored from
    // "29.969999".
    Executer("INSERT INTO Video (fullName, titre, nbFrames, width, height, fileType, frameRate) VALUES (?,?,?,?,?,?,?);",
             {fullName ? fullName : "", titre ? titre : "", nbFrames, width, height, fileType,
              bdd::TexteReel(static_cast<double>(frameRate))},
             false);
}

char** BDD_VIDEO::Lire()
{
    return Executer("SELECT fullName, titre, nbFrames, width, height, fileType, frameRate FROM Video ;", true);
}

char** BDD_VIDEO::LireTitre() { return Executer("SELECT titre FROM Video;", true); }

void BDD_VIDEO::Modifier(const char* colonne, const char* valeur)
{
    // A column name cannot be a bound parameter, so it is pasted into the SQL; a name that
    // NomColonne does not know is refused first.
    const char* nom = bdd::NomColonne("VIDEO", colonne);
    if (!nom)
        throw BDD_MyException::ErreurRequete(std::string("colonne inconnue de VIDEO : ") + (colonne ? colonne : "(nulle)"));
    // There is no WHERE clause: the update relies on the table holding one row.
    const std::string sql = std::string("UPDATE Video SET ") + nom + "=?;";
    Executer(sql.c_str(), {valeur ? valeur : ""}, false);
}

void BDD_VIDEO::ModifierNomComplet(const char* fullName) { Modifier("fullName", fullName); }
void BDD_VIDEO::ModifierTitre(const char* titre) { Modifier("titre", titre); }
void BDD_VIDEO::ModifierNbFrames(int nbFrames) { Modifier("nbFrames", std::to_string(nbFrames).c_str()); }

void BDD_VIDEO::Supprimer(const char* fullName)
{
    Executer("DELETE FROM Video WHERE fullName=?;", {fullName ? fullName : ""}, false);
}

// Rows already present take the default rate of 30.
void BDD_VIDEO::AjouterFrameRate() { Executer("ALTER TABLE VIDEO ADD frameRate FLOAT DEFAULT(30.0);", false); }
