/*
 * Checks the parsing of the service's movie answers. parseRecord must read one whole movie record
 * with its credits, genres, UPC items and cast, and turn doubled apostrophes, escaped entities and
 * non-breaking spaces into plain text. It must also refuse malformed records, and tell a service
 * marker apart from an error. parseSearch must keep only hits and alternate titles with a valid
 * id, pad ids to seven digits and count what it left out.
 */
#include "online/MovieAnswer.h"

#include <QTest>

using namespace kestrova;

namespace {

// Wraps the inner elements in the Movies/Movie envelope with a windows-1252 declaration, so each
// case states only the fields it is about; a non-ASCII byte in a case is a single byte of that
// code page.
QByteArray record(const QByteArray& inner) {
    return "<?xml version=\"1.0\" encoding=\"windows-1252\"?><Movies><Movie>" + inner + "</Movie></Movies>";
}

} // namespace

class tst_MovieAnswer : public QObject {
    Q_OBJECT

private slots:
    // One record exercises every section. The expected values show the clean-up: a doubled
    // apostrophe becomes one, the double-escaped &amp;#233; ends as a single character, and both
    // &#160; and a raw non-breaking byte become an ordinary space.
    void recordIsReadWhole() {
        const auto r = MovieAnswer::parseRecord(record(
            "<ID>42</ID><Name>Kalle''s H\xE4mnd &amp;#233;</Name><Year>1999</Year><Runtime>0</Runtime>"
            "<Tagline>It''s&#160;back</Tagline><IMDb>tt1</IMDb>"
            "<Credits><Credit><NameID>7</NameID><Name>Bo</Name><TypeID>3</TypeID><TypeName>W</TypeName>"
            "<IMDbID>nm7</IMDbID></Credit></Credits>"
            "<Genres><Genre><ID>5</ID><Name>A</Name></Genre><Genre><ID>5</ID><Name>A</Name></Genre>"
            "<Genre><ID>7</ID><Name>B</Name></Genre><Genre><ID>5</ID><Name>A</Name></Genre></Genres>"
            "<UPC><UPCItem><Name>1</Name></UPCItem><UPCItem><Name>2</Name></UPCItem></UPC>"
            "<Cast><CastItem><Name>O''Hara</Name><Role>Me\xA0too</Role><ID>3</ID><IMDb></IMDb></CastItem></"
            "Cast>"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.movie.onlineId, QStringLiteral("42"));
        QCOMPARE(r.movie.title, QStringLiteral("Kalle's Hämnd é"));
        QCOMPARE(r.movie.tagline, QStringLiteral("It's back"));
        // The UPC items are joined in document order with a comma and a space into one string.
        QCOMPARE(r.movie.upcList, QStringLiteral("1, 2"));
        // QList::value returns a default item on an empty list, so a missing credit or cast entry
        // shows up as a failed comparison instead of a crash.
        QCOMPARE(r.movie.credits.value(0).typeId, 3);
        QCOMPARE(r.movie.cast.value(0).name, QStringLiteral("O'Hara"));
        QCOMPARE(r.movie.cast.value(0).role, QStringLiteral("Me too"));
        // 5, 5, 7, 5: the repeat next to its twin is passed over; the writer drops the last one.
        QCOMPARE(r.movie.genres.size(), 3);
    }

    // Each row is a body parseRecord must refuse; marker holds the expected marker text, empty
    // where the refusal must come as an error instead.
    void badRecordsAreRefused_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("marker");
        // An ID holding a service marker is reported through r.marker, not as an error.
        QTest::newRow("marker") << record("<ID>##noconnection##</ID>") << "##noconnection##";
        QTest::newRow("path as id") << record("<ID>../x</ID><Name>a</Name>") << "";
        // Eight digits are refused, while search ids are padded to seven.
        QTest::newRow("eight digits") << record("<ID>12345678</ID><Name>a</Name>") << "";
        QTest::newRow("credit type text") << record("<ID>1</ID><Name>a</Name><Credits><Credit><Name>b</"
                                                    "Name><TypeID>1;2</TypeID></Credit></Credits>")
                                          << "";
        QTest::newRow("genre id text")
            << record("<ID>1</ID><Name>a</Name><Genres><Genre><ID>x</ID><Name>b</Name></Genre></Genres>")
            << "";
        // Well-formed XML without a Movie element, a document with a DOCTYPE, and text that is not
        // XML all count as errors.
        QTest::newRow("no movie") << QByteArray("<?xml version=\"1.0\"?><Movies/>") << "";
        QTest::newRow("doctype") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE Movies><Movies/>") << "";
        QTest::newRow("not xml") << QByteArray("<html>") << "";
    }
    void badRecordsAreRefused() {
        QFETCH(QByteArray, body);
        QFETCH(QString, marker);
        const auto r = MovieAnswer::parseRecord(body);
        QVERIFY(!r.ok);
        QCOMPARE(r.marker, marker);
        // Exactly one of marker and error is filled: a marker row leaves error empty, and every
        // other row has an error text.
        QVERIFY(marker.isEmpty() != r.error.isEmpty());
    }

    // Two ids are invalid here, the alternate title x/y and the movie ../5, yet refused is 1. The
    // valid hit 5 comes back padded to seven digits, and only alternate title B is kept.
    void searchHitsWithInvalidIdsAreLeftOut() {
        const auto s = MovieAnswer::parseSearch(
            "<Movies><Movie><ID>5</ID><Name>A</Name><Thumb>2</Thumb><AKAList><AKAItem><ID>5</ID><Name>B</"
            "Name>"
            "</AKAItem><AKAItem><ID>x/y</ID><Name>C</Name></AKAItem></AKAList></Movie>"
            "<Movie><ID>../5</ID><Name>D</Name></Movie></Movies>");
        QVERIFY(s.ok);
        QCOMPARE(s.hits.size(), 1);
        QCOMPARE(s.hits[0].id, QStringLiteral("0000005"));
        QCOMPARE(s.refused, 1);
        QCOMPARE(s.akas.size(), 1);
        QCOMPARE(s.akas[0].second, QStringLiteral("B"));
    }
};

QTEST_GUILESS_MAIN(tst_MovieAnswer)
#include "tst_MovieAnswer.moc"
