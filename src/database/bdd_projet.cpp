/*
 * Keeps one editing project in an SQLite file: it creates, opens, checks, copies and closes the
 * file, and holds the table objects that work on it. Creer and Ouvrir both go through OuvrirBase,
 * which classifies the file and leaves its verdict in etat; they read etat to decide whether to
 * show a message, since a connection failure has already shown one. The table objects share the
 * connection's raw handle, so they are rebuilt together when a file is opened. The accessors
 * return null unless EstOuvert holds, and callers must fetch the objects again after OuvrirBase or
 * EnregistrerTemporaire.
 */
#include "database/bdd_projet.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>
#include <wx/intl.h>
#include <wx/thread.h>

#include "database/bdd_architecture.h"
#include "database/bdd_connexion.h"
#include "database/bdd_exceptions.h"
#include "database/bdd_history.h"
#include "database/bdd_iframe.h"
#include "database/bdd_misc.h"
#include "database/bdd_texte.h"
#include "database/bdd_transaction.h"
#include "database/bdd_video.h"
#include "database/bdd_vo.h"
#include "database/bdd_vop.h"
#include "database/messages.h"
#include "database/projet_textes.h"

namespace {

// A query result released when the scope ends.
struct Resultat {
    // n must be copied from BDD_Objet::nbResultats right after the query, before another one
    // overwrites it.
    char** r = nullptr;
    int n = 0;
    ~Resultat() { libererResultat(r, n); }
};

// The settings of table MISC that are numbers, in writing order, with their field.
struct ReglageEntier {
    const char* cle;
    // Pointer to member: the same entry writes the field in Creer and fills it in Ouvrir, so a new
    // int setting needs, besides its field, only a line in one of the lists.
    int bdd::FrameDefaults::*champ;
};

const ReglageEntier kReglagesAvant[] = {
    {"zoomFactor", &bdd::FrameDefaults::zoomFactor},
    {"brushSize", &bdd::FrameDefaults::brushSize},
    {"penRange", &bdd::FrameDefaults::penRange},
    {"wandSensitivity", &bdd::FrameDefaults::wandSensitivity},
};
const ReglageEntier kReglagesApres[] = {
    {"mouseX1", &bdd::FrameDefaults::mouseX1},
    {"mouseX2", &bdd::FrameDefaults::mouseX2},
    {"mouseY1", &bdd::FrameDefaults::mouseY1},
    {"mouseY2", &bdd::FrameDefaults::mouseY2},
    {"currentFrame", &bdd::FrameDefaults::currentFrame},
    {"currentLayer", &bdd::FrameDefaults::currentLayer},
    {"effectCategory", &bdd::FrameDefaults::effectCategory},
    {"viewMode", &bdd::FrameDefaults::viewMode},
    {"surfaceCheckBox", &bdd::FrameDefaults::surfaceCheckBox},
    {"contourCheckBox", &bdd::FrameDefaults::contourCheckBox},
    {"vertexCheckBox", &bdd::FrameDefaults::vertexCheckBox},
    {"timelineZoom", &bdd::FrameDefaults::timelineZoom},
    {"trackingMode", &bdd::FrameDefaults::trackingMode},
};

// Null means that the key is not a numeric setting; Ouvrir then tries the perspective keys and
// ignores the rest.
int bdd::FrameDefaults::*ChampEntier(const char* cle)
{
    for (const ReglageEntier& r : kReglagesAvant)
        if (std::strcmp(r.cle, cle) == 0)
            return r.champ;
    for (const ReglageEntier& r : kReglagesApres)
        if (std::strcmp(r.cle, cle) == 0)
            return r.champ;
    return nullptr;
}

// Copies a file onto another through a temporary file beside the target, synced, then renamed over
// it: the target is either the old file or the whole copy.
bool CopierFichier(const std::string& source, const std::string& cible)
{
    const int entree = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (entree < 0)
        return false;
    std::string temporaire = cible + ".XXXXXX";
    const int sortie = ::mkostemp(&temporaire[0], O_CLOEXEC);
    if (sortie < 0) {
        ::close(entree);
        return false;
    }
    bool ok = true;
    char tampon[65536];
    for (;;) {
        const ssize_t lus = ::read(entree, tampon, sizeof tampon);
        if (lus < 0 && errno == EINTR)
            continue;
        if (lus < 0) {
            ok = false;
            break;
        }
        if (lus == 0)
            break;
        // write may take fewer bytes than asked, so the rest is sent from ecrits on: if 65536 are
        // asked and 40000 taken, the next call sends 25536.
        for (ssize_t ecrits = 0; ecrits < lus;) {
            const ssize_t e = ::write(sortie, tampon + ecrits, static_cast<size_t>(lus - ecrits));
            if (e < 0 && errno == EINTR)
                continue;
            if (e <= 0) {
                ok = false;
                break;
            }
            ecrits += e;
        }
        if (!ok)
            break;
    }
    struct stat etatCible;
    // mkostemp creates the file with mode 0600, which the rename would carry over to the target.
    // An existing target keeps its permission bits; a new one gets the usual default, for example
    // 0644 under a mask of 022.
    mode_t mode;
    if (::stat(cible.c_str(), &etatCible) == 0) {
        mode = etatCible.st_mode & 07777;
    } else {
        const mode_t masque = ::umask(0);
        ::umask(masque);
        mode = 0666 & ~masque;
    }
    ok = ok && ::fchmod(sortie, mode) == 0;
    // The data must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file.
    ok = ok && ::fsync(sortie) == 0;
    // close stands first in the expression so that it runs even after a failure, and its own error
    // also stops the rename.
    ok = (::close(sortie) == 0) && ok;
    ::close(entree);
    ok = ok && ::rename(temporaire.c_str(), cible.c_str()) == 0;
    if (!ok)
        ::unlink(temporaire.c_str());
    return ok;
}

}  // namespace

