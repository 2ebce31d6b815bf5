/*
 * Checks the printing side end to end. Report design files are written, read back, and refused
 * when malformed, and single design rows are checked for faults. The scratch table of print rows
 * is replaced and reread, rows are taken from a visible list model, and whole reports are printed
 * to PDF through the command-line tool and compared as extracted text. The helpers start the tool,
 * write and read raw bytes, and seed a fresh collection with four movies. Each printing test seeds
 * its own collection in its own environment, so no state carries between tests.
 */
#include "PrintTools.h"

#include "printing/PrintOutTable.h"
#include "printing/ReportData.h"
#include "printing/ReportDesign.h"
#include "printing/ReportFields.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QStandardItemModel>
#include <QTest>

using namespace kestrova;

// Reports as their readers get them: design files, the checks, the scratch table, and whole reports
// written by kestrova-cli and read back with pdftotext.
class tst_Reports : public QObject {
    Q_OBJECT

    static ExchangeTools::Run cli(const QStringList& args) {
        // Runs the tool at the path the build defines as KESTROVA_CLI and returns what
        // ExchangeTools::run captured; the tests use its ok(), code, out and err.
        return ExchangeTools::run(QStringLiteral(KESTROVA_CLI), args);
    }
    // Only warns when the open fails or the write is short. It returns the path, so a call can sit
    // inside another call's argument list.
    static QString write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qWarning("could not write %s", qPrintable(path));
        return path;
    }
    // Yields an empty array when the file cannot be opened, so a missing file and an empty one
    // compare the same.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The six captions passed to ReportFields::entries, which builds the list of field names the
    // round trip accepts.
    static std::array<QString, 6> captions() {
        return {QStringLiteral("Shelf"),    QStringLiteral("Custom 2"), QStringLiteral("Custom 3"),
                QStringLiteral("Custom 4"), QStringLiteral("Custom 5"), QStringLiteral("Custom 6")};
    }
    // A collection with movies whose order as text and as number differ, an apostrophe and letters
    // outside ASCII.
    static QString seeded(const TestEnvironment& env) {
        // Every call creates a new collection file, so each caller starts from the same four
        // movies with ids 10, 9, 100 and 2.
        const QString ksv = env.newCollection(QStringLiteral("print.ksv"));
        Database db;
        db.open(ksv);
        ExchangeSeed::lookups(db);
        using ExchangeSeed::movie;
        // The ids sort as 2, 9, 10, 100 by value but as 10, 100, 2, 9 as text. The playing times
        // 195, 122, 9 and 170 give 9, 122, 170, 195 by value but 122, 170, 195, 9 as text.
        // numbersSortByValue depends on both.
        movie(db, 10, QStringLiteral("Schindler's List"),
              {{"MovGenreText", "Drama"},
               {"MovMetID", 1},
               {"MovMefID", 900},
               {"MovFilmLangd", "195"},
               {"MovSkadespelare", "Liam Neeson"},
               {"MovUtlanad", 1},
               {"MovPerID", 900}});
        // Amélie sets MovMefID 0 where Schindler's List sets 900, so the two print different media
        // text from the same MovMetID 1.
        movie(db, 9, QStringLiteral("Amélie"),
              {{"MovGenreText", "Comedy"},
               {"MovMetID", 1},
               {"MovMefID", 0},
               {"MovFilmLangd", "122"},
               {"MovSkadespelare", "Audrey Tautou"}});
        // The lowercase title must still sort last, so the title sort ignores case. With no genre
        // or actors, its printed line holds only title and playing time.
        movie(db, 100, QStringLiteral("zorro"), {{"MovMetID", 0}, {"MovFilmLangd", "9"}});
        // This is the second movie with MovUtlanad 1, so the lent report has exactly two rows.
        movie(db, 2, QStringLiteral("Heat"),
              {{"MovMetID", 2}, {"MovFilmLangd", "170"}, {"MovUtlanad", 1}, {"MovRecommended", 0}});
        return ksv;
    }

