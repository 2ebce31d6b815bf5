#include <QTest>
class tst_CastAndCredits : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(tst_CastAndCredits)
#include "tst_CastAndCredits.moc"
