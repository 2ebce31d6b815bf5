/*
 * Tests the small lookup tables and their list classes, such as tape types, people, media,
 * regions, formats, subtitles and dubbings. It checks next-number rules, case-blind lookup by
 * name, renames, removal and the System flag on template rows. It also covers the conversion
 * inserts and the row counts of each list read. Each test function starts from a freshly opened
 * fixture database whose template rows supply the expected counts. Records are inserted through
 * the insert helper, read back with Finns or the list queries, and sometimes checked with raw SQL
 * on m.db.
 */
#include "ModelFixture.h"
#include "model/Aldersgrans.h"
#include "model/Bandlangd.h"
#include "model/Bandtyp.h"
#include "model/Bildformat.h"
#include "model/Dubbning.h"
#include "model/Edition.h"
#include "model/Forfattare.h"
#include "model/Ljudformat.h"
#include "model/Media.h"
#include "model/MediaTyp.h"
#include "model/Person.h"
#include "model/Region.h"
#include "model/SpokenLanguage.h"
#include "model/Undertext.h"
#include "store/KestrovaError.h"

#include <QTest>

using namespace kestrova;

class tst_Lookups : public QObject {
    Q_OBJECT

    ModelFixture m;

    // Takes the record by value so each call works on a fresh object. Setting Ny selects the
    // insert branch of Save, with NyttNamn as the stored name.
    template <class Record> void insert(Record r, qint32 id, const QString& name) {
        r.ID = id;
        r.NyttNamn = name;
        r.Ny = true;
        QVERIFY(r.Save());
    }

private slots:
    void init() { m.open(); }
    void cleanup() { m.close(); }

    void nextNumberFollowsTheHighestKey() {
        Bandtyp t(*m.db);
        // An empty table gives 1. After 1, 2 and 7 the result is the highest key plus one (8), not
        // the first gap (3).
        QCOMPARE(t.GetNextAvailableNumber(), 1);
        for (int id : {1, 2, 7})
            insert(Bandtyp(*m.db), id, QStringLiteral("T%1").arg(id));
        QCOMPARE(t.GetNextAvailableNumber(), 8);
        QCOMPARE(t.ID, 8);
        // The same rule on a table whose template rows are reserved.
        Media media(*m.db);
        // The media template holds six rows, as HämtaMedia shows below, and the next number still
        // follows the highest key.
        QCOMPARE(media.GetNextAvailableNumber(), 7);
    }

    void findByNameIgnoresCase() {
        insert(Person(*m.db), 3, QStringLiteral("Åsa O'Hara"));
        Person p(*m.db);
        // Case folding covers non-ASCII letters (Å and å), and a successful find loads ID and the
        // stored spelling into Namn.
        QVERIFY(p.Finns(QStringLiteral("åsa o'hara")));
        QCOMPARE(p.ID, 3);
        QCOMPARE(p.Namn, QStringLiteral("Åsa O'Hara"));
        // Doubling the apostrophe finds nothing, so the name is matched exactly as given.
        QVERIFY(!p.Finns(QStringLiteral("Åsa O''Hara")));
        // A duplicate check by name sees the row whatever the capitals.
        Person dup(*m.db);
        // A fresh record finds the row under any capitals, which is what a duplicate check before
        // an insert relies on.
        QVERIFY(dup.Finns(QStringLiteral("ÅSA O'HARA")));
    }

    void renameKeepsTheKey() {
        insert(Bandtyp(*m.db), 5, QStringLiteral("E-180"));
        // A movie row that points at key 5 shows whether the rename keeps the key that other
        // tables refer to.
        m.db->execute(QStringLiteral("INSERT INTO Filmer(MovFilmNr,MovBatID) VALUES (1,5)"));
        Bandtyp t(*m.db);
        QVERIFY(t.Finns(QStringLiteral("E-180")));
        t.NyttNamn = QStringLiteral("E-240 'long'");
        // Ny set to false makes Save rename the row named Namn to NyttNamn.
        t.Ny = false;
        QVERIFY(t.Save());
        Bandtyp found(*m.db);
        QVERIFY(found.Finns(QStringLiteral("E-240 'long'")));
        QCOMPARE(found.ID, 5);
        QVERIFY(!found.Finns(QStringLiteral("E-180")));
        // The join still resolves through key 5 and now yields the new name.
        QCOMPARE(
            m.db->scalar(QStringLiteral("SELECT BatNamn FROM Filmer LEFT JOIN Bandtyper ON MovBatID=BatID"))
                .toString(),
            QStringLiteral("E-240 'long'"));
        // A rename of a row that is not there changes nothing.
        t.Namn = QStringLiteral("missing");
        // No row carries the name "missing", so the update touches nothing and Save reports false.
        QVERIFY(!t.Save());
    }

