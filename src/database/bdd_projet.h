// A layer-editing project kept in one SQLite file: the connection, the six table objects, the
// description of the video, the editor's settings and the undo history.
#pragma once

#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "database/frame_defaults.h"
#include "database/seek_table.h"

class BDD_Connexion;
class BDD_HISTORY;
class BDD_VIDEO;
class BDD_VO;
class BDD_VOP;
class BDD_MISC;
class BDD_IFRAME;
class wxSemaphore;

class BDD_Projet {
public:
    // Creates a project file at `chemin` (a new or empty file; an existing project is left
    // unchanged and refused) holding the video description and the settings. Failures are shown
    // to the user; the object is then closed (EstOuvert false).
    static std::unique_ptr<BDD_Projet> Creer(const wxString& chemin, const wxString& fullName, const wxString& titre,
                                             int nbFrames, int width, int height, int fileType, float frameRate,
                                             bdd::FrameDefaults settings);
    // Opens the project file at `chemin`, fills `settings` from it and keeps its video description.
    // Throws BDD_MyException::Erreur (after showing a message) when it cannot be read.
    static std::unique_ptr<BDD_Projet> Ouvrir(const wxString& chemin, bdd::FrameDefaults& settings);

    ~BDD_Projet();
    BDD_Projet(const BDD_Projet&) = delete;
    BDD_Projet& operator=(const BDD_Projet&) = delete;

    // Replaces the connection and the table objects by new ones on the file at the UTF-8 path.
    // With `creer`, a missing file is made and an empty file laid out; without it an empty file is
    // refused untouched. A file that is neither empty nor a project file is never touched. With
    // `verifier`, a project file must also pass SQLite's quick integrity check (else refused).
    void OuvrirBase(const char* chemin, bool creer = true, bool verifier = false);
    // Copies the temporary project file onto the user's file (replaced as a whole, never left
    // half-written) and goes on in the user's file. False (after a message) when the copy fails;
    // the project then goes on in the temporary file.
    bool EnregistrerTemporaire(const wxString& temporaire, const wxString& cible);
    // Closes the connection; the table objects are out of reach until the next OuvrirBase.
    // Harmless when already closed.
    void FermerConnexion();
    // Writes the video's new full name; throws BDD_MyException::Erreur and keeps the old one.
    void ModifierNomVideo(const wxString& nom);

    wxString LireFullName() const { return fullName; }
    int LireNbFrames() const { return nbFrames; }
    void LireTaille(int* w, int* h) const;
    float LireFrameRate() const { return frameRate; }
    int LireFileType() const { return fileType; }
    int CompterVO();
    int LireIdMaxVO();
    // Saves the key-frame table in place of the stored one; SQLite's result code.
    int EcrireIFrames(const bdd::SeekTable* table);
    // Reads the stored key-frame table. 100 with a checked table at *table; 101 when there is none
    // or the stored one fails the checks (it is then dropped and *table is untouched).
    int LireIFrames(bdd::SeekTable** table);
    bool EstEnregistre() const { return enregistre; }
    void MarquerEnregistre() { enregistre = true; }
    void MarquerModifie() { enregistre = false; }

    // True while the project has an open connection and its table objects.
    bool EstOuvert() const;
    // The table objects, for all other work on the project's data; null while closed.
    BDD_Connexion* Connexion() const;
    BDD_HISTORY* Historique() const;
    BDD_VIDEO* Video() const;
    BDD_VO* Vo() const;
    BDD_VOP* Vop() const;
    BDD_MISC* Misc() const;
    BDD_IFRAME* IFrame() const;

    // History: one record is a pair of rows (before, after), a separator closes a group.
    void EcrireHistorique(int vo, const char* texte, int a, int b);      // kind 1
    void EcrireHistorique2(int vo, int a);                               // kind 2
    void EcrireHistorique3(int vo, int frame, int64_t p);                // kind 3
    void EcrireHistorique4(int vo, int frame, int a, const char* texte, int64_t p, bool drapeau);  // 4 or 16
    void EcrireHistorique7(int vo, const wxString& avant, const wxString& apres);
    void EcrireHistorique8(int vo, const wxString& avant, const wxString& apres);
    void EcrireHistorique10(int vo, bool f1, bool f2, bool f3, bool f4);
    void EcrireHistorique11(int vo, int avant, int apres);
    void EcrireHistorique12(int vo, int a);
    void EcrireHistorique13(int vo, int a, int frame, int b);
    void EcrireHistorique14(int vo, const wxString& avant, const wxString& apres);
    void EcrireHistorique15(int vo, int avant, int apres);
    void MarquerHistorique();
    void TronquerHistorique();
    void ViderHistorique();
    // The history counters: id of the last row, id of the last row in effect.
    int LireFinHistorique() const { return finHistorique; }
    int LirePositionHistorique() const { return positionHistorique; }
    // Moves the position (undo, redo) within 0 .. the last row.
    void DefinirPositionHistorique(int position);

private:
    enum class EtatBase { Fermee, Neuve, Projet, Refusee };

    BDD_Projet();
    void LibererObjets();
    bool TronquerAvantEcriture();
    template <typename Ecriture>
    void EcrireEnregistrement(bool verrouiller, Ecriture ecriture);
    void EcrireTextes(int8_t type, int vo, const wxString& avant, const wxString& apres);

    std::unique_ptr<BDD_Connexion> connexion;
    std::unique_ptr<BDD_HISTORY> historique;
    std::unique_ptr<BDD_VIDEO> video;
    std::unique_ptr<BDD_VO> vo;
    std::unique_ptr<BDD_VOP> vop;
    std::unique_ptr<BDD_MISC> misc;
    std::unique_ptr<BDD_IFRAME> iframe;
    wxString fullName;
    int nbFrames = 0;
    int width = 0;
    int height = 0;
    float frameRate = 0.0f;
    int fileType = 0;
    int finHistorique = 0;
    int positionHistorique = 0;
    bool enregistre = false;
    std::unique_ptr<wxSemaphore> verrou;
    EtatBase etat = EtatBase::Fermee;
};
