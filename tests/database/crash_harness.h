// A writer process killed at a random moment while it records history and layers, and the check
// of the file it leaves: it opens, passes SQLite's integrity check and holds every record that
// was committed before the kill.
#pragma once

#include <string>
#include <vector>

namespace dbtest {

struct ResultatCrash {
    int historiques = 0;  // history records the writer reported as committed
    int calques = 0;      // layers (with their shapes) reported as committed
    int lignesHistorique = 0;
    std::vector<std::string> erreurs;  // empty when the file is sound
};

// One round: creates a project in `dossier`, runs the writer in a child process, kills it with
// SIGKILL after `delaiMs` milliseconds, then checks the file. `graine` varies the writes.
ResultatCrash TourDeCrash(const std::string& dossier, int delaiMs, unsigned graine);

}  // namespace dbtest
