// The table classes of the project file, each on a new laid-out file.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "database/bdd_exceptions.h"
#include "database/bdd_history.h"
#include "database/bdd_iframe.h"
#include "database/bdd_misc.h"
#include "database/bdd_video.h"
#include "database/bdd_vo.h"
#include "database/bdd_vop.h"
#include "database_test_support.h"

using dbtest::BaseTemporaire;
using dbtest::Textes;
using dbtest::Valeur;
using Lignes = std::vector<std::string>;

// ---------------------------------------------------------------- layers

class VoTest : public testing::Test {
protected:
    // Gives the layer tests two rows whose depth order is the reverse of their id order: id 1 at
    // depth 5, id 2 at depth 1. The flags are opposite too, row 1 being locked and shown, row 2
    // hidden and unlocked, so swapped columns or a sort by id would show up.
    void SetUp() override
    {
        vo.Inserer(1, "l'avant", "desc", "url", "fx", false, true, 0x112233, 5, 2);
        vo.Inserer(2, "deux", "", "", "", true, false, 7, 1, 0);
    }
    // Members are built in declaration order and destroyed in reverse, so b must stay above vo: vo
    // is built on the connection that b.base() returns.
    BaseTemporaire b;
    BDD_VO vo{b.base()};
};

TEST_F(VoTest, InsertsAndListsInDepthOrder)
{
    // The read is done here and the lambda merely hands over its result. Two rows of eleven
    // columns give 22 "name = value" strings; the second row therefore starts at index 11.
    char** r = vo.Lire();
    const Lignes textes = Textes([&] { return r; });
    ASSERT_EQ(textes.size(), 22u);
    EXPECT_EQ(textes[0], "id = 2");
    EXPECT_EQ(textes[11], "id = 1");
    EXPECT_EQ(Lignes(textes.begin() + 11, textes.end()),
              (Lignes{"id = 1", "caption = l'avant", "description = desc", "url = url", "effects = fx", "thumbnail = ",
                      "hidden = 0", "locked = 1", "rgb = 1122867", "depth = 5", "currentEffect = 2"}));
    // The stored kinds are those of the file format.
    EXPECT_EQ(dbtest::TypeDe(b.base(), "hidden", "FROM VO WHERE id=1"), "text");
    EXPECT_EQ(dbtest::TypeDe(b.base(), "thumbnail", "FROM VO WHERE id=1"), "text");
    EXPECT_EQ(dbtest::TypeDe(b.base(), "rgb", "FROM VO WHERE id=1"), "integer");
    EXPECT_EQ(dbtest::TypeDe(b.base(), "depth", "FROM VO WHERE id=1"), "integer");

    // Nine columns for two rows: effects and currentEffect are left out, which lets this read work
    // on the older layout too.
    EXPECT_EQ(Textes([&] { return vo.LireSansEffets(); }).size(), 18u);
    // The same values as the full read but without the id, so ten strings instead of eleven.
    EXPECT_EQ(Textes([&] { return vo.LireParId(1); }),
              (Lignes{"caption = l'avant", "description = desc", "url = url", "effects = fx", "thumbnail = ",
                      "hidden = 0", "locked = 1", "rgb = 1122867", "depth = 5", "currentEffect = 2"}));
    // An unknown id gives a null pointer and no exception, while inserting an id that is already
    // taken throws.
    EXPECT_EQ(vo.LireParId(99), nullptr);
    EXPECT_THROW(vo.Inserer(1, "", "", "", "", false, false, 0, 0, 0), BDD_MyException::ErreurRequete);
}

TEST_F(VoTest, SingleColumnUpdatesAndReads)
{
    // A row of the table names a setter call on layer 1, the column it should change and the text
    // expected there. The cases run in order on one database and their effects add up: the typed
    // reads after the loop depend on the last value left in effects, rgb, depth and currentEffect.
    struct Cas {
        const char* nom;
        std::function<void()> modifier;
        const char* colonne;
        const char* attendu;
    } cas[] = {
        {"caption", [&] { vo.ModifierCaption(1, "o'k \"x\""); }, "caption", "o'k \"x\""},
        {"description", [&] { vo.ModifierDescription(1, "d'"); }, "description", "d'"},
        {"effets", [&] { vo.ModifierEffets(1, "{'a':1}"); }, "effects", "{'a':1}"},
        {"couleur", [&] { vo.ModifierCouleur(1, -5); }, "rgb", "-5"},
        {"effet courant", [&] { vo.ModifierEffetCourant(1, 9); }, "currentEffect", "9"},
        {"profondeur", [&] { vo.ModifierProfondeur(1, 12); }, "depth", "12"},
        {"verrou 0", [&] { vo.ModifierVerrouille(1, '0'); }, "locked", "0"},
        {"verrou x", [&] { vo.ModifierVerrouille(1, 'x'); }, "locked", "1"},
        {"generique", [&] { vo.Modifier(1, "url", "u'rl"); }, "url", "u'rl"},
        {"longueur", [&] { vo.ModifierAvecLongueur(1, "url", "abcdef", 3); }, "url", "abc"},
    };
    for (const Cas& c : cas) {
        c.modifier();
        // Reads the column with plain SQL instead of the class's own getters, so a setter and a
        // getter that are wrong in the same way can't hide each other. The lock cases show that
        // '0' is stored as 0 and another character, 'x', as 1; the length case keeps the first 3
        // characters of "abcdef".
        EXPECT_EQ(Valeur(b.base(), std::string("SELECT ") + c.colonne + " FROM VO WHERE id=1"), c.attendu) << c.nom;
        EXPECT_EQ(Valeur(b.base(), std::string("SELECT typeof(") + c.colonne + ") = typeof(" + c.colonne +
                                       ") FROM VO WHERE id=2"), "1");
    }
    vo.ModifierCaption(1, "l'avant");
    EXPECT_EQ(vo.LireCaption(1), "l'avant");
    EXPECT_EQ(vo.LireEffets(1), "{'a':1}");
    EXPECT_EQ(vo.LireCouleur(1), -5);
    EXPECT_EQ(vo.LireProfondeur(1), 12);
    EXPECT_EQ(vo.LireEffetCourant(1), 9);

    // ModifierTous takes no id: both layers get the value, hence the count of 2.
    vo.ModifierTous("effects", "tous");
    EXPECT_EQ(Valeur(b.base(), "SELECT count(*) FROM VO WHERE effects='tous'"), "2");
    // Clearing stores empty text, not NULL; a NULL would not match effects='' and the count would
    // be 0.
    vo.ViderEffets();
    EXPECT_EQ(Valeur(b.base(), "SELECT count(*) FROM VO WHERE effects=''"), "2");
}

