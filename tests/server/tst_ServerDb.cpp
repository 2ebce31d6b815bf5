#include "ServerProcess.h"

#include "server/PgServerDb.h"
#include "server/ServerStore.h"
#include "store/KestrovaError.h"
#include "support/TestEnvironment.h"

#include <QTest>

using namespace kestrova;

// The storage layer itself, against the storage of the run (SQLite, or PostgreSQL with
// KESTROVA_TEST_STORAGE=postgresql): what the handlers rely on from either.
class tst_ServerDb : public QObject {
    Q_OBJECT

    TestEnvironment m_env;
    std::unique_ptr<ServerStore> m_store;

private slots:
    void initTestCase() {
        if (const QString why = ServerProcess::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(initPasswordHashing());
        m_store = std::make_unique<ServerStore>(ServerProcess(m_env.scratch(QStringLiteral("db"))).storage());
    }

    void placeholdersAreNumberedOutsideQuotes() {
        QCOMPARE(PgServerDb::translate(QStringLiteral(
                     "SELECT '?', \"a?\" FROM t WHERE x = ? AND y = ? COLLATE NOCASE AND z = 'it''s ?'")),
                 QStringLiteral("SELECT '?', \"a?\" FROM t WHERE x = $1 AND y = $2 AND z = 'it''s ?'"));
    }

    void addressWithPasswordIsRefusedUnshown() {
        try {
            ServerDb::open(QStringLiteral("postgresql://kestrova:s3cret@127.0.0.1:1/none"));
            QFAIL("opened");
        } catch (const KestrovaError& e) {
            QVERIFY2(e.description().contains(QLatin1String(".pgpass")), qPrintable(e.description()));
            QVERIFY(!e.description().contains(QLatin1String("s3cret")));
        }
    }

    void valuesComeBackAsStored() {
        auto lease = m_store->lock();
        ServerDb& db = m_store->db();
        const QString text = QStringLiteral("it's a ? \"mark\" – ñ 漢");
        m_store->setMeta(QStringLiteral("k?'"), text);
        m_store->setMeta(QStringLiteral("k?'"), text + u'!'); // the upsert replaces
        QCOMPARE(m_store->meta(QStringLiteral("k?'")), text + u'!');
        QByteArray blob("\0\x01\xff\x80 x '?'", 11);
        db.execute(
            QStringLiteral("INSERT INTO backup_parts(user_id, part, pending, data) VALUES(?, ?, ?, ?)"),
            {qint64(1) << 40, 1, 0, blob});
        const QueryResult r =
            db.query(QStringLiteral("SELECT user_id, data, length(data) FROM backup_parts"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.number(0, 0), qint64(1) << 40);
        QCOMPARE(r.value(1, 0).toByteArray(), blob);
        QCOMPARE(r.number(2, 0), 11);
        db.execute(QStringLiteral("INSERT INTO images(movie_id, position, user_id, \"full\", mini1) "
                                  "VALUES(1, 0, 1, ?, ?)"),
                   {blob, QVariant()});
        QVERIFY(db.query(QStringLiteral("SELECT mini1 FROM images")).isNull(0, 0));
        QVERIFY(db.scalar(QStringLiteral("SELECT id FROM movies WHERE id = ?"), {42}).isNull());
    }

    void innerTransactionRollsBackAlone() {
        auto lease = m_store->lock();
        ServerDb& db = m_store->db();
        {
            ServerTransaction outer(db);
            m_store->setMeta(QStringLiteral("outer"), QStringLiteral("1"));
            {
                ServerTransaction inner(db);
                m_store->setMeta(QStringLiteral("inner"), QStringLiteral("1"));
            }
            outer.commit();
        }
        {
            ServerTransaction dropped(db);
            m_store->setMeta(QStringLiteral("dropped"), QStringLiteral("1"));
        }
        QCOMPARE(m_store->meta(QStringLiteral("outer")), QStringLiteral("1"));
        QVERIFY(m_store->meta(QStringLiteral("inner")).isNull());
        QVERIFY(m_store->meta(QStringLiteral("dropped")).isNull());
        // A failed statement inside a transaction leaves the connection usable afterwards.
        {
            ServerTransaction t(db);
            QVERIFY_THROWS_EXCEPTION(KestrovaError,
                                     db.execute(QStringLiteral("SELECT nothing FROM nowhere")));
        }
        QCOMPARE(m_store->meta(QStringLiteral("outer")), QStringLiteral("1"));
    }

    void loginsFoldCaseAndStayUnique() {
        auto lease = m_store->lock();
        m_store->addUser(QStringLiteral("Anna"), "h", QStringLiteral("A"), QStringLiteral("Anna@Example.org"),
                         true);
        QVERIFY(m_store->userByLogin(QStringLiteral("ANNA")));
        QCOMPARE(m_store->usersByEmail(QStringLiteral("anna@example.ORG")).size(), 1);
        QVERIFY_THROWS_EXCEPTION(KestrovaError, m_store->addUser(QStringLiteral("aNNA"), "h",
                                                                 QStringLiteral("B"), QString(), true));
    }

    void failedLoginsCountPerAddressWithinTheWindow() {
        auto lease = m_store->lock();
        for (int i = 0; i < 3; ++i)
            m_store->noteFailedLogin(QStringLiteral("10.0.0.1"), 900);
        QVERIFY(m_store->loginBlocked(QStringLiteral("10.0.0.1"), 900, 3));
        QVERIFY(!m_store->loginBlocked(QStringLiteral("10.0.0.1"), 900, 4));
        QVERIFY(!m_store->loginBlocked(QStringLiteral("10.0.0.2"), 900, 1));
        // Outside the window the count starts again.
        QVERIFY(!m_store->loginBlocked(QStringLiteral("10.0.0.1"), -1, 1));
        m_store->noteFailedLogin(QStringLiteral("10.0.0.1"), -1);
        QVERIFY(!m_store->loginBlocked(QStringLiteral("10.0.0.1"), 900, 2));
    }

    void newIdsFollowIdsGivenExplicitly() {
        auto lease = m_store->lock();
        ServerDb& db = m_store->db();
        db.execute(QStringLiteral("INSERT INTO movies(id, title, title_fold) VALUES(500, 'A', 'a')"));
        db.syncIds(QStringLiteral("movies"));
        QCOMPARE(
            db.scalar(QStringLiteral("INSERT INTO movies(title, title_fold) VALUES('B', 'b') RETURNING id"))
                .toLongLong(),
            501);
        QCOMPARE(m_store->personId(QStringLiteral("P"), QString()),
                 m_store->personId(QStringLiteral("P"), QString()));
    }

    void cleanupTestCase() { m_store.reset(); }
};

QTEST_GUILESS_MAIN(tst_ServerDb)
#include "tst_ServerDb.moc"
