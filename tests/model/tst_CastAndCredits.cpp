/*
 * Checks the cast and credit model classes against the template collection, with init and cleanup
 * giving every test function a freshly opened ModelFixture. Single records such as Actor, Credit
 * and CreditedPeople are saved and looked up, then checked by direct SQL or through the list
 * classes and the Filmer queries. A QueryResult is read as number or text of column, then row. Two
 * data-driven tests cover turning a comma-separated name list into credits and decoding HTML
 * character references.
 */
#include "ModelFixture.h"
#include "model/Actor.h"
#include "model/Credit.h"
#include "model/CreditedPeople.h"
#include "model/Filmer.h"
#include "model/HtmlEntities.h"

#include <QTest>

using namespace kestrova;

class tst_CastAndCredits : public QObject {
    Q_OBJECT

    ModelFixture m;

    // Each person gets online id Z<id> and IMDb id nm<id>; a failing QVERIFY here only returns
    // from this helper, so the calling test goes on.
    void addPerson(qint32 id, const QString& name) {
        CreditedPeople p(*m.db);
        QVERIFY(p.Insert(id, name, QStringLiteral("Z%1").arg(id), QStringLiteral("nm%1").arg(id)));
    }

private slots:
    void init() { m.open(); }
    void cleanup() { m.close(); }

    void actorSaveFindAndRename() {
        Actor a(*m.db);
        // An empty table gives 1 as the next number; with Ny set to true, Save inserts a new row.
        QCOMPARE(a.GetNextAvailableNumber(), 1);
        a.ActNyttNamn = QStringLiteral("Peter O'Toole");
        a.IMDbID = QStringLiteral("nm0000564");
        a.Importance = 3;
        a.Ny = true;
        QVERIFY(a.Save());
        QCOMPARE(m.db->scalar(QStringLiteral("SELECT ActNamn FROM Skadespelare")).toString(),
                 QStringLiteral("Peter O'Toole"));

        // Finns matches the name without regard to case, apostrophe included, loads the stored
        // fields and clears RoleText, which held "stale".
        Actor found(*m.db);
        found.RoleText = QStringLiteral("stale");
        QVERIFY(found.Finns(QStringLiteral("PETER o'toole")));
        QCOMPARE(found.ActID, 1);
        QCOMPARE(found.Importance, 3);
        QVERIFY(found.RoleText.isEmpty());

        // With Ny false, Save updates row 1 and stores ActNyttNamn as the new ActNamn; Remove then
        // reports one deleted row.
        found.ActNyttNamn = QStringLiteral("Peter O'Toole Jr.");
        found.IMDbID = QStringLiteral("nm1");
        found.Ny = false;
        QVERIFY(found.Save());
        Actor byId(*m.db);
        QVERIFY(byId.FinnsID(1));
        QCOMPARE(byId.ActNamn, QStringLiteral("Peter O'Toole Jr."));
        QCOMPARE(byId.Remove(), 1);
        QVERIFY(!byId.FinnsID(1));
    }

    void castOrderAndRoles() {
        m.db->executeScript(QStringLiteral("INSERT INTO Skadespelare(ActID,ActNamn,ActImportance) VALUES "
                                           "(5,'Bo',2),(3,'Ann',2),(9,'Cid',7)"));
        Actor a(*m.db);
        // Each call links an actor to film 1; SaveRole then sets the role text of actor 3 on film
        // 1.
        a.KonvSparaRad(5, 1, QStringLiteral("x"));
        a.KonvSparaRad(3, 1, QStringLiteral("y"));
        a.KonvSparaRad(9, 1, QStringLiteral("z"));
        a.SaveRole(1, 3, QStringLiteral("Ann's role"));
        // The cast is ordered by importance, highest first, then by actor number: 9 with
        // importance 7, then 3 and 5, both at 2.
        const QueryResult cast = Filmer(*m.db).HämtaSkådespelare(1);
        QCOMPARE(cast.number(0, 0), 9); // most important first
        QCOMPARE(cast.number(0, 1), 3); // same importance: lower actor number first
        QCOMPARE(cast.number(0, 2), 5);
        QCOMPARE(cast.text(2, 1), QStringLiteral("Ann's role"));

        Actors actors(*m.db);
        // This list is sorted by name instead, so Ann comes first; each of the two clearing calls
        // reports the three rows it removed.
        const QueryResult byName = actors.GetActorsWithMovieNr(1);
        QCOMPARE(byName.text(1, 0), QStringLiteral("Ann"));
        QCOMPARE(actors.HämtaSkådespelarna().rowCount(), 3);
        QCOMPARE(a.KonvTömRader(), 3);
        QCOMPARE(actors.TömSkådespelare(), 3);
    }