TEST_F(VoTest, FlagsAndMissingRows)
{
    // The flags are passed as characters and normalised on writing: '0' is stored as "0", '1' and
    // 'x' as "1".
    struct Etat {
        char cache, verrou;
        const char* hidden;
        const char* locked;
    } etats[] = {{'0', '1', "0", "1"}, {'x', '0', "1", "0"}, {'1', '1', "1", "1"}};
    for (const Etat& e : etats) {
        vo.ModifierEtat(2, e.cache, e.verrou);
        EXPECT_EQ(Valeur(b.base(), "SELECT hidden FROM VO WHERE id=2"), e.hidden);
        EXPECT_EQ(Valeur(b.base(), "SELECT locked FROM VO WHERE id=2"), e.locked);
    }
    // Reading is stricter than writing: just the text "1" means hidden. "2" and "oui", put in
    // place through the generic setter, read as shown.
    struct Cache {
        const char* valeur;
        bool cache;
    } caches[] = {{"1", true}, {"0", false}, {"oui", false}, {"2", false}};
    for (const Cache& c : caches) {
        vo.Modifier(2, "hidden", c.valeur);
        EXPECT_EQ(vo.EstCache(2), c.cache) << c.valeur;
    }
    // NULL can't be produced by the setters used here, so it is set with direct SQL. A NULL flag
    // reads as false, and a NULL caption reads as the four-letter text "NULL", unlike the empty
    // text of a missing layer.
    sqlite3_exec(b.base(), "UPDATE VO SET hidden = NULL, caption = NULL WHERE id = 2", nullptr, nullptr, nullptr);
    EXPECT_FALSE(vo.EstCache(2));
    EXPECT_EQ(vo.LireCaption(2), "NULL");
    EXPECT_TRUE(vo.EstVerrouille(1));

    // A layer that does not exist: empty text, 0, false; updating or deleting it changes nothing.
    EXPECT_EQ(vo.LireCaption(42), "");
    EXPECT_EQ(vo.LireEffets(42), "");
    EXPECT_EQ(vo.LireCouleur(42), 0);
    EXPECT_EQ(vo.LireProfondeur(42), 0);
    EXPECT_FALSE(vo.EstCache(42));
    vo.ModifierCaption(42, "x");
    vo.Supprimer(42);
    // Still the two layers of SetUp: neither the update nor the deletion of id 42 created or
    // removed a row.
    EXPECT_EQ(vo.Compter(), 2);
    EXPECT_EQ(vo.LireIdMax(), 2);
}

