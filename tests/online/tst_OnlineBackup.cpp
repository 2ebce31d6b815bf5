/*
 * Checks the online backup and restore. It covers how a compressed collection is cut into parts,
 * how the backup-check answer is read, a full backup and restore against the real server process,
 * and the conversion of a restored older collection. It also covers the collection list's item
 * format and publishing, and every refusal of a restore. One CollectionFile lives across all
 * tests: it takes the instance lock once, and each test starts from a new, empty collection.
 * Answers the real server never gives come from ScriptedService, which serves each path from a
 * field and each backup part from a list.
 */
#include "ServerProcess.h"

#include "archive/ZlibBridge.h"
#include "online/CollectionList.h"
#include "online/OnlineAccount.h"
#include "online/OnlineBackup.h"
#include "online/OnlineTestTools.h"
#include "online/OnlineTransport.h"
#include "online/Protocol.h"
#include "online/ServiceRequest.h"
#include "store/CollectionFile.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "store/Version.h"
#include "support/TestEnvironment.h"
#include "upgrade/OldCollectionGenerator.h"
#include "upgrade/UpgradeCollection.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

using namespace kestrova;

using namespace OnlineBackup;

namespace {

// An unreadable file yields an empty array, so a missing file compares equal to an empty one.
QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A collection whose compressed form needs several parts: titles that do not compress.
QString collectionOf(const TestEnvironment& env, const QString& name, int count) {
    const QString path = env.newCollection(name);
    Database db;
    db.open(path);
    // A fixed seed gives the same titles on every run, and forty random lowercase letters per
    // title keep the data from compressing much.
    QRandomGenerator random(7);
    // All inserts go into one transaction, committed after the loop.
    Transaction t(db);
    for (int i = 1; i <= count; ++i) {
        QString title;
        for (int c = 0; c < 40; ++c)
            title += QChar(u'a' + int(random.bounded(26)));
        db.execute(QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (?, ?)"), {i, title});
    }
    t.commit();
    return path;
}

// A stand-in service for answers the real one never gives: each path answers from a table, a part
// of the backup from a list (a missing one is a 404).
class ScriptedService : public QTcpServer {
public:
    // Bodies for the supporter check and the backup check, set before the client is pointed at
    // this service.
    QByteArray supporter = "1", check;
    QList<QByteArray> parts; // the bodies of /_getfile274.asp, part 1 first

    ScriptedService() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
        });
        listen(QHostAddress::LocalHost, 0);
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

private:
    void answer(QTcpSocket* s) {
        // Bytes are buffered per socket until the header terminator arrives, and the entry is
        // removed once the request is answered.
        QByteArray& request = m_requests[s];
        request += s->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // The request target is the second space-separated token of the request line.
        const QUrl url(QString::fromLatin1(request.split(' ').value(1)));
        int status = 200;
        QByteArray body;
        if (url.path() == QLatin1String(Protocol::Path::CheckSupporter)) {
            body = supporter;
        } else if (url.path() == QLatin1String(Protocol::Path::CheckBackup)) {
            body = check;
        } else {
            // Any other path is treated as a part request. part counts from 1, and a number
            // outside the list or a null entry answers 404, which is how a missing part is
            // simulated.
            const int n = QUrlQuery(url).queryItemValue(QStringLiteral("part")).toInt();
            if (n >= 1 && n <= parts.size() && !parts[n - 1].isNull())
                body = parts[n - 1];
            else
                status = 404;
        }
        // Connection: close with a disconnect means each request uses its own connection.
        s->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
        s->disconnectFromHost();
        m_requests.remove(s);
    }
    QHash<QTcpSocket*, QByteArray> m_requests;
};

// Answers the conversion question as told and remembers that it was asked.
class ConversionQuestions : public UnattendedQuestions {
public:
    // convert is the answer given to every conversion question; askedFor records the version each
    // question named.
    explicit ConversionQuestions(bool convert) : m_convert(convert) {}
    bool convertOldFile(const QString& version, const QString&) override {
        askedFor << version;
        return m_convert;
    }
    QStringList askedFor;

private:
    bool m_convert;
};

} // namespace