    void actorLists() {
        Actors actors(*m.db);
        // Add and AddIMDb fill separate lists: Item finds an entry by the key given last to Add,
        // ItemIMDb finds one by IMDb id, and each count covers only its own list.
        actors.Add(1, QStringLiteral("Ann"), QStringLiteral("Lead"), QStringLiteral("k"));
        actors.Add(2, QStringLiteral("Bo"), QString());
        actors.AddIMDb(QStringLiteral("Cid"), QStringLiteral("r"), QStringLiteral("nm7"),
                       QStringLiteral("any"));
        actors.AddIMDb(QStringLiteral("Dan"), QStringLiteral("r"), QStringLiteral("nm8"));
        QCOMPARE(actors.Count(), 2);
        QCOMPARE(actors.Item(QStringLiteral("k")).RoleText, QStringLiteral("Lead"));
        QCOMPARE(actors.CountIMDb(), 2);
        QCOMPARE(actors.ItemIMDb(QStringLiteral("nm7")).ActNamn, QStringLiteral("Cid"));
    }

    void availableIdPassesTheList() {
        addPerson(1, QStringLiteral("P"));
        Credit c(*m.db);
        QCOMPARE(c.GetAvailableID(), 1);
        QVERIFY(c.Insert(12, 1, 1, 1, QString()));
        Credits credits(*m.db);
        credits.Add(12, 1, 1, 1, QString(), QString(), QString());
        credits.Add(13, 1, 2, 1, QString(), QString(), QString());
        // The list's next id 13 follows the table's highest id 12; ConsiderAvailableIDInCollection
        // steps past ids the list already holds, so 13 becomes 14, while 20 is free and comes back
        // unchanged.
        QCOMPARE(credits.GetAvailableID(), 13);
        QCOMPARE(credits.ConsiderAvailableIDInCollection(credits.GetAvailableID()), 14);
        QCOMPARE(credits.ConsiderAvailableIDInCollection(20), 20);
    }

    void temporaryRowsAreNeverListed() {
        addPerson(1, QStringLiteral("Ann"));
        Credit c(*m.db);
        c.Insert(1, 5, 3, 1, QStringLiteral("it's"));
        // A temporary row is stored on the film number plus TemporaryCreditOffset, so
        // GetCredits(5) returns only credits 1 and 3.
        c.Insert(2, 5 + TemporaryCreditOffset, 1, 1, QString());
        c.Insert(3, 5, 1, 1, QString());
        const QueryResult r = Filmer(*m.db).GetCredits(5);
        QCOMPARE(r.rowCount(), 2);
        QCOMPARE(r.number(2, 0), 1); // by credit type
        // Column 5 holds the credit type's name, column 6 the person's name and column 4 the
        // comment, with its apostrophe kept.
        QCOMPARE(r.text(5, 0), QStringLiteral("Directed by"));
        QCOMPARE(r.text(6, 0), QStringLiteral("Ann"));
        QCOMPARE(r.text(4, 1), QStringLiteral("it's"));

        // A person named only by a temporary row still counts as used.
        addPerson(2, QStringLiteral("Bo"));
        c.Insert(4, 6 + TemporaryCreditOffset, 1, 2, QString());
        CreditedPeople p(*m.db);
        QVERIFY(p.IsCreditedPersonUsed(2));
        // ClearAllTemporary drops only the offset rows, so person 2 is unused again while film 5
        // keeps its credits.
        QVERIFY(c.ClearAllTemporary());
        QVERIFY(!p.IsCreditedPersonUsed(2));
        QVERIFY(c.FinnsCreditPaFilm(5));
        QVERIFY(!c.FinnsCreditPaFilm(5 + TemporaryCreditOffset));
    }

    void creditRecord() {
        addPerson(1, QStringLiteral("Ann O'Hara"));
        Credit c(*m.db);
        c.Insert(1, 5, 3, 1, QStringLiteral("novel"));
        // FinnsCredit needs the film, the credit type and the full person name to match, with the
        // name compared without regard to case.
        QVERIFY(c.FinnsCredit(5, 3, QStringLiteral("ann o'hara")));
        QVERIFY(!c.FinnsCredit(5, 3, QStringLiteral("A. O'Hara")));
        QVERIFY(!c.FinnsCredit(5, 1, QStringLiteral("Ann O'Hara")));
        // Update rewrites every field of credit 1 and moves it to film 6; ClearForID takes that
        // film number.
        c.Update(1, 6, 4, 1, QStringLiteral("it's new"));
        Credit loaded(*m.db);
        QVERIFY(loaded.Finns(1));
        QCOMPARE(loaded.FilmNr, 6);
        QCOMPARE(loaded.CreditTypeID, 4);
        QCOMPARE(loaded.Comment, QStringLiteral("it's new"));
        QVERIFY(c.ClearForID(6));
        QVERIFY(!loaded.Finns(1));
    }

