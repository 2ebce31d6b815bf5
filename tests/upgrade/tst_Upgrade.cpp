/*
 * Writes collection files in the format of older versions, opens them through WindowCollection's
 * normal open path with the upgrade converter installed, and checks the result. The checks cover
 * the template's schema, links that resolve, apostrophes, cut texts, genre, credit and media
 * mapping, backups, and how a refused file is handled. init builds a fresh environment, prompter,
 * host and collection for every test. cleanup fails the test when the prompter met a question it
 * had no answer for or kept an answer nobody asked for, so each test queues exactly the answers
 * the conversion will ask, in order. The helpers in the anonymous namespace read files and query
 * single columns.
 */
#include "mainwindow/WindowCollection.h"
#include "model/CreditedPeople.h"
#include "model/Film.h"
#include "model/HtmlEntities.h"
#include "store/CollectionVersion.h"
#include "store/KestrovaError.h"
#include "store/Paths.h"
#include "store/Settings.h"
#include "store/Version.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"
#include "upgrade/OldCollectionGenerator.h"
#include "upgrade/OldFormat.h"
#include "upgrade/UpgradeCollection.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace kestrova;

namespace {

using VC = OldFormat::VersionClass;

// An unreadable or absent file gives an empty array, so comparing a missing backup with the
// original fails the comparison instead of erroring.
QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns the first column of each row as text, in the order the query returns them.
QStringList column(Database& db, const QString& sql, const QVariantList& params = {}) {
    const QueryResult r = db.query(sql, params);
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(0, i);
    return out;
}

// A table the file does not have counts as 0, so the old and new counts can be compared even for
// versions that lack the table.
qint64 count(Database& db, const QString& table) {
    if (!db.tableExists(table))
        return 0;
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
}

// Gives one line per schema object, with its SQL, sorted by type and name. ifnull handles the
// objects SQLite keeps without SQL, such as automatic indexes, so they still produce a line.
QString schemaOf(Database& db) {
    return column(db, QStringLiteral("SELECT type || ' ' || name || ' ' || ifnull(sql,'') FROM sqlite_master "
                                     "ORDER BY type, name"))
        .join(u'\n');
}

// Link columns of the current format and the key each must name when it is not 0.
const QList<QStringList>& links() {
    // Each entry is the table, the link column, the target table and the target key.
    // convertsEveryVersion counts the rows whose non-zero link names no target row.
    static const QList<QStringList> l = {{"Filmer", "MovBalID", "Bandlangder", "BalID"},
                                         {"Filmer", "MovBatID", "Bandtyper", "BatID"},
                                         {"Filmer", "MovMedID", "Media", "MedID"},
                                         {"Filmer", "MovUntID", "Undertexter", "UntID"},
                                         {"Filmer", "MovPerID", "Personer", "PerID"},
                                         {"Filmer", "MovRegID", "Regioner", "RegID"},
                                         {"Filmer", "MovBifID", "Bildformat", "BifID"},
                                         {"Filmer", "MovLjfID", "Ljudformat", "LjfID"},
                                         {"Filmer", "MovAlgID", "Aldersgranser", "AlgID"},
                                         {"Filmer", "MovDubID", "Dubbningar", "DubID"},
                                         {"Filmer", "MovMetID", "MediaTyp", "MetID"},
                                         {"Filmer", "MovMefID", "MediaFil", "MefID"},
                                         {"Filmer", "MovMecID", "MediaCodec", "MecID"},
                                         {"Filmer", "MovEditionID", "Edition", "editionID"},
                                         {"Filmer", "MovFofID", "Forfattare", "FofID"},
                                         {"SkadespelareRad", "AcrActID", "Skadespelare", "ActID"},
                                         {"SkadespelareRad", "AcrMovFilmNr", "Filmer", "MovFilmNr"},
                                         {"Credits", "creMovFilmNr", "Filmer", "MovFilmNr"},
                                         {"Credits", "creCretID", "CreditType", "cretID"},
                                         {"Credits", "creCrepID", "CreditedPeople", "crepID"},
                                         {"UndertexterRad", "UnrUntID", "Undertexter", "UntID"},
                                         {"UndertexterRad", "UnrMovFilmNr", "Filmer", "MovFilmNr"},
                                         {"DubbningarRad", "DurDubID", "Dubbningar", "DubID"},
                                         {"DubbningarRad", "DurMovFilmNr", "Filmer", "MovFilmNr"},
                                         {"MovieGenre", "mgMovieID", "Filmer", "MovFilmNr"},
                                         {"MovieGenre", "mgGenreID", "Genre", "genID"}};
    return l;
}

} // namespace