// The online backup and restore against the real server on loopback, and the restore's refusals
// against answers no sound server gives.
class tst_OnlineBackup : public QObject {
    Q_OBJECT

    TestEnvironment m_env;
    std::unique_ptr<ServerProcess> m_server;
    CollectionFile* m_file = nullptr;
    UnattendedQuestions m_questions;

    // Passes the login and the password pw that addUser set, instead of the stored login that {}
    // uses.
    Verification typed(const QString& login) { return {false, login, QStringLiteral("pw")}; }

    void addUser(const QString& login, bool supporter) {
        QCOMPARE(m_server->admin({QStringLiteral("add-user"), login, QStringLiteral("N"),
                                  login + QStringLiteral("@example.org"), QStringLiteral("--activated")},
                                 "pw\n"),
                 0);
        if (supporter)
            QCOMPARE(m_server->admin({QStringLiteral("set-supporter"), login}), 0);
    }

    // What the server keeps, fetched part by part with the login.
    QByteArray storedOnServer(const QString& login) {
        // The login goes into the query unescaped, which works for the plain logins used here.
        const QByteArray who = "login=" + login.toLatin1() + "&pw=pw";
        const auto check =
            OnlineTransport::get(QUrl(m_server->baseAddress() + QLatin1String(Protocol::Path::CheckBackup) +
                                      u'?' + QString::fromLatin1(who)),
                                 OnlineTransport::Kind::Text);
        // No parts are fetched when the check answer is not in the accepted form.
        const auto announced = parseCheck(check.body);
        if (!announced)
            return {};
        QByteArray joined;
        // Each part's body begins with one byte before the data, which sliced(1) drops; the parts
        // built for ScriptedService copy this with a leading x.
        for (int n = 1; n <= announced->parts; ++n)
            joined += OnlineTransport::get(
                          QUrl(m_server->baseAddress() + QLatin1String(Protocol::Path::GetFile) +
                               QStringLiteral("?%1&type=KSB&part=%2").arg(QString::fromLatin1(who)).arg(n)),
                          OnlineTransport::Kind::Bytes)
                          .body.sliced(1);
        return joined;
    }

private slots:
    void initTestCase() {
        if (const QString why = ServerProcess::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        OnlineAccount::setKeyring(std::make_unique<MemoryKeyring>());
        m_server = std::make_unique<ServerProcess>(m_env.scratch(QStringLiteral("data")));
        QVERIFY2(m_server->start(), m_server->log().constData());
        // Created once and deleted in cleanupTestCase; the instance lock is held for the whole
        // run.
        m_file = new CollectionFile;
        QVERIFY(m_file->acquireInstanceLock(m_questions));
    }
    void init() {
        useService(m_server->baseAddress());
        // Each test starts without a session, so its first call logs in.
        OnlineSession::SessionID.clear();
        m_file->gblnDatabaseChanged = false; // the last case's changes are dropped
        QCOMPARE(m_file->newCollection(m_questions).status, OpenOutcome::Status::Opened);
    }
    void cleanupTestCase() {
        // m_file stays null when initTestCase skipped before creating it.
        if (!m_file)
            return;
        m_file->closeAtExit();
        delete m_file;
    }

    // final is 1 when a single part holds everything; otherwise each part but the last has 0 and
    // the last has -1. For example, 100,001 bytes give 50,000, 50,000 and 1 byte with 0, 0, -1.
    void partsOfFiftyThousandBytes_data() {
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QList<int>>("finals");
        QTest::newRow("small") << qsizetype(700) << QList<int>{700} << QList<int>{1};
        QTest::newRow("50,000: one final part") << qsizetype(50000) << QList<int>{50000} << QList<int>{1};
        QTest::newRow("50,001: two") << qsizetype(50001) << QList<int>{50000, 1} << QList<int>{0, -1};
        QTest::newRow("100,000: two") << qsizetype(100000) << QList<int>{50000, 50000} << QList<int>{0, -1};
        QTest::newRow("100,001: three")
            << qsizetype(100001) << QList<int>{50000, 50000, 1} << QList<int>{0, 0, -1};
    }
    void partsOfFiftyThousandBytes() {
        QFETCH(qsizetype, length);
        QFETCH(QList<int>, sizes);
        QFETCH(QList<int>, finals);
        const QList<Part> parts = splitParts(length);
        QCOMPARE(parts.size(), sizes.size());
        // The offsets must run on without a gap: each part starts where the one before ended.
        qsizetype offset = 0;
        for (int i = 0; i < parts.size(); ++i) {
            QCOMPARE(parts[i].offset, offset);
            QCOMPARE(parts[i].size, qsizetype(sizes[i]));
            QCOMPARE(parts[i].final, finals[i]);
            offset += parts[i].size;
        }
    }

    // The answer is parts-size, accepted only when parts equals size divided by 50,000 and rounded
    // up. For example, 123,456 bytes need 3 parts, while 2-50000 and 2-100001 are refused because
    // 1 and 3 would be right. Zero sizes, a negative or missing number and plain text are refused;
    // a trailing CRLF is allowed.
    void backupCheckAnswers_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("parts"); // 0: refused
        QTest::addColumn<qint64>("size");
        QTest::newRow("3-123456") << QByteArray("3-123456") << 3 << qint64(123456);
        QTest::newRow("1-50000") << QByteArray("1-50000\r\n") << 1 << qint64(50000);
        QTest::newRow("2-50001") << QByteArray("2-50001") << 2 << qint64(50001);
        QTest::newRow("too many parts") << QByteArray("2-50000") << 0 << qint64(0);
        QTest::newRow("too few parts") << QByteArray("2-100001") << 0 << qint64(0);
        QTest::newRow("P = 0") << QByteArray("0-0") << 0 << qint64(0);
        QTest::newRow("empty backup") << QByteArray("1-0") << 0 << qint64(0);
        QTest::newRow("negative") << QByteArray("-1-5") << 0 << qint64(0);
        QTest::newRow("no size") << QByteArray("1-") << 0 << qint64(0);
        QTest::newRow("text") << QByteArray("INVALID") << 0 << qint64(0);
    }
    void backupCheckAnswers() {
        QFETCH(QByteArray, answer);
        QFETCH(int, parts);
        QFETCH(qint64, size);
        const auto a = parseCheck(answer);
        QCOMPARE(a.has_value(), parts > 0);
        if (a) {
            QCOMPARE(a->parts, parts);
            QCOMPARE(a->size, size);
        }
    }

