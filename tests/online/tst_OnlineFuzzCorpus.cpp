#include "online/fuzz/FuzzTargets.h"
#include "support/FuzzCorpus.h"

using namespace kestrova;

// The online fuzzers' seeds, and any input that once broke them, replayed in the ordinary build.
class tst_OnlineFuzzCorpus : public QObject {
    Q_OBJECT

private slots:
    void replay_data() {
        addFuzzCorpusRows(QStringLiteral(KESTROVA_FUZZ_CORPUS),
                          {QStringLiteral("request_data"), QStringLiteral("answer_xml")});
    }
    void replay() {
        QFETCH(QString, target);
        QFETCH(QString, path);
        QVERIFY(replaySeed(path, target == QLatin1String("request_data") ? fuzzRequestData : fuzzAnswerXml));
    }
};

QTEST_GUILESS_MAIN(tst_OnlineFuzzCorpus)
#include "tst_OnlineFuzzCorpus.moc"
