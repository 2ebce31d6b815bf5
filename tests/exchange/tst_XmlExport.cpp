/*
 * Checks XmlExport's output against outside tools. xmllint validates it against movies.xsd, a
 * Python ElementTree script reads every field back as JSON, and a small collection is compared
 * byte for byte with a stored file. Each test opens a fresh collection database non-exclusively in
 * a new environment. A last test covers WriteAllMoviesToXML's outcomes in the User folder,
 * including an empty collection.
 */
#include "ExchangeSeed.h"
#include "ExchangeTools.h"

#include "exchange/XmlExport.h"
#include "store/Database.h"
#include "store/Paths.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>

using namespace kestrova;

// The export validated by xmllint against our schema, read back by Python's XML parser, and one
// small collection compared byte for byte with a reviewed file.
class tst_XmlExport : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Database> m_db;

    // Files in the exchange data folder named at build time, such as the schema and the stored XML
    // file.
    static QString data(const QString& name) { return QStringLiteral(KESTROVA_EXCHANGE_DATA "/") + name; }

    // Every Movie as {element: text}; a list as [{element: text}, ...]. Empty elements read "".
    static QJsonArray parsed(const QString& path, QString& error) {
        // Elements with children, and the three list elements even when empty, become lists of
        // field dicts; the rest become their text. _order keeps each Movie's child tags in
        // document order. error receives stderr, so a parse failure explains a wrong count.
        const ExchangeTools::Run r = ExchangeTools::python(
            QStringLiteral("import json, sys, xml.etree.ElementTree as ET\n"
                           "def fields(e):\n"
                           "    return {c.tag: ([fields(i) for i in c] if len(c) or c.tag in "
                           "('Actors', 'Subtitles', 'SpokenLanguages') else (c.text or '')) for c in e}\n"
                           "root = ET.parse(sys.argv[1]).getroot()\n"
                           "assert root.tag == 'Movies'\n"
                           "print(json.dumps([dict(fields(m), _order=[c.tag for c in m]) for m in root]))\n"),
            {path});
        error = r.err;
        return QJsonDocument::fromJson(r.out).array();
    }

