#include <QTest>
class tst_GenresAndSystem : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(tst_GenresAndSystem)
#include "tst_GenresAndSystem.moc"
