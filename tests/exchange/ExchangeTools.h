#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace kestrova {

// The outside tools that judge our files: Python's csv and XML modules, the sqlite3 shell, iconv
// and xmllint. Each runs as a separate process, so nothing of our own code reads the result.
namespace ExchangeTools {

struct Run {
    int code = -1;
    QByteArray out;
    QString err;
    bool ok() const { return code == 0; }
};

// Empty when the program is found, else why not.
QString missing(const QString& program);
Run run(const QString& program, const QStringList& args, const QByteArray& input = {});
// python3 -c script args...
Run python(const QString& script, const QStringList& args, const QByteArray& input = {});
// The rows of a query as the sqlite3 shell gives them in JSON (an array of objects; empty array for
// no rows).
QJsonValue sqlite(const QString& database, const QString& sql);
// Writes rows with Python's csv.writer: delimiter, line terminator, encoding as given.
Run writeCsv(const QString& path, const QList<QStringList>& rows, const QString& delimiter,
             const QString& lineTerminator, const QString& encoding = QStringLiteral("cp1252"));

// A small tmpfs mounted on a folder while it lives, to meet a real full disk. Only root may mount:
// ok() is false where the machine does not allow it.
class SmallDisk {
public:
    SmallDisk(const QString& folder, const QString& size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool ok() const { return m_mounted; }
    QString why() const { return m_why; }

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_why;
};

} // namespace ExchangeTools

} // namespace kestrova
