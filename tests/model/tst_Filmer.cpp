#include <QTest>
class tst_Filmer : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(tst_Filmer)
#include "tst_Filmer.moc"
