/*
 * Helpers for the archive tests: run starts python3 on the fixture script and reports failure as
 * text, and readFile and writeFile move whole files in one step.
 */
#include "archive/ArchiveFixtures.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace kestrova {

QString ArchiveFixtures::run(const QStringList& arguments) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Without python3 the script cannot run at all, so the message says so instead of reporting a
    // process error.
    if (python.isEmpty())
        return QStringLiteral("python3 is not installed (scripts/setup installs it)");
    QProcess process;
    process.start(python, QStringList{QStringLiteral(KESTROVA_ZIP_FIXTURES)} + arguments);
    // A hang, a crash or a nonzero exit counts as failure, and the message carries the arguments
    // and the script's error output.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QStringLiteral("zip_fixtures.py %1 failed: %2")
            .arg(arguments.join(u' '), QString::fromLocal8Bit(process.readAllStandardError()));
    return {};
}

QByteArray ArchiveFixtures::readFile(const QString& path) {
    QFile file(path);
    // An unreadable or missing file gives the same empty result as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void ArchiveFixtures::writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    // A short write counts as failure too, and qFatal stops the whole test process.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace kestrova