private slots:
    void initTestCase() {
        for (const char* tool : {"python3", "xmllint"}) {
            const QString why = ExchangeTools::missing(QString::fromLatin1(tool));
            if (!why.isEmpty())
                QSKIP(qPrintable(why));
        }
    }
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_db = std::make_unique<Database>();
        Database::Options o;
        // Database::Options with exclusive turned off.
        o.exclusive = false;
        m_db->open(m_env->newCollection(QStringLiteral("export.ksv")), o);
    }
    void cleanup() {
        m_db.reset();
        m_env.reset();
    }

    void parsersReadTheOriginalText() {
        using ExchangeSeed::movie;
        ExchangeSeed::lookups(*m_db);
        // Only IDs are given here; the expected names such as "DVD", "Scope <2.35>" and "Kalle,
        // Anka" come from the rows ExchangeSeed::lookups inserts, which the export resolves.
        movie(*m_db, 7, "Tom & Jerry <3>",
              {{"MovMetID", 1},
               {"MovMefID", 900},
               {"MovMecID", 900},
               {"MovRegID", 900},
               {"MovBifID", 900},
               {"MovLjfID", 900},
               {"MovAlgID", 900},
               {"MovUtlanad", 1},
               {"MovPerID", 900},
               {"MovTitleExtension", "Director's cut"},
               {"MovCret3", "\"Writer\""}});
        ExchangeSeed::actor(*m_db, 7, 1, "O'Neil & Sons");
        ExchangeSeed::actor(*m_db, 7, 2, "Zoë <Z> ]]>");
        ExchangeSeed::subtitle(*m_db, 7, 900, "English");
        ExchangeSeed::spokenLanguage(*m_db, 7, 900, "Svenska");
        // The genre's non-text characters are dropped (the expected value is "Drama!"), the
        // director's mixed line ends come back unchanged, the original title's padding is trimmed
        // and characters outside the Basic Multilingual Plane survive.
        movie(*m_db, 3, "End ]]> here € ]]]>>",
              {{"MovGenreText", QString::fromUtf8("Dra\x01ma\x1f!\xef\xbf\xbf")},
               {"MovRegissor", "A\rB\r\nC\nD"},
               {"MovOriginalTitel", "  padded  "},
               {"MovProducent", "日本 😀"}});

        const QString path = m_env->scratch(QStringLiteral("out.xml"));
        // write returns the number of movies written, here 2.
        QCOMPARE(XmlExport::write(*m_db, path), 2);
        const ExchangeTools::Run lint = ExchangeTools::run(
            QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                        data(QStringLiteral("movies.xsd")), path});
        QVERIFY2(lint.ok(), qPrintable(lint.err));

        QString error;
        const QJsonArray movies = parsed(path, error);
        QVERIFY2(movies.size() == 2, qPrintable(error));
        const QJsonObject first = movies[0].toObject(), second = movies[1].toObject();
        // MovFilmNr order.
        QCOMPARE(first["MovieID"].toString(), QStringLiteral("3"));
        QCOMPARE(first["MovieName"].toString(), QStringLiteral("End ]]> here € ]]]>>"));
        QCOMPARE(first["Genre"].toString(), QStringLiteral("Drama!"));
        QCOMPARE(first["Director"].toString(), QStringLiteral("A\rB\r\nC\nD"));
        QCOMPARE(first["OriginalTitle"].toString(), QStringLiteral("padded"));
        QCOMPARE(first["Producer"].toString(), QStringLiteral("日本 😀"));
        // A movie without actors still has an Actors element, read as an empty list, and an unlent
        // movie reads LentOut "0" with an empty LentTo.
        QCOMPARE(first["Actors"].toArray().size(), 0);
        QCOMPARE(first["LentOut"].toString(), QStringLiteral("0"));
        QCOMPARE(first["LentTo"].toString(), QString());

        QCOMPARE(second["MovieName"].toString(), QStringLiteral("Tom & Jerry <3>"));
        QCOMPARE(second["Media"].toString(), QStringLiteral("DVD"));
        QCOMPARE(second["PictureFormat"].toString(), QStringLiteral("Scope <2.35>"));
        QCOMPARE(second["AudioFormat"].toString(), QStringLiteral("DTS & more"));
        QCOMPARE(second["LentOut"].toString(), QStringLiteral("1"));
        QCOMPARE(second["LentTo"].toString(), QStringLiteral("Kalle, Anka"));
        QCOMPARE(second["MediaFileType"].toString(), QStringLiteral("Matroska"));
        QCOMPARE(second["TitleExtension"].toString(), QStringLiteral("Director's cut"));
        // The expected tag is movCret3, spelt with a lower-case m.
        QCOMPARE(second["movCret3"].toString(), QStringLiteral("\"Writer\""));
        QCOMPARE(second["Actors"].toArray(),
                 (QJsonArray{QJsonObject{{"ActorID", "1"}, {"ActorName", "O'Neil & Sons"}},
                             QJsonObject{{"ActorID", "2"}, {"ActorName", "Zoë <Z> ]]>"}}}));
        QCOMPARE(second["Subtitles"].toArray(),
                 (QJsonArray{QJsonObject{{"SubtitleID", "900"}, {"SubtitleName", "English"}}}));
        QCOMPARE(second["SpokenLanguages"].toArray(),
                 (QJsonArray{QJsonObject{{"SpokenLanguageID", "900"}, {"SpokenLanguageName", "Svenska"}}}));
    }

    // Any change in element order, escaping, indentation or line ends makes the byte comparison
    // fail.
    void matchesTheReviewedFile() {
        using ExchangeSeed::movie;
        ExchangeSeed::lookups(*m_db);
        movie(*m_db, 2, "Tom & Jerry",
              {{"MovMetID", 1},
               {"MovBandNr", "A7"},
               {"MovRegID", 900},
               {"MovProdAr", "1940"},
               {"MovUtlanad", 1},
               {"MovPerID", 900}});
        ExchangeSeed::actor(*m_db, 2, 5, "Tom");
        ExchangeSeed::actor(*m_db, 2, 6, "Jerry");
        ExchangeSeed::subtitle(*m_db, 2, 900, "English");
        movie(*m_db, 1, "Café ]]> €");
        const QString path = m_env->scratch(QStringLiteral("two.xml"));
        QCOMPARE(XmlExport::write(*m_db, path), 2);
        QFile out(path), golden(data(QStringLiteral("two_movies.xml")));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), golden.readAll());
    }

    void userFolderAndEmptyCollection() {
        // The prompter catches any message box, so the final check proves WriteAllMoviesToXML
        // reports only through its outcome.
        ScriptedPrompter prompter;
        const QString path = Paths::inProgramFolder(QStringLiteral("User/Movies.xml"));
        ExchangeSeed::movie(*m_db, 1, "One");
        // A name with or without ".xml" writes the same User/Movies.xml.
        QVERIFY(XmlExport::WriteAllMoviesToXML(*m_db, QStringLiteral("Movies")).written);
        QVERIFY(QFile::exists(path));
        const ExportFile::Outcome again = XmlExport::WriteAllMoviesToXML(*m_db, QStringLiteral("Movies.xml"));
        QVERIFY(again.written);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        file.close();
        // Without movies the file written before stays as it was.
        m_db->execute("DELETE * FROM Filmer");
        const ExportFile::Outcome empty = XmlExport::WriteAllMoviesToXML(*m_db, QStringLiteral("Movies"));
        QVERIFY(!empty.written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), written);
        QVERIFY(prompter.calls.isEmpty());
        QCOMPARE(again.message, QStringLiteral("Finished"));
        QCOMPARE(empty.message,
                 QStringLiteral("There are no movies to export: Movies.xml was left as it was."));
    }
};

// No widgets are used here, so a QApplication is not needed.
QTEST_GUILESS_MAIN(tst_XmlExport)
#include "tst_XmlExport.moc"
