/*
 * Tests genre records and the system settings row against the database that ModelFixture provides,
 * which is opened before each test function and closed after it. The tests rely on the template
 * rows that open() provides: 25 system genres, with genre 1 among them, and one System row holding
 * default captions and the version. User genres are added through the userGenre helper. Checks
 * then go through Genre, Genres or System, or through raw SQL on m.db, which sets up cases that
 * the model classes cannot produce themselves.
 */
#include "ModelFixture.h"
#include "model/Genre.h"
#include "model/System.h"

#include <QTest>

using namespace kestrova;

class tst_GenresAndSystem : public QObject {
    Q_OBJECT

    ModelFixture m;

    // Inserts one user genre with an explicit key. QVERIFY returns only from this helper on
    // failure, so the calling test goes on running, but the failure is still recorded.
    void userGenre(qint32 id, const QString& name, bool enabled = true) {
        Genre g(*m.db);
        g.ID = id;
        g.Name = name;
        g.Enabled = enabled;
        QVERIFY(g.SaveNew());
    }

private slots:
    void init() { m.open(); }
    void cleanup() { m.close(); }

    void userGenresNumberFromHundred() {
        Genre g(*m.db);
        // User genres start at 100 even though template genres already exist. After 100, 101 and
        // 105 the next number is the highest key plus one (106), not the first gap (102).
        QCOMPARE(g.GetNextAvailableNumber(), 100);
        for (int id : {100, 101, 105})
            userGenre(id, QStringLiteral("G%1").arg(id));
        QCOMPARE(g.GetNextAvailableNumber(), 106);
        // GetNextAvailableNumber also stores the number it returns in ID, ready for SaveNew.
        QCOMPARE(g.ID, 106);
    }

    void addUnderOneKeyKeepsOne() {
        Genres list(*m.db);
        list.Add(5, QStringLiteral("Comedy"), QStringLiteral("5"));
        // A keyed Add with a key that is already present returns the existing entry and keeps its
        // first name.
        Genre& again = list.Add(5, QStringLiteral("Comedy again"), QStringLiteral("5"));
        QCOMPARE(list.Count(), 1);
        QCOMPARE(again.Name, QStringLiteral("Comedy"));
        // Add without a key string appends every time, so the two calls bring the count from 1 to
        // 3.
        list.Add(5, QStringLiteral("Comedy"));
        list.Add(5, QStringLiteral("Comedy"));
        QCOMPARE(list.Count(), 3);
        list.ClearCollection();
        QCOMPARE(list.Count(), 0);
    }

    void saveFindUpdateRemove() {
        userGenre(100, QStringLiteral("Children's"));
        Genre g(*m.db);
        // The name is matched without regard to case, and the row's ID, System and Enabled flags
        // are loaded into g.
        QVERIFY(g.FinnsMedNamn(QStringLiteral("CHILDREN'S")));
        QCOMPARE(g.ID, 100);
        QVERIFY(!g.System);
        QVERIFY(g.Enabled);
        g.Name = QStringLiteral("Kids' own");
        g.Enabled = false;
        QVERIFY(g.Update());
        Genre loaded(*m.db);
        QVERIFY(loaded.Finns(100));
        QCOMPARE(loaded.Name, QStringLiteral("Kids' own"));
        QVERIFY(!loaded.Enabled);
        // Genre 1 is a template row, so it loads with System set.
        QVERIFY(loaded.Finns(1));
        QVERIFY(loaded.System);
        // Remove deletes the row that g holds and returns the number of rows deleted.
        QCOMPARE(g.Remove(), 1);
        QVERIFY(!loaded.Finns(100));
    }

    void enabledAndDeleteAll() {
        userGenre(100, QStringLiteral("Aaa mine"));
        userGenre(101, QStringLiteral("Off mine"), false);
        // Disables template genre 1 directly, so that the enabled list has to leave out one system
        // genre and one user genre.
        m.db->execute(QStringLiteral("UPDATE Genre SET genEnabled=0 WHERE genID=?"), {1});
        Genres genres(*m.db);
        const QueryResult all = genres.GetGenres();
        // 25 system rows plus the 2 user rows give 27.
        QCOMPARE(all.rowCount(), 27);
        QCOMPARE(all.text(1, 0), QStringLiteral("Aaa mine")); // by name; columns in table order
        const QueryResult enabled = genres.GetEnabledGenres();
        // 27 minus genre 1 and genre 101, which are both disabled, gives 25.
        QCOMPARE(enabled.rowCount(), 25);
        for (int row = 0; row < enabled.rowCount(); ++row)
            QVERIFY(enabled.number(0, row) != 1 && enabled.number(0, row) != 101);
        // Only the two user genres are deleted. The 25 system rows survive, as the next check
        // confirms.
        QCOMPARE(genres.DeleteAllGenres(), 2);
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM Genre WHERE genSystem=1")), 25);
    }

