#include <QTest>
class tst_Lookups : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(tst_Lookups)
#include "tst_Lookups.moc"