BDD_Projet::BDD_Projet() : verrou(new wxSemaphore(1, 1)) {}

// Defined here, where the table classes are complete types: the header only declares them, and
// unique_ptr needs the full type to delete.
BDD_Projet::~BDD_Projet() { LibererObjets(); }

void BDD_Projet::LibererObjets()
{
    // These objects were built on the connection's raw handle, so they go before it is closed.
    // Repeating the call is harmless, since reset on an empty pointer does nothing.
    historique.reset();
    video.reset();
    vo.reset();
    vop.reset();
    misc.reset();
    if (connexion)
        connexion->FermerSiOuverte();
    connexion.reset();
    iframe.reset();
}

// Checks the connection's own state as well as the pointers, because FermerConnexion leaves the
// objects allocated.
bool BDD_Projet::EstOuvert() const
{
    return connexion && connexion->ouverte && connexion->base && historique && video && vo && vop && misc && iframe;
}

BDD_Connexion* BDD_Projet::Connexion() const { return EstOuvert() ? connexion.get() : nullptr; }
BDD_HISTORY* BDD_Projet::Historique() const { return EstOuvert() ? historique.get() : nullptr; }
BDD_VIDEO* BDD_Projet::Video() const { return EstOuvert() ? video.get() : nullptr; }
BDD_VO* BDD_Projet::Vo() const { return EstOuvert() ? vo.get() : nullptr; }
BDD_VOP* BDD_Projet::Vop() const { return EstOuvert() ? vop.get() : nullptr; }
BDD_MISC* BDD_Projet::Misc() const { return EstOuvert() ? misc.get() : nullptr; }
BDD_IFRAME* BDD_Projet::IFrame() const { return EstOuvert() ? iframe.get() : nullptr; }

