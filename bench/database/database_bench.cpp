// Prints the write speed of a project file and runs many rounds of the kill-while-writing check.
//   database_bench [rounds]   (default 200 rounds)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "crash_harness.h"
#include "database/bdd_objet.h"
#include "database/bdd_projet.h"
#include "database/bdd_texte.h"
#include "database/bdd_vo.h"
#include "database/bdd_vop.h"
#include "database/messages.h"

namespace {

// Measures a project file in two stages that share one temporary folder. The first creates a
// project and times history writes, shape writes and one read of the shapes, counting every
// message the database layer emits as an error. The second runs the crash rounds with varying
// delays and adds up what each round checked. Elapsed times come from the steady clock, so a
// change of the system time cannot distort them. The exit status is 0 only if no message was
// emitted and no round failed.
double Secondes(std::chrono::steady_clock::time_point debut)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

}  // namespace

int main(int argc, char** argv)
{
    // atoi turns text that is not a number into 0, which runs no kill rounds.
    const int tours = argc > 1 ? std::atoi(argv[1]) : 200;
    // mkdtemp writes the final name into this array, so it must be writable, and dossier points
    // into it until the end.
    char modele[] = "/tmp/veilpix-db-bench-XXXXXX";
    const char* dossier = mkdtemp(modele);
    if (!dossier) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string chemin = std::string(dossier) + "/vitesse.vpx";

    int erreurs = 0;
    {
        bdd::DefinirAfficheurMessages([&](const wxString& m) {
            std::fprintf(stderr, "message: %s\n", static_cast<const char*>(m.utf8_str()));
            ++erreurs;
        });
        auto p = BDD_Projet::Creer(wxString::FromUTF8(chemin), "/v.mp4", "v", 10000, 1920, 1080, 2, 29.97f,
                                   bdd::FrameDefaults());
        const int n = 2000;
        auto debut = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i)
            p->EcrireHistorique11(1, i, i + 1);
        const double histoire = Secondes(debut);
        std::printf("history records: %d in %.3f s, %.1f us each\n", n, histoire, 1e6 * histoire / n);

        p->Vo()->Inserer(1, "calque", "", "", "", false, false, 0, 0, 0);
        // Built before the clock starts, so only the writes are timed. The text runs
        // "0,0;3,7;6,14;" up to "189,441;".
        std::string sommets;
        for (int k = 0; k < 64; ++k)
            sommets += std::to_string(k * 3) + "," + std::to_string(k * 7) + ";";
        debut = std::chrono::steady_clock::now();
        for (int t = 0; t < n; ++t)
            p->Vop()->Ecrire(1, t, 64, sommets.c_str(), t % 2 == 0);
        const double formes = Secondes(debut);
        std::printf("shapes of 64 vertices: %d in %.3f s, %.1f us each\n", n, formes, 1e6 * formes / n);

        debut = std::chrono::steady_clock::now();
        char** r = p->Vop()->Lire(1);
        // Copied straight after Lire because the count is a static member, and libererResultat
        // needs the one belonging to r.
        const int textes = BDD_Objet::nbResultats;
        libererResultat(r, textes);
        std::printf("reading %d shapes: %.3f s (%d texts)\n", n, Secondes(debut), textes);
        // Messages from here on no longer add to erreurs.
        bdd::DefinirAfficheurMessages({});
    }
    unlink(chemin.c_str());

    // A fixed seed gives the same series of delays on each run.
    std::mt19937 aleatoire(7);
    int echecs = 0;
    long historiques = 0, calques = 0;
    const auto debut = std::chrono::steady_clock::now();
    for (int tour = 0; tour < tours; ++tour) {
        // The remainder is 0 to 119, so the delay lies between 1 and 120 ms.
        const int delai = 1 + static_cast<int>(aleatoire() % 120);
        const dbtest::ResultatCrash r = dbtest::TourDeCrash(dossier, delai, static_cast<unsigned>(tour + 1));
        historiques += r.historiques;
        calques += r.calques;
        // A round counts as one failure however many errors it lists.
        if (!r.erreurs.empty()) {
            ++echecs;
            for (const std::string& e : r.erreurs)
                std::printf("round %d (%d ms): %s\n", tour, delai, e.c_str());
        }
    }
    std::printf("kill rounds: %d in %.1f s, %ld committed history records and %ld layers checked, %d failed\n", tours,
                Secondes(debut), historiques, calques, echecs);
    // rmdir removes only an empty folder, which is why the speed test's file was unlinked earlier.
    rmdir(dossier);
    return (echecs == 0 && erreurs == 0) ? 0 : 1;
}
