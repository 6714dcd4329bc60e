/*
 * Forks a writer, kills it and compares the project file it leaves with what it claimed to have
 * stored. The writer sends its report down a pipe after the write has returned, so a received line
 * means the data must be in the file; a write cut short before its line carries no such promise.
 * The parent reaps the child before it opens the file, first with plain SQL through BDD_Connexion
 * and then through BDD_Projet. Problems are gathered in erreurs, and the round stops early just
 * where nothing further can be checked.
 */
#include "crash_harness.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include <sqlite3.h>

#include "database/bdd_connexion.h"
#include "database/bdd_projet.h"
#include "database/bdd_vo.h"
#include "database/bdd_vop.h"
#include "database/messages.h"

namespace dbtest {
namespace {

// write() may take just part of the line, so it loops until the rest is gone. On failure the child
// leaves with _exit, which skips the exit handlers and stdio buffers inherited from the test
// process.
void Ecrire(int fd, const std::string& ligne)
{
    const char* p = ligne.c_str();
    size_t reste = ligne.size();
    while (reste > 0) {
        const ssize_t n = ::write(fd, p, reste);
        if (n <= 0)
            _exit(3);
        p += n;
        reste -= static_cast<size_t>(n);
    }
}

// The child: writes until it is killed (or 20 s have passed), reporting each committed write.
[[noreturn]] void Ecrivain(const std::string& chemin, int fd, unsigned graine)
{
    // Messages from the database layer travel as E lines, which the parent adds to its errors.
    bdd::DefinirAfficheurMessages([fd](const wxString& m) { Ecrire(fd, "E " + std::string(m.utf8_str()) + "\n"); });
    bdd::FrameDefaults reglages;
    std::unique_ptr<BDD_Projet> p;
    try {
        p = BDD_Projet::Ouvrir(wxString::FromUTF8(chemin), reglages);
    } catch (...) {
        _exit(2);
    }
    // The parent starts its kill delay on this line, so time spent opening is not part of it.
    Ecrire(fd, "O\n");
    srand(graine);
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 1; std::chrono::steady_clock::now() < fin; ++i) {
        p->EcrireHistorique11(i, i, -i);
        Ecrire(fd, "H " + std::to_string(p->LireFinHistorique()) + " " + std::to_string(i) + "\n");
        if (rand() % 3 == 0) {
            // The quotes in the vertices, like the one in the caption, make the check cover text
            // that has to be escaped in SQL.
            const std::string sommets = std::to_string(i) + ",1;2,3;'4,5'";
            p->Vo()->Inserer(i, "calque'", "", "", "", false, false, i, i, 0);
            p->Vop()->Ecrire(i, 0, 3, sommets.c_str(), true);
            p->Vop()->Ecrire(i, 5, 3, sommets.c_str(), false);
            // Sent once the layer and both its shapes are stored, so a kill between those writes
            // leaves a partial layer that the parent does not count.
            Ecrire(fd, "L " + std::to_string(i) + "\n");
        }
        if (rand() % 5 == 0) {
            p->MarquerHistorique();
            Ecrire(fd, "M " + std::to_string(p->LireFinHistorique()) + "\n");
        }
    }
    _exit(0);
}

// Gives the first column of the first row as text, NULL for an SQL null, and an empty text if the
// query fails or finds no row, so a lost record shows up as a mismatch.
std::string Valeur(sqlite3* base, const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    std::string v;
    if (sqlite3_prepare_v2(base, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(stmt, 0);
        v = t ? reinterpret_cast<const char*>(t) : "NULL";
    }
    sqlite3_finalize(stmt);
    return v;
}

}  // namespace

ResultatCrash TourDeCrash(const std::string& dossier, int delaiMs, unsigned graine)
{
    ResultatCrash r;
    const std::string chemin = dossier + "/crash-" + std::to_string(graine) + ".vpx";
    bdd::DefinirAfficheurMessages([&](const wxString& m) { r.erreurs.push_back("message: " + std::string(m.utf8_str())); });
    // The project is closed at once by reset(): an SQLite connection must not be carried across
    // fork().
    BDD_Projet::Creer(wxString::FromUTF8(chemin), "/v.mp4", "v", 100, 64, 48, 2, 25.0f, bdd::FrameDefaults()).reset();
    bdd::DefinirAfficheurMessages({});
    if (!r.erreurs.empty())
        return r;

    int tube[2];
    if (pipe(tube) != 0) {
        r.erreurs.push_back("pipe");
        return r;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(tube[0]);
        // Does not return, so the child cannot run on into the parent's code.
        Ecrivain(chemin, tube[1], graine);
    }
    ::close(tube[1]);
    std::string recu;
    char tampon[65536];
    bool ouvert = false;
    auto lire = [&](int attenteMs) {
        pollfd pfd{tube[0], POLLIN, 0};
        if (::poll(&pfd, 1, attenteMs) <= 0)
            return false;
        const ssize_t n = ::read(tube[0], tampon, sizeof tampon);
        if (n <= 0)
            return false;
        recu.append(tampon, static_cast<size_t>(n));
        return true;
    };
    // The delay runs from the moment the writer has its project open.
    const auto limiteOuverture = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ouvert && std::chrono::steady_clock::now() < limiteOuverture) {
        lire(50);
        ouvert = recu.find("O\n") != std::string::npos;
    }
    const auto tuer = std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiMs);
    // Reading goes on during the delay because a full pipe would block the writer and stop the
    // very writes being tested.
    while (std::chrono::steady_clock::now() < tuer)
        lire(1);
    kill(pid, SIGKILL);
    int statut = 0;
    waitpid(pid, &statut, 0);
    // The child is gone and the parent's write end is closed, so this takes what is left in the
    // pipe and stops at end of file.
    while (lire(0)) {
    }
    ::close(tube[0]);
    if (!ouvert)
        r.erreurs.push_back("the writer did not open the project");
    if (!WIFSIGNALED(statut))
        r.erreurs.push_back("the writer ended before it was killed, status " + std::to_string(statut));

    // What the writer reported as committed.
    std::map<int, int> historiques;  // last id of the pair -> layer
    std::set<int> calques;
    std::istringstream lignes(recu);
    std::string ligne;
    while (std::getline(lignes, ligne)) {
        if (ligne.empty() || ligne.back() == '\r')
            continue;
        std::istringstream l(ligne);
        char sorte = 0;
        l >> sorte;
        if (sorte == 'H') {
            int fin = 0, i = 0;
            if (l >> fin >> i)
                historiques[fin] = i;
        } else if (sorte == 'L') {
            int i = 0;
            if (l >> i)
                calques.insert(i);
        } else if (sorte == 'E') {
            r.erreurs.push_back("writer: " + ligne);
        }
    }
    r.historiques = static_cast<int>(historiques.size());
    r.calques = static_cast<int>(calques.size());

    // The file as the kill left it.
    BDD_Connexion c;
    try {
        // The false forbids creating the file, so a missing one is an error instead of an empty
        // database.
        c.Ouvrir(chemin.c_str(), false);
    } catch (...) {
        r.erreurs.push_back("the file does not open");
        return r;
    }
    const std::string integrite = Valeur(c.base, "PRAGMA integrity_check;");
    if (integrite != "ok")
        r.erreurs.push_back("integrity_check: " + integrite);
    for (const auto& [fin, i] : historiques) {
        const std::string avant = Valeur(c.base, "SELECT type || ',' || vo || ',' || integerField FROM HISTORY WHERE id = " +
                                                     std::to_string(fin - 1));
        const std::string apres = Valeur(c.base, "SELECT type || ',' || vo || ',' || integerField FROM HISTORY WHERE id = " +
                                                     std::to_string(fin));
        // For fin 8 and i 3 the rows must read 11,3,3 at id 7 and 11,3,-3 at id 8.
        const std::string attendu = "11," + std::to_string(i) + ",";
        if (avant != attendu + std::to_string(i) || apres != attendu + std::to_string(-i))
            r.erreurs.push_back("history record " + std::to_string(fin) + " lost: '" + avant + "' '" + apres + "'");
    }
    for (int i : calques) {
        const std::string vo = Valeur(c.base, "SELECT caption FROM VO WHERE id = " + std::to_string(i));
        // Doubled quotes stand for single ones in SQL, so layer 3 is matched against
        // 3,1;2,3;'4,5'. Both shapes, at 0 and 5, must be there.
        const std::string vop = Valeur(c.base, "SELECT count(*) FROM VOP WHERE id_VO = " + std::to_string(i) +
                                                   " AND vertexCount = 3 AND vertices = '" + std::to_string(i) +
                                                   ",1;2,3;''4,5'''");
        if (vo != "calque'" || vop != "2")
            r.erreurs.push_back("layer " + std::to_string(i) + " lost: '" + vo + "' " + vop);
    }
    // Every row of the history is a separator or one half of a whole pair, ids without a gap.
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(c.base, "SELECT id, type FROM HISTORY ORDER BY id", -1, &stmt, nullptr);
    std::vector<std::pair<int, int>> rangees;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        rangees.emplace_back(sqlite3_column_int(stmt, 0), sqlite3_column_int(stmt, 1));
    sqlite3_finalize(stmt);
    r.lignesHistorique = static_cast<int>(rangees.size());
    // k moves by one past a separator (type 0) and by two past a pair. Types 11, 11, 0, 11 stop at
    // the last row, which has no partner. The walk ends at the first fault because later positions
    // would be out of step.
    for (size_t k = 0; k < rangees.size();) {
        if (rangees[k].first != static_cast<int>(k) + 1) {
            r.erreurs.push_back("history id gap at " + std::to_string(rangees[k].first));
            break;
        }
        if (rangees[k].second == 0) {
            ++k;
            continue;
        }
        if (k + 1 >= rangees.size() || rangees[k + 1].second != rangees[k].second) {
            r.erreurs.push_back("half-written history pair at " + std::to_string(rangees[k].first));
            break;
        }
        k += 2;
    }
    // VOP rows belong to layers that exist.
    const std::string orphelines = Valeur(c.base, "SELECT count(*) FROM VOP WHERE id_VO NOT IN (SELECT id FROM VO)");
    if (orphelines != "0")
        r.erreurs.push_back(orphelines + " shape rows without their layer");
    c.Fermer();

    // The project opens again and its history goes on after the last stored id.
    bdd::DefinirAfficheurMessages([&](const wxString& m) { r.erreurs.push_back("reopen: " + std::string(m.utf8_str())); });
    try {
        bdd::FrameDefaults reglages;
        auto p = BDD_Projet::Ouvrir(wxString::FromUTF8(chemin), reglages);
        const int avant = p->LireFinHistorique();
        // Ids run from 1 without a gap, so the last id equals the row count; a new pair then
        // raises it by 2.
        if (avant != r.lignesHistorique)
            r.erreurs.push_back("reopened history ends at " + std::to_string(avant));
        p->EcrireHistorique11(1, 1, 1);
        if (p->LireFinHistorique() != avant + 2)
            r.erreurs.push_back("history does not go on after a kill");
    } catch (...) {
        r.erreurs.push_back("the project does not open again");
    }
    // The callback refers to the local r, so it is removed before the function returns.
    bdd::DefinirAfficheurMessages({});
    ::unlink(chemin.c_str());
    ::unlink((chemin + "-journal").c_str());
    return r;
}

}  // namespace dbtest
