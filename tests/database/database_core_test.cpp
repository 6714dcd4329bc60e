// Connection, query execution, errors, text helpers and the schema of the project file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include "database/bdd_architecture.h"
#include "database/bdd_connexion.h"
#include "database/bdd_exceptions.h"
#include "database/bdd_objet.h"
#include "database/bdd_texte.h"
#include "database/bdd_vo.h"
#include "database_test_support.h"

using dbtest::BaseTemporaire;
using dbtest::Valeur;

namespace {

// Binary mode keeps carriage returns and line feeds as they are, which the byte comparisons of the
// schema script depend on. A file that cannot be opened gives an empty string.
std::string LireFichier(const std::string& chemin)
{
    std::ifstream f(chemin, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void EcrireFichier(const std::string& chemin, const std::string& contenu)
{
    std::ofstream f(chemin, std::ios::binary);
    f << contenu;
}

}  // namespace

TEST(BddExceptions, TextsAreTheLayersOwn)
{
    EXPECT_STREQ(BDD_MyException::Erreur().what(), "Erreur BDD");
    EXPECT_STREQ(BDD_MyException::ErreurProjetInexistant().what(), "Erreur : le projet sélectionné n'existe pas");
    EXPECT_STREQ(BDD_MyException::ErreurConnexion().what(), "Echec lors de la tentative de connexion à la Base.");
    // Constructing ErreurRequete prints the SQLite text to standard output, so the capture starts
    // first. what() stays general and Message() carries the detail.
    testing::internal::CaptureStdout();
    BDD_MyException::ErreurRequete e("no such table: X");
    EXPECT_STREQ(e.what(), "Impossible d'effectuer cette requête.");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no such table: X\n");
    BDD_MyException::ErreurRequete copie(e);
    EXPECT_EQ(copie.Message(), "no such table: X");
    const BDD_MyException::Erreur& base = copie;
    EXPECT_NE(dynamic_cast<const BDD_MyException::ErreurRequete*>(&base), nullptr);
}

TEST(BddTexte, Helpers)
{
    struct Cas {
        const char* entree;
        const char* doublee;
    } cas[] = {{"", ""}, {"l'eau", "l''eau"}, {"''", "''''"}, {"sans", "sans"}};
    for (const Cas& c : cas) {
        // The doubled text is heap memory that the caller releases with free(); a null input gives
        // null back, which needs no release.
        char* d = doublerApostrophes(c.entree);
        EXPECT_STREQ(d, c.doublee);
        std::free(d);
    }
    EXPECT_EQ(doublerApostrophes(nullptr), nullptr);

    // In Latin-1 the byte E9 is one letter; UTF-8 spells it with two bytes, C3 A9, so the result
    // is longer than the input.
    char* u = convertirLatin1VersUtf8("caf\xE9");
    EXPECT_STREQ(u, "caf\xC3\xA9");
    std::free(u);

    char texte[] = "a;b;c";
    remplacerCaractere(texte, ';', '|');
    EXPECT_STREQ(texte, "a|b|c");

    // The value starts after the first ' = ', so later equals signs belong to it. A missing value
    // or a null text gives an empty string.
    EXPECT_STREQ(bdd::ValeurDe("value = a=b; c"), "a=b; c");
    EXPECT_STREQ(bdd::ValeurDe("key = "), "");
    EXPECT_STREQ(bdd::ValeurDe(nullptr), "");

    // Reading stops at the first character that is not part of the number, text without one gives
    // 0, and values too large for int are held at its limits. The lowest int is written as
    // -2147483647 - 1 because 2147483648 does not fit in an int.
    struct Entier {
        const char* texte;
        int valeur;
    } entiers[] = {{"12abc", 12}, {"abc", 0}, {"NULL", 0}, {"  -7", -7}, {"+3", 3}, {"", 0},
                   {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
    for (const Entier& e : entiers)
        EXPECT_EQ(bdd::EntierEnTete(e.texte), e.valeur) << e.texte;

    // 29.97f is slightly under 29.97, so six decimals give 29.969999. Reading that back and
    // narrowing it to float restores the same value, with a point or a comma as the decimal sign.
    EXPECT_EQ(bdd::TexteReel(static_cast<double>(29.97f)), "29.969999");
    EXPECT_EQ(bdd::TexteReel(30.0), "30.000000");
    EXPECT_EQ(static_cast<float>(bdd::ReelEnTete("29.969999")), 29.97f);
    EXPECT_EQ(static_cast<float>(bdd::ReelEnTete("29,969999")), 29.97f);
    EXPECT_EQ(bdd::ReelEnTete("NULL"), 0.0);
    EXPECT_EQ(bdd::ReelEnTete("30.0"), 30.0);
}

TEST(BddConnexion, OpensClosesAndFailsCleanly)
{
    vptest::TempDir dossier;
    BDD_Connexion c;
    EXPECT_FALSE(c.ouverte);
    EXPECT_EQ(c.base, nullptr);
    c.Ouvrir(dossier.file("a.vpx").c_str());
    EXPECT_TRUE(c.ouverte);
    // Ouvrir turns synchronous writing off (0), whereas OuvrirSansPragma below does not.
    EXPECT_EQ(Valeur(c.base, "PRAGMA synchronous;"), "0");
    EXPECT_EQ(c.Compacter(), SQLITE_OK);
    EXPECT_EQ(c.Fermer(), SQLITE_OK);
    EXPECT_FALSE(c.ouverte);
    EXPECT_EQ(c.base, nullptr);
    EXPECT_EQ(c.Fermer(), SQLITE_OK);  // closing twice is harmless
    c.FermerSiOuverte();

    BDD_Connexion sans;
    sans.OuvrirSansPragma(dossier.file("b.vpx").c_str());
    EXPECT_NE(Valeur(sans.base, "PRAGMA synchronous;"), "0");

    BDD_Connexion rate;
    // A failed open must leave base null and ouverte false, so that FermerSiOuverte has nothing to
    // close.
    EXPECT_THROW(rate.Ouvrir((dossier.path() + "/absent/x.vpx").c_str()), BDD_MyException::ErreurConnexion);
    EXPECT_FALSE(rate.ouverte);
    EXPECT_EQ(rate.base, nullptr);
    rate.FermerSiOuverte();  // does nothing
    EXPECT_THROW(rate.Ouvrir(""), BDD_MyException::ErreurConnexion);
    // With false a missing file is an error; the next check makes sure that the attempt did not
    // create it.
    EXPECT_THROW(rate.Ouvrir(dossier.file("nouveau.vpx").c_str(), false), BDD_MyException::ErreurConnexion);
    EXPECT_FALSE(vptest::FileExists(dossier.file("nouveau.vpx")));
}

TEST(BddConnexion, Utf8PathReachesTheFileSystemUnchanged)
{
    vptest::TempDir dossier;
    // The accented letter is given as UTF-8 bytes and looked up by the same bytes, so a conversion
    // on the way would show as a missing file.
    const std::string chemin = dossier.file("caf\xC3\xA9.vpx");
    BDD_Connexion c;
    c.Ouvrir(chemin.c_str());
    c.Fermer();
    EXPECT_TRUE(vptest::FileExists(chemin));
}

// Names SQLite reads as a URI or as a database in memory are only file names: each makes its
// own file in the current folder, and what is written there stays.
TEST(BddConnexion, NamesThatLookLikeUrisAreFiles)
{
    vptest::TempDir dossier;
    char ancien[4096];
    // The names are relative, so the test works inside the temporary folder and puts the old
    // working directory back at the end.
    ASSERT_NE(getcwd(ancien, sizeof ancien), nullptr);
    ASSERT_EQ(chdir(dossier.path().c_str()), 0);
    for (const char* nom : {":memory:", "file:projet.vpx?mode=memory", "file::memory:"}) {
        {
            // This connection is closed before the second one opens: a database held in memory
            // would be gone by then, while a file still has its row.
            BDD_Connexion c;
            c.Ouvrir(nom);
            ASSERT_EQ(sqlite3_exec(c.base, "CREATE TABLE t(x); INSERT INTO t VALUES (7);", nullptr, nullptr, nullptr),
                      SQLITE_OK);
            c.Fermer();
        }
        EXPECT_TRUE(vptest::FileExists(dossier.file(nom))) << nom;
        BDD_Connexion c;
        c.Ouvrir(nom, false);
        sqlite3_stmt* requete = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(c.base, "SELECT x FROM t;", -1, &requete, nullptr), SQLITE_OK) << nom;
        EXPECT_EQ(sqlite3_step(requete), SQLITE_ROW) << nom;
        EXPECT_EQ(sqlite3_column_int(requete, 0), 7) << nom;
        sqlite3_finalize(requete);
    }
    ASSERT_EQ(chdir(ancien), 0);
}

TEST(BddObjet, RowsComeBackAsNameValueTexts)
{
    BaseTemporaire b;
    BDD_Objet o(b.base());
    EXPECT_EQ(o.Executer("SELECT * FROM VO;", true), nullptr);
    // nbResultats is static and describes the last query, so it has to be read before the next
    // Executer.
    EXPECT_EQ(BDD_Objet::nbResultats, 0);

    o.Executer("INSERT INTO VO (id, caption) VALUES (?, ?);", {1, "un"}, false);
    o.Executer("INSERT INTO VO (id, caption) VALUES (?, ?);", {2, BDD_Valeur::Nul()}, false);
    char** r = o.Executer("SELECT id, caption FROM VO ORDER BY id;", true);
    // Each cell is one text: 2 rows of 2 columns make 4. An SQL null arrives as the word NULL.
    ASSERT_EQ(BDD_Objet::nbResultats, 4);
    const auto textes = dbtest::Textes([&] { return r; });
    EXPECT_EQ(textes, (std::vector<std::string>{"id = 1", "caption = un", "id = 2", "caption = NULL"}));

    // Without rows asked for, nothing is collected.
    EXPECT_EQ(o.Executer("SELECT id FROM VO;", false), nullptr);
    EXPECT_EQ(BDD_Objet::nbResultats, 0);

    // Many rows: the array grows.
    for (int i = 3; i < 300; ++i)
        o.Executer("INSERT INTO VO (id) VALUES (?);", {i}, false);
    r = o.Executer("SELECT id FROM VO ORDER BY id;", true);
    // Ids 1 and 2 plus 3 to 299 give 299 texts, the last at index 298. The array is released
    // through libererResultat, which needs their count.
    ASSERT_EQ(BDD_Objet::nbResultats, 299);
    EXPECT_STREQ(r[298], "id = 299");
    libererResultat(r, BDD_Objet::nbResultats);
}

TEST(BddObjet, FailuresAndRefusals)
{
    BaseTemporaire b;
    BDD_Objet o(b.base());
    for (bool lignes : {true, false}) {
        try {
            o.Executer("SELECT nada FROM NOWHERE;", lignes);
            ADD_FAILURE() << "no exception";
        } catch (const BDD_MyException::ErreurRequete& e) {
            EXPECT_EQ(e.Message(), "no such table: NOWHERE");
        }
    }
    // One statement per call: a second statement is refused and the first one does not run.
    EXPECT_THROW(o.Executer("INSERT INTO MISC VALUES ('a','b'); DROP TABLE VO;", false), BDD_MyException::ErreurRequete);
    EXPECT_EQ(Valeur(b.base(), "SELECT count(*) FROM MISC"), "0");
    EXPECT_EQ(Valeur(b.base(), "SELECT count(*) FROM sqlite_master WHERE name='VO'"), "1");
    // A value that holds SQL stays a value.
    o.Executer("INSERT INTO MISC (key, value) VALUES (?, ?);", {"k'); DROP TABLE VO; --", "v"}, false);
    EXPECT_EQ(Valeur(b.base(), "SELECT key FROM MISC"), "k'); DROP TABLE VO; --");
    // Wrong number of values.
    EXPECT_THROW(o.Executer("SELECT ?;", {1, 2}, true), BDD_MyException::ErreurRequete);
    // A closed connection.
    BDD_Objet ferme(nullptr);
    EXPECT_THROW(ferme.Executer("SELECT 1;", true), BDD_MyException::ErreurRequete);
    // Trailing blanks and semicolons are no second statement.
    char** r = o.Executer("SELECT 1 AS x;  ;\r\n", true);
    EXPECT_EQ(dbtest::Textes([&] { return r; }), std::vector<std::string>{"x = 1"});
}

TEST(BddObjet, FailingQueryIsLogged)
{
    std::vector<std::string> journal;
    // The callback writes to the local vector, so it is taken out again before the vector goes
    // away. The last entry is the one compared, so anything logged during set-up does not matter.
    bdd::DefinirJournal([&](const std::string& m) { journal.push_back(m); });
    BaseTemporaire b;
    BDD_Objet o(b.base());
    EXPECT_THROW(o.Executer("SELECT x FROM y;", false), BDD_MyException::ErreurRequete);
    bdd::DefinirJournal({});
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back(), "Erreur lors de l'exécution d'une requête (SELECT x FROM y;).\nno such table: y");
}

TEST(BddSchema, ScriptIsCarriedByteForByte)
{
    const std::string& script = bdd::ScriptStructure();
    // The carried script must equal the resource file, so a change to one needs the same change in
    // the other, and new counts here.
    EXPECT_EQ(script.size(), 1281u);
    EXPECT_EQ(script, LireFichier(vptest::SourceDir() + "/resources/database/structure.sql"));
    EXPECT_EQ(script.substr(0, 36), "CREATE TABLE IFRAME(iFrames BLOB);\r\n");
    EXPECT_EQ(script.substr(script.size() - 6), "END;\r\n");
    // A blank before the line end is part of the script; trimming it would change the bytes and
    // the size.
    EXPECT_NE(script.find("FOR EACH ROW \r\n"), std::string::npos);
    size_t lignes = 0;
    for (size_t i = 0; i < script.size(); ++i)
        if (script[i] == '\n') {
            ++lignes;
            EXPECT_EQ(script[i - 1], '\r');
        }
    EXPECT_EQ(lignes, 25u);
    // This copy is released here with free(), while the copies passed to Reconstruire below are
    // handed over to it.
    char* copie = bdd::CopieScriptStructure();
    EXPECT_EQ(std::string(copie), script);
    std::free(copie);
}

TEST(BddSchema, LaysOutAnEmptyFileOnce)
{
    BaseTemporaire b;
    sqlite3* base = b.base();
    // 6 tables, 5 indexes and 2 triggers make the 13 entries checked at the end, after the second
    // layout has been refused.
    EXPECT_EQ(Valeur(base, "SELECT count(*) FROM sqlite_master WHERE type='table'"), "6");
    EXPECT_EQ(Valeur(base, "SELECT count(*) FROM sqlite_master WHERE type='index' AND name LIKE 'cle_%'"), "5");
    EXPECT_EQ(Valeur(base, "SELECT count(*) FROM sqlite_master WHERE type='trigger'"), "2");
    BDD_Architecture architecture(base);
    EXPECT_EQ(architecture.Examiner(), BDD_Architecture::Contenu::Projet);
    EXPECT_TRUE(architecture.ProjetVide());
    EXPECT_THROW(architecture.Reconstruire(bdd::CopieScriptStructure()), BDD_MyException::ErreurRequete);
    EXPECT_EQ(Valeur(base, "SELECT count(*) FROM sqlite_master"), "13");
}

TEST(BddSchema, RefusesForeignFilesAndOtherScripts)
{
    vptest::TempDir dossier;
    {
        // Another program's database is left as it is.
        BDD_Connexion c;
        c.Ouvrir(dossier.file("autre.db").c_str());
        // A single foreign table is enough to be refused, and the count of 1 afterwards shows that
        // nothing was added.
        sqlite3_exec(c.base, "CREATE TABLE clients(nom TEXT);", nullptr, nullptr, nullptr);
        BDD_Architecture a(c.base);
        EXPECT_EQ(a.Examiner(), BDD_Architecture::Contenu::Etrangere);
        EXPECT_THROW(a.Reconstruire(bdd::CopieScriptStructure()), BDD_MyException::ErreurRequete);
        EXPECT_EQ(Valeur(c.base, "SELECT count(*) FROM sqlite_master"), "1");
    }
    {
        // A text other than the schema script is never run.
        BDD_Connexion c;
        c.Ouvrir(dossier.file("vide.db").c_str());
        BDD_Architecture a(c.base);
        char* autre = strdup("CREATE TABLE x(y);");
        EXPECT_THROW(a.Reconstruire(autre), BDD_MyException::ErreurRequete);
        EXPECT_EQ(a.Examiner(), BDD_Architecture::Contenu::Vide);
    }
    {
        // Not a database: reported, not changed.
        const std::string chemin = dossier.file("texte.vpx");
        const std::string contenu(4096, 'x');
        EcrireFichier(chemin, contenu);
        BDD_Connexion c;
        // SQLite reads the header when a statement first needs it, so opening succeeds and the
        // error surfaces in Examiner.
        c.Ouvrir(chemin.c_str());
        BDD_Architecture a(c.base);
        try {
            a.Examiner();
            ADD_FAILURE() << "no exception";
        } catch (const BDD_MyException::ErreurRequete& e) {
            EXPECT_EQ(e.Message(), "file is not a database");
        }
        c.Fermer();
        EXPECT_EQ(LireFichier(chemin), contenu);
    }
}

TEST(BddSchema, ReadOnlyFileIsReported)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    vptest::TempDir dossier;
    const std::string chemin = dossier.file("lecture.vpx");
    EcrireFichier(chemin, "");
    chmod(chemin.c_str(), 0444);
    BDD_Connexion c;
    // SQLite falls back to read-only access when it may not write, so the open succeeds and the
    // failure comes with the first write, in Reconstruire. An empty file counts as an empty
    // database.
    c.Ouvrir(chemin.c_str());
    BDD_Architecture a(c.base);
    EXPECT_THROW(a.Reconstruire(bdd::CopieScriptStructure()), BDD_MyException::ErreurRequete);
}

TEST(BddSchema, ReadOnlyDatabaseIsReported)
{
    // The same through SQLite's own read-only mode, which binds every user.
    vptest::TempDir dossier;
    const std::string chemin = dossier.file("lecture.vpx");
    EcrireFichier(chemin, "");
    sqlite3* base = nullptr;
    // Opened by hand because the mode is set through the flags, so the test closes the handle
    // itself, after the inner block has ended the use of it.
    ASSERT_EQ(sqlite3_open_v2(chemin.c_str(), &base, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    {
        BDD_Architecture a(base);
        try {
            a.Reconstruire(bdd::CopieScriptStructure());
            ADD_FAILURE() << "no exception";
        } catch (const BDD_MyException::ErreurRequete& e) {
            EXPECT_NE(e.Message().find("readonly"), std::string::npos) << e.Message();
        }
        EXPECT_EQ(a.Examiner(), BDD_Architecture::Contenu::Vide);
    }
    sqlite3_close(base);
}

TEST(BddSchema, FullDiskIsReportedAndLeavesNoHalfLayout)
{
    vptest::TempDir dossier;
    BDD_Connexion c;
    c.Ouvrir(dossier.file("plein.vpx").c_str());
    // Six tables and five indexes need a page each besides the schema's own, at least 12, so 4
    // pages run out midway. The limit belongs to this connection, so the layout must use the same
    // one.
    sqlite3_exec(c.base, "PRAGMA max_page_count = 4;", nullptr, nullptr, nullptr);
    BDD_Architecture a(c.base);
    try {
        a.Reconstruire(bdd::CopieScriptStructure());
        ADD_FAILURE() << "no exception";
    } catch (const BDD_MyException::ErreurRequete& e) {
        EXPECT_EQ(e.Message(), "database or disk is full");
    }
    // Empty again means the tables created before the error were rolled back.
    EXPECT_EQ(a.Examiner(), BDD_Architecture::Contenu::Vide);
}

TEST(BddSchema, ScriptFromAFile)
{
    vptest::TempDir dossier;
    std::string sansFin = bdd::ScriptStructure();
    sansFin.resize(sansFin.size() - 2);
    std::string lf;
    for (char ch : bdd::ScriptStructure())
        if (ch != '\r')
            lf += ch;
    // Three accepted forms: 1281 bytes as carried, 1279 without the last line end, and 1281 - 25 =
    // 1256 with bare line feeds. The sizes differ, so the name built from them gives each form a
    // new, empty database.
    for (const std::string& contenu : {bdd::ScriptStructure(), sansFin, lf}) {
        const std::string script = dossier.file("structure.sql");
        EcrireFichier(script, contenu);
        const std::string chemin = dossier.file("p" + std::to_string(contenu.size()) + ".vpx");
        BDD_Connexion c;
        c.Ouvrir(chemin.c_str());
        BDD_Architecture a(c.base);
        a.ReconstruireDepuisFichier(script.c_str());
        EXPECT_EQ(a.Examiner(), BDD_Architecture::Contenu::Projet);
    }
    BDD_Connexion c;
    c.Ouvrir(dossier.file("q.vpx").c_str());
    BDD_Architecture a(c.base);
    EXPECT_THROW(a.ReconstruireDepuisFichier(dossier.file("absent.sql").c_str()), BDD_MyException::ErreurRequete);
    EcrireFichier(dossier.file("mal.sql"), "DROP TABLE x;");
    EXPECT_THROW(a.ReconstruireDepuisFichier(dossier.file("mal.sql").c_str()), BDD_MyException::ErreurRequete);
}

TEST(BddSchema, TriggersCarryShapesWithTheirLayer)
{
    BaseTemporaire b;
    BDD_Objet o(b.base());
    // Layer 4 is the control: both layers get three shapes, and the triggers may touch only those
    // of the layer that changes.
    for (int id : {3, 4})
        o.Executer("INSERT INTO VO (id) VALUES (?);", {id}, false);
    for (int t = 0; t < 3; ++t)
        for (int id : {3, 4})
            o.Executer("INSERT INTO VOP (timeCode, id_VO) VALUES (?, ?);", {t, id}, false);
    // Renumbering layer 3 must take its three shapes along to 7, and deleting 7 must then remove
    // them.
    o.Executer("UPDATE VO SET id = 7 WHERE id = 3;", false);
    EXPECT_EQ(Valeur(b.base(), "SELECT count(*) FROM VOP WHERE id_VO = 7"), "3");
    EXPECT_EQ(Valeur(b.base(), "SELECT count(*) FROM VOP WHERE id_VO = 3"), "0");
    o.Executer("DELETE FROM VO WHERE id = 7;", false);
    EXPECT_EQ(Valeur(b.base(), "SELECT count(*) FROM VOP WHERE id_VO = 7"), "0");
    EXPECT_EQ(Valeur(b.base(), "SELECT count(*) FROM VOP WHERE id_VO = 4"), "3");
}
