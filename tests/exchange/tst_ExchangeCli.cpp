/*
 * Runs the kestrova-cli binary through ExchangeTools::run on CSV files written by
 * ExchangeTools::writeCsv, then checks its exit code, its printed output and the collection
 * afterwards with ExchangeTools::sqlite. Each test builds its own TestEnvironment, so collections
 * and scratch files are not shared between tests. The full-disk tests mount a small disk through
 * ExchangeTools::SmallDisk and skip when it cannot be made. Refusal tests are data-driven: each
 * row pairs a bad argument or target with a text the error output must contain.
 */
#include "ExchangeTools.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace kestrova;

// kestrova-cli's import-csv, export-csv and export-xml, run as a user's script would.
class tst_ExchangeCli : public QObject {
    Q_OBJECT

    static ExchangeTools::Run cli(const QStringList& args) {
        // KESTROVA_CLI must expand to a string literal, since QStringLiteral only accepts one; it
        // names the binary every test runs.
        return ExchangeTools::run(QStringLiteral(KESTROVA_CLI), args);
    }

private slots:
    void initTestCase() {
        // A non-empty reason from missing() skips the whole test case rather than letting each
        // test fail on its first helper call.
        for (const char* tool : {"python3", "sqlite3"}) {
            const QString why = ExchangeTools::missing(QString::fromLatin1(tool));
            if (!why.isEmpty())
                QSKIP(qPrintable(why));
        }
    }