    void creditedPeople() {
        CreditedPeople p(*m.db);
        QCOMPARE(p.GetAvailableID(), 1);
        // Insert takes the online id third, Update the IMDb id third.
        p.Insert(1, QStringLiteral("Åsa"), QStringLiteral("Z1"), QStringLiteral("nm1"));
        QVERIFY(p.Finns(1));
        QCOMPARE(p.ZEMAbID, QStringLiteral("Z1"));
        QCOMPARE(p.IMDbID, QStringLiteral("nm1"));
        p.Update(1, QStringLiteral("Åsa B"), QStringLiteral("nm2"), QStringLiteral("Z2"));
        // The lookup ignores case beyond ASCII, so "åsa b" finds "Åsa B"; the ids read back
        // confirm the swapped argument order of Update.
        QVERIFY(p.FinnsMedNamn(QStringLiteral("åsa b")));
        QCOMPARE(p.IMDbID, QStringLiteral("nm2"));
        QVERIFY(p.Finns(1));
        QCOMPARE(p.ZEMAbID, QStringLiteral("Z2"));

        Credits credits(*m.db);
        credits.Add(1, 1, 1, 1, QString(), QString(), QStringLiteral("old name"));
        // RefreshCollection replaces each entry's stored name, here "old name", with the current
        // one from CreditedPeople; the list is keyed by the credit id as text.
        credits.RefreshCollection();
        QCOMPARE(credits.Item(QStringLiteral("1")).CreditedPeopleName, QStringLiteral("Åsa B"));

        QCOMPARE(CreditedPeoples(*m.db).GetCreditedPeople().text(1, 0), QStringLiteral("Åsa B"));
        QVERIFY(p.Delete(1));
        QVERIFY(!p.Finns(1));
    }

    void addCreditsFromText_data() {
        QTest::addColumn<QString>("names");
        QTest::addColumn<QStringList>("people");
        // Names are split at commas, trimmed and blank pieces dropped, and each name that is kept
        // yields one credit.
        QTest::newRow("comma and blank") << "Ann, Bo" << QStringList{"Ann", "Bo"};
        QTest::newRow("comma alone") << "Ann,Bo" << QStringList{"Ann", "Bo"};
        QTest::newRow("trailing comma") << "Ann," << QStringList{"Ann"};
        QTest::newRow("one name") << "  O'Neil " << QStringList{"O'Neil"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("blank between commas") << "Ann, ,Bo" << QStringList{"Ann", "Bo"};
        // A name that matches a stored person without regard to case reuses that person, so the
        // credit shows "Known" and not "KNOWN".
        QTest::newRow("known person, other case") << "KNOWN, New" << QStringList{"Known", "New"};
    }
    void addCreditsFromText() {
        QFETCH(QString, names);
        QFETCH(QStringList, people);
        addPerson(1, QStringLiteral("Known"));
        // The arguments after the text are credit type 10 and film 7; the return value is the
        // number of credits added, which also equals film 7's row count.
        QCOMPARE(AddCreditsFromText(*m.db, names, 10, 7, QStringLiteral("Z"), QStringLiteral("nm")),
                 people.size());
        const QueryResult r = Filmer(*m.db).GetCredits(7);
        QCOMPARE(r.rowCount(), people.size());
        QStringList got;
        for (int row = 0; row < r.rowCount(); ++row) {
            QCOMPARE(r.number(2, row), 10);
            got << r.text(6, row);
        }
        got.sort();
        people.sort();
        QCOMPARE(got, people);
        // A person found by name is not added again.
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM CreditedPeople WHERE crepName=?"),
                         {QStringLiteral("known")}),
                 1);
    }

    void decodeHtmlEntities_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        // Only &amp; and numeric references from 33 to 255 are decoded; 128 to 159 take their
        // Windows-1252 characters, and other named references stay as written.
        QTest::newRow("amp") << "Tom &amp; Jerry"
                             << "Tom & Jerry";
        QTest::newRow("e acute") << "Ren&#233;e"
                                 << "Renée";
        QTest::newRow("euro from 128") << "&#128;5"
                                       << "€5";
        QTest::newRow("Windows-1252 150") << "a&#150;b"
                                          << "a–b";
        QTest::newRow("no-break space") << "a&#160;b"
                                        << "a b";
        QTest::newRow("apostrophe") << "O&#39;Neil"
                                    << "O'Neil";
        // &amp; is decoded before the numeric references, so the & it yields starts a reference
        // that is then decoded as well.
        QTest::newRow("amp before a reference") << "&amp;#233;"
                                                << "é";
        QTest::newRow("below 33 stays") << "&#10;"
                                        << "&#10;";
        QTest::newRow("above 255 stays") << "&#256;"
                                         << "&#256;";
        QTest::newRow("named stays") << "&lt;"
                                     << "&lt;";
        QTest::newRow("plain") << "Plain"
                               << "Plain";
    }
    void decodeHtmlEntities() {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(DecodeHtmlEntities(text), decoded);
    }

    void imdbCreditsAreDecoded() {
        Credits credits(*m.db);
        // AddIMDbItem decodes the name as it stores it and fills only the IMDb list, which leaves
        // Count at 0.
        credits.AddIMDbItem(1, QStringLiteral("Fran&#231;ois"), QStringLiteral("nm5"));
        QCOMPARE(credits.CountIMDb(), 1);
        QCOMPARE(credits.ItemIMDb(0).CreditedPeopleName, QStringLiteral("François"));
        QCOMPARE(credits.Count(), 0);
    }
};

// QTEST_GUILESS_MAIN runs these tests with a core application only, since they create no widgets.
QTEST_GUILESS_MAIN(tst_CastAndCredits)
#include "tst_CastAndCredits.moc"
