/*
 * Writes a seeded collection to CSV and checks the file from outside the program. The sqlite3
 * shell runs the exporter's own query to give the expected rows, Python parses the file strictly,
 * and iconv converts it for plain text matches. Each test gets a fresh environment and a new
 * collection opened without exclusive access, so the shell can read the same file while the
 * connection is open. The other tests drive the named-file entry point, which writes into the
 * program folder's User directory and reports through the outcome's message; the scripted prompter
 * confirms that nothing is shown to the user.
 */
#include "ExchangeSeed.h"
#include "ExchangeTools.h"

#include "exchange/CsvExport.h"
#include "store/Database.h"
#include "store/Paths.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>
#include <memory>

using namespace kestrova;

// The export read back by Python's csv reader (QUOTE_NONE, cp1252) and iconv, its values compared
// with what the sqlite3 shell reads from the same collection.
class tst_CsvExport : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Reset before m_env in cleanup, so the connection is closed before the environment holding
    // its file is torn down.
    std::unique_ptr<Database> m_db;
    // Path of the collection file, given both to Database::open and to the sqlite3 shell.
    QString m_ksv;

    // Seven movies, numbered 10 to 16 and added out of order, each aimed at one rule of the
    // format: an apostrophe, CR LF, lone CR and lone LF inside one value, commas in many fields, a
    // leading quote, Windows-1252 punctuation, characters outside Windows-1252, a movie with only
    // a title, and a lent movie. readersAgreeWithTheDatabase expects write to report these seven.
    void seed() {
        using ExchangeSeed::movie;
        ExchangeSeed::lookups(*m_db);
        movie(*m_db, 12, "It's", {{"MovSkadespelare", "Line one\r\nLine two\rthree\nfour"}});
        // The 900 IDs point at rows the lookups above provide, and the expected line shows their
        // names in place of the numbers.
        movie(*m_db, 10, "Hello, World",
              {{"MovMetID", 1},
               {"MovBandNr", "12"},
               {"MovOriginalTitel", "Bonjour, monde"},
               {"MovGenreText", "Drama, Comedy"},
               {"MovSkadespelare", "A, B"},
               {"MovRegissor", "Dir"},
               {"MovProducent", "Prod"},
               {"MovCret10", "Book, Author"},
               {"MovProdAr", "1999"},
               {"MovFilmLangd", "120"},
               {"MovRegID", 900},
               {"MovBifID", 900},
               {"MovLjfID", 900},
               {"MovAlgID", 900},
               {"MovIMDbID", "tt0000001"},
               {"MovCret3", "Writer"}});
        movie(*m_db, 11, "\"Quoted\" start");
        movie(*m_db, 13, "Price €5 – “curly”");
        movie(*m_db, 14, "日本 movie 😀");
        movie(*m_db, 15, "No links");
        movie(*m_db, 16, "Lent", {{"MovUtlanad", 1}, {"MovPerID", 900}});
    }

    // Python reads the file strictly and compares every row with the sqlite3 shell's rows, turned
    // into what the format promises: "," to "+", line breaks to a blank, cp1252 with "?".
    QString checkWithPython(const QString& path) {
        // The shell's -json rows are fed to Python on stdin; running CsvExport::SQL() there gives
        // the same columns in the same order as the exporter.
        const ExchangeTools::Run rows =
            ExchangeTools::run(QStringLiteral("sqlite3"), {QStringLiteral("-json"), m_ksv, CsvExport::SQL()});
        if (!rows.ok())
            return QStringLiteral("sqlite3: ") + rows.err;
        // Trace of conv: "Hello, World" becomes "Hello+ World", and "Line one\r\nLine
        // two\rthree\nfour" becomes "Line one Line two three four" because CR LF is replaced first
        // and gives one blank, not two; NULL becomes empty. The byte checks allow exactly one CR
        // LF per movie and no other CR or LF. QUOTE_NONE makes quotes ordinary characters, so
        // every line must split into 20 values without any quoting.
        const ExchangeTools::Run r = ExchangeTools::python(
            QStringLiteral(
                "import csv, json, sys\n"
                "def conv(v):\n"
                "    s = '' if v is None else str(v)\n"
                "    s = s.replace('\\r\\n', ' ').replace('\\r', ' ').replace('\\n', ' ').replace(',', '+')\n"
                "    return s.encode('cp1252', 'replace').decode('cp1252')\n"
                "expected = [[conv(v) for v in row.values()] for row in json.load(sys.stdin)]\n"
                "raw = open(sys.argv[1], 'rb').read()\n"
                "assert raw.count(b'\\r\\n') == len(expected), 'one CR LF per movie'\n"
                "assert raw.replace(b'\\r\\n', b'').count(b'\\n') == 0 and b'\\r' not in "
                "raw.replace(b'\\r\\n', b'')\n"
                "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
                "    got = list(csv.reader(f, quoting=csv.QUOTE_NONE))\n"
                "for row in got:\n"
                "    assert len(row) == 20, row\n"
                "assert got == expected, (got, expected)\n"
                "print('ok')\n"),
            {path}, rows.out);
        // Empty on success; otherwise the error text, which the caller prints through QVERIFY2.
        return r.ok() ? QString() : r.err;
    }

