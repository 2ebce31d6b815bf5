/*
 * Imports CSV files through CsvImport in the order the wizard uses: set the file and separator,
 * check the file's shape with AnalyzeFileOK, map file columns to movie fields with setColumn, then
 * run. Python's csv module writes the input files, and the sqlite3 shell reads the results. The
 * shell can only do that after the test's own connection is closed, so sql() is called only once a
 * test is done with m_db. PromptedAnswers sends the analysis's questions and refusals through the
 * ScriptedPrompter, so tests can script Yes or No and count the messages. Callbacks report
 * progress, saved film numbers and the first change, and a callback that throws stands in for a
 * failure during the import.
 */
#include "ExchangeTools.h"

#include "exchange/CsvImport.h"
#include "store/Database.h"
#include "store/KestrovaError.h"
#include "store/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <memory>

using namespace kestrova;

namespace {

// The file check's questions put to the scripted prompter, as the wizard puts them to the user.
struct PromptedAnswers : CsvImportQuestions {
    // Only Yes continues; No, or any other scripted answer, makes the analysis fail.
    bool continueUneven(const CsvFileShape&, const QString& text) override {
        return Prompter::current().ask(text, Prompter::defaultTitle(), Prompter::Buttons::YesNo,
                                       Prompter::Icon::Question) == Prompter::Answer::Yes;
    }
    // Refusals become warning messages, which missingFileSaysSo checks by their icon.
    void refused(const QString& text) override { Prompter::current().message(text, Prompter::Icon::Warning); }
};

} // namespace

// Files written by Python's csv module, imported by the service the wizard drives, and checked
// with the sqlite3 shell rather than with our own model.
class tst_CsvImport : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Null after sql() until openCollection runs again.
    std::unique_ptr<Database> m_db;
    QString m_ksv;

    // Not exclusive, so the sqlite3 shell can later open the same file.
    void openCollection() {
        m_db = std::make_unique<Database>();
        Database::Options o;
        o.exclusive = false;
        m_db->open(m_ksv, o);
    }
    // Closes the connection so the sqlite3 shell reads the file as it is on disk.
    QJsonArray sql(const QString& query) {
        // After this, m_db is null, so a CsvImport built on *m_db must not be used again in the
        // same test.
        m_db.reset();
        const QJsonValue v = ExchangeTools::sqlite(m_ksv, query);
        // A result that is not an array carries the shell's error text. It is logged and an empty
        // array is returned, so the QCOMPARE that follows fails with the cause visible in the log.
        if (!v.isArray())
            qWarning("%s", qPrintable(v.toString()));
        return v.toArray();
    }
    // Every call writes the same scratch name, so a test holds one CSV at a time. A failed write
    // is only logged, and it surfaces later as a failed analysis or a failed comparison.
    QString csv(const QList<QStringList>& rows, const QString& delimiter, const QString& ends,
                const QString& encoding = QStringLiteral("cp1252")) {
        const QString path = m_env->scratch(QStringLiteral("data.csv"));
        const ExchangeTools::Run r = ExchangeTools::writeCsv(path, rows, delimiter, ends, encoding);
        if (!r.ok())
            qWarning("%s", qPrintable(r.err));
        return path;
    }
    // Builds the expected side as nested JSON arrays, so it compares directly with the output of
    // valuesOf; QVariant() becomes JSON null, the same as the shell's null from an empty join.
    static QJsonArray rowsOf(const QList<QVariantList>& rows) {
        QJsonArray out;
        for (const QVariantList& r : rows)
            out.append(QJsonArray::fromVariantList(r));
        return out;
    }
    // Takes the keys in a fixed order, turning the shell's objects into ordered rows; a missing
    // key gives an undefined value, which then fails the comparison.
    static QJsonArray valuesOf(const QJsonArray& objects, const QStringList& keys) {
        QJsonArray out;
        for (const QJsonValue& o : objects) {
            QJsonArray row;
            for (const QString& k : keys)
                row.append(o.toObject().value(k));
            out.append(row);
        }
        return out;
    }