    void removeByName() {
        insert(Åldersgräns(*m.db), 1, QStringLiteral("PG-13"));
        insert(Åldersgräns(*m.db), 2, QStringLiteral("R"));
        Åldersgräns a(*m.db);
        QVERIFY(a.Finns(QStringLiteral("pg-13")));
        // Remove deletes only the row that Finns loaded. The other age limit stays, giving a count
        // of 1.
        QCOMPARE(a.Remove(), 1);
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM Aldersgranser")), 1);
    }

    void systemFlag_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reservedName");
        QTest::newRow("media") << "media"
                               << "DivX";
        QTest::newRow("region") << "region"
                                << "2 - Europe";
        QTest::newRow("picture format") << "picture"
                                        << "Widescreen";
        QTest::newRow("audio format") << "audio"
                                      << "Dolby Digital 5.1";
    }
    void systemFlag() {
        QFETCH(QString, kind);
        QFETCH(QString, reservedName);
        // Builds a fresh record of the kind under test, so the same steps run against each table
        // through the common LookupRecord interface.
        const auto make = [&]() -> std::unique_ptr<LookupRecord> {
            if (kind == u"media")
                return std::make_unique<Media>(*m.db);
            if (kind == u"region")
                return std::make_unique<Region>(*m.db);
            if (kind == u"picture")
                return std::make_unique<Bildformat>(*m.db);
            return std::make_unique<Ljudformat>(*m.db);
        };
        // The template's reserved row carries the flag.
        auto reserved = make();
        QVERIFY(reserved->Finns(reservedName));
        // Reserved names come from the template with System set.
        QVERIFY(reserved->System);
        // A row the user adds does not.
        auto user = make();
        // Taking the next number sets ID on the record before the insert.
        user->GetNextAvailableNumber();
        user->NyttNamn = QStringLiteral("Mine");
        user->Ny = true;
        QVERIFY(user->Save());
        auto found = make();
        // Preset to true so the check below proves that Finns overwrites the flag from the row.
        found->System = true;
        QVERIFY(found->Finns(QStringLiteral("mine")));
        QVERIFY(!found->System);
        // The conversion's insert sets the flag for reserved names only.
        QVERIFY(reserved->KonvTöm() > 0);
        // After KonvTöm empties the table, which removes template rows and so returns more than
        // zero, KonvSpara inserts with explicit keys. It sets System only when the name is one of
        // the reserved names.
        auto conv = make();
        conv->ID = 1;
        conv->NyttNamn = reservedName;
        QVERIFY(conv->KonvSpara());
        auto other = make();
        other->ID = 2;
        other->NyttNamn = QStringLiteral("Own");
        QVERIFY(other->KonvSpara());
        auto check = make();
        QVERIFY(check->Finns(reservedName));
        QVERIFY(check->System);
        QVERIFY(check->Finns(QStringLiteral("Own")));
        QVERIFY(!check->System);
    }

    void listReadsKeepTheTableOrder() {
        Bandtyper tapes(*m.db);
        // An empty table gives an empty result, not a failure.
        QVERIFY(tapes.HämtaBandtyper().isEmpty());
        insert(Bandtyp(*m.db), 2, QStringLiteral("b"));
        insert(Bandtyp(*m.db), 1, QStringLiteral("A"));
        const QueryResult r = tapes.HämtaBandtyper();
        QCOMPARE(r.rowCount(), 2);
        QCOMPARE(r.text(0, 0), QStringLiteral("A")); // name first, ordered by name without regard to case
        // Column 0 holds the name and column 1 the key, so "A" carries key 1.
        QCOMPARE(r.number(1, 0), 1);
        QCOMPARE(r.text(0, 1), QStringLiteral("b"));

        Medium media(*m.db);
        const QueryResult types = media.HämtaMediaTyp();
        // Unlike the tape list, the media lists put the key column first.
        QCOMPARE(types.columnNames().first(), QStringLiteral("MetID")); // key first
        QCOMPARE(types.text(1, 0), QStringLiteral("Blu-ray"));
        QCOMPARE(media.HämtaMedia().rowCount(), 6);
        QCOMPARE(media.HämtaMediaFil().columnNames().first(), QStringLiteral("MefID"));
        QCOMPARE(media.HämtaMediaCodec().columnNames().first(), QStringLiteral("MecID"));

        Editions editions(*m.db);
        const QueryResult e = editions.GetEditions();
        QCOMPARE(e.text(1, 0), QStringLiteral("Standard Edition")); // the highest editionSort first
        QCOMPARE(e.text(1, 1), QStringLiteral("Anniversary Edition"));

        // Clearing returns the number of rows deleted, here the two inserted above.
        QCOMPARE(tapes.TömBandtyper(), 2);
        QVERIFY(tapes.HämtaBandtyper().isEmpty());
    }

    void listCollection() {
        Personer people(*m.db);
        // The fourth argument is the key for later lookups. The bool appears as Ny on the stored
        // entry.
        people.Add(1, QStringLiteral("Ann"), false, QStringLiteral("a"));
        people.Add(2, QStringLiteral("Bo"), true);
        QCOMPARE(people.Count(), 2);
        // Lookup by key ignores case, so "A" finds the entry added under "a".
        QCOMPARE(people.Item(QStringLiteral("A")).Namn, QStringLiteral("Ann"));
        QVERIFY(people.Item(1).Ny);
        // A second entry under an existing key, even with a different name, throws instead of
        // being ignored.
        QVERIFY_THROWS_EXCEPTION(KestrovaError,
                                 people.Add(3, QStringLiteral("C"), false, QStringLiteral("a")));
        // Index 5 is past the two entries, so Item throws.
        QVERIFY_THROWS_EXCEPTION(KestrovaError, people.Item(5));
        people.Remove(QStringLiteral("a"));
        // Removing by key shifts the remaining entry down to index 0.
        QCOMPARE(people.Item(0).Namn, QStringLiteral("Bo"));
    }

    void subtitleAndLanguageRows() {
        insert(Undertext(*m.db), 4, QStringLiteral("Svenska"));
        Undertext u(*m.db);
        // FinnsID loads Namn along with the match, and a missing key returns false.
        QVERIFY(u.FinnsID(4));
        QCOMPARE(u.Namn, QStringLiteral("Svenska"));
        QVERIFY(!u.FinnsID(5));
        u.KonvSparaUndertextRad(4, 1);
        u.KonvSparaUndertextRad(4, 1);
        u.KonvSparaRad(4, 2);
        // The repeated (4, 1) pair is stored once, so the two distinct pairs give 2 rows.
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM UndertexterRad")), 2);

        Dubbning d(*m.db);
        d.KonvSparaRad(6, 1);
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM DubbningarRad")), 1);
        // KonvTömRader returns the number of dubbing rows deleted.
        QCOMPARE(d.KonvTömRader(), 1);

        insert(Dubbning(*m.db), 6, QStringLiteral("English"));
        SpokenLanguages langs(*m.db);
        // The spoken-language list reads the dubbing table, so the name just inserted there is
        // listed.
        QCOMPARE(langs.HämtaSpokenLanguages().text(0, 0), QStringLiteral("English"));
    }

    void mediaListsForTheConversion() {
        Media media(*m.db);
        // The conversion first empties the template media types, which returns 12 deleted rows.
        QCOMPARE(media.ClearMediaType(), 12);
        media.InsertMediaType(1, QStringLiteral("DVD"));
        media.ClearMediaFile();
        media.InsertMediaFile(2, QStringLiteral("AVI"));
        media.ClearMediaCodec();
        media.InsertMediaCodec(3, QStringLiteral("XviD"));
        MediaTyp type(*m.db);
        QVERIFY(type.Finns(QStringLiteral("dvd")));
        QCOMPARE(type.ID, 1);
        QVERIFY(!type.Finns(QStringLiteral("VHS")));
        // These two checks compare the value returned with the keys given to the inserts (2 and
        // 3).
        QCOMPARE(m.count(QStringLiteral("SELECT MefID FROM MediaFil WHERE MefNamn='AVI'")), 2);
        QCOMPARE(m.count(QStringLiteral("SELECT MecID FROM MediaCodec")), 3);
    }

    void everyTableIsServed() {
        // One insert and find per remaining member, so a wrong table or column name shows.
        insert(Bandlängd(*m.db), 1, QStringLiteral("180"));
        // Row counts below come from the template: 3 regions, 2 picture formats and 8 audio
        // formats. The other tables start empty.
        insert(Författare(*m.db), 1, QStringLiteral("Writer"));
        QVERIFY(Bandlängder(*m.db).HämtaBandlängder().rowCount() == 1);
        QVERIFY(Författarna(*m.db).HämtaFörfattarna().rowCount() == 1);
        QVERIFY(Åldersgränser(*m.db).HämtaÅldersgränser().isEmpty());
        QCOMPARE(Regioner(*m.db).HämtaRegioner().rowCount(), 3);
        QCOMPARE(Bildformaten(*m.db).HämtaBildformaten().rowCount(), 2);
        QCOMPARE(Ljudformaten(*m.db).HämtaLjudformaten().rowCount(), 8);
        QVERIFY(Undertexter(*m.db).HämtaUndertexter().isEmpty());
        QVERIFY(Dubbningar(*m.db).HämtaDubbningar().isEmpty());
        QVERIFY(Personer(*m.db).HämtaPersoner().isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_Lookups)
#include "tst_Lookups.moc"