private slots:
    // An empty reason means everything PrintTools needs is present. Any other value skips every
    // test in this class.
    void initTestCase() {
        if (const QString why = PrintTools::missing(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    // Writes a ten-column design with a non-ASCII caption, then reads it back over a fresh
    // predefined design and expects every changed value restored.
    void designFileRoundTrip() {
        TestEnvironment env;
        ReportDesign d = ReportDesign::predefined();
        d.caption = QStringLiteral("Flickor – pojkar, ö");
        d.count = 10;
        // Columns six to ten become UPC at left i*1000, so the tenth sits at 9000 with width 200.
        for (int i = 5; i < 10; ++i)
            d.columns[size_t(i)] = {QStringLiteral("UPC"), QString::number(i * 1000), QStringLiteral("200")};
        // sortRow is zero-based: row 9 is written as SORT:10 followed by D for descending, as the
        // expected ending shows.
        d.sortRow = 9;
        d.order = SortOrder::Descending;
        const QString path = env.scratch(QStringLiteral("mine.rpd"));
        RpdFile::write(path, d);
        const QByteArray bytes = read(path);
        // The caption bytes must match exactly, lines must end in CRLF, and the first column keeps
        // the predefined title field at 100 with width 3900.
        QVERIFY(bytes.startsWith(
            "// Kestrova report design\r\nPW_VERSION:1.1\r\nCAPTION:Flickor \x96 pojkar, \xf6\r\n"
            "FIELDS:10\r\nFIELD1:Movie title,100,3900\r\n"));
        QVERIFY(bytes.endsWith("FIELD10:UPC,9000,200\r\nSORT:10D\r\n"));

        RpdContent content;
        // The read must report Loaded before its content can be applied.
        QCOMPARE(RpdFile::read(path, 5, content), RpdFile::Status::Loaded);
        ReportDesign back = ReportDesign::predefined();
        QStringList known;
        // apply only takes field names found in known, so the list is built from the ReportFields
        // entries for the six captions.
        for (const ReportFields::Entry& e : ReportFields::entries(captions()))
            known << e.text;
        RpdFile::apply(content, known, back);
        QCOMPARE(back.caption, d.caption);
        QCOMPARE(back.count, 10);
        QVERIFY(back.columns == d.columns);
        QCOMPARE(back.sortRow, 9);
        QCOMPARE(back.order, SortOrder::Descending);
    }

    // Each row is raw file content with the status RpdFile::read must return. A truncated last
    // line and LF-only line ends still load, so the reader tolerates them.
    void designFileRefusals_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        const int loaded = int(RpdFile::Status::Loaded), error = int(RpdFile::Status::Error);
        const QByteArray head = "PW_VERSION:1.1\r\n";
        QTest::newRow("wrong version")
            << QByteArray("PW_VERSION:2.0\r\nFIELDS:2\r\n") << int(RpdFile::Status::WrongVersion);
        QTest::newRow("truncated") << head + "FIELDS:3\r\nFIELD1:Movie title,100,39" << loaded;
        QTest::newRow("line feeds only")
            << QByteArray("PW_VERSION:1.0\nFIELDS:1\nFIELD1:UPC,0,10\n") << loaded;
        // The count is larger than any integer type holds, so parsing must fail rather than wrap.
        QTest::newRow("huge count") << head + "FIELDS:99999999999999999999\r\n" << error;
        QTest::newRow("no columns") << head + "FIELDS:0\r\n" << error;
        // Ten columns is the upper bound; zero columns is refused as well.
        QTest::newRow("eleven columns") << head + "FIELDS:11\r\n" << error;
        QTest::newRow("no commas") << head + "FIELDS:1\r\nFIELD1:Movie title\r\n" << error;
        QTest::newRow("one comma") << head + "FIELDS:1\r\nFIELD1:Movie title,100\r\n" << error;
        // 9000 + 1201 = 10201, one past the 10200 limit that the checks test also enforces.
        QTest::newRow("past the page") << head + "FIELDS:1\r\nFIELD1:Movie title,9000,1201\r\n" << error;
        QTest::newRow("negative left") << head + "FIELDS:1\r\nFIELD1:Movie title,-5,100\r\n" << error;
        // With two columns, SORT:3 names a row that does not exist.
        QTest::newRow("sort row beyond count") << head + "FIELDS:2\r\nSORT:3A\r\n" << error;
        QTest::newRow("sort without row") << head + "FIELDS:2\r\nSORT:D\r\n" << error;
        // 10 << 20 puts 10,485,760 bytes of x on one caption line.
        QTest::newRow("10 MB line") << head + "CAPTION:" + QByteArray(10 << 20, 'x') + "\r\n" << error;
        // The explicit length 19 keeps the NUL and the two bytes after it; without it the literal
        // would end at the NUL.
        QTest::newRow("not text") << QByteArray("PW_VERSION:1.1\r\n\0\1\2", 19) << error;
    }
    // The status is compared as an int because the data column holds ints.
    void designFileRefusals() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        TestEnvironment env;
        RpdContent content;
        QCOMPARE(int(RpdFile::read(write(env.scratch(QStringLiteral("x.rpd")), bytes), 5, content)), status);
    }

    // Each row puts one column into the second design slot and gives the message and faulted box
    // checkDesign must report, or -1 for no fault.
    void checks_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("box");
        const int field = int(DesignFault::Box::Field), left = int(DesignFault::Box::Left),
                  width = int(DesignFault::Box::Width);
        // 9000 + 1200 = 10200 is exactly the limit and passes. One more fails, and the fault is
        // reported on the Left box.
        QTest::newRow("at the edge") << "UPC"
                                     << "9000"
                                     << "1200"
                                     << "" << -1;
        QTest::newRow("past the edge") << "UPC"
                                       << "9000"
                                       << "1201"
                                       << "The sum of left and width may not exceed 10200" << left;
        // A blank name counts as no field selected. Messages number columns from one, so slot 1 is
        // reported as Field 2.
        QTest::newRow("no field") << " "
                                  << "0"
                                  << "10"
                                  << "You must select a database field for Field 2" << field;
        QTest::newRow("no left") << "UPC"
                                 << ""
                                 << "10"
                                 << "Left position must be defined for Field 2" << left;
        // Scientific notation is not accepted as numeric.
        QTest::newRow("left text") << "UPC"
                                   << "1e3"
                                   << "10"
                                   << "Left position must be numeric for Field 2" << left;
        QTest::newRow("no width") << "UPC"
                                  << "0"
                                  << " "
                                  << "Width must be defined for Field 2" << width;
        QTest::newRow("width text") << "UPC"
                                    << "0"
                                    << "12a"
                                    << "Width must be numeric for Field 2" << width;
    }
    // The column goes into columns[1], so fault->row must be 1 while the message says Field 2.
    void checks() {
        QFETCH(QString, field);
        QFETCH(QString, left);
        QFETCH(QString, width);
        QFETCH(QString, message);
        QFETCH(int, box);
        ReportDesign d = ReportDesign::predefined();
        d.columns[1] = {field, left, width};
        const std::optional<DesignFault> fault = checkDesign(d);
        // A fault must exist exactly when the row expects a box.
        QCOMPARE(fault.has_value(), box >= 0);
        if (!fault)
            return;
        QCOMPARE(fault->message, message);
        QCOMPARE(fault->row, 1);
        QCOMPARE(int(fault->box), box);
    }

    // The file starts as plain text rather than a database. PrintOutTable must still open and fill
    // it, and a later instance must see the rows left behind.
    void scratchTableIsEmptiedAndRemade() {
        TestEnvironment env;
        const QString path = env.scratch(QStringLiteral("print.dat"));
        write(path, "this is not a database, but a file that happens to have the name");
        PrintRow row;
        row[0] = QStringLiteral("O'Hara");
        {
            PrintOutTable table(path);
            table.replaceRows({row, row, row});
            QCOMPARE(table.count(), 3);
        }
        PrintOutTable again(path);
        QCOMPARE(again.count(), 3);
        again.replaceRows({row});
        QCOMPARE(again.count(), 1);
        // The apostrophe must come back unchanged after storage.
        QCOMPARE(again.rows({}, QLocale(QLocale::English)).front()[0], QStringLiteral("O'Hara"));
    }

    // listRows fills each design column from the model column whose header matches the field. Year
    // takes Production year, Tagline has no column and yields an empty string, and Movie title
    // comes from the first column.
    void visibleListFollowsTheList() {
        QStandardItemModel list(3, 3);
        list.setHorizontalHeaderLabels(
            {QStringLiteral("Movie title"), QStringLiteral("Media"), QStringLiteral("Production year")});
        const char* cells[3][3] = {{"Zulu", "DVD", "1964"}, {"Alien", "", "1979"}, {"Heat", "VHS", "1995"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                list.setItem(r, c, new QStandardItem(QString::fromUtf8(cells[r][c])));
        ReportDesign d = ReportDesign::predefined();
        d.count = 3;
        d.columns[0] = {QStringLiteral("Year"), QStringLiteral("0"), QStringLiteral("500")};
        d.columns[1] = {QStringLiteral("Tagline"), QStringLiteral("500"), QStringLiteral("500")};
        d.columns[2] = {QStringLiteral("Movie title"), QStringLiteral("1000"), QStringLiteral("500")};
        const std::vector<PrintRow> rows = ReportData::listRows(list, d);
        // The rows keep the model's order, Zulu first and Heat last, with no sort applied.
        QCOMPARE(rows.size(), size_t(3));
        QCOMPARE(rows[0][0], QStringLiteral("1964"));
        QCOMPARE(rows[0][1], QString());
        QCOMPARE(rows[0][2], QStringLiteral("Zulu"));
        QCOMPARE(rows[2][2], QStringLiteral("Heat"));
    }

    // Prints the four seeded movies with the default design and reads the single page back as
    // caption, program line, header, four rows and footer.
    void reportReadsAsPrinted() {
        TestEnvironment env;
        const QString ksv = seeded(env);
        const QString pdf = env.scratch(QStringLiteral("all.pdf"));
        const ExchangeTools::Run r = cli({QStringLiteral("print-pdf"), ksv, pdf});
        QVERIFY2(r.ok(), qPrintable(r.err));
        // The tool reports the movie count, the page count and the target path, ending with a
        // newline.
        QCOMPARE(r.out, "printed 4 movies on 1 page to " + pdf.toUtf8() + "\n");
        const QStringList pages = PrintTools::pages(pdf);
        QCOMPARE(pages.size(), 1);
        const QStringList lines = PrintTools::lines(pages[0]);
        QCOMPARE(lines.value(0), QStringLiteral("All movies"));
        QCOMPARE(lines.value(1), QStringLiteral("QEL Software Kestrova v2.7.7"));
        QCOMPARE(lines.value(2), QStringLiteral("Movie title Media Genre Playing time Actors"));
        // Sorted by title as text, whatever the case; the apostrophe printed once.
        QCOMPARE(lines.value(3), QStringLiteral("Amélie DVD Comedy 122 Audrey Tautou"));
        // Cells with no value leave no words in the extracted line.
        QCOMPARE(lines.value(4), QStringLiteral("Heat DVD+R 170"));
        QCOMPARE(lines.value(5), QStringLiteral("Schindler's List DVD, Matroska Drama 195 Liam Neeson"));
        QCOMPARE(lines.value(6), QStringLiteral("zorro 9"));
        QCOMPARE(lines.value(7), QStringLiteral("Page 1 of 1"));
    }

    // SORT:1 sorts on the first design column, Movie ID, and SORT:3 on Playing time. Both must
    // order by value, not as text.
    void numbersSortByValue_data() {
        QTest::addColumn<QByteArray>("sort");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("movie id up") << QByteArray("SORT:1A") << QStringList{"2", "9", "10", "100"};
        QTest::newRow("movie id down") << QByteArray("SORT:1D") << QStringList{"100", "10", "9", "2"};
        QTest::newRow("playing time up") << QByteArray("SORT:3A") << QStringList{"100", "9", "2", "10"};
    }
    void numbersSortByValue() {
        QFETCH(QByteArray, sort);
        QFETCH(QStringList, order);
        TestEnvironment env;
        const QString ksv = seeded(env);
        const QString design =
            write(env.scratch(QStringLiteral("ids.rpd")),
                  "// Kestrova report design\r\nPW_VERSION:1.1\r\nCAPTION:By number\r\n"
                  "FIELDS:3\r\nFIELD1:Movie ID,100,1000\r\nFIELD2:Movie title,1200,3000\r\n"
                  "FIELD3:Playing time,4300,1000\r\n" +
                      sort + "\r\n");
        const QString pdf = env.scratch(QStringLiteral("ids.pdf"));
        const ExchangeTools::Run r =
            cli({QStringLiteral("print-pdf"), ksv, pdf, QStringLiteral("--design"), design});
        QVERIFY2(r.ok(), qPrintable(r.err));
        // The second extracted line is not checked; only the caption, the header and the four data
        // rows are.
        const QStringList lines = PrintTools::lines(PrintTools::text(pdf));
        QCOMPARE(lines.value(0), QStringLiteral("By number"));
        QCOMPARE(lines.value(2), QStringLiteral("Movie ID Movie title Playing time"));
        QStringList ids;
        // Data rows are the fourth to seventh lines, and the first word of each is the movie id.
        for (int i = 3; i < 7; ++i)
            ids << lines.value(i).section(u' ', 0, 0);
        QCOMPARE(ids, order);
    }

    // 150 added movies make the report span several pages. Each page must repeat the caption and
    // end with its own footer, and the lent filter must narrow the report.
    void choicesAndPages() {
        TestEnvironment env;
        const QString ksv = seeded(env);
        {
            Database db;
            db.open(ksv);
            for (int i = 0; i < 150; ++i)
                ExchangeSeed::movie(db, 1000 + i, QStringLiteral("Extra %1").arg(i, 3, 10, QChar(u'0')));
        }
        const QString pdf = env.scratch(QStringLiteral("many.pdf"));
        ExchangeTools::Run r = cli({QStringLiteral("print-pdf"), ksv, pdf, QStringLiteral("--caption"),
                                    QStringLiteral("Everything")});
        QVERIFY2(r.ok(), qPrintable(r.err));
        const QStringList pages = PrintTools::pages(pdf);
        QVERIFY(pages.size() >= 2);
        int rows = 0;
        for (int i = 0; i < pages.size(); ++i) {
            const QStringList lines = PrintTools::lines(pages[i]);
            QCOMPARE(lines.first(), QStringLiteral("Everything"));
            QCOMPARE(lines.last(), QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size()));
            // The test takes four lines of every page as fixed and counts the rest as movie rows:
            // 150 added plus 4 seeded gives 154.
            rows += int(lines.size()) - 4;
        }
        QCOMPARE(rows, 154);

        r = cli({QStringLiteral("print-pdf"), ksv, pdf, QStringLiteral("--what"), QStringLiteral("lent")});
        QVERIFY2(r.ok(), qPrintable(r.err));
        QStringList lines = PrintTools::lines(PrintTools::text(pdf));
        QCOMPARE(lines.value(0), QStringLiteral("Movies lent out"));
        // The two seeded movies with MovUtlanad 1 add two rows to the four fixed lines.
        QCOMPARE(lines.size(), 4 + 2);
    }

    // A print that fails or has nothing to print leaves the file that was there.
    void failedPrintKeepsTheFile() {
        TestEnvironment env;
        const QString ksv = seeded(env);
        // The target is pre-filled so the end of the test can show that neither the empty print
        // nor either bad design overwrote it.
        const QString pdf = write(env.scratch(QStringLiteral("kept.pdf")), "the old report");
        ExchangeTools::Run r = cli(
            {QStringLiteral("print-pdf"), ksv, pdf, QStringLiteral("--what"), QStringLiteral("recommended")});
        QVERIFY2(r.ok(), qPrintable(r.err));
        // No seeded movie matches the recommended filter, so the tool succeeds with a message
        // instead of writing a file.
        QVERIFY(r.out.startsWith("There's nothing to print;"));
        const QString bad =
            write(env.scratch(QStringLiteral("bad.rpd")),
                  "PW_VERSION:1.1\r\nFIELDS:2\r\nFIELD1:Movie title,0,100\r\nFIELD2:UPC,100,\r\n");
        r = cli({QStringLiteral("print-pdf"), ksv, pdf, QStringLiteral("--design"), bad});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Width must be defined for Field 2")), qPrintable(r.err));
        // A FIELD line with no commas is refused while reading, so the tool reports the general
        // design error and not a field message.
        write(bad, "PW_VERSION:1.1\r\nFIELDS:1\r\nFIELD1:Movie title\r\n");
        r = cli({QStringLiteral("print-pdf"), ksv, pdf, QStringLiteral("--design"), bad});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Error in report design")), qPrintable(r.err));
        QCOMPARE(read(pdf), QByteArray("the old report"));
    }
};

QTEST_MAIN(tst_Reports)
#include "tst_Reports.moc"