namespace {

// SQLite's quick integrity check: true when it answers a single "ok".
bool PasseVerificationRapide(sqlite3* base)
{
    sqlite3_stmt* requete = nullptr;
    if (sqlite3_prepare_v2(base, "PRAGMA quick_check;", -1, &requete, nullptr) != SQLITE_OK) {
        sqlite3_finalize(requete);
        return false;
    }
    // A damaged file gives rows describing the problems instead of "ok", so the first row's text
    // must match and no second row may follow.
    bool ok = sqlite3_step(requete) == SQLITE_ROW;
    if (ok) {
        const unsigned char* texte = sqlite3_column_text(requete, 0);
        ok = texte && std::strcmp(reinterpret_cast<const char*>(texte), "ok") == 0;
    }
    ok = ok && sqlite3_step(requete) == SQLITE_DONE;
    sqlite3_finalize(requete);
    return ok;
}

}  // namespace

namespace {

// What an existing file holds, found without changing it (BDD_Connexion::OuvrirPourExamen): null
// when it cannot be told (not a database, unreadable).
std::unique_ptr<BDD_Architecture::Contenu> ExaminerSansModifier(const char* chemin)
{
    // An exception here only means that the content is unknown; OuvrirBase treats the null result
    // as a refusal.
    try {
        BDD_Connexion examen;
        examen.OuvrirPourExamen(chemin);
        BDD_Architecture architecture(examen.base);
        return std::make_unique<BDD_Architecture::Contenu>(architecture.Examiner());
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace

void BDD_Projet::OuvrirBase(const char* chemin, bool creer, bool verifier)
{
    LibererObjets();
    etat = EtatBase::Fermee;
    // A file that is there may be anything: it is looked at without being changed first, and
    // only a project (or, when one is to be made, a database without tables) is opened for
    // writing, which lets SQLite recover it (roll back a journal, replay a write-ahead log).
    // Anything else is refused as it lies, with its side files.
    struct stat etatFichier;
    // A missing file skips this check and goes straight to the connection, where creer decides
    // whether it may be made.
    if (chemin && ::stat(chemin, &etatFichier) == 0 && S_ISREG(etatFichier.st_mode)) {
        const std::unique_ptr<BDD_Architecture::Contenu> contenu =
            etatFichier.st_size > 0 ? ExaminerSansModifier(chemin) : nullptr;
        const bool projet = contenu && *contenu == BDD_Architecture::Contenu::Projet;
        // A file of zero bytes is not examined, so its size decides. Without creer it is refused,
        // because contenu is null and projet is therefore false.
        const bool videACreer =
            creer && (etatFichier.st_size == 0 || (contenu && *contenu == BDD_Architecture::Contenu::Vide));
        if (!projet && !videACreer) {
            journaliser("Le fichier n'est pas un projet : il est laissé tel quel.");
            etat = EtatBase::Refusee;
            return;
        }
    }
    try {
        connexion.reset(new BDD_Connexion());
        connexion->Ouvrir(chemin, creer);
        sqlite3* base = connexion->base;
        historique.reset(new BDD_HISTORY(base));
        video.reset(new BDD_VIDEO(base));
        vo.reset(new BDD_VO(base));
        vop.reset(new BDD_VOP(base));
        misc.reset(new BDD_MISC(base));
        iframe.reset(new BDD_IFRAME(base));
        BDD_Architecture architecture(base);
        // Examined again: opening for writing may have rolled back a journal or replayed a log, so
        // the content can differ from the first look.
        switch (architecture.Examiner()) {
        case BDD_Architecture::Contenu::Vide:
            if (!creer) {
                // An open that would refuse the file afterwards never writes into it.
                journaliser("Le fichier est vide : ce n'est pas un projet, il est laissé tel quel.");
                LibererObjets();
                etat = EtatBase::Refusee;
                break;
            }
            architecture.Reconstruire(bdd::CopieScriptStructure());
            etat = EtatBase::Neuve;
            break;
        case BDD_Architecture::Contenu::Projet:
            // Runs only when asked for: Ouvrir does, while Creer and EnregistrerTemporaire leave
            // it out.
            if (verifier && !PasseVerificationRapide(base)) {
                journaliser("Le fichier de projet est endommagé : vérification d'intégrité échouée.");
                LibererObjets();
                etat = EtatBase::Refusee;
                break;
            }
            etat = EtatBase::Projet;
            break;
        case BDD_Architecture::Contenu::Etrangere:
            journaliser("Le fichier n'est pas un projet : il est laissé tel quel.");
            LibererObjets();
            etat = EtatBase::Refusee;
            break;
        }
    } catch (const BDD_MyException::ErreurConnexion&) {
        // This is the one handler that leaves Fermee and shows a message; the others set Refusee
        // and leave telling the user to the caller. Creer and Ouvrir rely on that difference.
        LibererObjets();
        etat = EtatBase::Fermee;
        bdd::AfficherMessage(bdd::textes::ImpossibleCreerProjet());
    } catch (const BDD_MyException::ErreurRequete& e) {
        journaliser(e.Message().c_str());
        LibererObjets();
        etat = EtatBase::Refusee;
    } catch (const std::exception&) {
        LibererObjets();
        etat = EtatBase::Refusee;
    }
}

std::unique_ptr<BDD_Projet> BDD_Projet::Creer(const wxString& chemin, const wxString& fullName, const wxString& titre,
                                              int nbFrames, int width, int height, int fileType, float frameRate,
                                              bdd::FrameDefaults settings)
{
    std::unique_ptr<BDD_Projet> p(new BDD_Projet());
    p->fullName = fullName;
    p->nbFrames = nbFrames;
    p->width = width;
    p->height = height;
    p->fileType = fileType;
    p->frameRate = frameRate;

    // Texts are converted before the file is touched, so one that cannot be written as UTF-8
    // leaves nothing behind.
    std::string cheminU, nomU, titreU, perspectiveU, perspectiveLecteurU;
    if (!bdd::VersUtf8(chemin, cheminU) || cheminU.empty() || !bdd::VersUtf8(fullName, nomU) ||
        !bdd::VersUtf8(titre, titreU) || !bdd::VersUtf8(settings.mainPerspective, perspectiveU) ||
        !bdd::VersUtf8(settings.playerContainerPerspective, perspectiveLecteurU)) {
        bdd::AfficherMessage(bdd::textes::ImpossibleCreerFichier());
        return p;
    }

    p->OuvrirBase(cheminU.c_str(), true);
    if (p->etat == EtatBase::Fermee)
        return p;  // "Cannot create project (1)" has been shown
    if (p->etat == EtatBase::Projet) {
        // Never write a second project into a file that holds one.
        bool vide = false;
        try {
            BDD_Architecture architecture(p->connexion->base);
            vide = architecture.ProjetVide();
        } catch (const std::exception&) {
        }
        if (!vide)
            p->LibererObjets();
    }
    if (!p->EstOuvert()) {
        bdd::AfficherMessage(bdd::textes::ImpossibleCreerFichier());
        return p;
    }

    try {
        // The transaction lives inside the try, so it is destroyed before the handler below closes
        // its connection. Valider comes last, once the video row and the settings are in.
        BDD_Transaction transaction(p->connexion->base);
        p->video->Inserer(nomU.c_str(), titreU.c_str(), nbFrames, width, height, fileType, frameRate);
        BDD_MISC& m = *p->misc;
        m.Inserer("version", "1.0.0.beta6");
        for (const ReglageEntier& r : kReglagesAvant)
            m.Inserer(r.cle, std::to_string(settings.*r.champ).c_str());
        m.Inserer("mainPerspective", perspectiveU.c_str());
        m.Inserer("playerContainerPerspective", perspectiveLecteurU.c_str());
        for (const ReglageEntier& r : kReglagesApres)
            m.Inserer(r.cle, std::to_string(settings.*r.champ).c_str());
        transaction.Valider();
    } catch (const std::exception&) {
        p->LibererObjets();
        bdd::AfficherMessage(bdd::textes::ImpossibleCreerFichier());
    }
    return p;
}

std::unique_ptr<BDD_Projet> BDD_Projet::Ouvrir(const wxString& chemin, bdd::FrameDefaults& settings)
{
    auto corrompu = []() {
        bdd::AfficherMessage(bdd::textes::ProjetCorrompu());
        return BDD_MyException::Erreur();
    };
    std::unique_ptr<BDD_Projet> p(new BDD_Projet());
    std::string cheminU;
    struct stat etatFichier;
    if (!bdd::VersUtf8(chemin, cheminU) || cheminU.empty() || ::stat(cheminU.c_str(), &etatFichier) != 0 ||
        !S_ISREG(etatFichier.st_mode))
        throw corrompu();  // nothing is created where no project file is

    p->OuvrirBase(cheminU.c_str(), false, true);
    if (!p->EstOuvert()) {
        if (p->etat == EtatBase::Fermee)
            throw BDD_MyException::Erreur();  // the connection's failure has been shown
        throw corrompu();
    }
    p->enregistre = true;

    Resultat reglages, descriptions;
    try {
        reglages.r = p->misc->Lire();
        reglages.n = BDD_Objet::nbResultats;
        descriptions.r = p->video->Lire();
        descriptions.n = BDD_Objet::nbResultats;
        p->finHistorique = p->historique->LireIdMax();
        p->positionHistorique = p->finHistorique;
    } catch (const std::exception&) {
        throw corrompu();
    }
    // One video row gives seven cells, v[0] to v[6], read by position below; fewer means that no
    // row came or that columns are missing.
    if (descriptions.n < 7)
        throw corrompu();

    // Works on a copy, so the caller's settings stay unchanged if a later text turns out
    // unreadable. Keys absent from the file keep the value the caller passed in.
    bdd::FrameDefaults lus = settings;
    // Each row gives two cells, key then value: i = 0 reads cells 0 and 1, i = 2 reads cells 2 and
    // 3. The i + 1 test keeps a lone last cell from being paired with one past the end.
    for (int i = 0; i + 1 < reglages.n; i += 2) {
        const char* cle = bdd::ValeurDe(reglages.r[i]);
        const char* valeur = bdd::ValeurDe(reglages.r[i + 1]);
        if (std::strcmp(cle, "version") == 0)
            continue;
        if (int bdd::FrameDefaults::*champ = ChampEntier(cle)) {
            lus.*champ = bdd::EntierEnTete(valeur);
        } else if (std::strcmp(cle, "mainPerspective") == 0) {
            if (!bdd::DepuisUtf8(valeur, lus.mainPerspective))
                throw corrompu();
        } else if (std::strcmp(cle, "playerContainerPerspective") == 0) {
            if (!bdd::DepuisUtf8(valeur, lus.playerContainerPerspective))
                throw corrompu();
        }
    }
    char** v = descriptions.r;
    if (!bdd::DepuisUtf8(bdd::ValeurDe(v[0]), p->fullName))
        throw corrompu();
    p->nbFrames = bdd::EntierEnTete(bdd::ValeurDe(v[2]));
    p->width = bdd::EntierEnTete(bdd::ValeurDe(v[3]));
    p->height = bdd::EntierEnTete(bdd::ValeurDe(v[4]));
    p->fileType = bdd::EntierEnTete(bdd::ValeurDe(v[5]));
    p->frameRate = static_cast<float>(bdd::ReelEnTete(bdd::ValeurDe(v[6])));

    settings = lus;
    // For file type 1 the stored timeline zoom is overridden, and the file is updated to agree
    // with what the caller receives.
    if (p->fileType == 1) {
        settings.timelineZoom = 0;
        p->misc->Ecrire("timelineZoom", "0");
    }
    return p;
}

bool BDD_Projet::EnregistrerTemporaire(const wxString& temporaire, const wxString& cible)
{
    std::string temporaireU, cibleU;
    const bool chemins = bdd::VersUtf8(temporaire, temporaireU) && !temporaireU.empty() &&
                         bdd::VersUtf8(cible, cibleU) && !cibleU.empty();
    // Closed before the copy so that the project has no open connection on the file while its
    // bytes are read. This happens even when a path is unusable; the temporary file is then
    // reopened below if its path could be converted.
    FermerConnexion();
    if (chemins && CopierFichier(temporaireU, cibleU)) {
        enregistre = true;
        // OuvrirBase renews the connection, the table objects and etat; the video description, the
        // history counters and the undo position stay as they were in memory.
        OuvrirBase(cibleU.c_str(), false);
        return EstOuvert();
    }
    bdd::AfficherMessage(bdd::textes::ImpossibleEnregistrer());
    if (!temporaireU.empty())
        OuvrirBase(temporaireU.c_str(), false);
    return false;
}

void BDD_Projet::FermerConnexion()
{
    if (connexion)
        connexion->Fermer();
}

void BDD_Projet::ModifierNomVideo(const wxString& nom)
{
    std::string nomU;
    if (!bdd::VersUtf8(nom, nomU))
        throw BDD_MyException::ErreurRequete("nom de vidéo non convertible en UTF-8");
    if (!EstOuvert())
        throw BDD_MyException::ErreurRequete("projet fermé");
    // The file is written first: if this throws, fullName still holds the old name.
    video->ModifierNomComplet(nomU.c_str());
    fullName = nom;
}

void BDD_Projet::LireTaille(int* w, int* h) const
{
    if (w)
        *w = width;
    if (h)
        *h = height;
}

int BDD_Projet::CompterVO()
{
    // Zero is also the answer on failure, so the returned value alone does not tell a caller
    // whether the count was really read.
    try {
        if (!EstOuvert())
            throw BDD_MyException::Erreur();
        return vo->Compter();
    } catch (const std::exception&) {
        bdd::AfficherMessage(bdd::textes::ProblemeFichier());
        return 0;
    }
}

int BDD_Projet::LireIdMaxVO()
{
    try {
        if (!EstOuvert())
            throw BDD_MyException::Erreur();
        return vo->LireIdMax();
    } catch (const std::exception&) {
        bdd::AfficherMessage(bdd::textes::ProblemeFichier());
        return 0;
    }
}

int BDD_Projet::EcrireIFrames(const bdd::SeekTable* table)
{
    if (!EstOuvert())
        return SQLITE_MISUSE;
    try {
        BDD_Transaction transaction(connexion->base);
        // Emptying and refilling share one transaction, so an error return without Valider does
        // not commit the emptying.
        iframe->Vider();
        const int rc = iframe->Ecrire(table);
        if (rc != SQLITE_OK)
            return rc;  // the old table stays
        transaction.Valider();
        return rc;
    } catch (const std::exception&) {
        return SQLITE_ERROR;
    }
}

int BDD_Projet::LireIFrames(bdd::SeekTable** table)
{
    if (!EstOuvert() || !table)
        return SQLITE_MISUSE;
    // Read into a local first, so the caller's pointer is set only together with an SQLITE_ROW
    // result.
    bdd::SeekTable* lue = nullptr;
    const int rc = iframe->Lire(&lue);
    if (rc != SQLITE_ROW)
        return rc;
    std::string raison;
    // The stored table is checked against the project's frame count. A rejected one is destroyed
    // here, as ownership has not passed to the caller, and the reason goes to stderr only.
    if (!bdd::VerifierTableImagesCles(lue, nbFrames, &raison)) {
        std::fprintf(stderr, "Table des images clés du projet ignorée : %s\n", raison.c_str());
        bdd::seekTableDestroy(&lue);
        return SQLITE_DONE;
    }
    *table = lue;
    return rc;
}