// Older collection files of every version, generated at test time, opened through the real open path.
class tst_Upgrade : public QObject {
    Q_OBJECT

    TestEnvironment* m_env = nullptr;
    // Deleted in cleanup in the reverse order of creation, after the collection has been closed.
    ScriptedPrompter* m_prompter = nullptr;
    PlainCollectionHost* m_host = nullptr;
    WindowCollection* m_file = nullptr;
    // Collects every progress report the converter sends; convertsEveryVersion checks each one's
    // range.
    QList<UpgradeProgress> m_progress;

    // A path inside the private program folder, where backups, temp.dat and titleextensions.txt
    // are placed.
    QString home(const QString& name) const { return QDir(m_env->home()).filePath(name); }
    Database& db() { return m_file->db(); }
    // Returns the first column of the first row, as text here and as a number in number().
    QString text(const QString& sql, const QVariantList& params = {}) {
        return db().scalar(sql, params).toString();
    }
    qint64 number(const QString& sql, const QVariantList& params = {}) {
        return db().scalar(sql, params).toLongLong();
    }
    bool messageShown(const QString& part) const { return m_prompter->shown(part); }

private slots:
    // The environment is created first, so the host and the collection see the private folders and
    // settings. New() opens an empty collection, which counts as the host's first reload;
    // convertsEveryVersion therefore expects two reloads. The converter records progress and asks
    // the host to reload after converting.
    void init() {
        m_env = new TestEnvironment;
        m_prompter = new ScriptedPrompter;
        m_host = new PlainCollectionHost;
        m_file = new WindowCollection(*m_host);
        QVERIFY(m_file->acquireInstanceLock());
        m_file->New();
        m_progress.clear();
        UpgradeUi ui;
        ui.progress = [this](const UpgradeProgress& p) { m_progress << p; };
        ui.reload = [this] { m_host->reloadCollection(); };
        m_file->setConverter(upgradeConverter(ui));
    }
    // Checked before teardown so the message can list the unexpected texts joined by "|".
    // closeAtExit runs before the deletes.
    void cleanup() {
        QVERIFY2(m_prompter->unexpected.isEmpty(), qPrintable(m_prompter->unexpected.join(u'|')));
        QVERIFY2(m_prompter->allAnswersUsed(), "a scripted answer was never asked for");
        m_file->closeAtExit();
        delete m_file;
        delete m_host;
        delete m_prompter;
        delete m_env;
    }