    void importThenExport() {
        TestEnvironment env;
        const QString ksv = env.newCollection(QStringLiteral("cli.ksv"));
        const QString csv = env.scratch(QStringLiteral("in.csv"));
        // The first title holds the separator, so it must survive quoting on import; the rows end
        // in CRLF.
        QVERIFY(ExchangeTools::writeCsv(csv,
                                        {{"Title", "Media", "Year"},
                                         {"Amélie, the film", "DVD", "2001"},
                                         {"Heat", "Blu-ray", "1995"}},
                                        ",", "\r\n")
                    .ok());
        // Field mappings are 1-based column numbers: movFilmNamn=1 takes Title, movMedID=2 Media,
        // movProdAr=3 Year. --skip-first drops the header row, which is why two movies are
        // imported and not three.
        ExchangeTools::Run r = cli({"import-csv", ksv, csv, "--separator", ",", "--map", "movFilmNamn=1",
                                    "--map", "movMedID=2", "--map", "movProdAr=3", "--skip-first"});
        QVERIFY2(r.ok(), qPrintable(r.err));
        // The whole stdout line is compared, so any change to its wording or counts breaks this
        // check.
        QCOMPARE(r.out, QByteArray("imported 2 movies (1 new media)\n"));
        const QJsonArray rows =
            ExchangeTools::sqlite(ksv,
                                  "SELECT MovFilmNr,MovFilmNamn,MovProdAr FROM Filmer ORDER BY MovFilmNr")
                .toArray();
        QCOMPARE(rows.size(), 2);
        // The comma inside the title must come back whole, proving the quoted field was not split.
        QCOMPARE(rows[0].toObject()["MovFilmNamn"].toString(), QStringLiteral("Amélie, the film"));
        // The year is read back with toString, so the check expects it as text.
        QCOMPARE(rows[1].toObject()["MovProdAr"].toString(), QStringLiteral("1995"));

        const QString out = env.scratch(QStringLiteral("out.csv"));
        r = cli({"export-csv", ksv, out});
        QVERIFY2(r.ok(), qPrintable(r.err));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Without --encoding the export writes é as one byte, and the comma in the title comes out
        // as '+' because the comma is the separator.
        QVERIFY(f.readAll().startsWith("Am\xe9lie+ the film,DVD,0,1,"));
        f.close();
        // The same file is overwritten; with utf-8 the é must appear as its two-byte form.
        r = cli({"export-csv", ksv, out, "--encoding", "utf-8"});
        QVERIFY2(r.ok(), qPrintable(r.err));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith("Am\xc3\xa9lie+ the film,DVD,0,1,"));
        const QString xml = env.scratch(QStringLiteral("out.xml"));
        r = cli({"export-xml", ksv, xml});
        QVERIFY2(r.ok(), qPrintable(r.err));
        // export-xml reports the movie count and the target path exactly as given on the command
        // line.
        QCOMPARE(r.out, "exported 2 movies to " + xml.toUtf8() + "\n");
    }

    // Movies with long comments, as a CSV file of about 1.5 MB.
    static QString bigCsv(const TestEnvironment& env) {
        QList<QStringList> rows;
        // 1500 rows of about 1000 characters each come to roughly 1.5 MB, more than the 1 MB disk
        // below can take.
        for (int i = 0; i < 1500; ++i)
            rows << QStringList{QStringLiteral("Movie %1").arg(i), QString(990, u'c')};
        const QString csv = env.scratch(QStringLiteral("big.csv"));
        // A failed write only warns; the test then fails later on the import's result instead.
        if (!ExchangeTools::writeCsv(csv, rows, ";", "\n").ok())
            qWarning("the CSV file was not written");
        return csv;
    }
    static int movies(const QString& ksv) {
        // The count is aliased to n so it can be read by name from the JSON row.
        return ExchangeTools::sqlite(ksv, "SELECT count(*) AS n FROM Filmer")
            .toArray()[0]
            .toObject()["n"]
            .toInt();
    }

    // A real full disk (a 1 MB tmpfs) under the collection while import-csv writes: the message
    // says how many movies the file kept, and the file holds that many and is sound.
    void importOnAFullDisk() {
        TestEnvironment env;
        const QString folder = env.scratch(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(folder));
        // The disk is mounted on the folder for the lifetime of this object; when it cannot be
        // made, the test is skipped rather than failed.
        ExchangeTools::SmallDisk disk(folder, QStringLiteral("1m"));
        if (!disk.ok())
            QSKIP(qPrintable(disk.why()));
        const QString ksv = folder + QStringLiteral("/full.ksv");
        // newCollection creates the collection on the normal scratch area, so it is copied onto
        // the small disk.
        QVERIFY(QFile::copy(env.newCollection(QStringLiteral("full.ksv")), ksv));
        const ExchangeTools::Run r =
            cli({"import-csv", ksv, bigCsv(env), "--map", "movFilmNamn=1", "--map", "movKommentar=2"});
        // Any non-zero exit code is accepted; the point is that the failure is reported.
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.contains(QStringLiteral("full")), qPrintable(r.err));
        // The count is taken after the failure, and the message must agree with it: zero gives the
        // no-movies sentence, any other number must appear in the kept sentence.
        const int kept = movies(ksv);
        QVERIFY2(r.err.contains(kept == 0 ? QStringLiteral("No movies were imported")
                                          : QStringLiteral("%1 movies were imported and kept").arg(kept)),
                 qPrintable(r.err));
        // integrity_check returns a single row reading ok when the database file is consistent.
        QCOMPARE(ExchangeTools::sqlite(ksv, "PRAGMA integrity_check")
                     .toArray()[0]
                     .toObject()["integrity_check"]
                     .toString(),
                 QStringLiteral("ok"));
    }

    // A real full disk under the target of export-csv and export-xml: the disk is named as the
    // cause, the older export stays whole, no temporary file is left.
    void exportOnAFullDisk() {
        TestEnvironment env;
        const QString ksv = env.newCollection(QStringLiteral("many.ksv"));
        // Column 2 is mapped into three fields, so each movie carries about 3 KB of text and
        // either export of 1500 movies far exceeds the space left on the small disk.
        ExchangeTools::Run r =
            cli({"import-csv", ksv, bigCsv(env), "--map", "movFilmNamn=1", "--map", "movOriginalTitel=2",
                 "--map", "movRegissor=2", "--map", "movProducent=2"});
        QVERIFY2(r.ok(), qPrintable(r.err));
        const QString folder = env.scratch(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(folder));
        ExchangeTools::SmallDisk disk(folder, QStringLiteral("1m"));
        if (!disk.ok())
            QSKIP(qPrintable(disk.why()));
        // Some 400 KB stay free: less than either export needs.
        QFile filler(folder + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        QCOMPARE(filler.write(QByteArray(600 * 1024, 'f')), qint64(600 * 1024));
        filler.close();
        for (const char* command : {"export-csv", "export-xml"}) {
            // Both commands write the same path; the older content is rewritten before each so
            // each command is checked against it.
            const QString out = folder + QStringLiteral("/movies.out");
            QFile old(out);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older export\n");
            old.close();
            r = cli({command, ksv, out});
            QVERIFY(r.code != 0);
            // The message must name the target path exactly as passed on the command line.
            QVERIFY2(
                r.err.contains(QStringLiteral("The disk is full: %1 was not written. The existing file is "
                                              "unchanged.")
                                   .arg(out)),
                qPrintable(r.err));
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("an older export\n"));
            old.close();
            // Hidden files are listed too, so a dot-named temporary file left by the export would
            // make the list differ; entryList sorts by name.
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                     (QStringList{"filler", "movies.out"}));
        }
    }

    void exportRefusals_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("says");
        // %1 stands for the target's folder and %2 for the target path; both are filled in by
        // exportRefusals.
        QTest::newRow("missing folder") << "absent/out.csv"
                                        << "The folder %1 does not exist: %2 was not written.";
        QTest::newRow("a folder") << "folder"
                                  << "%2 is a folder: an export is not written over it.";
        QTest::newRow("read-only file") << "readonly.csv"
                                        << "%2 is read-only: it was not replaced.";
    }
    // A target that cannot be written is refused before anything is written, the cause named.
    void exportRefusals() {
        QFETCH(QString, target);
        QFETCH(QString, says);
        TestEnvironment env;
        const QString ksv = env.newCollection(QStringLiteral("cli.ksv"));
        // The collection holds one movie, so the export has a row to write; isArray confirms the
        // statement ran.
        QVERIFY(
            ExchangeTools::sqlite(ksv, "INSERT INTO Filmer(MovFilmNr,MovFilmNamn) VALUES (1,'x')").isArray());
        QDir(env.scratchFolder()).mkdir(QStringLiteral("folder"));
        // The read-only file is made for every row, so each row also checks that it stays
        // unchanged.
        const QString readOnly = env.scratch(QStringLiteral("readonly.csv"));
        QFile f(readOnly);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kept\n");
        f.close();
        // Only the owner's read bit is left, so opening it for writing fails.
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner));
        const QString path = env.scratch(target);
        const ExchangeTools::Run r = cli({"export-csv", ksv, path});
        // Refusals must exit with exactly 1, stricter than the r.code != 0 of the other tests.
        QCOMPARE(r.code, 1);
        // Only the first occurrence of each placeholder matters here; %1 becomes the absolute
        // folder, e.g. the scratch folder plus /absent for the first row.
        says.replace(QStringLiteral("%1"), QFileInfo(path).absolutePath())
            .replace(QStringLiteral("%2"), path);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("kept\n"));
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("says");
        // Without a movFilmNamn mapping the import is refused even though another field is mapped.
        QTest::newRow("no title column")
            << QStringList{"--map", "movMedID=1"} << "movFilmNamn=COLUMN is required";
        QTest::newRow("unknown field") << QStringList{"--map", "movNothing=1"} << "unknown field movNothing";
        // The CSV below has two columns, so 3 is out of range.
        QTest::newRow("column too high")
            << QStringList{"--map", "movFilmNamn=3"} << "the column must be 1 to 2";
        QTest::newRow("unknown character set")
            << QStringList{"--map", "movFilmNamn=1", "--encoding", "latin9"}
            << "--encoding must be auto, utf-8 or windows-1252";
        // Reading the ';'-separated file with ',' splits its rows into differing numbers of
        // values, which the import refuses.
        QTest::newRow("uneven rows") << QStringList{"--map", "movFilmNamn=1", "--separator", ","}
                                     << "different numbers of values (0 to 2)";
    }
    // A refused command changes nothing in the collection.
    void refusals() {
        QFETCH(QStringList, extra);
        QFETCH(QString, says);
        TestEnvironment env;
        const QString ksv = env.newCollection(QStringLiteral("cli.ksv"));
        const QString csv = env.scratch(QStringLiteral("in.csv"));
        // Separator ';' gives every row two values; the first and third titles contain a separator
        // character so the file reads differently under each separator.
        QVERIFY(ExchangeTools::writeCsv(csv, {{"a;b", "x"}, {"c", "y"}, {"d,e", "z"}}, ";", "\n").ok());
        const ExchangeTools::Run r = cli(QStringList{"import-csv", ksv, csv} + extra);
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        // The count stays zero, so a refusal never leaves a partial import behind.
        QCOMPARE(ExchangeTools::sqlite(ksv, "SELECT count(*) AS n FROM Filmer")
                     .toArray()[0]
                     .toObject()["n"]
                     .toInt(),
                 0);
    }
};

// QTEST_GUILESS_MAIN uses a QCoreApplication, enough because no widgets are created here.
QTEST_GUILESS_MAIN(tst_ExchangeCli)
#include "tst_ExchangeCli.moc"