    // Backup with the stored user id, then restore on this machine: the server's file inflates to
    // the saved collection byte for byte, and the restored collection opens as a new, unsaved one.
    void backupAndRestoreEndToEnd() {
        addUser(QStringLiteral("keeper"), true);
        QVERIFY(OnlineAccount::VerifyAndSave(QStringLiteral("keeper"), QStringLiteral("pw")).ok);
        // 6,000 titles that compress poorly make the compressed backup span more than two parts.
        const QString saved = collectionOf(m_env, QStringLiteral("kept.ksv"), 6000);
        QStringList steps;
        Progress progress;
        // Records phase names and step texts so the messages can be checked below.
        progress.phase = [&](const QString& p) { steps << p; };
        progress.step = [&](int value, int maximum, const QString& counter) {
            steps << QStringLiteral("%1/%2 %3").arg(value).arg(maximum).arg(counter);
        };
        const Outcome up = backup(saved, {}, progress);
        QVERIFY2(up.ok, qPrintable(up.message));
        QCOMPARE(up.message, QStringLiteral("KSV-file was backed up ok"));
        const QByteArray stored = storedOnServer(QStringLiteral("keeper"));
        QVERIFY(stored.size() > 2 * Protocol::kBackupPartBytes);
        // The file stored on the server inflates back to the collection byte for byte.
        QCOMPARE(zlib::UnCompress(stored), bytes(saved));
        QVERIFY2(steps.contains(QStringLiteral("Uploading...")), qPrintable(steps.join(u'|')));
        // The step text is value/maximum, then 50 and the total in kB, rounded. The maximum is the
        // part count plus two, so a 120,000-byte upload has three parts and shows 2/5 50 / 120 kB.
        QVERIFY2(steps.contains(QStringLiteral("2/%1 50 / %2 kB")
                                    .arg((stored.size() + 49999) / 50000 + 2)
                                    .arg(qRound(double(stored.size()) / 1000.0))),
                 qPrintable(steps.join(u'|')));

        // Read before the restore, to show that the restored file is not added to the recent list.
        const QByteArray recentBefore =
            Settings::read(QStringLiteral("Settings"), QStringLiteral("Recent1")).toUtf8();
        OnlineSession::SessionID = QStringLiteral("gone-session"); // the service dropped it: log in again
        // {} restores with the stored login.
        const Outcome down = restore({});
        QVERIFY2(down.ok, qPrintable(down.message));
        QCOMPARE(bytes(down.restoredFile), bytes(saved));
        // The restored file opens as a new, unsaved collection named noname.ksv, not under its own
        // path.
        const OpenOutcome opened = m_file->openRestored(down.restoredFile, m_questions);
        QVERIFY(opened.opened());
        QCOMPARE(m_file->gstrDatabaseName, QStringLiteral("noname.ksv"));
        QVERIFY(m_file->gblnDatabaseChanged);
        QCOMPARE(m_file->db().scalar(QStringLiteral("SELECT count(*) FROM Filmer")).toInt(), 6000);
        QCOMPARE(Settings::read(QStringLiteral("Settings"), QStringLiteral("Recent1")).toUtf8(),
                 recentBefore);

        // A new backup replaces the old one; a login that is no supporter gets nothing.
        const QString small = collectionOf(m_env, QStringLiteral("small.ksv"), 2);
        // A second backup, with the login typed, replaces the first one on the server.
        QVERIFY(backup(small, typed(QStringLiteral("keeper"))).ok);
        QCOMPARE(zlib::UnCompress(storedOnServer(QStringLiteral("keeper"))), bytes(small));
        addUser(QStringLiteral("plain"), false);
        const Outcome refused = backup(small, typed(QStringLiteral("plain")));
        QVERIFY(!refused.ok);
        QCOMPARE(refused.message, notSupporterMessage());
        // A login that does not exist gets the invalid-user message from the restore.
        QCOMPARE(restore(typed(QStringLiteral("nobody"))).message, invalidUserMessage());
    }