    // Each older version gets two rows, with and without the uncertain columns, each with 4
    // movies. Five versions also get an empty file with 0 movies.
    void convertsEveryVersion_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("uncertain");
        QTest::addColumn<int>("movies");
        for (const QString& v : Version::older()) {
            QTest::addRow("%s", qPrintable(v)) << v << false << 4;
            QTest::addRow("%s with uncertain columns", qPrintable(v)) << v << true << 4;
        }
        for (const char* v : {"v1.0.0", "v2.4.2", "v2.5.1", "v2.5.2", "v2.7.6"})
            QTest::addRow("%s empty", v) << QString::fromLatin1(v) << false << 0;
    }
    void convertsEveryVersion() {
        QFETCH(QString, version);
        QFETCH(bool, uncertain);
        QFETCH(int, movies);
        // Every check below that depends on the version compares classes, relying on their order
        // from A upward.
        const VC cls = OldFormat::versionClass(version);
        const QString path = m_env->scratch(QStringLiteral("old.ksv"));
        writeOldCollection(path, {version, uncertain, movies});
        // Kept to compare with both backups, which must be byte-for-byte the file before
        // conversion.
        const QByteArray original = bytes(path);
        qint64 oldMovies, oldActors, oldRoles;
        {
            Database old;
            old.open(path);
            oldMovies = count(old, QStringLiteral("Filmer"));
            oldActors = count(old, QStringLiteral("Skadespelare"));
            oldRoles = count(old, QStringLiteral("SkadespelareRad"));
        }
        // Confirms the generator wrote the number of movies the row asked for.
        QCOMPARE(oldMovies, qint64(movies));

        // The first answer is for the conversion question. The extension question comes only for
        // files with movies of class H or older. v2.7.2 answers Yes, and that path is checked
        // further down through titleextensions.txt and openUrl.
        m_prompter->answer(Prompter::Answer::Ok);
        const bool extensionQuestion = movies > 0 && cls <= VC::H;
        if (extensionQuestion)
            m_prompter->answer(version == u"v2.7.2" ? Prompter::Answer::Yes : Prompter::Answer::No);
        QCOMPARE(m_file->OpenChosenFile(path), int(CollectionFile::Opened));
        QCOMPARE(messageShown(QStringLiteral("'Title Extension' field has been replaced")),
                 extensionQuestion);
        QVERIFY(!messageShown(QStringLiteral("could not be converted")));
        // The " *" shows that the converted collection counts as unsaved.
        QCOMPARE(m_host->windowTitle(), QStringLiteral("QEL Software - Kestrova v2.7.7 - [old.ksv] *"));
        QCOMPARE(m_host->reloads, 2); // New, then the conversion

        // The backups are the file as it was.
        QCOMPARE(bytes(home(QStringLiteral("Backup/jic_old.ksv"))), original);
        QCOMPARE(bytes(home(QStringLiteral("Backup/") + version + QStringLiteral("/old.ksv"))), original);

        // The current format exactly, with every link resolving.
        {
            // The template is opened read-only and not exclusively, so comparing with it cannot
            // change or lock it.
            Database templ;
            Database::Options o;
            o.readOnly = true;
            o.exclusive = false;
            templ.open(Paths::templateFile(), o);
            QCOMPARE(schemaOf(db()), schemaOf(templ));
        }
        QString v;
        QVERIFY(HämtaVersionsNr(db(), v));
        QCOMPARE(v, QStringLiteral("v2.7.7"));
        // The old file was read through the working connection and is let go again.
        QVERIFY(!column(db(), QStringLiteral("SELECT name FROM pragma_database_list"))
                     .contains(QStringLiteral("old")));
        // 0 means "no link", so only non-zero values must match a key; the failure message names
        // the link.
        for (const QStringList& l : links()) {
            const qint64 broken = number(QStringLiteral("SELECT count(*) FROM %1 WHERE %2<>0 AND %2 NOT IN "
                                                        "(SELECT %4 FROM %3)")
                                             .arg(l[0], l[1], l[2], l[3]));
            QVERIFY2(broken == 0, qPrintable(l.join(u' ')));
        }
        // No text anywhere carries a doubled apostrophe.
        for (const QString& table : db().tables()) {
            for (const QString& c : db().columns(table)) {
                const qint64 doubled = number(
                    QStringLiteral("SELECT count(*) FROM \"%1\" WHERE instr(\"%2\", ?) > 0").arg(table, c),
                    {QStringLiteral("''")});
                QVERIFY2(doubled == 0, qPrintable(table + u'.' + c));
            }
        }
        // The movie, actor and role counts must survive the conversion unchanged.
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM Filmer")), oldMovies);
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM Skadespelare")), oldActors);
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM SkadespelareRad")), oldRoles);
        QCOMPARE(text(QStringLiteral("SELECT sysCustom1Caption FROM System")), QStringLiteral("Custom 1"));
        QCOMPARE(text(QStringLiteral("SELECT sysCustom2Caption FROM System")), QStringLiteral("Shelf's row"));
        // Every progress report must have minimum below maximum and a value between them; the
        // phase names the one that failed.
        for (const UpgradeProgress& p : m_progress) {
            QVERIFY2(p.minimum < p.maximum && p.minimum <= p.value && p.value <= p.maximum,
                     qPrintable(p.phase));
        }

        if (movies > 0) {
            Film f(db());
            QVERIFY(f.Finns(1));
            QCOMPARE(f.FilmNamn(), QStringLiteral("Ocean's Eleven"));
            QCOMPARE(f.Kommentar().size(), 1000);
            QVERIFY(f.Kommentar().startsWith(QStringLiteral("It's part 0 of the collector's note.")));
            QCOMPARE(f.SpecialFeatures(),
                     QStringLiteral("Trailer's, maker's cut, director's talk, poster's"));
            QCOMPARE(f.Bildformat(), QStringLiteral("16:9's"));
            QCOMPARE(f.Ljud(), QStringLiteral("Stereo's"));
            // The region of the old file, not a template row that happens to share its id.
            QCOMPARE(f.RegionID(), 7);
            QCOMPARE(text(QStringLiteral("SELECT RegNamn FROM Regioner WHERE RegID=7")),
                     QStringLiteral("4 - Australia's"));
            QCOMPARE(f.BildformatID(), 3);
            QCOMPARE(f.LjudformatID(), 9);

            // Media types by the old medium's name; the medium link kept where its table came along.
            QList<int> types;
            // Media types per class: A gets none; B and C get 1, 7, 5 and 0; D adds 13 for movie
            // 4; later classes get 10 for the first three and 13.
            for (int i = 1; i <= 4; ++i)
                types << int(number(QStringLiteral("SELECT MovMetID FROM Filmer WHERE MovFilmNr=?"), {i}));
            if (cls == VC::A)
                QCOMPARE(types, (QList<int>{0, 0, 0, 0}));
            else if (cls <= VC::C)
                QCOMPARE(types, (QList<int>{1, 7, 5, 0}));
            else if (cls == VC::D)
                QCOMPARE(types, (QList<int>{1, 7, 5, 13}));
            else
                QCOMPARE(types, (QList<int>{10, 10, 10, 13}));
            // The medium link survives for classes B to D, and for later classes only when the
            // file has the uncertain columns.
            const bool media = (cls >= VC::B && cls <= VC::D) || (uncertain && cls > VC::D);
            QCOMPARE(number(QStringLiteral("SELECT MovMedID FROM Filmer WHERE MovFilmNr=2")), media ? 2 : 0);
            if (media)
                QCOMPARE(text(QStringLiteral("SELECT MedNamn FROM Media WHERE MedID=2")),
                         QStringLiteral("HårdDisk"));

            // Genres: from categories (shared, and a template genre in other case), or copied.
            const auto genresOf = [&](int movie) {
                QList<int> ids;
                for (const QString& id :
                     column(db(),
                            QStringLiteral(
                                "SELECT mgGenreID FROM MovieGenre WHERE mgMovieID=? ORDER BY mgGenreID"),
                            {movie}))
                    ids << id.toInt();
                return ids;
            };
            // All 25 system genres of the template must be present after the conversion.
            QCOMPARE(number(QStringLiteral("SELECT count(*) FROM Genre WHERE genSystem=1")), 25);
            // For classes B to F, the category shared by movies 1 and 2 becomes a single user
            // genre with id 100 or more, and movie 3 maps to template genre 8 without creating a
            // second "Drama". From G on, user genres are copied, genre 102 keeps its disabled
            // state, and an upper-case name such as "ACTION" matches template genre 1. Class A
            // movies get no genre.
            if (cls >= VC::B && cls <= VC::F) {
                const QList<int> first = genresOf(1);
                QCOMPARE(first.size(), 1);
                QVERIFY(first[0] >= 100);
                QCOMPARE(genresOf(2), first);
                QCOMPARE(text(QStringLiteral("SELECT genName FROM Genre WHERE genID=?"), {first[0]}),
                         QStringLiteral("Kid's stuff"));
                QCOMPARE(f.GenreText(), QStringLiteral("Kid's stuff"));
                QCOMPARE(genresOf(3), QList<int>{8});
                QCOMPARE(number(QStringLiteral("SELECT count(*) FROM Genre WHERE genName=?"), {"Drama"}), 1);
            } else if (cls >= VC::G) {
                QCOMPARE(
                    column(db(), QStringLiteral("SELECT genName FROM Genre WHERE genID>=100 ORDER BY genID")),
                    (QStringList{"Kid's stuff", "Cult's"}));
                QCOMPARE(number(QStringLiteral("SELECT genEnabled FROM Genre WHERE genID=102")), 0);
                QCOMPARE(genresOf(1), QList<int>{100});
                QCOMPARE(genresOf(2), QList<int>{1}); // "ACTION" is the template's "Action"
                QCOMPARE(genresOf(3), QList<int>{8});
            } else {
                QVERIFY(genresOf(1).isEmpty());
            }

            // Credits: made from the texts up to class D (and for class E), copied by name later.
            const QStringList types1 = column(
                db(),
                QStringLiteral("SELECT creCretID FROM Credits WHERE creMovFilmNr=1 ORDER BY creCretID"));
            // The credit types of movie 1 depend on the class. A has 1 and 2. Up to D, 10 is
            // added, which Cret10 checks. E gives 1, 2 and 3, and later classes 1 and 3.
            if (cls == VC::A)
                QCOMPARE(types1, (QStringList{"1", "2"}));
            else if (cls <= VC::D)
                QCOMPARE(types1, (QStringList{"1", "2", "10"}));
            else if (cls == VC::E)
                QCOMPARE(types1, (QStringList{"1", "2", "3"}));
            else
                QCOMPARE(types1, (QStringList{"1", "3"}));
            // Both directors of movie 2 must come through as separate people with single
            // apostrophes.
            QCOMPARE(column(db(), QStringLiteral("SELECT crepName FROM Credits LEFT JOIN CreditedPeople ON "
                                                 "creCrepID=crepID WHERE creMovFilmNr=2 AND creCretID=1 "
                                                 "ORDER BY crepName")),
                     (QStringList{"Ethan O'Coen", "Joel O'Coen"}));
            // No credit row may refer to a movie number above 900000000.
            QCOMPARE(number(QStringLiteral("SELECT count(*) FROM Credits WHERE creMovFilmNr>900000000")), 0);
            QCOMPARE(f.Regissör(), QStringLiteral("Steven O'Brien"));
            if (cls >= VC::B && cls <= VC::D)
                QCOMPARE(f.Cret10(), QStringLiteral("Writer D'Arcy"));

            // Roles decoded from v2.4.0 on; the cast text rebuilt from the new file.
            const QString role = text(QStringLiteral(
                "SELECT AcrRoleText FROM SkadespelareRad WHERE AcrMovFilmNr=1 AND AcrActID=1"));
            // Class A has no role rows, so the cast text is the old text column when the file has
            // it, and empty otherwise. Later classes rebuild it from the actors of the movie.
            if (cls == VC::A)
                QCOMPARE(f.Skådespelare(), uncertain ? QStringLiteral("Old text's cast") : QString());
            else
                QCOMPARE(f.Skådespelare(), QStringLiteral("Actor O'Name 1, Actor O'Name 2"));
            if (OldFormat::atLeast(version, QStringLiteral("v2.4.0")))
                QCOMPARE(role, QStringLiteral("Bond & O'Brien é1"));
            else
                QVERIFY(role.isEmpty());

            // For classes up to G, Online must be set exactly when the movie has a ZEMAb id.
            if (cls <= VC::G)
                QCOMPARE(f.Online(), !f.ZEMAbID().isEmpty());
            // Answering Yes to the extension question writes the title extensions to
            // titleextensions.txt in the program folder, and the last prompter call opens a URL.
            if (version == u"v2.7.2") {
                QCOMPARE(bytes(home(QStringLiteral("titleextensions.txt"))),
                         QByteArray("Ocean's Eleven - Director's Cut\nMovie's 3 - Collector's Box\n"));
                QCOMPARE(m_prompter->calls.last().kind, QStringLiteral("openUrl"));
            }
        }

        // Saved in the new format: opens again without a question, with the same movies.
        const QStringList titles =
            column(db(), QStringLiteral("SELECT MovFilmNamn FROM Filmer ORDER BY MovFilmNr"));
        // Saving clears the changed flag. After New, the file must reopen without asking anything,
        // and with the same titles in the same order.
        m_file->Save();
        QVERIFY(!m_file->gblnDatabaseChanged);
        m_file->New();
        m_prompter->clear();
        QCOMPARE(m_file->OpenChosenFile(path), int(CollectionFile::Opened));
        QVERIFY(m_prompter->texts().isEmpty());
        QCOMPARE(column(db(), QStringLiteral("SELECT MovFilmNamn FROM Filmer ORDER BY MovFilmNr")), titles);
    }

    // A file that fails half-way through its movies: the previous collection comes back as it was,
    // with its unsaved change, and the original is untouched.
    void failedConversionBringsBackThePreviousCollection() {
        // The previous collection has one saved movie (Alpha) and one unsaved movie (Draft). After
        // the refused open, both must still be there, with the changed flag, title and Recent1
        // entry unchanged.
        const QString alpha = m_env->newCollection(QStringLiteral("alpha.ksv"));
        {
            Database a;
            a.open(alpha);
            a.execute(QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (1, 'Alpha')"));
        }
        QCOMPARE(m_file->OpenChosenFile(alpha), int(CollectionFile::Opened));
        db().execute(QStringLiteral("INSERT INTO Filmer (MovFilmNr, MovFilmNamn) VALUES (2, 'Draft')"));
        m_file->setChanged();
        const QString title = m_host->windowTitle();

        const QString broken = m_env->scratch(QStringLiteral("broken.ksv"));
        writeOldCollection(broken, {QStringLiteral("v2.5.1"), false, 6});
        {
            // A damaged file: movie 3 twice, which the new file cannot take.
            Database d;
            d.open(broken);
            d.executeScript(QStringLiteral("ALTER TABLE Filmer RENAME TO Old"));
            d.executeScript(QStringLiteral("CREATE TABLE Filmer AS SELECT * FROM Old"));
            d.executeScript(QStringLiteral("INSERT INTO Filmer SELECT * FROM Old WHERE MovFilmNr=3"));
            d.executeScript(QStringLiteral("DROP TABLE Old"));
        }
        const QByteArray original = bytes(broken);

        m_prompter->answer(Prompter::Answer::Ok);
        // Only the conversion question is scripted. The failure message must name the version's
        // backup folder, and the failed file must leave no temp.dat behind.
        QCOMPARE(m_file->OpenChosenFile(broken), int(CollectionFile::Refused));
        QVERIFY(messageShown(QStringLiteral("could not be converted")));
        QVERIFY(messageShown(QStringLiteral("The untouched original is stored in this folder:\n") +
                             home(QStringLiteral("Backup/v2.5.1"))));
        QCOMPARE(bytes(broken), original);
        QCOMPARE(bytes(home(QStringLiteral("Backup/v2.5.1/broken.ksv"))), original);
        QCOMPARE(column(db(), QStringLiteral("SELECT MovFilmNamn FROM Filmer ORDER BY MovFilmNr")),
                 (QStringList{"Alpha", "Draft"}));
        QCOMPARE(m_file->gstrDatabaseName, QStringLiteral("alpha.ksv"));
        QVERIFY(m_file->gblnDatabaseChanged);
        QCOMPARE(m_host->windowTitle(), title);
        QCOMPARE(Settings::read(QStringLiteral("Settings"), QStringLiteral("Recent1")), alpha);
        QVERIFY(!QFile::exists(home(QStringLiteral("temp.dat"))));
        // Saving now writes the previous collection to its own file.
        m_file->Save();
        Database a;
        a.open(alpha);
        QCOMPARE(column(a, QStringLiteral("SELECT MovFilmNamn FROM Filmer ORDER BY MovFilmNr")),
                 (QStringList{"Alpha", "Draft"}));
    }

    // A movie number that is no 32-bit number from 1 on would become another number (wrapped, or 0
    // for none): the conversion is refused, naming the movie, and nothing of it stays.
    void refusesMovieNumbersOutOfRange_data() {
        // Each row holds a value for movie 3's number and the words the refusal must use for it. A
        // null value is reported as "no movie number" instead of a number.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("beyond 32 bits") << QVariant(9999999999LL) << "the movie number 9999999999";
        QTest::newRow("none") << QVariant() << "no movie number";
        QTest::newRow("text") << QVariant(QStringLiteral("3b")) << "the movie number 3b";
        QTest::newRow("zero") << QVariant(0) << "the movie number 0";
        QTest::newRow("negative") << QVariant(-4) << "the movie number -4";
        QTest::newRow("fraction") << QVariant(3.5) << "the movie number 3.5";
    }
    void refusesMovieNumbersOutOfRange() {
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        const QString path = m_env->scratch(QStringLiteral("crafted.ksv"));
        writeOldCollection(path, {QStringLiteral("v2.5.1"), false, 4});
        {
            // Without the key constraint, as a crafted file has it.
            Database d;
            d.open(path);
            d.executeScript(QStringLiteral("ALTER TABLE Filmer RENAME TO Old"));
            d.executeScript(QStringLiteral("CREATE TABLE Filmer AS SELECT * FROM Old"));
            d.executeScript(QStringLiteral("DROP TABLE Old"));
            d.execute(QStringLiteral("UPDATE Filmer SET MovFilmNr=? WHERE MovFilmNr=3"), {value});
        }
        const QByteArray original = bytes(path);

        m_prompter->answer(Prompter::Answer::Ok);
        QCOMPARE(m_file->OpenChosenFile(path), int(CollectionFile::Refused));
        QVERIFY(messageShown(QStringLiteral("could not be converted")));
        QVERIFY2(messageShown(QStringLiteral("The movie \"Movie's 3\" has ") + shown),
                 qPrintable(m_prompter->texts().join(u'|')));
        QCOMPARE(bytes(path), original);
        // The refused file leaves no movies in the open collection, which stays the empty one from
        // init.
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM Filmer")), 0);

        // The batch conversion refuses it the same way and writes nothing.
        const QString target = m_env->scratch(QStringLiteral("converted.ksv"));
        // convertFile must throw the same description and must not create the target file.
        try {
            convertFile(path, target);
            QFAIL("converted");
        } catch (const KestrovaError& e) {
            QVERIFY2(e.description().contains(QStringLiteral("\"Movie's 3\" has ") + shown),
                     qPrintable(e.description()));
        }
        QVERIFY(!QFile::exists(target));
    }

    // Older versions stored apostrophes in names doubled. The conversion halves them once, so the
    // name reads as typed and typing it finds that very actor or person.
    void undoublesApostrophesInNames_data() {
        // v2.5.1 builds credits from the movies' text columns; v2.7.2 carries CreditedPeople rows.
        QTest::addColumn<QString>("version");
        QTest::newRow("credits from texts") << "v2.5.1";
        QTest::newRow("credit rows") << "v2.7.2";
    }
    void undoublesApostrophesInNames() {
        QFETCH(QString, version);
        const QString path = m_env->scratch(QStringLiteral("old.ksv"));
        writeOldCollection(path, {version, false, 4});
        const bool creditRows = version == u"v2.7.2";
        {
            Database d;
            d.open(path);
            // Each doubled pair is halved once, so "Mc''''Quote" becomes "Mc''Quote", not
            // "Mc'Quote".
            d.execute(QStringLiteral("UPDATE Skadespelare SET ActNamn=? WHERE ActID=1"), {"Peter O''Toole"});
            d.execute(QStringLiteral("UPDATE Skadespelare SET ActNamn=? WHERE ActID=2"), {"Mc''''Quote"});
            d.execute(QStringLiteral("UPDATE Filmer SET MovRegissor=?"), {"Steven O''Brien"});
            if (creditRows)
                d.execute(QStringLiteral("UPDATE CreditedPeople SET crepName=? WHERE crepID=1"),
                          {"Steven O''Brien"});
        }
        // The second answer is for the extension question. Both versions have movies, and cleanup
        // requires every queued answer to be used.
        m_prompter->answer(Prompter::Answer::Ok);
        m_prompter->answer(Prompter::Answer::No);
        QCOMPARE(m_file->OpenChosenFile(path), int(CollectionFile::Opened));

        QCOMPARE(text(QStringLiteral("SELECT ActNamn FROM Skadespelare WHERE ActID=1")),
                 QStringLiteral("Peter O'Toole"));
        QCOMPARE(text(QStringLiteral("SELECT ActNamn FROM Skadespelare WHERE ActID=2")),
                 QStringLiteral("Mc''Quote"));
        QCOMPARE(
            number(QStringLiteral("SELECT count(*) FROM Skadespelare WHERE ActNamn=?"), {"Peter O'Toole"}),
            1);
        // Movie 1 has actors 1 and 2.
        QCOMPARE(text(QStringLiteral("SELECT MovSkadespelare FROM Filmer WHERE MovFilmNr=1")),
                 QStringLiteral("Mc''Quote, Peter O'Toole"));
        QCOMPARE(text(QStringLiteral("SELECT MovRegissor FROM Filmer WHERE MovFilmNr=1")),
                 QStringLiteral("Steven O'Brien"));
        // One person, found by the name as typed, credited as director.
        QCOMPARE(
            number(QStringLiteral("SELECT count(*) FROM CreditedPeople WHERE instr(crepName, 'Brien') > 0")),
            1);
        // Searching by the name as typed, with a single apostrophe, must find the one person who
        // is credited as director of movie 1.
        CreditedPeople person(db());
        QVERIFY(person.FinnsMedNamn(QStringLiteral("Steven O'Brien")));
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM Credits WHERE creCrepID=? AND creCretID=1 AND "
                                       "creMovFilmNr=1"),
                        {person.ID}),
                 1);
    }

    // Role texts of older versions hold HTML references; they read as the program's decoder reads them.
    void decodesRoleTexts() {
        // Each role goes to its own movie number, i + 1. The expected value is whatever
        // DecodeHtmlEntities makes of the same input, including malformed and nested references.
        const QStringList roles = {"Bond &amp; O'Brien &#233;1",
                                   "&amp;#233;",
                                   "&#38;#65;",
                                   "&#38;#34;",
                                   "&#0233;",
                                   "&#2333;",
                                   "a&#160;b",
                                   "&#150;&#128;",
                                   "&#51;&#&#51;3;",
                                   "&#;&#x41;",
                                   "plain",
                                   "&#256;&#32;&#33;",
                                   "&#38;#38;#60;"};
        const QString path = m_env->scratch(QStringLiteral("old.ksv"));
        writeOldCollection(path, {QStringLiteral("v2.7.3"), false, 4});
        {
            Database d;
            d.open(path);
            d.execute(QStringLiteral("DELETE FROM SkadespelareRad"));
            for (int i = 0; i < roles.size(); ++i)
                d.execute(QStringLiteral("INSERT INTO SkadespelareRad (AcrActID, AcrMovFilmNr, AcrRoleText) "
                                         "VALUES (1, ?, ?)"),
                          {i + 1, roles[i]});
        }
        // A single answer: opening this v2.7.3 file must not ask the extension question, or
        // cleanup fails on the unanswered question.
        m_prompter->answer(Prompter::Answer::Ok);
        QCOMPARE(m_file->OpenChosenFile(path), int(CollectionFile::Opened));
        for (int i = 0; i < roles.size(); ++i)
            QCOMPARE(
                text(QStringLiteral("SELECT AcrRoleText FROM SkadespelareRad WHERE AcrMovFilmNr=?"), {i + 1}),
                DecodeHtmlEntities(roles[i]));
    }

    // Texts longer than the current format keeps are cut as the movie record cuts them (never inside
    // a character), and a title in double quotes loses them.
    void cutsTextsToTheirLengths() {
        const QString path = m_env->scratch(QStringLiteral("old.ksv"));
        writeOldCollection(path, {QStringLiteral("v2.5.1"), false, 4});
        // Each of 300 'é' is one UTF-16 unit, so every comment piece is cut to 250.
        const QString accents(300, QChar(0xE9));
        // Each emoji is a surrogate pair, two UTF-16 units, so 'x' plus 60 of them is 121 units.
        QString emoji;
        for (int i = 0; i < 60; ++i)
            emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
        {
            Database d;
            d.open(path);
            // The title is 120 'y' inside double quotes; it must lose the quotes and be cut to
            // 100. The 20-digit UPC must be cut to 15.
            d.execute(
                QStringLiteral("UPDATE Filmer SET MovFilmNamn=?, MovUPC=?, MovKommentar1=?, MovKommentar2=?, "
                               "MovKommentar3=?, MovKommentar4=?, MovCustom1=? WHERE MovFilmNr=1"),
                {u'"' + QString(120, u'y') + u'"', QStringLiteral("12345678901234567890"), accents, accents,
                 accents, accents, u'x' + emoji});
        }
        m_prompter->answer(Prompter::Answer::Ok);
        m_prompter->answer(Prompter::Answer::No);
        QCOMPARE(m_file->OpenChosenFile(path), int(CollectionFile::Opened));
        QCOMPARE(text(QStringLiteral("SELECT MovFilmNamn FROM Filmer WHERE MovFilmNr=1")),
                 QString(100, u'y'));
        QCOMPARE(text(QStringLiteral("SELECT MovUPC FROM Filmer WHERE MovFilmNr=1")),
                 QStringLiteral("123456789012345"));
        for (int piece = 1; piece <= 4; ++piece)
            QCOMPARE(text(QStringLiteral("SELECT MovKommentar%1 FROM Filmer WHERE MovFilmNr=1").arg(piece)),
                     QString(250, QChar(0xE9)));
        // 50 units: "x" and 24 whole pairs; the 25th pair would be split.
        QCOMPARE(text(QStringLiteral("SELECT MovCustom1 FROM Filmer WHERE MovFilmNr=1")),
                 u'x' + emoji.left(48));
    }

    // The generator is deterministic, and what it writes follows the format of each version.
    void generatorIsDeterministic() {
        // Two files from the same parameters must be byte-identical. The v2.6.0 layout has
        // movSpecfeat3 and Kategorier and no Edition table.
        const QString a = m_env->scratch(QStringLiteral("a.ksv")),
                      b = m_env->scratch(QStringLiteral("b.ksv"));
        writeOldCollection(a, {QStringLiteral("v2.6.0"), true, 20});
        writeOldCollection(b, {QStringLiteral("v2.6.0"), true, 20});
        QCOMPARE(bytes(a), bytes(b));
        Database d;
        d.open(a);
        QVERIFY(d.columns(QStringLiteral("Filmer")).contains(QStringLiteral("movSpecfeat3")));
        QVERIFY(d.tableExists(QStringLiteral("Kategorier")));
        QVERIFY(!d.tableExists(QStringLiteral("Edition")));
    }
};

QTEST_GUILESS_MAIN(tst_Upgrade)
#include "tst_Upgrade.moc"
