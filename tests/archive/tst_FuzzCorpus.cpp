#include "archive/fuzz/FuzzTargets.h"
#include "support/FuzzCorpus.h"

using namespace kestrova;

// The archive fuzzers' seeds, and any input that once broke them, replayed in the ordinary build.
class tst_FuzzCorpus : public QObject {
    Q_OBJECT

private slots:
    void replay_data() {
        addFuzzCorpusRows(QStringLiteral(KESTROVA_FUZZ_CORPUS),
                          {QStringLiteral("zip_extraction"), QStringLiteral("uncompress")});
    }
    void replay() {
        QFETCH(QString, target);
        QFETCH(QString, path);
        QVERIFY(
            replaySeed(path, target == QLatin1String("zip_extraction") ? fuzzZipExtraction : fuzzUnCompress));
    }
};

QTEST_GUILESS_MAIN(tst_FuzzCorpus)
#include "tst_FuzzCorpus.moc"
