#include "online/fuzz/FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The online fuzzers' seeds, and any input that once broke them, replayed in the ordinary build.
class tst_OnlineFuzzCorpus : public QObject {
    Q_OBJECT

private slots:
    void replay_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        const QString root = QStringLiteral(KESTROVA_FUZZ_CORPUS);
        for (const QString& target : {QStringLiteral("request_data"), QStringLiteral("answer_xml")}) {
            const QDir folder(root + u'/' + target);
            const QStringList files = folder.entryList(QDir::Files);
            QVERIFY2(!files.isEmpty(), qPrintable(QStringLiteral("no seeds in ") + folder.path()));
            for (const QString& file : files)
                QTest::addRow("%s/%s", qPrintable(target), qPrintable(file))
                    << target << folder.filePath(file);
        }
    }

    void replay() {
        QFETCH(QString, target);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
        if (target == QLatin1String("request_data"))
            QVERIFY(fuzzRequestData(bytes, std::size_t(data.size())));
        else
            QVERIFY(fuzzAnswerXml(bytes, std::size_t(data.size())));
    }
};

QTEST_GUILESS_MAIN(tst_OnlineFuzzCorpus)
#include "tst_OnlineFuzzCorpus.moc"
