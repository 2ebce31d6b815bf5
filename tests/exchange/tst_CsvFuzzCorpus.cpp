#include "exchange/fuzz/FuzzTargets.h"
#include "support/FuzzCorpus.h"

using namespace kestrova;

// The CSV reader fuzzer's seeds, and any input that once broke it, replayed in the ordinary build.
class tst_CsvFuzzCorpus : public QObject {
    Q_OBJECT

private slots:
    void replay_data() {
        addFuzzCorpusRows(QStringLiteral(KESTROVA_FUZZ_CORPUS), {QStringLiteral("csv_reader")});
    }
    void replay() {
        QFETCH(QString, target);
        QFETCH(QString, path);
        QVERIFY(replaySeed(path, fuzzCsvReader));
    }
};

QTEST_GUILESS_MAIN(tst_CsvFuzzCorpus)
#include "tst_CsvFuzzCorpus.moc"
