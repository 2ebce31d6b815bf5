/*
 * Runs outside programs as separate processes and gathers the exit code, stdout and stderr of each
 * into a Run. python and sqlite build on run, and writeCsv hands its rows to Python's csv module
 * as JSON on stdin. missing checks that a program is on PATH before a test relies on it. SmallDisk
 * mounts a tmpfs in its constructor, records why when it cannot, and unmounts it in its destructor
 * only if the mount succeeded.
 */
#include "ExchangeTools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace kestrova {

namespace ExchangeTools {

QString missing(const QString& program) {
    // findExecutable searches PATH, so an empty result means the program cannot be run by name.
    if (!QStandardPaths::findExecutable(program).isEmpty())
        return {};
    return program + QStringLiteral(" is not installed (scripts/setup installs it)");
}

Run run(const QString& program, const QStringList& args, const QByteArray& input) {
    QProcess p;
    p.start(program, args);
    // A program that fails to start within 30 seconds gives code -1 with the reason in err.
    if (!p.waitForStarted(30000))
        return {-1, {}, program + QStringLiteral(" did not start")};
    // Closing the write channel after the input lets a program that reads stdin to its end finish.
    p.write(input);
    p.closeWriteChannel();
    // A timeout or abnormal exit gives code -1, keeping any stdout read so far.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return {-1, p.readAllStandardOutput(), program + QStringLiteral(" did not finish")};
    return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
}

Run python(const QString& script, const QStringList& args, const QByteArray& input) {
    return run(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + args, input);
}

QJsonValue sqlite(const QString& database, const QString& sql) {
    const Run r = run(QStringLiteral("sqlite3"), {QStringLiteral("-json"), database, sql});
    // A failure comes back as a string, not an array, so a comparison with the expected rows fails
    // and shows sqlite3's message.
    if (!r.ok())
        return QJsonValue(QStringLiteral("sqlite3 failed: ") + r.err);
    // The shell prints nothing for a query with no rows, which becomes an empty array.
    if (r.out.trimmed().isEmpty())
        return QJsonArray();
    return QJsonDocument::fromJson(r.out).array();
}

Run writeCsv(const QString& path, const QList<QStringList>& rows, const QString& delimiter,
             const QString& lineTerminator, const QString& encoding) {
    QJsonArray list;
    for (const QStringList& row : rows)
        list.append(QJsonArray::fromStringList(row));
    // The job goes to Python as JSON on stdin, so rows may hold any characters without
    // command-line quoting.
    const QJsonObject job{{"rows", list},
                          {"delimiter", delimiter},
                          {"lineterminator", lineTerminator},
                          {"encoding", encoding},
                          {"path", path}};
    // newline='' stops Python from translating line endings, so the given line terminator is
    // written exactly.
    return python(QStringLiteral("import csv, json, sys\n"
                                 "job = json.load(sys.stdin)\n"
                                 "with open(job['path'], 'w', encoding=job['encoding'], newline='') as f:\n"
                                 "    w = csv.writer(f, delimiter=job['delimiter'], "
                                 "lineterminator=job['lineterminator'])\n"
                                 "    w.writerows(job['rows'])\n"),
                  {}, QJsonDocument(job).toJson());
}

SmallDisk::SmallDisk(const QString& folder, const QString& size) : m_folder(folder) {
    // Without a mount program nothing is tried, and ok() stays false.
    if (!missing(QStringLiteral("mount")).isEmpty()) {
        m_why = QStringLiteral("no mount program");
        return;
    }
    const Run r =
        run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                      QStringLiteral("size=") + size, QStringLiteral("tmpfs"), folder});
    // mounted is set only on exit code 0, which the destructor relies on.
    m_mounted = r.ok();
    if (!m_mounted)
        m_why = QStringLiteral("a tmpfs cannot be mounted here: ") + r.err.trimmed();
}

SmallDisk::~SmallDisk() {
    // Only a folder this object mounted is unmounted.
    if (m_mounted)
        run(QStringLiteral("umount"), {m_folder});
}

} // namespace ExchangeTools

} // namespace kestrova
