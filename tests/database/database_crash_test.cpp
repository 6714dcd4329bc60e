// A writer killed at random moments leaves a sound file that holds everything it committed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "crash_harness.h"
#include "test_support.h"

// Eight rounds share one directory and one generator; its fixed seed repeats the same delays on
// each run.
TEST(BddCrash, KilledWriterLosesNothingCommitted)
{
    vptest::TempDir dossier;
    std::mt19937 aleatoire(20261215);
    int historiques = 0;
    for (unsigned tour = 0; tour < 8; ++tour) {
        // The remainder is 0 to 59, so the delay lies between 2 and 61 ms.
        const int delai = 2 + static_cast<int>(aleatoire() % 60);
        const dbtest::ResultatCrash r = dbtest::TourDeCrash(dossier.path(), delai, tour + 1);
        for (const std::string& e : r.erreurs)
            ADD_FAILURE() << "round " << tour << " (" << delai << " ms): " << e;
        historiques += r.historiques;
        std::printf("round %u: killed after %d ms, %d records, %d layers, %d history rows\n", tour, delai,
                    r.historiques, r.calques, r.lignesHistorique);
    }
    // Rounds killed before the first commit check nothing, so at least one must commit.
    EXPECT_GT(historiques, 0) << "the writer committed nothing before it was killed";
}