private slots:
    void initTestCase() {
        for (const char* tool : {"python3", "sqlite3"}) {
            const QString why = ExchangeTools::missing(QString::fromLatin1(tool));
            if (!why.isEmpty())
                QSKIP(qPrintable(why));
        }
    }
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_ksv = m_env->newCollection(QStringLiteral("import.ksv"));
        openCollection();
    }
    void cleanup() {
        m_db.reset();
        m_env.reset();
    }

    // Both separators, with LF, CR and CR LF line ends; CR is tried only with the semicolon.
    void importsRows_data() {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("ends");
        QTest::newRow("semicolon, LF") << ";"
                                       << "\n";
        QTest::newRow("comma, LF") << ","
                                   << "\n";
        QTest::newRow("semicolon, CR") << ";"
                                       << "\r";
        QTest::newRow("comma, CRLF") << ","
                                     << "\r\n";
    }
    // A header row, Windows-1252 letters, an apostrophe, values holding the separator and quotes, an
    // existing media name in other capitals and a new one used twice, a writer, a row without title.
    void importsRows() {
        QFETCH(QString, separator);
        QFETCH(QString, ends);
        const QString path =
            csv({{"Title", "Media", "Year", "Director", "Number", "Writer"},
                 {"Amélie", "dvd", "2001", "Jean-Pierre Jeunet", "A1", ""},
                 {"Price €5", "Blu-ray", "1999", "", "", ""},
                 {"It's a Wonderful Life", "BLU-RAY", "1946", "Frank Capra", "", "Philip Van Doren Stern"},
                 {"", "DVD", "2000", "", "", ""},
                 {"Semi;colon, \"quoted\"", "", "", "", "", ""}},
                separator, ends);
        ScriptedPrompter prompter;
        PromptedAnswers answers;
        CsvImport import(*m_db);
        import.setFileName(path);
        import.setSeparator(separator);
        // The header counts as a line, so there are 6 lines of 6 values each, and countText
        // reports 6 movies although only 5 rows hold data.
        QVERIFY(import.AnalyzeFileOK(answers));
        QVERIFY(prompter.calls.isEmpty());
        QCOMPARE(import.lineCount(), 6);
        QCOMPARE(import.NumberOfDataValues(), 6);
        QCOMPARE(import.countText(), QStringLiteral("The csv file you selected contains 6 movies."));
        const QList<QStringList> preview = import.firstRows();
        // The preview holds 3 rows with the header included, so index 1 is the first movie.
        QCOMPARE(preview.size(), 3);
        QCOMPARE(preview[1].value(0), QStringLiteral("Amélie"));
        QCOMPARE(preview[2].value(1), QStringLiteral("Blu-ray"));

        // StarCheck stays false until the required title field has a column.
        QVERIFY(!import.StarCheck());
        // The keys are written in lower camel case; targetForKey ignores case, as fieldList also
        // shows with "MOVMEDID". File columns are numbered from 1.
        const QList<std::pair<QString, int>> map = {{"movFilmNamn", 1}, {"movMedID", 2},  {"movProdAr", 3},
                                                    {"movRegissor", 4}, {"movBandNr", 5}, {"movFofID", 6}};
        for (const auto& [key, column] : map) {
            CsvTarget t;
            QVERIFY(CsvImport::targetForKey(key, t));
            QVERIFY(import.setColumn(t, column));
        }
        // Column 7 lies beyond the file's six values, so it is refused.
        QVERIFY(!import.setColumn(CsvTarget::UPC, 7));
        QVERIFY(import.StarCheck());
        import.setSkipFirstRow(true);

        int changed = 0;
        QList<qint32> saved;
        QStringList texts;
        CsvImport::Callbacks cb;
        // Checks that changed fires before the first movie is saved, and counts how often it
        // fires.
        cb.changed = [&] {
            QCOMPARE(saved.size(), 0);
            ++changed;
        };
        cb.movieSaved = [&](qint32 nr) { saved << nr; };
        cb.progress = [&](int value, int maximum, const QString& text) {
            // Progress stays within 1 to its maximum, and the maximum is 7 for this file.
            QCOMPARE(maximum, 7);
            QVERIFY(value >= 1 && value <= maximum);
            texts << text;
        };
        // Four of the five data rows are saved, numbered 1 to 4 in file order in this empty
        // collection; the row with an empty title is skipped. In the stored rows, an empty band
        // number becomes "0" while "A1" is kept as text.
        QCOMPARE(import.run(cb), 4);
        QCOMPARE(changed, 1);
        QCOMPARE(saved, (QList<qint32>{1, 2, 3, 4}));
        // The first text shows the first movie as 1 of 6, with its title after two spaces.
        QCOMPARE(texts.value(0), QStringLiteral("(1/6)  Amélie"));
        // "dvd" matches the existing DVD medium regardless of case. "Blu-ray" is new, and
        // "BLU-RAY" reuses it, so only one medium is created.
        QCOMPARE(import.mediaCreated(), 1);

        // The media type is what the list and the pane show; "dvd" and "BLU-RAY" are the template's.
        QCOMPARE(
            valuesOf(
                sql("SELECT MovFilmNr,MovFilmNamn,MovProdAr,MovRegissor,MovBandNr,MedNamn,MovCret10,MetNamn "
                    "FROM (Filmer LEFT JOIN Media ON MovMedID=MedID) LEFT JOIN MediaTyp ON MovMetID=MetID "
                    "ORDER BY MovFilmNr"),
                {"MovFilmNr", "MovFilmNamn", "MovProdAr", "MovRegissor", "MovBandNr", "MedNamn", "MovCret10",
                 "MetNamn"}),
            rowsOf({{1, "Amélie", "2001", "Jean-Pierre Jeunet", "A1", "DVD", "", "DVD"},
                    {2, "Price €5", "1999", "", "0", "Blu-ray", "", "Blu-ray"},
                    {3, "It's a Wonderful Life", "1946", "Frank Capra", "0", "Blu-ray",
                     "Philip Van Doren Stern", "Blu-ray"},
                    {4, "Semi;colon, \"quoted\"", "", "", "0", QVariant(), "", QVariant()}}));
        // The new Blu-ray is medium 7 and the count becomes 7, so the collection started with six
        // media. Movie 4 keeps its semicolon, comma and quotes, and has neither medium nor media
        // type, so both joined names are null.
        QCOMPARE(valuesOf(sql("SELECT count(*) AS n, max(MedID) AS id FROM Media"), {"n", "id"}),
                 rowsOf({{7, 7}}));
        // Directors and writers are credits as well, so saving the movie later keeps them.
        QCOMPARE(
            valuesOf(sql("SELECT creMovFilmNr,creCretID,crepName FROM Credits "
                         "JOIN CreditedPeople ON creCrepID=crepID ORDER BY creID"),
                     {"creMovFilmNr", "creCretID", "crepName"}),
            rowsOf({{1, 1, "Jean-Pierre Jeunet"}, {3, 1, "Frank Capra"}, {3, 10, "Philip Van Doren Stern"}}));
    }

    // CR LF file whose rows differ in length: one question; Yes limits the columns to the fewest.
    void unevenRowsAskOnce() {
        // The rows hold 3, 2, 3 and 4 values; Python quotes "C, with comma", so its comma is not
        // counted as a separator.
        const QString path = csv(
            {{"A", "x", "y"}, {"B", "x"}, {"C, with comma", "x", "y"}, {"D", "x", "y", "z"}}, ",", "\r\n");
        ScriptedPrompter prompter;
        PromptedAnswers answers;
        CsvImport import(*m_db);
        import.setFileName(path);
        import.setSeparator(QStringLiteral(","));
        QVERIFY(import.setColumn(CsvTarget::FilmNamn, -1));
        // Answering No first makes the analysis fail; the same object is then analysed again and
        // answered Yes.
        prompter.answer(Prompter::Answer::No);
        QVERIFY(!import.AnalyzeFileOK(answers));
        prompter.answer(Prompter::Answer::Yes);
        QVERIFY(import.AnalyzeFileOK(answers));
        // One question per analysis, two in all.
        QCOMPARE(prompter.texts().size(), 2);
        QVERIFY(
            prompter.texts()[0].startsWith(QStringLiteral("CSV-file is corrupt.\nEvery row does not have")));
        // Yes limits every row to 2 values, the fewest in any row, so column 3 is refused and the
        // third and fourth values are never read.
        QCOMPARE(import.NumberOfDataValues(), 2);
        QVERIFY(!import.setColumn(CsvTarget::Media, 3));
        QVERIFY(import.setColumn(CsvTarget::FilmNamn, 1));
        QVERIFY(import.setColumn(CsvTarget::Custom1, 2));
        // All four rows import, each with its first two values.
        QCOMPARE(import.run(), 4);
        QCOMPARE(valuesOf(sql("SELECT MovFilmNamn,MovCustom1 FROM Filmer ORDER BY MovFilmNr"),
                          {"MovFilmNamn", "MovCustom1"}),
                 rowsOf({{"A", "x"}, {"B", "x"}, {"C, with comma", "x"}, {"D", "x"}}));
    }

    void missingFileSaysSo() {
        ScriptedPrompter prompter;
        PromptedAnswers answers;
        CsvImport import(*m_db);
        import.setFileName(m_env->scratch(QStringLiteral("absent.csv")));
        // A missing file is refused with one warning, and no question is asked.
        QVERIFY(!import.AnalyzeFileOK(answers));
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.calls[0].text, QStringLiteral("File not found"));
        QCOMPARE(prompter.calls[0].icon, Prompter::Icon::Warning);
    }

    void numbering_data() {
        QTest::addColumn<QString>("forceFirst");
        QTest::addColumn<QList<qint32>>("numbers");
        // Trace with movies 1, 2 and 5 present: with "0", numbering follows the highest, 5, and
        // gives 6 to 9. With "1", gaps come first: 3 and 4, then 5 is taken, so 6 and 7.
        QTest::newRow("after the highest") << "0" << QList<qint32>{6, 7, 8, 9};
        QTest::newRow("gaps first") << "1" << QList<qint32>{3, 4, 6, 7};
    }
    // Movies 1, 2 and 5 exist: the import numbers from the next available number.
    void numbering() {
        QFETCH(QString, forceFirst);
        QFETCH(QList<qint32>, numbers);
        // Saved before the import is built and run, so the run reads the chosen rule.
        Settings::save(QStringLiteral("Settings"), QStringLiteral("ForceFirstAvailable"), forceFirst);
        for (int nr : {1, 2, 5})
            m_db->execute(QStringLiteral("INSERT INTO Filmer(MovFilmNr,MovFilmNamn) VALUES (?,?)"),
                          {nr, QStringLiteral("old %1").arg(nr)});
        const QString path = csv({{"w"}, {"x"}, {"y"}, {"z"}}, ";", "\n");
        ScriptedPrompter prompter;
        PromptedAnswers answers;
        CsvImport import(*m_db);
        import.setFileName(path);
        QVERIFY(import.AnalyzeFileOK(answers));
        QVERIFY(import.setColumn(CsvTarget::FilmNamn, 1));
        QCOMPARE(import.run(), 4);
        // Sorted by name, so w, x, y and z line up with the expected numbers in file order.
        const QJsonArray rows = sql("SELECT MovFilmNr FROM Filmer WHERE MovFilmNamn IN ('w','x','y','z') "
                                    "ORDER BY MovFilmNamn");
        QList<qint32> got;
        for (const QJsonValue& r : rows)
            got << r.toObject().value("MovFilmNr").toInt();
        QCOMPARE(got, numbers);
    }

    // An error half-way keeps the movies saved before it.
    void errorKeepsImportedRows() {
        const QString path = csv({{"one"}, {"two"}, {"three"}, {"four"}}, ";", "\n");
        ScriptedPrompter prompter;
        PromptedAnswers answers;
        CsvImport import(*m_db);
        import.setFileName(path);
        QVERIFY(import.AnalyzeFileOK(answers));
        QVERIFY(import.setColumn(CsvTarget::FilmNamn, 1));
        CsvImport::Callbacks cb;
        // Throws when progress reaches 3, by which time movies one and two are saved, so run
        // leaves with 2 imported.
        cb.progress = [](int value, int, const QString&) {
            if (value == 3)
                throw KestrovaError(ErrorNumber::PathFileAccess, QStringLiteral("disk gone"));
        };
        QVERIFY_THROWS_EXCEPTION(KestrovaError, import.run(cb));
        // The exception does not roll back the movies saved before it.
        QCOMPARE(import.imported(), 2);
        QCOMPARE(valuesOf(sql("SELECT MovFilmNamn FROM Filmer ORDER BY MovFilmNr"), {"MovFilmNamn"}),
                 rowsOf({{"one"}, {"two"}}));
    }

    // A line that fails half-way, after its movie row was written, leaves nothing of itself; the
    // movies before it are kept and told, those after it are not read.
    void lineFailingHalfWayLeavesNothing() {
        QList<QStringList> rows;
        for (int i = 1; i <= 300; ++i)
            rows << QStringList{QStringLiteral("Movie %1").arg(i), i == 150 ? "Bad writer" : "Good writer"};
        const QString path = csv(rows, ";", "\n");
        // Refuses the credit of one writer: the line's person and movie rows are written by then.
        m_db->executeScript(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON Credits WHEN (SELECT crepName FROM CreditedPeople "
            "WHERE crepID=new.creCrepID)='Bad writer' BEGIN SELECT RAISE(ABORT, 'refused writer'); END"));
        ScriptedPrompter prompter;
        PromptedAnswers answers;
        CsvImport import(*m_db);
        import.setFileName(path);
        QVERIFY(import.AnalyzeFileOK(answers));
        QVERIFY(import.setColumn(CsvTarget::FilmNamn, 1));
        QVERIFY(import.setColumn(CsvTarget::Writer, 2));
        QList<qint32> told;
        CsvImport::Callbacks cb;
        cb.movieSaved = [&](qint32 filmNr) { told << filmNr; };
        QString message;
        try {
            import.run(cb);
            QFAIL("the import did not fail");
        } catch (const KestrovaError& e) {
            message = e.description();
        }
        // The 149 lines before the failing one are kept. The failing line's movie and person are
        // gone, leaving 149 movies, 149 credits and one person, "Good writer", shared by all of
        // them.
        QVERIFY2(message.startsWith(QStringLiteral("149 movies were imported and kept")),
                 qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("refused writer")), qPrintable(message));
        QCOMPARE(import.imported(), 149);
        QCOMPARE(told.size(), 149);
        // movieSaved last reported 149, so nothing is reported for the failed line.
        QCOMPARE(told.last(), 149);
        QCOMPARE(valuesOf(sql("SELECT count(*) AS movies, max(MovFilmNr) AS last, "
                              "(SELECT count(*) FROM Credits) AS credits, "
                              "(SELECT group_concat(crepName) FROM CreditedPeople) AS people FROM Filmer"),
                          {"movies", "last", "credits", "people"}),
                 rowsOf({{149, 149, 149, "Good writer"}}));
    }

    void encodingsAndLineBreaks_data() {
        QTest::addColumn<QString>("encoding");
        // "utf-8-sig" writes a byte-order mark, which must not end up in the first title.
        QTest::newRow("UTF-8 with byte-order mark") << "utf-8-sig";
        QTest::newRow("UTF-8") << "utf-8";
        QTest::newRow("Windows-1252") << "cp1252";
    }
    // The same rows written by Python in each character set, a value with line breaks quoted as
    // csv.writer does: every file imports the same texts, the mark lands nowhere.
    void encodingsAndLineBreaks() {
        QFETCH(QString, encoding);
        // The second value holds line breaks, an empty line, the separator and quotes. With CR LF
        // line ends, the stored value keeps its LF breaks and the empty line, and the doubled
        // quotes are undone.
        const QString path = csv(
            {{"Fåglar", "Line one\nLine two\n\nLast; with \"quotes\"", "Åsa Öberg"}, {"Price €5", "x", ""}},
            ";", "\r\n", encoding);
        ScriptedPrompter prompter;
        PromptedAnswers answers;
        CsvImport import(*m_db);
        import.setFileName(path);
        QVERIFY(import.AnalyzeFileOK(answers));
        QVERIFY(prompter.calls.isEmpty());
        // Two records, though the file has more physical lines, because the quoted breaks stay
        // inside the value.
        QCOMPARE(import.lineCount(), 2);
        QCOMPARE(import.NumberOfDataValues(), 3);
        QVERIFY(import.setColumn(CsvTarget::FilmNamn, 1));
        QVERIFY(import.setColumn(CsvTarget::Kommentar, 2));
        QVERIFY(import.setColumn(CsvTarget::Regissör, 3));
        QCOMPARE(import.firstRows().value(0).value(0), QStringLiteral("Fåglar"));
        QCOMPARE(import.run(), 2);
        QCOMPARE(valuesOf(sql("SELECT MovFilmNamn,MovKommentar1,MovRegissor FROM Filmer ORDER BY MovFilmNr"),
                          {"MovFilmNamn", "MovKommentar1", "MovRegissor"}),
                 rowsOf({{"Fåglar", "Line one\nLine two\n\nLast; with \"quotes\"", "Åsa Öberg"},
                         {"Price €5", "x", ""}}));
    }

    // The database fills up half-way (its page limit stands in for a full disk) after many movies
    // were saved in the import's transaction: the error says how many movies the collection kept,
    // and that is what it holds. (SQLite gives up the whole transaction here, so that is none.)
    void fullDiskReportsWhatWasKept() {
        QList<QStringList> rows;
        // 400 rows, each with a 900-character comment, which is enough to run past the 40-page
        // allowance below.
        for (int i = 0; i < 400; ++i)
            rows << QStringList{QStringLiteral("Movie %1").arg(i), QString(900, u'c')};
        const QString path = csv(rows, ";", "\n");
        ScriptedPrompter prompter;
        PromptedAnswers answers;
        CsvImport import(*m_db);
        import.setFileName(path);
        QVERIFY(import.AnalyzeFileOK(answers));
        QVERIFY(import.setColumn(CsvTarget::FilmNamn, 1));
        QVERIFY(import.setColumn(CsvTarget::Kommentar, 2));
        const qint64 pages = m_db->scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
        // Allows 40 pages beyond the collection's current size, after which SQLite reports
        // "database or disk is full".
        m_db->execute(QStringLiteral("PRAGMA max_page_count=%1").arg(pages + 40));
        int saved = 0;
        CsvImport::Callbacks cb;
        cb.movieSaved = [&](qint32) { ++saved; };
        QString message;
        try {
            import.run(cb);
            QFAIL("the import did not fail");
        } catch (const KestrovaError& e) {
            message = e.description();
        }
        QVERIFY2(message.contains(QStringLiteral("database or disk is full")), qPrintable(message));
        // More than 20 saves were reported before the limit was reached, even if the rollback
        // keeps none of them.
        QVERIFY2(saved > 20 && saved < 400, qPrintable(QString::number(saved)));
        const int kept = sql("SELECT count(*) AS n FROM Filmer")[0].toObject().value("n").toInt();
        // imported() has to equal what the file holds, not the number of movieSaved calls.
        QCOMPARE(import.imported(), kept);
        QVERIFY2(message.startsWith(kept == 0
                                        ? QStringLiteral("No movies were imported: ")
                                        : QStringLiteral("%1 movies were imported and kept, then the import "
                                                         "stopped: ")
                                              .arg(kept)),
                 qPrintable(message));
        // Whatever was kept is whole: each comment is all there.
        QCOMPARE(sql("SELECT count(*) AS n FROM Filmer WHERE length(MovKommentar4) = 150")[0]
                     .toObject()
                     .value("n")
                     .toInt(),
                 kept);
    }

    void fieldList() {
        const QList<CsvTargetField> fields = CsvImport::fields(*m_db);
        // One entry per CsvTarget; only the title is required, and only its caption carries the
        // star.
        QCOMPARE(fields.size(), CsvTargetCount);
        QCOMPARE(fields[0].caption, QStringLiteral("Movie title *"));
        QVERIFY(fields[0].required);
        QCOMPARE(fields[2].caption, QStringLiteral("Custom 1"));
        for (int i = 1; i < fields.size(); ++i)
            QVERIFY(!fields[i].required && !fields[i].caption.contains(u'*'));
        CsvTarget t;
        // A key in capitals still matches.
        QVERIFY(CsvImport::targetForKey(QStringLiteral("MOVMEDID"), t));
        QCOMPARE(t, CsvTarget::Media);
        QVERIFY(!CsvImport::targetForKey(QStringLiteral("movNothing"), t));
    }
};

QTEST_GUILESS_MAIN(tst_CsvImport)
#include "tst_CsvImport.moc"
