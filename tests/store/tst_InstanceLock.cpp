// The program folder's instance lock: a live holder keeps it however old its file is; a file left by
// a process that was killed while writing it does not lock the user out for good.
#include "store/InstanceLock.h"
#include "store/Paths.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QFile>
#include <QtTest>

using namespace kestrova;

namespace {

QString lockPath() {
    return Paths::inProgramFolder(QStringLiteral("kestrova.lock"));
}

// As the file is once a few seconds have passed since it was written.
void age(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-10), QFileDevice::FileModificationTime));
}

} // namespace

class tst_InstanceLock : public QObject {
    Q_OBJECT

private slots:
    void aLiveHolderKeepsIt() {
        TestEnvironment env;
        const auto held = InstanceLock::tryAcquire();
        QVERIFY(held);
        age(lockPath());
        QVERIFY(!InstanceLock::tryAcquire());
        QVERIFY(QFile::exists(lockPath()));
    }

    void aFileLeftHalfWrittenIsTakenOver_data() {
        QTest::addColumn<int>("keep"); // bytes of a real lock file that were written
        QTest::newRow("created, nothing written") << 0;
        QTest::newRow("the process id cut") << 2;
        QTest::newRow("the machine id cut") << 30;
    }
    void aFileLeftHalfWrittenIsTakenOver() {
        QFETCH(int, keep);
        TestEnvironment env;
        QByteArray written;
        {
            const auto real = InstanceLock::tryAcquire();
            QVERIFY(real);
            QFile f(lockPath());
            QVERIFY(f.open(QIODevice::ReadOnly));
            written = f.readAll();
        }
        QVERIFY(written.size() > keep);
        QFile f(lockPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Another process's id, as a killed launcher's would be: ours would pass for alive.
        f.write(QByteArray("99999999\n" + written.mid(written.indexOf('\n') + 1)).left(keep));
        f.close();
        age(lockPath());
        const auto taken = InstanceLock::tryAcquire();
        QVERIFY(taken);
        QVERIFY(!InstanceLock::tryAcquire());
    }
};

QTEST_GUILESS_MAIN(tst_InstanceLock)
#include "tst_InstanceLock.moc"
