// The undo history of a project: the record writers, the separator and the dropping of records.
#include <algorithm>
#include <string>

#include <wx/thread.h>

#include "database/bdd_exceptions.h"
#include "database/bdd_history.h"
#include "database/bdd_objet.h"
#include "database/bdd_projet.h"
#include "database/bdd_texte.h"
#include "database/messages.h"
#include "database/projet_textes.h"

namespace {
void Probleme() { bdd::AfficherMessage(bdd::textes::ProblemeFichier()); }
}  // namespace

// Rows up to positionHistorique are in effect; those between it and finHistorique belong to undone
// records. With a position of 4 and an end of 8, the rows after 4 are deleted and the end becomes
// 4; with both at 8 nothing is touched. A true result means that a new row may follow the end.
bool BDD_Projet::TronquerAvantEcriture()
{
    if (positionHistorique >= finHistorique)
        return true;
    if (!EstOuvert()) {
        Probleme();
        return false;
    }
    try {
        // Every row above the position goes, including any a failed write may have left.
        historique->SupprimerApres(positionHistorique);
        // Lowered only after the deletion has returned, so a failure leaves both counters as they
        // were.
        finHistorique = positionHistorique;
        return true;
    } catch (const std::exception&) {
        Probleme();
        return false;
    }
}

// Common path of the record writers. The callback receives the current end as its insertion point,
// and the counters move only if it returns normally. From an end of 4, it is called with n = 4 and
// both counters then stand at 6.
template <typename Ecriture>
void BDD_Projet::EcrireEnregistrement(bool verrouiller, Ecriture ecriture)
{
    // Undone records are dropped first; when they cannot be, nothing is written, so that they
    // never come back into effect under the new record.
    if (!TronquerAvantEcriture())
        return;
    // Still needed here: the truncation returns true without looking at the connection when there
    // is no undone record.
    if (!EstOuvert()) {
        Probleme();
        return;
    }
    if (verrouiller)
        verrou->Wait();
    bool ok = true;
    try {
        ecriture(*historique, finHistorique);
    } catch (...) {
        // The exception stops here so that the semaphore taken above is given back; letting it out
        // would skip Post. The message also waits until after the release.
        ok = false;
    }
    if (verrouiller)
        verrou->Post();
    if (!ok) {
        Probleme();
        return;
    }
    // A record takes two positions, a separator only one.
    finHistorique += 2;
    positionHistorique = finHistorique;
    enregistre = false;
}

void BDD_Projet::EcrireHistorique(int vo, const char* texte, int a, int b)
{
    EcrireEnregistrement(true, [&](BDD_HISTORY& h, int n) { h.InsererTexteApres(n, 1, texte, vo, a, b); });
}

void BDD_Projet::EcrireHistorique2(int vo, int a)
{
    EcrireEnregistrement(true, [&](BDD_HISTORY& h, int n) { h.InsererEntierFixe(n, 2, vo, a); });
}

void BDD_Projet::EcrireHistorique3(int vo, int frame, int64_t p)
{
    EcrireEnregistrement(true, [&](BDD_HISTORY& h, int n) { h.InsererPointeurApres(n, 3, vo, frame, p); });
}

void BDD_Projet::EcrireHistorique4(int vo, int frame, int a, const char* texte, int64_t p, bool drapeau)
{
    // Both types carry the same fields; only this number tells them apart.
    const int8_t type = drapeau ? 16 : 4;
    EcrireEnregistrement(false, [&](BDD_HISTORY& h, int n) { h.InsererBlobAvant(n, type, vo, frame, a, texte, p); });
}

void BDD_Projet::EcrireTextes(int8_t type, int vo, const wxString& avant, const wxString& apres)
{
    // Conversion comes before EcrireEnregistrement, so a text that cannot be converted leaves even
    // the undone records in place. The callback runs before this method returns, which keeps the
    // c_str pointers valid.
    std::string avantU, apresU;
    if (!bdd::VersUtf8(avant, avantU) || !bdd::VersUtf8(apres, apresU)) {
        Probleme();
        return;
    }
    EcrireEnregistrement(false, [&](BDD_HISTORY& h, int n) {
        h.InsererTextes(n, type, vo, avantU.c_str(), apresU.c_str());
    });
}