    void folderRule_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // All three path setters share one rule: blanks are trimmed, and a '/' is appended when
        // the path does not already end in a separator.
        QTest::newRow("blanks, no separator") << "  /home/me/Covers  "
                                              << "/home/me/Covers/";
        QTest::newRow("separator kept") << "/home/me/Covers/"
                                        << "/home/me/Covers/";
        // A trailing backslash counts as a separator, so nothing is appended.
        QTest::newRow("Windows path kept") << "C:\\Covers\\"
                                           << "C:\\Covers\\";
        QTest::newRow("empty stays empty") << ""
                                           << "";
        // A path of blanks trims to empty and gets no separator.
        QTest::newRow("blanks only") << "   "
                                     << "";
    }
    void folderRule() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        System s(*m.db);
        s.setDefaultCoverPath(typed);
        s.setDefaultMoviePath(typed);
        s.setBackupPath(typed);
        QCOMPARE(s.DefaultCoverPath(), stored);
        QCOMPARE(s.DefaultMoviePath(), stored);
        QCOMPARE(s.BackupPath(), stored);
    }

    void settingsRowRoundTrip() {
        System s(*m.db);
        QVERIFY(s.GetSystemParams());
        // An unedited template row loads the default caption.
        QCOMPARE(s.Custom1Caption(), QStringLiteral("Custom 1"));
        s.setCustom1Caption(QStringLiteral("Owner's note"));
        s.setCustom6Caption(QStringLiteral("Åsa's"));
        // The quotes and non-ASCII letters in these values check that they reach the row and come
        // back unchanged.
        s.setAlternativeZEMAURL(QStringLiteral("http://example.invalid/z'"));
        s.setDefaultCoverPath(QStringLiteral(" /data/O'Brien's covers "));
        s.setDefaultMoviePath(QString());
        QVERIFY(s.SaveSystemParams());

        System loaded(*m.db);
        QVERIFY(loaded.GetSystemParams());
        QCOMPARE(loaded.Custom1Caption(), QStringLiteral("Owner's note"));
        // A caption that was not set keeps its stored default across the save.
        QCOMPARE(loaded.Custom2Caption(), QStringLiteral("Custom 2"));
        QCOMPARE(loaded.Custom6Caption(), QStringLiteral("Åsa's"));
        QCOMPARE(loaded.AlternativeZEMAURL(), QStringLiteral("http://example.invalid/z'"));
        // The path rule applies on the setter, so the trimmed value with '/' appended is what gets
        // saved and reloaded.
        QCOMPARE(loaded.DefaultCoverPath(), QStringLiteral("/data/O'Brien's covers/"));
        QCOMPARE(loaded.DefaultMoviePath(), QString());
    }

    void versionAndMissingRow() {
        System s(*m.db);
        QString version;
        QVERIFY(s.HämtaVersionsNr(version));
        QCOMPARE(version, QStringLiteral("v2.7.7"));
        // Makes the stored version stale, so the next call has to overwrite it.
        m.db->execute(QStringLiteral("UPDATE System SET SysVersion=? WHERE SysID=1"),
                      {QStringLiteral("v2.7.6")});
        s.SparaVersionsNr();
        QVERIFY(s.HämtaVersionsNr(version));
        // SparaVersionsNr writes the program's own version, not the value it read.
        QCOMPARE(version, QStringLiteral("v2.7.7"));

        m.db->execute(QStringLiteral("DELETE FROM System"));
        // With the row deleted, both reads report failure instead of returning defaults.
        QVERIFY(!s.GetSystemParams());
        QVERIFY(!s.HämtaVersionsNr(version));
    }

    void noCollectionGivesDefaultCaptions() {
        // A default-constructed Database is never opened, so every query on it fails.
        Database closed;
        System s(closed);
        s.setCustom3Caption(QStringLiteral("stale"));
        QVERIFY(!s.GetSystemParams());
        // A failed load resets all captions to their defaults, which also replaces the stale value
        // set above.
        QCOMPARE(s.Custom1Caption(), QStringLiteral("Custom 1"));
        QCOMPARE(s.Custom3Caption(), QStringLiteral("Custom 3"));
        QCOMPARE(s.Custom6Caption(), QStringLiteral("Custom 6"));
    }
};

QTEST_GUILESS_MAIN(tst_GenresAndSystem)
#include "tst_GenresAndSystem.moc"