    // A backup of an older version comes back through the conversion question, as opening such a file
    // does: converted into a new, unsaved collection when the user agrees; else the open collection stays.
    void restoredOlderCollectionGoesThroughConversion_data() {
        QTest::addColumn<bool>("convert");
        QTest::newRow("converted") << true;
        QTest::newRow("declined") << false;
    }
    void restoredOlderCollectionGoesThroughConversion() {
        QFETCH(bool, convert);
        // A separate login per row, since users on the server outlive each row.
        const QString login = convert ? QStringLiteral("elder") : QStringLiteral("elderno");
        addUser(login, true);
        QVERIFY(OnlineAccount::VerifyAndSave(login, QStringLiteral("pw")).ok);
        const QString old = m_env.scratch(QStringLiteral("old-%1.ksv").arg(login));
        // An old-format collection of version v2.5.1 holding four movies, as the count after
        // conversion shows.
        writeOldCollection(old, {QStringLiteral("v2.5.1"), false, 4});
        QVERIFY(backup(old, {}).ok);
        // A movie in the open collection marks what must survive when the conversion is declined.
        m_file->db().execute(
            QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (1, 'Mine')"));
        // The converter lets openRestored upgrade the older file.
        m_file->setConverter(upgradeConverter());

        const Outcome down = restore({});
        QVERIFY2(down.ok, qPrintable(down.message));
        QCOMPARE(bytes(down.restoredFile), bytes(old));
        ConversionQuestions questions(convert);
        const OpenOutcome opened = m_file->openRestored(down.restoredFile, questions);
        // The question is asked exactly once, naming the backup's version.
        QCOMPARE(questions.askedFor, QStringList{QStringLiteral("v2.5.1")});
        QCOMPARE(opened.opened(), convert);
        Database& db = m_file->db();
        if (convert) {
            QCOMPARE(db.scalar(QStringLiteral("SELECT SysVersion FROM System")).toString(),
                     Version::current());
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Filmer")).toInt(), 4);
            QCOMPARE(m_file->gstrDatabaseName, QStringLiteral("noname.ksv"));
            QVERIFY(m_file->gblnDatabaseChanged);
        } else {
            QCOMPARE(db.scalar(QStringLiteral("SELECT MovFilmNamn FROM Filmer")).toString(),
                     QStringLiteral("Mine"));
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Filmer")).toInt(), 1);
        }
    }

    // The Part's examples of list items.
    void collectionListItems_data() {
        QTest::addColumn<bool>("titled");
        QTest::addColumn<bool>("flags");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        // An untitled item is the id, the new flag and the edition as three digits: 42, 1 and 003
        // give 421003. With the flags off, both the flag and the edition become zero.
        QTest::newRow("ids, both flags") << false << true << QByteArray("421003") << QByteArray("12340012");
        QTest::newRow("ids, no flags") << false << false << QByteArray("420000") << QByteArray("12340000");
        // The title travels in Windows-1252: "å" is one byte.
        QTest::newRow("titles") << true << true << QByteArray("0000042Ett1003")
                                << QByteArray("0001234Tv\xe5"
                                              "0012");
    }
    void collectionListItems() {
        QFETCH(bool, titled);
        QFETCH(bool, flags);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        const CollectionList::Options o{titled, false, flags, flags};
        // A titled item pads the id to seven digits and puts the title between the id and the
        // flags.
        QCOMPARE(CollectionList::item(42, QStringLiteral("Ett"), true, 3, o), first);
        QCOMPARE(CollectionList::item(1234, QStringLiteral("Två"), false, 12, o), second);
        // After the user field, the items sit between [#start#] and [#end#]; untitled items are
        // joined by a comma, titled ones by [#,#].
        QCOMPARE(CollectionList::data(QStringLiteral("HcX"), {first, second}, titled),
                 "User=HcX[#qel#]Data={[#start#]" + first + (titled ? "[#,#]" : ",") + second +
                     "[#end#]}[#qel#]");
    }

    // Each variant reaches the service with exactly its items and order; movies without a valid
    // online id are left out and counted; delete removes the list.
    void collectionListIsPublishedAndDeleted() {
        addUser(QStringLiteral("lister"), true);
        QVERIFY(OnlineAccount::VerifyAndSave(QStringLiteral("lister"), QStringLiteral("pw")).ok);
        Database& db = m_file->db();
        // Row 3 is not online, and row 4 has an id that is not a number. Only row 4 counts as
        // skipped, while movies counts all four rows.
        db.execute(QStringLiteral(
            "INSERT INTO Filmer (MovFilmNr, MovFilmNamn, MovZEMAbID, MovOnline, MovNew, MovEditionID) VALUES "
            "(1, 'Ett', '0000042', 1, 1, 3), (2, 'Två', '0001234', 1, 0, 12), (3, 'Local', '', 0, 0, 0), "
            "(4, 'Bad id', '12ab', 1, 0, 0)"));
        // Fetches the user's public list page from the service.
        const auto page = [&] {
            return QString::fromUtf8(
                OnlineTransport::get(QUrl(m_server->baseAddress() + QStringLiteral("/user/?lister")),
                                     OnlineTransport::Kind::Bytes)
                    .body);
        };
        CollectionList::Options o;
        const CollectionList::Built all = CollectionList::fromCollection(db, o);
        QCOMPARE(all.items, (QList<QByteArray>{"421003", "12340012"}));
        QCOMPARE(all.movies, 4);
        QCOMPARE(all.skipped, 1);
        QVERIFY(CollectionList::upload(all, o).ok);
        QVERIFY2(page().contains(QStringLiteral("#42")) && page().contains(QStringLiteral("#1234")),
                 qPrintable(page()));

        // The local order travels as it is ("sort=1"); without it the service sorts.
        const auto before = [&](const QString& a, const QString& b) {
            const QString p = page();
            return p.indexOf(a) >= 0 && p.indexOf(a) < p.indexOf(b);
        };
        o.localOrder = true;
        // With local order, fromList keeps 2 before 1 as given.
        QVERIFY(CollectionList::upload(CollectionList::fromList(db, {2, 1}, o), o).ok);
        QVERIFY2(before(QStringLiteral("#1234</a>"), QStringLiteral("#42</a>")), qPrintable(page()));
        o.localOrder = false;
        o.titled = true;
        // Without local order the service sorts, and Ett comes first.
        QVERIFY(CollectionList::upload(CollectionList::fromList(db, {2, 1}, o), o).ok);
        QVERIFY2(before(QStringLiteral("Ett"), QStringLiteral("Två")), qPrintable(page()));

        o.titled = o.localOrder = true;
        // Movie 3 has no online id and is left out of the list.
        const CollectionList::Built listed = CollectionList::fromList(db, {2, 3, 1}, o);
        QCOMPARE(listed.items, (QList<QByteArray>{"0001234Tv\xe5"
                                                  "0012",
                                                  "0000042Ett1003"}));
        QVERIFY(CollectionList::upload(listed, o).ok);
        const QString titled = page();
        QVERIFY2(titled.indexOf(QStringLiteral("Två")) >= 0 &&
                     titled.indexOf(QStringLiteral("Två")) < titled.indexOf(QStringLiteral("Ett")),
                 qPrintable(titled));

        // After remove, the page no longer lists any title.
        QVERIFY(CollectionList::remove().ok);
        QVERIFY(!page().contains(QStringLiteral("Ett")));
    }

    // Nothing a restore refuses touches the open collection or its working copy.
    void restoreRefusesWhatIsNoSoundCollection_data() {
        QTest::addColumn<QByteArray>("supporter");
        QTest::addColumn<QByteArray>("check");
        QTest::addColumn<QList<QByteArray>>("parts");
        QTest::addColumn<QString>("says");
        // A fresh, empty collection, compressed, is the base of every row.
        const QByteArray collection = bytes(m_env.newCollection(QStringLiteral("fixture.ksv")));
        const QByteArray packed = zlib::Compress(collection);
        // Cuts data into parts of kBackupPartBytes, each behind one leading byte, as the service
        // sends them.
        const auto split = [](const QByteArray& data) {
            QList<QByteArray> parts;
            for (qsizetype at = 0; at < data.size(); at += Protocol::kBackupPartBytes)
                parts << "x" + data.mid(at, Protocol::kBackupPartBytes);
            return parts;
        };
        // Builds a check answer that parseCheck accepts: the part count rounded up from the size,
        // a dash, then the size.
        const auto checkOf = [](const QByteArray& data) {
            return QByteArray::number((data.size() + 49999) / 50000) + '-' + QByteArray::number(data.size());
        };
        const QList<QByteArray> good = split(packed);
        // The last part is one byte short, so the download no longer matches the announced size.
        QList<QByteArray> truncated = good;
        truncated.last().chop(1);
        // 64 bytes inverted in the middle of the stream break the zlib data.
        QByteArray corrupt = packed;
        for (qsizetype i = corrupt.size() / 2; i < corrupt.size() / 2 + 64; ++i)
            corrupt[i] = char(~corrupt[i]);
        // A null first part makes ScriptedService answer 404.
        QList<QByteArray> missing = good;
        missing[0] = QByteArray();
        // Valid compressed data that inflates to something that is not a collection.
        const QByteArray text = zlib::Compress(QByteArray(60000, 'k'));
        QByteArray lying = packed;
        lying[0] = char(lying[0] + 1); // announces one byte more than the stream holds
        // Valid zlib of the collection with 16,384 bytes overwritten in the middle, so the damage
        // shows only after inflating.
        QByteArray damagedPages = collection;
        for (qsizetype i = collection.size() / 2; i < collection.size() / 2 + 16384; ++i)
            damagedPages[i] = '\x5A';
        const QByteArray damaged = zlib::Compress(damagedPages);

        const QString download = QStringLiteral("Error while downloading");
        const QString unsound = QStringLiteral("not a sound collection");
        QTest::newRow("truncated part") << QByteArray("1") << checkOf(packed) << truncated << download;
        QTest::newRow("a part missing") << QByteArray("1") << checkOf(packed) << missing << download;
        QTest::newRow("corrupt zlib") << QByteArray("1") << checkOf(corrupt) << split(corrupt) << unsound;
        QTest::newRow("wrong announced length")
            << QByteArray("1") << checkOf(lying) << split(lying) << unsound;
        // The answers for no backup, an unknown user and P = 0 are refused before any part is
        // used.
        QTest::newRow("no backup") << QByteArray("1") << QByteArray("0") << good << "No backed up KSV-file";
        QTest::newRow("unknown user")
            << QByteArray("1") << QByteArray("NOTFOUND") << good << "Invalid ZEMAb user";
        QTest::newRow("not a supporter")
            << QByteArray("0") << checkOf(packed) << good << "not a ZEMAb Supporter";
        QTest::newRow("P = 0") << QByteArray("1") << QByteArray("0-0") << good << "ZEMAb error";
        QTest::newRow("not a collection") << QByteArray("1") << checkOf(text) << split(text) << unsound;
        // Found in the first of many parts, while the later ones are still arriving.
        QByteArray noise(400000, Qt::Uninitialized);
        QRandomGenerator random(3);
        // fillRange writes size/4 32-bit values, which covers all 400,000 bytes; random data
        // hardly compresses, so it spans many parts.
        random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        const QByteArray noisy = zlib::Compress(noise);
        QTest::newRow("not a collection, many parts")
            << QByteArray("1") << checkOf(noisy) << split(noisy) << unsound;
        QTest::newRow("damaged collection")
            << QByteArray("1") << checkOf(damaged) << split(damaged) << unsound;
    }
    void restoreRefusesWhatIsNoSoundCollection() {
        QFETCH(QByteArray, supporter);
        QFETCH(QByteArray, check);
        QFETCH(QList<QByteArray>, parts);
        QFETCH(QString, says);
        ScriptedService service;
        service.supporter = supporter;
        service.check = check;
        service.parts = parts;
        useService(service.address());
        // The open collection gets a movie and is marked changed, and then its run file is copied,
        // so the checks below can show that the refusal left all of it untouched.
        m_file->db().execute(
            QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (1, 'Mine')"));
        m_file->setChanged();
        const QByteArray run = bytes(m_file->runFile());
        const Outcome outcome = restore(typed(QStringLiteral("someone")));
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.message.contains(says), qPrintable(outcome.message));
        QVERIFY(outcome.restoredFile.isEmpty());
        // A refused restore leaves nothing at the restore path in the home Backup folder.
        QVERIFY(!QFile::exists(m_env.home() + QStringLiteral("/Backup/onlinerestore.ksv")));
        QCOMPARE(bytes(m_file->runFile()), run);
        QCOMPARE(m_file->gstrDatabaseName, QStringLiteral("noname.ksv"));
        QCOMPARE(m_file->db().scalar(QStringLiteral("SELECT MovFilmNamn FROM Filmer")).toString(),
                 QStringLiteral("Mine"));
    }
};

QTEST_GUILESS_MAIN(tst_OnlineBackup)
#include "tst_OnlineBackup.moc"