void BDD_Projet::EcrireHistorique7(int vo, const wxString& avant, const wxString& apres) { EcrireTextes(7, vo, avant, apres); }
void BDD_Projet::EcrireHistorique8(int vo, const wxString& avant, const wxString& apres) { EcrireTextes(8, vo, avant, apres); }
void BDD_Projet::EcrireHistorique14(int vo, const wxString& avant, const wxString& apres) { EcrireTextes(14, vo, avant, apres); }

void BDD_Projet::EcrireHistorique10(int vo, bool f1, bool f2, bool f3, bool f4)
{
    EcrireEnregistrement(false, [&](BDD_HISTORY& h, int n) { h.InsererEtats(n, 10, vo, f1, f2, f3, f4); });
}

void BDD_Projet::EcrireHistorique11(int vo, int avant, int apres)
{
    EcrireEnregistrement(false, [&](BDD_HISTORY& h, int n) { h.InsererEntiers(n, 11, vo, avant, apres); });
}

void BDD_Projet::EcrireHistorique12(int vo, int a)
{
    // vo and a are both passed twice, to fill the four values that type 13 sets separately.
    EcrireEnregistrement(true, [&](BDD_HISTORY& h, int n) { h.InsererEntiersCroises(n, 12, vo, vo, a, a); });
}

void BDD_Projet::EcrireHistorique13(int vo, int a, int frame, int b)
{
    // frame is passed before a, unlike in the parameter list.
    EcrireEnregistrement(true, [&](BDD_HISTORY& h, int n) { h.InsererEntiersCroises(n, 13, vo, frame, a, b); });
}

void BDD_Projet::EcrireHistorique15(int vo, int avant, int apres)
{
    EcrireEnregistrement(false, [&](BDD_HISTORY& h, int n) { h.InsererEntiers(n, 15, vo, avant, apres); });
}

// Ends the history with a separator unless its last row already is one, so repeated calls do not
// pile them up. When records are undone, it drops them and adds no separator.
void BDD_Projet::MarquerHistorique()
{
    if (positionHistorique < finHistorique) {
        TronquerAvantEcriture();
        enregistre = false;
        return;
    }
    if (!EstOuvert()) {
        Probleme();
        return;
    }
    if (finHistorique > 0) {
        try {
            char** r = historique->Lire(finHistorique);
            // Copied at once: the count belongs to the read just made, and libererResultat needs
            // it.
            const int n = BDD_Objet::nbResultats;
            // A missing last row is not a separator: one is written.
            const bool separateur = n >= 2 && bdd::EntierEnTete(bdd::ValeurDe(r[1])) == 0;
            libererResultat(r, n);
            if (separateur) {
                positionHistorique = finHistorique;
                enregistre = false;
                return;
            }
        } catch (const std::exception&) {
            Probleme();
            return;
        }
    }
    try {
        // The value 0 stays apart from the record types, which start at 1.
        historique->InsererMarqueur(finHistorique, 0);
    } catch (const std::exception&) {
        Probleme();
        return;
    }
    finHistorique += 1;
    positionHistorique = finHistorique;
    enregistre = false;
}

void BDD_Projet::TronquerHistorique() { TronquerAvantEcriture(); }

void BDD_Projet::ViderHistorique()
{
    if (!EstOuvert()) {
        Probleme();
        return;
    }
    try {
        // The counters return to 0 only if the rows could be cleared.
        historique->Vider();
        finHistorique = 0;
        positionHistorique = 0;
    } catch (const std::exception&) {
        Probleme();
    }
}

void BDD_Projet::DefinirPositionHistorique(int position)
{
    // With an end of 6, 9 becomes 6 and -1 becomes 0. No row is deleted here, so a later call can
    // move forward again until the undone rows are dropped.
    positionHistorique = std::clamp(position, 0, finHistorique);
}