private slots:
    // A missing tool skips the whole test case rather than failing each test.
    void initTestCase() {
        for (const char* tool : {"python3", "sqlite3", "iconv"}) {
            const QString why = ExchangeTools::missing(QString::fromLatin1(tool));
            if (!why.isEmpty())
                QSKIP(qPrintable(why));
        }
    }
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_ksv = m_env->newCollection(QStringLiteral("export.ksv"));
        m_db = std::make_unique<Database>();
        // Not exclusive, so the sqlite3 shell can open the collection while this connection holds
        // it.
        Database::Options o;
        o.exclusive = false;
        m_db->open(m_ksv, o);
    }
    void cleanup() {
        m_db.reset();
        m_env.reset();
    }

    void readersAgreeWithTheDatabase() {
        seed();
        const QString path = m_env->scratch(QStringLiteral("out.csv"));
        // One row per seeded movie.
        QCOMPARE(CsvExport::write(*m_db, path), 7);
        const QString python = checkWithPython(path);
        QVERIFY2(python.isEmpty(), qPrintable(python));
        const ExchangeTools::Run iconv = ExchangeTools::run(
            QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("WINDOWS-1252"),
                                      QStringLiteral("-t"), QStringLiteral("UTF-8"), path});
        QVERIFY2(iconv.ok(), qPrintable(iconv.err));
        // Movie 10's full line in export order: each comma inside a value is turned into "+", the
        // lookups show up as names, and the value after "0" is empty because the movie is not
        // lent.
        QVERIFY(
            iconv.out.contains("Hello+ World,DVD,12,10,Bonjour+ monde,Drama+ Comedy,A+ B,Dir,Prod,Book+ "
                               "Author,1999,120,9 - Test+ region,Scope <2.35>,DTS & more,PG-13,0,,tt0000001,"
                               "Writer\r\n"));
        // Movie 16: the empty fields stay empty between separators, and the lent flag is followed
        // by the borrower's name with its comma turned into "+".
        QVERIFY(iconv.out.contains("Lent,,,16,,,,,,,,,,,,,1,Kalle+ Anka,,\r\n"));
        // In "日本 movie 😀", each of the two CJK characters becomes one "?" and so does the emoji,
        // even though it takes two UTF-16 units.
        QVERIFY(iconv.out.contains("?? movie ?,"));
    }

    // A second export under the same name replaces the first; a collection without movies leaves the
    // existing file as it was and says so. The one value Windows-1252 cannot carry is counted.
    void replacesAndEmpties() {
        seed();
        ScriptedPrompter prompter;
        const QString user = Paths::inProgramFolder(QStringLiteral("User"));
        // The User folder does not exist yet, so the export has to create it.
        QVERIFY(!QDir(user).exists());
        // The name has no extension; the path checked below shows ".csv" is added.
        ExportFile::Outcome outcome = CsvExport::WriteAllMoviesToCSV(*m_db, QStringLiteral("Movies"));
        QVERIFY(outcome.written);
        const QString path = user + QStringLiteral("/Movies.csv");
        QVERIFY(QFile::exists(path));
        QVERIFY(prompter.calls.isEmpty());
        QVERIFY(!outcome.warning);
        // Only movie 14's title holds characters outside Windows-1252, since the euro sign, dash
        // and curly quotes of movie 13 are all inside it. So the count is 1, the wording is
        // singular, and the outcome is not a warning.
        QCOMPARE(outcome.message,
                 QStringLiteral("Finished\n\n1 value had characters that Windows-1252 cannot hold: they were "
                                "written with \"?\" in their place. Export in UTF-8 to keep them."));

        // Leaves only movie 10 and then renames it, so the second file can be told from the first
        // by its opening bytes.
        m_db->execute("DELETE * FROM Filmer WHERE MovFilmNr<>10");
        prompter.clear();
        m_db->execute("UPDATE Filmer SET MovFilmNamn='Renamed'");
        // "Movies.csv" reaches the same file as "Movies" without getting a second extension. The
        // one-entry folder listing below shows that no other file is left beside it.
        outcome = CsvExport::WriteAllMoviesToCSV(*m_db, QStringLiteral("Movies.csv"));
        QVERIFY(outcome.written);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        f.close();
        QVERIFY(content.startsWith("Renamed,DVD,12,10,"));
        // One CR LF for the one movie, and no header line.
        QCOMPARE(content.count("\r\n"), 1);
        QCOMPARE(QDir(user).entryList(QDir::Files | QDir::Hidden), QStringList{"Movies.csv"});
        // No count of unmappable values this time, because "Renamed" is plain ASCII.
        QCOMPARE(outcome.message, QStringLiteral("Finished"));

        // With no movies left, the file from the second export has to stay byte for byte the same.
        m_db->execute("DELETE * FROM Filmer");
        prompter.clear();
        outcome = CsvExport::WriteAllMoviesToCSV(*m_db, QStringLiteral("Movies"));
        QVERIFY(!outcome.written);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
        QVERIFY(prompter.calls.isEmpty());
        QCOMPARE(outcome.message,
                 QStringLiteral("There are no movies to export: Movies.csv was left as it was."));
        QCOMPARE(QDir(user).entryList(QDir::Files | QDir::Hidden), QStringList{"Movies.csv"});
    }

    // A name made only of blanks is reported as empty, and either slash is refused, including in a
    // relative name such as "../Movies".
    void refusedNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank") << "   "
                               << "You must enter a filename";
        QTest::newRow("slash") << "../Movies"
                               << "The filename may not contain \\ or /.";
        QTest::newRow("backslash") << "a\\b"
                                   << "The filename may not contain \\ or /.";
    }
    void refusedNames() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        seed();
        ScriptedPrompter prompter;
        const ExportFile::Outcome outcome = CsvExport::WriteAllMoviesToCSV(*m_db, name);
        QVERIFY(!outcome.written);
        QVERIFY(prompter.calls.isEmpty());
        QCOMPARE(outcome.message, message);
        // Refused names come back as warnings, unlike the finished and empty-collection outcomes
        // above.
        QVERIFY(outcome.warning);
        QVERIFY(QDir(m_env->home()).entryList({"*.csv"}, QDir::Files).isEmpty());
        QVERIFY(!QFile::exists(m_env->home() + QStringLiteral("/Movies.csv")));
    }
};

QTEST_GUILESS_MAIN(tst_CsvExport)
#include "tst_CsvExport.moc"
