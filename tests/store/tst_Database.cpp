/*
 * Checks the Database wrapper against a freshly created collection file. It covers Jet-style SQL
 * forms and case-insensitive names, and letter folding in = and LIKE, including ESCAPE. It also
 * covers column-major query results that raise on out-of-range cells, nested transactions undone
 * on scope exit, and errors raised as KestrovaError. Each test opens its own collection in init
 * and closes it in cleanup. That open connection is also what keeps a second exclusive open out.
 */
#include "store/Database.h"
#include "store/KestrovaError.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTest>

using namespace kestrova;

class tst_Database : public QObject {
    Q_OBJECT

    TestEnvironment* m_env = nullptr;
    // Held by value and reopened in each init on a new collection; it is closed in cleanup before
    // the environment is deleted.
    Database m_db;

private slots:
    void init() {
        m_env = new TestEnvironment;
        m_db.open(m_env->newCollection(QStringLiteral("db.ksv")));
    }
    void cleanup() {
        m_db.close();
        delete m_env;
    }

    // Three rows with BatID 1 to 3: TOP 1 descending gives 3, TOP 2 gives two rows despite the
    // trailing semicolon, and DELETE * reports one row removed, leaving a count of 2.
    void jetFormsAreAccepted() {
        for (int i = 1; i <= 3; ++i)
            m_db.execute(QStringLiteral("INSERT INTO Bandtyper (BatNamn, BatID) VALUES (?, ?)"),
                         {QStringLiteral("T%1").arg(i), i});
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT TOP 1 BatID FROM Bandtyper ORDER BY BatID DESC")).toInt(),
                 3);
        const QueryResult two =
            m_db.query(QStringLiteral("SELECT TOP 2 BatID FROM Bandtyper ORDER BY BatID;"));
        QCOMPARE(two.rowCount(), 2);
        QCOMPARE(m_db.execute(QStringLiteral("DELETE * FROM Bandtyper WHERE BatID=?"), {2}), 1);
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) AS thecount FROM Bandtyper")).toInt(), 2);
        // Column names compare without regard to case, as stored SQL mixes capitals.
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT batnamn FROM BANDTYPER WHERE batid=1")).toString(),
                 QStringLiteral("T1"));
    }

    // Each row inserts one stored name as PerID 1 into a fresh collection and expects a count of
    // exactly 1 when it matches.
    void textComparisonFoldsEveryLetter_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("found");
        const QString eq = QStringLiteral("SELECT COUNT(*) FROM Personer WHERE PerNamn=?");
        const QString like = QStringLiteral("SELECT COUNT(*) FROM Personer WHERE PerNamn LIKE ?");
        QTest::newRow("equal, ASCII") << "Anna" << eq << "aNNA" << true;
        QTest::newRow("equal, å/Å") << "Åsa" << eq << "åsa" << true;
        QTest::newRow("equal, Ö and ü") << "ÖSTÜR" << eq << "östür" << true;
        QTest::newRow("equal, different") << "Åsa" << eq << "Asa" << false;
        QTest::newRow("like, contains") << "Kalle Åström" << like << "%åst%" << true;
        QTest::newRow("like, one char") << "Åsa" << like << "_sa" << true;
        QTest::newRow("like, no match") << "Åsa" << like << "%x%" << false;
        QTest::newRow("like, apostrophe") << "O'Brien" << like << "%o'b%" << true;
        // An empty stored name still matches a pattern of only a percent sign.
        QTest::newRow("like, percent only") << "" << like << "%" << true;
        const QString escaped =
            QStringLiteral("SELECT COUNT(*) FROM Personer WHERE PerNamn LIKE ? ESCAPE '!'");
        // With ! as escape, "100!%%" needs a literal percent after "100" followed by anything.
        // "100% sure" matches, but "1000 sure" does not, because its fourth character is 0.
        QTest::newRow("like, escaped percent") << "100% sure" << escaped << "100!%%" << true;
        QTest::newRow("like, escaped percent is literal") << "1000 sure" << escaped << "100!%%" << false;
        // "å!_B" against "Å_b": å folds to Å, !_ is a literal underscore, and B folds to b.
        QTest::newRow("like, escaped, non-ASCII") << "Å_b" << escaped << "å!_B" << true;
    }
    void textComparisonFoldsEveryLetter() {
        QFETCH(QString, stored);
        QFETCH(QString, sql);
        QFETCH(QString, value);
        QFETCH(bool, found);
        m_db.execute(QStringLiteral("INSERT INTO Personer (PerNamn, PerID) VALUES (?, 1)"), {stored});
        // Compares the match result against the expected flag, so one check covers both found and
        // not found.
        QCOMPARE(m_db.scalar(sql, {value}).toInt() == 1, found);
    }

    // Five names mixing case and non-ASCII first letters; only the first three of the sorted
    // result are checked.
    void orderByNameFoldsCase() {
        const QStringList names = {QStringLiteral("beta"), QStringLiteral("Alfa"), QStringLiteral("Östen"),
                                   QStringLiteral("åke"), QStringLiteral("Gamma")};
        for (int i = 0; i < names.size(); ++i)
            m_db.execute(QStringLiteral("INSERT INTO Personer (PerNamn, PerID) VALUES (?, ?)"),
                         {names[i], i + 1});
        const QueryResult r = m_db.query(QStringLiteral("SELECT PerNamn FROM Personer ORDER BY PerNamn"));
        QStringList sorted;
        // Cells are addressed column first, then row, so text(0, i) is the name on row i.
        for (int i = 0; i < r.rowCount(); ++i)
            sorted << r.text(0, i);
        // Case does not split the ASCII names; non-ASCII letters sort after them.
        QCOMPARE(sorted.mid(0, 3), (QStringList{"Alfa", "beta", "Gamma"}));
    }

    // A query with no rows still reports its column count; empty means zero rows, not zero
    // columns.
    void resultsAreColumnMajorWithAnEmptyState() {
        const QueryResult none = m_db.query(QStringLiteral("SELECT MovFilmNr, MovFilmNamn FROM Filmer"));
        QVERIFY(none.isEmpty());
        QCOMPARE(none.columnCount(), 2);
        m_db.execute(QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (?, ?)"),
                     {7, QStringLiteral("It's a title")});
        const QueryResult one =
            m_db.query(QStringLiteral("SELECT MovFilmNr, MovFilmNamn, MovPerID FROM Filmer"));
        QCOMPARE(one.rowCount(), 1);
        QCOMPARE(one.number(0, 0), 7);
        QCOMPARE(one.text(QStringLiteral("movfilmnamn"), 0), QStringLiteral("It's a title"));
        QCOMPARE(one.number(2, 0), 0); // the template default
        // Column 3 lies past the three selected columns and row 1 past the single row; both must
        // raise.
        QVERIFY_THROWS_EXCEPTION(KestrovaError, one.value(3, 0));
        QVERIFY_THROWS_EXCEPTION(KestrovaError, one.value(0, 1));
    }

    // Nested scopes: the inner transaction undoes only 'b', and committing the outer keeps 'a',
    // giving a count of 1.
    void transactionsAreAllOrNothing() {
        {
            Transaction outer(m_db);
            m_db.execute(QStringLiteral("INSERT INTO Personer (PerNamn, PerID) VALUES ('a', 1)"));
            {
                Transaction inner(m_db);
                m_db.execute(QStringLiteral("INSERT INTO Personer (PerNamn, PerID) VALUES ('b', 2)"));
                // inner goes out of scope without commit: only 'b' is undone
            }
            outer.commit();
        }
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Personer")).toInt(), 1);
        // The second insert reuses PerID 1 and raises a database error before commit; the
        // transaction unwinds with the stack, so 'c' is undone and the count stays at 1.
        try {
            Transaction tx(m_db);
            m_db.execute(QStringLiteral("INSERT INTO Personer (PerNamn, PerID) VALUES ('c', 3)"));
            m_db.execute(
                QStringLiteral("INSERT INTO Personer (PerNamn, PerID) VALUES ('d', 1)")); // duplicate key
            tx.commit();
            QFAIL("duplicate key accepted");
        } catch (const KestrovaError& e) {
            QCOMPARE(e.number(), ErrorNumber::Database);
        }
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Personer")).toInt(), 1);
    }

    void badStatementsAndParametersRaise() {
        // A column that does not exist and a placeholder with no bound value both raise rather
        // than returning empty results.
        QVERIFY_THROWS_EXCEPTION(KestrovaError, m_db.query(QStringLiteral("SELECT nosuch FROM Filmer")));
        QVERIFY_THROWS_EXCEPTION(KestrovaError,
                                 m_db.execute(QStringLiteral("DELETE FROM Filmer WHERE MovFilmNr=?"), {}));
        // One statement per call: a smuggled second statement is refused, not run.
        QVERIFY_THROWS_EXCEPTION(KestrovaError,
                                 m_db.execute(QStringLiteral("DELETE FROM Media; DELETE FROM Genre")));
        // A new collection already has Media rows, so a nonzero count shows the first statement
        // did not run either.
        QVERIFY(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Media")).toInt() > 0);
    }

    // 4096 bytes of 'x' under a collection name must be refused as NotACollection, and the
    // connection must be left closed.
    void foreignFilesAreRefusedOnOpen() {
        const QString garbage = m_env->scratch(QStringLiteral("garbage.ksv"));
        QFile f(garbage);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        Database other;
        try {
            other.open(garbage);
            QFAIL("a file that is not a database opened");
        } catch (const KestrovaError& e) {
            QCOMPARE(e.number(), ErrorNumber::NotACollection);
        }
        QVERIFY(!other.isOpen());
        // Opening a path with no file behind it also raises.
        QVERIFY_THROWS_EXCEPTION(KestrovaError, other.open(m_env->scratch(QStringLiteral("missing.ksv"))));
    }

    // The file is already held by m_db from init, so a second connection to the same path must
    // raise.
    void anExclusiveFileCannotBeOpenedTwice() {
        Database second;
        QVERIFY_THROWS_EXCEPTION(KestrovaError, second.open(m_db.path()));
    }
};

QTEST_GUILESS_MAIN(tst_Database)
#include "tst_Database.moc"