TEST(BddVo, EmptyTableCountsAndJournal)
{
    BaseTemporaire b;
    BDD_VO vo(b.base());
    // With no rows the highest id is 0, the same value a caller would use as the starting point
    // for a first id of 1.
    EXPECT_EQ(vo.Compter(), 0);
    EXPECT_EQ(vo.LireIdMax(), 0);
    EXPECT_EQ(vo.CompterColonnes(), 11);

    // EcrireJournal writes log.txt in the current directory. That directory belongs to the whole
    // process, so the old one is kept and restored before the temporary directory is destroyed.
    char ancien[4096];
    ASSERT_NE(getcwd(ancien, sizeof ancien), nullptr);
    vptest::TempDir ici;
    ASSERT_EQ(chdir(ici.path().c_str()), 0);
    // On an empty table the journal gets its title line alone. The second call appends to the same
    // file, and lists layer 3 before layer 4 because depth 1 comes before depth 2, although 4 was
    // inserted first.
    vo.EcrireJournal("vide");
    vo.Inserer(4, "quatre", "", "", "", false, false, 0, 2, 0);
    vo.Inserer(3, "trois", "", "", "", false, false, 0, 1, 0);
    vo.EcrireJournal("deux");
    ASSERT_EQ(chdir(ancien), 0);
    std::ifstream f(ici.file("log.txt"));
    const std::string contenu((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contenu, "vide\ndeux\nid = 3 caption = trois depth = 1 \nid = 4 caption = quatre depth = 2 \n");
}

TEST(BddVo, ColumnNamesComeOnlyFromTheSchema)
{
    BaseTemporaire b;
    BDD_VO vo(b.base());
    vo.Inserer(1, "c", "", "", "", false, false, 0, 0, 0);
    // SQL can bind values but not column names, so a name has to become part of the statement
    // text. The list mixes fragments that begin with a real column, a plain unknown name and an
    // empty one; none may get through.
    const char* mauvais[] = {"caption='x', depth", "caption = 'x' --", "nothing", "", "id; DROP TABLE VO"};
    for (const char* nom : mauvais) {
        // The two setters throw on a bad name, whereas the existence test and the column addition
        // report it by returning false.
        EXPECT_THROW(vo.Modifier(1, nom, "v"), BDD_MyException::ErreurRequete) << nom;
        EXPECT_THROW(vo.ModifierTous(nom, "v"), BDD_MyException::ErreurRequete) << nom;
        EXPECT_FALSE(vo.ColonneExiste(nom)) << nom;
        EXPECT_FALSE(vo.AjouterColonne(nom, "TEXT")) << nom;
    }
    // A null name is refused in the same way as an unknown one.
    EXPECT_THROW(vo.Modifier(1, nullptr, "v"), BDD_MyException::ErreurRequete);
    // The refused calls left the row and the layout as they were: the caption is unchanged and
    // there are still eleven columns.
    EXPECT_EQ(vo.LireCaption(1), "c");
    EXPECT_EQ(vo.CompterColonnes(), 11);
    EXPECT_TRUE(vo.ColonneExiste("effects"));
    // Column names are matched without regard to case, as SQLite itself does.
    EXPECT_TRUE(vo.ColonneExiste("CAPTION"));
    EXPECT_FALSE(vo.AjouterColonne("effects", "TEXT"));  // it exists already
    // The type also becomes part of the statement, so it is checked as well as the name.
    EXPECT_FALSE(vo.AjouterColonne("depth", "INTEGER DEFAULT 1; DROP TABLE VO"));
}

TEST(BddVo, OlderLayoutIsBroughtUpToDate)
{
    vptest::TempDir dossier;
    BDD_Connexion c;
    c.Ouvrir(dossier.file("ancien.vpx").c_str());
    // The table is created by hand because BaseTemporaire would give the present layout. This one
    // has nine columns, without effects and currentEffect, and one row to show what existing
    // layers receive when those columns are added.
    sqlite3_exec(c.base,
                 "CREATE TABLE VO ( id INTEGER PRIMARY KEY, caption TEXT, description TEXT, url TEXT, thumbnail BLOB, "
                 "hidden CHAR, locked CHAR, rgb INTEGER, depth INTEGER);"
                 "INSERT INTO VO (id, caption, depth) VALUES (1, 'a', 0);",
                 nullptr, nullptr, nullptr);
    BDD_VO vo(c.base);
    EXPECT_EQ(vo.CompterColonnes(), 9);
    EXPECT_FALSE(vo.ColonneExiste("effects"));
    EXPECT_EQ(Textes([&] { return vo.LireSansEffets(); }).size(), 9u);
    // The full read names the two absent columns, so it fails here; it works further down, once
    // both have been added.
    EXPECT_THROW(vo.Lire(), BDD_MyException::ErreurRequete);

    // A plain ALTER TABLE would leave NULL in existing rows. Added with these exact type
    // spellings, a TEXT column starts as empty text and an INTEGER column as 0.
    struct Cas {
        const char* colonne;
        const char* type;
        const char* attendu;
    } cas[] = {{"effects", "TEXT", ""}, {"currentEffect", "INTEGER", "0"}};
    for (const Cas& k : cas) {
        EXPECT_TRUE(vo.AjouterColonne(k.colonne, k.type));
        EXPECT_EQ(Valeur(c.base, std::string("SELECT ") + k.colonne + " FROM VO"), k.attendu);
    }
    EXPECT_TRUE(vo.ColonneExiste("effects"));
    EXPECT_EQ(Textes([&] { return vo.Lire(); }).size(), 11u);

    // Any other spelling of a type gives no default.
    BDD_Connexion d;
    d.Ouvrir(dossier.file("ancien2.vpx").c_str());
    sqlite3_exec(d.base, "CREATE TABLE VO (id INTEGER PRIMARY KEY); INSERT INTO VO VALUES (1);", nullptr, nullptr, nullptr);
    BDD_VO vo2(d.base);
    EXPECT_TRUE(vo2.AjouterColonne("currentEffect", "integer"));
    EXPECT_TRUE(vo2.AjouterColonne("effects", "BLOB"));
    // The lower-case "integer" and "BLOB" are accepted as types, but existing rows keep NULL,
    // which Valeur returns as the text "NULL".
    EXPECT_EQ(Valeur(d.base, "SELECT currentEffect FROM VO"), "NULL");
    EXPECT_EQ(Valeur(d.base, "SELECT effects FROM VO"), "NULL");
    EXPECT_FALSE(vo2.AjouterColonne("depth", "VARCHAR(3)"));  // not a type of the schema
}

// ---------------------------------------------------------------- shapes

TEST(BddVop, WritesShapesAndKeepsTheOtherColumns)
{
    BaseTemporaire b;
    BDD_VOP vop(b.base());
    // No match gives a null pointer, and the shared counter nbResultats is set to 0 with it.
    EXPECT_EQ(vop.Chercher(5, 10), nullptr);
    EXPECT_EQ(BDD_Objet::nbResultats, 0);
    // Ecrire creates the shape when the pair (layer 5, time 10) is absent and updates it
    // otherwise. A new row gets its vertex count, vertices and face; depth and both key frame
    // flags stay NULL.
    vop.Ecrire(5, 10, 3, "1,2;3'4;5,6", true);
    EXPECT_EQ(Textes([&] { return vop.Lire(5); }),
              (Lignes{"timeCode = 10", "depth = NULL", "vertexCount = 3", "vertices = 1,2;3'4;5,6", "leftKeyFrame = NULL",
                      "rightKeyFrame = NULL", "face = 1"}));
    EXPECT_EQ(dbtest::TypeDe(b.base(), "vertices", "FROM VOP"), "text");
    EXPECT_EQ(dbtest::TypeDe(b.base(), "vertexCount", "FROM VOP"), "integer");

    vop.ModifierProfondeur(5, 10, 4);
    // The left flag goes to the first time code and the right flag to the second. With 10 given
    // twice, both land in the same row; further down, the call with 3 and 10 changes the left flag
    // of 3 and the right flag of 10.
    vop.ModifierImagesCles(5, '1', 10, 10);
    // Writing over an existing shape must keep the depth 4 and the key frame flags just set.
    // Deleting and inserting the row again would lose them.
    vop.Ecrire(5, 10, 2, "7,8;9,9", false);
    EXPECT_EQ(Textes([&] { return vop.Lire(5); }),
              (Lignes{"timeCode = 10", "depth = 4", "vertexCount = 2", "vertices = 7,8;9,9", "leftKeyFrame = 1",
                      "rightKeyFrame = 1", "face = 0"}));
    EXPECT_EQ(vop.Compter(), 1);

    vop.Ecrire(5, 2, 0, "", false);
    vop.Ecrire(6, 1, 0, "", false);
    // Seven columns for the two shapes of layer 5; the shape of layer 6 is not included. Time
    // codes sort as numbers, so 2 comes before 10, where a text sort would put "10" first.
    const Lignes l = Textes([&] { return vop.Lire(5); });
    ASSERT_EQ(l.size(), 14u);
    EXPECT_EQ(l[0], "timeCode = 2");
    EXPECT_EQ(l[7], "timeCode = 10");
    EXPECT_EQ(vop.Lire(99), nullptr);

    // Layer 5 already has a shape at time 10, so moving the one at 2 there breaks the unique key
    // and throws. The count of 3 shows that neither shape was lost.
    EXPECT_THROW(vop.ModifierTimeCode(5, 2, 10), BDD_MyException::ErreurRequete);
    EXPECT_EQ(vop.Compter(), 3);
    vop.ModifierTimeCode(5, 2, 3);
    EXPECT_EQ(Textes([&] { return vop.Chercher(5, 3); }), Lignes{"timeCode = 3"});
    // A read without rows returns null, so releasing a null result of size 0 must be accepted.
    libererResultat(nullptr, 0);
    // Unlike Ecrire, Inserer does not fall back to an update when the shape exists.
    EXPECT_THROW(vop.Inserer(5, 3), BDD_MyException::ErreurRequete);
    vop.ModifierImagesCles(5, '0', 3, 10);
    EXPECT_EQ(Valeur(b.base(), "SELECT leftKeyFrame FROM VOP WHERE id_VO=5 AND timeCode=3"), "0");
    EXPECT_EQ(Valeur(b.base(), "SELECT rightKeyFrame FROM VOP WHERE id_VO=5 AND timeCode=10"), "0");
    vop.Supprimer(5, 3);
    // Deleting a time code that has no shape is not an error and removes nothing, so 2 of the 3
    // shapes remain.
    vop.Supprimer(5, 333);
    EXPECT_EQ(vop.Compter(), 2);
    EXPECT_THROW(vop.Modifier(5, 10, "vertices='' --", "x"), BDD_MyException::ErreurRequete);
}

TEST(BddVop, FailedShapeWriteChangesNothing)
{
    BaseTemporaire b;
    BDD_VOP vop(b.base());
    vop.Ecrire(1, 1, 3, "a", false);
    // A trigger that refuses new vertices makes the last step of the write fail.
    sqlite3_exec(b.base(), "CREATE TRIGGER refus BEFORE UPDATE OF vertices ON VOP WHEN new.vertices = 'b' "
                           "BEGIN SELECT RAISE(ABORT, 'refus'); END;", nullptr, nullptr, nullptr);
    // The first write meets an existing shape, whose count 3, vertices "a" and face 0 must come
    // back. The second is for a new time code, whose freshly inserted row must disappear. The
    // trigger fires on UPDATE alone, so it also relies on Ecrire inserting the row first and
    // filling in the vertices afterwards.
    EXPECT_THROW(vop.Ecrire(1, 1, 9, "b", true), BDD_MyException::ErreurRequete);
    EXPECT_THROW(vop.Ecrire(1, 2, 9, "b", true), BDD_MyException::ErreurRequete);
    EXPECT_EQ(Textes([&] { return vop.Lire(1); }),
              (Lignes{"timeCode = 1", "depth = NULL", "vertexCount = 3", "vertices = a", "leftKeyFrame = NULL",
                      "rightKeyFrame = NULL", "face = 0"}));
}

// ---------------------------------------------------------------- history

namespace {

// Builds the ten strings expected for one history row, in column order and in the format of
// Textes. The charField line starts from a std::string because adding a char to a literal would
// move the pointer instead of appending the character.
Lignes Rangee(int id, int type, int vo, int frame, const std::string& texte, int entier, int entier2,
              const std::string& blob, char car, long long pointeur)
{
    return {"id = " + std::to_string(id),
            "type = " + std::to_string(type),
            "vo = " + std::to_string(vo),
            "frame = " + std::to_string(frame),
            "textField = " + texte,
            "integerField = " + std::to_string(entier),
            "integerField2 = " + std::to_string(entier2),
            "blobField = " + blob,
            std::string("charField = ") + car,
            "pointerField = " + std::to_string(pointeur)};
}

}  // namespace

TEST(BddHistory, EveryShapeOfRecord)
{
    // A case names one insertion method, calls it, and lists the full rows it must leave,
    // including the default values of the fields it does not set.
    struct Cas {
        const char* nom;
        std::function<void(BDD_HISTORY&)> inserer;
        std::vector<Lignes> rangees;
    };
    // The first argument is the last id in use, not the id to write: 4 gives a pair at 5 and 6,
    // and the lone marker called with 6 gives row 7. In a pair the two rows hold the two sides of
    // a change, so a value may be in the second row alone (texte apres), in the first alone (blob
    // avant), the same in both (entier fixe) or swapped (croises: 3,5 then 5,3). Types -128 and
    // 127 are the limits of a signed 8-bit value.
    const std::vector<Cas> cas = {
        {"marqueur", [](BDD_HISTORY& h) { h.InsererMarqueur(6, 0); }, {Rangee(7, 0, 0, 0, "", 0, 0, "", ' ', 0)}},
        {"texte apres", [](BDD_HISTORY& h) { h.InsererTexteApres(4, 1, "t'x", 3, 10, 20); },
         {Rangee(5, 1, 3, 0, "", 0, 0, "", '.', 0), Rangee(6, 1, 3, 0, "t'x", 10, 20, "", '.', 0)}},
        {"entier fixe", [](BDD_HISTORY& h) { h.InsererEntierFixe(4, 2, 3, 9); },
         {Rangee(5, 2, 3, -1, "", 9, 0, "", ' ', 0), Rangee(6, 2, 3, -1, "", 9, 0, "", ' ', 0)}},
        {"pointeur apres", [](BDD_HISTORY& h) { h.InsererPointeurApres(4, 3, 3, 8, 1234567890123LL); },
         {Rangee(5, 3, 3, 8, "", 0, 0, "", ' ', 0), Rangee(6, 3, 3, 8, "", 0, 0, "", ' ', 1234567890123LL)}},
        {"blob avant", [](BDD_HISTORY& h) { h.InsererBlobAvant(4, 16, 3, 8, 5, "b'lob", -77); },
         {Rangee(5, 16, 3, 8, "", 5, 0, "b'lob", ' ', -77), Rangee(6, 16, 3, 8, "", 0, 0, "", ' ', 0)}},
        {"textes", [](BDD_HISTORY& h) { h.InsererTextes(4, 7, 2, "a'b", "c"); },
         {Rangee(5, 7, 2, 0, "a'b", 0, 0, "", ' ', 0), Rangee(6, 7, 2, 0, "c", 0, 0, "", ' ', 0)}},
        {"etats 10/01", [](BDD_HISTORY& h) { h.InsererEtats(4, 10, 3, true, false, false, true); },
         {Rangee(5, 10, 3, 0, "10", 0, 0, "", ' ', 0), Rangee(6, 10, 3, 0, "01", 0, 0, "", ' ', 0)}},
        {"etats 11/00", [](BDD_HISTORY& h) { h.InsererEtats(4, 10, 3, true, true, false, false); },
         {Rangee(5, 10, 3, 0, "11", 0, 0, "", ' ', 0), Rangee(6, 10, 3, 0, "00", 0, 0, "", ' ', 0)}},
        {"entiers", [](BDD_HISTORY& h) { h.InsererEntiers(4, 11, 3, 1, 2); },
         {Rangee(5, 11, 3, 0, "", 1, 0, "", ' ', 0), Rangee(6, 11, 3, 0, "", 2, 0, "", ' ', 0)}},
        {"croises", [](BDD_HISTORY& h) { h.InsererEntiersCroises(4, 13, 3, 10, 3, 5); },
         {Rangee(5, 13, 3, 10, "", 3, 5, "", ' ', 0), Rangee(6, 13, 3, 10, "", 5, 3, "", ' ', 0)}},
        {"drapeau", [](BDD_HISTORY& h) { h.InsererDrapeau(4, 20, 3, 10, 1, 2, true); },
         {Rangee(5, 20, 3, 10, "", 1, 2, "", '0', 0), Rangee(6, 20, 3, 10, "", 1, 2, "", '1', 0)}},
        {"blobs", [](BDD_HISTORY& h) { h.InsererBlobs(4, 21, 22, 3, 10, 1, "A'", 2, "B"); },
         {Rangee(5, 21, 3, 10, "", 0, 1, "A'", ' ', 0), Rangee(6, 22, 3, 10, "", 0, 2, "B", ' ', 0)}},
        {"type -128", [](BDD_HISTORY& h) { h.InsererEntiers(4, -128, 0, 0, 0); },
         {Rangee(5, -128, 0, 0, "", 0, 0, "", ' ', 0), Rangee(6, -128, 0, 0, "", 0, 0, "", ' ', 0)}},
        {"type 127", [](BDD_HISTORY& h) { h.InsererEntiers(4, 127, 0, 0, 0); },
         {Rangee(5, 127, 0, 0, "", 0, 0, "", ' ', 0), Rangee(6, 127, 0, 0, "", 0, 0, "", ' ', 0)}},
    };
    for (const Cas& c : cas) {
        // A new database for each case keeps ids 5 to 7 free and makes the row count exact.
        BaseTemporaire b;
        BDD_HISTORY h(b.base());
        c.inserer(h);
        EXPECT_EQ(h.Compter(), static_cast<int>(c.rangees.size())) << c.nom;
        for (const Lignes& attendue : c.rangees) {
            // Skips the five characters of "id = " to get the number back from the expected text,
            // so the id is written once per row.
            const int id = std::atoi(attendue[0].c_str() + 5);
            EXPECT_EQ(Textes([&] { return h.Lire(id); }), attendue) << c.nom;
        }
        // The stored kind must not depend on the content: blobField is text even when empty, and
        // pointerField an integer even when it is 0.
        EXPECT_EQ(dbtest::TypeDe(b.base(), "blobField", "FROM HISTORY LIMIT 1"), "text") << c.nom;
        EXPECT_EQ(dbtest::TypeDe(b.base(), "pointerField", "FROM HISTORY LIMIT 1"), "integer") << c.nom;
    }
}

TEST(BddHistory, PairsAreWholeAndRowsGo)
{
    BaseTemporaire b;
    BDD_HISTORY h(b.base());
    EXPECT_EQ(h.Lire(1), nullptr);
    EXPECT_EQ(h.LireIdMax(), 0);
    h.InsererMarqueur(5, 0);  // row 6 is taken
    // The pair would take ids 5 and 6. Row 5 can be written, row 6 collides with the marker, and
    // then row 5 must be undone as well: half a pair would describe a change with one side
    // missing.
    EXPECT_THROW(h.InsererTextes(4, 7, 1, "a", "b"), BDD_MyException::ErreurRequete);
    EXPECT_EQ(h.Lire(5), nullptr) << "the first row of a failed pair stays";
    EXPECT_EQ(h.Compter(), 1);
    // Counting from 6, the pair takes ids 7 and 8.
    h.InsererEntiers(6, 11, 1, 1, 2);
    EXPECT_EQ(h.LireIdMax(), 8);
    // The bound itself is kept: 7 and 8 go, the marker at 6 stays.
    h.SupprimerApres(6);
    EXPECT_EQ(h.Compter(), 1);
    h.Supprimer(6);
    // Deleting the same row twice is allowed; the second call finds nothing to do.
    h.Supprimer(6);
    EXPECT_EQ(h.Compter(), 0);
    h.InsererEntiers(0, 11, 1, 1, 2);
    h.Vider();
    EXPECT_EQ(h.Compter(), 0);
}

// ---------------------------------------------------------------- video

TEST(BddVideo, DescriptionRow)
{
    BaseTemporaire b;
    BDD_VIDEO v(b.base());
    EXPECT_EQ(v.Lire(), nullptr);
    // The nearest float to 29.97 is slightly below it, so six decimals give 29.969999, not
    // 29.970000. The value is still stored as a real number.
    v.Inserer("/v/l'été.mp4", "titre'", 250, 320, 240, 2, 29.97f);
    EXPECT_EQ(Textes([&] { return v.Lire(); }),
              (Lignes{"fullName = /v/l'été.mp4", "titre = titre'", "nbFrames = 250", "width = 320", "height = 240",
                      "fileType = 2", "frameRate = 29.969999"}));
    EXPECT_EQ(dbtest::TypeDe(b.base(), "frameRate", "FROM VIDEO"), "real");
    EXPECT_EQ(dbtest::TypeDe(b.base(), "nbFrames", "FROM VIDEO"), "integer");
    // The full name is unique: a second description of the same file is refused even though its
    // other values differ.
    EXPECT_THROW(v.Inserer("/v/l'été.mp4", "", 1, 1, 1, 1, 1.0f), BDD_MyException::ErreurRequete);

    // These setters take no file name, as the table describes a single video. Changing the full
    // name also changes what Supprimer must be given: the old path then removes nothing and the
    // new one removes the row.
    v.ModifierTitre("autre");
    v.ModifierNbFrames(300);
    v.ModifierNomComplet("/w/x.mp4");
    EXPECT_EQ(Textes([&] { return v.LireTitre(); }), Lignes{"titre = autre"});
    EXPECT_EQ(Valeur(b.base(), "SELECT nbFrames FROM VIDEO"), "300");
    EXPECT_EQ(dbtest::TypeDe(b.base(), "nbFrames", "FROM VIDEO"), "integer");
    EXPECT_THROW(v.Modifier("fullName='' --", "x"), BDD_MyException::ErreurRequete);
    v.Supprimer("/v/l'été.mp4");
    EXPECT_EQ(Valeur(b.base(), "SELECT count(*) FROM VIDEO"), "1");
    v.Supprimer("/w/x.mp4");
    EXPECT_EQ(Valeur(b.base(), "SELECT count(*) FROM VIDEO"), "0");
    v.Inserer("a", "", 1, 1, 1, 1, 30.0f);
    EXPECT_EQ(Valeur(b.base(), "SELECT frameRate FROM VIDEO"), "30.0");
    // Adding the column to a table that already has it throws, so a caller must know the layout is
    // the older one first.
    EXPECT_THROW(v.AjouterFrameRate(), BDD_MyException::ErreurRequete);
}

TEST(BddVideo, FrameRateIsWrittenTheSameInEveryLocale)
{
    BaseTemporaire b;
    BDD_VIDEO v(b.base());
    // The text returned by setlocale may be overwritten by the next call, so it is copied before
    // the locale changes.
    const std::string ancien = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale leaves the locale as it was, so skipping here needs no restoring.
    if (!std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "locale fr_FR.UTF-8 absent";
    char virgule[32];
    // A control: it proves that this locale really writes a comma. Without it the test could pass
    // on a system where the locale changes nothing.
    std::snprintf(virgule, sizeof virgule, "%f", 29.97);
    // The insertion has to run while the French locale is active. The old locale is put back
    // before the checks, so a failed one does not affect later tests.
    v.Inserer("fr", "", 1, 1, 1, 1, 29.97f);
    std::setlocale(LC_ALL, ancien.c_str());
    EXPECT_STREQ(virgule, "29,970000") << "the locale writes a decimal comma";
    EXPECT_EQ(dbtest::TypeDe(b.base(), "frameRate", "FROM VIDEO"), "real");
    EXPECT_EQ(Valeur(b.base(), "SELECT frameRate FROM VIDEO"), "29.969999");
}

TEST(BddVideo, OlderLayoutGetsAFrameRate)
{
    vptest::TempDir dossier;
    BDD_Connexion c;
    c.Ouvrir(dossier.file("ancien.vpx").c_str());
    // The layout without frameRate, holding one row: adding the column must give that existing
    // video the rate 30.0 rather than NULL.
    sqlite3_exec(c.base, "CREATE TABLE VIDEO ( fullName TEXT , titre TEXT, nbFrames INTEGER(8), width INTEGER, "
                         "height INTEGER , fileType INTEGER); INSERT INTO VIDEO VALUES ('a','b',1,2,3,4);",
                 nullptr, nullptr, nullptr);
    BDD_VIDEO v(c.base);
    v.AjouterFrameRate();
    EXPECT_EQ(Valeur(c.base, "SELECT frameRate FROM VIDEO"), "30.0");
}

// ---------------------------------------------------------------- settings

TEST(BddMisc, Settings)
{
    BaseTemporaire b;
    BDD_MISC m(b.base());
    EXPECT_EQ(m.Lire(), nullptr);
    EXPECT_FALSE(m.Existe("k'1"));
    // Ecrire inserts a missing key and replaces the value of an existing one, so the second call
    // leaves a single row for k'1. Inserer throws on a key that exists.
    m.Ecrire("k'1", "v'1");
    EXPECT_TRUE(m.Existe("k'1"));
    m.Ecrire("k'1", "v'2");
    m.Inserer("k2", "a=b; c|d");
    EXPECT_THROW(m.Inserer("k2", "x"), BDD_MyException::ErreurRequete);
    // Keys and values come back as alternating strings. The value with '=', ';' and '|' shows that
    // such characters are kept as plain content.
    EXPECT_EQ(Textes([&] { return m.Lire(); }),
              (Lignes{"key = k'1", "value = v'2", "key = k2", "value = a=b; c|d"}));
    m.MettreAJour("k2", "m");
    EXPECT_EQ(Valeur(b.base(), "SELECT value FROM MISC WHERE key='k2'"), "m");
    m.Modifier("k2", "n'");
    EXPECT_EQ(Valeur(b.base(), "SELECT value FROM MISC WHERE key='k2'"), "n'");
    m.Supprimer("k'1");
    EXPECT_EQ(Valeur(b.base(), "SELECT count(*) FROM MISC"), "1");
}

// ---------------------------------------------------------------- key frames

namespace {

// A key frame table for the tests, whose entries point into its own vector. The vector owns the
// memory, so such a table must not go to seekTableDestroy, which is for those returned by Lire. A
// copy would still point into the vector of the original.
struct TableLocale {
    bdd::SeekTable table{};
    std::vector<bdd::SeekTableEntry> entrees;
    explicit TableLocale(std::vector<bdd::SeekTableEntry> e) : entrees(std::move(e))
    {
        // data() on an empty vector may return a non-null pointer, so null is set explicitly for
        // an empty table.
        table.entries = entrees.empty() ? nullptr : entrees.data();
        table.size = table.capacity = static_cast<int32_t>(entrees.size());
        table.increment = 1024;
    }
};

}  // namespace

TEST(BddIframe, BlobRoundTrip)
{
    BaseTemporaire b;
    BDD_IFRAME f(b.base());
    // An arbitrary non-null marker, never dereferenced: with no row to read, Lire must return
    // SQLITE_DONE and leave the caller's pointer untouched.
    bdd::SeekTable* lue = reinterpret_cast<bdd::SeekTable*>(0x1);
    EXPECT_EQ(f.Lire(&lue), SQLITE_DONE);
    EXPECT_EQ(lue, reinterpret_cast<bdd::SeekTable*>(0x1));

    // The values cover a negative one and one whose eight bytes all differ, so a truncated or
    // reordered field would be noticed. Three entries of 24 bytes make a blob of 72.
    TableLocale t({{0, 12, -1024}, {12, 24, 5000}, {24, 51, 0x0102030405060708LL}});
    EXPECT_EQ(f.Ecrire(&t.table), SQLITE_OK);
    EXPECT_EQ(Valeur(b.base(), "SELECT length(iFrames) FROM IFRAME"), "72");
    // SQL counts bytes from 1, so byte 49 begins the third entry (2 x 24 + 1). Its first field is
    // 24, hexadecimal 18, with the lowest byte first: this fixes the byte order in the file.
    EXPECT_EQ(Valeur(b.base(), "SELECT hex(substr(iFrames, 49, 8)) FROM IFRAME"), "1800000000000000");
    TableLocale autre({{0, 2, 0}});
    EXPECT_EQ(f.Ecrire(&autre.table), SQLITE_OK);  // a second row; the first one is read
    lue = nullptr;
    ASSERT_EQ(f.Lire(&lue), SQLITE_ROW);
    ASSERT_NE(lue, nullptr);
    EXPECT_EQ(lue->size, 3);
    EXPECT_EQ(lue->capacity, 3);
    EXPECT_EQ(lue->increment, 1024);
    EXPECT_EQ(std::memcmp(lue->entries, t.entrees.data(), 72), 0);
    // The table from Lire belongs to the caller. Destroying it sets the pointer to null, and a
    // second call on that null pointer is harmless.
    bdd::seekTableDestroy(&lue);
    EXPECT_EQ(lue, nullptr);
    bdd::seekTableDestroy(&lue);

    f.Vider();
    // 50 bytes hold two whole entries of 24; the 2 bytes left over are ignored, giving a size of
    // 2.
    sqlite3_exec(b.base(), "INSERT INTO IFRAME VALUES (zeroblob(50));", nullptr, nullptr, nullptr);
    ASSERT_EQ(f.Lire(&lue), SQLITE_ROW);
    EXPECT_EQ(lue->size, 2);
    bdd::seekTableDestroy(&lue);

    f.Vider();
    TableLocale vide({});
    EXPECT_EQ(f.Ecrire(&vide.table), SQLITE_OK);
    // An empty table is stored as a row holding NULL. Reading it still returns SQLITE_ROW with a
    // table of size 0 that has to be destroyed, unlike an IFRAME without rows.
    EXPECT_EQ(dbtest::TypeDe(b.base(), "iFrames", "FROM IFRAME"), "null");
    ASSERT_EQ(f.Lire(&lue), SQLITE_ROW);
    EXPECT_EQ(lue->size, 0);
    EXPECT_EQ(lue->entries, nullptr);
    bdd::seekTableDestroy(&lue);

    // This class reports failures through SQLite result codes, where the other table classes
    // throw.
    EXPECT_NE(f.CreerTable(), SQLITE_DONE);  // it exists
    EXPECT_EQ(f.Ecrire(nullptr), SQLITE_MISUSE);
}

TEST(BddIframe, TableCreationAndMissingTable)
{
    vptest::TempDir dossier;
    BDD_Connexion c;
    c.Ouvrir(dossier.file("x.vpx").c_str());
    BDD_IFRAME f(c.base);
    bdd::SeekTable* lue = nullptr;
    // The failed write also prints its reason on the error stream. The capture must start before
    // the call, and GetCapturedStderr ends it.
    testing::internal::CaptureStderr();
    TableLocale t({{0, 2, 0}});
    EXPECT_NE(f.Ecrire(&t.table), SQLITE_OK);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot prepare statement: no such table: IFRAME"),
              std::string::npos);
    EXPECT_NE(f.Lire(&lue), SQLITE_ROW);
    // Creation returns the code of a finished statement, SQLITE_DONE, not SQLITE_OK. After it the
    // same write succeeds.
    EXPECT_EQ(f.CreerTable(), SQLITE_DONE);
    EXPECT_EQ(f.Ecrire(&t.table), SQLITE_OK);
}

TEST(BddIframe, TablesAreCheckedBeforeUse)
{
    // An entry holds a first id, the id where it ends and a time stamp. The end of one must equal
    // the start of the next (10 then 12 is a gap), ids and stamps must strictly increase, and
    // negative ids are refused, including -1 as an unfinished end. For 24 frames the last end may
    // be 25 but not 26; a frame count of 0 lifts that limit, so 1000 passes. An empty table is
    // valid.
    struct Cas {
        const char* nom;
        std::vector<bdd::SeekTableEntry> entrees;
        int64_t nbFrames;
        bool valide;
    } cas[] = {
        {"bonne", {{0, 12, 0}, {12, 25, 100}}, 24, true},
        {"sans borne", {{0, 12, 0}, {12, 1000, 100}}, 0, true},
        {"vide", {}, 24, true},
        {"ids egaux", {{0, 12, 0}, {0, 25, 100}}, 24, false},
        {"ids decroissants", {{12, 0, 0}, {0, 25, 100}}, 24, false},
        {"horodatages egaux", {{0, 12, 5}, {12, 25, 5}}, 24, false},
        {"trou", {{0, 10, 0}, {12, 25, 100}}, 24, false},
        {"negatif", {{-1, 12, 0}, {12, 25, 100}}, 24, false},
        {"non terminee", {{0, 12, 0}, {12, -1, 100}}, 24, false},
        {"au-dela", {{0, 12, 0}, {12, 26, 100}}, 24, false},
    };
    for (const Cas& c : cas) {
        TableLocale t(c.entrees);
        std::string raison;
        // The reason is shown on a mismatch, telling which rule decided.
        EXPECT_EQ(bdd::VerifierTableImagesCles(&t.table, c.nbFrames, &raison), c.valide) << c.nom << ": " << raison;
    }
    // A null table is invalid, unlike an empty one, and the reason argument may be left out.
    EXPECT_FALSE(bdd::VerifierTableImagesCles(nullptr, 0));
}
