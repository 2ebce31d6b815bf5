#include "archive/fuzz/FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The fuzzers' seeds, and any input that once broke them, replayed in the ordinary build.
class tst_FuzzCorpus : public QObject {
    Q_OBJECT

private slots:
    void replay_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        const QString root = QStringLiteral(KESTROVA_FUZZ_CORPUS);
        for (const QString& target : {QStringLiteral("zip_extraction"), QStringLiteral("uncompress")}) {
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
        if (target == QLatin1String("zip_extraction"))
            QVERIFY(fuzzZipExtraction(bytes, std::size_t(data.size())));
        else
            QVERIFY(fuzzUnCompress(bytes, std::size_t(data.size())));
    }
};

QTEST_GUILESS_MAIN(tst_FuzzCorpus)
#include "tst_FuzzCorpus.moc"
