// The project object: creating, opening and saving a project, and its history.
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "database/bdd_connexion.h"
#include "database/bdd_exceptions.h"
#include "database/bdd_history.h"
#include "database/bdd_iframe.h"
#include "database/bdd_misc.h"
#include "database/bdd_projet.h"
#include "database/bdd_video.h"
#include "database/bdd_vo.h"
#include "database/bdd_vop.h"
#include "database_test_support.h"

using dbtest::MessagesEnregistres;
using dbtest::Valeur;

namespace {

// The tests compare the recorded messages with whole vectors of these texts, so a changed word, a
// second message or a missing one fails them. Messages recorded earlier stay in the list, which is
// why tests clear it before the step they check.
const char* const kProbleme = "Problem with the project file";
const char* const kCreation = "Problem. Cannot create the project file";
const char* const kCorrompu = "This project is corrupted.\nIt cannot be opened";
const char* const kConnexion = "Cannot create project (1)";
const char* const kEnregistrement = "Could not save the temporary project into your project";

// The numbers from 3 to 16 are all different, so two settings swapped while being written or read
// show up in the comparison. They also differ from the start values, so a setting that was never
// read cannot pass for one that was. The perspective texts carry separators, spaces, equals signs
// and an accented letter, which storage must return unchanged.
bdd::FrameDefaults Reglages()
{
    bdd::FrameDefaults s;
    s.zoomFactor = 3;
    s.brushSize = 4;
    s.penRange = 5;
    s.wandSensitivity = 6;
    s.mouseX1 = 7;
    s.mouseX2 = 8;
    s.mouseY1 = 9;
    s.mouseY2 = 10;
    s.viewMode = 11;
    s.currentFrame = 12;
    s.currentLayer = 13;
    s.effectCategory = 14;
    s.mainPerspective = wxString::FromUTF8("layout2|name=a;caption=b c|dock_size(5,0,0)=é");
    s.playerContainerPerspective = "x = y; z";
    s.timelineZoom = 15;
    s.trackingMode = 16;
    s.surfaceCheckBox = 0;
    s.contourCheckBox = 1;
    s.vertexCheckBox = 0;
    return s;
}

// Compares field by field so that a failure names the setting. The list is kept by hand: a setting
// added to the record goes unchecked until it has a line here. The checks are non-fatal, so one
// run reports every field that differs.
void AttendreEgaux(const bdd::FrameDefaults& a, const bdd::FrameDefaults& b)
{
    EXPECT_EQ(a.zoomFactor, b.zoomFactor);
    EXPECT_EQ(a.brushSize, b.brushSize);
    EXPECT_EQ(a.penRange, b.penRange);
    EXPECT_EQ(a.wandSensitivity, b.wandSensitivity);
    EXPECT_EQ(a.mouseX1, b.mouseX1);
    EXPECT_EQ(a.mouseX2, b.mouseX2);
    EXPECT_EQ(a.mouseY1, b.mouseY1);
    EXPECT_EQ(a.mouseY2, b.mouseY2);
    EXPECT_EQ(a.viewMode, b.viewMode);
    EXPECT_EQ(a.currentFrame, b.currentFrame);
    EXPECT_EQ(a.currentLayer, b.currentLayer);
    EXPECT_EQ(a.effectCategory, b.effectCategory);
    EXPECT_EQ(a.mainPerspective, b.mainPerspective);
    EXPECT_EQ(a.playerContainerPerspective, b.playerContainerPerspective);
    EXPECT_EQ(a.timelineZoom, b.timelineZoom);
    EXPECT_EQ(a.trackingMode, b.trackingMode);
    EXPECT_EQ(a.surfaceCheckBox, b.surfaceCheckBox);
    EXPECT_EQ(a.contourCheckBox, b.contourCheckBox);
    EXPECT_EQ(a.vertexCheckBox, b.vertexCheckBox);
}

// The default name holds accents and an apostrophe, so each project made here also tests quoting
// and UTF-8. The 250 frames matter to the key frame test, whose tables must end in step with them.
// A failed creation still returns an object, so callers look at EstOuvert rather than at the
// pointer.
std::unique_ptr<BDD_Projet> Nouveau(const std::string& chemin, int fileType = 2, float frameRate = 29.97f,
                                    const wxString& nom = wxString::FromUTF8("/vidéos/l'été.mp4"))
{
    return BDD_Projet::Creer(wxString::FromUTF8(chemin), nom, "titre", 250, 320, 240, fileType, frameRate, Reglages());
}

// Reads through a connection of its own, so it sees what is committed in the file and not what the
// project object holds in memory. Without the create flag, asking about an absent file does not
// bring it into being.
std::string Sql(const std::string& chemin, const std::string& requete)
{
    sqlite3* base = nullptr;
    sqlite3_open_v2(chemin.c_str(), &base, SQLITE_OPEN_READWRITE, nullptr);
    const std::string v = Valeur(base, requete);
    sqlite3_close(base);
    return v;
}

// Unlike Sql, this one may create the file, which is how the tests make databases that belong to
// another program. The error text is allocated by SQLite and has to go back through sqlite3_free,
// which accepts null when there was no error.
void Executer(const std::string& chemin, const std::string& requete)
{
    sqlite3* base = nullptr;
    sqlite3_open_v2(chemin.c_str(), &base, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char* erreur = nullptr;
    EXPECT_EQ(sqlite3_exec(base, requete.c_str(), nullptr, nullptr, &erreur), SQLITE_OK) << (erreur ? erreur : "");
    sqlite3_free(erreur);
    sqlite3_close(base);
}

// Binary mode keeps every byte, since the callers compare a file before and after an operation. A
// file that cannot be opened gives an empty string, so existence has to be checked separately.
std::string LireFichier(const std::string& chemin)
{
    std::ifstream f(chemin, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

// These values are also what a refused open must leave in the caller's record, which OpenFailures
// checks against a freshly built one.
TEST(BddProjet, StartValuesOfTheSettings)
{
    const bdd::FrameDefaults d;
    EXPECT_EQ(d.zoomFactor, 14);
    EXPECT_EQ(d.brushSize, 10);
    EXPECT_EQ(d.penRange, 20);
    EXPECT_EQ(d.wandSensitivity, 30);
    EXPECT_EQ(d.currentLayer, -1);
    EXPECT_EQ(d.trackingMode, 4);
    EXPECT_EQ(d.surfaceCheckBox, 1);
    EXPECT_EQ(d.contourCheckBox, 1);
    EXPECT_EQ(d.vertexCheckBox, 1);
    EXPECT_TRUE(d.mainPerspective.empty());
}

TEST(BddProjet, CreatesThenOpensWithItsSettings)
{
    MessagesEnregistres messages;
    vptest::TempDir dossier;
    const std::string chemin = dossier.file("p.vpx");
    {
        // The block ends the project before the file is examined, so the checks below see what
        // remains on disk after closing.
        auto p = Nouveau(chemin);
        ASSERT_TRUE(p->EstOuvert());
        EXPECT_EQ(p->LireFinHistorique(), 0);
        EXPECT_EQ(p->LireNbFrames(), 250);
    }
    EXPECT_EQ(Sql(chemin, "SELECT count(*) FROM VIDEO"), "1");
    // The inner query fixes the order before the keys are joined, so both the set of 20 keys and
    // the order in which they were inserted are checked.
    EXPECT_EQ(Sql(chemin, "SELECT group_concat(key, ',') FROM (SELECT key FROM MISC ORDER BY rowid)"),
              "version,zoomFactor,brushSize,penRange,wandSensitivity,mainPerspective,playerContainerPerspective,"
              "mouseX1,mouseX2,mouseY1,mouseY2,currentFrame,currentLayer,effectCategory,viewMode,surfaceCheckBox,"
              "contourCheckBox,vertexCheckBox,timelineZoom,trackingMode");
    EXPECT_EQ(Sql(chemin, "SELECT value FROM MISC WHERE key='version'"), "1.0.0.beta6");
    EXPECT_EQ(Sql(chemin, "SELECT value FROM MISC WHERE key='currentLayer'"), "13");
    // The float nearest to 29.97 is about 29.9699993, which six decimals write as 29.969999.
    // Reading that text back gives the same float, so the exact comparison with 29.97f further
    // down holds.
    EXPECT_EQ(Sql(chemin, "SELECT frameRate FROM VIDEO"), "29.969999");
    EXPECT_EQ(Sql(chemin, "SELECT fullName FROM VIDEO"), "/vidéos/l'été.mp4");

    bdd::FrameDefaults lus;
    auto p = BDD_Projet::Ouvrir(wxString::FromUTF8(chemin), lus);
    // The record started with the default values, so equality with Reglages shows that each
    // setting came from the file.
    AttendreEgaux(lus, Reglages());
    EXPECT_EQ(p->LireFullName(), wxString::FromUTF8("/vidéos/l'été.mp4"));
    EXPECT_EQ(p->LireNbFrames(), 250);
    int w = 0, h = 0;
    p->LireTaille(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(p->LireFrameRate(), 29.97f);
    EXPECT_EQ(p->LireFileType(), 2);
    EXPECT_TRUE(p->EstEnregistre());
    p->MarquerModifie();
    EXPECT_FALSE(p->EstEnregistre());
    p->MarquerEnregistre();
    EXPECT_TRUE(p->EstEnregistre());
    EXPECT_EQ(p->CompterVO(), 0);
    EXPECT_EQ(p->LireIdMaxVO(), 0);
    // An id of 5 in an empty table tells the two readers apart: the count becomes 1 while the
    // highest id becomes 5.
    p->Vo()->Inserer(5, "c", "", "", "", false, false, 0, 0, 0);
    EXPECT_EQ(p->CompterVO(), 1);
    EXPECT_EQ(p->LireIdMaxVO(), 5);
    p->ModifierNomVideo("/autre.mp4");
    EXPECT_EQ(p->LireFullName(), "/autre.mp4");
    EXPECT_TRUE(messages.messages.empty());
    // The new name was already visible through the object; closing it and asking the file shows
    // that it was stored as well.
    p.reset();
    EXPECT_EQ(Sql(chemin, "SELECT fullName FROM VIDEO"), "/autre.mp4");

    // 30 frames a second reads back as 30.
    auto trente = Nouveau(dossier.file("t.vpx"), 2, 30.0f);
    trente.reset();
    auto q = BDD_Projet::Ouvrir(wxString::FromUTF8(dossier.file("t.vpx")), lus);
    EXPECT_EQ(q->LireFrameRate(), 30.0f);
}

TEST(BddProjet, CreateNeverWritesIntoAnotherProject)
{
    MessagesEnregistres messages;
    vptest::TempDir dossier;
    const std::string chemin = dossier.file("p.vpx");
    Nouveau(chemin).reset();
    // The first name is the one already stored and the second is another, so the refusal must not
    // depend on whether the video matches.
    for (const char* nom : {"/vidéos/l'été.mp4", "/autre.mp4"}) {
        messages.messages.clear();
        // The rate of 25 differs from the stored 29.97, so a creation that overwrote the video row
        // would show in the frameRate check even if the number of rows stayed at 1.
        auto p = Nouveau(chemin, 2, 25.0f, wxString::FromUTF8(nom));
        EXPECT_FALSE(p->EstOuvert()) << nom;
        EXPECT_EQ(p->Vo(), nullptr);
        EXPECT_EQ(messages.messages, std::vector<std::string>{kCreation}) << nom;
        p.reset();
        EXPECT_EQ(Sql(chemin, "SELECT count(*) FROM VIDEO"), "1") << nom;
        EXPECT_EQ(Sql(chemin, "SELECT count(*) FROM MISC"), "20") << nom;
        EXPECT_EQ(Sql(chemin, "SELECT frameRate FROM VIDEO"), "29.969999") << nom;
    }

    // A laid-out file that holds nothing yet can receive a project.
    const std::string vide = dossier.file("vide.vpx");
    {
        // Runs the structure script alone, which leaves the tables in place with no video row. The
        // block ends this connection before Nouveau opens the same file.
        BDD_Connexion c;
        c.Ouvrir(vide.c_str());
        BDD_Architecture(c.base).Reconstruire(bdd::CopieScriptStructure());
    }
    messages.messages.clear();
    EXPECT_TRUE(Nouveau(vide)->EstOuvert());
    EXPECT_TRUE(messages.messages.empty());

    // Another program's database is left unchanged.
    const std::string autre = dossier.file("autre.db");
    Executer(autre, "CREATE TABLE clients(nom TEXT); INSERT INTO clients VALUES ('x');");
    // The whole file is kept, not just its rows, because a changed header or an added table would
    // also count as writing into it.
    const std::string avant = LireFichier(autre);
    auto p = Nouveau(autre);
    EXPECT_FALSE(p->EstOuvert());
    EXPECT_EQ(messages.messages, std::vector<std::string>{kCreation});
    p.reset();
    // The equality is wrapped in EXPECT_TRUE so that a failure does not print two binary files.
    EXPECT_TRUE(LireFichier(autre) == avant);
}

TEST(BddProjet, OpenFailures)
{
    MessagesEnregistres messages;
    vptest::TempDir dossier;
    bdd::FrameDefaults lus;

    // The flag existe says whether the path is there before the open. It must be the same
    // afterwards, so a refused open may neither create an absent file nor remove an existing one.
    struct Cas {
        const char* nom;
        std::string chemin;
        bool existe;
    };
    // A file without a video row.
    const std::string sansVideo = dossier.file("sans-video.vpx");
    Nouveau(sansVideo).reset();
    Executer(sansVideo, "DELETE FROM VIDEO;");
    // A file that is no database.
    const std::string texte = dossier.file("texte.vpx");
    // The text is longer than SQLite's 100-byte header, so the file is refused for what it holds
    // and not for being too short.
    std::ofstream(texte) << std::string(3000, 'z');
    // Another program's database.
    const std::string autre = dossier.file("autre.db");
    Executer(autre, "CREATE TABLE clients(nom TEXT);");
    // A file whose video name is not UTF-8.
    const std::string octets = dossier.file("octets.vpx");
    Nouveau(octets).reset();
    // The cast labels raw bytes as text without checking their encoding, which puts a badly
    // encoded name into an otherwise valid project.
    Executer(octets, "UPDATE VIDEO SET fullName = CAST(x'2FFF2E6D7034' AS TEXT);");
    const std::string perspective = dossier.file("perspective.vpx");
    Nouveau(perspective).reset();
    // The same trick on a settings row: here the video row is good, so the refusal has to come
    // from reading the settings.
    Executer(perspective, "UPDATE MISC SET value = CAST(x'C328' AS TEXT) WHERE key = 'mainPerspective';");

    // An empty file, and another program's database that holds no table yet: an open used to
    // write the project layout into them before refusing them.
    const std::string vide = dossier.file("vide.vpx");
    // SQLite takes a file of zero bytes for a valid empty database, so opening it raises no error
    // by itself and the project has to refuse it.
    std::ofstream(vide).close();
    const std::string sansTable = dossier.file("sans-table.db");
    // Setting user_version makes SQLite write the file header, which gives a real database whose
    // schema is empty.
    Executer(sansTable, "PRAGMA user_version = 7;");
    // A project whose layer table is damaged: the open itself reads no layer, so only the
    // integrity check finds it.
    const std::string abime = dossier.file("abime.vpx");
    Nouveau(abime).reset();
    {
        // Both numbers are read before the file is opened for damage, since the schema query needs
        // it intact.
        const long page = std::stol(Sql(abime, "PRAGMA page_size;"));
        const long racine = std::stol(Sql(abime, "SELECT rootpage FROM sqlite_master WHERE name = 'VO';"));
        std::fstream f(abime, std::ios::in | std::ios::out | std::ios::binary);
        // SQLite numbers pages from 1, so page N starts at (N - 1) times the page size: root page
        // 5 with pages of 4096 bytes starts at byte 16384. Opening for both input and output keeps
        // the rest of the file, and exactly one page is overwritten.
        f.seekp((racine - 1) * page);
        const std::string dechets(static_cast<size_t>(page), '\x5a');
        f.write(dechets.data(), static_cast<std::streamsize>(dechets.size()));
    }

    const Cas cas[] = {{"sans video", sansVideo, true},   {"absent", dossier.file("absent.vpx"), false},
                       {"texte", texte, true},            {"etranger", autre, true},
                       {"nom non UTF-8", octets, true},   {"perspective non UTF-8", perspective, true},
                       {"dossier", dossier.path(), true}, {"vide", vide, true},
                       {"base sans table", sansTable, true}, {"abime", abime, true}};
    for (const Cas& c : cas) {
        messages.messages.clear();
        // The directory exists but has no bytes to read, so it is left out of the content
        // comparison along with the absent file.
        const bool fichier = c.existe && c.chemin != dossier.path();
        const std::string avant = fichier ? LireFichier(c.chemin) : "";
        // A new record for each case, so that settings written by one failed open cannot be hidden
        // by the next. It must still hold the start values after the exception.
        bdd::FrameDefaults inchange;
        EXPECT_THROW(BDD_Projet::Ouvrir(wxString::FromUTF8(c.chemin), inchange), BDD_MyException::Erreur) << c.nom;
        EXPECT_EQ(messages.messages, std::vector<std::string>{kCorrompu}) << c.nom;
        AttendreEgaux(inchange, bdd::FrameDefaults());
        // For the absent path this catches an open that lets SQLite create the file before finding
        // that it holds no project.
        EXPECT_EQ(vptest::FileExists(c.chemin), c.existe) << c.nom;
        if (fichier) {
            EXPECT_TRUE(LireFichier(c.chemin) == avant) << c.nom;
        }
    }

    // A file without settings rows opens and leaves the record as it was.
    const std::string sansReglages = dossier.file("sans-reglages.vpx");
    Nouveau(sansReglages).reset();
    Executer(sansReglages, "DELETE FROM MISC;");
    // The record starts from values other than the defaults, so an open that reset missing
    // settings to their start values would be noticed.
    bdd::FrameDefaults r = Reglages();
    EXPECT_NO_THROW(BDD_Projet::Ouvrir(wxString::FromUTF8(sansReglages), r));
    AttendreEgaux(r, Reglages());
}

// Another program's database that a killed writer left to be recovered: SQLite would roll back
// its journal or replay its write-ahead log (rewriting the file, deleting the side files) as
// soon as the file is read for writing. Refused, it lies exactly as it was, with its side files.
TEST(BddProjet, AForeignDatabaseAwaitingRecoveryIsRefusedUnchanged)
{
    MessagesEnregistres messages;
    vptest::TempDir dossier;
    // The writer: a child process that leaves its work half done and dies without closing.
    auto ecrivainMort = [](const std::string& chemin, const char* requetes) {
        const pid_t enfant = ::fork();
        if (enfant == 0) {
            sqlite3* base = nullptr;
            if (sqlite3_open(chemin.c_str(), &base) != SQLITE_OK ||
                sqlite3_exec(base, requetes, nullptr, nullptr, nullptr) != SQLITE_OK)
                ::_exit(1);
            ::_exit(0);
        }
        int statut = 0;
        ::waitpid(enfant, &statut, 0);
        // True when the child ended by itself with code 0, meaning that its statements succeeded.
        // Anything else means the file is not in the intended state, and the callers stop the
        // test.
        return WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
    };
    // Each of the 400 rows holds 400 random bytes in hex, or 800 characters, about 320,000 in
    // total. That spreads the table over far more pages than the two-page cache used for the hot
    // journal.
    const char* const remplir =
        "CREATE TABLE clients(nom TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO clients SELECT hex(randomblob(400)) FROM n;";
    // A database in write-ahead-log mode whose last commits are only in the log.
    const std::string wal = dossier.file("journal-wal.db");
    Executer(wal, remplir);
    // The update commits by itself, so its pages sit in the log. Dying without a close leaves them
    // there, with the log and its shared index beside the database.
    ASSERT_TRUE(ecrivainMort(wal, "PRAGMA journal_mode = WAL; UPDATE clients SET nom = 'x';"));
    // A database with a hot journal: a transaction that spilled changed pages into the file.
    const std::string chaud = dossier.file("journal-chaud.db");
    Executer(chaud, remplir);
    // With room for about two pages, SQLite has to write changed pages into the database before
    // any commit, after saving the old ones in the journal. No COMMIT follows, so the journal left
    // behind is hot and the next writer would roll it back.
    ASSERT_TRUE(ecrivainMort(chaud, "PRAGMA cache_size = 2; BEGIN; UPDATE clients SET nom = hex(randomblob(300));"));

    const struct {
        std::string chemin;
        std::vector<std::string> annexes;
    } cas[] = {{wal, {wal + "-wal", wal + "-shm"}}, {chaud, {chaud + "-journal"}}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.chemin);
        // Confirms that the child really left the side files; without them the rest would test an
        // ordinary foreign database.
        for (const std::string& annexe : c.annexes) ASSERT_TRUE(vptest::FileExists(annexe)) << annexe;
        // Index 0 is the database and the side files follow in the order of annexes. The list
        // apres is filled the same way, so equal indexes mean the same file.
        std::vector<std::string> avant{LireFichier(c.chemin)};
        for (const std::string& annexe : c.annexes) avant.push_back(LireFichier(annexe));
        messages.messages.clear();
        bdd::FrameDefaults inchange;
        EXPECT_THROW(BDD_Projet::Ouvrir(wxString::FromUTF8(c.chemin), inchange), BDD_MyException::Erreur);
        // Checked before the creation attempt below, which may add a message of its own.
        EXPECT_EQ(messages.messages, std::vector<std::string>{kCorrompu});
        // Creating a project there refuses it just as unchanged.
        const auto cree = BDD_Projet::Creer(wxString::FromUTF8(c.chemin), "/v/a.mp4", "a", 10, 64, 48, 0, 25.0f,
                                            bdd::FrameDefaults());
        EXPECT_FALSE(cree->EstOuvert());
        std::vector<std::string> apres{LireFichier(c.chemin)};
        for (const std::string& annexe : c.annexes) {
            // A deleted file would read as empty, so this check tells a deletion from a change of
            // content.
            EXPECT_TRUE(vptest::FileExists(annexe)) << annexe << " was deleted";
            apres.push_back(LireFichier(annexe));
        }
        ASSERT_EQ(avant.size(), apres.size());
        for (size_t i = 0; i < avant.size(); ++i) EXPECT_TRUE(avant[i] == apres[i]) << "file " << i << " changed";
    }
}

TEST(BddProjet, FailedOpenKeepsNoFileOpen)
{
    MessagesEnregistres messages;
    vptest::TempDir dossier;
    const std::string chemin = dossier.file("sans-video.vpx");
    Nouveau(chemin).reset();
    Executer(chemin, "DELETE FROM VIDEO;");
    // The count includes the two dot entries and the descriptor that opendir itself holds. Both
    // measurements include them equally, so just the difference has meaning.
    auto descripteurs = [] {
        int n = 0;
        if (DIR* d = opendir("/proc/self/fd")) {
            while (readdir(d))
                ++n;
            closedir(d);
        }
        return n;
    };
    // Measured once the project has been prepared and closed, so that the setup does not enter
    // into the comparison.
    const int avant = descripteurs();
    bdd::FrameDefaults lus;
    // One descriptor leaked by each failure would raise the count by 5.
    for (int i = 0; i < 5; ++i)
        EXPECT_THROW(BDD_Projet::Ouvrir(wxString::FromUTF8(chemin), lus), BDD_MyException::Erreur);
    EXPECT_EQ(descripteurs(), avant);
}

TEST(BddProjet, SettingsAreReadByKey)
{
    MessagesEnregistres messages;
    vptest::TempDir dossier;
    const std::string chemin = dossier.file("p.vpx");
    Nouveau(chemin).reset();
    // Each altered row had a nonzero value from Reglages, so a 0 read below comes from the
    // conversion. Leading digits count, so '12abc' gives 12, while 'abc', the word 'NULL' and a
    // real NULL give 0. An odd version text does not stop the open.
    Executer(chemin, "UPDATE MISC SET value='12abc' WHERE key='zoomFactor';"
                     "UPDATE MISC SET value='abc' WHERE key='brushSize';"
                     "UPDATE MISC SET value='NULL' WHERE key='penRange';"
                     "UPDATE MISC SET value=NULL WHERE key='mouseX1';"
                     "UPDATE MISC SET value='-3' WHERE key='currentLayer';"
                     "UPDATE MISC SET value='zzz' WHERE key='version';"
                     "INSERT INTO MISC VALUES ('inconnue', '99');"
                     "INSERT INTO MISC VALUES ('ZoomFactor', '99');");
    bdd::FrameDefaults lus;
    auto p = BDD_Projet::Ouvrir(wxString::FromUTF8(chemin), lus);
    EXPECT_EQ(lus.zoomFactor, 12);
    EXPECT_EQ(lus.brushSize, 0);
    EXPECT_EQ(lus.penRange, 0);
    EXPECT_EQ(lus.mouseX1, 0);
    EXPECT_EQ(lus.currentLayer, -3);
    // A row that was not touched still reads as stored, so the bad values beside it do no harm.
    // The extra 'ZoomFactor' row leaves zoomFactor at 12, which shows that keys are matched with
    // their case.
    EXPECT_EQ(lus.wandSensitivity, 6);
    EXPECT_TRUE(messages.messages.empty());
}

TEST(BddProjet, StillImagesOpenWithoutTimelineZoom)
{
    vptest::TempDir dossier;
    const std::string chemin = dossier.file("p.vpx");
    // File type 1 is the still image case. Creation stores the timeline zoom of 15 like any other
    // setting; opening is what turns it into 0.
    Nouveau(chemin, 1).reset();
    EXPECT_EQ(Sql(chemin, "SELECT value FROM MISC WHERE key='timelineZoom'"), "15");
    bdd::FrameDefaults lus;
    // The zero goes both into the caller's record and back into the file, so opening such a
    // project writes to it.
    BDD_Projet::Ouvrir(wxString::FromUTF8(chemin), lus).reset();
    EXPECT_EQ(lus.timelineZoom, 0);
    EXPECT_EQ(Sql(chemin, "SELECT value FROM MISC WHERE key='timelineZoom'"), "0");
    // With the row gone, an update would match nothing; the open has to insert it again for the
    // next query to find 0.
    Executer(chemin, "DELETE FROM MISC WHERE key='timelineZoom';");
    BDD_Projet::Ouvrir(wxString::FromUTF8(chemin), lus).reset();
    EXPECT_EQ(Sql(chemin, "SELECT value FROM MISC WHERE key='timelineZoom'"), "0");
}

TEST(BddProjet, FrameRateCrossesLocales)
{
    vptest::TempDir dossier;
    const std::string chemin = dossier.file("fr.vpx");
    // The string returned by setlocale may be overwritten by the next call, so it is copied before
    // the locale changes. The copy serves to restore the locale, which belongs to the whole
    // process and would affect later tests.
    const std::string ancien = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "locale fr_FR.UTF-8 absent";
    Nouveau(chemin, 2, 29.97f).reset();
    // The file was made where the decimal mark is a comma and is read where it is a point, so the
    // stored text must not depend on the locale.
    std::setlocale(LC_ALL, ancien.c_str());
    bdd::FrameDefaults lus;
    EXPECT_EQ(BDD_Projet::Ouvrir(wxString::FromUTF8(chemin), lus)->LireFrameRate(), 29.97f);

    // And back: made in English, opened in French.
    const std::string en = dossier.file("en.vpx");
    Nouveau(en, 2, 23.976f).reset();
    ASSERT_NE(std::setlocale(LC_ALL, "fr_FR.UTF-8"), nullptr);
    // The value is kept in a variable so that the locale is restored before the check, whether or
    // not it passes.
    const float lu = BDD_Projet::Ouvrir(wxString::FromUTF8(en), lus)->LireFrameRate();
    std::setlocale(LC_ALL, ancien.c_str());
    EXPECT_EQ(lu, 23.976f);

    // A file that an earlier build wrote under a comma locale.
    Executer(en, "UPDATE VIDEO SET frameRate = '29,969999';");
    // A comma in the stored text is accepted under a point locale too, and 29,969999 gives the
    // same float as 29.97f.
    EXPECT_EQ(BDD_Projet::Ouvrir(wxString::FromUTF8(en), lus)->LireFrameRate(), 29.97f);
}

TEST(BddProjet, SavesTheTemporaryFileOntoTheUsersFile)
{
    MessagesEnregistres messages;
    vptest::TempDir dossier;
    const std::string temporaire = dossier.file("tmp.vpx");
    const std::string cible = dossier.file("mien.vpx");
    // The target already exists and is not a database, so the save has to replace its content
    // entirely rather than write tables into it.
    std::ofstream(cible) << "ancien contenu";
    // This mode is checked after the save: replacing the content must keep the permissions the
    // user's file had.
    chmod(cible.c_str(), 0640);
    auto p = Nouveau(temporaire);
    p->Vo()->Inserer(1, "avant", "", "", "", false, false, 0, 0, 0);
    p->EcrireHistorique11(1, 0, 1);
    EXPECT_FALSE(p->EstEnregistre());
    ASSERT_TRUE(p->EnregistrerTemporaire(wxString::FromUTF8(temporaire), wxString::FromUTF8(cible)));
    EXPECT_TRUE(p->EstEnregistre());
    // The save copies the temporary file and does not move it, so it remains available.
    EXPECT_TRUE(vptest::FileExists(temporaire));
    EXPECT_EQ(Sql(cible, "SELECT caption FROM VO"), "avant");
    struct stat etat;
    ASSERT_EQ(stat(cible.c_str(), &etat), 0);
    EXPECT_EQ(etat.st_mode & 0777, 0640u);
    // The project goes on in the user's file, with its history counters.
    EXPECT_EQ(p->LireFinHistorique(), 2);
    p->Vo()->Inserer(2, "apres", "", "", "", false, false, 0, 0, 0);
    p->EcrireHistorique11(2, 0, 1);
    // The new row reaches the user's file while the temporary one stays at a single row, which
    // proves that the connection moved to the new file.
    EXPECT_EQ(Sql(cible, "SELECT count(*) FROM VO"), "2");
    EXPECT_EQ(Sql(cible, "SELECT max(id) FROM HISTORY"), "4");
    EXPECT_EQ(Sql(temporaire, "SELECT count(*) FROM VO"), "1");
    EXPECT_TRUE(messages.messages.empty());

    // A copy that cannot be made: the user's file is untouched and work goes on where it was.
    auto q = Nouveau(dossier.file("tmp2.vpx"));
    // The target's directory does not exist, so the copy fails at the start. The call returns
    // false with one message, throws nothing and does not create the directory.
    EXPECT_FALSE(q->EnregistrerTemporaire(wxString::FromUTF8(dossier.file("tmp2.vpx")),
                                          wxString::FromUTF8(dossier.path() + "/absent/mien.vpx")));
    EXPECT_EQ(messages.messages, std::vector<std::string>{kEnregistrement});
    // The project must still be open on its temporary file; the insert that follows is then found
    // there.
    ASSERT_TRUE(q->EstOuvert());
    q->Vo()->Inserer(3, "x", "", "", "", false, false, 0, 0, 0);
    EXPECT_EQ(Sql(dossier.file("tmp2.vpx"), "SELECT count(*) FROM VO"), "1");
    EXPECT_FALSE(vptest::FileExists(dossier.path() + "/absent"));
}

TEST(BddProjet, ClosedProjectIsNeverUsed)
{
    MessagesEnregistres messages;
    vptest::TempDir dossier;
    // The parent directory is absent, so the database cannot be created. The object comes back
    // closed, with null for each of its table objects, and callers must test EstOuvert before
    // using them.
    auto p = Nouveau(dossier.path() + "/absent/p.vpx");
    EXPECT_EQ(messages.messages, std::vector<std::string>{kConnexion});
    EXPECT_FALSE(p->EstOuvert());
    EXPECT_EQ(p->Connexion(), nullptr);
    EXPECT_EQ(p->Historique(), nullptr);
    EXPECT_EQ(p->Video(), nullptr);
    EXPECT_EQ(p->Vo(), nullptr);
    EXPECT_EQ(p->Vop(), nullptr);
    EXPECT_EQ(p->Misc(), nullptr);
    EXPECT_EQ(p->IFrame(), nullptr);
    // The frame count comes from what was passed at creation, so it is available without a
    // connection.
    EXPECT_EQ(p->LireNbFrames(), 250);

    messages.messages.clear();
    EXPECT_EQ(p->CompterVO(), 0);
    EXPECT_EQ(p->LireIdMaxVO(), 0);
    p->EcrireHistorique2(1, 2);
    p->MarquerHistorique();
    p->ViderHistorique();
    // Each of the five calls above reports once and returns normally, and the two readers give 0.
    // Callers therefore cannot tell a closed project from an empty one by the result alone.
    EXPECT_EQ(messages.messages.size(), 5u);
    for (const std::string& m : messages.messages)
        EXPECT_EQ(m, kProbleme);
    // Unlike the calls above, renaming the video throws, while the two key frame calls return an
    // SQLite code.
    EXPECT_THROW(p->ModifierNomVideo("x"), BDD_MyException::Erreur);
    bdd::SeekTable* t = nullptr;
    EXPECT_EQ(p->LireIFrames(&t), SQLITE_MISUSE);
    EXPECT_EQ(p->EcrireIFrames(nullptr), SQLITE_MISUSE);

    // Closing an open project, twice.
    auto q = Nouveau(dossier.file("q.vpx"));
    ASSERT_TRUE(q->EstOuvert());
    q->FermerConnexion();
    // The second close finds nothing open and must do no harm, so callers need not remember
    // whether they have closed already.
    q->FermerConnexion();
    EXPECT_FALSE(q->EstOuvert());
    EXPECT_EQ(q->Vo(), nullptr);
    messages.messages.clear();
    EXPECT_EQ(q->CompterVO(), 0);
    EXPECT_EQ(messages.messages, std::vector<std::string>{kProbleme});
    // A closed object can be put back to work on a file, without building a new one.
    q->OuvrirBase(dossier.file("q.vpx").c_str());
    EXPECT_TRUE(q->EstOuvert());
}

TEST(BddProjet, KeyFrameTablesAreReplacedAndChecked)
{
    vptest::TempDir dossier;
    auto p = Nouveau(dossier.file("p.vpx"));  // 250 frames
    // Both good tables end at 251, one past the 250 frames of this project, and their timestamps
    // rise.
    bdd::SeekTableEntry premiere[] = {{0, 100, 0}, {100, 251, 4000}};
    bdd::SeekTableEntry seconde[] = {{0, 12, 0}, {12, 24, 480}, {24, 251, 960}};
    bdd::SeekTable a{premiere, 2, 2, 1024};
    bdd::SeekTable b{seconde, 3, 3, 1024};
    EXPECT_EQ(p->EcrireIFrames(&a), SQLITE_OK);
    EXPECT_EQ(p->EcrireIFrames(&b), SQLITE_OK);
    // A table is stored whole in one row, and writing the second replaces the first rather than
    // adding to it.
    EXPECT_EQ(Valeur(p->Connexion()->base, "SELECT count(*) FROM IFRAME"), "1");
    bdd::SeekTable* lue = nullptr;
    // SQLITE_ROW means that a table was found and allocated for the caller, who must release it
    // with seekTableDestroy.
    ASSERT_EQ(p->LireIFrames(&lue), SQLITE_ROW);
    ASSERT_NE(lue, nullptr);
    EXPECT_EQ(lue->size, 3);
    EXPECT_EQ(lue->entries[2].timestamp, 960);
    bdd::seekTableDestroy(&lue);

    // A stored table that breaks the decoder's rules is dropped.
    bdd::SeekTableEntry mauvaise[] = {{0, 12, 100}, {12, 251, 50}};
    bdd::SeekTable m{mauvaise, 2, 2, 1024};
    EXPECT_EQ(p->EcrireIFrames(&m), SQLITE_OK);
    testing::internal::CaptureStderr();
    // A marker address that is never followed. It shows that a dropped table leaves the caller's
    // pointer alone, which a null start could not tell from a pointer set to null.
    bdd::SeekTable* intacte = reinterpret_cast<bdd::SeekTable*>(0x1);
    EXPECT_EQ(p->LireIFrames(&intacte), SQLITE_DONE);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ignorée"), std::string::npos);
    EXPECT_EQ(intacte, reinterpret_cast<bdd::SeekTable*>(0x1));
    // One that runs past the video's last frame too.
    bdd::SeekTableEntry longue[] = {{0, 12, 0}, {12, 400, 50}};
    bdd::SeekTable l{longue, 2, 2, 1024};
    EXPECT_EQ(p->EcrireIFrames(&l), SQLITE_OK);
    testing::internal::CaptureStderr();
    EXPECT_EQ(p->LireIFrames(&lue), SQLITE_DONE);
    // The text is not examined, but the capture has to be ended before another can start.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(lue, nullptr);
}

// ---------------------------------------------------------------- history

namespace {

struct Ligne {
    int id;
    int type;
};

// Gives one "id:type" text for each row in id order, so "3:1" is row 3 of type 1. It reads through
// the project's own connection, so the project must be open.
std::vector<std::string> Historique(BDD_Projet& p)
{
    std::vector<std::string> lignes;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(p.Connexion()->base, "SELECT id, type FROM HISTORY ORDER BY id", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        lignes.push_back(std::to_string(sqlite3_column_int(stmt, 0)) + ":" + std::to_string(sqlite3_column_int(stmt, 1)));
    sqlite3_finalize(stmt);
    return lignes;
}

using Lignes = std::vector<std::string>;

}  // namespace

// The order of the members matters. Messages are recorded before the project is created, and the
// path needs the directory. Destruction runs backwards, so the project closes its file before the
// directory goes away.
class HistoriqueTest : public testing::Test {
protected:
    MessagesEnregistres messages;
    vptest::TempDir dossier;
    std::string chemin = dossier.file("h.vpx");
    std::unique_ptr<BDD_Projet> p = Nouveau(chemin);
    // Asks the project each time instead of keeping the handle, because a test may close or
    // replace the project.
    sqlite3* base() { return p->Connexion()->base; }
};

TEST_F(HistoriqueTest, RecordsSeparatorsAndIds)
{
    // On an empty history the mark writes row 1 with type 0, the separator. Marking again straight
    // away adds nothing, so separators do not pile up.
    p->MarquerHistorique();
    EXPECT_EQ(Historique(*p), Lignes{"1:0"});
    p->MarquerHistorique();
    EXPECT_EQ(Historique(*p), Lignes{"1:0"});
    p->MarquerEnregistre();
    // A record is a pair of rows, so this one takes ids 2 and 3 after the separator, and both the
    // end and the position move to 3. It also makes the project unsaved again.
    p->EcrireHistorique(2, "t'x", 3, 4);
    EXPECT_FALSE(p->EstEnregistre());
    EXPECT_EQ(p->LireFinHistorique(), 3);
    EXPECT_EQ(p->LirePositionHistorique(), 3);
    p->EcrireHistorique2(2, 5);
    // The value 1 << 40 does not fit in 32 bits, so reading back 1099511627776 from row 7 shows
    // that the pointer field keeps 64 bits.
    p->EcrireHistorique3(2, 7, 1LL << 40);
    // The last argument picks the type: true writes the pair as 16 and false as 4, as rows 8 to 11
    // show.
    p->EcrireHistorique4(2, 7, 1, "blob'", 9, true);
    p->EcrireHistorique4(2, 7, 1, "blob", 9, false);
    p->MarquerHistorique();
    p->EcrireHistorique7(2, wxString::FromUTF8("avant 'é'"), "apres");
    p->EcrireHistorique8(2, "a", "b");
    p->EcrireHistorique10(2, true, false, false, true);
    p->EcrireHistorique11(2, 1, 2);
    p->EcrireHistorique12(6, 8);
    p->EcrireHistorique13(2, 3, 10, 5);
    p->EcrireHistorique14(2, "", "x");
    p->EcrireHistorique15(2, -1, 1);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(Historique(*p), (Lignes{"1:0", "2:1", "3:1", "4:2", "5:2", "6:3", "7:3", "8:16", "9:16", "10:4", "11:4",
                                     "12:0", "13:7", "14:7", "15:8", "16:8", "17:10", "18:10", "19:11", "20:11",
                                     "21:12", "22:12", "23:13", "24:13", "25:14", "26:14", "27:15", "28:15"}));
    EXPECT_EQ(p->LireFinHistorique(), 28);
    EXPECT_EQ(Valeur(base(), "SELECT textField FROM HISTORY WHERE id=3"), "t'x");
    EXPECT_EQ(Valeur(base(), "SELECT textField FROM HISTORY WHERE id=13"), "avant 'é'");
    // The four flags become two texts of two digits: true and false give 10 in the first row,
    // false and true give 01 in the second.
    EXPECT_EQ(Valeur(base(), "SELECT textField || '/' || (SELECT textField FROM HISTORY WHERE id=18) FROM HISTORY "
                             "WHERE id=17"), "10/01");
    EXPECT_EQ(Valeur(base(), "SELECT frame || ',' || integerField || ',' || integerField2 FROM HISTORY WHERE id=21"),
              "6,8,8");
    EXPECT_EQ(Valeur(base(), "SELECT integerField || ',' || integerField2 FROM HISTORY WHERE id=23"), "3,5");
    // The second row of this pair holds the two integers in reverse: 3,5 in row 23 and 5,3 in row
    // 24, with frame 10.
    EXPECT_EQ(Valeur(base(), "SELECT frame || ',' || integerField || ',' || integerField2 FROM HISTORY WHERE id=24"),
              "10,5,3");
    EXPECT_EQ(Valeur(base(), "SELECT pointerField FROM HISTORY WHERE id=7"), "1099511627776");
    EXPECT_EQ(Valeur(base(), "SELECT blobField FROM HISTORY WHERE id=8"), "blob'");

    // Emptying resets the counters along with the table, so the next record starts again at ids 1
    // and 2.
    p->ViderHistorique();
    EXPECT_EQ(p->LireFinHistorique(), 0);
    p->EcrireHistorique11(1, 0, 1);
    EXPECT_EQ(Historique(*p), (Lignes{"1:11", "2:11"}));
}

TEST_F(HistoriqueTest, UndoneRecordsAreDropped)
{
    for (int i = 0; i < 4; ++i)
        p->EcrireHistorique11(1, i, i + 1);  // rows 1 to 8
    // Moving the position deletes nothing. The next write does: rows 5 to 8 go, and the new pair
    // takes ids 5 and 6.
    p->DefinirPositionHistorique(4);
    p->EcrireHistorique15(1, 7, 8);
    EXPECT_EQ(Historique(*p), (Lignes{"1:11", "2:11", "3:11", "4:11", "5:15", "6:15"}));
    EXPECT_EQ(p->LireFinHistorique(), 6);
    p->DefinirPositionHistorique(2);
    // After a step back, this call drops rows 3 to 6 and adds no separator, although row 2 is not
    // one.
    p->MarquerHistorique();
    EXPECT_EQ(Historique(*p), (Lignes{"1:11", "2:11"}));
    EXPECT_EQ(p->LireFinHistorique(), 2);
    // The position is held between 0 and the end of the history: 99 becomes 2 here, and -3 becomes
    // 0.
    p->DefinirPositionHistorique(99);
    EXPECT_EQ(p->LirePositionHistorique(), 2);
    p->DefinirPositionHistorique(-3);
    EXPECT_EQ(p->LirePositionHistorique(), 0);
    // With the position at 0 every row lies beyond it, so truncation empties the table.
    p->TronquerHistorique();
    EXPECT_TRUE(Historique(*p).empty());
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(HistoriqueTest, FailedPairLeavesNothingAndBlocksNothing)
{
    p->EcrireHistorique11(1, 0, 1);
    // The trigger makes SQLite reject a row whose integerField is 666, which produces a failure
    // inside a pair without damaging the file.
    sqlite3_exec(base(), "CREATE TRIGGER refus BEFORE INSERT ON HISTORY WHEN new.integerField = 666 "
                         "BEGIN SELECT RAISE(ABORT, 'refus'); END;", nullptr, nullptr, nullptr);
    // The second pass shows whether the first left a transaction open or the semaphore taken. Two
    // failing calls in each of two passes give the 4 messages expected below.
    for (int essai = 0; essai < 2; ++essai) {
        p->EcrireHistorique(1, "x", 666, 0);  // the second row fails; the writer holds the semaphore
        p->EcrireHistorique13(1, 0, 2, 666);  // the first row fails
    }
    EXPECT_EQ(messages.messages, (std::vector<std::string>(4, kProbleme)));
    // No half of a pair remains and the end stays at 2, so the next good record gets ids 3 and 4
    // without a gap.
    EXPECT_EQ(Historique(*p), (Lignes{"1:11", "2:11"}));
    EXPECT_EQ(p->LireFinHistorique(), 2);
    p->EcrireHistorique(1, "x", 1, 0);  // the semaphore was given back
    EXPECT_EQ(Historique(*p), (Lignes{"1:11", "2:11", "3:1", "4:1"}));
}

TEST_F(HistoriqueTest, FailedTruncationWritesNothing)
{
    p->EcrireHistorique11(1, 0, 1);
    p->EcrireHistorique11(1, 1, 2);
    p->DefinirPositionHistorique(2);
    // The position is 2 of 4, so the next write must first delete rows 3 and 4, which this trigger
    // forbids.
    sqlite3_exec(base(), "CREATE TRIGGER garde BEFORE DELETE ON HISTORY BEGIN SELECT RAISE(ABORT, 'garde'); END;",
                 nullptr, nullptr, nullptr);
    p->EcrireHistorique11(1, 5, 6);
    EXPECT_EQ(messages.messages, std::vector<std::string>{kProbleme});
    // The new pair is given up together with the deletion, and both counters keep their values, so
    // memory still agrees with the table.
    EXPECT_EQ(Historique(*p), (Lignes{"1:11", "2:11", "3:11", "4:11"}));
    EXPECT_EQ(p->LirePositionHistorique(), 2);
    EXPECT_EQ(p->LireFinHistorique(), 4);
    // Row 4 still holds the 2 from the second record; the refused one would have put a 6 there.
    EXPECT_EQ(Valeur(base(), "SELECT integerField FROM HISTORY WHERE id=4"), "2");
}

TEST_F(HistoriqueTest, MissingLastRowIsNoSeparator)
{
    p->EcrireHistorique11(1, 0, 1);
    // The row is removed without the project knowing, so its end counter remains at 2 while row 2
    // is gone.
    sqlite3_exec(base(), "DELETE FROM HISTORY WHERE id = 2;", nullptr, nullptr, nullptr);
    p->MarquerHistorique();
    // Finding no last row counts as finding no separator, so one is written. Its id follows the
    // counter, giving 3 and leaving a gap at 2.
    EXPECT_EQ(Historique(*p), (Lignes{"1:11", "3:0"}));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(HistoriqueTest, ReopenedProjectContinuesItsHistory)
{
    p->EcrireHistorique11(1, 0, 1);
    p->MarquerHistorique();
    // The project is closed before the file is opened again, so nothing but the file can supply
    // the counters.
    p.reset();
    bdd::FrameDefaults lus;
    p = BDD_Projet::Ouvrir(wxString::FromUTF8(chemin), lus);
    // The pair and the separator make three rows. Both the end and the position resume at 3, so
    // new records follow the old ones instead of truncating or overwriting them.
    EXPECT_EQ(p->LireFinHistorique(), 3);
    EXPECT_EQ(p->LirePositionHistorique(), 3);
    p->MarquerHistorique();  // the last row is a separator already
    p->EcrireHistorique11(1, 1, 2);
    EXPECT_EQ(Historique(*p), (Lignes{"1:11", "2:11", "3:0", "4:11", "5:11"}));
    EXPECT_TRUE(messages.messages.empty());
}
